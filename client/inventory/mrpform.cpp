/*
 * Drives the MRP window of one production order. Entering or picking an order code loads its
 * requirement rows from TMaterialBillUsed, first creating them when the order is stored and its
 * MRP is still open. The rows appear on two tabs through two MrpRowsModel instances over the same
 * dataset. Their computed columns are not stored: each painted cell calls TMRPForm::figure, which
 * combines the row's own quantities with the per-order totals cached in Figures. The panel below
 * shows the stock of the current row's material. Save and approve both re-check the order's
 * MRPChecked flag in the database. Coming back to the window refreshes the cache, and also the
 * rows when nothing is pending. The context menu opens the issue, return, purchase and receipt
 * windows.
 */
#include "mrpform.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "rights.h"
#include "seldialogs.h"
#include "showform.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QBrush>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::inventory {

namespace {

// Key column names shared by the lookups, the store query and the figure cache.
const QString kMaterialCode = QStringLiteral("MaterialCode");
const QString kColorCode = QStringLiteral("ColorCode");
// Columns that are not in TMaterialBillUsed. They are added to the dataset as extra fields so the
// grids get columns for them, but their shown values always come from TMRPForm::figure, never from
// the row.
const QStringList kFigureFields{QStringLiteral("SendOut"),        QStringLiteral("ReturnIn"), QStringLiteral("PurchaseGot"),
                                QStringLiteral("DiffNum"),        QStringLiteral("PurchaseWanted"),
                                QStringLiteral("IsAlarm"),        QStringLiteral("AlarmReason")};

} // namespace

// The form pointer is kept so data() can ask it for the computed figures of a row.
MrpRowsModel::MrpRowsModel(TMRPForm *form, db::DataSet *ds) : LookupModel(ds, form), m_form(form) {}

