/*
 * Implements a bill window for a style order: a header of codes, dates and check fields over
 * tabbed detail grids for colour quantities, size requirements and patterns, plus memo pages. All
 * table names come from StyleOrderTables, so the class can serve more than one set of tables.
 * LocateRecord opens the three detail sets for the bill code. LoadStyleGrid then sets the size
 * columns from the style and appends the style's missing colours as quantity rows. On save, after
 * the rights and schedule checks, numberNewRows gives unnumbered detail rows serial ItemCodes
 * inside the save unit and empties them again if the transaction rolls back.
 */
#include "styleorderform.h"
#include "currentuser.h"
#include "db/procedures.h"
#include "db/query.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "rights.h"
#include "seldialogs.h"
#include "settings.h"
#include "namedcontrols.h"
#include "sizecolumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::production {

namespace {

const QString kBillCode = QStringLiteral("BillCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kItemOrder = QStringLiteral("ItemOrder");
const QString kSumBySize = QStringLiteral("SumBySize");
const QString kCupCode = QStringLiteral("CupCode");
const int kHeaderColumns = 3;   // label–control pairs per header row

// A code box, its picker and, when given, the name box beside it.
QWidget *codeWithPicker(QLineEdit *code, QToolButton *button, QLineEdit *name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    // The code box gets stretch 1 and the name box stretch 2, so the name takes twice the spare
    // width; the button keeps its own size.
    h->addWidget(code, 1);
    h->addWidget(button);
    if (name)
        h->addWidget(name, 2);
    return w;
}

QLineEdit *lineEdit(const char *name, QWidget *parent, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

TDateEdit *dateEdit(const char *name, QWidget *parent)
{
    auto *d = new TDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    return d;
}

// One COALESCE term per size field, joined by "+", so a NULL size counts as 0 instead of making
// the whole total NULL.
QString rowSumSql()
{
    QStringList terms;
    for (int n = 1; n <= kSizeCount; ++n)
        terms << QStringLiteral("COALESCE(%1, 0)").arg(sizeField(n));
    return terms.join(QLatin1Char('+'));
}

// An empty code skips the query and gives an empty name; otherwise the name is the query's single
// value as text.
QString nameOf(const QString &sql, const QString &code)
{
    return code.isEmpty() ? QString() : TDM::connection().scalar(sql, {code}).toString();
}

} // namespace

// Builds the three detail sets and the header, then the grid pages and the picture panel. The base
// Delete handler is replaced with one that checks the Delete right first. Pickers and edits of the
// code boxes run through RunGuarded.
TStyleOrderForm::TStyleOrderForm(const StyleOrderTables &tables, QWidget *parent)
    : TBaseBillDBForm(parent), m_tables(tables)
{
    ClientDataSet_Qty = new db::DataSet(this);
    ClientDataSet_Qty->setObjectName(QStringLiteral("ClientDataSet_Qty"));
    ClientDataSet_SizeRequire = new db::DataSet(this);
    ClientDataSet_SizeRequire->setObjectName(QStringLiteral("ClientDataSet_SizeRequire"));
    ClientDataSet_Pattern = new db::DataSet(this);
    ClientDataSet_Pattern->setObjectName(QStringLiteral("ClientDataSet_Pattern"));

    (new QVBoxLayout(PanelH))->addWidget(buildHeader());
    auto *body = new QVBoxLayout(PanelD);
    body->setContentsMargins(0, 0, 0, 0);
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    body->addWidget(PageControl);
    addDetailPage(TabSheet_Qty, Panel_Qty, ClientDataSet_Qty, "TabSheet_Qty", QStringLiteral("Qty"),
                  QStringLiteral("明细数量"));
    addDetailPage(TabSheet_SizeRequire, Panel_SizeRequire, ClientDataSet_SizeRequire, "TabSheet_SizeRequire",
                  QStringLiteral("SizeRequire"), QStringLiteral("尺寸要求"));
    addDetailPage(TabSheet_Pattern, Panel_Pattern, ClientDataSet_Pattern, "TabSheet_Pattern", QStringLiteral("Pattern"),
                  QStringLiteral("图样"));
    Panel_Picture = new TPicturePanel(ClientDataSet_Pattern, QStringLiteral("Pattern"), TabSheet_Pattern);
    Panel_Picture->Button_Import->setText(QStringLiteral("导入图片..."));
    Panel_Picture->Button_SaveAs->setText(QStringLiteral("图片另存为..."));
    // This relies on addDetailPage having given the page a QHBoxLayout. The picture panel sits
    // beside the grid with stretch 3 against the grid's 2.
    static_cast<QHBoxLayout *>(TabSheet_Pattern->layout())->addWidget(Panel_Picture, 3);
    keepRowSums(ClientDataSet_Qty);

    // Every slot this form had on Action_Delete is removed first, so only the rights-checked
    // handler below runs.
    QObject::disconnect(Action_Delete, &QAction::triggered, this, nullptr);
    connect(Action_Delete, &QAction::triggered, this, [this] {
        if (MayUse(formClass(), Right::Delete))
            deleteBill();
        else
            ShowInfo(RefusedText(QStringLiteral("删除")));
    });
    connect(Button_BillCode, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseBill(); }); });
    connect(Button_Company, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseCustomer(); }); });
    connect(Button_Style, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseStyle(); }); });
    // Leaving the customer box refreshes both names. Leaving the style box also reloads the size
    // columns and the colour rows.
    connect(Edit_CompanyCode, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { showNames(); }); });
    connect(Edit_StyleCode, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            showNames();
            LoadStyleGrid(Edit_StyleCode->text().trimmed());
        });
    });
}

