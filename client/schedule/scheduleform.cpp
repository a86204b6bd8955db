/*
 * Builds the production-progress monitor. Two query pages list templates and production orders,
 * and the current row of whichever list was last followed drives every other page. follow fills
 * the step grid, the materials, the template supplement rows or the order sack and trimming rows,
 * and the order remark. Moving along the steps refills the tracking rows through showStepRows. The
 * editable grids use BoardModel, whose writer saves an edited row at once and whose look callback
 * colours late steps. ScheduleSource records the followed kind and is read by currentBill, new
 * rows, the edit and copy dialogs and the export.
 */
#include "scheduleform.h"
#include "common.h"
#include "currentuser.h"
#include "db/procedures.h"
#include "db/query.h"
#include "dbforms.h"
#include "dm.h"
#include "fieldbinder.h"
#include "filedialogs.h"
#include "formregistry.h"
#include "messages.h"
#include "print/spreadsheet.h"
#include "progressdialogs.h"
#include "rights.h"
#include "seldialogs.h"
#include "showform.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::schedule {

// ----------------------------------------------------------------- BoardModel

QVariant BoardModel::data(const QModelIndex &index, int role) const
{
    // Colouring applies only when a look callback is set and only for the background, foreground
    // and font roles; everything else goes to the base model. look(row) gives the row's StepLook,
    // and only the column whose field name matches redField or boldField, ignoring case, shows it.
    if (look && index.isValid() && (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole)) {
        // A column with no field gives a negative index, and its name then stays empty.
        const int f = fieldOfColumn(index.column());
        const QString field = f >= 0 ? dataSet()->field(f).name : QString();
        const StepLook l = look(index.row());
        if (role == Qt::BackgroundRole && l.redComplete && field.compare(redField, Qt::CaseInsensitive) == 0)
            return QColor(Qt::red);
        // dark text would be hard to read on red
        if (role == Qt::ForegroundRole && l.redComplete && field.compare(redField, Qt::CaseInsensitive) == 0)
            return QColor(Qt::white);
        if (role == Qt::FontRole && l.boldEmployee && field.compare(boldField, Qt::CaseInsensitive) == 0) {
            QFont font;
            font.setBold(true);
            return font;
        }
    }
    return LookupModel::data(index, role);
}

bool BoardModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Edits are accepted only where a writer exists and the base model has taken the value.
    // buildLiveGrid sets a writer only for grids with an editable column.
    if (!writer || !LookupModel::setData(index, value, role))
        return false;
    // the edited row is written now, not when the cursor moves on
    RunGuarded(writer);
    return true;
}

// -------------------------------------------------------------- TScheduleForm

