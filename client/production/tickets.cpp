/*
 * Turns a cutting bed's bundles and processes into printable ticket sheets. Code93Bars encodes a
 * ticket code with zint into module-aligned bars, and DrawBarcode paints them as rectangles
 * measured in millimetres. PairProcesses and LoadTicketRows read the bed's printable processes and
 * its bundles, then expand them into one TicketRow per bundle and process pair. TTicketReportForm
 * lays those rows out in 27 mm bands, each with a left ticket, a stub and an optional right
 * ticket. TMfrPrintTicketForm loads a bed, ticks every bundle and process, and previews the
 * tickets for the ticked ones; LoadBed must run before choice() and report() have anything to
 * read.
 */
#include "tickets.h"
#include "db/error.h"
#include "dbgrid.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "print/preview.h"
#include "seldialogs.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <zint.h>

namespace qorvan::production {

namespace {

// Field names read from the two grid datasets; kSelected is the tick column that openTicked adds.
const QString kSelected = QStringLiteral("Selected");
const QString kSysBundleNo = QStringLiteral("SysBundleNo");
const QString kProcessCode = QStringLiteral("ProcessCode");

// The three parts of a row as shares of its width: left ticket, stub, right ticket.
constexpr qreal kStubStart = 208.0 / 718.0;
// On the 190 mm paint width of ticketLayout (210 mm less two 10 mm margins), the stub starts near
// 55.0 mm and the right ticket near 135.5 mm.
constexpr qreal kRightStart = 512.0 / 718.0;
constexpr qreal kBarHeightMm = 9;
// Ten modules of clear space before the first bar, which is 3 mm at 0.3 mm per module.
constexpr qreal kQuietMm = 10 * TTicketReportForm::kModuleMm;

// Owns one zint symbol for the length of a scope and frees it on every exit, including each throw
// in Code93Bars.
struct Zint {
    zint_symbol *s = ZBarcode_Create();
    ~Zint() { ZBarcode_Delete(s); }
};

// Millimetres on the painter's device.
struct Mm {
    qreal perMm;
    // Device units per millimetre, taken from the horizontal logical DPI and used for y as well.
    // At 1200 dpi this is about 47.2 units per mm, so one 0.3 mm module is about 14.2 units.
    explicit Mm(const QPainter &p) : perMm(p.device()->logicalDpiX() / 25.4) {}
    qreal operator()(qreal mm) const { return mm * perMm; }
    QRectF rect(qreal x, qreal y, qreal w, qreal h) const { return {x * perMm, y * perMm, w * perMm, h * perMm}; }
};

} // namespace

BarcodeBars Code93Bars(const QString &text)
{
    const QString failed = QStringLiteral("生成条形码图形失败!");
    const QByteArray data = text.toLatin1();
    // A Latin-1 round trip changes any character outside Latin-1, so such text is refused before
    // zint sees it, and so is empty text.
    if (text.isEmpty() || QString::fromLatin1(data) != text)
        throw db::DbError(failed, QStringLiteral("Code93 bad Data <%1>").arg(text));
    Zint z;
    if (!z.s)
        throw db::DbError(failed);
    // Readable text, whitespace and border are all turned off, so the vector holds only bars and
    // its width covers exactly the symbol's modules.
    z.s->symbology = BARCODE_CODE93;
    z.s->show_hrt = 0;
    z.s->whitespace_width = 0;
    z.s->border_width = 0;
    int rc = ZBarcode_Encode(z.s, reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    // Return codes below ZINT_ERROR are warnings, so encoding goes on to build the vector. An
    // error from either call ends in the throw below, carrying zint's own message.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(z.s, 0);
    if (rc >= ZINT_ERROR || !z.s->vector || z.s->width <= 0)
        throw db::DbError(failed, QString::fromLatin1(z.s->errtxt));
    BarcodeBars out;
    out.modules = z.s->width;
    // the vector's unit is a fixed multiple of the module; bars start and end on module edges
    const double unit = double(z.s->vector->width) / z.s->width;
    for (const zint_vector_rect *r = z.s->vector->rectangles; r; r = r->next)
        out.bars.append({int(std::lround(r->x / unit)), int(std::lround(r->width / unit))});
    // Pairs sort by start and then by width, so the bars run left to right whatever order zint's
    // linked list had.
    std::sort(out.bars.begin(), out.bars.end());
    return out;
}

void DrawBarcode(QPainter &p, const BarcodeBars &bars, QPointF topLeftMm, qreal moduleMm, qreal heightMm)
{
    const Mm mm(p);
    // Saving and restoring keeps the no-pen, black-brush state from reaching the text that
    // paintRow draws next.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // one call for the whole symbol: a page holds twenty of them
    QList<QRectF> rects;
    rects.reserve(bars.bars.size());
    for (const auto &[start, width] : bars.bars)
        rects.append(mm.rect(topLeftMm.x() + start * moduleMm, topLeftMm.y(), width * moduleMm, heightMm));
    p.drawRects(rects.constData(), int(rects.size()));
    p.restore();
}

QList<std::pair<QString, QString>> PairProcesses(const QList<TicketProcess> &processes)
{
    // The sort works on a copy, so the caller's order does not matter and the result always comes
    // out in code order.
    QList<TicketProcess> sorted = processes;
    std::sort(sorted.begin(), sorted.end(), [](const TicketProcess &a, const TicketProcess &b) { return a.code < b.code; });
    QList<std::pair<QString, QString>> out;
    for (int i = 0; i < sorted.size(); ++i) {
        const TicketProcess &left = sorted[i];
        // A process gets a right partner only when it is not an end process and the next code has
        // the same type; that partner is then used up by ++i. For example, 010 and 020 of type 0
        // followed by 030 of type 1 give (010, 020) and (030, empty). An end process always stands
        // alone.
        const bool partner = !left.isEnd && i + 1 < sorted.size() && sorted[i + 1].type == left.type;
        out.append({left.code, partner ? sorted[++i].code : QString()});
    }
    return out;
}

QString NextTicketCode(const QString &code)
{
    // Keeps the first nine characters and adds one to the next three, zero-padded, so
    // "123456789003" gives "123456789004". Non-numeric digits read as 0 and give "001", 999 gives
    // "1000", and anything after the twelfth character is dropped.
    return code.left(9) + QStringLiteral("%1").arg(code.mid(9, 3).toInt() + 1, 3, 10, QLatin1Char('0'));
}

QList<TicketRow> LoadTicketRows(db::Database &db, const QString &bedCode, const TicketChoice &choice)
{
    db::DataSet procs;
    // Reads the processes of the production order the bed was cut for, leaving out those flagged
    // IsNotPrint, in code order, which is the order PairProcesses sorts into anyway.
    procs.open(db,
               QStringLiteral("Select M.ProcessCode, M.ProcessType, M.IsEnd From TMfrCutBed T"
                              " Join TMfrManufactureProc M On M.BillCode = T.MfrBillCode"
                              " Where T.BillCode = ? And M.IsNotPrint = 0 Order By M.ProcessCode"),
               {bedCode});
    QList<TicketProcess> printed;
    for (int r = 0; r < procs.rowCount(); ++r) {
        const QString code = procs.valueAt(r, 0).toString();
        // With allProcesses false only ticked codes pass, so an empty processCodes leaves no pairs
        // and therefore no rows at all.
        if (choice.allProcesses || choice.processCodes.contains(code))
            printed.append({code, procs.valueAt(r, 1).toString(), procs.valueAt(r, 2).toInt() != 0});
    }
    const QList<std::pair<QString, QString>> pairs = PairProcesses(printed);
    db::DataSet bundles;
    bundles.open(db,
                 QStringLiteral("Select C.SysBundleNo, T.MfrBillCode, C.StyleCode, C.Qty, C.SizeName, C.BundleNo,"
                                " T.BedSequence, C.ColorName From TMfrCutBed T"
                                " Join VMfrCutBedDetail C On C.BillCode = T.BillCode"
                                " Where T.BillCode = ? Order By C.SysBundleNo"),
                 {bedCode});
    QList<TicketRow> rows;
    // This is an upper bound; bundles that the choice leaves out keep part of the reserved space
    // unused.
    rows.reserve(bundles.rowCount() * pairs.size());
    for (int r = 0; r < bundles.rowCount(); ++r) {
        TicketRow row;
        row.sysBundleNo = bundles.valueAt(r, 0).toString();
        // Bundles follow the same rule as processes: with allBundles false, an empty set skips
        // every bundle.
        if (!choice.allBundles && !choice.sysBundleNos.contains(row.sysBundleNo))
            continue;
        row.billCode = bundles.valueAt(r, 1).toString();
        row.styleCode = bundles.valueAt(r, 2).toString();
        row.qty = bundles.valueAt(r, 3).toInt();
        row.sizeName = bundles.valueAt(r, 4).toString();
        row.bundleNo = bundles.valueAt(r, 5).toInt();
        row.bedSequence = bundles.valueAt(r, 6).toString();
        row.colorName = bundles.valueAt(r, 7).toString();
        // Each pair gets its own copy of the bundle's fields. Three bundles with two pairs give
        // six rows, grouped by bundle in SysBundleNo order.
        for (const auto &[left, right] : pairs) {
            row.leftProcess = left;
            row.rightProcess = right;
            rows.append(row);
        }
    }
    return rows;
}

TTicketReportForm::TTicketReportForm(QList<TicketRow> rows, QString bedCode)
    : m_rows(std::move(rows)), m_bed(std::move(bedCode))
{
}

QString TTicketReportForm::title() const
{
    return m_bed.isEmpty() ? QStringLiteral("工票") : QStringLiteral("工票 %1").arg(m_bed);
}

QPageLayout TTicketReportForm::ticketLayout()
{
    // A4 portrait with 10 mm on every side leaves a paint rect of 190 by 277 mm.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void TTicketReportForm::preparePrinter(QPrinter &printer) const
{
    printer.setPageLayout(ticketLayout());
}

int TTicketReportForm::rowsPerPage(const QPageLayout &layout) const
{
    // 277 / 27 rounds down to 10 rows a page, which is twenty tickets at most. The max keeps at
    // least one row on a page too short for a band.
    return std::max(1, int(layout.paintRect(QPageLayout::Millimeter).height() / kBandMm));
}

int TTicketReportForm::pageCount(const QPageLayout &layout) const
{
    const int per = rowsPerPage(layout);
    // Rounds up: 23 rows at 10 a page give 3 pages, and an empty list still gives one blank page.
    return std::max(1, int((m_rows.size() + per - 1) / per));
}

void TTicketReportForm::paintPage(QPainter &painter, const QPageLayout &layout, int page) const
{
    const int per = rowsPerPage(layout);
    const qreal width = layout.paintRect(QPageLayout::Millimeter).width();
    const int first = page * per;
    // The last page stops at the final row, and each row's top is its index on the page times 27
    // mm.
    for (int i = first; i < std::min<qsizetype>(first + per, m_rows.size()); ++i)
        paintRow(painter, m_rows[i], (i - first) * kBandMm, width);
}

void TTicketReportForm::paintRow(QPainter &p, const TicketRow &row, qreal top, qreal width) const
{
    const Mm mm(p);
    // Both divider positions are in mm, measured from the paint rect's left edge as fixed shares
    // of its width.
    const qreal stubX = width * kStubStart, rightX = width * kRightStart;
    p.save();
    p.setPen(QPen(Qt::black, mm(0.2)));
    p.drawLine(QPointF(mm(stubX), mm(top)), QPointF(mm(stubX), mm(top + kBandMm)));
    p.drawLine(QPointF(mm(rightX), mm(top)), QPointF(mm(rightX), mm(top + kBandMm)));
    // Only a bottom rule is drawn, so stacked bands share a single line between them.
    p.drawLine(QPointF(0, mm(top + kBandMm)), QPointF(mm(width), mm(top + kBandMm)));
    QFont small(QStringLiteral("Noto Sans CJK SC"));
    small.setPointSizeF(7);
    p.setFont(small);
    // Height in mm of one text line at the 7 pt font.
    const qreal line = 3.2;
    // a ticket: bar code with its quiet zones, its code, then the row's data in two lines
    auto ticket = [&](qreal x, qreal w, const QString &code, const QString &process) {
        const BarcodeBars bars = Code93Bars(code);
        const qreal barsWidth = bars.modules * kModuleMm;
        // The symbol is centred in the ticket but never starts closer than the quiet zone to its
        // left edge. A symbol wider than w less 6 mm is placed at the quiet zone instead of
        // centred.
        const qreal barX = x + std::max(kQuietMm, (w - barsWidth) / 2);
        DrawBarcode(p, bars, QPointF(barX, top + 1.5), kModuleMm, kBarHeightMm);
        p.drawText(mm.rect(x, top + 1.5 + kBarHeightMm, w, line), Qt::AlignHCenter | Qt::AlignTop, code);
        // Data starts at top + 14.2 mm; three 3.2 mm lines end at top + 23.8 mm, inside the 27 mm
        // band.
        const qreal y = top + 2 + kBarHeightMm + line;
        // The ticket width less 1 mm on each side, split into three columns; the bill code spans
        // the first two.
        const qreal col = (w - 2) / 3;
        // cell: text, column, line, columns spanned
        const QList<std::tuple<QString, int, int, int>> cells{
            {QStringLiteral("单号 %1").arg(row.billCode), 0, 0, 2}, {QStringLiteral("工序 %1").arg(process), 2, 0, 1},
            {QStringLiteral("款号 %1").arg(row.styleCode), 0, 1, 1}, {QStringLiteral("数量 %1").arg(row.qty), 1, 1, 1},
            {QStringLiteral("尺码 %1").arg(row.sizeName), 2, 1, 1}, {QStringLiteral("扎号 %1").arg(row.bundleNo), 0, 2, 1},
            {QStringLiteral("床次 %1").arg(row.bedSequence), 1, 2, 1}};
        for (const auto &[text, c, l, span] : cells)
            p.drawText(mm.rect(x + 1 + c * col, y + l * line, span * col, line), Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    // The left ticket is drawn for every row, whatever the right process is.
    ticket(0, stubX, row.leftCode(), row.leftProcess);
    // the stub: what the workshop keeps, with room for the two workers' numbers
    const qreal sw = rightX - stubX - 2, sx = stubX + 1;
    const QStringList stub{QStringLiteral("工序 %1").arg(row.leftProcess), QStringLiteral("工号 ______"),
                           QStringLiteral("单号 %1").arg(row.billCode), QStringLiteral("款号 %1").arg(row.styleCode),
                           QStringLiteral("数量 %1").arg(row.qty), QStringLiteral("尺码 %1").arg(row.sizeName),
                           QStringLiteral("扎号 %1").arg(row.bundleNo), QStringLiteral("床次 %1").arg(row.bedSequence),
                           QStringLiteral("颜色 %1").arg(row.colorName), QStringLiteral("工号 ______"),
                           QStringLiteral("工序 %1").arg(row.rightProcess)};
    const qreal sc = sw / 3;
    // Eleven entries in three columns: i % 3 is the column and i / 3 the line, at 4.8 mm a line.
    // Four lines end at top + 20.2 mm.
    for (int i = 0; i < stub.size(); ++i)
        p.drawText(mm.rect(sx + (i % 3) * sc, top + 1 + (i / 3) * (line + 1.6), sc, line + 1.6),
                   Qt::AlignLeft | Qt::AlignVCenter, stub[i]);
    // With no right process the right part stays blank, though the stub still prints its process
    // label.
    if (!row.rightProcess.isEmpty())
        ticket(rightX, width - rightX, row.rightCode(), row.rightProcess);
    p.restore();
}

TMfrPrintTicketForm::TMfrPrintTicketForm(QWidget *parent) : TBaseDBForm(parent)
{
    // Closing the window destroys it.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("打印工票"));
    QueryH = new db::DataSet(this);
    ClientDataSet_Bundle = new db::DataSet(this);
    ClientDataSet_Proc = new db::DataSet(this);
    // names that the screen texts of the grids' columns are kept under
    QueryH->setObjectName(QStringLiteral("QueryH"));
    ClientDataSet_Bundle->setObjectName(QStringLiteral("ClientDataSet_Bundle"));
    ClientDataSet_Proc->setObjectName(QStringLiteral("ClientDataSet_Proc"));
    auto *body = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Action_Close = addAction(bar, "Action_Close", QStringLiteral("关闭"));
    Action_Print = addAction(bar, "Action_Print", QStringLiteral("打印"));
    Action_Setup = addAction(bar, "Action_Setup", QStringLiteral("设置"));
    Action_Setup->setEnabled(false);   // the preview has its own printer set-up
    body->addWidget(bar);

    auto *header = new QWidget(this);
    auto *g = new QGridLayout(header);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", header);
    Button_BillCode = NamedPickButton("Button_BillCode", header);
    // Read-only boxes that LoadBed fills from the header query and clearHeader empties.
    auto shown = [header](const char *name) {
        QLineEdit *e = NamedLineEdit(name, header);
        e->setReadOnly(true);
        return e;
    };
    Edit_MfrBillCode = shown("Edit_MfrBillCode");
    Edit_StyleCode = shown("Edit_StyleCode");
    Edit_StyleName = shown("Edit_StyleName");
    Edit_BedSequence = shown("Edit_BedSequence");
    Edit_CutBedDate = shown("Edit_CutBedDate");
    auto *code = new QHBoxLayout;
    code->setSpacing(2);
    code->addWidget(Edit_BillCode, 1);
    code->addWidget(Button_BillCode);
    g->addWidget(new QLabel(QStringLiteral("裁床单号"), header), 0, 0);
    g->addLayout(code, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("生产单号"), header), 0, 2);
    g->addWidget(Edit_MfrBillCode, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("床次"), header), 0, 4);
    g->addWidget(Edit_BedSequence, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("款式编号"), header), 1, 0);
    g->addWidget(Edit_StyleCode, 1, 1);
    g->addWidget(Edit_StyleName, 1, 2, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("裁床日期"), header), 1, 4);
    g->addWidget(Edit_CutBedDate, 1, 5);
    body->addWidget(header);

    auto *split = new QSplitter(this);
    DBGrid_Bundle = new TDBGrid(split);
    DBGrid_Bundle->setObjectName(QStringLiteral("DBGrid_Bundle"));
    DBGrid_Proc = new TDBGrid(split);
    DBGrid_Proc->setObjectName(QStringLiteral("DBGrid_Proc"));
    // The process grid gets twice the stretch of the bundle grid.
    split->setStretchFactor(1, 2);
    body->addWidget(split, 1);

    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(Action_Print, &QAction::triggered, this, [this] { RunGuarded([this] { printTickets(); }); });
    connect(Button_BillCode, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code = Edit_BillCode->text().trimmed();
            // LoadBed runs only when SelectCutBed returns true, using the code as it stands after
            // that call.
            if (SelectCutBed(code))
                LoadBed(code);
        });
    });
    connect(Edit_BillCode, &QLineEdit::editingFinished, this, [this] {
        const QString typed = Edit_BillCode->text().trimmed();
        // Reloads only when the typed code differs from the loaded one. Leaving the box unchanged
        // therefore neither reopens both grids nor resets the user's unticks.
        if (typed != CurrentCode)
            RunGuarded([this, typed] { LoadBed(typed); });
    });
}

void TMfrPrintTicketForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TMfrCutBed");
    KeyField = QStringLiteral("BillCode");
    // Both grids get the same tick column definition; openTicked adds the matching field to each
    // dataset.
    db::ColumnDef pick = Column("Selected", "选择", 50);
    pick.checkBox = true;
    auto *bundles = new db::DataSetModel(ClientDataSet_Bundle, this);
    bundles->setColumns({Column("SysBundleNo", "系统扎号", 100, true), Column("BundleNo", "人工扎号", 70, true), pick});
    DBGrid_Bundle->setModel(bundles);
    // The grids are made editable so the ticks can be changed.
    DBGrid_Bundle->setEditable(true);
    db::ColumnDef main = Column("IsMain", "主工序", 60, true), out = Column("IsOut", "外发工序", 70, true),
                  end = Column("IsEnd", "完工工序", 70, true);
    for (db::ColumnDef *c : {&main, &out, &end})
        c->checkBox = true;
    auto *procs = new db::DataSetModel(ClientDataSet_Proc, this);
    procs->setColumns({Column("ProcessCode", "工序号", 60, true), Column("ProcessName", "工序名称", 160, true), main, out,
                       end, pick});
    DBGrid_Proc->setModel(procs);
    DBGrid_Proc->setEditable(true);
}