QWidget *TStyleOrderForm::buildHeader()
{
    auto *w = new QWidget(PanelH);
    m_header = new QGridLayout(w);
    m_header->setContentsMargins(0, 0, 0, 0);
    Edit_BillCode = lineEdit("Edit_BillCode", PanelH);
    Button_BillCode = NamedPickButton("Button_BillCode", PanelH);
    Date_Bill = dateEdit("Date_Bill", PanelH);
    Date_Delivery = dateEdit("Date_Delivery", PanelH);
    Edit_CompanyCode = lineEdit("Edit_CompanyCode", PanelH);
    Button_Company = NamedPickButton("Button_Company", PanelH);
    Edit_CompanyName = lineEdit("Edit_CompanyName", PanelH, true);
    Edit_StyleCode = lineEdit("Edit_StyleCode", PanelH);
    Button_Style = NamedPickButton("Button_Style", PanelH);
    Edit_StyleName = lineEdit("Edit_StyleName", PanelH, true);
    Edit_OrderNo = lineEdit("Edit_OrderNo", PanelH);
    Edit_Qty = new QSpinBox(PanelH);
    Edit_Qty->setObjectName(QStringLiteral("Edit_Qty"));
    Edit_Qty->setRange(0, 99999999);
    ComboBox_Schedule = new QComboBox(PanelH);
    ComboBox_Schedule->setObjectName(QStringLiteral("ComboBox_Schedule"));
    ComboBox_Employee = new QComboBox(PanelH);
    ComboBox_Employee->setObjectName(QStringLiteral("ComboBox_Employee"));
    ComboBox_Employee->setEditable(true);   // the list only suggests
    Edit_Creater = lineEdit("Edit_Creater", PanelH, true);
    Edit_Checker = lineEdit("Edit_Checker", PanelH, true);
    Date_Check = dateEdit("Date_Check", PanelH);
    Date_Check->setReadOnly(true);
    // The checkbox is display only: mouse clicks pass through and it takes no focus, so only
    // ShowRecord and ClearRecord set it.
    CheckBox_Checked = new QCheckBox(QStringLiteral("审核"), PanelH);
    CheckBox_Checked->setObjectName(QStringLiteral("CheckBox_Checked"));
    CheckBox_Checked->setAttribute(Qt::WA_TransparentForMouseEvents);
    CheckBox_Checked->setFocusPolicy(Qt::NoFocus);

    addHeaderField(QStringLiteral("单号"), codeWithPicker(Edit_BillCode, Button_BillCode, nullptr, w));
    addHeaderField(QStringLiteral("日期"), Date_Bill);
    addHeaderField(QStringLiteral("交货日期"), Date_Delivery);
    addHeaderField(QStringLiteral("客户"), codeWithPicker(Edit_CompanyCode, Button_Company, Edit_CompanyName, w), 2);
    addHeaderField(QStringLiteral("订 单 号"), Edit_OrderNo);
    addHeaderField(QStringLiteral("款式"), codeWithPicker(Edit_StyleCode, Button_Style, Edit_StyleName, w), 2);
    addHeaderField(QStringLiteral("款式数量"), Edit_Qty);
    addHeaderField(QStringLiteral("进度字典"), ComboBox_Schedule);
    addHeaderField(QStringLiteral("跟 单 员"), ComboBox_Employee);
    addHeaderField(QStringLiteral("制单"), Edit_Creater);
    auto *check = new QWidget(w);
    auto *h = new QHBoxLayout(check);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(Edit_Checker, 1);
    h->addWidget(Date_Check, 1);
    h->addWidget(CheckBox_Checked);
    addHeaderField(QStringLiteral("审核人"), check, 2);
    // Each field has a label column and a control column, so the control columns are 1, 3 and 5;
    // only those stretch.
    for (int c = 0; c < kHeaderColumns; ++c)
        m_header->setColumnStretch(2 * c + 1, 1);
    return w;
}