namespace {

// A dark-blue label for a looked-up value, at least 90 pixels wide even when it is empty.
QLabel *valueLabel(const char *name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(90);
    l->setStyleSheet(QStringLiteral("color: #0000a0;"));
    return l;
}

// A narrow "…" button that opens a picker for the box beside it.
QPushButton *pickButton(const char *name, QWidget *parent)
{
    auto *b = new QPushButton(QStringLiteral("…"), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(28);
    return b;
}

} // namespace

TScheduleForm::TScheduleForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(QStringLiteral("生产进度监控"));
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(4, 4, 4, 4);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [this](const char *name, const QString &text) {
        auto *a = ToolBar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Action_Close = action("Action_Close", QStringLiteral("关闭"));
    Action_Edit = action("Action_Edit", QStringLiteral("编辑"));
    Action_Print = action("Action_Print", QStringLiteral("打印进度表"));
    Action_Export = action("Action_Export", QStringLiteral("导出Excel"));
    top->addWidget(ToolBar);

    auto *strip = new QHBoxLayout;
    Label_Kind = valueLabel("Label_Kind", this);
    Label_BillCode = valueLabel("Label_BillCode", this);
    Label_StyleCode = valueLabel("Label_StyleCode", this);
    Label_BillDate = valueLabel("Label_BillDate", this);
    // Each caption is followed by its value label in one row above the pages.
    for (auto [caption, value] : {std::pair{"类别:", Label_Kind}, std::pair{"单号:", Label_BillCode},
                                  std::pair{"款号:", Label_StyleCode}, std::pair{"日期:", Label_BillDate}}) {
        strip->addWidget(new QLabel(QString::fromUtf8(caption), this));
        strip->addWidget(value);
    }
    strip->addStretch(1);
    top->addLayout(strip);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    top->addWidget(PageControl, 1);
    // named pages and data sets take their texts from the language files
    auto page = [](const char *name) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    TabSheet_Template = page("TabSheet_Template");
    TabSheet_Manufacture = page("TabSheet_Manufacture");
    TabSheet_Progress = page("TabSheet_Progress");
    TabSheet_Material = page("TabSheet_Material");
    TabSheet_Remark = page("TabSheet_Remark");
    PageControl->addTab(TabSheet_Template, QStringLiteral("办单"));
    PageControl->addTab(TabSheet_Manufacture, QStringLiteral("大货"));
    PageControl->addTab(TabSheet_Progress, QStringLiteral("生产进度"));
    PageControl->addTab(TabSheet_Material, QStringLiteral("所需物料"));
    PageControl->addTab(TabSheet_Remark, QStringLiteral("订单备注"));

    // Both query pages are built the same way. The kind decides the picker, the extra class column
    // and which list the page follows.
    buildQueryPage(TabSheet_Template, QueryT, BillKind::Template, ClientDataSetT, DBGridT);
    buildQueryPage(TabSheet_Manufacture, QueryM, BillKind::Order, ClientDataSetM, DBGridM);

    // the progress page: the steps, and below them the followed bill's tracking rows
    auto *pl = new QVBoxLayout(TabSheet_Progress);
    ClientDataSetProgress = new db::DataSet(this);
    ClientDataSetProgress->setObjectName(QStringLiteral("ClientDataSetProgress"));
    // Every step column is read-only, so the grid gets no writer and no Insert/Delete handling.
    // Steps are changed only through the edit dialog.
    DBGridProgress = buildLiveGrid(TabSheet_Progress, "DBGridProgress", ClientDataSetProgress,
                                   {Column("ItemCode", "编号", 50, true), Column("ItemClass", "阶段", 80, true),
                                    Column("ItemName", "进度", 120, true), Column("PlanDate", "计划时间", 90, true),
                                    Column("CompleteDate", "完成时间", 90, true), Column("EmployeeCode", "跟单员", 80, true),
                                    Column("Remark", "备注", 240, true)},
                                   &DataSourceProgress);
    DataSourceProgress->redField = QStringLiteral("CompleteDate");
    DataSourceProgress->boldField = QStringLiteral("EmployeeCode");
    // Each row is judged on its own plan, completion and remark against the form's clock. Example:
    // a step completed two days after its plan day shows 完成时间 white on red and 跟单员 in bold.
    DataSourceProgress->look = [this](int row) {
        const db::DataSet *ds = ClientDataSetProgress;
        return LookOfStep(ds->valueAt(row, QStringLiteral("PlanDate")), ds->valueAt(row, QStringLiteral("CompleteDate")),
                          ds->valueAt(row, QStringLiteral("Remark")).toString(), now());
    };
    auto *split = new QSplitter(Qt::Vertical, TabSheet_Progress);
    pl->addWidget(split);
    split->addWidget(DBGridProgress);
    // The stack holds one panel per kind. follow shows the supplement rows for templates and the
    // sack and trimming rows for orders.
    PanelTrack = new QStackedWidget(split);
    PanelTrack->setObjectName(QStringLiteral("PanelTrack"));
    split->addWidget(PanelTrack);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    Panel_Supplement = new QWidget;
    Panel_Supplement->setObjectName(QStringLiteral("Panel_Supplement"));
    auto *sl = new QVBoxLayout(Panel_Supplement);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(new QLabel(QStringLiteral("办单"), Panel_Supplement));
    ClientDataSetSupplement = new db::DataSet(this);
    ClientDataSetSupplement->setObjectName(QStringLiteral("ClientDataSetSupplement"));
    DBGridSupplement = buildLiveGrid(
        Panel_Supplement, "DBGridSupplement", ClientDataSetSupplement,
        {Column("CheckedDate", "核收日期", 90), Column("SupplementCode", "做办辅料", 90), Column("YearMonth", "初办", 70),
         Column("WorkAmount", "修正", 70), Column("PPManage", "PP办", 70), Column("MTLManage", "MTL办", 70),
         Column("ManageCloth", "办布", 70), Column("FirstManage", "初办", 70), Column("MendManage", "修正", 70),
         Column("Greatmanage", "大货布", 70), Column("NotFlower", "无车花", 70)});
    sl->addWidget(DBGridSupplement);
    PanelTrack->addWidget(Panel_Supplement);

    Panel_Sack = new QWidget;
    Panel_Sack->setObjectName(QStringLiteral("Panel_Sack"));
    auto *kl = new QHBoxLayout(Panel_Sack);
    kl->setContentsMargins(0, 0, 0, 0);
    auto *sackBox = new QVBoxLayout;
    sackBox->addWidget(new QLabel(QStringLiteral("大贷"), Panel_Sack));
    ClientDataSetSack = new db::DataSet(this);
    ClientDataSetSack->setObjectName(QStringLiteral("ClientDataSetSack"));
    DBGridSack = buildLiveGrid(Panel_Sack, "DBGridSack", ClientDataSetSack,
                               {Column("Arrive", "来布", 110), Column("ReceiveDate", "核收日期", 90),
                                Column("ReceiveAmount", "收布数量", 70), Column("BackDate", "退仓日期", 90),
                                Column("BackAmount", "退仓数量", 70), Column("RepairDate", "回修日期", 90),
                                Column("RepairAmount", "回修数量", 70), Column("Remark", "备注", 120)});
    sackBox->addWidget(DBGridSack);
    kl->addLayout(sackBox, 3);
    auto *assistBox = new QVBoxLayout;
    assistBox->addWidget(new QLabel(QStringLiteral("来辅料期"), Panel_Sack));
    ClientDataSetAssist = new db::DataSet(this);
    ClientDataSetAssist->setObjectName(QStringLiteral("ClientDataSetAssist"));
    // only administrators promise dates; the write refuses anyone else's too
    DBGridAssist = buildLiveGrid(Panel_Sack, "DBGridAssist", ClientDataSetAssist,
                                 {Column("ProjName", "项目名称", 100), Column("OrderData", "订期", 90, !CurrentUser().IsAdmin),
                                  Column("ReturnData", "回期", 90)},
                                 &DataSourceAssist);
    // This replaces the writer buildLiveGrid installed, so every save of trimming rows, from a
    // cell edit or from writeLive, passes through SaveAssistRows with the admin check. On any
    // DbError the pending changes are cancelled and the error is passed on to the caller.
    DataSourceAssist->writer = [this] {
        try {
            SaveAssistRows(TDM::connection(), *ClientDataSetAssist, CurrentUser().IsAdmin);
        } catch (const db::DbError &e) {
            ClientDataSetAssist->cancelUpdates();
            throw;
        }
    };
    DataSourceAssist->redField = QStringLiteral("ReturnData");
    // 项目名称 is never coloured; the trimming grid has no one to bold
    DataSourceAssist->look = [this](int row) {
        // the "NIL" of the current step's remark spares the trimming rows too
        const QString remark =
            ClientDataSetProgress->isEmpty() ? QString() : ClientDataSetProgress->value(QStringLiteral("Remark")).toString();
        // For trimming rows, the promised date (OrderData) acts as the plan and the return date
        // (ReturnData) as the completion. A row returned after its promised day is therefore red
        // on 回期.
        StepLook l = LookOfStep(ClientDataSetAssist->valueAt(row, QStringLiteral("OrderData")),
                                ClientDataSetAssist->valueAt(row, QStringLiteral("ReturnData")), remark, now());
        return l;
    };
    // Extended selection lets Delete remove several trimming rows at once. deleteLiveRows reads
    // the selection only for this grid.
    DBGridAssist->view()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    assistBox->addWidget(DBGridAssist);
    kl->addLayout(assistBox, 2);
    PanelTrack->addWidget(Panel_Sack);

    Action_CopyPlanDate = new QAction(QStringLiteral("复制计划时间"), this);
    Action_CopyPlanDate->setObjectName(QStringLiteral("Action_CopyPlanDate"));
    // Only administrators get the context-menu entry. The action is also disabled for others, and
    // copyPlanDate checks again.
    if (CurrentUser().IsAdmin) {
        DBGridProgress->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
        DBGridProgress->view()->addAction(Action_CopyPlanDate);
    }
    Action_CopyPlanDate->setEnabled(CurrentUser().IsAdmin);

    // materials
    auto *ml = new QVBoxLayout(TabSheet_Material);
    ClientDataSetMaterial = new db::DataSet(this);
    ClientDataSetMaterial->setObjectName(QStringLiteral("ClientDataSetMaterial"));
    DBGridMaterial = buildLiveGrid(
        TabSheet_Material, "DBGridMaterial", ClientDataSetMaterial,
        {Column("MaterialCode", "物料编号", 90), Column("MaterialName", "物料名称", 120, true),
         Column("MaterialSpec", "规格", 80, true), Column("OrderDate", "订购日期", 90), Column("OrderQty", "订购数量", 70),
         Column("ReceiveDate", "核收日期", 90), Column("ReceiveQty", "核收数量", 70), Column("RepairDate", "送修日期", 90),
         Column("RepairQty", "送修数量", 70), Column("RepairReturnDate", "送修退回日期", 100),
         Column("RepairReturnQty", "送修退回数量", 90), Column("ReturnDate", "退仓日期", 90),
         Column("ReturnQty", "退仓数量", 70)});
    // F4 or the context menu picks the material of the current row. The shortcut context keeps F4
    // to the material grid.
    auto *pickMaterial = new QAction(QStringLiteral("选择物料"), this);
    pickMaterial->setObjectName(QStringLiteral("Action_SelectMaterial"));
    pickMaterial->setShortcut(QKeySequence(Qt::Key_F4));
    pickMaterial->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGridMaterial->view()->setContextMenuPolicy(Qt::ActionsContextMenu);
    DBGridMaterial->view()->addAction(pickMaterial);
    connect(pickMaterial, &QAction::triggered, this, [this] { RunGuarded([this] { selectMaterial(); }); });
    ml->addWidget(DBGridMaterial);
    ml->addWidget(new QLabel(QStringLiteral("Insert 新增一行，Delete 删除当前行，F4 选择物料"), TabSheet_Material));

    auto *rl = new QVBoxLayout(TabSheet_Remark);
    Memo_Remark = new QPlainTextEdit(TabSheet_Remark);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    // The form filters the memo's events so that losing focus saves a changed remark.
    Memo_Remark->installEventFilter(this);
    // Text changes count as an edit only while an order's remark is loaded. follow clears
    // m_remarkBill before loading text, so loading never marks the remark dirty.
    connect(Memo_Remark, &QPlainTextEdit::textChanged, this, [this] { m_remarkDirty = !m_remarkBill.isEmpty(); });
    rl->addWidget(Memo_Remark);

    // the four delivery-date boxes start at today
    for (TDateEdit *d : {QueryT.Date_From, QueryT.Date_To, QueryM.Date_From, QueryM.Date_To})
        d->setDate(QDate::currentDate());

    // Every action runs inside RunGuarded, like the other handlers of this form.
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(Action_Edit, &QAction::triggered, this, [this] { RunGuarded([this] { editStep(); }); });
    connect(Action_Print, &QAction::triggered, this, [this] { RunGuarded([this] { printSchedule(); }); });
    connect(Action_Export, &QAction::triggered, this, [this] { RunGuarded([this] { exportExcel(); }); });
    connect(Action_CopyPlanDate, &QAction::triggered, this, [this] { RunGuarded([this] { copyPlanDate(); }); });
    connect(DBGridProgress, &TDBGrid::doubleClicked, this, [this] { RunGuarded([this] { editStep(); }); });
    // Moving along the steps refills the tracking rows of the new step.
    connect(ClientDataSetProgress, &db::DataSet::currentChanged, this, [this] { RunGuarded([this] { showStepRows(); }); });
    // Leaving a page first saves a pending remark, then updates which actions are available.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] {
        RunGuarded([this] {
            saveRemark();
            updatePageState();
        });
    });
    updatePageState();
    resize(1100, 680);
}

