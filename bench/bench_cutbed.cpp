// A cutting bed of 600 bundles generated and saved in the window, against
// the bare inserts of its rows; the tickets of such a bed with 30
// processes (9,000 rows of two tickets) rendered to PDF, against the bare
// join that reads every ticket. On a generated factory: a bed of its middle
// order (its style's sizes, its colours, its processes), 600 bundles as
// here; the beds and the style's colours it adds are removed afterwards.
#include "windowbench.h"
#include "cutbed.h"
#include "bundles.h"
#include "db/procedures.h"
#include "db/query.h"
#include "messages.h"
#include "print/preview.h"
#include "sizecolumns.h"
#include "tickets.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace qorvan;

namespace {

// The fixture's bed is 10 sizes by 6 colours with a modulus of 10, giving 600 bundles. On a
// factory, kBundles is instead the target that planBed divides by the style's sizes times colours
// to choose a modulus.
const int kSizes = 10, kColours = 6, kModulus = 10;   // 600 bundles
const int kBundles = kSizes * kColours * kModulus;
const int kProcesses = 30;

// Binds the values by position, in list order, so the list must match the statement's ? marks one
// for one. Any failure throws db::DbError with the driver's text, which ends the run.
void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw db::DbError(q.lastError().text());
}

// Builds the fixture order SC1 of style ST1 in three parts. It has ten size columns Size1 to
// Size10 holding 36 to 54 (34 + 2n, so n = 1 gives 36 and n = 10 gives 54). It has six colours C1
// to C6, each both created in TColor and linked to the style in ItemOrder c. It has 30 processes.
void makeOrder(db::Database &db)
{
    db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('ST1', '女衬衫')"));
    QStringList sizeCols, marks;
    QVariantList sizes;
    for (int n = 1; n <= kSizes; ++n) {
        sizeCols << QStringLiteral("Size%1").arg(n);
        marks << QStringLiteral("?");
        sizes << QString::number(34 + 2 * n);
    }
    // The column list and the marks are built in the same loop, so the ten columns always meet ten
    // bound sizes.
    db.exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, %1) VALUES ('ST1', %2)").arg(sizeCols.join(','), marks.join(',')),
            sizes);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES (?, ?, 0)"));
    QSqlQuery sc(db.sql());
    sc.prepare(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES (?, ?, 'ST1', ?)"));
    for (int c = 1; c <= kColours; ++c) {
        exec(q, {QStringLiteral("C%1").arg(c), QStringLiteral("颜色%1").arg(c)});
        exec(sc, {QString::number(c), c, QStringLiteral("C%1").arg(c)});
    }
    db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, ScheduleCode) VALUES ('SC1', 'ST1', 'S1')"));
    QSqlQuery p(db.sql());
    p.prepare(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType, IsEnd)"
                             " VALUES ('SC1', ?, ?, '0', ?)"));
    // Process codes are zero-padded to three digits (7 becomes "007"), and only the last of the 30
    // is flagged IsEnd.
    for (int i = 1; i <= kProcesses; ++i)
        exec(p, {QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("工序%1").arg(i), i == kProcesses ? 1 : 0});
}

// Before every code the benchmark writes: on a factory one its codes lack.
QString g_prefix;
// g_prefix takes this value only on a factory. On the fixture it stays empty, so the codes are
// plain, such as "BED0", while on a factory they read "BENCH-BED0".
const QString kFactoryPrefix = QStringLiteral("BENCH-");

// A factory's styles have sizes but no colours: the order's style is given
// some of the factory's colours for the run.
void giveStyleColours(db::Database &db, const QString &style)
{
    // A style that already has colours keeps them and gets nothing added, so removeOwnRows later
    // deletes only rows carrying the prefix.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStyleColor WHERE StyleCode = ?"), {style}).toInt() > 0)
        return;
    db::Query c(db);
    c.exec(QStringLiteral("SELECT ColorCode FROM TColor ORDER BY ColorCode"));
    QStringList colours;
    // Takes the first six colour codes in code order, or fewer if the factory has fewer.
    while (c.next() && colours.size() < kColours)
        colours << c.value(0).toString();
    // ItemCode is the prefix plus 1, 2, …, which is what lets removeOwnRows find these rows with
    // LIKE 'BENCH-%'.
    bench::insertRows(db, QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES (?, ?, ?, ?)"),
                      int(colours.size()),
                      [&](int i) { return QVariantList{g_prefix + QString::number(i + 1), i + 1, style, colours[i]}; });
}

