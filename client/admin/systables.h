#pragma once
#include "codetableform.h"

#include <functional>

class QButtonGroup;
class QComboBox;

namespace qorvan {

// What is wrong with a row of the table; empty when nothing.
using RowCheck = std::function<QString(db::Database &db, const db::DataSet &rows, int row)>;

// A code-table window whose new and changed rows are checked before 保存.
class TCheckedTableForm : public TCodeTableForm {
    Q_OBJECT
public:
    TCheckedTableForm(const CodeTableDesc &desc, RowCheck check, QWidget *parent = nullptr);
    bool save() override;

private:
    RowCheck m_check;
};

// A module's unit: a window class name (type "0") or the bare name of a
// library file in the modules folder (type "1").
QString ModuleUnitProblem(const QString &type, const QString &unit);
// A query item's field and reference names must name columns of the live
// schema: the filter wizard builds conditions from them.
QString QueryItemProblem(db::Database &db, const db::DataSet &rows, int row);

// The menu tree with its group filter.
class TSysMenuForm : public TCheckedTableForm {
    Q_OBJECT
public:
    explicit TSysMenuForm(QWidget *parent = nullptr);
    QButtonGroup *RadioGroup1;
    void filterGroup(int index);
};

// Query items of one group at a time.
class TSysQueryItemForm : public TCheckedTableForm {
    Q_OBJECT
public:
    explicit TSysQueryItemForm(QWidget *parent = nullptr);
    QComboBox *ComboBox_GroupName;
    void groupChanged(const QString &text);
    void addItem();

protected:
    void InitDataSets() override;
    void openData() override;
};

void RegisterSysTableForms();

} // namespace qorvan
