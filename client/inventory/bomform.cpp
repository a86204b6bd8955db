/*
 * Edits a style's bill of materials: a grid of material lines (TBOM) above a colour-by-size grid
 * showing the current line's usage for each colour of the style. Usage is stored in TBOMCS rows
 * keyed by line item and colour; the colour grid (ClientDataSetCSD) is only a working copy, filled
 * from TBOMCS by showLineUsage whenever the current line changes and written back cell by cell by
 * writeThrough. Changing a line's MaterialQty spreads that quantity over every colour and size.
 * m_usageIndex maps line and colour to a TBOMCS row number and is rebuilt whenever rows go away or
 * the data reopens. Lines and usage save together; loading another style, cancelling or closing
 * asks before dropping unsaved edits.
 */
#include "bomform.h"
#include "db/dataset.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "notifyingmodel.h"
#include "rights.h"
#include "seldialogs.h"
#include "sizecolumns.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::inventory {

namespace {

const QString kItemCode = QStringLiteral("ItemCode");
const QString kStyleCode = QStringLiteral("StyleCode");
const QString kMaterialCode = QStringLiteral("MaterialCode");
const QString kMaterialQty = QStringLiteral("MaterialQty");
const QString kColorCode = QStringLiteral("ColorCode");
const QString kMasterItemCode = QStringLiteral("MasterItemCode");
const QString kMaterialSql = QStringLiteral("Select MaterialCode,MaterialName,MaterialSpec,MaterialUnit From TMaterial");

// The 0x1f separator keeps pairs apart that plain joining would merge, such as "1"+"23" and
// "12"+"3".
QString usageKey(const QString &line, const QString &colour)
{
    return line + QChar(0x1f) + colour;
}

int sizePosition(const QString &field)   // "Size7" → 7; 0 for another field
{
    if (!field.startsWith(QLatin1String("Size"), Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    const int n = field.mid(4).toInt(&ok);
    // The prefix check ignores case; "Size0", a size beyond kSizeCount or a non-number after the
    // prefix all give 0, which writeThrough ignores.
    return ok && n >= 1 && n <= kSizeCount ? n : 0;
}

} // namespace

TBOMForm::TBOMForm(QWidget *parent) : TBaseDBForm(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("TBOMForm"));
    setWindowTitle(QStringLiteral("款式用量清单 BOM"));
    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    body->addWidget(ToolBar);
    Action_Close = addAction(ToolBar, "Action_Close", QStringLiteral("关闭"));
    ToolBar->addSeparator();
    Action_InsertLine = addAction(ToolBar, "Action_InsertLine", QStringLiteral("添加物料"));
    Action_DeleteLine = addAction(ToolBar, "Action_DeleteLine", QStringLiteral("删除物料"));
    Action_CopyBOM = addAction(ToolBar, "Action_CopyBOM", QStringLiteral("复制BOM"));
    ToolBar->addSeparator();
    Action_Save = addAction(ToolBar, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(ToolBar, "Action_Cancel", QStringLiteral("取消"));
    ToolBar->addSeparator();
    Action_Prior = addAction(ToolBar, "Action_Prior", QStringLiteral("上移"));
    Action_Next = addAction(ToolBar, "Action_Next", QStringLiteral("下移"));
    ToolBar->addSeparator();
    Action_Refresh = addAction(ToolBar, "Action_Refresh", QStringLiteral("刷新"));

    auto *header = new QFrame(this);
    header->setObjectName(QStringLiteral("PanelH"));
    auto *h = new QHBoxLayout(header);
    h->setContentsMargins(6, 6, 6, 4);
    Edit_StyleCode = NamedLineEdit("Edit_StyleCode", header);
    SpeedButton_SelStyle = NamedPickButton("SpeedButton_SelStyle", header);
    Edit_StyleName = NamedLineEdit("Edit_StyleName", header);
    Edit_StyleName->setReadOnly(true);
    h->addWidget(new QLabel(QStringLiteral("款    式"), header));
    h->addWidget(Edit_StyleCode);
    h->addWidget(SpeedButton_SelStyle);
    h->addWidget(Edit_StyleName, 1);
    body->addWidget(header);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("Splitter"));
    DBGridD = new TDBGrid(split);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    DBGridD->setEditable(true);
    DBGridCS = new TDBGrid(split);
    DBGridCS->setObjectName(QStringLiteral("DBGridCS"));
    DBGridCS->setEditable(true);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    body->addWidget(split, 1);

    QueryH = new db::DataSet(this);
    QueryH->setObjectName(QStringLiteral("QueryH"));
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    ClientDataSetCS = new db::DataSet(this);
    ClientDataSetCS->setObjectName(QStringLiteral("ClientDataSetCS"));
    ClientDataSetCSD = new db::DataSet(this);
    ClientDataSetCSD->setObjectName(QStringLiteral("ClientDataSetCSD"));
    // The colour grid's query selects only ColorCode, so the size fields it shows are added here
    // as doubles.
    for (int n = 1; n <= kSizeCount; ++n)
        ClientDataSetCSD->addField(sizeField(n), QMetaType::Double);
    DataSourceD = new NotifyingLookupModel(ClientDataSetD, this);
    DataSourceD->setObjectName(QStringLiteral("DataSourceD"));
    DataSourceCSD = new NotifyingLookupModel(ClientDataSetCSD, this);
    DataSourceCSD->setObjectName(QStringLiteral("DataSourceCSD"));
    // Only an edit of MaterialQty spreads to the usage; other line fields leave it alone.
    DataSourceD->changed = [this](int row, const QString &f) {
        RunGuarded([&] {
            if (f.compare(kMaterialQty, Qt::CaseInsensitive) == 0)
                spread(row);
        });
    };
    // Every edit in the colour grid goes to writeThrough, which acts only on size fields.
    DataSourceCSD->changed = [this](int row, const QString &f) { RunGuarded([&] { writeThrough(row, f); }); };

    connect(Action_Close, &QAction::triggered, this, [this] { RunGuarded([this] { close(); }); });
    connect(Action_InsertLine, &QAction::triggered, this, [this] { RunGuarded([this] { insertLineCommand(); }); });
    connect(Action_DeleteLine, &QAction::triggered, this, [this] { RunGuarded([this] { deleteLine(); }); });
    connect(Action_CopyBOM, &QAction::triggered, this, [this] { RunGuarded([this] { copyCommand(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Prior, &QAction::triggered, this, [this] { RunGuarded([this] { move(false); }); });
    connect(Action_Next, &QAction::triggered, this, [this] { RunGuarded([this] { move(true); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { refresh(); }); });
    // Reloads only when the trimmed code differs from the loaded style, so leaving the box
    // unchanged keeps unsaved edits.
    connect(Edit_StyleCode, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            if (Edit_StyleCode->text().trimmed() != CurrentStyle)
                loadStyle(Edit_StyleCode->text().trimmed());
        });
    });
    connect(SpeedButton_SelStyle, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code = Edit_StyleCode->text().trimmed(), name;
            // A cancelled or empty pick keeps the loaded style.
            if (SelectStyle(code, name) && !code.isEmpty()) {
                Edit_StyleCode->setText(code);
                Edit_StyleName->setText(name);
                loadStyle(code);
            }
        });
    });
    // moving onto another line only shows its usage: nothing is written
    connect(ClientDataSetD, &db::DataSet::currentChanged, this, [this] { RunGuarded([this] { showLineUsage(); }); });
}

