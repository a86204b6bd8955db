// A cutting bed of 600 bundles generated and saved in the window, against
// the bare inserts of its rows; the tickets of such a bed with 30
// processes (9,000 rows of two tickets) rendered to PDF, against the bare
// join that reads every ticket.
#include "windowbench.h"
#include "cutbed.h"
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

const int kSizes = 10, kColours = 6, kModulus = 10;   // 600 bundles
const int kProcesses = 30;

void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw db::DbError(q.lastError().text());
}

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
    for (int i = 1; i <= kProcesses; ++i)
        exec(p, {QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("工序%1").arg(i), i == kProcesses ? 1 : 0});
}

// The rows of one bed written as a raw client would: one transaction, one
// prepared statement per table.
void bareBed(db::Database &db, const QString &bed, qint64 firstSys)
{
    db::Transaction t(db);
    QSqlQuery h(db.sql());
    h.prepare(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode, BedSequence, Qty) VALUES (?, 'SC1', 'ST1', '1', ?)"));
    exec(h, {bed, kSizes * kModulus * kColours * 10});
    QSqlQuery s(db.sql());
    s.prepare(QStringLiteral("INSERT INTO TMfrCutBedSize (ItemCode, BillCode, ItemOrder, SizeCode, SizeName, BundleQty, Modulus)"
                             " VALUES (?, ?, ?, ?, ?, 1, ?)"));
    for (int n = 1; n <= kSizes; ++n)
        exec(s, {bed + QStringLiteral("s%1").arg(n), bed, n, QStringLiteral("Size%1").arg(n), QString::number(34 + 2 * n), kModulus});
    QSqlQuery l(db.sql());
    l.prepare(QStringLiteral("INSERT INTO TMfrCutBedLayer (ItemCode, BillCode, ItemOrder, ColorCode, Qty) VALUES (?, ?, ?, ?, 10)"));
    for (int c = 1; c <= kColours; ++c)
        exec(l, {bed + QStringLiteral("l%1").arg(c), bed, c, QStringLiteral("C%1").arg(c)});
    QSqlQuery d(db.sql());
    d.prepare(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, ColorCode, ColorName,"
                             " SizeCode, SizeName, Qty) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 10)"));
    int no = 0;
    for (int n = 1; n <= kSizes; ++n)
        for (int m = 0; m < kModulus; ++m)
            for (int c = 1; c <= kColours; ++c, ++no)
                exec(d, {bed + QStringLiteral("d%1").arg(no), bed, production::SysBundleText(firstSys + no), no + 1,
                         QStringLiteral("C%1").arg(c), QStringLiteral("颜色%1").arg(c), QStringLiteral("Size%1").arg(n),
                         QString::number(34 + 2 * n)});
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start())
        return 1;
    bench::QuietSink quiet;
    setMessageSink(&quiet);
    registerStyleSizeProcedure();
    makeOrder(t.db());

    int round = 0;
    const double bare = bench::bestMs(3, [&] { bareBed(t.db(), QStringLiteral("BARE%1").arg(++round), 500000 + round * 1000); });

    production::TMfrCutBedForm f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    double ours = 1e300;
    QString last;
    for (int r = 0; r < 3; ++r) {
        // typing the bed is the clerk's part, not measured
        f.newBill();
        last = QStringLiteral("BED%1").arg(r);
        f.Edit_BillCode->setText(last);
        emit f.Edit_BillCode->editingFinished();
        f.Edit_MfrBillCode->setText(QStringLiteral("SC1"));
        emit f.Edit_MfrBillCode->editingFinished();
        f.addSizes(true);
        f.addColours(true);
        for (db::DataSet *ds : {f.ClientDataSet_Size, f.ClientDataSet_Layer})
            for (int i = 0; i < ds->rowCount(); ++i) {
                ds->moveTo(i);
                ds->edit();
                ds->setValue(ds == f.ClientDataSet_Size ? QStringLiteral("Modulus") : QStringLiteral("Qty"),
                             ds == f.ClientDataSet_Size ? kModulus : 10);
                ds->post();
            }
        QElapsedTimer timer;
        timer.start();
        f.GenerateBundles();
        f.SaveRecord();
        ours = std::min(ours, timer.nsecsElapsed() / 1e6);
        if (quiet.texts.last() != QStringLiteral("保存成功！")) {
            fprintf(stderr, "save failed: %s\n", qPrintable(quiet.texts.join(' ')));
            return 1;
        }
    }
    const int bundles = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedDetail WHERE BillCode = ?"), {last}).toInt();
    bench::printRatio(QStringLiteral("generating and saving a bed of %1 bundles").arg(bundles), ours, bare,
                      QStringLiteral("%1 bundles/s").arg(qRound(bundles / (ours / 1000.0))));

    // the tickets of that bed: every bundle with every process
    qint64 sink = 0;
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
    QTemporaryDir dir;
    int pages = 0, rows = 0;
    const double render = bench::bestMs(1, [&] {
        const production::TTicketReportForm sheet(production::LoadTicketRows(t.db(), last), last);
        rows = int(sheet.rows().size());
        pages = PdfPageCount(sheet);
        if (!PrintPagesToPdf(sheet, dir.filePath(QStringLiteral("tickets.pdf"))))
            pages = 0;
    });
    bench::printRatio(QStringLiteral("tickets of %1 bundles x %2 processes (%3 rows, %4 pages) to PDF")
                          .arg(bundles)
                          .arg(kProcesses)
                          .arg(rows)
                          .arg(pages),
                      render, bareRead, QStringLiteral("%1 pages/s").arg(pages / (render / 1000.0), 0, 'f', 1));
    setMessageSink(nullptr);
    return pages > 0 && sink > 0 ? 0 : 1;
}