// Fields fill a row of kHeaderColumns pairs left to right, and a field that would overflow starts
// a new row. A field of span pairs covers 2*span-1 grid columns, taking in the label columns
// between. For example, 单号, 日期 and 交货日期 fill row 0. Then 客户 (span 2) starts row 1 at grid columns
// 0 to 3, and 订 单 号 still fits at columns 4 and 5.
void TStyleOrderForm::addHeaderField(const QString &caption, QWidget *w, int span)
{
    if (m_headerCol + span > kHeaderColumns) {
        ++m_headerRow;
        m_headerCol = 0;
    }
    auto *l = new QLabel(caption, m_header->parentWidget());
    l->setBuddy(w);
    m_header->addWidget(l, m_headerRow, 2 * m_headerCol);
    m_header->addWidget(w, m_headerRow, 2 * m_headerCol + 1, 1, 2 * span - 1);
    m_headerCol += span;
}

// page and panel are out-parameters, so the caller's members end up pointing at the new widgets.
// New rows get the current bill code. Their ItemCode stays empty until numberNewRows runs at save.
void TStyleOrderForm::addDetailPage(QWidget *&page, TDetailGridPanel *&panel, db::DataSet *ds, const char *pageName,
                                    const QString &role, const QString &caption)
{
    page = new QWidget(PageControl);
    page->setObjectName(QString::fromLatin1(pageName));
    panel = new TDetailGridPanel(ds, role, QString(), page);
    panel->setOrderField(kItemOrder);
    panel->setMissingOwnerText(QStringLiteral("请先输入单号！"));
    // numbers are taken when the rows are saved, not while they are typed
    panel->onNewRow([this](db::DataSet &d) { d.setValue(kBillCode, CurrentCode); });
    (new QHBoxLayout(page))->addWidget(panel, 2);
    PageControl->addTab(page, caption);
    addDetailSet(ds);
}

// The field name travels as a property because InitDataSets binds each memo by reading it. A memo
// added after InitDataSets has run is not bound by that loop.
QPlainTextEdit *TStyleOrderForm::addMemoPage(const char *name, const QString &caption, const QString &field)
{
    auto *memo = new QPlainTextEdit(PageControl);
    memo->setObjectName(QString::fromLatin1(name));
    memo->setProperty("field", field);
    PageControl->addTab(memo, caption);
    m_memos << memo;
    return memo;
}