QVariant MrpRowsModel::data(const QModelIndex &index, int role) const
{
    // An invalid index yields an empty field name, which is not in kFigureFields, so it falls
    // through to the base model.
    const QString f = index.isValid() ? columns().value(index.column()).field : QString();
    if (kFigureFields.contains(f)) {
        const QVariant v = m_form->figure(index.row(), f);
        // IsAlarm is shown as a flag ("是" when set, blank otherwise). AlarmReason is free text.
        // Every other figure is a number.
        const bool flag = f == QLatin1String("IsAlarm"), text = f == QLatin1String("AlarmReason");
        // A negative decimals value means the value is shown unformatted. With 2 decimals, for
        // example, a DiffNum of -3.456 is shown as "-3.46".
        const int decimals = columns().value(index.column()).decimals;
        if (role == Qt::DisplayRole)
            return flag ? QVariant(v.toBool() ? QStringLiteral("是") : QString())
                        : text || decimals < 0 ? v : QVariant(QString::number(v.toDouble(), 'f', decimals));
        // The unformatted value, so sorting and editors see the number rather than its text.
        if (role == Qt::EditRole)
            return v;
        // A negative difference gets a red cell so it stands out in the grid.
        if (role == Qt::BackgroundRole && f == QLatin1String("DiffNum") && v.toDouble() < 0)
            return QBrush(Qt::red);
        if (role == Qt::TextAlignmentRole)
            return int((text ? Qt::AlignLeft : flag ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    }
    // All other roles of the figure columns, and every stored column, come from the base model
    // with its lookups.
    return LookupModel::data(index, role);
}

// The figures live in the cache, not in the rows, so the dataset sends no signal when the cache is
// reloaded. The whole grid is invalidated instead. An empty model emits nothing, because index(-1,
// …) would be invalid.
void MrpRowsModel::figuresChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

TMRPForm::TMRPForm(QWidget *parent) : TBaseBillDBForm(parent)
{
    setObjectName(QStringLiteral("TMRPForm"));
    setWindowTitle(QStringLiteral("MRP运算"));
    // of the bill tool bar only 关闭, 保存, 审核 and 刷新
    for (QAction *a : {Action_Insert, Action_Delete, Action_Cancel, Action_Prior, Action_Next, Action_Query, Action_Preview,
                       Action_Print, Action_InsertLine, Action_DeleteLine})
        a->setVisible(false);
    // The base handlers are removed so that Save and Refresh run this window's save() and
    // activated(), each inside RunGuarded.
    disconnect(Action_Save, &QAction::triggered, this, nullptr);
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    disconnect(Action_Refresh, &QAction::triggered, this, nullptr);
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { activated(); }); });

    auto *h = new QHBoxLayout(PanelH);
    h->setContentsMargins(6, 6, 6, 4);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", PanelH);
    SpeedButton_SelBill = NamedPickButton("SpeedButton_SelBill", PanelH);
    h->addWidget(new QLabel(QStringLiteral("生产单号"), PanelH));
    h->addWidget(Edit_BillCode);
    h->addWidget(SpeedButton_SelBill);
    h->addStretch(1);
    // A picked order is loaded through keyEditExit, just as if its code had been typed and the box
    // left. An empty pick is ignored.
    connect(SpeedButton_SelBill, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code = Edit_BillCode->text().trimmed();
            if (SelectManufacture(code) && !code.isEmpty()) {
                Edit_BillCode->setText(code);
                keyEditExit();
            }
        });
    });

    auto *body = new QVBoxLayout(PanelD);
    body->setContentsMargins(0, 0, 0, 0);
    auto *split = new QSplitter(Qt::Vertical, PanelD);
    body->addWidget(split);
    PageControl = new QTabWidget(split);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    // The figure fields are typed as doubles, except AlarmReason, which is a string. IsAlarm is a
    // double here, but data() turns it into a flag.
    for (const QString &f : kFigureFields)
        ClientDataSetD->addField(f, f == QLatin1String("AlarmReason") ? QMetaType::QString : QMetaType::Double);
    DataSourceD = new MrpRowsModel(this, ClientDataSetD);
    DataSourceD->setObjectName(QStringLiteral("DataSourceD"));
    // A second model over the same dataset, so both tabs share rows and the current row; only
    // their column sets differ.
    DataSourceAlarm = new MrpRowsModel(this, ClientDataSetD);
    DataSourceAlarm->setObjectName(QStringLiteral("DataSourceAlarm"));
    DBGridD = new TDBGrid(PageControl);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    DBGridD->setEditable(true);
    DBGridAlarm = new TDBGrid(PageControl);
    DBGridAlarm->setObjectName(QStringLiteral("DBGridAlarm"));
    PageControl->addTab(DBGridD, QStringLiteral("物料套用情况"));
    PageControl->addTab(DBGridAlarm, QStringLiteral("警告信息"));

    auto *store = new QGroupBox(QStringLiteral("  候选仓存"), split);
    store->setObjectName(QStringLiteral("Panel_Store"));
    auto *g = new QGridLayout(store);
    Edit_MaterialCode = NamedLineEdit("Edit_MaterialCode", store);
    Edit_MaterialName = NamedLineEdit("Edit_MaterialName", store);
    Edit_ColorCode = NamedLineEdit("Edit_ColorCode", store);
    Edit_ColorName = NamedLineEdit("Edit_ColorName", store);
    const std::pair<const char *, QLineEdit *> boxes[] = {
        {"物料编号", Edit_MaterialCode}, {"物料名称", Edit_MaterialName}, {"色号", Edit_ColorCode}, {"颜色", Edit_ColorName}};
    int col = 0;
    // Labels and boxes alternate across the grid columns. After the loop, col holds the total
    // column count (8), which the grid below spans.
    for (const auto &[label, edit] : boxes) {
        edit->setReadOnly(true);
        g->addWidget(new QLabel(QString::fromUtf8(label), store), 0, col++);
        g->addWidget(edit, 0, col++);
    }
    DBGridStore = new TDBGrid(store);
    DBGridStore->setObjectName(QStringLiteral("DBGridStore"));
    g->addWidget(DBGridStore, 1, 0, 1, col);
    QueryStore = new db::DataSet(this);
    QueryStore->setObjectName(QStringLiteral("QueryStore"));
    DataSourceStore = new LookupModel(QueryStore, this);
    // The requirement tabs take three quarters of the height and the stock panel one quarter.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);

    PopupMenu = new QMenu(this);
    N4 = PopupMenu->addAction(QStringLiteral("生产发料"));
    N2 = PopupMenu->addAction(QStringLiteral("生产退料"));
    N5 = PopupMenu->addAction(QStringLiteral("开采购单"));
    N3 = PopupMenu->addAction(QStringLiteral("采购收料"));
    // Each entry holds: menu action, object name, form class to open, question asked first, and
    // whether a newly opened window gets the order code. The purchase-order entry does not.
    const std::tuple<QAction *, const char *, const char *, const char *, bool> items[] = {
        {N4, "N4", "TMtrManufDrawForm", "新增发料单请按确定，退出请按取消？", true},
        {N2, "N2", "TMtrManufReturnForm", "新增退料单请按确定，退出请按取消？", true},
        {N5, "N5", "TMtrPurchaseOrderForm", "确定要开采购单？", false},
        {N3, "N3", "TMtrPurchaseReceiveForm", "确定要采购收料？", true}};
    for (const auto &[action, name, cls, question, preset] : items) {
        action->setObjectName(QString::fromLatin1(name));
        const QString formClass = QString::fromLatin1(cls), ask = QString::fromUtf8(question);
        const bool withOrder = preset;
        connect(action, &QAction::triggered, this,
                [this, formClass, ask, withOrder] { RunGuarded([&] { openBillWindow(formClass, ask, withOrder); }); });
    }
    DBGridD->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGridD->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(DBGridD->view()->viewport()->mapToGlobal(p)); });
    // Moving to another row refreshes the material boxes and, when the material differs, the stock
    // grid.
    connect(ClientDataSetD, &db::DataSet::currentChanged, this, [this] { RunGuarded([this] { showStock(); }); });
    // a changed StoreUsed changes its row's figures, from the cache
    connect(ClientDataSetD, &db::DataSet::rowChanged, this, [this](int row) {
        // The range check drops notifications with row -1 or a row beyond the models. Both models
        // are repainted, because the alarm tab shows the same rows.
        if (row >= 0 && row < DataSourceD->rowCount()) {
            emit DataSourceD->dataChanged(DataSourceD->index(row, 0), DataSourceD->index(row, DataSourceD->columnCount() - 1));
            emit DataSourceAlarm->dataChanged(DataSourceAlarm->index(row, 0),
                                              DataSourceAlarm->index(row, DataSourceAlarm->columnCount() - 1));
        }
    });
}

