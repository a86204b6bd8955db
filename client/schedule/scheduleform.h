#pragma once
#include "baseform.h"
#include "board.h"
#include "lookupmodel.h"
#include "print/reportprinter.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolBar;

namespace qorvan {
class TDateEdit;
}

namespace qorvan::schedule {

// A grid model of the board: cells coloured by a rule, and edits written at
// once by a writer (each posted row goes to the database).
class BoardModel : public LookupModel {
    Q_OBJECT
public:
    using LookupModel::LookupModel;
    // look(row) colours the cell of redField and bolds the cell of boldField.
    std::function<StepLook(int row)> look;
    QString redField, boldField;
    std::function<void()> writer;   // none: read-only rows

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
};

// The query boxes of a bill list.
struct BillQueryBox {
    TDateEdit *Date_From, *Date_To;
    QLineEdit *Edit_BillCode, *Edit_CompanyCode, *Edit_StyleCode;
    QLabel *Label_CompanyName, *Label_StyleName;
    QPushButton *Button_Bill, *Button_Company, *Button_Style, *Button_Query;
};

// "生产进度监控": templates and production orders followed through the steps
// of their progress dictionaries, with their materials and tracking rows.
class TScheduleForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TScheduleForm(QWidget *parent = nullptr);

    QToolBar *ToolBar;
    QAction *Action_Close, *Action_Edit, *Action_Print, *Action_Export, *Action_CopyPlanDate;
    QLabel *Label_Kind, *Label_BillCode, *Label_StyleCode, *Label_BillDate;
    QTabWidget *PageControl;
    QWidget *TabSheet_Template, *TabSheet_Manufacture, *TabSheet_Progress, *TabSheet_Material, *TabSheet_Remark;
    BillQueryBox QueryT, QueryM;

    db::DataSet *ClientDataSetT, *ClientDataSetM, *ClientDataSetProgress, *ClientDataSetMaterial,
        *ClientDataSetSupplement, *ClientDataSetSack, *ClientDataSetAssist;
    TDBGrid *DBGridT, *DBGridM, *DBGridProgress, *DBGridMaterial, *DBGridSupplement, *DBGridSack, *DBGridAssist;
    BoardModel *DataSourceProgress, *DataSourceAssist;
    QStackedWidget *PanelTrack;   // 办单 (templates) or 大贷 (orders)
    QWidget *Panel_Supplement, *Panel_Sack;
    QPlainTextEdit *Memo_Remark;

    BillKind ScheduleSource = BillKind::Template;

    void query(BillKind kind);          // the query button of page 办单 / 大货
    void follow(BillKind kind);         // the list's current bill became the followed one
    QString currentBill() const;        // of the followed list; empty when it has none
    QString currentScheduleCode() const;
    void editStep();                    // 编辑
    void copyPlanDate();                // 复制计划时间
    void selectMaterial();              // the button of 物料编号
    void printSchedule();               // 打印进度表
    void exportExcel();                 // 导出Excel
    // The export of the followed list's bills with these steps into path;
    // false when there is no bill to export or it was stopped.
    bool exportTo(const QString &path, const QStringList &itemCodes);
    Report progressReport(BillKind kind, const QStringList &itemCodes) const;
    void saveRemark();                  // the memo, when it was changed
    // The moment the late rules compare with; invalid: the clock's.
    QDateTime Now;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QWidget *buildQueryPage(QWidget *page, BillQueryBox &box, BillKind kind, db::DataSet *&ds, TDBGrid *&grid);
    TDBGrid *buildLiveGrid(QWidget *parent, const char *name, db::DataSet *ds, const QList<db::ColumnDef> &columns,
                           BoardModel **model = nullptr);
    void writeLive(db::DataSet *ds);
    void addLiveRow(db::DataSet *ds);
    void deleteLiveRows(TDBGrid *grid);
    void showStepRows();
    void reopenProgress(const QString &itemCode);
    void openBillWindow(BillKind kind);
    void updatePageState();
    QDateTime now() const;
    QString followedValue(const QString &field) const;
    db::DataSet *list(BillKind kind) const { return kind == BillKind::Template ? ClientDataSetT : ClientDataSetM; }

    QString m_remarkBill;   // the order whose remark the memo holds
    bool m_remarkDirty = false;
    bool m_following = false;
};

} // namespace qorvan::schedule
