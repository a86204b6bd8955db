/*
 * Builds modal pick dialogs over data sets and offers Select* functions that run one and copy the
 * chosen codes back. Single picks use TSelDialogForm, which lists "Select * From" a table with an
 * optional where clause, lookup fields and a prefix search; pick() opens it and reads the current
 * row on OK. Header-and-lines picks add a second grid, reloaded on every header move, with a
 * client-only "Selected" tick preset by a predicate. Multi picks list an SQL query with a
 * "Checked" tick and an optional class drop-down, and TSelProcessForm moves processes between two
 * lists. Each Select* returns false when the dialog is not accepted.
 */
#include "seldialogs.h"
#include "dbforms.h"
#include "db/query.h"
#include "db/values.h"
#include "dm.h"
#include "messages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qorvan {

namespace {

// The client-only tick column of pick lists: set for every row as loaded,
// which leaves nothing to write.
void fillTicks(db::DataSet &ds, const QString &field, const std::function<bool(const db::DataSet &)> &ticked)
{
    // Each row is visited and given its tick, which leaves the cursor on the last row.
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.moveTo(r);
        ds.setValue(field, ticked(ds) ? 1 : 0);
    }
    // Merging the change log makes the ticks count as loaded values, not edits.
    ds.mergeChangeLog();
    // The cursor is put back on the first row.
    ds.first();
}

// The tick first ("选择", six characters wide), then the given columns or
// every other field, all read-only.
QList<db::ColumnDef> tickColumns(const TDBGrid *grid, const db::DataSet &ds, const QString &field,
                                  const QList<db::ColumnDef> &given = {})
{
    db::ColumnDef tick;
    tick.field = field;
    tick.caption = QStringLiteral("选择");
    tick.checkBox = true;
    tick.readOnly = true;
    // Six '0' widths plus 16 pixels: with 7-pixel digits the column is 58 wide.
    tick.width = grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 6 + 16;
    QList<db::ColumnDef> cols{tick};
    if (given.isEmpty()) {
        // Without given columns, every field except the tick (compared without case) is shown.
        for (int f = 0; f < ds.fieldCount(); ++f)
            if (ds.field(f).name.compare(field, Qt::CaseInsensitive) != 0)
                cols << db::ColumnDef{ds.field(f).name, {}, 0, -1, true, false};
    } else {
        // Each given column is a copy, so the caller's list keeps its readOnly flags.
        for (db::ColumnDef c : given) {
            c.readOnly = true;
            cols << c;
        }
    }
    return cols;
}

// A click in the tick column toggles it; the rest of the row stays read-only.
void toggleTicksOnClick(QObject *owner, TDBGrid *grid, db::DataSet *ds, const QString &field)
{
    QObject::connect(grid->view(), &QAbstractItemView::clicked, owner, [ds, field](const QModelIndex &i) {
        // Only column 0, the tick, reacts. The data set moves to the clicked row, flips a nonzero
        // value to 0 or zero to 1, and posts it.
        if (i.column() != 0)
            return;
        ds->moveTo(i.row());
        ds->setValue(field, ds->value(field).toInt() ? 0 : 1);
        ds->post();
    });
}

QStringList tickedCodes(const db::DataSet &ds, const QString &tickField, const QString &codeField)
{
    QStringList codes;
    // Field positions are looked up once. Every row with a nonzero tick adds its code as a string,
    // in row order.
    const int tick = ds.fieldIndex(tickField);
    const int code = ds.fieldIndex(codeField);
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.valueAt(r, tick).toInt() != 0)
            codes << ds.valueAt(r, code).toString();
    return codes;
}

} // namespace

// ------------------------------------------------------------- TSelDialogForm