void TMRPForm::InitDataSets()
{
    // The base setup runs first; the table, key and lookups below build on it.
    TBaseBillDBForm::InitDataSets();
    TableName = QStringLiteral("TMfrManufacture");
    KeyField = QStringLiteral("BillCode");
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, KeyField);
    db::Database &conn = TDM::connection();
    // The same material statement is read twice, once for names and once for units, each keyed by
    // MaterialCode.
    const QString materials = QStringLiteral("Select MaterialCode,MaterialName,MaterialUnit From TMaterial");
    const QList<Choice> names = readChoices(conn, materials, kMaterialCode, QStringLiteral("MaterialName"));
    const QList<Choice> units = readChoices(conn, materials, kMaterialCode, QStringLiteral("MaterialUnit"));
    const QList<Choice> colours = readChoices(conn, QStringLiteral("Select ColorCode,ColorName From TColor"), kColorCode,
                                              QStringLiteral("ColorName"));
    // All three models get the same name, unit and colour lookups, so the stock grid shows names
    // as well.
    for (LookupModel *m : {static_cast<LookupModel *>(DataSourceD), static_cast<LookupModel *>(DataSourceAlarm), DataSourceStore}) {
        m->addLookup(QStringLiteral("MaterialName"), kMaterialCode, names);
        m->addLookup(QStringLiteral("MaterialUnit"), kMaterialCode, units);
        m->addLookup(QStringLiteral("ColorName"), kColorCode, colours);
    }
    // A copy of a column definition with its decimals set, used for the numeric columns.
    auto number = [](db::ColumnDef c, int decimals) {
        c.decimals = decimals;
        return c;
    };
    DataSourceD->setColumns({Column("MaterialCode", "物料编号", 80, true), Column("MaterialName", "物料名称", 110, true),
                             Column("MaterialUnit", "单位", 45, true), number(Column("UnitUsed", "单用量", 65, true), 4),
                             Column("ColorCode", "色号", 50, true), Column("ColorName", "颜色", 60, true),
                             Column("ColorGrade", "色度", 50, true), number(Column("AllUsed", "需用量", 75, true), 2),
                             number(Column("StoreUsed", "套仓存量", 75), 2),
                             number(Column("PurchaseWanted", "需采购量", 75, true), 2),
                             number(Column("PurchaseGot", "采购已到", 75, true), 2),
                             number(Column("SendOut", "发料数量", 75, true), 2), number(Column("ReturnIn", "退料数量", 75, true), 2),
                             number(Column("DiffNum", "差异数量", 75, true), 2), Column("MaterialSouce", "物料来源", 90),
                             Column("Remark", "备注", 120)});
    DataSourceAlarm->setColumns({Column("MaterialCode", "物料编号", 80, true), Column("MaterialName", "物料名称", 110, true),
                                 number(Column("UnitUsed", "单用量", 65, true), 4), number(Column("AllUsed", "需用量", 75, true), 2),
                                 Column("ColorCode", "色号", 50, true), Column("ColorName", "颜色", 60, true),
                                 Column("ColorGrade", "色度", 50, true), Column("IsAlarm", "预警", 45, true),
                                 Column("AlarmReason", "预警原因", 320, true)});
    DataSourceStore->setColumns({Column("MaterialCode", "物料编号", 80, true), Column("MaterialName", "物料名称", 110, true),
                                 Column("ColorCode", "色号", 50, true), Column("ColorName", "颜色", 60, true),
                                 Column("Unit", "单位", 45, true), number(Column("StoreNum", "库存量", 80, true), 2)});
    LimitToColumn(Edit_BillCode, conn, TableName, KeyField);
    // A negative StoreUsed is refused when the row is posted. The error names the StoreUsed field.
    ClientDataSetD->beforePost = [](db::DataSet &d) {
        if (d.value(QStringLiteral("StoreUsed")).toDouble() < 0)
            throw db::DbError(QStringLiteral("套仓存量不能为负数！"), {}, QStringLiteral("StoreUsed"));
    };
}