// Lays out one page's filters and bill list and returns the page; ds and grid are handed back
// through the references. box is the member QueryT or QueryM and is captured by reference in the
// pickers, so it lives as long as the form.
QWidget *TScheduleForm::buildQueryPage(QWidget *page, BillQueryBox &box, BillKind kind, db::DataSet *&ds, TDBGrid *&grid)
{
    const bool tmpl = kind == BillKind::Template;
    auto *l = new QVBoxLayout(page);
    auto *g = new QGridLayout;
    box.Date_From = new TDateEdit(page);
    box.Date_To = new TDateEdit(page);
    box.Edit_BillCode = new QLineEdit(page);
    box.Edit_CompanyCode = new QLineEdit(page);
    box.Edit_StyleCode = new QLineEdit(page);
    box.Label_CompanyName = valueLabel("Label_CompanyName", page);
    box.Label_StyleName = valueLabel("Label_StyleName", page);
    box.Button_Bill = pickButton("Button_Bill", page);
    box.Button_Company = pickButton("Button_Company", page);
    box.Button_Style = pickButton("Button_Style", page);
    box.Button_Query = new QPushButton(QStringLiteral("查询"), page);
    box.Button_Query->setObjectName(QStringLiteral("Button_Query"));
    for (QLineEdit *e : {box.Edit_BillCode, box.Edit_CompanyCode, box.Edit_StyleCode})
        e->setMinimumWidth(120);
    box.Date_From->setObjectName(QStringLiteral("Date_From"));
    box.Date_To->setObjectName(QStringLiteral("Date_To"));
    box.Edit_BillCode->setObjectName(QStringLiteral("Edit_BillCode"));
    box.Edit_CompanyCode->setObjectName(QStringLiteral("Edit_CompanyCode"));
    box.Edit_StyleCode->setObjectName(QStringLiteral("Edit_StyleCode"));
    g->addWidget(new QLabel(QStringLiteral("货期从"), page), 0, 0);
    g->addWidget(box.Date_From, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("至"), page), 0, 2);
    g->addWidget(box.Date_To, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("单  号"), page), 0, 4);
    g->addWidget(box.Edit_BillCode, 0, 5);
    g->addWidget(box.Button_Bill, 0, 6);
    g->addWidget(new QLabel(QStringLiteral("客  户"), page), 1, 0);
    g->addWidget(box.Edit_CompanyCode, 1, 1);
    g->addWidget(box.Button_Company, 1, 2);
    g->addWidget(box.Label_CompanyName, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("款  式"), page), 1, 4);
    g->addWidget(box.Edit_StyleCode, 1, 5);
    g->addWidget(box.Button_Style, 1, 6);
    g->addWidget(box.Label_StyleName, 1, 7);
    g->addWidget(box.Button_Query, 0, 8, 2, 1);
    g->setColumnStretch(9, 1);
    l->addLayout(g);

    ds = new db::DataSet(this);
    ds->setObjectName(tmpl ? QStringLiteral("ClientDataSetT") : QStringLiteral("ClientDataSetM"));
    grid = new TDBGrid(page);
    grid->setObjectName(tmpl ? QStringLiteral("DBGridT") : QStringLiteral("DBGridM"));
    auto *model = new db::DataSetModel(ds, this);
    QList<db::ColumnDef> cols;
    // Only templates have a class column, so the template list shows one column more.
    if (tmpl)
        cols << Column("TemplateClassCode", "类别", 60, true);
    cols << Column("BillCode", "单号", 100, true) << Column("BillDate", "日期", 90, true)
         << Column("CompanyCode", "客户编号", 80, true) << Column("StyleCode", "款号", 80, true)
         << Column("DeliveryDate", "货期", 90, true) << Column("Qty", "数量", 70, true);
    model->setColumns(cols);
    grid->setModel(model);
    grid->setEditable(false);
    l->addWidget(grid, 1);

    // clearing a code box clears its name
    for (auto [edit, label] : {std::pair{box.Edit_CompanyCode, box.Label_CompanyName},
                               std::pair{box.Edit_StyleCode, box.Label_StyleName}})
        connect(edit, &QLineEdit::textChanged, label, [label = label](const QString &t) {
            if (t.isEmpty())
                label->clear();
        });
    // The bill picker is the template or production-order chooser according to the page's kind.
    connect(box.Button_Bill, &QPushButton::clicked, this, [&box, tmpl] {
        RunGuarded([&] {
            QString code;
            if (tmpl ? SelectTemplate(code) : SelectManufacture(code))
                box.Edit_BillCode->setText(code);
        });
    });
    connect(box.Button_Company, &QPushButton::clicked, this, [&box] {
        RunGuarded([&] {
            QString code, name;
            if (SelectCustomer(code, name)) {
                box.Edit_CompanyCode->setText(code);
                box.Label_CompanyName->setText(name);
            }
        });
    });
    connect(box.Button_Style, &QPushButton::clicked, this, [&box] {
        RunGuarded([&] {
            QString code, name;
            if (SelectStyle(code, name)) {
                box.Edit_StyleCode->setText(code);
                box.Label_StyleName->setText(name);
            }
        });
    });
    connect(box.Button_Query, &QPushButton::clicked, this, [this, kind] { RunGuarded([this, kind] { query(kind); }); });
    // Moving along a list follows its bill, except while query reopens it (m_following). query
    // then follows once by itself instead of once per cursor move.
    connect(ds, &db::DataSet::currentChanged, this, [this, kind] {
        if (!m_following)
            RunGuarded([this, kind] { follow(kind); });
    });
    // Double-clicking a bill opens that bill's own window.
    connect(grid, &TDBGrid::doubleClicked, this, [this, kind] { RunGuarded([this, kind] { openBillWindow(kind); }); });
    return page;
}