// What a bed is cut for: the order, its style's sizes and colours, and the
// modulus that makes its 600 bundles.
struct BedPlan {
    QString order, style;
    QList<std::pair<QString, QString>> sizes, colours;   // code, name
    int modulus = 1;
};

// Sizes come from the procedure PStyleSize. Colours come in the style's ItemOrder, and the LEFT
// JOIN leaves a colour's name empty when TColor lacks its code.
BedPlan planBed(db::Database &db, const QString &order)
{
    BedPlan b;
    b.order = order;
    b.style = db.scalar(QStringLiteral("SELECT StyleCode FROM TMfrManufacture WHERE BillCode = ?"), {order}).toString();
    db::DataSet sizes;
    db::callProcedure(db, QStringLiteral("PStyleSize"), {b.style}, sizes);
    for (int r = 0; r < sizes.rowCount(); ++r)
        b.sizes.append({sizes.valueAt(r, QStringLiteral("SizeCode")).toString(), sizes.valueAt(r, QStringLiteral("SizeName")).toString()});
    db::Query c(db);
    c.exec(QStringLiteral("SELECT S.ColorCode, C.ColorName FROM TStyleColor S LEFT JOIN TColor C ON C.ColorCode = S.ColorCode"
                          " WHERE S.StyleCode = ? ORDER BY S.ItemOrder"),
           {b.style});
    while (c.next())
        b.colours.append({c.value(0).toString(), c.value(1).toString()});
    if (b.sizes.isEmpty() || b.colours.isEmpty())
        throw db::DbError(QStringLiteral("style %1 has no sizes or colours").arg(b.style));
    // Integer division, never below 1. The fixture gives 600 / (10 × 6) = 10. A style of 8 sizes
    // and 6 colours gives 600 / 48 = 12, so 576 bundles. A style with more than 600 size-colour
    // pairs gets modulus 1.
    b.modulus = std::max<int>(1, kBundles / int(b.sizes.size() * b.colours.size()));
    return b;
}

// The rows of one bed written as a raw client would: one transaction, one
// prepared statement per table.
void bareBed(db::Database &db, const BedPlan &p, const QString &bed, qint64 firstSys, int firstNo)
{
    db::Transaction t(db);
    QSqlQuery h(db.sql());
    h.prepare(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode, BedSequence, Qty) VALUES (?, ?, ?, '1', ?)"));
    // The header quantity is every bundle at 10 pieces. For the fixture that is 10 × 6 × 10 × 10 =
    // 6000.
    exec(h, {bed, p.order, p.style, int(p.sizes.size() * p.colours.size()) * p.modulus * 10});
    QSqlQuery s(db.sql());
    s.prepare(QStringLiteral("INSERT INTO TMfrCutBedSize (ItemCode, BillCode, ItemOrder, SizeCode, SizeName, BundleQty, Modulus)"
                             " VALUES (?, ?, ?, ?, ?, 1, ?)"));
    for (int n = 0; n < p.sizes.size(); ++n)
        exec(s, {bed + QStringLiteral("s%1").arg(n + 1), bed, n + 1, p.sizes[n].first, p.sizes[n].second, p.modulus});
    QSqlQuery l(db.sql());
    l.prepare(QStringLiteral("INSERT INTO TMfrCutBedLayer (ItemCode, BillCode, ItemOrder, ColorCode, Qty) VALUES (?, ?, ?, ?, 10)"));
    for (int c = 0; c < p.colours.size(); ++c)
        exec(l, {bed + QStringLiteral("l%1").arg(c + 1), bed, c + 1, p.colours[c].first});
    QSqlQuery d(db.sql());
    d.prepare(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, ColorCode, ColorName,"
                             " SizeCode, SizeName, Qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 10)"));
    // no numbers the bundles across the whole bed. The loops run size, then modulus, then colour,
    // so a size's bundles are consecutive. System and printed numbers both count up from their
    // firsts by no.
    int no = 0;
    for (const auto &[sizeCode, sizeName] : p.sizes)
        for (int m = 0; m < p.modulus; ++m)
            for (const auto &[colourCode, colourName] : p.colours) {
                exec(d, {bed + QStringLiteral("d%1").arg(no), bed, production::SysBundleText(firstSys + no), firstNo + no, colourCode,
                         colourName, sizeCode, sizeName});
                ++no;
            }
    // The header, sizes, layers and bundles are committed together at the end.
    t.commit();
}

