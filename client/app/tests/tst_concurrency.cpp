// Many clients at once on the PostgreSQL server: each a process of its own
// (concurrency_worker) polling messages, registering tickets that others
// register too, taking serial numbers and approving the same bills. Their
// reports and the database must show nothing twice and nothing lost.
//
// QORVAN_CONC_CLIENTS (default 50) and QORVAN_CONC_SECONDS (default 20) set
// the size of the run; scripts/concurrency.sh runs a longer one.
#include "concurrencyplan.h"
#include "query.h"
#include "testdb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTextStream>
#include <QtTest>
#include <algorithm>
#include <cmath>

using namespace qorvan;
using namespace qorvan::test::conc;

namespace {

// Nearest rank; 0 for no values.
double percentile(QList<double> v, double p)
{
    // With no values there is nothing to rank, so the result is 0.
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    // The rank is rounded up. For example, 20 values at p=95 give ceil(19)=19, which is index 18.
    // The clamp turns p=0 into index 0 rather than -1.
    const qsizetype rank = qsizetype(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<qsizetype>(rank - 1, 0, v.size() - 1)];
}

// Falls back when the variable is unset, is not an integer, or is zero or negative.
int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

} // namespace

class TstConcurrency : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    // m_rounds is derived from m_seconds in initTestCase. It fixes both how many bundles and
    // receipts seed creates and what each worker is told.
    int m_clients = 50, m_seconds = 20, m_rounds = 0;
    // Later tests read the reports and so depend on clientsRunTogether, declared before them,
    // having filled this list; requireRun checks that.
    QList<QJsonObject> m_reports;   // one per client, in client order
    db::Database &db() { return m_t->db(); }
    int scalar(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toInt(); }

    // Users and employees for every client; one order of ten processes cut
    // into enough bundles for every round's tickets; one unapproved receipt
    // of two lines per round.
    void seed()
    {
        db::Database &d = db();
        // The seed runs as one transaction committed at the end. A DbError thrown before then
        // skips the commit, and initTestCase turns it into a failure.
        db::Transaction t(d);
        d.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('CW', '缝制组')"));
        d.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('CS1', '衬衫')"));
        for (int c = 0; c < m_clients; ++c) {
            d.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Landing) VALUES (?, ?, 1)"),
                   {userCode(c), QStringLiteral("工位%1").arg(c)});
            d.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES (?, ?, 'CW')"),
                   {employeeCode(c), QStringLiteral("员工%1").arg(c)});
        }
        // A single order with kProcesses processes, priced at 0.25, 0.50 and so on per process.
        d.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode) VALUES (?, 'CS1')"), {kOrder});
        for (int p = 0; p < kProcesses; ++p)
            d.exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, UnitPrice) VALUES (?, ?, ?)"),
                   {kOrder, processCode(p), 0.25 * (p + 1)});
        d.exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('CB1', ?, 'CS1')"), {kOrder});
        // Bundle quantities cycle from 10 to 20 through b % 11.
        for (int b = 0; b < bundleCount(m_clients, m_rounds); ++b)
            d.exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty) VALUES (?, 'CB1', ?, ?, ?)"),
                   {QStringLiteral("CD%1").arg(b), bundleNo(b), b + 1, 10 + b % 11});
        // Each round's receipt has two lines, of 10 and 20 units, and billsApprovedOnce expects
        // two ledger rows and one payables row per approved bill.
        for (int r = 0; r < m_rounds; ++r) {
            const QString bill = roundBill(r);
            d.exec(QStringLiteral("INSERT INTO TMtrPurchaseReceiveH (BillCode, BillDate, CompanyCode, WareHouseCode)"
                                  " VALUES (?, '2026-12-01', 'S1', 'A')"),
                   {bill});
            for (int line = 1; line <= 2; ++line)
                d.exec(QStringLiteral("INSERT INTO TMtrPurchaseReceiveD (ItemCode, BillCode, MaterialCode, Unit, UnitType, UnitRate,"
                                      " MaterialQty, MaterialPrice) VALUES (?, ?, 'M1', '米', '0', 1, ?, 2.5)"),
                       {bill + QStringLiteral("-%1").arg(line), bill, 10 * line});
        }
        t.commit();
    }

    // The entries under key of every client's report, in client order.
    QList<QJsonValue> valuesOf(const char *key) const
    {
        QList<QJsonValue> all;
        for (const QJsonObject &r : m_reports)
            for (const QJsonValue &v : r.value(QLatin1String(key)).toArray())
                all << v;
        return all;
    }
    QList<double> numbersOf(const char *key) const
    {
        QList<double> all;
        for (const QJsonValue &v : valuesOf(key))
            all << v.toDouble();
        return all;
    }
    void requireRun() const
    {
        if (m_reports.size() != m_clients)
            QFAIL("the clients did not all report; see clientsRunTogether");
    }