// Runs the base first, then binds the header controls to fields of m_tables.header with BillCode
// as the key, sets up the grid columns and fills both combo boxes from the database.
void TStyleOrderForm::InitDataSets()
{
    TBaseBillDBForm::InitDataSets();
    TableName = m_tables.header;
    KeyField = kBillCode;
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, kBillCode);
    Fields.date(Date_Bill, QStringLiteral("BillDate"));
    Fields.text(Edit_CompanyCode, QStringLiteral("CompanyCode"));
    Fields.text(Edit_StyleCode, QStringLiteral("StyleCode"));
    Fields.date(Date_Delivery, QStringLiteral("DeliveryDate"));
    Fields.text(Edit_OrderNo, QStringLiteral("OrderNo"));
    Fields.code(ComboBox_Schedule, QStringLiteral("ScheduleCode"));
    Fields.text(ComboBox_Employee->lineEdit(), QStringLiteral("EmployeeCode"));
    for (QPlainTextEdit *m : m_memos)
        Fields.memo(m, m->property("field").toString());
    db::Database &conn = TDM::connection();
    Fields.limitWidths(conn, TableName);

    const QList<Choice> colours = readChoices(conn, QStringLiteral("Select * From TColor"), QStringLiteral("ColorCode"),
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue"));
    Panel_Qty->Model->setColumns(QList<db::ColumnDef>{Column("ItemOrder", "序号", 44, true), Column("ColorCode", "色号", 60),
                                                      Column("ColorName", "颜色", 90), Column("CupCode", "罩杯", 50)}
                                 + SizeColumnDefs() + QList<db::ColumnDef>{Column("SumBySize", "小计", 60, true)});
    // The colour name column shows the TColor name that matches each row's ColorCode.
    Panel_Qty->Model->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"), colours);
    QStringList sums;
    for (int n = 1; n <= kSizeCount; ++n)
        sums << sizeField(n);
    Panel_Qty->Grid->setSumFields(sums << kSumBySize);
    Panel_SizeRequire->Model->setColumns(QList<db::ColumnDef>{Column("ItemOrder", "序号", 44, true),
                                                              Column("PartName", "部位名称", 120), Column("CupCode", "罩杯", 50)}
                                         + SizeColumnDefs());
    Panel_Pattern->Model->setColumns({Column("ItemOrder", "序号", 44, true), Column("PatternName", "图样名称", 150)});

    ComboBox_Schedule->clear();
    // TScheduleName may be absent. The schedule list then stays empty, and SaveRecord refuses
    // every save because no schedule is chosen.
    if (conn.hasTable(QStringLiteral("TScheduleName")))
        FillCodeNameList(ComboBox_Schedule, QStringLiteral("TScheduleName"), QStringLiteral("ScheduleCode"), Where(),
                         QStringLiteral("ScheduleName"));
    ComboBox_Employee->clear();
    // The employee list suggests the codes already used in the header table; other codes can still
    // be typed.
    FillDistinctValues(ComboBox_Employee, TableName, QStringLiteral("EmployeeCode"));
    PageControl->setCurrentIndex(0);
}

void TStyleOrderForm::showEvent(QShowEvent *e)
{
    // Only the show that completes the first initialization starts a new bill. Later shows just
    // reapply the cup column visibility.
    const bool first = !isInitialized();
    TBaseBillDBForm::showEvent(e);
    if (first && isInitialized())
        RunGuarded([this] { newBill(); });
    applyCupColumns();
}

void TStyleOrderForm::applyCupColumns()
{
    // A FactoryType of "1" in the SYSTEM section shows the CupCode columns. Any other value, or a
    // missing entry (read as "0"), hides them.
    const bool cups = ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"),
                                  QStringLiteral("FactoryType"), QStringLiteral("0"))
                      == QLatin1String("1");
    for (TDetailGridPanel *p : {Panel_Qty, Panel_SizeRequire})
        if (const int c = p->Model->columnOfField(kCupCode); c >= 0)
            p->Grid->view()->setColumnHidden(c, !cups);
}