TSelDialogForm::TSelDialogForm(QWidget *parent) : TBaseForm(parent)
{
    setModal(true);
    // The grid parts give one data set, reached as both ClientDataSetH and QueryH, and one model,
    // DataSourceH.
    const GridParts p = BuildGridParts(this, false);
    m_layout = p.layout;
    m_layout->setContentsMargins(9, 9, 9, 9);
    m_layout->setSpacing(6);
    DBGridH = p.grid;
    DBGridH->setFilterRowVisible(true);
    ClientDataSetH = QueryH = p.data;
    DataSourceH = p.model;
    DataSourceH->setOddRowColour(QColor(221, 221, 255));
    auto *bar = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("智能查询"), this);
    label->setObjectName(QStringLiteral("Label_Search"));
    Edit_Search = new QLineEdit(this);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    BitBtn_Edit = new QPushButton(QStringLiteral("编辑(&E)"), this);
    BitBtn_Edit->setObjectName(QStringLiteral("BitBtn_Edit"));
    // The Edit button is created hidden.
    BitBtn_Edit->hide();
    BitBtn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    bar->addWidget(label);
    bar->addWidget(Edit_Search, 1);
    bar->addWidget(BitBtn_Edit);
    bar->addWidget(BitBtn_OK);
    bar->addWidget(BitBtn_Cancel);
    m_layout->addLayout(bar);
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on a row presses OK.
    connect(DBGridH, &TDBGrid::doubleClicked, BitBtn_OK, &QPushButton::click);
    connect(Edit_Search, &QLineEdit::textChanged, this, &TSelDialogForm::smartSearch);
    connect(DBGridH, &TDBGrid::filterRowChanged, this, [this](const QString &text) {
        RunGuarded([&] {
            // The old filter is cleared before a new one is set, so an empty filter row shows
            // every row; RunGuarded shows a filter that fails.
            ClientDataSetH->setFilter(QString());
            if (!text.isEmpty())
                ClientDataSetH->setFilter(text);
        });
    });
}

void TSelDialogForm::OpenData()
{
    // Closing first lets the lookup fields be added to a closed data set before it opens again.
    ClientDataSetH->close();
    QString sql = QStringLiteral("Select * From ") + TableName;
    // With table "TCustomer" and where "Stopped=0" the query is "Select * From TCustomer Where
    // Stopped=0". An Order By is appended even without a where clause.
    if (!WhereClause.isEmpty())
        sql += QStringLiteral(" Where ") + WhereClause.text;
    if (!WhereClause.orderBy.isEmpty())
        sql += QStringLiteral(" Order By ") + WhereClause.orderBy;
    for (const LookupDef &l : Lookups)
        ClientDataSetH->addField(l.field, QMetaType::QString);
    ClientDataSetH->open(TDM::connection(), sql, WhereClause.binds);
    // Lookups are filled after the rows exist, one field per LookupDef.
    for (const LookupDef &l : Lookups)
        FillLookupField(TDM::connection(), *ClientDataSetH, l);
    ClientDataSetH->first();
    // The model is set on the grid only once, not again on each reopen.
    if (DBGridH->model() != DataSourceH)
        DBGridH->setModel(DataSourceH);
}

bool TSelDialogForm::smartSearch(const QString &text)
{
    // Lookup columns are skipped. Columns are searched in grid order and rows top down, and the
    // first case-insensitive prefix match moves the cursor. Typing "ab" finds "ABC01" in the first
    // column before any match in the second. With no match the cursor stays put.
    if (text.isEmpty() || !ClientDataSetH->isOpen())
        return false;
    QStringList looked;
    for (const LookupDef &l : Lookups)
        looked << l.field.toLower();
    const auto &cols = DataSourceH->columns();
    for (int c = 0; c < cols.size(); ++c) {
        const int f = DataSourceH->fieldOfColumn(c);
        if (f < 0 || looked.contains(cols[c].field.toLower()))
            continue;
        for (int r = 0; r < ClientDataSetH->rowCount(); ++r) {
            if (db::displayText(ClientDataSetH->valueAt(r, f)).startsWith(text, Qt::CaseInsensitive)) {
                ClientDataSetH->moveTo(r);
                return true;
            }
        }
    }
    return false;
}

int TSelDialogForm::exec()
{
    // Focus starts in the grid, so arrows and Enter work on the list.
    DBGridH->view()->setFocus();
    return TBaseForm::exec();
}

bool TSelDialogForm::enterPressed(QWidget *focus)
{
    // Enter in the grid or any child of its view acts as OK; elsewhere the base form handles it.
    if (focus == DBGridH->view() || DBGridH->view()->isAncestorOf(focus)) {
        BitBtn_OK->click();
        return true;
    }
    return TBaseForm::enterPressed(focus);
}

// ---------------------------------------------------- TBaseSelMultiDataDialogForm