// Sets TableName and KeyField, which openData and the browsing commands read, so it must run
// before them.
void TBOMForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TStyle");
    KeyField = kStyleCode;
    db::Database &conn = TDM::connection();
    LimitToColumn(Edit_StyleCode, conn, TableName, KeyField);
    DataSourceD->setColumns({Column("ItemOrder", "序号", 45, true), Column("MaterialCode", "物料编号", 90),
                             Column("MaterialName", "物料名称", 120, true), Column("MaterialSpec", "物料规格", 150, true),
                             Column("MaterialUnit", "单位", 50, true), Column("ColorCode", "色号", 60),
                             Column("ColorName", "颜色", 70, true), Column("StyleQty", "款式数量", 70),
                             Column("MaterialQty", "物料用量", 80)});
    // Name, spec and unit are lookups on MaterialCode, each filled by its own read of TMaterial.
    for (const char *f : {"MaterialName", "MaterialSpec", "MaterialUnit"})
        DataSourceD->addLookup(QString::fromLatin1(f), kMaterialCode, readChoices(conn, kMaterialSql, kMaterialCode, QString::fromLatin1(f)));
    const QList<Choice> colours = readChoices(conn, QStringLiteral("Select ColorCode,ColorName,ColorValue From TColor"), kColorCode,
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue"));
    DataSourceD->addLookup(QStringLiteral("ColorName"), kColorCode, colours);
    DBGridD->setCountField(kMaterialCode);
    DBGridD->setSumFields({kMaterialQty});
    // The material column gets a button that opens the material picker for the current line.
    auto *material = new EllipsisDelegate(DBGridD->view());
    DBGridD->view()->setItemDelegateForColumn(DataSourceD->columnOfField(kMaterialCode), material);
    connect(material, &EllipsisDelegate::buttonClicked, this, [this] { RunGuarded([this] { pickLineMaterial(); }); });

    QList<db::ColumnDef> cols{Column("ColorCode", "色号", 60, true), Column("ColorName", "颜色", 80, true)};
    cols << SizeColumnDefs(56);
    DataSourceCSD->setColumns(cols);
    DataSourceCSD->addLookup(QStringLiteral("ColorName"), kColorCode, colours);
    DisableRefusedActions(this);
    // Copying follows Save: it is enabled exactly when Save is after refused actions are disabled.
    Action_CopyBOM->setEnabled(Action_Save->isEnabled());
}