TDBGrid *TScheduleForm::buildLiveGrid(QWidget *parent, const char *name, db::DataSet *ds,
                                      const QList<db::ColumnDef> &columns, BoardModel **modelOut)
{
    auto *grid = new TDBGrid(parent);
    grid->setObjectName(QString::fromLatin1(name));
    auto *model = new BoardModel(ds, this);
    model->setColumns(columns);
    grid->setModel(model);
    // The grid is editable when any column is not read-only. Only then does it get a writer that
    // saves through writeLive and an event filter for Insert and Delete. For example, the material
    // grid qualifies through MaterialCode, and the step grid never does.
    bool editable = false;
    for (const db::ColumnDef &c : columns)
        editable = editable || !c.readOnly;
    grid->setEditable(editable);
    if (editable) {
        model->writer = [this, ds] { writeLive(ds); };
        grid->view()->installEventFilter(this);
    }
    // The model is handed back so the caller can set colouring or replace the writer.
    if (modelOut)
        *modelOut = model;
    return grid;
}

QDateTime TScheduleForm::now() const
{
    // When Now holds a valid time, it pins the clock that the colouring compares against;
    // otherwise the current time is used.
    return Now.isValid() ? Now : QDateTime::currentDateTime();
}

void TScheduleForm::writeLive(db::DataSet *ds)
{
    // A closed set has nothing to write; for example, the trimming rows are closed while a
    // template is followed.
    if (!ds->isOpen())
        return;
    // Trimming rows always go through the admin-checked writer, never through a plain
    // applyUpdates.
    if (ds == ClientDataSetAssist) {
        DataSourceAssist->writer();
        return;
    }
    // checkBrowseMode posts an edit still in progress, so applyUpdates includes it.
    ds->checkBrowseMode();
    try {
        ds->applyUpdates();
    } catch (const db::DbError &e) {
        // The error is shown here and not passed on.
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e);
    }
}