TBaseSelMultiDataDialogForm::TBaseSelMultiDataDialogForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setModal(true);
    // addClassFilter casts PanelD's layout to QVBoxLayout, which relies on this layout.
    auto *l = new QVBoxLayout(PanelD);
    DBGridD = new TDBGrid(PanelD);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    l->addWidget(DBGridD);
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    QueryD = ClientDataSetD;
    DataSourceD = new db::DataSetModel(ClientDataSetD, this);
    DataSourceD->setObjectName(QStringLiteral("DataSourceD"));
    toggleTicksOnClick(this, DBGridD, ClientDataSetD, QStringLiteral("Checked"));
}

void TBaseSelMultiDataDialogForm::openList(const QString &sql, const QString &codeField, const QList<db::ColumnDef> &columns,
                                           const QVariantList &binds)
{
    CodeField = codeField;
    // The tick field is added by the client, not by the SQL, before opening; fillTicks then sets
    // it to 0 on every row.
    ClientDataSetD->addField(QStringLiteral("Checked"), QMetaType::Int);
    ClientDataSetD->open(TDM::connection(), sql, binds);
    fillTicks(*ClientDataSetD, QStringLiteral("Checked"), [](const db::DataSet &) { return false; });
    // The given columns, or else every field, follow the tick and are all read-only.
    const QList<db::ColumnDef> cols = tickColumns(DBGridD, *ClientDataSetD, QStringLiteral("Checked"), columns);
    DataSourceD->setColumns(cols);
    DBGridD->setModel(DataSourceD);
}

void TBaseSelMultiDataDialogForm::addClassFilter(const QString &table, const QString &codeColumn,
                                                  const QString &nameColumn, const QString &classField)
{
    ComboBox_Class = new QComboBox(PanelD);
    ComboBox_Class->setObjectName(QStringLiteral("ComboBox_Class"));
    FillCodeNameList(ComboBox_Class, table, codeColumn, Where(), nameColumn);
    // Index 0 means no filter, and the real classes start at 1.
    ComboBox_Class->insertItem(0, QStringLiteral("全部"));
    ComboBox_Class->setCurrentIndex(0);
    static_cast<QVBoxLayout *>(PanelD->layout())->insertWidget(0, ComboBox_Class);
    connect(ComboBox_Class, &QComboBox::currentIndexChanged, this, [this, classField](int index) {
        RunGuarded([&] {
            if (index <= 0) {
                ClientDataSetD->setFilter(QString());
                return;
            }
            QString code = CodeNameAt(ComboBox_Class, index).Code;
            // Quotes are doubled, so the code O'B gives the filter "<classField>='O''B'".
            code.replace(QLatin1Char('\''), QLatin1String("''"));
            ClientDataSetD->setFilter(classField + QStringLiteral("='") + code + QLatin1Char('\''));
        });
    });
}

void TBaseSelMultiDataDialogForm::setAllChecked(bool checked)
{
    // Rows are visited last to first, each moved to, set and posted before the next.
    for (int r = ClientDataSetD->rowCount() - 1; r >= 0; --r) {
        ClientDataSetD->moveTo(r);
        ClientDataSetD->setValue(QStringLiteral("Checked"), checked ? 1 : 0);
        ClientDataSetD->post();
    }
}

QStringList TBaseSelMultiDataDialogForm::GetSelectedCodes() const
{
    // CodeField is set by openList, so that must run first.
    return tickedCodes(*ClientDataSetD, QStringLiteral("Checked"), CodeField);
}

// ---------------------------------------------------------- single selection