void TMfrPrintTicketForm::openData()
{
    // Opens the header query over TableName and KeyField, which InitDataSets sets.
    ReopenQuery(*QueryH, TableName, KeyField, WhereClause, QVariant());
}

void TMfrPrintTicketForm::clearHeader()
{
    for (QLineEdit *e : {Edit_MfrBillCode, Edit_StyleCode, Edit_StyleName, Edit_BedSequence, Edit_CutBedDate})
        e->clear();
}

namespace {

// Every row starts ticked; the column is the window's own and never saved.
void openTicked(db::DataSet &ds, const QString &sql, const QString &code)
{
    ds.close();
    // This check lets a later load reuse the field that an earlier load already added.
    if (ds.fieldIndex(kSelected) < 0)
        ds.addField(kSelected, QMetaType::Int);
    ds.open(TDM::connection(), sql, {code});
    // Every row is set to 1 through an edit and post, so each bed starts with all bundles and
    // processes selected.
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.moveTo(r);
        ds.edit();
        ds.setValue(kSelected, 1);
        ds.post();
    }
    // Returns the cursor to the first row after the ticking pass.
    ds.first();
}

} // namespace

void TMfrPrintTicketForm::LoadBed(const QString &code)
{
    // CurrentCode is set before any check, so a code that finds no bed is still remembered and is
    // not retried on every editingFinished.
    CurrentCode = code;
    Edit_BillCode->setText(code);
    // Both grids close first. A code with no bed leaves them closed, and report() then returns
    // nullptr.
    ClientDataSet_Bundle->close();
    ClientDataSet_Proc->close();
    // The header query is opened on the first load only.
    if (!QueryH->isOpen())
        openData();
    if (code.isEmpty() || QueryH->isEmpty() || !QueryH->locate(KeyField, code)) {
        clearHeader();
        return;
    }
    // The processes belong to the production order, so the second openTicked binds this code
    // rather than the bed code.
    const QString order = QueryH->value(QStringLiteral("MfrBillCode")).toString();
    Edit_MfrBillCode->setText(order);
    Edit_StyleCode->setText(QueryH->value(QStringLiteral("StyleCode")).toString());
    Edit_StyleName->setText(TDM::connection()
                                .scalar(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"),
                                        {Edit_StyleCode->text()})
                                .toString());
    Edit_BedSequence->setText(QueryH->value(QStringLiteral("BedSequence")).toString());
    Edit_CutBedDate->setText(QueryH->value(QStringLiteral("CutBedDate")).toDate().toString(QStringLiteral("yyyy-MM-dd")));
    openTicked(*ClientDataSet_Bundle, QStringLiteral("Select * From VMfrCutBedDetail Where BillCode=? Order By BundleNo"), code);
    openTicked(*ClientDataSet_Proc,
               QStringLiteral("Select * From TMfrManufactureProc Where BillCode=? And IsNotPrint=0 Order By ProcessCode"),
               order);
}

