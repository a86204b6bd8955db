/*
 * Edits a cut bed of a production order: header fields bound to TMfrCutBed, then tabs for the
 * marker's sizes, the spread colours, the generated bundles and the order's quantities by colour
 * and size. Sizes and colours are copied from the style's lists, which LoadBedStyle fills once an
 * order gives a style. GenerateBundles rebuilds the bundle rows from the sizes and layers, using
 * the helpers in bundles.h. The bundle quantity total is kept incrementally through the detail
 * set's signals, with m_bulk muting them during a rebuild before one full recount. Saving refuses
 * bundle numbers that overlap another bed of the same order and bundle changes once piecework is
 * registered against the bed.
 */
#include "cutbed.h"
#include "common.h"
#include "db/error.h"
#include "db/procedures.h"
#include "db/saveunit.h"
#include "detailpanel.h"
#include "dm.h"
#include "fieldbinder.h"
#include "messages.h"
#include "namedcontrols.h"
#include "piecework.h"
#include "seldialogs.h"
#include "sizecolumns.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::production {

namespace {

// Field names shared by the size, layer and bundle sets; ItemCode is each detail row's update key
// and the key of m_rowQty.
const QString kBillCode = QStringLiteral("BillCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kItemOrder = QStringLiteral("ItemOrder");
const QString kQty = QStringLiteral("Qty");
// Shown by both nextBedSequence and GenerateBundles when the order number is blank.
const QString kNoOrder = QStringLiteral("请输入生产单号！");
// the registered tickets would lose their bundles (and the wages their proof)
const QString kBedHasWork = QStringLiteral("本裁床的扎号已有计件登记，不能重新生产裁床明细或删除！");

// Every control the constructor builds gets an object name, as here.
QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A box and the pick button after it.
QWidget *picked(QLineEdit *edit, QToolButton *pick, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    // No margins, so the edit and button pair lines up with the plain edits in the same header
    // grid.
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    h->addWidget(edit, 1);
    h->addWidget(pick);
    return w;
}

// A style list beside a detail panel, with its four buttons under it.
QWidget *stylePicker(TDBGrid *grid, const QList<QPushButton *> &buttons, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(grid, 1);
    auto *g = new QGridLayout;
    // Two buttons per row: indexes 0 and 1 go on row 0, indexes 2 and 3 on row 1.
    for (int i = 0; i < buttons.size(); ++i)
        g->addWidget(buttons[i], i / 2, i % 2);
    v->addLayout(g);
    return w;
}

} // namespace

// Takes the largest stored BedSequence among the order's other beds and adds one, so with beds 1
// and 3 left after bed 2 was deleted the result is "4".
QString NextBedSequence(db::Database &db, const QString &mfrBillCode, const QString &bedCode)
{
    // beds may have been deleted, so the count says nothing about the numbers in use
    db::DataSet beds;
    beds.open(db, QStringLiteral("Select BedSequence From TMfrCutBed Where MfrBillCode=? And BillCode<>?"),
              {mfrBillCode, bedCode.isNull() ? QStringLiteral("") : bedCode});
    int top = 0;
    for (int r = 0; r < beds.rowCount(); ++r)
        top = std::max(top, beds.valueAt(r, 0).toString().trimmed().toInt());
    return QString::number(top + 1);
}

TMfrCutBedForm::TMfrCutBedForm(QWidget *parent) : TBaseBillDBForm(parent)
{
    setWindowTitle(QStringLiteral("裁床单"));
    // tickets are printed from their own window
    Action_Preview->setVisible(false);
    Action_Print->setVisible(false);
    // Each data set is parented to the form and named like the widgets.
    auto data = [this](const char *name) {
        auto *ds = new db::DataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    ClientDataSet_Size = data("ClientDataSet_Size");
    ClientDataSet_Layer = data("ClientDataSet_Layer");
    ClientDataSet_Detail = data("ClientDataSet_Detail");
    ClientDataSet_OrderQty = data("ClientDataSet_OrderQty");
    Query_StyleColor = data("Query_StyleColor");
    Query_StyleSize = data("Query_StyleSize");

    auto *hw = new QWidget(PanelH);
    auto *g = new QGridLayout(hw);
    g->setContentsMargins(0, 0, 0, 0);
    (new QVBoxLayout(PanelH))->addWidget(hw);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", hw);
    Button_BillCode = NamedPickButton("Button_BillCode", hw);
    Edit_MfrBillCode = NamedLineEdit("Edit_MfrBillCode", hw);
    Button_MfrBillCode = NamedPickButton("Button_MfrBillCode", hw);
    Edit_StyleCode = NamedLineEdit("Edit_StyleCode", hw);
    Edit_StyleCode->setReadOnly(true);
    Edit_StyleName = NamedLineEdit("Edit_StyleName", hw);
    Edit_StyleName->setReadOnly(true);
    Edit_BedSequence = NamedLineEdit("Edit_BedSequence", hw);
    Button_BedSequence = NamedPickButton("Button_BedSequence", hw);
    Edit_Qty = NamedLineEdit("Edit_Qty", hw);
    Edit_Qty->setReadOnly(true);
    Edit_Creater = NamedLineEdit("Edit_Creater", hw);
    Edit_Creater->setReadOnly(true);
    Edit_Checker = NamedLineEdit("Edit_Checker", hw);
    Edit_Checker->setReadOnly(true);
    Date_CutBed = new TDateEdit(hw);
    Date_CutBed->setObjectName(QStringLiteral("Date_CutBed"));
    Date_Finish = new TDateEdit(hw);
    Date_Finish->setObjectName(QStringLiteral("Date_Finish"));
    Date_Check = new TDateEdit(hw);
    Date_Check->setObjectName(QStringLiteral("Date_Check"));
    Date_Check->setReadOnly(true);
    const QList<std::pair<QString, QWidget *>> fields{
        {QStringLiteral("裁床单号"), picked(Edit_BillCode, Button_BillCode, hw)},
        {QStringLiteral("生产单号"), picked(Edit_MfrBillCode, Button_MfrBillCode, hw)},
        {QStringLiteral("床次"), picked(Edit_BedSequence, Button_BedSequence, hw)},
        {QStringLiteral("款式编号"), Edit_StyleCode},
        {QStringLiteral("款式名称"), Edit_StyleName},
        {QStringLiteral("实裁数量"), Edit_Qty},
        {QStringLiteral("裁床日期"), Date_CutBed},
        {QStringLiteral("完成日期"), Date_Finish},
        {QStringLiteral("制单"), Edit_Creater},
        {QStringLiteral("审核人"), Edit_Checker},
        {QStringLiteral("审核日期"), Date_Check}};
    // Three label and editor pairs per row: field i goes to row i/3, its label to column 2*(i%3)
    // and its editor one column right, so i=4 lands in row 1, columns 2 and 3. Only the editor
    // columns stretch.
    for (int i = 0; i < fields.size(); ++i) {
        auto *l = new QLabel(fields[i].first, hw);
        l->setBuddy(fields[i].second);
        g->addWidget(l, i / 3, 2 * (i % 3));
        g->addWidget(fields[i].second, i / 3, 2 * (i % 3) + 1);
        g->setColumnStretch(2 * (i % 3) + 1, 1);
    }

    auto *body = new QVBoxLayout(PanelD);
    body->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    body->addWidget(PageControl);

    // Detail panels are kept in ItemOrder and registered with the base form as detail sets.
    auto detailPanel = [this](db::DataSet *ds, const QString &role) {
        auto *p = new TDetailGridPanel(ds, role, QString(), PageControl);
        p->setOrderField(kItemOrder);
        p->setMissingOwnerText(QString());
        addDetailSet(ds);
        return p;
    };
    // sizes: the marker's sizes beside the style's size list
    Panel_Size = detailPanel(ClientDataSet_Size, QStringLiteral("Size"));
    // Size rows are added and removed through the side buttons, which copy from the style's size
    // list, so the panel's own insert and delete are hidden.
    Panel_Size->BitBtn_Insert->hide();
    DBGrid_StyleSize = new TDBGrid(PageControl);
    DBGrid_StyleSize->setObjectName(QStringLiteral("DBGrid_StyleSize"));
    BitBtn_AddSize = button("BitBtn_AddSize", QStringLiteral("添加尺码"), PageControl);
    BitBtn_AddAllSizes = button("BitBtn_AddAllSizes", QStringLiteral("全部添加"), PageControl);
    BitBtn_DeleteSize = button("BitBtn_DeleteSize", QStringLiteral("删除尺码"), PageControl);
    BitBtn_DeleteAllSizes = button("BitBtn_DeleteAllSizes", QStringLiteral("全部删除"), PageControl);
    Panel_Size->BitBtn_Delete->hide();
    auto *sizePage = new QWidget(PageControl);
    sizePage->setObjectName(QStringLiteral("TabSheet_Size"));
    auto *sh = new QHBoxLayout(sizePage);
    sh->addWidget(Panel_Size, 3);
    sh->addWidget(stylePicker(DBGrid_StyleSize, {BitBtn_AddSize, BitBtn_AddAllSizes, BitBtn_DeleteSize, BitBtn_DeleteAllSizes},
                              sizePage),
                  1);
    PageControl->addTab(sizePage, QStringLiteral("唛架搭配"));
    // layers: the colours spread beside the style's colours
    Panel_Layer = detailPanel(ClientDataSet_Layer, QStringLiteral("Layer"));
    // Colour rows likewise come only from the side buttons.
    Panel_Layer->BitBtn_Insert->hide();
    Panel_Layer->BitBtn_Delete->hide();
    DBGrid_StyleColor = new TDBGrid(PageControl);
    DBGrid_StyleColor->setObjectName(QStringLiteral("DBGrid_StyleColor"));
    BitBtn_AddColor = button("BitBtn_AddColor", QStringLiteral("添加颜色"), PageControl);
    BitBtn_AddAllColors = button("BitBtn_AddAllColors", QStringLiteral("全部添加"), PageControl);
    BitBtn_DeleteColor = button("BitBtn_DeleteColor", QStringLiteral("删除颜色"), PageControl);
    BitBtn_DeleteAllColors = button("BitBtn_DeleteAllColors", QStringLiteral("全部删除"), PageControl);
    auto *layerPage = new QWidget(PageControl);
    layerPage->setObjectName(QStringLiteral("TabSheet_Layer"));
    auto *lh = new QHBoxLayout(layerPage);
    lh->addWidget(Panel_Layer, 3);
    lh->addWidget(stylePicker(DBGrid_StyleColor,
                              {BitBtn_AddColor, BitBtn_AddAllColors, BitBtn_DeleteColor, BitBtn_DeleteAllColors}, layerPage),
                  1);
    PageControl->addTab(layerPage, QStringLiteral("拉布层数"));
    // bundles, with their total kept as rows change rather than summed again
    auto *detailPage = new QWidget(PageControl);
    detailPage->setObjectName(QStringLiteral("TabSheet_Detail"));
    auto *dv = new QVBoxLayout(detailPage);
    auto *top = new QHBoxLayout;
    BitBtn_GenerateDetail = button("BitBtn_GenerateDetail", QStringLiteral("生产裁床明细"), detailPage);
    top->addWidget(BitBtn_GenerateDetail);
    top->addStretch(1);
    Label_DetailSum = new QLabel(detailPage);
    Label_DetailSum->setObjectName(QStringLiteral("Label_DetailSum"));
    top->addWidget(Label_DetailSum);
    dv->addLayout(top);
    DBGrid_Detail = new TDBGrid(detailPage);
    DBGrid_Detail->setObjectName(QStringLiteral("DBGrid_Detail"));
    dv->addWidget(DBGrid_Detail, 1);
    // The bundle set has no panel of its own, so it is registered directly.
    addDetailSet(ClientDataSet_Detail);
    PageControl->addTab(detailPage, QStringLiteral("裁床明细"));
    DBGrid_OrderQty = new TDBGrid(PageControl);
    DBGrid_OrderQty->setObjectName(QStringLiteral("DBGrid_OrderQty"));
    PageControl->addTab(DBGrid_OrderQty, QStringLiteral("生产单数量"));
    // The sum signals must be connected before any bill is located.
    keepSum();

    // Each handler runs inside RunGuarded, the same wrapper the delete action uses below.
    auto guarded = [this](auto *sender, auto signal, auto work) {
        connect(sender, signal, this, [work] { RunGuarded(work); });
    };
    guarded(Button_BillCode, &QToolButton::clicked, [this] {
        QString code = Edit_BillCode->text().trimmed();
        if (SelectCutBed(code)) {
            Edit_BillCode->setText(code);
            LocateRecord(code);
        }
    });
    guarded(Button_MfrBillCode, &QToolButton::clicked, [this] {
        QString code = Edit_MfrBillCode->text().trimmed();
        if (SelectManufacture(code)) {
            Edit_MfrBillCode->setText(code);
            takeOrder();
        }
    });
    // setText does not emit editingFinished, so the pick button above calls takeOrder itself after
    // filling the box.
    guarded(Edit_MfrBillCode, &QLineEdit::editingFinished, [this] { takeOrder(); });
    guarded(Button_BedSequence, &QToolButton::clicked, [this] { nextBedSequence(); });
    guarded(BitBtn_GenerateDetail, &QPushButton::clicked, [this] { GenerateBundles(); });
    // 删除 asks the registered work first
    disconnect(Action_Delete, &QAction::triggered, this, nullptr);
    connect(Action_Delete, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (isStoredBill() && BedHasRegisteredWork(TDM::connection(), CurrentCode)) {
                ShowInfo(kBedHasWork);
                return;
            }
            deleteBill();
        });
    });
    guarded(BitBtn_AddColor, &QPushButton::clicked, [this] { addColours(false); });
    guarded(BitBtn_AddAllColors, &QPushButton::clicked, [this] { addColours(true); });
    guarded(BitBtn_DeleteColor, &QPushButton::clicked, [this] { deleteRows(ClientDataSet_Layer, false); });
    guarded(BitBtn_DeleteAllColors, &QPushButton::clicked, [this] { deleteRows(ClientDataSet_Layer, true); });
    guarded(BitBtn_AddSize, &QPushButton::clicked, [this] { addSizes(false); });
    guarded(BitBtn_AddAllSizes, &QPushButton::clicked, [this] { addSizes(true); });
    guarded(BitBtn_DeleteSize, &QPushButton::clicked, [this] { deleteRows(ClientDataSet_Size, false); });
    guarded(BitBtn_DeleteAllSizes, &QPushButton::clicked, [this] { deleteRows(ClientDataSet_Size, true); });
}

