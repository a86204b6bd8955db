// One scan in the ticket registration window (duplicate check, look-up,
// append into the window's rows) with ten million piece-work rows stored,
// against the two bare indexed queries a scan needs; the same with the
// window painted after every scan; saving 200 scanned rows, against their
// bare inserts in one transaction.
#include "windowbench.h"
#include "messages.h"
#include "piecework.h"
#include "scaninput.h"
#include "db/procedures.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>

using namespace qorvan;

namespace {

// stored piece-work rows; QORVAN_BENCH_ROWS sets fewer for a quick look
const qint64 kStored = qEnvironmentVariableIsSet("QORVAN_BENCH_ROWS") ? qEnvironmentVariable("QORVAN_BENCH_ROWS").toLongLong() : 10'000'000;
constexpr int kProcesses = 20;           // per bundle: 500,000 bundles worked on
constexpr int kFresh = 4000;             // bundles cut but not yet worked on
constexpr int kScans = 200;              // one employee's day

void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        throw db::DbError(q.lastError().text());
}

QString bundle(qint64 n)
{
    return QString::number(100000000 + n);   // nine digits
}

// Ten million rows, set-based: digits crossed with themselves, a million
// at a time (a statement stays within the server's time-out); the indexes
// are built once afterwards, as a bulk load does.
void storeWork(db::Database &db)
{
    db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode) VALUES ('SC1', 'ST1')"));
    for (int p = 1; p <= kProcesses; ++p)
        db.exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, UnitPrice) VALUES ('SC1', ?, ?)"),
                {QString::number(100 + p), 0.05 * p});
    db.exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('CB1', 'SC1', 'ST1')"));
    const QString digits = QStringLiteral("WITH d(i) AS (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)) ");
    const qint64 bundles = kStored / kProcesses + kFresh;
    db.exec(digits
                + QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty)"
                                 " SELECT 'D' || CAST(n AS VARCHAR(12)), 'CB1', CAST(100000000 + n AS VARCHAR(9)), n + 1, 20"
                                 " FROM (SELECT a.i + 10 * b.i + 100 * c.i + 1000 * e.i + 10000 * f.i + 100000 * g.i AS n"
                                 " FROM d a, d b, d c, d e, d f, d g) x WHERE n < ?"),
            {bundles});
    for (const char *index : {"UX_TMfrPieceWork_Ticket", "IX_TMfrPieceWork_Employee", "IX_TMfrPieceWork_Date"})
        db.exec(QStringLiteral("DROP INDEX ") + QString::fromLatin1(index));
    constexpr qint64 kChunk = 1'000'000;
    for (qint64 from = 0; from < kStored; from += kChunk) {
        QElapsedTimer t;
        t.start();
        db.exec(digits
                    + QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, BillCode, StyleCode,"
                                     " OriginalQty, ReceiveQty, UnitPrice, EmployeeCode, WorkClassCode, RegisterDate)"
                                     " SELECT 'P' || CAST(n AS VARCHAR(12)), CAST(100000000 + n / 20 AS VARCHAR(9)),"
                                     " CAST(101 + n % 20 AS VARCHAR(3)), 'SC1', 'ST1', 20, 20, 0.5,"
                                     " 'E' || CAST(n % 300 AS VARCHAR(4)), 'W1', '2026-12-01'"
                                     " FROM (SELECT ? + a.i + 10 * b.i + 100 * c.i + 1000 * e.i + 10000 * f.i + 100000 * g.i AS n"
                                     " FROM d a, d b, d c, d e, d f, d g) x WHERE n < ?"),
                {from, kStored});
        fprintf(stderr, "\r%lld rows stored (%.1f s a million)   ", (long long)std::min(kStored, from + kChunk), t.elapsed() / 1000.0);
    }
    fprintf(stderr, "\n");
    db.exec(QStringLiteral("CREATE UNIQUE INDEX UX_TMfrPieceWork_Ticket ON TMfrPieceWork (SysBundleNo, ProcessCode)"
                           " WHERE SysBundleNo <> '-1'"));
    db.exec(QStringLiteral("CREATE INDEX IX_TMfrPieceWork_Employee ON TMfrPieceWork (EmployeeCode, RegisterDate)"));
    db.exec(QStringLiteral("CREATE INDEX IX_TMfrPieceWork_Date ON TMfrPieceWork (RegisterDate)"));
    db.exec(QStringLiteral("ANALYZE"));
}