bool TScheduleForm::eventFilter(QObject *watched, QEvent *e)
{
    // Focus leaving the memo saves the remark; the event still goes on to the base filter.
    if (watched == Memo_Remark && e->type() == QEvent::FocusOut)
        RunGuarded([this] { saveRemark(); });
    // Insert and Delete on one of the four tracking or material grids are handled here and
    // consumed, so the view never sees the key. Only views that buildLiveGrid filtered reach this
    // branch.
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        for (TDBGrid *g : {DBGridMaterial, DBGridSupplement, DBGridSack, DBGridAssist}) {
            if (watched != g->view())
                continue;
            if (key == Qt::Key_Delete) {
                RunGuarded([this, g] { deleteLiveRows(g); });
                return true;
            }
            if (key == Qt::Key_Insert) {
                RunGuarded([this, g] { addLiveRow(g->model()->dataSet()); });
                return true;
            }
        }
    }
    return TBaseForm::eventFilter(watched, e);
}

void TScheduleForm::addLiveRow(db::DataSet *ds)
{
    const QString bill = currentBill();
    // A row needs a followed bill and an open set.
    if (bill.isEmpty() || !ds->isOpen())
        return;
    db::Database &db = TDM::connection();
    QString group;
    QVariant itemName;
    if (ds == ClientDataSetMaterial) {
        group = QStringLiteral("ItemCode");
    } else {
        // Tracking rows belong to the current step, so with no step nothing is added. Materials
        // need no step.
        if (ClientDataSetProgress->isEmpty())
            return;
        if (ds == ClientDataSetSupplement) {
            // Supplement rows take the step's ItemName and sack rows its ItemClass. These are the
            // same values showStepRows filters on, so the new row stays visible after a reload.
            group = QStringLiteral("TMfrSupplementItemCode");
            itemName = ClientDataSetProgress->value(QStringLiteral("ItemName"));
        } else if (ds == ClientDataSetSack) {
            group = QStringLiteral("TmfrSackItemCode");
            itemName = ClientDataSetProgress->value(QStringLiteral("ItemClass"));
        } else {
            group = QStringLiteral("TmfrAssistItemCode");
        }
    }
    // numbers from a serial group: never shared by two clerks or reused after a deletion
    const qint64 n = db::nextSerial(db, group);
    ds->append();
    // Material rows store the serial as text, and the other tables store it as a number.
    ds->setValue(QStringLiteral("ItemCode"), ds == ClientDataSetMaterial ? QVariant(QString::number(n)) : QVariant(n));
    ds->setValue(QStringLiteral("BillCode"), bill);
    // Material rows carry the followed kind, matching the BillKind filter in follow.
    if (ds == ClientDataSetMaterial)
        ds->setValue(QStringLiteral("BillKind"), int(ScheduleSource));
    if (itemName.isValid())
        ds->setValue(QStringLiteral("ItemName"), itemName);
    // The row is posted and written at once, not when the cursor moves on.
    ds->post();
    writeLive(ds);
}

