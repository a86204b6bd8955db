/*
 * Declares the receipt and payment settlement forms and the dialog that picks the bills a
 * settlement takes. TFinSettleForm derives from TBaseMasterDetailDBForm and keeps a reference to
 * the AccountSide given to its constructor. TFinReceivableForm and TFinPayableForm add nothing but
 * their constructors. TBillSelectForm holds a list of SourceBill and hands back the ones chosen
 * through selected(), which takeBills accepts.
 */
#pragma once
#include "accounts.h"
#include "billforms.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qorvan {
class TDateEdit;
}

namespace qorvan::sales {

// A receipt or payment bill: the settlement with one partner and the source
// bills it settles. Lines come only from the bill selection (F6).
class TFinSettleForm : public TBaseMasterDetailDBForm {
    Q_OBJECT
public:
    TFinSettleForm(const AccountSide &side, const QString &caption, QWidget *parent);

    // This is a reference member, so the AccountSide passed to the constructor must outlive the
    // form, and the form cannot be copy-assigned.
    const AccountSide &Side;
    QLineEdit *Edit_BillCode, *Edit_UserCode, *Edit_ChequeNo, *Edit_Credence, *Edit_Branck, *Edit_Remark;
    QLineEdit *Edit_Auditing, *Edit_CheckDate;
    TDateEdit *DateTimePicker_BillDate;
    QComboBox *ComboBox_CompanyCode, *ComboBox_ReceivableType, *ComboBox_BalanceFashion, *ComboBox_BalanceAccount;
    QDoubleSpinBox *Edit_Agio, *Edit_SettleAmount, *Edit_PaiclSum;
    QLabel *Label_Checked;
    QPushButton *bt_AutoSum, *bt_Checked;

    // The form counts as modified when either private flag is set, whether the change was to the
    // header or to the lines.
    bool isModified() const { return m_headerChanged || m_linesChanged; }
    bool isApproved() const;
    QString partnerCode() const;

    void newSettlement();                                  // 新增
    bool save();                                           // 保存
    void deleteSettlement();                               // 删除
    void selectBills();                                    // F6
    void takeBills(const QList<SourceBill> &bills);        // what the selection returns
    void autoSum();                                        // 自动收款(&E)
    void toggleApproval();                                 // 审核(&O) / 反审核(&O)
    void openLine(int row);                                // double click
    QList<SettleLine> lines() const;

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void SetCheckedState(bool checked) override;

protected:
    void InitDataSets() override;
    void SaveDetails(db::SaveUnit &unit) override;
    void beginHeaderRow() override;
    void afterLocate(const QString &code) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void setLines(const QList<SettleLine> &lines);
    // All three flags start false and are private, so only the form's own members set or clear
    // them.
    bool m_loading = false, m_headerChanged = false, m_linesChanged = false;
};

// The subclass declares only a constructor, so it behaves as its base apart from what that
// constructor passes.
class TFinReceivableForm : public TFinSettleForm {
    Q_OBJECT
public:
    explicit TFinReceivableForm(QWidget *parent = nullptr);
};

// Like the receivable form, this subclass declares only a constructor.
class TFinPayableForm : public TFinSettleForm {
    Q_OBJECT
public:
    explicit TFinPayableForm(QWidget *parent = nullptr);
};

// "请选择单据": the partner's open source bills, ticked to be taken.
class TBillSelectForm : public TBaseDialogForm {
    Q_OBJECT
public:
    TBillSelectForm(const QList<SourceBill> &bills, QWidget *parent = nullptr);

    QTableWidget *Grid;
    QPushButton *BitBtn_All, *BitBtn_None;
    // The list is held by value, so it does not depend on the caller's list staying alive.
    QList<SourceBill> Bills;

    void setAllChecked(bool checked);
    void setChecked(int row, bool checked);
    // Returns a list by value, so the caller can pass it straight to takeBills.
    QList<SourceBill> selected() const;
};

} // namespace qorvan::sales