void TMRPForm::showEvent(QShowEvent *e)
{
    TBaseBillDBForm::showEvent(e);
    Edit_BillCode->setFocus();
    // m_watching makes sure the activation hook below is connected only once, however often the
    // window is shown again.
    if (m_watching)
        return;
    m_watching = true;
    // inside the main window the area activates its child windows
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        if (QMdiArea *area = sub->mdiArea())
            connect(area, &QMdiArea::subWindowActivated, this, [this, sub](QMdiSubWindow *now) {
                if (now == sub)
                    RunGuarded([this] { activated(); });
            });
    }
}

bool TMRPForm::event(QEvent *e)
{
    // Only for a top-level window, and only after initialisation, so activated() never runs before
    // the datasets exist.
    if (e->type() == QEvent::WindowActivate && isInitialized() && !qobject_cast<QMdiSubWindow *>(parentWidget()))
        RunGuarded([this] { activated(); });
    return TBaseBillDBForm::event(e);
}

bool TMRPForm::mrpChecked() const
{
    // An unstored code never counts as approved. The flag is read from the header as last loaded,
    // which is why LocateRecord reopens the header first.
    return isStoredBill() && QueryH->value(QStringLiteral("MRPChecked")).toInt() != 0;
}

bool TMRPForm::hasPendingChanges() const
{
    // Pending means changed rows, or a row still being edited or inserted.
    return ClientDataSetD->isOpen() && (ClientDataSetD->hasChanges() || ClientDataSetD->state() != db::DataSet::State::Browse);
}

void TMRPForm::LocateRecord(const QString &code)
{
    // the orders are read again: another client may have approved the MRP
    reopenHeader(code);
    TBaseBillDBForm::LocateRecord(code);
}

void TMRPForm::afterLocate(const QString &code)
{
    TBaseBillDBForm::afterLocate(code);
    db::Database &conn = TDM::connection();
    // The old rows, the cached figures and the remembered stock material are all dropped, so
    // nothing of the previous order survives the switch.
    ClientDataSetD->close();
    Figures.clear();
    m_stockMaterial.clear();
    // Requirements are only created for a stored order whose MRP is still open; an approved MRP
    // keeps its rows as they are.
    if (!code.isEmpty() && isStoredBill() && !mrpChecked())
        makeRequirements(conn, code);
    ClientDataSetD->open(conn,
                         QStringLiteral("Select u.*, m.MaxQty, m.MinQty From TMaterialBillUsed u"
                                        " Left Join TMaterial m On m.MaterialCode = u.MaterialCode"
                                        " Where u.BillCode = ? Order By u.MaterialCode, u.ColorCode"),
                         {isStoredBill() ? code : QString()});
    // Edits are written back to TMaterialBillUsed by BillCode, MaterialCode and ColorCode. MaxQty
    // and MinQty come from the join and are only used for the alarm.
    ClientDataSetD->setUpdateTable(QStringLiteral("TMaterialBillUsed"),
                                   {QStringLiteral("BillCode"), kMaterialCode, kColorCode});
    if (isStoredBill())
        Figures.load(conn, code);
    // The grids are attached to their models once, at the first load.
    if (DBGridD->model() != DataSourceD) {
        DBGridD->setModel(DataSourceD);
        DBGridAlarm->setModel(DataSourceAlarm);
    }
    DataSourceD->figuresChanged();
    DataSourceAlarm->figuresChanged();
    SetCheckedState(mrpChecked());
    showStock();
}