void TScheduleForm::deleteLiveRows(TDBGrid *grid)
{
    db::DataSet *ds = grid->model()->dataSet();
    if (!ds->isOpen() || ds->isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    QList<int> rows;
    // Only the trimming grid deletes its whole selection. The other grids delete the current row,
    // which is also the fallback when nothing is selected.
    if (grid == DBGridAssist) {
        for (const QModelIndex &i : grid->view()->selectionModel()->selectedRows())
            rows << i.row();
    }
    if (rows.isEmpty())
        rows << ds->recNo();
    // Rows are removed from the highest down, so removing one does not shift the rows still to go.
    // For example, rows 2 and 5 are removed as 5, then 2.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // A pending edit is posted before rows are removed.
    ds->checkBrowseMode();
    for (int r : rows) {
        ds->moveTo(r);
        ds->remove();
    }
    if (ds == ClientDataSetAssist)
        ds->applyUpdates();   // deleting promises nothing
    else
        writeLive(ds);
}

void TScheduleForm::query(BillKind kind)
{
    const BillQueryBox &box = kind == BillKind::Template ? QueryT : QueryM;
    // The delivery-date range includes both ends. Each filled box adds an equality filter: for
    // example, with only the customer box holding C01, the SQL gains " And CompanyCode = ?" and
    // the binds become from, to and C01.
    QString sql = QStringLiteral("Select * From %1 Where DeliveryDate >= ? And DeliveryDate <= ?").arg(BillTable(kind));
    QVariantList binds{box.Date_From->date(), box.Date_To->date()};
    for (auto [edit, column] : {std::pair{box.Edit_BillCode, "BillCode"}, std::pair{box.Edit_CompanyCode, "CompanyCode"},
                                std::pair{box.Edit_StyleCode, "StyleCode"}}) {
        const QString v = edit->text().trimmed();
        if (!v.isEmpty()) {
            sql += QStringLiteral(" And %1 = ?").arg(QLatin1String(column));
            binds << v;
        }
    }
    sql += QStringLiteral(" Order By BillCode");
    // The flag stops the currentChanged signals of the reopening list from following every row. It
    // is cleared on failure too, so a failed open does not leave following switched off.
    m_following = true;
    try {
        list(kind)->open(TDM::connection(), sql, binds);
    } catch (...) {
        m_following = false;
        throw;
    }
    m_following = false;
    // The kind label takes the caption of the queried page's tab.
    Label_Kind->setText(PageControl->tabText(kind == BillKind::Template ? 0 : 1));
    // The new list is followed once, at its current row.
    follow(kind);
}

QString TScheduleForm::followedValue(const QString &field) const
{
    // The list read is the one last followed (ScheduleSource), not necessarily the visible page.
    // With that list closed or empty, the value is empty.
    const db::DataSet *ds = list(ScheduleSource);
    if (!ds->isOpen() || ds->isEmpty())
        return {};
    return ds->value(field).toString();
}

QString TScheduleForm::currentBill() const
{
    return followedValue(QStringLiteral("BillCode"));
}

QString TScheduleForm::currentScheduleCode() const
{
    return followedValue(QStringLiteral("ScheduleCode"));
}

void TScheduleForm::follow(BillKind kind)
{
    // A pending remark is saved under the bill it belongs to before m_remarkBill changes.
    saveRemark();
    // ScheduleSource is switched first, because currentBill and every reader below use it.
    ScheduleSource = kind;
    db::Database &db = TDM::connection();
    const QString bill = currentBill();
    const db::DataSet *ds = list(kind);
    Label_BillCode->setText(bill);
    Label_StyleCode->setText(bill.isEmpty() ? QString() : ds->value(QStringLiteral("StyleCode")).toString());
    const QDate date = bill.isEmpty() ? QDate() : DateOf(ds->value(QStringLiteral("BillDate")));
    Label_BillDate->setText(date.isValid() ? date.toString(Qt::ISODate) : QString());
    PanelTrack->setCurrentWidget(kind == BillKind::Template ? Panel_Supplement : Panel_Sack);

    // Rows are created before the step query, which inner-joins TBillCompleteDate and would
    // otherwise leave out steps without a row. With no bill, the queries below run with an empty
    // code.
    if (!bill.isEmpty())
        EnsureProgressRows(db, kind, bill);
    // This loads the visible steps of the bill's own dictionary, each with its progress row for
    // this kind, in step-code order.
    ClientDataSetProgress->open(
        db,
        QStringLiteral("Select S.ItemCode, S.ItemClass, S.ItemName, B.PlanDate, B.CompleteDate, B.EmployeeCode, B.Remark"
                       " From %1 M, TScheduleItem S, TBillCompleteDate B"
                       " Where M.BillCode = ? And S.ScheduleCode = M.ScheduleCode And S.Visible = 1"
                       " And B.BillKind = ? And B.BillCode = M.BillCode And B.ItemCode = S.ItemCode Order By S.ItemCode")
            .arg(BillTable(kind)),
        {bill, int(kind)});
    ClientDataSetMaterial->open(db,
                                QStringLiteral("Select Mt.*, T.MaterialName, T.MaterialSpec From TMfrManufactureMaterial Mt"
                                               " Left Join TMaterial T On T.MaterialCode = Mt.MaterialCode"
                                               " Where Mt.BillKind = ? And Mt.BillCode = ? Order By Mt.ItemCode"),
                                {int(kind), bill});
    // The table and key that applyUpdates writes back to are set again after each open.
    ClientDataSetMaterial->setUpdateTable(QStringLiteral("TMfrManufactureMaterial"), {QStringLiteral("ItemCode")});
    // Only production orders have trimming rows. For templates the set is closed, so writeLive and
    // addLiveRow leave it alone.
    if (kind == BillKind::Order) {
        ClientDataSetAssist->open(db, QStringLiteral("Select * From TmfrAssist Where BillCode = ? Order By ItemCode"), {bill});
        ClientDataSetAssist->setUpdateTable(QStringLiteral("TmfrAssist"), {QStringLiteral("ItemCode")});
    } else {
        ClientDataSetAssist->close();
    }
    // The tracking rows are reloaded for the step now current.
    showStepRows();

    // the order's remark; templates have none
    m_remarkBill.clear();
    // read now: another workstation may have changed it since the query
    Memo_Remark->setPlainText(
        kind == BillKind::Order && !bill.isEmpty()
            ? db.scalar(QStringLiteral("Select Remark From TMfrManufacture Where BillCode = ?"), {bill}).toString()
            : QString());
    // The remark is editable only for an order with a bill.
    Memo_Remark->setReadOnly(kind != BillKind::Order || bill.isEmpty());
    m_remarkBill = kind == BillKind::Order ? bill : QString();
    m_remarkDirty = false;
    updatePageState();
}

void TScheduleForm::showStepRows()
{
    db::Database &db = TDM::connection();
    const QString bill = currentBill();
    // Without a bill or a step, the filter binds an empty name.
    const bool step = !bill.isEmpty() && !ClientDataSetProgress->isEmpty();
    // Template steps show supplement rows matched on the step's ItemName. Order steps show sack
    // rows whose ItemName equals the step's ItemClass.
    if (ScheduleSource == BillKind::Template) {
        ClientDataSetSupplement->open(
            db, QStringLiteral("Select * From TMfrSupplement Where BillCode = ? And ItemName = ? Order By ItemCode"),
            {bill, step ? ClientDataSetProgress->value(QStringLiteral("ItemName")).toString() : QString()});
        ClientDataSetSupplement->setUpdateTable(QStringLiteral("TMfrSupplement"), {QStringLiteral("ItemCode")});
    } else {
        ClientDataSetSack->open(db, QStringLiteral("Select * From TmfrSack Where BillCode = ? And ItemName = ? Order By ItemCode"),
                                {bill, step ? ClientDataSetProgress->value(QStringLiteral("ItemClass")).toString() : QString()});
        ClientDataSetSack->setUpdateTable(QStringLiteral("TmfrSack"), {QStringLiteral("ItemCode")});
        // the trimming colours follow the current step's remark
        if (DataSourceAssist->rowCount() > 0)
            emit DataSourceAssist->dataChanged(DataSourceAssist->index(0, 0),
                                               DataSourceAssist->index(DataSourceAssist->rowCount() - 1,
                                                                       DataSourceAssist->columnCount() - 1));
    }
}

void TScheduleForm::reopenProgress(const QString &itemCode)
{
    // Following again reloads the changed dates and all the panels. locate then puts the cursor
    // back on the step that was edited.
    follow(ScheduleSource);
    ClientDataSetProgress->locate(QStringLiteral("ItemCode"), itemCode);
}

void TScheduleForm::editStep()
{
    const QString bill = currentBill();
    // Nothing is edited without a followed bill and a current step.
    if (bill.isEmpty() || ClientDataSetProgress->isEmpty())
        return;
    const QString item = ClientDataSetProgress->value(QStringLiteral("ItemCode")).toString();
    // The board reloads only when the dialog saved a row.
    if (EditScheduleItem(item, ClientDataSetProgress->value(QStringLiteral("ItemName")).toString(), bill, ScheduleSource))
        reopenProgress(item);
}

void TScheduleForm::copyPlanDate()
{
    // This repeats the admin check, because the action can be triggered apart from the menu entry.
    if (!CurrentUser().IsAdmin)
        return;
    const QString bill = currentBill();
    if (bill.isEmpty())
        return;
    // The current step is remembered before the dialog opens, so the cursor returns to it after
    // the reload.
    const QString item =
        ClientDataSetProgress->isEmpty() ? QString() : ClientDataSetProgress->value(QStringLiteral("ItemCode")).toString();
    if (CopyPlanDate(bill, currentScheduleCode(), ScheduleSource))
        reopenProgress(item);
}

void TScheduleForm::selectMaterial()
{
    db::DataSet *ds = ClientDataSetMaterial;
    if (!ds->isOpen() || ds->isEmpty())
        return;
    // The row's current code is offered as the starting choice.
    QString code = ds->value(QStringLiteral("MaterialCode")).toString();
    // a cancelled choice empties the code, as the grid's button always did
    if (!SelectMaterial(code))
        code.clear();
    ds->setValue(QStringLiteral("MaterialCode"), code);
    db::Query q(TDM::connection());
    // Name and spec are copied from TMaterial when the code is found and cleared otherwise. The
    // row is then posted and written at once.
    q.exec(QStringLiteral("Select MaterialName, MaterialSpec From TMaterial Where MaterialCode = ?"), {code});
    const bool found = q.next();
    ds->setValue(QStringLiteral("MaterialName"), found ? q.value(0) : QVariant());
    ds->setValue(QStringLiteral("MaterialSpec"), found ? q.value(1) : QVariant());
    ds->post();
    writeLive(ds);
}

void TScheduleForm::saveRemark()
{
    // Only an edited remark of a loaded order is written.
    if (!m_remarkDirty || m_remarkBill.isEmpty())
        return;
    // The flag is cleared before the write and set again on failure. The next focus loss, page
    // change or follow then tries again.
    m_remarkDirty = false;
    const QString text = Memo_Remark->toPlainText();
    try {
        TDM::connection().exec(QStringLiteral("Update TMfrManufacture Set Remark = ? Where BillCode = ?"), {text, m_remarkBill});
    } catch (const db::DbError &e) {
        m_remarkDirty = true;
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e);
    }
}