namespace {

// The Select functions fill this struct by position: dialog, caption, table, where, lookups, then
// searchFocus. The caption is read as UTF-8, the names and table as Latin-1.
struct SinglePick {
    const char *dialog;
    const char *caption;
    const char *table;
    const char *where;
    QList<LookupDef> lookups;
    bool searchFocus = false;
    QList<db::ColumnDef> columns;   // none: every column of the table
};

const LookupDef kStyle{QStringLiteral("StyleName"), QStringLiteral("StyleCode"), QStringLiteral("Select StyleCode,StyleName From TStyle"), QStringLiteral("StyleCode"), QStringLiteral("StyleName")};
const LookupDef kCustomer{QStringLiteral("CompanyName"), QStringLiteral("CompanyCode"), QStringLiteral("Select CompanyCode,CompanyName From TCustomer"), QStringLiteral("CompanyCode"), QStringLiteral("CompanyName")};
const LookupDef kSupplier{QStringLiteral("CompanyName"), QStringLiteral("CompanyCode"), QStringLiteral("Select CompanyCode,CompanyName From TSupplier"), QStringLiteral("CompanyCode"), QStringLiteral("CompanyName")};
const LookupDef kWareHouse{QStringLiteral("WareHouseName"), QStringLiteral("WareHouseCode"), QStringLiteral("Select WareHouseCode,WareHouseName From TWareHouse"), QStringLiteral("WareHouseCode"), QStringLiteral("WareHouseName")};
const LookupDef kWorkClass{QStringLiteral("WorkClassName"), QStringLiteral("WorkClassCode"), QStringLiteral("Select WorkClassCode,WorkClassName From TWorkClass"), QStringLiteral("WorkClassCode"), QStringLiteral("WorkClassName")};

std::unique_ptr<TSelDialogForm> makeDialog(const SinglePick &s)
{
    // The parent is the active window, and the unique_ptr deletes the dialog when pick returns.
    auto d = std::make_unique<TSelDialogForm>(QApplication::activeWindow());
    d->setObjectName(QString::fromLatin1(s.dialog));
    d->setWindowTitle(QString::fromUtf8(s.caption));
    d->TableName = QString::fromLatin1(s.table);
    // A null where leaves the default WhereClause.
    if (s.where)
        d->WhereClause = Where(QString::fromLatin1(s.where));
    d->Lookups = s.lookups;
    // Given columns replace the grid's own; with none, the table's columns are shown.
    if (!s.columns.isEmpty())
        d->DataSourceH->setColumns(s.columns);
    d->InitDataSets();
    d->OpenData();
    return d;
}

// Runs the dialog; on OK the named fields of the picked row, in order.
bool pick(const SinglePick &s, const QStringList &fields, QStringList &out, const QString &locateField = {},
          const QString &locateValue = {})
{
    // Every slot starts empty, so a cancelled pick hands back empty strings.
    out = QStringList(fields.size(), QString());
    auto d = makeDialog(s);
    // The cursor starts on the caller's current value when one is given.
    if (!locateValue.isEmpty())
        d->ClientDataSetH->locate(locateField, locateValue);
    if (s.searchFocus)
        QTimer::singleShot(0, d->Edit_Search, qOverload<>(&QWidget::setFocus));
    // OK on an empty list counts as no pick.
    if (d->exec() != QDialog::Accepted || d->ClientDataSetH->isEmpty())
        return false;
    for (int i = 0; i < fields.size(); ++i)
        out[i] = d->ClientDataSetH->value(fields[i]).toString();
    return true;
}

bool pickPair(const SinglePick &s, const char *codeField, const char *nameField, QString &code, QString &name)
{
    QStringList out;
    const bool ok = pick(s, {QString::fromLatin1(codeField), QString::fromLatin1(nameField)}, out);
    // After a cancel, code and name are overwritten with empty strings.
    code = out.value(0);
    name = out.value(1);
    return ok;
}

bool pickBill(const SinglePick &s, QString &billCode)
{
    QStringList out;
    const bool ok = pick(s, {QStringLiteral("BillCode")}, out);
    billCode = out.value(0);
    return ok;
}

} // namespace

bool SelectCustomer(QString &code, QString &name)
{
    return pickPair({"TSelCustomerForm", "选择客户", "TCustomer", "Stopped=0", {}}, "CompanyCode", "CompanyName", code, name);
}

bool SelectSupplier(QString &code, QString &name)
{
    return pickPair({"TSelSupplierForm", "选择供应商", "TSupplier", "Stopped=0", {}}, "CompanyCode", "CompanyName", code, name);
}

bool SelectEmployee(QString &code, QString &name)
{
    return pickPair({"TSelEmployeeForm", "选择员工", "TEmployee", nullptr, {}}, "EmployeeCode", "EmployeeName", code, name);
}

bool SelectMaterial(QString &materialCode)
{
    QStringList out;
    if (!pick({"TSelMaterialForm", "选择物料", "TMaterial", nullptr, {}}, {QStringLiteral("MaterialCode")}, out,
              QStringLiteral("MaterialCode"), materialCode))
        return false;   // the caller's code stays
    materialCode = out.value(0);
    return true;
}