void TMfrCutBedForm::InitDataSets()
{
    // The base setup runs first; the table, key and bindings below follow it.
    TBaseBillDBForm::InitDataSets();
    TableName = QStringLiteral("TMfrCutBed");
    KeyField = kBillCode;
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, kBillCode);
    Fields.text(Edit_MfrBillCode, QStringLiteral("MfrBillCode"));
    Fields.text(Edit_StyleCode, QStringLiteral("StyleCode"));
    Fields.text(Edit_BedSequence, QStringLiteral("BedSequence"));
    Fields.date(Date_CutBed, QStringLiteral("CutBedDate"));
    Fields.date(Date_Finish, QStringLiteral("FinishDate"));
    db::Database &conn = TDM::connection();
    Fields.limitWidths(conn, TableName);

    // The colour list feeds every colour lookup and the name cache that layers() reads, since
    // layer rows hold only ColorCode.
    const QList<Choice> colours = readChoices(conn, QStringLiteral("Select * From TColor"), QStringLiteral("ColorCode"),
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue"));
    // Cleared so that a second initialisation keeps no stale names.
    m_colourNames.clear();
    for (const Choice &c : colours)
        m_colourNames.insert(c.code, c.name);
    Panel_Size->Model->setColumns({Column("ItemOrder", "序号", 44, true), Column("SizeName", "尺码", 70, true),
                                   Column("BundleQty", "捆绑扎数", 80), Column("Modulus", "系数", 60)});
    // New size rows default to one per bundle and modulus 1, the same defaults addSizes gives.
    Panel_Size->onNewRow([](db::DataSet &d) {
        d.setValue(QStringLiteral("BundleQty"), 1);
        d.setValue(QStringLiteral("Modulus"), 1);
    });
    Panel_Layer->Model->setColumns({Column("ItemOrder", "序号", 44, true), Column("ColorCode", "色号", 60, true),
                                    Column("ColorName", "颜色", 90, true), Column("Qty", "拉布层数", 80)});
    Panel_Layer->Model->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"), colours);
    auto *detail = new LookupModel(ClientDataSet_Detail, this);
    detail->setColumns({Column("BundleNo", "扎号", 60, true), Column("SysBundleNo", "系统扎号", 100, true),
                        Column("ColorCode", "色号", 60), Column("ColorName", "颜色", 90), Column("SizeName", "尺码", 70),
                        Column("Qty", "数量", 70)});
    DBGrid_Detail->setModel(detail);
    DBGrid_Detail->setEditable(true);
    // The colour code column is hidden; the name column beside it identifies the colour.
    if (const int c = detail->columnOfField(QStringLiteral("ColorCode")); c >= 0)
        DBGrid_Detail->view()->setColumnHidden(c, true);
    auto *orderQty = new LookupModel(ClientDataSet_OrderQty, this);
    // Colour, then one column per size from SizeColumnDefs, then SumBySize, which the query in
    // LocateRecord computes.
    orderQty->setColumns(QList<db::ColumnDef>{Column("ColorCode", "色号", 60, true), Column("ColorName", "颜色", 90, true)}
                         + SizeColumnDefs() + QList<db::ColumnDef>{Column("SumBySize", "小计", 60, true)});
    orderQty->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"), colours);
    DBGrid_OrderQty->setModel(orderQty);
    auto *styleColours = new LookupModel(Query_StyleColor, this);
    styleColours->setColumns({Column("ColorCode", "色号", 60, true), Column("ColorName", "颜色", 90, true)});
    styleColours->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"), colours);
    DBGrid_StyleColor->setModel(styleColours);
    auto *styleSizes = new db::DataSetModel(Query_StyleSize, this);
    styleSizes->setColumns({Column("SizeName", "尺码", 90, true)});
    DBGrid_StyleSize->setModel(styleSizes);
    PageControl->setCurrentIndex(0);
}