// Bare beds are numbered by rounds 1 to 3, window beds by rounds 0 to 2, and removeOwnRows clears
// 0 to 3 of both.
QString bareCode(int round) { return g_prefix + QStringLiteral("BARE%1").arg(round); }
QString bedCode(int round) { return g_prefix + QStringLiteral("BED%1").arg(round); }

// The beds a run saves, bare and through the window, and on a factory the
// style colours it added; serial counters stay advanced.
void removeOwnRows(db::Database &db, const QString &style)
{
    QVariantList beds;
    for (int r = 0; r <= 3; ++r)
        beds << bareCode(r) << bedCode(r);
    // One ? for the first code plus ", ?" for each other: eight codes give "IN (?, ?, ?, ?, ?, ?,
    // ?, ?)".
    const QString in = QStringLiteral(" WHERE BillCode IN (?") + QStringLiteral(", ?").repeated(int(beds.size()) - 1) + QStringLiteral(")");
    db::Transaction t(db);
    // Child tables are deleted before the header TMfrCutBed.
    for (const char *table : {"TMfrCutBedDetail", "TMfrCutBedSize", "TMfrCutBedLayer", "TMfrCutBed"})
        db.exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)) + in, beds);
    // Only on a factory, and only the style's colours whose ItemCode starts with the prefix.
    if (!g_prefix.isEmpty())
        db.exec(QStringLiteral("DELETE FROM TStyleColor WHERE StyleCode = ? AND ItemCode LIKE ?"), {style, g_prefix + QLatin1Char('%')});
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets the windows be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    // Window messages are collected rather than shown, and the last one is read below to tell
    // whether a save succeeded.
    bench::QuietSink quiet;
    setMessageSink(&quiet);
    registerStyleSizeProcedure();
    db::Database &db = t.db();
    QString order = QStringLiteral("SC1");
    // On the fixture, bare round r starts its system numbers at 500000 + r × 1000, a block of 1000
    // per round, enough for 600 bundles.
    qint64 sysBase = 500000;
    if (bench::onFactory()) {
        g_prefix = kFactoryPrefix;
        // The middle order: with 41 orders the offset is 20, which gives the 21st code.
        order = db.scalar(QStringLiteral("SELECT BillCode FROM TMfrManufacture ORDER BY BillCode LIMIT 1 OFFSET ?"),
                          {db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrManufacture")).toInt() / 2})
                    .toString();
        const QString style = db.scalar(QStringLiteral("SELECT StyleCode FROM TMfrManufacture WHERE BillCode = ?"), {order}).toString();
        // Cleared before colours are given, so rows left by an interrupted run don't make
        // giveStyleColours skip.
        removeOwnRows(db, style);   // what a broken run left
        giveStyleColours(db, style);
        // the bare bundles' numbers past every bundle of the factory's
        sysBase = production::TakeSysBundleBlock(db, 3000) - 1000;   // rounds 1 to 3, a thousand each
    } else {
        makeOrder(db);
    }
    const BedPlan plan = planBed(db, order);
    // Only processes with IsNotPrint = 0 are counted, the same filter as the ticket join below.
    const int processes =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureProc WHERE BillCode = ? AND IsNotPrint = 0"), {order}).toInt();
    // One past the order's highest bundle number, or 1 when it has none. It is read once, so all
    // three bare beds reuse the same printed numbers.
    const int firstNo =
        db.scalar(QStringLiteral("SELECT COALESCE(MAX(BundleNo), 0) FROM VMfrCutBedDetail WHERE MfrBillCode = ?"), {order}).toInt() + 1;

    int round = 0;
    // Each timed run advances round first, so every bare bed gets a fresh code and a fresh number
    // block.
    const double bare = bench::bestMs(3, [&] {
        ++round;
        bareBed(db, plan, bareCode(round), sysBase + round * 1000, firstNo);
    });

    production::TMfrCutBedForm f;
    // The form lives on the stack, so it must not delete itself when closed.
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    // The best of three rounds is kept, starting from a value any real time beats.
    double ours = 1e300;
    QString last;
    for (int r = 0; r < 3; ++r) {
        // typing the bed is the clerk's part, not measured
        f.newBill();
        last = bedCode(r);
        f.Edit_BillCode->setText(last);
        // setText alone doesn't emit editingFinished, so the signal the window reacts to is sent
        // by hand.
        emit f.Edit_BillCode->editingFinished();
        f.Edit_MfrBillCode->setText(order);
        emit f.Edit_MfrBillCode->editingFinished();
        f.addSizes(true);
        f.addColours(true);
        // Every size row gets the plan's modulus and every layer 10 pieces, so the window's bed
        // matches the bare one bundle for bundle.
        for (db::DataSet *ds : {f.ClientDataSet_Size, f.ClientDataSet_Layer})
            for (int i = 0; i < ds->rowCount(); ++i) {
                ds->moveTo(i);
                ds->edit();
                ds->setValue(ds == f.ClientDataSet_Size ? QStringLiteral("Modulus") : QStringLiteral("Qty"),
                             ds == f.ClientDataSet_Size ? plan.modulus : 10);
                ds->post();
            }
        // Only generating and saving are timed.
        QElapsedTimer timer;
        timer.start();
        f.GenerateBundles();
        f.SaveRecord();
        ours = std::min(ours, timer.nsecsElapsed() / 1e6);
        // A save whose last message isn't the success text stops the benchmark with code 1 and
        // prints every message.
        if (quiet.texts.last() != QStringLiteral("保存成功！")) {
            fprintf(stderr, "save failed: %s\n", qPrintable(quiet.texts.join(' ')));
            return 1;
        }
    }
    // Counts the bundles of the last window bed, bedCode(2).
    const int bundles = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedDetail WHERE BillCode = ?"), {last}).toInt();
    // For example, 600 bundles in 150 ms prints 4000 bundles/s.
    bench::printRatio(QStringLiteral("generating and saving a bed of %1 bundles").arg(bundles), ours, bare,
                      QStringLiteral("%1 bundles/s").arg(qRound(bundles / (ours / 1000.0))));

    // the tickets of that bed: every bundle with every process
    qint64 sink = 0;
    // The bare read is each bundle joined with each printable process. All ten columns are touched
    // and counted into sink, so the reads do work whose result is used.
    const double bareRead = bench::bestMs(3, [&] {
        QSqlQuery q(t.db().sql());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("Select C.SysBundleNo, M.ProcessCode, M.IsEnd, T.MfrBillCode, C.StyleCode, C.Qty, C.SizeName,"
                                 " C.BundleNo, T.BedSequence, C.ColorName From TMfrCutBed T"
                                 " Join VMfrCutBedDetail C On C.BillCode = T.BillCode"
                                 " Join TMfrManufactureProc M On M.BillCode = T.MfrBillCode"
                                 " Where T.BillCode = ? And M.IsNotPrint = 0 Order By C.SysBundleNo, M.ProcessCode"));
        exec(q, {last});
        while (q.next())
            for (int i = 0; i < 10; ++i)
                sink += q.value(i).isNull() ? 0 : 1;
    });
    // The PDF is written into a directory that is removed when dir goes out of scope.
    QTemporaryDir dir;
    int pages = 0, rows = 0;
    // Rendering is timed once, building the ticket rows included.
    const double render = bench::bestMs(1, [&] {
        const production::TTicketReportForm sheet(production::LoadTicketRows(t.db(), last), last);
        rows = int(sheet.rows().size());
        pages = PdfPageCount(sheet);
        // A failed print sets pages to 0, which also makes the exit code 1.
        if (!PrintPagesToPdf(sheet, dir.filePath(QStringLiteral("tickets.pdf"))))
            pages = 0;
    });
    bench::printRatio(QStringLiteral("tickets of %1 bundles x %2 processes (%3 rows, %4 pages) to PDF")
                          .arg(bundles)
                          .arg(processes)
                          .arg(rows)
                          .arg(pages),
                      render, bareRead, QStringLiteral("%1 pages/s").arg(pages / (render / 1000.0), 0, 'f', 1));
    // The beds are removed on the fixture too, while the serial counters stay advanced.
    removeOwnRows(db, plan.style);
    setMessageSink(nullptr);
    // Success needs both a rendered PDF and at least one non-null value read.
    return pages > 0 && sink > 0 ? 0 : 1;
}