TicketChoice TMfrPrintTicketForm::choice() const
{
    TicketChoice c;
    // With both flags false only ticked rows count, so ticking nothing prints nothing.
    c.allBundles = c.allProcesses = false;
    for (auto [ds, field, into] : {std::tuple{ClientDataSet_Bundle, kSysBundleNo, &c.sysBundleNos},
                                   std::tuple{ClientDataSet_Proc, kProcessCode, &c.processCodes}}) {
        // Runs on each dataset before its ticks are read.
        ds->checkBrowseMode();
        // The isOpen test in the loop condition makes a closed dataset add nothing.
        for (int r = 0; ds->isOpen() && r < ds->rowCount(); ++r)
            if (ds->valueAt(r, kSelected).toInt() != 0)
                into->insert(ds->valueAt(r, field).toString());
    }
    return c;
}

std::shared_ptr<TTicketReportForm> TMfrPrintTicketForm::report() const
{
    if (CurrentCode.isEmpty() || !ClientDataSet_Bundle->isOpen())
        return nullptr;
    // Rows are read again from the database; the grids supply only the ticked codes.
    return std::make_shared<TTicketReportForm>(LoadTicketRows(TDM::connection(), CurrentCode, choice()), CurrentCode);
}

void TMfrPrintTicketForm::printTickets()
{
    if (Edit_BillCode->text().trimmed().isEmpty())
        return;
    // A code that was typed but never confirmed by leaving the box is loaded first, which also
    // sets every tick back to on before printing.
    if (Edit_BillCode->text().trimmed() != CurrentCode)
        LoadBed(Edit_BillCode->text().trimmed());
    // The preview opens only when a bed was found.
    if (auto r = report())
        PreviewPages(r, this);
}

} // namespace qorvan::production