// Opens one bill's rows ordered by ItemOrder, with ItemCode as the key for writing changes back.
// Only the quantity set gets the extra computed SumBySize column. The table name is put into the
// SQL text, while the code is bound as a parameter.
void TStyleOrderForm::openDetail(db::DataSet *ds, const QString &table, const QString &code)
{
    // the quantity rows carry their size total as a column of the result
    const QString extra = ds == ClientDataSet_Qty ? QStringLiteral(", %1 As SumBySize").arg(rowSumSql()) : QString();
    ds->open(TDM::connection(), QStringLiteral("Select *%1 From %2 Where BillCode=? Order By ItemOrder").arg(extra, table),
             {code});
    ds->setUpdateTable(table, {kItemCode});
}

void TStyleOrderForm::LocateRecord(const QString &code)
{
    TBaseBillDBForm::LocateRecord(code);
    // All three sets are closed first, so an empty code leaves them closed. LoadStyleGrid then
    // only sets the size columns, because it skips quantity rows that are not open.
    for (db::DataSet *ds : {ClientDataSet_Qty, ClientDataSet_SizeRequire, ClientDataSet_Pattern})
        ds->close();
    if (!code.isEmpty()) {
        openDetail(ClientDataSet_Qty, m_tables.quantities, code);
        openDetail(ClientDataSet_SizeRequire, m_tables.sizeRequire, code);
        openDetail(ClientDataSet_Pattern, m_tables.patterns, code);
    }
    LoadStyleGrid(Edit_StyleCode->text().trimmed());
}

// The size columns come from the style. The run that applySizeColumns returns is reused for the
// size-requirement grid. For an open, unchecked bill that has a style, each TStyleColor colour not
// yet among the quantity rows is appended with the next ItemOrder. For example, rows A(1) and B(3)
// with style colours A, C and D gain C as 4 and D as 5.
void TStyleOrderForm::LoadStyleGrid(const QString &styleCode)
{
    db::Database &conn = TDM::connection();
    m_run = applySizeColumns(Panel_Qty->Grid, conn, styleCode);
    applySizeColumns(Panel_SizeRequire->Grid, m_run);
    applyCupColumns();
    db::DataSet &rows = *ClientDataSet_Qty;
    if (styleCode.isEmpty() || !rows.isOpen() || isCheckedBill())
        return;
    // Posts the row being edited before the scan, so the values read below include it.
    rows.checkBrowseMode();
    QSet<QString> present;
    int top = 0;
    for (int r = 0; r < rows.rowCount(); ++r) {
        present.insert(rows.valueAt(r, QStringLiteral("ColorCode")).toString());
        top = std::max(top, rows.valueAt(r, kItemOrder).toInt());
    }
    const int keep = rows.recNo();
    db::DataSet colours;
    colours.open(conn, QStringLiteral("Select ColorCode From TStyleColor Where StyleCode=? Order By ItemOrder"), {styleCode});
    bool added = false;
    for (int r = 0; r < colours.rowCount(); ++r) {
        const QString colour = colours.valueAt(r, 0).toString();
        if (present.contains(colour))
            continue;
        present.insert(colour);
        rows.append();
        rows.setValue(kItemOrder, ++top);
        rows.setValue(QStringLiteral("ColorCode"), colour);
        rows.post();
        added = true;
    }
    if (added)
        rows.moveTo(keep < 0 ? 0 : keep);
}

void TStyleOrderForm::keepRowSums(db::DataSet *ds)
{
    // the row's total follows its sizes while it is edited
    auto busy = std::make_shared<bool>(false);
    // Acts only while a row is edited or inserted and the set has a SumBySize column. The shared
    // busy flag stops the setValue below from re-entering through rowChanged. For example, sizes 3
    // and 5 with the other sizes empty give 8.
    connect(ds, &db::DataSet::rowChanged, this, [ds, busy] {
        if (*busy || (ds->state() != db::DataSet::State::Edit && ds->state() != db::DataSet::State::Insert)
            || ds->fieldIndex(kSumBySize) < 0)
            return;
        int sum = 0;
        for (int n = 1; n <= kSizeCount; ++n)
            sum += ds->value(sizeField(n)).toInt();
        // Writes only when the total is NULL or differs, so a correct row raises no further
        // rowChanged.
        if (ds->value(kSumBySize).isNull() || ds->value(kSumBySize).toInt() != sum) {
            *busy = true;
            ds->setValue(kSumBySize, sum);
            *busy = false;
        }
    });
}