// On a generated factory: tickets of the bundles no work was registered on.
// The ticket index leaves manual rows out: the look-up says so too, or
// SQLite reads every piece-work row for each bundle.
QStringList g_openTickets;

void findOpenTickets(db::Database &db, int n)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT d.SysBundleNo, p.ProcessCode FROM TMfrCutBedDetail d JOIN TMfrCutBed b ON b.BillCode = d.BillCode"
                             " JOIN TMfrManufactureProc p ON p.BillCode = b.MfrBillCode"
                             " WHERE NOT EXISTS (SELECT 1 FROM TMfrPieceWork w WHERE w.SysBundleNo = d.SysBundleNo AND w.SysBundleNo <> '-1')"
                             " ORDER BY d.SysBundleNo, p.ProcessCode LIMIT ?"));
    exec(q, {n});
    while (q.next())
        g_openTickets << q.value(0).toString() + q.value(1).toString();
    if (g_openTickets.size() < n)
        throw db::DbError(QStringLiteral("the factory has %1 open tickets, the benchmark scans %2").arg(g_openTickets.size()).arg(n));
}

// The ticket codes of round r: fresh bundles, one process each.
QStringList codes(int round)
{
    if (!g_openTickets.isEmpty())
        return g_openTickets.mid(round * kScans, kScans);
    QStringList out;
    for (int i = 0; i < kScans; ++i)
        out << bundle(kStored / kProcesses + round * kScans + i) + QString::number(101 + i % kProcesses);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    bench::QuietSink quiet;
    setMessageSink(&quiet);
    db::Database &db = t.db();
    QString employee = QStringLiteral("E1");
    QDate registerDay(2026, 12, 13);
    qint64 stored = kStored;
    if (bench::onFactory()) {
        // its own rows go on the day after the factory's last, and leave with it
        employee = db.scalar(QStringLiteral("SELECT MIN(EmployeeCode) FROM TEmployee")).toString();
        registerDay = db.scalar(QStringLiteral("SELECT MAX(RegisterDate) FROM TMfrPieceWork")).toDate().addDays(1);
        stored = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrPieceWork")).toLongLong();
        findOpenTickets(db, 20 * kScans);
    } else {
        db.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES ('E1', '张三', 'W1')"));
        QElapsedTimer load;
        load.start();
        storeWork(db);
        fprintf(stderr, "%lld piece-work rows stored in %.0f s\n", (long long)kStored, load.elapsed() / 1000.0);
    }
    const QString day = registerDay.toString(Qt::ISODate);

    // bare: the duplicate check on the ticket index and the one look-up
    QSqlQuery check(db.sql()), look(db.sql());
    check.setForwardOnly(true);
    look.setForwardOnly(true);
    check.prepare(QStringLiteral("Select 1 From TMfrPieceWork Where SysBundleNo = ? And ProcessCode = ? And SysBundleNo <> '-1'"));
    look.prepare(QStringLiteral("Select B.BillCode, B.StyleCode, D.Qty, P.UnitPrice From TMfrCutBedDetail D"
                                " Join TMfrCutBed C On C.BillCode = D.BillCode Join TMfrManufacture B On B.BillCode = C.MfrBillCode"
                                " Join TMfrManufactureProc P On P.BillCode = B.BillCode And P.ProcessCode = ? Where D.SysBundleNo = ?"));
    int round = 0, found = 0;
    const double bare = bench::bestMs(5, [&] {
        for (const QString &c : codes(round++)) {
            exec(check, {c.left(9), c.mid(9)});
            found += check.next() ? 1 : 0;
            exec(look, {c.mid(9), c.left(9)});
            found += look.next() ? 1 : 0;
        }
    });
    if (found != 5 * kScans) {
        fprintf(stderr, "bare look-ups found %d of %d bundles\n", found, 5 * kScans);
        return 1;
    }

    // the same two queries through the data layer, without the window
    int known = 0;
    const double layer = bench::bestMs(5, [&] {
        for (const QString &c : codes(round++)) {
            known += production::TicketRegistered(db, c.left(9), c.mid(9)) ? 0 : 1;
            known += production::LookUpTicket(db, c.left(9), c.mid(9)) ? 1 : 0;
        }
    });
    if (known != 10 * kScans)
        return 1;

    production::TMfrPieceWorkRegByTicketForm f;
    f.setAttribute(Qt::WA_DeleteOnClose, false);
    f.show();
    f.Date_Register->setDate(registerDay);
    f.Edit_EmployeeCode->setText(employee);
    f.employeeEntered();
    QApplication::processEvents();
    // A batch of scans into the window; shown: the window painted after
    // each scan, as at a scanner's pace, else once at the end of the batch.
    auto scanBatch = [&](const QStringList &batch, bool shown) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &c : batch) {
            f.Scanner->submit(c);
            if (shown)
                QApplication::processEvents();
        }
        QApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (f.ClientDataSet_Work->rowCount() != kScans || f.List_Refused->count() != 0) {
            fprintf(stderr, "%d rows, %d refused\n", f.ClientDataSet_Work->rowCount(), f.List_Refused->count());
            return -1.0;
        }
        return ms;
    };
    auto startOver = [&] {
        db.exec(QStringLiteral("DELETE FROM TMfrPieceWork WHERE RegisterDate = ?"), {day});
        f.cancelRows();
        f.Edit_EmployeeCode->setText(employee);
        f.employeeEntered();
        QApplication::processEvents();
    };
    double ours = 1e300, shown = 1e300, save = 1e300, bareSave = 1e300;
    for (int r = 0; r < 5; ++r) {
        // the painted batch takes codes of its own: none is looked up twice
        const double painted = scanBatch(codes(round++), true);
        if (painted < 0)
            return 1;
        shown = std::min(shown, painted);
        f.cancelRows();
        f.Edit_EmployeeCode->setText(employee);
        f.employeeEntered();
        QApplication::processEvents();

        const QStringList batch = codes(round++);
        const double own = scanBatch(batch, false);
        if (own < 0)
            return 1;
        ours = std::min(ours, own);
        QElapsedTimer timer;
        timer.start();
        if (!f.saveRows(false))
            return 1;
        save = std::min(save, timer.nsecsElapsed() / 1e6);
        startOver();

        // the same rows written bare: a raw client binds every value a row
        // carries, as the window does, and takes its numbers in one go
        QSqlQuery ins(db.sql());
        ins.prepare(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, BillCode, StyleCode, OriginalQty,"
                                   " ReceiveQty, UnitPrice, EmployeeCode, WorkClassCode, RegisterDate)"
                                   " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        timer.restart();
        {
            db::Transaction tx(db);
            const qint64 first = db::takeSerialBlock(db, QStringLiteral("TMfrPieceWorkItemCode"), kScans);
            int i = 0;
            for (const QString &c : batch)
                exec(ins, {QString::number(first + i++), c.left(9), c.mid(9), QStringLiteral("SC1"), QStringLiteral("ST1"), 20, 20, 0.5,
                           QStringLiteral("E1"), QStringLiteral("W1"), day});
            tx.commit();
        }
        bareSave = std::min(bareSave, timer.nsecsElapsed() / 1e6);
        db.exec(QStringLiteral("DELETE FROM TMfrPieceWork WHERE RegisterDate = ?"), {day});
    }
    bench::printRatio(QStringLiteral("one scan with %1 million rows stored").arg(double(stored) / 1e6, 0, 'g', 3), ours / kScans, bare / kScans,
                      QStringLiteral("%1 ms a scan").arg(ours / kScans, 0, 'f', 3));
    bench::printRatio(QStringLiteral("the queries of a scan through the data layer"), layer / kScans, bare / kScans);
    bench::printRatio(QStringLiteral("saving %1 scanned rows").arg(kScans), save, bareSave);
    bench::printRatio(QStringLiteral("one scan shown, painting included"), shown / kScans, bare / kScans,
                      QStringLiteral("%1 ms a scan").arg(shown / kScans, 0, 'f', 3));
    setMessageSink(nullptr);
    return 0;
}