void TBOMForm::openData()
{
    // QueryH lists the styles for browsing; the form starts with no style loaded.
    ReopenQuery(*QueryH, TableName, KeyField, Where(), QVariant());
    loadStyle(QString());
    Edit_StyleCode->setFocus();
}

bool TBOMForm::styleLoaded() const
{
    // True also for a typed code that is not in TStyle, since loadStyle keeps such a code in
    // CurrentStyle; commands that need a real style also check QueryH.
    return !CurrentStyle.isEmpty() && ClientDataSetD->isOpen();
}

bool TBOMForm::hasPendingChanges() const
{
    // Counts line changes, a line still being edited and usage changes; the colour grid never
    // counts, as its change log is merged after each fill.
    return (ClientDataSetD->isOpen() && (ClientDataSetD->hasChanges() || ClientDataSetD->state() != db::DataSet::State::Browse))
           || (ClientDataSetCS->isOpen() && ClientDataSetCS->hasChanges());
}

void TBOMForm::loadStyle(const QString &code)
{
    // When the clerk asks to save and saving fails, the box returns to the loaded style and
    // nothing reloads; answering no lets the reload drop the edits.
    if (hasPendingChanges() && AskYesNo(QStringLiteral("款式 %1 的用量清单已修改，是否先保存？").arg(CurrentStyle)) && !save()) {
        Edit_StyleCode->setText(CurrentStyle);
        return;
    }
    db::Database &conn = TDM::connection();
    // An unknown code binds the queries below to an empty style code, while CurrentStyle still
    // records the typed code.
    const bool known = !code.isEmpty() && QueryH->isOpen() && QueryH->locate(KeyField, code);
    CurrentStyle = known ? QueryH->value(KeyField).toString() : code;
    const QString style = known ? CurrentStyle : QString();
    ClientDataSetCS->close();
    // Usage is opened before the colour grid and the lines so that the showLineUsage call at the
    // end finds it indexed.
    ClientDataSetCS->open(conn, QStringLiteral("Select * From TBOMCS Where StyleCode=?"), {style});
    ClientDataSetCS->setUpdateTable(QStringLiteral("TBOMCS"), {kItemCode});
    // The index holds row numbers, so it is rebuilt after every reopen.
    indexUsageRows();
    ClientDataSetCSD->close();
    // One row per colour of the style, in the order the colours were first listed.
    ClientDataSetCSD->open(conn,
                           QStringLiteral("Select s.ColorCode From TStyleColor s Where s.StyleCode=?"
                                          " Group By s.ColorCode Order By Min(s.ItemOrder), s.ColorCode"),
                           {style});
    // A size position with no entry in the run is kept null in the usage and in the colour grid.
    SizeRun = readSizeRun(conn, style);
    // The models are attached once; later loads reuse them.
    if (DBGridCS->model() != DataSourceCSD)
        DBGridCS->setModel(DataSourceCSD);
    applySizeColumns(DBGridCS, SizeRun);
    ClientDataSetD->close();
    ClientDataSetD->open(conn, QStringLiteral("Select * From TBOM Where StyleCode=? Order By ItemOrder, ItemCode"), {style});
    ClientDataSetD->setUpdateTable(QStringLiteral("TBOM"), {kItemCode});
    if (DBGridD->model() != DataSourceD)
        DBGridD->setModel(DataSourceD);
    // For an unknown code the box keeps what was typed and the name is cleared.
    if (known) {
        Edit_StyleCode->setText(CurrentStyle);
        Edit_StyleName->setText(QueryH->value(QStringLiteral("StyleName")).toString());
    } else {
        Edit_StyleName->clear();
    }
    showLineUsage();
}