bool SelectStyle(QString &code, QString &name)
{
    return pickPair({"TSelStyleForm", "选择款式", "TStyle", nullptr, {}}, "StyleCode", "StyleName", code, name);
}

bool SelectStyleCode(QString &code)
{
    QStringList out;
    const bool ok = pick({"TSelStyleForm", "选择款式", "TStyle", nullptr, {}}, {QStringLiteral("StyleCode")}, out);
    code = out.value(0);
    return ok;
}

// Every bill picker returns the BillCode of the chosen header.
bool SelectCutBed(QString &b) { return pickBill({"TSelMfrCutBedForm", "选择裁床单", "TMfrCutBed", nullptr, {kStyle}}, b); }
bool SelectManufacture(QString &b)
{
    return pickBill({"TSelMfrManufactureForm", "选择生产单", "TMfrManufacture", nullptr, {kCustomer, kStyle}, true}, b);
}
bool SelectManufDraw(QString &b) { return pickBill({"TSelMtrManufDrawHForm", "选择领料单", "TMtrManufDrawH", nullptr, {kWareHouse, kWorkClass}}, b); }
bool SelectManufReturn(QString &b) { return pickBill({"TSelMtrManufReturnHForm", "选择退料单", "TMtrManufReturnH", nullptr, {kWareHouse, kWorkClass}}, b); }
bool SelectPurchaseOrder(QString &b) { return pickBill({"TSelMtrPurchaseOrderHForm", "选择采购单", "VMtrPurchaseOrderH", "Stopped=0", {kSupplier}}, b); }
bool SelectPurchaseReceive(QString &b) { return pickBill({"TSelMtrPurchaseReceiveHForm", "选择收料单", "VMtrPurchaseReceiveH", nullptr, {kSupplier}}, b); }
bool SelectPurchaseReturn(QString &b) { return pickBill({"TSelMtrPurchaseReturnHForm", "选择退料单", "VMtrPurchaseReturnH", nullptr, {kSupplier}}, b); }
bool SelectTransfer(QString &b) { return pickBill({"TSelMtrTransferHForm", "选择调拨单", "TMtrTransferH", nullptr, {kWareHouse}}, b); }
bool SelectAdjust(QString &b) { return pickBill({"TSelMtrAdjustForm", "选择库存调整单", "TMtrAdjustH", nullptr, {}}, b); }
bool SelectConvert(QString &b) { return pickBill({"TSelMtrConvertForm", "选择库存转换单", "TMtrConvertH", nullptr, {}}, b); }
bool SelectSendOut(QString &b) { return pickBill({"TSelMtrSendOutForm", "选择外协加工发料单", "TMtrSendOutH", nullptr, {}}, b); }
bool SelectSendOutReturn(QString &b) { return pickBill({"TSelMtrSendOutReturnForm", "选择外协加工退料单", "TMtrSendOutReturnH", nullptr, {}}, b); }
bool SelectSaleOrder(QString &b)
{
    SinglePick s{"TSelSaleOrderHForm", "选择销售订单", "TSaleOrderH", nullptr, {}};
    // Only the bill code and date are shown, not every column of the table.
    s.columns = {Column("BillCode", "单号", 120, true), Column("BillDate", "日期", 100, true)};
    return pickBill(s, b);
}
bool SelectShipment(QString &b) { return pickBill({"TSelShipmentForm", "选择销售出货单", "TShipmentH", nullptr, {}}, b); }
bool SelectPacking(QString &b) { return pickBill({"TSelPackingForm", "选择装箱单", "TPackingH", nullptr, {}}, b); }
bool SelectInvoice(QString &b) { return pickBill({"TSelInvoiceForm", "选择销售发票", "TInvoiceH", nullptr, {}}, b); }
bool SelectTemplate(QString &b) { return pickBill({"TSelMfrTemplate", "选择办单号", "TTemplate", nullptr, {kCustomer, kStyle}}, b); }

// ------------------------------------------------ header with ticked lines

