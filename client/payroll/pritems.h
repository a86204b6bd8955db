#pragma once
#include "baseform.h"
#include "codetableform.h"
#include "dbforms.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace qorvan::payroll {

// A table a data source may sum: it has YearMonth and EmployeeCode, and
// these number columns.
struct SourceTable {
    QString table;
    QStringList fields;
};
// Every such table of the live schema (the payroll tables themselves left out).
QList<SourceTable> dataSourceTables(db::Database &db);
// Throws DbError with the clerk's text unless table and field are on that list.
void checkDataSource(db::Database &db, const QString &table, const QString &field);

// The four kinds of item, by ItemType "0" … "3".
const QStringList &itemTypeNames();
// Code → name of every item, for explaining formulas.
QHash<QString, QString> itemNames(db::Database &db);

class TPrItemForm : public TBaseGridDBForm {
    Q_OBJECT
public:
    explicit TPrItemForm(QWidget *parent = nullptr);
    QAction *Action_Edit;
    QLineEdit *Edit_Expression;
    QLineEdit *Edit_Explain;

    void editCurrent();

protected:
    void InitDataSets() override;
    void openData() override;

private:
    void showFormula();
    QHash<QString, QString> m_names;
};

class TPrItemEditForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TPrItemEditForm(QWidget *parent = nullptr);

    QLineEdit *Edit_ItemCode, *Edit_ItemName;
    QComboBox *ComboBox_ItemType, *ComboBox_DataSource;
    QDoubleSpinBox *Edit_DefaultValue;
    QSpinBox *Edit_DecimalNum, *Edit_CountGrade, *Edit_ItemOrder;
    QPlainTextEdit *Memo_Expression;
    QLineEdit *Edit_Explain;
    QCheckBox *CheckBox_Used;

    // Shows the item of code; a code without a row starts empty.
    void loadItem(const QString &code);
    // Checks and stores; false (the clerk told why) when refused.
    bool saveItem();

private:
    void explain();
    QString m_code;
    QHash<QString, QString> m_names;
};

// Opens the editor on code; true when it stored the item.
bool EditPayrollItem(const QString &code, QWidget *parent = nullptr);

class TPrDataSourceForm : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TPrDataSourceForm(QWidget *parent = nullptr);

protected:
    void InitDataSets() override;
    void openData() override;
};

void registerPayrollCodeTables();

} // namespace qorvan::payroll
