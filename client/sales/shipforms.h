/*
 * Declares the sales bill windows. TSaleBillForm is a master-detail form for a customer's header
 * and its style lines, which are held in the Lines lookup model. Its constructor's invoice
 * argument fills the const Invoice member, and that flag is all TShipmentForm and TInvoiceForm
 * add: they pass false and true. TPackingForm is a single-bill form with its own detail dataset,
 * grid and lookup model. Both classes override their base form's clear, show, store or save and
 * checked-state hooks, and each has a report() that returns a Report.
 */
#pragma once
#include "billforms.h"
#include "print/reportprinter.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace qorvan {
class LookupModel;
class TDateEdit;
}

namespace qorvan::sales {

// A shipment or an invoice: a customer's header and its style lines.
class TSaleBillForm : public TBaseMasterDetailDBForm {
    Q_OBJECT
public:
    // The invoice argument is stored in the const Invoice member, so a window cannot switch
    // between shipment and invoice after it is built.
    TSaleBillForm(bool invoice, QWidget *parent);

    const bool Invoice;
    QLineEdit *Edit_BillCode, *Edit_CompanyCode, *Edit_CompanyName, *Edit_Remark;
    QLineEdit *Edit_DeliveryAddress = nullptr;
    QComboBox *ComboBox_EmployeeCode, *ComboBox_CurrencyCode = nullptr;
    QDoubleSpinBox *Edit_CurrencyExchangeRate = nullptr;
    TDateEdit *DateTimePicker_BillDate, *DateTimePicker_Prompt = nullptr;
    QToolButton *SpeedButton_SelBill, *SpeedButton_SelCompany;
    QPushButton *BitBtn_SelBill;
    QLineEdit *Edit_Creater, *Edit_Checker, *Edit_CheckDate;
    QCheckBox *CheckBox_Checked;
    LookupModel *Lines;

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void CheckBill() override;
    void SetCheckedState(bool checked) override;

    bool save();
    void setLineStyle(int row, const QString &styleCode);
    void takeSaleOrder(const QString &orderCode);   // "选择采购单": the lines of a sale order of the customer
    Report report();

protected:
    void InitDataSets() override;
    void afterLocate(const QString &code) override;
    void SaveDetails(db::SaveUnit &unit) override;

private:
    void buildHeader();
    void selectOrderCommand();
    void showCustomerName();
};

class TShipmentForm : public TSaleBillForm {
    Q_OBJECT
public:
    // Fixes Invoice to false; the parent defaults to none, so the window can be made on its own.
    explicit TShipmentForm(QWidget *parent = nullptr) : TSaleBillForm(false, parent) {}
};

class TInvoiceForm : public TSaleBillForm {
    Q_OBJECT
public:
    // Same as the shipment window, with Invoice fixed to true.
    explicit TInvoiceForm(QWidget *parent = nullptr) : TSaleBillForm(true, parent) {}
};

// A packing list: the cartons of one production order and style.
class TPackingForm : public TBaseBillDBForm {
    Q_OBJECT
public:
    explicit TPackingForm(QWidget *parent = nullptr);

    QLineEdit *Edit_BillCode, *Edit_MfrBillCode, *Edit_CustomerName, *Edit_StyleCode, *Edit_StyleName, *Edit_BoxLabel,
        *Edit_DeliveryAddress, *Edit_Creater, *Edit_Checker, *Edit_CheckDate;
    QDoubleSpinBox *Edit_StyleQty, *Edit_BoxQty;
    TDateEdit *DateTimePicker_BillDate, *DateTimePicker_DeliveryDate;
    QToolButton *SpeedButton_SelBill, *SpeedButton_SelMfrBill;
    QCheckBox *CheckBox_Checked;
    QPlainTextEdit *Memo_Remark;
    TDBGrid *DBGridD;
    db::DataSet *ClientDataSetD;
    LookupModel *DataSourceD;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void SaveRecord() override;
    void SetCheckedState(bool checked) override;

    void setManufacture(const QString &mfrBillCode);   // what picking a production order does
    void loadStyle(const QString &styleCode);
    void insertLine();
    void deletePacking();
    Report report();

protected:
    void InitDataSets() override;

private:
    void buildHeader();
    void lineChanged(int row);
    QString m_loadedStyle;
};

} // namespace qorvan::sales
