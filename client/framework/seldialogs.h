#pragma once
#include "baseform.h"
#include "common.h"
#include "dbgrid.h"
#include "lookupmodel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace qorvan {

// A modal pick list over one table or view: smart search, filter row,
// every other row coloured; Enter or a double click picks the row.
class TSelDialogForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSelDialogForm(QWidget *parent = nullptr);

    QString TableName;
    Where WhereClause;
    QList<LookupDef> Lookups;   // names shown beside stored codes
    TDBGrid *DBGridH;
    db::DataSet *ClientDataSetH;
    db::DataSet *QueryH;
    db::DataSetModel *DataSourceH;
    QLineEdit *Edit_Search;
    QPushButton *BitBtn_OK, *BitBtn_Cancel, *BitBtn_Edit;

    virtual void InitDataSets() {}
    void OpenData();
    // Moves to the first row whose value, in the first column that has one,
    // begins with the text; looked-up columns are skipped.
    bool smartSearch(const QString &text);
    int exec() override;

protected:
    bool enterPressed(QWidget *focus) override;
    QVBoxLayout *m_layout;
};

// A modal list whose rows are ticked in the client-only column "Checked".
class TBaseSelMultiDataDialogForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TBaseSelMultiDataDialogForm(QWidget *parent = nullptr);

    TDBGrid *DBGridD;
    db::DataSet *ClientDataSetD;
    db::DataSet *QueryD;
    db::DataSetModel *DataSourceD;
    QComboBox *ComboBox_Class = nullptr;   // members with a class filter
    QString CodeField;

    // Opens the list from SQL written in code; the "选择" column comes first.
    void openList(const QString &sql, const QString &codeField, const QList<db::ColumnDef> &columns = {},
                  const QVariantList &binds = {});
    // "全部" and then the classes; picking one filters the list by classField.
    void addClassFilter(const QString &table, const QString &codeColumn, const QString &nameColumn,
                        const QString &classField);
    void setAllChecked(bool checked);
    QStringList GetSelectedCodes() const;
};

// ---- single selection; each returns true on OK, its outputs emptied first
bool SelectCustomer(QString &companyCode, QString &companyName);
bool SelectSupplier(QString &companyCode, QString &companyName);
bool SelectEmployee(QString &employeeCode, QString &employeeName);
bool SelectMaterial(QString &materialCode);   // in/out: located first, replaced only on OK
bool SelectStyle(QString &styleCode, QString &styleName);
bool SelectStyleCode(QString &styleCode);
bool SelectCutBed(QString &billCode);
bool SelectManufacture(QString &billCode);
bool SelectManufDraw(QString &billCode);
bool SelectManufReturn(QString &billCode);
bool SelectPurchaseOrder(QString &billCode);
bool SelectPurchaseReceive(QString &billCode);
bool SelectPurchaseReturn(QString &billCode);
bool SelectTransfer(QString &billCode);
bool SelectAdjust(QString &billCode);
bool SelectConvert(QString &billCode);
bool SelectSendOut(QString &billCode);
bool SelectSendOutReturn(QString &billCode);
bool SelectSaleOrder(QString &billCode);
bool SelectShipment(QString &billCode);
bool SelectPacking(QString &billCode);
bool SelectInvoice(QString &billCode);
bool SelectTemplate(QString &billCode);
// Lines of one header, ticked where still open; their ItemCode values are
// appended to itemCodes.
bool SelectPurchaseOrderLines(const QString &supplierCode, QStringList &itemCodes);
bool SelectMRPLines(QStringList &itemCodes);

// ---- multiple selection: the ticked codes, for binding (see InList)
bool SelectWorkClasses(QStringList &codes);
bool SelectEmployees(QStringList &codes);
bool SelectMaterials(QStringList &codes);
bool SelectMaterialClasses(QStringList &codes);
bool SelectWareHouses(QStringList &codes);

// The process chooser: the caller's chosen processes come in and go out.
class TSelProcessForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSelProcessForm(const QStringList &chosen, QWidget *parent = nullptr);
    QComboBox *ComboBox_ProcessClass;
    QListWidget *ListBox_Source;   // "待选工序"
    QListWidget *ListBox_Chosen;   // "已选工序"
    QPushButton *BitBtn_Add, *BitBtn_Remove, *BitBtn_OK, *BitBtn_Cancel;
    QStringList chosenCodes() const;
    void addSelected();
    void removeSelected();

private:
    void fillSource();
    db::DataSet m_processes;
};
bool SelectProcesses(QStringList &processCodes);

} // namespace qorvan