void TMfrCutBedForm::keepSum()
{
    db::DataSet *ds = ClientDataSet_Detail;
    // A reload replaces every row, so the total is rebuilt from scratch.
    connect(ds, &db::DataSet::reset, this, [this] { recountSum(); });
    // Rows outside the data are ignored. An edit moves the sum by the difference from the quantity
    // last recorded for that ItemCode: a row recorded at 10 and changed to 12 adds 2. A new row is
    // missing from m_rowQty and reads 0, so its whole quantity is added.
    connect(ds, &db::DataSet::rowChanged, this, [this, ds](int row) {
        if (m_bulk || row < 0 || row >= ds->rowCount())
            return;
        const QString key = ds->valueAt(row, kItemCode).toString();
        const int qty = ds->valueAt(row, kQty).toInt();
        m_sum += qty - m_rowQty.value(key);
        m_rowQty.insert(key, qty);
        showSum();
    });
    // The quantity is taken out before the row goes, while it can still be read by index.
    connect(ds, &db::DataSet::aboutToRemoveRow, this, [this, ds](int row) {
        if (m_bulk || row < 0 || row >= ds->rowCount())
            return;
        m_sum -= m_rowQty.take(ds->valueAt(row, kItemCode).toString());
        showSum();
    });
}

void TMfrCutBedForm::recountSum()
{
    m_sum = 0;
    m_rowQty.clear();
    const db::DataSet &ds = *ClientDataSet_Detail;
    // A closed set counts as no rows, giving a total of 0.
    for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r) {
        const int qty = ds.valueAt(r, kQty).toInt();
        m_rowQty.insert(ds.valueAt(r, kItemCode).toString(), qty);
        m_sum += qty;
    }
    showSum();
}

