#pragma once
#include "billforms.h"
#include "mrpdata.h"

class QMenu;
class QTabWidget;
class QToolButton;

namespace qorvan::inventory {

class TMRPForm;

// The requirement rows with their figures worked out from the window's
// cache when a cell is painted: no query per row.
class MrpRowsModel : public LookupModel {
public:
    MrpRowsModel(TMRPForm *form, db::DataSet *ds);
    QVariant data(const QModelIndex &index, int role) const override;
    void figuresChanged();

private:
    TMRPForm *m_form;
};

// The material requirements of one production order: what it needs, what is
// taken from stock, bought, issued and returned for it, and the stock alarms.
// The figures come from a few grouped queries per order, kept until the
// order is loaded again or the window comes back to the front.
class TMRPForm : public TBaseBillDBForm {
    Q_OBJECT
public:
    explicit TMRPForm(QWidget *parent = nullptr);

    QLineEdit *Edit_BillCode;
    QToolButton *SpeedButton_SelBill;
    QTabWidget *PageControl;
    TDBGrid *DBGridD, *DBGridAlarm, *DBGridStore;
    db::DataSet *ClientDataSetD;   // TMaterialBillUsed of the order
    db::DataSet *QueryStore;       // the stock of the current row's material
    MrpRowsModel *DataSourceD, *DataSourceAlarm;
    LookupModel *DataSourceStore;
    QLineEdit *Edit_MaterialCode, *Edit_MaterialName, *Edit_ColorCode, *Edit_ColorName;
    QMenu *PopupMenu;
    QAction *N4, *N2, *N5, *N3;   // 生产发料, 生产退料, 开采购单, 采购收料
    MrpFigures Figures;

    void LocateRecord(const QString &code) override;
    void CheckBill() override;
    void SetCheckedState(bool checked) override;

    bool mrpChecked() const;
    bool hasPendingChanges() const;
    bool save();
    // What coming back to the window does: fresh figures, and fresh rows
    // unless the planner has unsaved edits, which stay.
    void activated();
    // The bill window of that class brought forward, asked first; a new one
    // takes the order into its production-order box.
    QWidget *openBillWindow(const QString &formClass, const QString &question, bool presetOrder);

    // The figures of a requirement row as shown.
    QVariant figure(int row, const QString &field) const;

protected:
    void closeEvent(QCloseEvent *e) override;
    void InitDataSets() override;
    void afterLocate(const QString &code) override;
    void showEvent(QShowEvent *e) override;
    bool event(QEvent *e) override;

private:
    void showStock();
    QString m_stockMaterial;
    bool m_watching = false;
};

} // namespace qorvan::inventory