// Empty text when there is no line, which callers take as no current line.
QString TBOMForm::currentLine() const
{
    return ClientDataSetD->isOpen() && !ClientDataSetD->isEmpty() ? ClientDataSetD->value(kItemCode).toString() : QString();
}

// Maps each (line, colour) pair to its TBOMCS row; a repeated pair keeps the last row.
void TBOMForm::indexUsageRows()
{
    m_usageIndex.clear();
    for (int r = 0; r < ClientDataSetCS->rowCount(); ++r)
        m_usageIndex.insert(usageKey(ClientDataSetCS->valueAt(r, kMasterItemCode).toString(),
                                     ClientDataSetCS->valueAt(r, kColorCode).toString()),
                            r);
}

int TBOMForm::usageRow(const QString &lineItem, const QString &colour) const
{
    return m_usageIndex.value(usageKey(lineItem, colour), -1);
}

// A missing usage row gets a new serial and is appended last, so its number is rowCount - 1 and
// the index stays valid without a rebuild.
int TBOMForm::ensureUsageRow(const QString &lineItem, const QString &colour)
{
    const int found = usageRow(lineItem, colour);
    if (found >= 0)
        return found;
    const QSignalBlocker quiet(ClientDataSetCS);
    ClientDataSetCS->append();
    ClientDataSetCS->setValue(kItemCode, GetSerial(QStringLiteral("TBOMCSItemCode")));
    ClientDataSetCS->setValue(kStyleCode, CurrentStyle);
    ClientDataSetCS->setValue(kMasterItemCode, lineItem);
    ClientDataSetCS->setValue(kColorCode, colour);
    ClientDataSetCS->post();
    const int row = ClientDataSetCS->rowCount() - 1;
    m_usageIndex.insert(usageKey(lineItem, colour), row);
    return row;
}

// Writes every size field of one usage row from valueOf(n) for n from 1 to kSizeCount, leaving
// ClientDataSetCS on that row.
void TBOMForm::setUsageSizes(int csRow, const std::function<QVariant(int)> &valueOf)
{
    const QSignalBlocker quiet(ClientDataSetCS);
    ClientDataSetCS->moveTo(csRow);
    ClientDataSetCS->edit();
    for (int n = 1; n <= kSizeCount; ++n)
        ClientDataSetCS->setValue(sizeField(n), valueOf(n));
    ClientDataSetCS->post();
}