void TMfrCutBedForm::showSum()
{
    // Both the header's quantity edit and the label over the bundle grid show the same total.
    Edit_Qty->setText(QString::number(m_sum));
    Label_DetailSum->setText(QStringLiteral("合计数量：%1").arg(m_sum));
}

void TMfrCutBedForm::LocateRecord(const QString &code)
{
    // All four detail sets are closed first, so an empty code leaves them closed and the recount
    // below gives 0.
    TBaseBillDBForm::LocateRecord(code);
    for (db::DataSet *ds : {ClientDataSet_Size, ClientDataSet_Layer, ClientDataSet_Detail, ClientDataSet_OrderQty})
        ds->close();
    db::Database &conn = TDM::connection();
    if (!code.isEmpty()) {
        // Reads the style and order numbers from the header edits as the base call left them.
        LoadBedStyle(Edit_StyleCode->text().trimmed());
        const std::pair<db::DataSet *, QString> details[] = {
            {ClientDataSet_Size, QStringLiteral("TMfrCutBedSize")},
            {ClientDataSet_Layer, QStringLiteral("TMfrCutBedLayer")},
            {ClientDataSet_Detail, QStringLiteral("TMfrCutBedDetail")}};
        for (const auto &[ds, table] : details) {
            // Bundles are listed by bundle number, sizes and layers by their item order, and all
            // three update by ItemCode.
            const QString order = ds == ClientDataSet_Detail ? QStringLiteral("BundleNo") : kItemOrder;
            ds->open(conn, QStringLiteral("Select * From %1 Where BillCode=? Order By %2").arg(table, order), {code});
            ds->setUpdateTable(table, {kItemCode});
        }
        // Null size quantities count as 0 through COALESCE, so SumBySize is the row total over all
        // kSizeCount size fields.
        QStringList terms;
        for (int n = 1; n <= kSizeCount; ++n)
            terms << QStringLiteral("COALESCE(%1, 0)").arg(sizeField(n));
        ClientDataSet_OrderQty->open(conn,
                                     QStringLiteral("Select *, %1 As SumBySize From TMfrManufactureCSQty Where BillCode=?"
                                                    " Order By ItemOrder")
                                         .arg(terms.join(QLatin1Char('+'))),
                                     {Edit_MfrBillCode->text().trimmed()});
    }
    recountSum();
}