namespace {

// A pick list of headers with, below it, the lines of the current header.
class TSelBillLinesForm : public TSelDialogForm {
public:
    TSelBillLinesForm(const QString &lineView, std::function<bool(const db::DataSet &)> preset, QWidget *parent)
        : TSelDialogForm(parent), m_view(lineView), m_preset(std::move(preset))
    {
        // The header grid stays on top; the line grid goes into the base layout at index 1 with
        // stretch 1.
        DBGridD = new TDBGrid(this);
        DBGridD->setObjectName(QStringLiteral("DBGridD"));
        ClientDataSetD = new db::DataSet(this);
        ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
        DataSourceD = new db::DataSetModel(ClientDataSetD, this);
        m_layout->insertWidget(1, DBGridD, 1);
        // Every move of the header cursor reloads the lines, and RunGuarded shows any failure.
        connect(ClientDataSetH, &db::DataSet::currentChanged, this, [this] { RunGuarded([this] { loadLines(); }); });
        toggleTicksOnClick(this, DBGridD, ClientDataSetD, QStringLiteral("Selected"));
    }

    void loadLines()
    {
        // With no header, an empty code is bound.
        const QString bill = ClientDataSetH->isEmpty() ? QString() : ClientDataSetH->value(QStringLiteral("BillCode")).toString();
        ClientDataSetD->close();
        // The tick field is added again after each close, then preset row by row by m_preset.
        ClientDataSetD->addField(QStringLiteral("Selected"), QMetaType::Int);
        ClientDataSetD->open(TDM::connection(), QStringLiteral("Select * From %1 Where BillCode=?").arg(m_view), {bill});
        fillTicks(*ClientDataSetD, QStringLiteral("Selected"), m_preset);
        // Columns are built on the first load only, so later loads reuse them and the line view
        // must keep the same fields.
        if (DBGridD->model() != DataSourceD) {
            DataSourceD->setColumns(tickColumns(DBGridD, *ClientDataSetD, QStringLiteral("Selected")));
            DBGridD->setModel(DataSourceD);
        }
    }

    QStringList tickedItemCodes() const
    {
        return tickedCodes(*ClientDataSetD, QStringLiteral("Selected"), QStringLiteral("ItemCode"));
    }

    TDBGrid *DBGridD;
    db::DataSet *ClientDataSetD;
    db::DataSetModel *DataSourceD;

private:
    QString m_view;
    std::function<bool(const db::DataSet &)> m_preset;
};

bool pickLines(const char *dialog, const char *caption, const QString &table, const Where &where, const QString &lineView,
               std::function<bool(const db::DataSet &)> preset, QStringList &itemCodes)
{
    // The dialog lives on the stack and is gone when pickLines returns.
    TSelBillLinesForm d(lineView, std::move(preset), QApplication::activeWindow());
    d.setObjectName(QString::fromLatin1(dialog));
    d.setWindowTitle(QString::fromUtf8(caption));
    d.TableName = table;
    d.WhereClause = where;
    d.OpenData();
    // The lines of the first header are loaded here as well as on each cursor move.
    d.loadLines();
    if (d.exec() != QDialog::Accepted)
        return false;
    // The codes are appended, so the caller's earlier entries stay.
    itemCodes << d.tickedItemCodes();
    return true;
}

double num(const db::DataSet &ds, const char *field)
{
    // A missing or null value gives 0.0.
    return ds.value(QString::fromLatin1(field)).toDouble();
}

} // namespace

bool SelectPurchaseOrderLines(const QString &supplierCode, QStringList &itemCodes)
{
    // Lines not yet fully received start ticked: ReceiveQty 40 of MaterialQty 100 is ticked, 100
    // of 100 is not.
    return pickLines("TSelMtrPurchaseOrderDForm", "选择采购单", QStringLiteral("VMtrPurchaseOrderH"),
                     Where(QStringLiteral("Checked=1 And CompanyCode=? And Stopped=0 And Completed=0"), {supplierCode}),
                     QStringLiteral("VMtrPurchaseOrderD"),
                     [](const db::DataSet &d) { return num(d, "ReceiveQty") < num(d, "MaterialQty"); }, itemCodes);
}

bool SelectMRPLines(QStringList &itemCodes)
{
    // Lines whose OrderQty is still below NetRequirement start ticked.
    return pickLines("TSelMRPSumDForm", "选择物料需求单", QStringLiteral("TMRPSumH"), Where(), QStringLiteral("VMRPSum"),
                     [](const db::DataSet &d) { return num(d, "OrderQty") < num(d, "NetRequirement"); }, itemCodes);
}

// ----------------------------------------------------------- multi selection