// Refills each colour row's sizes from the current line's usage row for that colour, or blanks
// them when there is no line or no usage row yet.
void TBOMForm::showLineUsage()
{
    if (!ClientDataSetCSD->isOpen())
        return;
    const QString line = currentLine();
    {
        // one batch: the grid hears of it once, below
        const QSignalBlocker quiet(ClientDataSetCSD);
        // The grid's current row is put back after the loop moves through every row.
        const int keep = ClientDataSetCSD->recNo();
        for (int r = 0; r < ClientDataSetCSD->rowCount(); ++r) {
            const int cs = line.isEmpty() ? -1 : usageRow(line, ClientDataSetCSD->valueAt(r, kColorCode).toString());
            ClientDataSetCSD->moveTo(r);
            ClientDataSetCSD->edit();
            for (int n = 1; n <= kSizeCount; ++n) {
                const bool shown = cs >= 0 && !SizeRun.value(n - 1).isEmpty();
                ClientDataSetCSD->setValue(sizeField(n), shown ? ClientDataSetCS->valueAt(cs, sizeField(n)) : QVariant());
            }
            ClientDataSetCSD->post();
        }
        if (keep >= 0)
            ClientDataSetCSD->moveTo(keep);
        ClientDataSetCSD->mergeChangeLog();   // the working grid is never stored
    }
    // One dataChanged over the whole grid stands in for the per-row signals blocked above.
    if (DataSourceCSD->rowCount() > 0)
        emit DataSourceCSD->dataChanged(DataSourceCSD->index(0, 0),
                                        DataSourceCSD->index(DataSourceCSD->rowCount() - 1, DataSourceCSD->columnCount() - 1));
}

// Sets every size of every colour of one line to its MaterialQty, creating usage rows as needed
// and overwriting earlier size edits; a blank quantity blanks them. A quantity of 1.5 with three
// colours writes 1.5 into each size of the run in three TBOMCS rows.
void TBOMForm::spread(int lineRow)
{
    if (lineRow < 0 || lineRow >= ClientDataSetD->rowCount())
        return;
    const QString line = ClientDataSetD->valueAt(lineRow, kItemCode).toString();
    const QVariant qty = ClientDataSetD->valueAt(lineRow, kMaterialQty);
    const bool empty = qty.isNull() || qty.toString().trimmed().isEmpty();
    for (int r = 0; r < ClientDataSetCSD->rowCount(); ++r) {
        const int cs = ensureUsageRow(line, ClientDataSetCSD->valueAt(r, kColorCode).toString());
        setUsageSizes(cs, [&](int n) { return empty || SizeRun.value(n - 1).isEmpty() ? QVariant() : QVariant(qty.toDouble()); });
    }
    // The colour grid is refilled only when the spread line is the one it shows.
    if (line == currentLine())
        showLineUsage();
}

// Copies one edited size cell into the current line's usage row for that colour; a blank cell is
// stored as null, anything else as a number.
void TBOMForm::writeThrough(int colourRow, const QString &field)
{
    const int n = sizePosition(field);
    if (n == 0 || colourRow < 0 || colourRow >= ClientDataSetCSD->rowCount())
        return;
    const QString line = currentLine();
    // With no line the edit is undone by refilling the grid.
    if (line.isEmpty()) {
        showLineUsage();   // no line to hold the usage
        return;
    }
    const QVariant v = ClientDataSetCSD->valueAt(colourRow, field);
    const int cs = ensureUsageRow(line, ClientDataSetCSD->valueAt(colourRow, kColorCode).toString());
    const QSignalBlocker quiet(ClientDataSetCS);
    ClientDataSetCS->moveTo(cs);
    ClientDataSetCS->edit();
    ClientDataSetCS->setValue(field, v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : QVariant(v.toDouble()));
    ClientDataSetCS->post();
}

void TBOMForm::insertLineCommand()
{
    // The loaded style must exist and be the style list's current row, so a typed unknown code is
    // refused.
    if (!styleLoaded() || QueryH->isEmpty() || QueryH->value(KeyField).toString() != CurrentStyle) {
        ShowInfo(QStringLiteral("请先选择款式！"));
        Edit_StyleCode->setFocus();
        return;
    }
    QString code;
    if (SelectMaterial(code) && !code.isEmpty())
        addLine(code);
}

