#pragma once
#include "billforms.h"
#include "detailpanel.h"
#include "pictures.h"

class QComboBox;
class QGridLayout;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace qorvan::production {

// The tables and serial groups of one kind of style order (a template, a
// production order): a header and three detail sets keyed by ItemCode.
struct StyleOrderTables {
    QString header;
    QString quantities;        // colour × size quantities
    QString sizeRequire;       // measurements per garment part
    QString patterns;          // pictures
    QString quantitySerial;
    QString sizeRequireSerial;
    QString patternSerial;
};

// One customer's style as a bill: header, quantities by colour and size,
// measurements, pictures and memo pages. Header and the three detail sets
// are saved in one transaction; detail rows take their numbers when saved.
class TStyleOrderForm : public TBaseBillDBForm {
    Q_OBJECT
public:
    TStyleOrderForm(const StyleOrderTables &tables, QWidget *parent = nullptr);

    QLineEdit *Edit_BillCode, *Edit_CompanyCode, *Edit_CompanyName, *Edit_StyleCode, *Edit_StyleName, *Edit_OrderNo;
    QLineEdit *Edit_Creater, *Edit_Checker;
    QToolButton *Button_BillCode, *Button_Company, *Button_Style;
    TDateEdit *Date_Bill, *Date_Delivery, *Date_Check;
    QSpinBox *Edit_Qty;
    QComboBox *ComboBox_Schedule, *ComboBox_Employee;
    QCheckBox *CheckBox_Checked;
    QTabWidget *PageControl;
    QWidget *TabSheet_Qty, *TabSheet_SizeRequire, *TabSheet_Pattern;
    db::DataSet *ClientDataSet_Qty, *ClientDataSet_SizeRequire, *ClientDataSet_Pattern;
    TDetailGridPanel *Panel_Qty, *Panel_SizeRequire, *Panel_Pattern;
    TPicturePanel *Panel_Picture;

    void LocateRecord(const QString &code) override;
    void ClearRecord(bool empty) override;
    void ShowRecord() override;
    void StoreRecord() override;
    void SaveRecord() override;
    void SetCheckedState(bool checked) override;

    // The style's size run onto both grids and its missing colours as new
    // quantity rows; whatever was shown before.
    void LoadStyleGrid(const QString &styleCode);
    const QStringList &sizeRun() const { return m_run; }
    void chooseBill();
    void chooseCustomer();
    void chooseStyle();
    // The class name the window is registered under, as rights name it.
    QString formClass() const;

protected:
    void InitDataSets() override;
    void showEvent(QShowEvent *e) override;
    void SaveDetails(db::SaveUnit &unit) override;
    // The bill picker of the kind; true with the chosen code.
    virtual bool selectBill(QString &code) = 0;
    // A memo page bound to field.
    QPlainTextEdit *addMemoPage(const char *name, const QString &caption, const QString &field);
    // A labelled control in the header's next free place.
    void addHeaderField(const QString &caption, QWidget *w, int span = 1);

    const StyleOrderTables m_tables;

private:
    QWidget *buildHeader();
    void addDetailPage(QWidget *&page, TDetailGridPanel *&panel, db::DataSet *ds, const char *pageName,
                       const QString &role, const QString &caption);
    void openDetail(db::DataSet *ds, const QString &table, const QString &code);
    void applyCupColumns();
    void showNames();
    void numberNewRows();
    void keepRowSums(db::DataSet *ds);

    QGridLayout *m_header;
    int m_headerRow = 0, m_headerCol = 0;
    QStringList m_run;
    QList<QPlainTextEdit *> m_memos;
};

} // namespace qorvan::production