void TScheduleForm::updatePageState()
{
    // Printing is disabled on the progress page; copying plan dates needs an administrator and a
    // followed bill.
    Action_Print->setEnabled(PageControl->currentWidget() != TabSheet_Progress);
    Action_CopyPlanDate->setEnabled(CurrentUser().IsAdmin && !currentBill().isEmpty());
}

void TScheduleForm::openBillWindow(BillKind kind)
{
    const db::DataSet *ds = list(kind);
    // Nothing opens for a closed or empty list.
    if (!ds->isOpen() || ds->isEmpty())
        return;
    const QString cls = kind == BillKind::Template ? QStringLiteral("TTemplateForm") : QStringLiteral("TMfrManufactureForm");
    if (!IsFormClassRegistered(cls)) {
        ShowInfo(NotProvidedText);
        return;
    }
    // Without the right to use the class, the user is told which page's bills are refused.
    if (!MayUse(cls)) {
        ShowInfo(RefusedText(PageControl->tabText(kind == BillKind::Template ? 0 : 1)));
        return;
    }
    // a new window of its own, with the bill loaded
    QWidget *w = CreateFormByClassName(cls);
    // The window is deleted when closed. Inside the MDI host, when there is one, its sub-window is
    // deleted too.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (QMdiArea *host = FormHost()) {
        QMdiSubWindow *sub = host->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        host->setActiveSubWindow(sub);
    }
    w->show();
    // After the window is shown, a record form with a key edit gets the bill code, and
    // editingFinished is emitted to load that bill. Other windows only open.
    if (auto *f = qobject_cast<TBaseRecordDBForm *>(w); f && f->KeyEdit) {
        f->KeyEdit->setText(ds->value(QStringLiteral("BillCode")).toString());
        emit f->KeyEdit->editingFinished();
    }
}