void TBOMForm::addLine(const QString &materialCode)
{
    if (!styleLoaded())
        return;
    ClientDataSetD->checkBrowseMode();
    // The new line's order is the line count plus one, so a fourth line gets 4.
    const int order = ClientDataSetD->rowCount() + 1;
    ClientDataSetD->append();
    ClientDataSetD->setValue(kItemCode, GetSerial(QStringLiteral("TBOMItemCode")));
    ClientDataSetD->setValue(kStyleCode, CurrentStyle);
    ClientDataSetD->setValue(QStringLiteral("ItemOrder"), order);
    ClientDataSetD->setValue(kMaterialCode, materialCode);
    ClientDataSetD->setValue(QStringLiteral("StyleQty"), 1);
    ClientDataSetD->setValue(kMaterialQty, 1.0);
    // Posted before the spread so the new row and its ItemCode exist for the usage rows.
    ClientDataSetD->post();
    // A new line starts with a usage of 1.0 in every size of every colour.
    spread(ClientDataSetD->rowCount() - 1);
}

void TBOMForm::deleteLine()
{
    if (!styleLoaded() || ClientDataSetD->isEmpty())
        return;
    const QString line = currentLine();
    // the usage rows go with their line, in the same save
    {
        const QSignalBlocker quiet(ClientDataSetCS);
        // Walks backwards so removing a row does not shift the rows still to visit.
        for (int r = ClientDataSetCS->rowCount() - 1; r >= 0; --r) {
            if (ClientDataSetCS->valueAt(r, kMasterItemCode).toString() == line) {
                ClientDataSetCS->moveTo(r);
                ClientDataSetCS->remove();
            }
        }
    }
    // Removals shift row numbers, so the index is rebuilt before anything reads it.
    indexUsageRows();
    ClientDataSetD->remove();
    // Shows the usage of whichever line becomes current after the removal.
    showLineUsage();
}

void TBOMForm::pickLineMaterial()
{
    if (!styleLoaded() || ClientDataSetD->isEmpty())
        return;
    QString code = ClientDataSetD->value(kMaterialCode).toString();
    const QString old = code;
    // Only the material changes; the line's usage by colour and size is kept.
    if (SelectMaterial(code) && code != old) {
        ClientDataSetD->edit();
        ClientDataSetD->setValue(kMaterialCode, code);
        ClientDataSetD->post();
    }
}

void TBOMForm::copyCommand()
{
    // The same check as adding a line: a real, current style is needed to copy into.
    if (!styleLoaded() || QueryH->isEmpty() || QueryH->value(KeyField).toString() != CurrentStyle) {
        ShowInfo(QStringLiteral("请先选择款式！"));
        return;
    }
    QString code, name;
    if (!SelectStyle(code, name) || code.isEmpty())
        return;
    if (code == CurrentStyle) {
        ShowInfo(QStringLiteral("请选择另一个款式的BOM复制！"));
        return;
    }
    copyFrom(code);
}

// Appends the source style's lines to this style under new serials, leaving existing lines in
// place; nothing is stored until Save.
void TBOMForm::copyFrom(const QString &sourceStyle)
{
    db::Database &conn = TDM::connection();
    db::DataSet lines, usage;
    lines.open(conn, QStringLiteral("Select * From TBOM Where StyleCode=? Order By ItemOrder, ItemCode"), {sourceStyle});
    if (lines.isEmpty()) {
        ShowInfo(QStringLiteral("款式 %1 没有BOM可复制！").arg(sourceStyle));
        return;
    }
    usage.open(conn, QStringLiteral("Select * From TBOMCS Where StyleCode=?"), {sourceStyle});
    QHash<QString, int> usageOf;
    for (int r = 0; r < usage.rowCount(); ++r)
        usageOf.insert(usageKey(usage.valueAt(r, kMasterItemCode).toString(), usage.valueAt(r, kColorCode).toString()), r);
    ClientDataSetD->checkBrowseMode();
    for (int l = 0; l < lines.rowCount(); ++l) {
        const QString item = GetSerial(QStringLiteral("TBOMItemCode"));
        ClientDataSetD->append();
        ClientDataSetD->setValue(kItemCode, item);
        ClientDataSetD->setValue(kStyleCode, CurrentStyle);
        // After append the row count already includes the new line, so orders continue from the
        // existing lines.
        ClientDataSetD->setValue(QStringLiteral("ItemOrder"), ClientDataSetD->rowCount());
        for (const char *f : {"MaterialCode", "ColorCode", "StyleQty", "MaterialQty"})
            ClientDataSetD->setValue(QString::fromLatin1(f), lines.valueAt(l, QString::fromLatin1(f)));
        ClientDataSetD->post();
        // a colour both styles have keeps its usage by size; the others get the line's usage
        const QString from = lines.valueAt(l, kItemCode).toString();
        const QVariant qty = lines.valueAt(l, kMaterialQty);
        for (int r = 0; r < ClientDataSetCSD->rowCount(); ++r) {
            const QString colour = ClientDataSetCSD->valueAt(r, kColorCode).toString();
            const int src = usageOf.value(usageKey(from, colour), -1);
            const int cs = ensureUsageRow(item, colour);
            setUsageSizes(cs, [&](int n) {
                if (SizeRun.value(n - 1).isEmpty())
                    return QVariant();
                // Source usage is taken by size position, so source size n lands on size n here;
                // sizes outside this style's run stay null.
                return src >= 0 ? usage.valueAt(src, sizeField(n)) : (qty.isNull() ? QVariant() : QVariant(qty.toDouble()));
            });
        }
    }
    showLineUsage();
}