void TMfrCutBedForm::LoadBedStyle(const QString &style)
{
    // The same style is not reloaded while its size list is still open.
    if (style == m_style && Query_StyleSize->isOpen())
        return;
    m_style = style;
    db::Database &conn = TDM::connection();
    Query_StyleColor->open(conn, QStringLiteral("Select * from TStyleColor Where StyleCode=? Order By ItemOrder"), {style});
    // The style's sizes come from the PStyleSize procedure, not a plain query.
    db::callProcedure(conn, QStringLiteral("PStyleSize"), {style}, *Query_StyleSize);
    // The order quantity grid's size headings follow the style.
    applySizeColumns(DBGrid_OrderQty, conn, style);
}

void TMfrCutBedForm::ClearRecord(bool empty)
{
    TBaseBillDBForm::ClearRecord(empty);
    for (QLineEdit *e : {Edit_MfrBillCode, Edit_StyleCode, Edit_StyleName, Edit_BedSequence, Edit_Creater, Edit_Checker})
        e->clear();
    // A cleared bill dates its cut and finish today and has no check date.
    Date_CutBed->setDate(QDate::currentDate());
    Date_Finish->setDate(QDate::currentDate());
    Date_Check->clearDate();
    Edit_Qty->setText(QStringLiteral("0"));
}

