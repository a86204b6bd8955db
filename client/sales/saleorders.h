#pragma once
#include "billforms.h"
#include "detailpanel.h"
#include "rights.h"
#include "seldialogs.h"

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;

namespace qorvan::sales {

// A sale order: the header, one line per style, and for the current line its
// colour × size quantities, measurements, pictures and notes. Everything is
// saved in one transaction, header first.
class TSaleOrderForm : public TBaseBillDBForm {
    Q_OBJECT
public:
    explicit TSaleOrderForm(QWidget *parent = nullptr);

    QLineEdit *Edit_BillCode, *Edit_CompanyCode, *Edit_CompanyName, *Edit_DeliveryAddress;
    QToolButton *SpeedButton_SelSaleOrderH, *SpeedButton_SelCustomer;
    TDateEdit *DateTimePicker_BillDate;
    QComboBox *ComboBox_State, *ComboBox_SettleMode, *ComboBox_DeliveryType;
    QLineEdit *Edit_Creater, *Edit_Checker, *Edit_CheckDate;
    QCheckBox *CheckBox_Checked;
    QTabWidget *PageControl, *PageControl_Line;
    QWidget *TabSheet_Style, *TabSheet_Content, *TabSheet_CSQty, *TabSheet_SizeRequire, *TabSheet_Pattern,
        *TabSheet_Shipping;
    QPlainTextEdit *Memo_Content;
    QList<QPlainTextEdit *> Memo_Line;   // FactureDesc, PackageDesc, AssistantMaterial, CustomerRequire, Remark

    db::DataSet *ClientDataSetD, *ClientDataSetCSQty, *ClientDataSetSizeRequire, *ClientDataSetPattern;
    TDetailGridPanel *Panel_D, *Panel_CSQty, *Panel_SizeRequire, *Panel_Pattern;
    TPicturePanel *Panel_Picture;
    TDBGrid *DBGridD, *DBGridCSQty, *DBGridSizeRequire, *DBGridPattern;

    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;
    void CheckBill() override;
    void SetCheckedState(bool checked) override;

    void deleteOrder();                             // 删除: the order with every row of it
    void addLine();                                 // 新增款式
    void deleteLine();                              // 删除款式, with its rows
    void setLineStyle(const QString &styleCode);    // what the style pick does
    void pickLineStyle();
    void pickCustomer();
    void pickOrder();
    // The current line's style, shown as the size columns; its colours not
    // yet on the line are appended.
    void loadLineStyle();
    // Opens the order of this code, reading the headers again when it is new to the window.
    void showOrder(const QString &billCode);

protected:
    void InitDataSets() override;
    void afterLocate(const QString &code) override;
    void SaveDetails(db::SaveUnit &unit) override;

private:
    QWidget *buildHeader();
    QWidget *buildInfo();
    QWidget *buildBody();
    TDetailGridPanel *linePanel(db::DataSet *ds, const char *role, QWidget *page);
    void syncLine();
    void filterToLine(const QString &line);
    void showLineMemos();
    void storeLineMemo(int which);
    void showFilledSizeColumns();
    QString currentLine() const;
    void requireLine() const;
    bool mayChange(Right right) const;

    QString m_line;    // ItemCode of the line the detail grids show
    QString m_style;   // style those grids are laid out for
    bool m_syncing = false;
    bool m_fresh = true;   // the detail sets were just reopened: filter them anew
};

} // namespace qorvan::sales