// The argument is ignored: the state follows the order's MRP flag, not the order's own approval.
void TMRPForm::SetCheckedState(bool)
{
    const bool frozen = mrpChecked();
    TBaseBillDBForm::SetCheckedState(frozen);
    // The pick button stays usable even when frozen, so the user can step to another order.
    SpeedButton_SelBill->setEnabled(true);
    DBGridD->setEditable(!frozen);
    Action_Save->setEnabled(isStoredBill() && !frozen);
    // approving the MRP needs the order itself unapproved
    Action_DoCheck->setEnabled(isStoredBill() && !frozen && !isCheckedBill());
    DisableRefusedActions(this);
}

QVariant TMRPForm::figure(int row, const QString &field) const
{
    // Rows outside the dataset give a null value, which the grid shows as empty.
    if (row < 0 || row >= ClientDataSetD->rowCount())
        return {};
    const double allUsed = ClientDataSetD->valueAt(row, QStringLiteral("AllUsed")).toDouble();
    const double storeUsed = ClientDataSetD->valueAt(row, QStringLiteral("StoreUsed")).toDouble();
    const MrpMoved m = Figures.moved(ClientDataSetD->valueAt(row, kMaterialCode).toString(),
                                     ClientDataSetD->valueAt(row, kColorCode).toString());
    if (field == QLatin1String("SendOut"))
        return m.sendOut;
    if (field == QLatin1String("ReturnIn"))
        return m.returnIn;
    if (field == QLatin1String("PurchaseGot"))
        return m.purchaseGot;
    if (field == QLatin1String("DiffNum"))
        return diffNum(m.purchaseGot, storeUsed, allUsed);
    if (field == QLatin1String("PurchaseWanted"))
        return purchaseWanted(allUsed, storeUsed);
    // The alarm is only worked out when IsAlarm or AlarmReason is asked for. It compares the
    // cached stock of that material and colour with the material's MaxQty and MinQty.
    const QString alarm = stockAlarm(m.stock, ClientDataSetD->valueAt(row, QStringLiteral("MaxQty")).toDouble(),
                                     ClientDataSetD->valueAt(row, QStringLiteral("MinQty")).toDouble());
    if (field == QLatin1String("IsAlarm"))
        return !alarm.isEmpty();
    if (field == QLatin1String("AlarmReason"))
        return alarm;
    return {};
}

void TMRPForm::showStock()
{
    const bool any = ClientDataSetD->isOpen() && !ClientDataSetD->isEmpty();
    // With no rows, the boxes are cleared and the stock query is run with an empty material code.
    const QString material = any ? ClientDataSetD->value(kMaterialCode).toString() : QString();
    const QString colour = any ? ClientDataSetD->value(kColorCode).toString() : QString();
    const int row = ClientDataSetD->recNo();
    Edit_MaterialCode->setText(material);
    Edit_MaterialName->setText(any ? DataSourceD->lookupName(row, DataSourceD->columnOfField(QStringLiteral("MaterialName"))) : QString());
    Edit_ColorCode->setText(colour);
    Edit_ColorName->setText(any ? DataSourceD->lookupName(row, DataSourceD->columnOfField(QStringLiteral("ColorName"))) : QString());
    // The store query selects by material only, so moving between colours of the same material
    // reuses it.
    if (QueryStore->isOpen() && material == m_stockMaterial)
        return;   // the same material's stock is shown already
    m_stockMaterial = material;
    QueryStore->close();
    QueryStore->open(TDM::connection(),
                     QStringLiteral("Select MaterialCode, ColorCode, Unit, StoreNum From TMtrMaterialStore Where MaterialCode = ?"
                                    " Order By ColorCode, Unit"),
                     {material});
    if (DBGridStore->model() != DataSourceStore)
        DBGridStore->setModel(DataSourceStore);
}