void TMfrCutBedForm::ShowRecord()
{
    TBaseBillDBForm::ShowRecord();
    // Creator, checker and check date are only shown; they are not among the bound fields.
    Edit_Creater->setText(QueryH->value(QStringLiteral("Creater")).toString());
    Edit_Checker->setText(QueryH->value(QStringLiteral("Checker")).toString());
    Date_Check->setValue(QueryH->value(QStringLiteral("CheckDate")));
    Edit_Qty->setText(QString::number(QueryH->value(kQty).toInt()));
    // The style name is not stored on the bed, so it is looked up from the style code.
    Edit_StyleName->setText(TDM::connection()
                                .scalar(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"),
                                        {Edit_StyleCode->text().trimmed()})
                                .toString());
}

void TMfrCutBedForm::StoreRecord()
{
    TBaseBillDBForm::StoreRecord();
    // The stored quantity is the running bundle total, not the text in Edit_Qty.
    QueryH->setValue(kQty, m_sum);
}

void TMfrCutBedForm::takeOrder()
{
    const QString order = Edit_MfrBillCode->text().trimmed();
    const QVariant style =
        TDM::connection().scalar(QStringLiteral("Select StyleCode From TMfrManufacture Where BillCode=?"), {order});
    // An unknown order, or one without a style, leaves the style fields as they were.
    if (!style.isValid() || style.isNull())
        return;
    Edit_StyleCode->setText(style.toString());
    Edit_StyleName->setText(TDM::connection()
                                .scalar(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"), {style})
                                .toString());
    LoadBedStyle(style.toString());
}

void TMfrCutBedForm::nextBedSequence()
{
    const QString order = Edit_MfrBillCode->text().trimmed();
    if (order.isEmpty()) {
        ShowInfo(kNoOrder);
        Edit_MfrBillCode->setFocus();
        return;
    }
    // The current bed is excluded, so renumbering it never counts its own sequence.
    Edit_BedSequence->setText(NextBedSequence(TDM::connection(), order, CurrentCode));
}

void TMfrCutBedForm::addFromStyle(db::DataSet &from, db::DataSet &rows, const QString &serialGroup,
                                  const QStringList &fields, const QVariantMap &defaults, bool all)
{
    // Rows need a current bill, both sets open and a non-empty source.
    if (CurrentCode.isEmpty() || !rows.isOpen() || !from.isOpen() || from.isEmpty())
        return;
    const int keep = from.recNo();
    // With all set, every source row is copied; otherwise only the current one, so recNo 2 runs
    // the loop just for r = 2.
    for (int r = all ? 0 : keep; r < (all ? from.rowCount() : keep + 1); ++r) {
        rows.append();
        // Each row draws its own item code from the serial group.
        rows.setValue(kItemCode, GetSerial(serialGroup));
        rows.setValue(kBillCode, CurrentCode);
        // Taken after append, so the new row's ItemOrder is its 1-based position: the fourth row
        // gets 4.
        rows.setValue(kItemOrder, rows.rowCount());
        for (const QString &f : fields)
            rows.setValue(f, from.valueAt(r, f));
        // Defaults are set after the copied fields and so win over any field of the same name.
        for (auto d = defaults.begin(); d != defaults.end(); ++d)
            rows.setValue(d.key(), d.value());
        rows.post();
    }
}

void TMfrCutBedForm::addColours(bool all)
{
    addFromStyle(*Query_StyleColor, *ClientDataSet_Layer, QStringLiteral("TMfrCutBedLayerItemCode"),
                 {QStringLiteral("ColorCode")}, {{kQty, 1}}, all);
}

void TMfrCutBedForm::addSizes(bool all)
{
    addFromStyle(*Query_StyleSize, *ClientDataSet_Size, QStringLiteral("TMfrCutBedSizeItemCode"),
                 {QStringLiteral("SizeCode"), QStringLiteral("SizeName")},
                 {{QStringLiteral("BundleQty"), 1}, {QStringLiteral("Modulus"), 1}}, all);
}

void TMfrCutBedForm::deleteRows(db::DataSet *ds, bool all)
{
    if (!ds->isOpen() || ds->isEmpty())
        return;
    // Pending edits are posted before rows are removed.
    ds->checkBrowseMode();
    if (!all) {
        ds->remove();
        return;
    }
    // Removing the first row until none are left clears the set whatever the current row was.
    while (!ds->isEmpty()) {
        ds->first();
        ds->remove();
    }
}

QList<BedSize> TMfrCutBedForm::sizes() const
{
    QList<BedSize> out;
    const db::DataSet &ds = *ClientDataSet_Size;
    // A closed size set yields no sizes, so BundleCount gives 0.
    for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r)
        out.append({ds.valueAt(r, QStringLiteral("SizeCode")).toString(), ds.valueAt(r, QStringLiteral("SizeName")).toString(),
                    ds.valueAt(r, QStringLiteral("BundleQty")).toInt(), ds.valueAt(r, QStringLiteral("Modulus")).toInt()});
    return out;
}