Report TScheduleForm::progressReport(BillKind kind, const QStringList &itemCodes) const
{
    Report r;
    r.title = QStringLiteral("生产进度排期表");
    r.orientation = QPageLayout::Landscape;
    r.columns = {{QStringLiteral("编号"), 14},
                 {QStringLiteral("阶段"), 24},
                 {QStringLiteral("进度"), 36},
                 {QStringLiteral("计划时间"), 26},
                 {QStringLiteral("完成时间"), 26},
                 {QStringLiteral("跟单员"), 22},
                 {QStringLiteral("备注"), 0, 1, Qt::AlignLeft, -1, false, true}};
    const db::DataSet *ds = list(kind);
    QStringList bills;
    // Every bill in the list is printed, in list order, not just the current one.
    for (int row = 0; ds->isOpen() && row < ds->rowCount(); ++row)
        bills << ds->valueAt(row, QStringLiteral("BillCode")).toString();
    const Where items = InList(QStringLiteral("B.ItemCode"), itemCodes);
    // Bills are queried 500 at a time to keep the IN list bounded. For example, 1203 bills take
    // three queries: 500, 500 and 203.
    for (qsizetype from = 0; from < bills.size(); from += 500) {
        const Where in = InList(QStringLiteral("M.BillCode"), bills.mid(from, 500));
        db::Query q(TDM::connection());
        q.exec(QStringLiteral("Select B.BillCode, M.StyleCode, B.ItemCode, S.ItemClass, S.ItemName, B.PlanDate,"
                              " B.CompleteDate, B.EmployeeCode, B.Remark From %1 M, TBillCompleteDate B, TScheduleItem S"
                              " Where B.BillKind = ? And M.BillCode = B.BillCode And B.ItemCode = S.ItemCode"
                              " And M.ScheduleCode = S.ScheduleCode And %2 And %3 Order By B.BillCode, B.ItemCode")
                   .arg(BillTable(kind), items.text, in.text),
               QVariantList{int(kind)} + items.binds + in.binds);
        QString last;
        while (q.next()) {
            const QString bill = q.value(0).toString();
            // A new section, headed by bill and style, starts whenever the bill code changes. The
            // first row of the report always starts one.
            if (bill != last || r.sections.isEmpty()) {
                r.addSection({{QStringLiteral("单号"), bill}, {QStringLiteral("款号"), q.value(1).toString()}});
                last = bill;
            }
            // Dates print as ISO text; NULL or unreadable dates print as empty.
            auto date = [](const QVariant &v) {
                const QDate d = DateOf(v);
                return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
            };
            r.sections.last().rows << QVariantList{q.value(2), q.value(3), q.value(4), date(q.value(5)), date(q.value(6)),
                                                   q.value(7), q.value(8)};
        }
    }
    r.footerFields = {{QStringLiteral("打印人"), CurrentUser().UserName},
                      {QStringLiteral("打印日期"), QDate::currentDate().toString(Qt::ISODate)}};
    return r;
}

void TScheduleForm::printSchedule()
{
    // The kind comes from the visible page, not from ScheduleSource. Any page other than 办单 prints
    // production orders.
    const BillKind kind = PageControl->currentWidget() == TabSheet_Template ? BillKind::Template : BillKind::Order;
    const db::DataSet *ds = list(kind);
    if (!ds->isOpen() || ds->isEmpty())
        return;
    QStringList items;
    // The step choice uses the dictionary of the list's current row. Cancelling stops printing.
    if (!SelectScheduleItems(ds->value(QStringLiteral("ScheduleCode")).toString(), items))
        return;
    PreviewReport(progressReport(kind, items), this);
}

bool TScheduleForm::exportTo(const QString &path, const QStringList &itemCodes)
{
    const db::DataSet *ds = list(ScheduleSource);
    if (!ds->isOpen() || ds->isEmpty())
        return false;
    QStringList bills;
    // Every bill of the followed list is exported, in list order.
    for (int row = 0; row < ds->rowCount(); ++row)
        bills << ds->valueAt(row, QStringLiteral("BillCode")).toString();
    QProgressDialog bar(QStringLiteral("请稍后,正在导出数据到Excel......"), QStringLiteral("取消"), 0, int(bills.size()), this);
    bar.setWindowTitle(QStringLiteral("数据导出Excel"));
    // The bar appears only when the export takes longer than 300 ms.
    bar.setMinimumDuration(300);
    bool stopped = false;
    ExportSchedule(TDM::connection(), ScheduleSource, bills, itemCodes, path, [&](int done, int total) {
        // The maximum follows the total that ExportSchedule reports.
        bar.setMaximum(total);
        bar.setValue(done);
        // After Cancel, the callback returns false, which tells ExportSchedule to stop.
        stopped = bar.wasCanceled();
        return !stopped;
    });
    // False means the user cancelled, so the workbook is not opened.
    return !stopped;
}

void TScheduleForm::exportExcel()
{
    const db::DataSet *ds = list(ScheduleSource);
    if (!ds->isOpen() || ds->isEmpty())
        return;
    QStringList items;
    // The steps offered belong to the dictionary of the followed bill.
    if (!SelectScheduleItems(currentScheduleCode(), items))
        return;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The suggested file is the kind's workbook name in the user's documents folder.
    const QString path = GetSaveFileName(this, QStringLiteral("导出Excel"), QDir(dir).filePath(ExportFileName(ScheduleSource)),
                                         QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    // The file is opened only after a full export. When the desktop cannot open it, the user is
    // told.
    if (exportTo(path, items) && !OpenWithDesktop(path))
        ShowInfo(QStringLiteral("无法创建Xls文件，请确认是否安装EXCEL"));
}

} // namespace qorvan::schedule