void TStyleOrderForm::ClearRecord(bool empty)
{
    // After the base clears the fields, both dates become today and the follow-up employee becomes
    // the current user's code.
    TBaseBillDBForm::ClearRecord(empty);
    Date_Bill->setDate(QDate::currentDate());
    Date_Delivery->setDate(QDate::currentDate());
    Edit_Qty->setValue(0);
    Edit_CompanyName->clear();
    Edit_StyleName->clear();
    ComboBox_Employee->setEditText(CurrentUser().UserCode);
    Edit_Creater->clear();
    Edit_Checker->clear();
    Date_Check->clearDate();
    CheckBox_Checked->setChecked(false);
}

void TStyleOrderForm::ShowRecord()
{
    TBaseBillDBForm::ShowRecord();
    // These header fields are not bound through Fields, so they are read from the header query by
    // hand. StoreRecord writes back only Qty; the others are display only in this window.
    Edit_Qty->setValue(QueryH->value(QStringLiteral("Qty")).toInt());
    Edit_Creater->setText(QueryH->value(QStringLiteral("Creater")).toString());
    Edit_Checker->setText(QueryH->value(QStringLiteral("Checker")).toString());
    Date_Check->setValue(QueryH->value(QStringLiteral("CheckDate")));
    CheckBox_Checked->setChecked(QueryH->value(QStringLiteral("Checked")).toInt() != 0);
    showNames();
}

void TStyleOrderForm::StoreRecord()
{
    TBaseBillDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("Qty"), Edit_Qty->value());
}

void TStyleOrderForm::showNames()
{
    Edit_CompanyName->setText(nameOf(QStringLiteral("Select CompanyName From TCustomer Where CompanyCode=?"),
                                     Edit_CompanyCode->text().trimmed()));
    Edit_StyleName->setText(nameOf(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"),
                                   Edit_StyleCode->text().trimmed()));
}

