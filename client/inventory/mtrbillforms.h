#pragma once
#include "billforms.h"
#include "billkinds.h"
#include "print/reportprinter.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QMenu;
class QToolButton;

namespace qorvan {
class LookupModel;
class TDateEdit;
}

namespace qorvan::inventory {

// Every material bill window: the header boxes, line columns and posting of
// its kind come from its BillKind; the classes below only name the kind.
class TMtrBillForm : public TBaseMasterDetailDBForm {
    Q_OBJECT
public:
    TMtrBillForm(const BillKind &kind, QWidget *parent);

    const BillKind &Kind;
    QLineEdit *Edit_BillCode, *Edit_Remark, *Edit_CompanyName = nullptr;
    QToolButton *SpeedButton_SelBill;
    TDateEdit *DateTimePicker_BillDate;
    QComboBox *ComboBox_EmployeeCode;
    QLineEdit *Edit_Creater, *Edit_Checker, *Edit_CheckDate;
    QCheckBox *CheckBox_Checked;
    QHash<QString, QWidget *> Boxes;   // header column → its box
    LookupModel *Lines;
    QMenu *PopupMenu;
    QAction *N1 = nullptr;   // 选择采购单 / 选择需求单

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void CheckBill() override;
    void SetCheckedState(bool checked) override;

    bool save();                                   // 保存, after the checks of the kind
    Report report();                               // the bill shown, as printed
    void pickBill();
    void setMaterial(int row, const QString &code);   // what choosing a line's material does
    void switchUnit(int row);                      // the unit button
    void takeOrderLines(const QStringList &orderItemCodes);
    void takeMrpLines(const QStringList &mrpItemCodes);

protected:
    void InitDataSets() override;
    void afterLocate(const QString &code) override;
    void SaveDetails(db::SaveUnit &unit) override;

private:
    void buildHeader();
    void buildInfo();
    void setUpLines();
    void pickMaterial();
    void recompute(int row);
    void takeLinesCommand();
    QString boxText(const QString &field) const;
    void appendLine(const QVariantList &fieldsAndValues);
    void saveStop();
};

#define QORVAN_MTR_BILL_FORM(Name)                                                                 \
    class Name : public TMtrBillForm {                                                             \
        Q_OBJECT                                                                                   \
    public:                                                                                        \
        explicit Name(QWidget *parent = nullptr) : TMtrBillForm(billKind(QStringLiteral(#Name)), parent) {} \
    };

QORVAN_MTR_BILL_FORM(TMtrPurchaseOrderForm)
QORVAN_MTR_BILL_FORM(TMtrPurchaseReceiveForm)
QORVAN_MTR_BILL_FORM(TMtrPurchaseReturnForm)
QORVAN_MTR_BILL_FORM(TMtrTransferForm)
QORVAN_MTR_BILL_FORM(TMtrManufDrawForm)
QORVAN_MTR_BILL_FORM(TMtrManufReturnForm)
QORVAN_MTR_BILL_FORM(TMtrAdjustForm)
QORVAN_MTR_BILL_FORM(TMtrConvertForm)
QORVAN_MTR_BILL_FORM(TMtrSendOutForm)
QORVAN_MTR_BILL_FORM(TMtrSendOutReturnForm)

// The bill of a kind as its report: title, header fields, lines and totals.
Report BillReport(db::Database &db, const BillKind &kind, const QString &billCode);

} // namespace qorvan::inventory