QList<BedLayer> TMfrCutBedForm::layers() const
{
    QList<BedLayer> out;
    const db::DataSet &ds = *ClientDataSet_Layer;
    for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r) {
        const QString colour = ds.valueAt(r, QStringLiteral("ColorCode")).toString();
        // A colour code missing from the cache gets an empty name.
        out.append({colour, m_colourNames.value(colour), ds.valueAt(r, kQty).toInt()});
    }
    return out;
}

void TMfrCutBedForm::GenerateBundles()
{
    const QString order = Edit_MfrBillCode->text().trimmed();
    if (order.isEmpty()) {
        ShowInfo(kNoOrder);
        Edit_MfrBillCode->setFocus();
        return;
    }
    // The key edit is settled before CurrentCode is tested.
    keyEditExit();
    if (CurrentCode.isEmpty() || !ClientDataSet_Detail->isOpen())
        return;
    // Bundles that already carry registered piecework are never replaced.
    if (BedHasRegisteredWork(TDM::connection(), CurrentCode)) {
        ShowInfo(kBedHasWork);
        return;
    }
    // Pending grid edits are posted so sizes() and layers() read every value.
    for (db::DataSet *ds : {ClientDataSet_Size, ClientDataSet_Layer, ClientDataSet_Detail})
        ds->checkBrowseMode();
    const QList<BedSize> sz = sizes();
    const QList<BedLayer> ly = layers();
    const int count = BundleCount(sz, ly);
    db::Database &conn = TDM::connection();
    // Bundle numbers continue across the order's beds: with 12 the largest so far, two sizes of
    // modulus 1 in three colours give bundles 13 to 18.
    const int firstNo = GetMaxBundleNo(order) + 1;
    // the numbers are taken before anything is replaced: running out leaves the bundles as they were
    const qint64 firstSys = count > 0 ? TakeSysBundleBlock(conn, count) : 0;
    // The item codes are reserved as one block too, and row i gets firstItem + i. With no bundles
    // neither serial group is touched and the old bundles are simply cleared.
    const qint64 firstItem = count > 0 ? db::takeSerialBlock(conn, QStringLiteral("TMfrCutBedDetailItemCode"), count) : 0;
    const QList<Bundle> bundles = MakeBundles(sz, ly, firstNo, firstSys);
    db::DataSet &rows = *ClientDataSet_Detail;
    // Muting the per-row signals avoids one sum update for each removed and appended row.
    m_bulk = true;
    try {
        deleteRows(&rows, true);
        for (int i = 0; i < bundles.size(); ++i) {
            const Bundle &b = bundles[i];
            rows.append();
            rows.setValue(kItemCode, QString::number(firstItem + i));
            rows.setValue(kBillCode, CurrentCode);
            rows.setValue(QStringLiteral("SizeCode"), b.sizeCode);
            rows.setValue(QStringLiteral("SizeName"), b.sizeName);
            rows.setValue(QStringLiteral("ColorCode"), b.colorCode);
            rows.setValue(QStringLiteral("ColorName"), b.colorName);
            rows.setValue(QStringLiteral("BundleNo"), b.bundleNo);
            rows.setValue(QStringLiteral("SysBundleNo"), b.sysBundleNo);
            rows.setValue(kQty, b.qty);
            rows.post();
        }
    } catch (...) {
        m_bulk = false;
        recountSum();
        throw;
    }
    m_bulk = false;
    rows.first();
    recountSum();
    // Switches to the bundle tab, found as the page holding the bundle grid.
    PageControl->setCurrentIndex(PageControl->indexOf(DBGrid_Detail->parentWidget()));
}