QString TStyleOrderForm::formClass() const
{
    // Strips the namespace from the Qt class name, for example
    // "qorvan::production::TStyleOrderForm" becomes "TStyleOrderForm". This name is what the
    // rights checks use.
    const QString name = QString::fromLatin1(metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

void TStyleOrderForm::SaveRecord()
{
    // A bill counts as stored only while the key box still shows CurrentCode. A changed code saves
    // as a new bill and so needs AddNew rather than Alter.
    const bool stored = isStoredBill() && KeyEdit->text().trimmed() == CurrentCode;
    if (!MayUse(formClass(), stored ? Right::Alter : Right::AddNew)) {
        ShowInfo(RefusedText(QStringLiteral("保存")));
        return;
    }
    if (ComboBox_Schedule->currentIndex() < 0 || CodeNameAt(ComboBox_Schedule, ComboBox_Schedule->currentIndex()).Code.isEmpty()) {
        ShowInfo(QStringLiteral("进度字典不能为空!"));
        return;
    }
    // an editor still open in a grid hands its value over first
    if (QWidget *w = QApplication::focusWidget(); w && PageControl->isAncestorOf(w))
        PageControl->setFocus();
    // If any open detail set fails to post its current row, RunGuarded reports failure and the
    // base save never starts.
    if (!RunGuarded([this] {
            for (db::DataSet *ds : detailSets())
                if (ds->isOpen())
                    ds->checkBrowseMode();
        }))
        return;
    TBaseBillDBForm::SaveRecord();
}

void TStyleOrderForm::SaveDetails(db::SaveUnit &unit)
{
    // Numbering joins the unit before the base adds its own steps for the details.
    unit.add([this] { numberNewRows(); });
    TBaseBillDBForm::SaveDetails(unit);
}

// For each open set, rows with an empty ItemCode take consecutive numbers from one block of that
// set's serial group. For example, a block starting at 120 for three new rows gives 120, 121 and
// 122 in row order. The rows touched are kept in done, so the rollback handler can empty their
// ItemCode again and a later save numbers them afresh.
void TStyleOrderForm::numberNewRows()
{
    db::Database &conn = TDM::connection();
    struct Numbered {
        db::DataSet *ds;
        QList<int> rows;
    };
    QList<Numbered> done;
    const QList<QPair<db::DataSet *, QString>> sets = {{ClientDataSet_Qty, m_tables.quantitySerial},
                                                        {ClientDataSet_SizeRequire, m_tables.sizeRequireSerial},
                                                        {ClientDataSet_Pattern, m_tables.patternSerial}};
    for (const auto &[ds, group] : sets) {
        if (!ds->isOpen())
            continue;
        Numbered n{ds, {}};
        for (int r = 0; r < ds->rowCount(); ++r)
            if (ds->valueAt(r, kItemCode).toString().isEmpty())
                n.rows << r;
        if (n.rows.isEmpty())
            continue;
        const int keep = ds->recNo();
        qint64 next = db::takeSerialBlock(conn, group, int(n.rows.size()));
        for (int r : n.rows) {
            ds->moveTo(r);
            ds->setValue(kItemCode, QString::number(next++));
            ds->post();
        }
        ds->moveTo(keep);
        done << n;
    }
    // a save that does not commit hands its numbers back with the counter
    conn.onRollback([done] {
        for (const Numbered &n : done) {
            const int keep = n.ds->recNo();
            for (int r : n.rows) {
                n.ds->moveTo(r);
                n.ds->setValue(kItemCode, QVariant());
                n.ds->post();
            }
            n.ds->moveTo(keep);
        }
    });
}

void TStyleOrderForm::SetCheckedState(bool checked)
{
    TBaseBillDBForm::SetCheckedState(checked);
    // The name, creator and checker boxes stay read-only in both states, and Date_Check stays
    // read-only even for an unchecked bill.
    for (QLineEdit *e : {Edit_CompanyName, Edit_StyleName, Edit_Creater, Edit_Checker})
        e->setReadOnly(true);
    // the header's boxes sit in a layout of their own, below PanelH
    for (QComboBox *c : PanelH->findChildren<QComboBox *>())
        c->setEnabled(!checked);
    for (QAbstractSpinBox *b : PanelH->findChildren<QAbstractSpinBox *>())
        b->setReadOnly(checked || b == Date_Check);
    for (QToolButton *b : {Button_Company, Button_Style})
        b->setEnabled(!checked);
    for (TDetailGridPanel *p : {Panel_Qty, Panel_SizeRequire, Panel_Pattern})
        p->setReadOnly(checked);
    Panel_Picture->setReadOnly(checked);
    for (QPlainTextEdit *m : m_memos)
        m->setReadOnly(checked);
}

void TStyleOrderForm::chooseBill()
{
    QString code;
    // Putting the picked code in the key box and calling keyEditExit loads that bill the same way
    // as typing its code.
    if (!selectBill(code))
        return;
    KeyEdit->setText(code);
    keyEditExit();
}

void TStyleOrderForm::chooseCustomer()
{
    QString code, name;
    if (!SelectCustomer(code, name))
        return;
    // The picker supplies the name as well, so no lookup query is run here.
    Edit_CompanyCode->setText(code);
    Edit_CompanyName->setText(name);
}

void TStyleOrderForm::chooseStyle()
{
    QString code, name;
    if (!SelectStyle(code, name))
        return;
    Edit_StyleCode->setText(code);
    Edit_StyleName->setText(name);
    // A new style changes the size columns and may add colour rows, the same as leaving the style
    // box.
    LoadStyleGrid(code);
}

} // namespace qorvan::production