namespace {

struct MultiPick {
    const char *dialog;
    const char *caption;
    const char *sql;
    const char *codeField;
    // With classTable null, no drop-down is built and the other class fields are unused.
    const char *classTable = nullptr;   // optional class drop-down
    const char *classCode = nullptr;
    const char *className = nullptr;
    const char *classField = nullptr;
};

bool pickMany(const MultiPick &s, QStringList &codes)
{
    // The list is cleared first, so a cancel leaves it empty.
    codes.clear();
    TBaseSelMultiDataDialogForm d(QApplication::activeWindow());
    d.setObjectName(QString::fromLatin1(s.dialog));
    d.setWindowTitle(QString::fromUtf8(s.caption));
    d.openList(QString::fromLatin1(s.sql), QString::fromLatin1(s.codeField));
    // The class filter is added after openList, once the list's data set is open.
    if (s.classTable)
        d.addClassFilter(QString::fromLatin1(s.classTable), QString::fromLatin1(s.classCode),
                         QString::fromLatin1(s.className), QString::fromLatin1(s.classField));
    if (d.exec() != QDialog::Accepted)
        return false;
    codes = d.GetSelectedCodes();
    return true;
}

} // namespace

bool SelectWorkClasses(QStringList &codes)
{
    return pickMany({"TSelWorkClassMultiForm", "选择班组", "Select WorkClassCode, WorkClassName From TWorkClass", "WorkClassCode"}, codes);
}

bool SelectEmployees(QStringList &codes)
{
    return pickMany({"TSelEmployeeMultiForm", "选择员工", "Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee",
                     "EmployeeCode", "TWorkClass", "WorkClassCode", "WorkClassName", "WorkClassCode"},
                    codes);
}

bool SelectMaterials(QStringList &codes)
{
    return pickMany({"TSelMaterialMultiForm", "选择物料",
                     "Select MaterialCode, MaterialName,MaterialSpec,MaterialUnit,MaterialClassCode From TMaterial", "MaterialCode",
                     "TMaterialClass", "MaterialClassCode", "MaterialClassName", "MaterialClassCode"},
                    codes);
}

bool SelectMaterialClasses(QStringList &codes)
{
    return pickMany({"TSelMaterialClassMultiForm", "选择物料分类", "Select MaterialClassCode, MaterialClassName From TMaterialClass",
                     "MaterialClassCode"},
                    codes);
}

bool SelectWareHouses(QStringList &codes)
{
    return pickMany({"TSelWareHouseMultiForm", "选择仓库", "Select WareHouseCode,WareHouseName From TWareHouse", "WareHouseCode"}, codes);
}

// ------------------------------------------------------------ process chooser