void TMfrCutBedForm::refuseClashingBundleNos()
{
    const db::DataSet &rows = *ClientDataSet_Detail;
    // A bed without bundles has nothing to clash.
    if (!rows.isOpen() || rows.isEmpty())
        return;
    // Only the lowest and highest bundle numbers are used, so any bundle of another bed inside
    // that range is refused: bundles 13 and 18 clash with another bed's 15, while 20 passes.
    int low = rows.valueAt(0, QStringLiteral("BundleNo")).toInt(), high = low;
    for (int r = 1; r < rows.rowCount(); ++r) {
        const int n = rows.valueAt(r, QStringLiteral("BundleNo")).toInt();
        low = std::min(low, n);
        high = std::max(high, n);
    }
    db::Database &conn = TDM::connection();
    const QString order = Edit_MfrBillCode->text().trimmed();
    // the order's row lock makes beds of one order save one after the other
    conn.exec(QStringLiteral("Update TMfrManufacture Set CutQty = CutQty Where BillCode=?"), {order});
    // Counts the order's bundles on other beds in the range through VMfrCutBedDetail.
    if (conn.scalar(QStringLiteral("Select Count(*) From VMfrCutBedDetail Where MfrBillCode=? And BillCode<>?"
                                   " And BundleNo Between ? And ?"),
                    {order, CurrentCode, low, high})
            .toInt()
        > 0)
        throw db::DbError(QStringLiteral("扎号已被本生产单的其他裁床使用，请重新生产裁床明细！"));
}

void TMfrCutBedForm::SaveDetails(db::SaveUnit &unit)
{
    // Both checks are queued in the save unit ahead of the base detail saves: first the bundle
    // number clash, then the registered work.
    unit.add([this] { refuseClashingBundleNos(); });
    // bundles replaced while another workstation registered work on them
    unit.add([this] {
        // Only checked when bundle rows have changed, so saving header or size edits on a bed with
        // piecework still works.
        if (ClientDataSet_Detail->hasChanges() && BedHasRegisteredWork(TDM::connection(), CurrentCode))
            throw db::DbError(kBedHasWork);
    });
    TBaseBillDBForm::SaveDetails(unit);
}

void TMfrCutBedForm::SaveRecord()
{
    // Edits still open in any grid are posted so the base save sees them.
    for (db::DataSet *ds : {ClientDataSet_Size, ClientDataSet_Layer, ClientDataSet_Detail})
        ds->checkBrowseMode();
    TBaseBillDBForm::SaveRecord();
}

} // namespace qorvan::production