bool TMRPForm::save()
{
    // An unstored or approved order is not saved, and no message is shown.
    if (!isStoredBill() || mrpChecked())
        return false;
    // Posts a row still being edited, so its values are part of the save.
    ClientDataSetD->checkBrowseMode();
    // The code is copied because LocateRecord at the end reloads the window.
    const QString code = CurrentCode;
    try {
        db::SaveUnit unit(TDM::connection());
        // approved by another client since it was shown: the figures stay frozen
        unit.add([code] {
            // The no-op update matches only while MRPChecked is 0. Any count other than 1 means
            // the MRP was approved in the meantime (or the order is gone), and the error stops the
            // save. It is added before the rows, so it runs first.
            if (TDM::connection().exec(QStringLiteral("Update TMfrManufacture Set MRPChecked=MRPChecked Where BillCode=? And MRPChecked=0"),
                                       {code})
                != 1)
                throw db::DbError(QStringLiteral("该生产单的MRP已经审核，不能再修改！"));
        });
        unit.add(ClientDataSetD);
        unit.run();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！提示信息是："), e);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功！"));
    // Reloading brings fresh rows and figures and resets the edit state.
    LocateRecord(code);
    return true;
}

void TMRPForm::CheckBill()
{
    if (!isStoredBill() || mrpChecked())
        return;
    // Approval freezes the rows, so the user is asked first.
    if (!AskYesNo(QStringLiteral("是否真的要审核，审核通过后，您将不能再作更改？")))
        return;
    ClientDataSetD->checkBrowseMode();
    const QString code = CurrentCode;
    try {
        // The pending row edits are applied through saveEdits, inside approveMrp's transaction.
        approveMrp(TDM::connection(), code, CurrentUser().UserCode, [this] { ClientDataSetD->applyUpdates(); });
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("审核失败！\r错误信息是"), e);
        return;
    }
    ShowInfo(QStringLiteral("审核完成！"));
    // Reloading shows the frozen state: the grid becomes read-only and Save and approve are
    // disabled.
    LocateRecord(code);
}

void TMRPForm::activated()
{
    // There is nothing to refresh before initialisation or without an order.
    if (!isInitialized() || CurrentCode.isEmpty())
        return;
    if (hasPendingChanges()) {
        // the planner's edits stay; only the figures are read again
        Figures.load(TDM::connection(), CurrentCode);
        m_stockMaterial.clear();
        DataSourceD->figuresChanged();
        DataSourceAlarm->figuresChanged();
        showStock();
        return;
    }
    LocateRecord(CurrentCode);
}

QWidget *TMRPForm::openBillWindow(const QString &formClass, const QString &question, bool presetOrder)
{
    // Nothing opens unless AskConfirm answers 1.
    if (AskConfirm(question) != 1)
        return nullptr;
    // The check runs before ShowFormByName, because that call creates the window when it is
    // missing.
    const bool existed = FindFormByName(formClass) != nullptr;
    QWidget *w = ShowFormByName(formClass);
    if (!w || existed || !presetOrder)
        return w;   // an open window is shown as it is
    // The order code is taken from the current row's BillCode, falling back to the window's order
    // when there are no rows.
    const QString order = ClientDataSetD->isOpen() && !ClientDataSetD->isEmpty()
                              ? ClientDataSetD->value(QStringLiteral("BillCode")).toString()
                              : CurrentCode;
    // The box is found by its object name; TMtrBillForm names its production-order box
    // Edit_MfrBillCode. A window without such a box is left untouched.
    if (auto *box = w->findChild<QLineEdit *>(QStringLiteral("Edit_MfrBillCode")))
        box->setText(order);
    return w;
}

void TMRPForm::closeEvent(QCloseEvent *e)
{
    // unsaved edits are not thrown away without asking
    if (hasPendingChanges() && !AskYesNo(QStringLiteral("数据已经修改，是否放弃修改并关闭？"))) {
        e->ignore();
        return;
    }
    // Reached only when nothing is pending, or the user agreed to drop the edits.
    TBaseBillDBForm::closeEvent(e);
}

} // namespace qorvan::inventory