bool TBOMForm::save()
{
    // Without the AddNew right here, saving requires the Alter right.
    if (!MayUseHere(this, Right::AddNew))
        RequireRight(this, Right::Alter, QStringLiteral("保存"));
    if (!styleLoaded())
        return false;
    // Posts any line still being edited before the checks.
    ClientDataSetD->checkBrowseMode();
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
        if (ClientDataSetD->valueAt(r, kMaterialCode).toString().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("第 %1 行的物料编号不可以为空！").arg(r + 1));
            return false;
        }
        // Only lines are checked; a zero or blank style quantity stops the save at that line.
        if (ClientDataSetD->valueAt(r, QStringLiteral("StyleQty")).toInt() <= 0) {
            ShowInfo(QStringLiteral("第 %1 行的款式数量必须大于零！").arg(r + 1));
            return false;
        }
    }
    // Lines and usage are written as one unit.
    try {
        db::SaveUnit unit(TDM::connection());
        unit.add(ClientDataSetD);
        unit.add(ClientDataSetCS);
        // On failure false is returned, so loadStyle stays on the unsaved style.
        unit.run();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！提示信息是："), e);
        return false;
    }
    ShowInfo(QStringLiteral("保存成功！"));
    return true;
}

void TBOMForm::cancel()
{
    // Drops line and usage edits, including a line still being edited, before reloading.
    ClientDataSetD->cancel();
    ClientDataSetD->cancelUpdates();
    ClientDataSetCS->cancelUpdates();
    // With no styles at all, the box is cleared and an empty style is loaded.
    if (QueryH->isEmpty()) {
        Edit_StyleCode->clear();
        loadStyle(QString());
        return;
    }
    const QString code = CurrentStyle;
    CurrentStyle.clear();   // loads again even when unchanged
    loadStyle(code);
}

// Steps the style list from the loaded style; loadStyle then asks about unsaved edits.
void TBOMForm::move(bool forward)
{
    if (!QueryH->isOpen() || QueryH->isEmpty()) {
        Edit_StyleCode->clear();
        loadStyle(QString());
        return;
    }
    // The list's cursor may sit elsewhere, such as after a refresh, so it is put back on the
    // loaded style before stepping.
    if (!CurrentStyle.isEmpty() && QueryH->value(KeyField).toString() != CurrentStyle)
        QueryH->locate(KeyField, CurrentStyle);
    if (forward)
        QueryH->next();
    else
        QueryH->prior();
    loadStyle(QueryH->value(KeyField).toString());
}

void TBOMForm::refresh()
{
    // Reopens the style list with its cursor on the loaded style; the loaded lines and usage are
    // not reread.
    ReopenQuery(*QueryH, TableName, KeyField, Where(), CurrentStyle);
}

void TBOMForm::closeEvent(QCloseEvent *e)
{
    // unsaved edits are not thrown away without asking
    if (hasPendingChanges() && !AskYesNo(QStringLiteral("数据已经修改，是否放弃修改并关闭？"))) {
        // Ignoring the event keeps the window open with its edits.
        e->ignore();
        return;
    }
    TBaseDBForm::closeEvent(e);
}

} // namespace qorvan::inventory