TSelProcessForm::TSelProcessForm(const QStringList &chosen, QWidget *parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("SelProcessForm"));
    setWindowTitle(QStringLiteral("选择工序"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *classLabel = new QLabel(QStringLiteral("工 序 组"), this);
    classLabel->setObjectName(QStringLiteral("Label_ProcessClass"));
    ComboBox_ProcessClass = new QComboBox(this);
    ComboBox_ProcessClass->setObjectName(QStringLiteral("ComboBox_ProcessClass"));
    top->addWidget(classLabel);
    top->addWidget(ComboBox_ProcessClass, 1);
    layout->addLayout(top);
    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *l1 = new QLabel(QStringLiteral("待选工序"), this);
    l1->setObjectName(QStringLiteral("Label_Source"));
    ListBox_Source = new QListWidget(this);
    ListBox_Source->setObjectName(QStringLiteral("ListBox_Source"));
    ListBox_Source->setSelectionMode(QAbstractItemView::ExtendedSelection);
    left->addWidget(l1);
    left->addWidget(ListBox_Source);
    auto *mid = new QVBoxLayout;
    BitBtn_Add = new QPushButton(QStringLiteral(">"), this);
    BitBtn_Add->setObjectName(QStringLiteral("BitBtn_Add"));
    BitBtn_Remove = new QPushButton(QStringLiteral("<"), this);
    BitBtn_Remove->setObjectName(QStringLiteral("BitBtn_Remove"));
    mid->addStretch();
    mid->addWidget(BitBtn_Add);
    mid->addWidget(BitBtn_Remove);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    auto *l2 = new QLabel(QStringLiteral("已选工序"), this);
    l2->setObjectName(QStringLiteral("Label_Chosen"));
    ListBox_Chosen = new QListWidget(this);
    ListBox_Chosen->setObjectName(QStringLiteral("ListBox_Chosen"));
    ListBox_Chosen->setSelectionMode(QAbstractItemView::ExtendedSelection);
    right->addWidget(l2);
    right->addWidget(ListBox_Chosen);
    lists->addLayout(left, 1);
    lists->addLayout(mid);
    lists->addLayout(right, 1);
    layout->addLayout(lists, 1);
    auto *bar = new QHBoxLayout;
    BitBtn_OK = new QPushButton(QStringLiteral("确定(&O)"), this);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_Cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtn_Cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    bar->addStretch();
    bar->addWidget(BitBtn_OK);
    bar->addWidget(BitBtn_Cancel);
    layout->addLayout(bar);

    // All processes are read once, ordered by code; the group combo then filters them on the
    // client.
    m_processes.open(TDM::connection(), QStringLiteral("Select * From TProcess Order By ProcessCode"));
    FillCodeNameList(ComboBox_ProcessClass, QStringLiteral("TProcessClass"), QStringLiteral("ProcessClassCode"), Where(),
                     QStringLiteral("ProcessClassName"));
    ComboBox_ProcessClass->insertItem(0, QStringLiteral("全部"));
    ComboBox_ProcessClass->setCurrentIndex(0);
    // Codes not found among the processes are dropped, and the rest keep the caller's order.
    for (const QString &code : chosen) {
        if (!m_processes.locate(QStringLiteral("ProcessCode"), code))
            continue;
        auto *item = new QListWidgetItem(m_processes.value(QStringLiteral("ProcessName")).toString(), ListBox_Chosen);
        item->setData(Qt::UserRole, code);
    }
    fillSource();
    connect(ComboBox_ProcessClass, &QComboBox::currentIndexChanged, this, [this] { fillSource(); });
    connect(BitBtn_Add, &QPushButton::clicked, this, &TSelProcessForm::addSelected);
    connect(BitBtn_Remove, &QPushButton::clicked, this, &TSelProcessForm::removeSelected);
    connect(ListBox_Source, &QListWidget::itemDoubleClicked, this, &TSelProcessForm::addSelected);
    connect(ListBox_Chosen, &QListWidget::itemDoubleClicked, this, &TSelProcessForm::removeSelected);
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSelProcessForm::fillSource()
{
    ListBox_Source->clear();
    const int index = ComboBox_ProcessClass->currentIndex();
    // Index 0 gives an empty class, which lists every process.
    const QString cls = index > 0 ? CodeNameAt(ComboBox_ProcessClass, index).Code : QString();
    for (int r = 0; r < m_processes.rowCount(); ++r) {
        if (!cls.isEmpty() && m_processes.valueAt(r, QStringLiteral("ProcessClassCode")).toString() != cls)
            continue;
        auto *item = new QListWidgetItem(m_processes.valueAt(r, QStringLiteral("ProcessName")).toString(), ListBox_Source);
        item->setData(Qt::UserRole, m_processes.valueAt(r, QStringLiteral("ProcessCode")).toString());
    }
}

void TSelProcessForm::addSelected()
{
    // The chosen codes are read once before the loop.
    const QStringList have = chosenCodes();
    for (QListWidgetItem *i : ListBox_Source->selectedItems()) {
        if (have.contains(i->data(Qt::UserRole).toString()))
            continue;   // a process is chosen once
        auto *copy = new QListWidgetItem(i->text(), ListBox_Chosen);
        copy->setData(Qt::UserRole, i->data(Qt::UserRole));
    }
}

void TSelProcessForm::removeSelected()
{
    // Deleting a QListWidgetItem also removes it from its list.
    qDeleteAll(ListBox_Chosen->selectedItems());
}

QStringList TSelProcessForm::chosenCodes() const
{
    QStringList codes;
    for (int i = 0; i < ListBox_Chosen->count(); ++i)
        codes << ListBox_Chosen->item(i)->data(Qt::UserRole).toString();
    return codes;
}

bool SelectProcesses(QStringList &processCodes)
{
    // The dialog starts from the caller's codes, and a cancel leaves them unchanged.
    TSelProcessForm d(processCodes, QApplication::activeWindow());
    if (d.exec() != QDialog::Accepted)
        return false;
    processCodes = d.chosenCodes();
    return true;
}

} // namespace qorvan