private slots:
    void initTestCase()
    {
        // The engine is checked before the database requirement, so other engines skip with a
        // reason of their own.
        if (test::TestDb::engine() != db::Engine::PostgreSQL)
            QSKIP("many clients at once run on PostgreSQL only (QORVAN_TEST_ENGINE=postgresql)");
        QORVAN_REQUIRE_TEST_DB();
        // The client count is capped at 99.
        m_clients = std::min(envInt("QORVAN_CONC_CLIENTS", 50), 99);
        m_seconds = envInt("QORVAN_CONC_SECONDS", 20);
        // The +1 guarantees at least one round even when the whole run is shorter than one round
        // of kRoundMs.
        m_rounds = m_seconds * 1000 / kRoundMs + 1;
        try {
            m_t = std::make_unique<test::TestDb>();
            seed();
        } catch (const db::DbError &e) {
            QFAIL(qPrintable(e.text()));
        }
    }
    void cleanupTestCase() { m_t.reset(); }

    void clientsRunTogether()
    {
        db::ConnectionInfo info = m_t->info();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), info.password);   // never on a command line
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The password is cleared before info is turned into a command-line argument, so it
        // travels only through PGPASSWORD.
        info.password.clear();
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int c = 0; c < m_clients; ++c) {
            auto p = std::make_unique<QProcess>();
            p->setProcessEnvironment(env);
            // Workers take, in this order: the connection text, the client index, the client
            // count, the seconds and the rounds.
            p->start(QStringLiteral(CONCURRENCY_WORKER),
                     {info.toText(), QString::number(c), QString::number(m_clients), QString::number(m_seconds),
                      QString::number(m_rounds)});
            procs.push_back(std::move(p));
        }
        // what a client said on its error channel, kept for every later failure
        QList<QByteArray> said(m_clients);
        // Error output is added to what was read before, so a failure at any stage shows
        // everything the client has written so far.
        const auto diagnose = [&](int c) {
            said[c] += procs[size_t(c)]->readAllStandardError();
            return QStringLiteral("client %1: %2").arg(c).arg(QString::fromUtf8(said[c]));
        };
        QElapsedTimer clock;
        clock.start();
        // every client connected and its window open before any starts
        QDeadlineTimer ready(180000);
        for (int c = 0; c < m_clients; ++c) {
            QProcess &p = *procs[size_t(c)];
            // Waits in slices of at most a second until a line arrives, the process ends or the
            // deadline passes, so a dead worker does not use up the full wait.
            while (!p.canReadLine() && p.state() != QProcess::NotRunning && !ready.hasExpired())
                p.waitForReadyRead(int(std::min<qint64>(ready.remainingTime(), 1000)));
            QVERIFY2(p.canReadLine() && p.readLine().trimmed() == "ready", qPrintable(diagnose(c)));
        }
        const qint64 readyMs = clock.elapsed();
        // written out now: a waiting process's pipe is served only while it is waited for
        for (auto &p : procs)
            p->write("go\n");
        // Closing the write channel after "go" has been flushed gives each worker end of input.
        for (auto &p : procs) {
            p->waitForBytesWritten(5000);
            p->closeWriteChannel();
        }
        // Every client must finish within the work time plus 180 seconds.
        QDeadlineTimer done(qint64(m_seconds) * 1000 + 180000);
        for (int c = 0; c < m_clients; ++c) {
            QProcess &p = *procs[size_t(c)];
            // The timeout never drops below 1 ms, so an expired deadline gives a short wait rather
            // than zero or an endless one.
            QVERIFY2(p.waitForFinished(int(std::max<qint64>(1, done.remainingTime()))), qPrintable(diagnose(c)));
            QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(diagnose(c)));
            QJsonParseError e;
            // The whole of the standard output must be a single JSON object.
            const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput().trimmed(), &e);
            QVERIFY2(doc.isObject(), qPrintable(e.errorString() + QLatin1Char(' ') + diagnose(c)));
            const QJsonObject r = doc.object();
            // Reports are appended in client order and must carry their own index, because later
            // tests map report position to userCode and employeeCode.
            QCOMPARE(r.value(QStringLiteral("client")).toInt(), c);
            QVERIFY2(r.value(QStringLiteral("errors")).toArray().isEmpty(),
                     qPrintable(QJsonDocument(r.value(QStringLiteral("errors")).toArray()).toJson()));
            QVERIFY(r.value(QStringLiteral("rounds")).toInt() > 0);
            m_reports << r;
        }
        int rounds = 0;
        for (const QJsonObject &r : m_reports)
            rounds += r.value(QStringLiteral("rounds")).toInt();
        // Each scan entry is an object; only its "ms" is used for the timing summary.
        QList<double> scanMs;
        for (const QJsonValue &s : valuesOf("scans"))
            scanMs << s.toObject().value(QStringLiteral("ms")).toDouble();
        QTextStream(stdout) << m_clients << " clients ready in " << readyMs / 1000.0 << " s, done in "
                            << clock.elapsed() / 1000.0 << " s; " << m_seconds << " s of work, " << rounds << " rounds in all: " << scanMs.size()
                            << " scans, 95th percentile of a scan " << QString::number(percentile(scanMs, 95), 'f', 1)
                            << " ms, of a save " << QString::number(percentile(numbersOf("saveMs"), 95), 'f', 1)
                            << " ms, of a serial number " << QString::number(percentile(numbersOf("serialMs"), 95), 'f', 1)
                            << " ms, of a message poll " << QString::number(percentile(numbersOf("pollMs"), 95), 'f', 1)
                            << " ms\n";
    }

    // Every number of the group went to one client once, and none was skipped.
    void serialNumbersNeverTwice()
    {
        requireRun();
        QList<qint64> all;
        for (const QJsonValue &v : valuesOf("serials"))
            all << v.toInteger();
        // More numbers than clients shows that the run went past one number each.
        QVERIFY(all.size() > m_clients);
        std::sort(all.begin(), all.end());
        // Sorting puts any duplicate next to its twin.
        const auto twice = std::adjacent_find(all.begin(), all.end());
        QVERIFY2(twice == all.end(), qPrintable(QStringLiteral("%1 handed out twice").arg(twice == all.end() ? 0 : *twice)));
        // Sorted, free of duplicates, starting at 1 and ending at the count, the numbers can only
        // be 1 to n with no gap. [1,2,4] fails, for instance, because 4 is not 3.
        QCOMPARE(all.first(), qint64(1));
        QCOMPARE(all.last(), qint64(all.size()));
        // The stored counter must equal the number of values handed out.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SerialValue FROM TSysSerial WHERE SerialGroup = ?"), {kSerialGroup}).toLongLong(),
                 qint64(all.size()));
    }

    // A ticket is stored once, by the client that was told so; each other
    // attempt was refused with the registration's own words; none was lost.
    void ticketsStoredOnceAndRefusedOtherwise()
    {
        requireRun();
        struct Tally {
            int attempts = 0, refused = 0;
            QStringList storedBy;
        };
        QHash<QString, Tally> tickets;
        int refusedAtSave = 0;
        QStringList faults;
        for (int c = 0; c < m_clients; ++c) {
            for (const QJsonValue &v : m_reports[c].value(QStringLiteral("scans")).toArray()) {
                const QJsonObject s = v.toObject();
                // "t" identifies the ticket and "o" the outcome; any outcome other than stored or
                // refused is a fault.
                Tally &t = tickets[s.value(QStringLiteral("t")).toString()];
                ++t.attempts;
                const QString o = s.value(QStringLiteral("o")).toString();
                if (o == QLatin1String("stored"))
                    t.storedBy << employeeCode(c);
                else if (o == QLatin1String("refused"))
                    ++t.refused, refusedAtSave += s.value(QStringLiteral("why")) == QLatin1String("at save");
                else
                    faults << QStringLiteral("client %1, %2: %3").arg(c).arg(s.value(QStringLiteral("t")).toString(),
                                                                         s.value(QStringLiteral("why")).toString());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));

        QHash<QString, QStringList> stored;   // ticket → employees of its rows
        db::Query q(db());
        q.exec(QStringLiteral("SELECT SysBundleNo, ProcessCode, EmployeeCode FROM TMfrPieceWork"));
        while (q.next())
            stored[q.value(0).toString() + q.value(1).toString()] << q.value(2).toString();
        int shared = 0;
        for (auto it = tickets.cbegin(); it != tickets.cend(); ++it) {
            const Tally &t = it.value();
            shared += t.attempts > 1;
            // A ticket passes when exactly one client stored it, the table holds that same
            // employee once and every other attempt was refused. Three attempts with one stored
            // and two refused pass.
            if (t.storedBy.size() != 1 || stored.value(it.key()) != t.storedBy || t.refused != t.attempts - 1)
                faults << QStringLiteral("%1: %2 attempts, stored for %3 by the reports and %4 in the table, %5 refused")
                              .arg(it.key())
                              .arg(t.attempts)
                              .arg(t.storedBy.join(QLatin1Char(',')), stored.value(it.key()).join(QLatin1Char(',')))
                              .arg(t.refused);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));
        // The table has no ticket that no client scanned.
        QCOMPARE(stored.size(), tickets.size());   // no row the clients did not ask for
        // The row count matches the ticket count, so no ticket has two rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrPieceWork")), int(tickets.size()));
        // Without a shared ticket, the refusals would not have been exercised.
        QVERIFY2(shared > 0, "no ticket was scanned by more than one client");
        QTextStream(stdout) << tickets.size() << " tickets stored once, " << shared << " of them scanned by several clients; "
                            << refusedAtSave << " duplicates refused at saving, the others at scanning\n";
    }

    // One approval per bill, recorded under the client that was told so;
    // the others were refused; the ledger and payables hold one posting.
    void billsApprovedOnce()
    {
        requireRun();
        QHash<QString, QStringList> ok;
        QHash<QString, int> attempts, refused;
        QStringList faults;
        for (int c = 0; c < m_clients; ++c) {
            for (const QJsonValue &v : m_reports[c].value(QStringLiteral("approvals")).toArray()) {
                const QJsonObject a = v.toObject();
                const QString bill = a.value(QStringLiteral("b")).toString(), o = a.value(QStringLiteral("o")).toString();
                ++attempts[bill];
                if (o == QLatin1String("ok"))
                    ok[bill] << userCode(c);
                else if (o == QLatin1String("refused"))
                    ++refused[bill];
                else
                    faults << bill + QStringLiteral(": ") + a.value(QStringLiteral("why")).toString();
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));
        QVERIFY(!attempts.isEmpty());
        for (auto it = attempts.cbegin(); it != attempts.cend(); ++it) {
            const QString &bill = it.key();
            // An unapproved bill gives an empty checker, which cannot match a client's user code.
            const QString checker = db().scalar(QStringLiteral("SELECT Checker FROM TMtrPurchaseReceiveH WHERE BillCode = ? AND Checked = 1"),
                                                {bill})
                                        .toString();
            const int ledger = scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail WHERE BillCode = ?"), {bill});
            const int payables = scalar(QStringLiteral("SELECT COUNT(*) FROM TPayableDetail WHERE BillCode = ?"), {bill});
            // One client told ok, matching the checker; every other attempt refused; two ledger
            // rows for the two lines; one payables row.
            if (ok.value(bill) != QStringList{checker} || refused.value(bill) != it.value() - 1 || ledger != 2 || payables != 1)
                faults << QStringLiteral("%1: approved by %2 (checker %3), %4 refused of %5, %6 ledger rows, %7 payables rows")
                              .arg(bill, ok.value(bill).join(QLatin1Char(',')), checker)
                              .arg(refused.value(bill))
                              .arg(it.value())
                              .arg(ledger)
                              .arg(payables);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 10).join(QLatin1Char('\n'))));
        // bills no client reached stay as they were
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TMtrPurchaseReceiveH WHERE Checked = 1")), int(attempts.size()));
    }

    // Each message reached its addressee once; what is still unread is
    // exactly what nobody took.
    void messagesTakenOnce()
    {
        requireRun();
        int sent = 0;
        for (const QJsonObject &r : m_reports)
            sent += r.value(QStringLiteral("sent")).toInt();
        QList<qint64> taken;
        for (const QJsonValue &v : valuesOf("received"))
            taken << v.toInteger();
        QVERIFY(sent > 0);
        // If the set is the same size as the list, no message id was taken twice.
        const QSet<qint64> once(taken.cbegin(), taken.cend());
        QCOMPARE(once.size(), taken.size());
        // Every message sent is stored, and the read ones are exactly those taken.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TSysMessageManage")), sent);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TSysMessageManage WHERE Readed = 1")), int(taken.size()));
        // There were at least as many polls in all as there are clients.
        QVERIFY(numbersOf("pollMs").size() >= m_clients);
    }
};

// Runs without a GUI application, since the windows live in the worker processes.
QTEST_GUILESS_MAIN(TstConcurrency)
#include "tst_concurrency.moc"
