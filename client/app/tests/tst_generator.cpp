// The factory generator on a small scale: the counts asked for, and a
// factory the client's own code can go on working in.
#include "generator.h"
#include "piecework.h"
#include "testdb.h"
#include "db/procedures.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

// One factory is generated in initTestCase and read by every later slot; Qt runs slots in
// declaration order, so clientScansGeneratedTickets adds its ticket before filledDatabaseRefused
// and the later slots run.
class TstGenerator : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    // The same plan drives generation and gives the expected counts in countsAsAsked_data.
    FactoryPlan m_plan;
    // Phases whose progress reached 100 percent, checked by everyPhaseReported.
    QStringList m_phases;

    Database &db() { return m_t->db(); }
    qint64 count(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds).toLongLong(); }
    static bool isPg() { return test::TestDb::engine() == Engine::PostgreSQL; }
    QString bulkSetting() { return db().scalar(isPg() ? QStringLiteral("SHOW synchronous_commit") : QStringLiteral("PRAGMA synchronous")).toString(); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        registerCoreProcedures();
        m_t = std::make_unique<test::TestDb>();
        // small, with counts that do not divide evenly: partial batches and bundles
        m_plan.size = FactorySize().scaled(0.002);
        // Set after scaling, so these counts hold no matter how scaled rounds.
        m_plan.size.processes = 7;
        m_plan.size.pieceWork = 20'003;
        m_plan.size.punches = 9'999;
        m_plan.size.ledger = 257;
        // A fixed seed makes every run generate the same factory.
        m_plan.seed = 42;
        const QString before = bulkSetting();
        // Only completed phases are recorded; progress below 100 is ignored.
        GenerateFactory(db(), m_plan, [this](const QString &phase, int pct) {
            if (pct == 100)
                m_phases << phase;
        });
        QCOMPARE(bulkSetting(), before);   // the bulk-load settings were put back
    }

    // Plain rows compare a table's size to the plan; rule rows count the rows that meet a rule and
    // expect all of them, so a single breaking row lowers the count.
    void countsAsAsked_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<qint64>("expected");
        const FactorySize &s = m_plan.size;
        QTest::newRow("employees") << "SELECT COUNT(*) FROM TEmployee" << s.employees;
        QTest::newRow("styles") << "SELECT COUNT(*) FROM TStyle" << s.styles;
        QTest::newRow("orders") << "SELECT COUNT(*) FROM TMfrManufacture" << s.orders;
        // Each order carries one row per process: orders × 7 with this plan.
        QTest::newRow("processes") << "SELECT COUNT(*) FROM TMfrManufactureProc" << s.orders * s.processes;
        QTest::newRow("beds") << "SELECT COUNT(*) FROM TMfrCutBed" << s.beds;
        QTest::newRow("piece work") << "SELECT COUNT(*) FROM TMfrPieceWork" << s.pieceWork;
        QTest::newRow("punches") << "SELECT COUNT(*) FROM TAtdOriginalData" << s.punches;
        // The next rule matches receipts, bill type 1, at the same quantity, and draws, bill type
        // 3, at the negated quantity, each on an approved bill of the same warehouse.
        QTest::newRow("ledger") << "SELECT COUNT(*) FROM TStorageDetail" << s.ledger;
        // every ledger row is a line of an approved bill
        QTest::newRow("ledger rows with a bill line")
            << "SELECT COUNT(*) FROM TStorageDetail l WHERE EXISTS (SELECT 1 FROM TMtrPurchaseReceiveD d JOIN TMtrPurchaseReceiveH h"
               " ON h.BillCode = d.BillCode WHERE l.BillType = 1 AND d.ItemCode = l.ItemCode AND d.MaterialQty = l.MaterialQty"
               " AND h.Checked = 1 AND h.WareHouseCode = l.WareHouseCode)"
               " OR EXISTS (SELECT 1 FROM TMtrManufDrawD d JOIN TMtrManufDrawH h ON h.BillCode = d.BillCode WHERE l.BillType = 3"
               " AND d.ItemCode = l.ItemCode AND d.MaterialQty = -l.MaterialQty AND h.Checked = 1 AND h.WareHouseCode = l.WareHouseCode)"
            << s.ledger;
        // Sums the ledger per warehouse and material; any sum below zero counts, and none is
        // expected.
        QTest::newRow("no stock below zero")
            << "SELECT COUNT(*) FROM (SELECT WareHouseCode, MaterialCode FROM TStorageDetail GROUP BY WareHouseCode, MaterialCode"
               " HAVING SUM(MaterialQty) < 0) x"
            << qint64(0);
        // a ticket is a bundle of a bed of the row's order and a process of that order, at its rate and quantity
        QTest::newRow("tickets on their order's bundles and processes")
            << "SELECT COUNT(*) FROM TMfrPieceWork w JOIN TMfrCutBedDetail d ON d.SysBundleNo = w.SysBundleNo"
               " JOIN TMfrCutBed b ON b.BillCode = d.BillCode AND b.MfrBillCode = w.BillCode"
               " JOIN TMfrManufacture m ON m.BillCode = b.MfrBillCode AND m.StyleCode = w.StyleCode"
               " JOIN TMfrManufactureProc p ON p.BillCode = m.BillCode AND p.ProcessCode = w.ProcessCode"
               " WHERE p.UnitPrice = w.UnitPrice AND d.Qty = w.ReceiveQty"
            << s.pieceWork;
        // Any bundle and process pair with more than one ticket counts; none is expected.
        QTest::newRow("tickets registered twice")
            << "SELECT COUNT(*) FROM (SELECT SysBundleNo, ProcessCode FROM TMfrPieceWork GROUP BY SysBundleNo, ProcessCode"
               " HAVING COUNT(*) > 1) x"
            << qint64(0);
        // A ticket whose employee belongs to another work class drops out of the join.
        QTest::newRow("work by employees of its work class")
            << "SELECT COUNT(*) FROM TMfrPieceWork w JOIN TEmployee e ON e.EmployeeCode = w.EmployeeCode"
               " AND e.WorkClassCode = w.WorkClassCode" << s.pieceWork;
        // A punch must carry its employee's card number and a known device.
        QTest::newRow("punches with their employee's card")
            << "SELECT COUNT(*) FROM TAtdOriginalData o JOIN TEmployee e ON e.EmployeeCode = o.EmployeeCode AND e.CardNo = o.CardNo"
               " JOIN TAtdDevice v ON v.DeviceCode = o.DeviceCode" << s.punches;
        // Compares the first 10 characters of each value cast to text, the date part when both
        // print as year-month-day, so a timestamp matches a roster date of the same day.
        QTest::newRow("punches on a rostered day")
            << "SELECT COUNT(*) FROM TAtdOriginalData o WHERE EXISTS (SELECT 1 FROM TAtdEmployeeArrange a"
               " JOIN TAtdClassOrder c ON c.ClassOrderCode = a.ClassOrderCode"
               " WHERE a.EmployeeCode = o.EmployeeCode AND SUBSTR(CAST(a.ArrangeDate AS VARCHAR(30)), 1, 10) = SUBSTR(CAST(o.AtdTime AS VARCHAR(30)), 1, 10))"
            << s.punches;
        // A bed without bundles gets a NULL sum and drops out of the count.
        QTest::newRow("bed quantity is its bundles'")
            << "SELECT COUNT(*) FROM TMfrCutBed b WHERE b.Qty = (SELECT SUM(d.Qty) FROM TMfrCutBedDetail d WHERE d.BillCode = b.BillCode)"
            << s.beds;
    }
    void countsAsAsked()
    {
        QFETCH(QString, sql);
        QFETCH(qint64, expected);
        QCOMPARE(count(sql), expected);
    }

    // The next number the client takes of each group lies above every
    // generated one.
    void serialCountersAboveGenerated_data()
    {
        // Group is the counter's name; table and column hold the numbers it hands out.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("bundles") << "SysBundleNo" << "TMfrCutBedDetail" << "SysBundleNo";
        QTest::newRow("bundle rows") << "TMfrCutBedDetailItemCode" << "TMfrCutBedDetail" << "ItemCode";
        QTest::newRow("bed sizes") << "TMfrCutBedSizeItemCode" << "TMfrCutBedSize" << "ItemCode";
        QTest::newRow("bed layers") << "TMfrCutBedLayerItemCode" << "TMfrCutBedLayer" << "ItemCode";
        QTest::newRow("piece work") << "TMfrPieceWorkItemCode" << "TMfrPieceWork" << "ItemCode";
        QTest::newRow("punches") << "TAtdOriginalDataItemCode" << "TAtdOriginalData" << "ItemCode";
        QTest::newRow("employee rosters") << "TAtdEmployeeArrangeItemCode" << "TAtdEmployeeArrange" << "ItemCode";
        QTest::newRow("work-class rosters") << "TAtdClassArrangeItemCode" << "TAtdWorkClassArrange" << "ItemCode";
        QTest::newRow("bill lines") << "ItemCode" << "TStorageDetail" << "ItemCode";
    }
    void serialCountersAboveGenerated()
    {
        QFETCH(QString, group);
        QFETCH(QString, table);
        QFETCH(QString, column);
        // table and column come from the rows above
        const qint64 highest = count(QStringLiteral("SELECT MAX(CAST(%1 AS BIGINT)) FROM %2").arg(column, table));
        QVERIFY(highest > 0);
        // A number at or below the highest generated one would collide with an existing row.
        QVERIFY2(nextSerial(db(), group) > highest, qPrintable(group));
    }

    // The registration's own queries: an open ticket of the last bundle is
    // found and free, a generated one is refused, and the database refuses
    // it too.
    void clientScansGeneratedTickets()
    {
        // The highest bundle number, by the column's own ordering, is expected to have no ticket
        // for process 001 yet.
        const QString open = db().scalar(QStringLiteral("SELECT MAX(SysBundleNo) FROM TMfrCutBedDetail")).toString();
        QVERIFY(!production::TicketRegistered(db(), open, QStringLiteral("001")));
        const auto info = production::LookUpTicket(db(), open, QStringLiteral("001"));
        QVERIFY(info.has_value());
        QCOMPARE(info->billCode, db().scalar(QStringLiteral("SELECT b.MfrBillCode FROM TMfrCutBedDetail d JOIN TMfrCutBed b"
                                                            " ON b.BillCode = d.BillCode WHERE d.SysBundleNo = ?"),
                                             {open}).toString());
        // One past the last process, zero-padded to three digits: with 7 processes this is "008",
        // which the order does not have.
        QVERIFY(!production::LookUpTicket(db(), open, QStringLiteral("%1").arg(m_plan.size.processes + 1, 3, 10, QLatin1Char('0'))));

        QSqlQuery q(db().sql());
        // Takes the generated ticket with the highest ItemCode as a known registered one.
        QVERIFY(q.exec(QStringLiteral("SELECT SysBundleNo, ProcessCode, ItemCode FROM TMfrPieceWork ORDER BY ItemCode DESC")));
        QVERIFY(q.next());
        const QString sys = q.value(0).toString(), proc = q.value(1).toString();
        QVERIFY(production::TicketRegistered(db(), sys, proc));
        // the ticket index was built again after the load
        const QString insert = QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode) VALUES (?, ?, ?)");
        // A second row for the same bundle and process must be rejected by the database itself
        // with DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, db().exec(insert, {QStringLiteral("X1"), sys, proc}));
        // A fresh serial for the open ticket inserts exactly one row, after which the open ticket
        // is registered.
        QCOMPARE(db().exec(insert, {QString::number(nextSerial(db(), QStringLiteral("TMfrPieceWorkItemCode"))), open, QStringLiteral("001")}), 1);
        QVERIFY(production::TicketRegistered(db(), open, QStringLiteral("001")));
    }

    // The terminal's record index is back too: a record read twice is refused.
    void punchRecordIndexRebuilt()
    {
        // The first stored punch supplies an employee, time, device and card already on record.
        QSqlQuery q(db().sql());
        QVERIFY(q.exec(QStringLiteral("SELECT EmployeeCode, OriginalTime, DeviceCode, CardNo FROM TAtdOriginalData")));
        QVERIFY(q.next());
        // The same record under a new ItemCode must be rejected; its original time doubles as
        // attendance time.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 db().exec(QStringLiteral("INSERT INTO TAtdOriginalData (ItemCode, EmployeeCode, OriginalTime, AtdTime,"
                                                          " DeviceCode, CardNo) VALUES ('X2', ?, ?, ?, ?, ?)"),
                                           {q.value(0), q.value(1), q.value(1), q.value(2), q.value(3)}));
    }

    void everyPhaseReported()
    {
        for (const char *phase : {"employees", "piece work", "punches", "stock ledger"})
            QVERIFY2(m_phases.contains(QLatin1String(phase)), phase);
    }

    // A second run would mix two factories: refused, and nothing added.
    void filledDatabaseRefused()
    {
        const qint64 employees = count(QStringLiteral("SELECT COUNT(*) FROM TEmployee"));
        // The empty callback means no progress is reported; the throw must come before any
        // employee is added.
        QVERIFY_THROWS_EXCEPTION(DbError, GenerateFactory(db(), m_plan, {}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TEmployee")), employees);
    }

    // A name=value pair with the name trimmed and in any case; only a positive number is taken,
    // and any refused pair leaves the default 7'000'000 punches unchanged.
    void sizeFromCommandLine_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<qint64>("punches");
        QTest::newRow("plain") << "punches=12" << true << qint64(12);
        QTest::newRow("spaces and capitals") << " Punches = 7 " << true << qint64(7);
        QTest::newRow("zero") << "punches=0" << false << qint64(7'000'000);
        QTest::newRow("negative") << "punches=-5" << false << qint64(7'000'000);
        QTest::newRow("not a number") << "punches=many" << false << qint64(7'000'000);
        QTest::newRow("unknown name") << "bundles=5" << false << qint64(7'000'000);
        QTest::newRow("no value") << "punches" << false << qint64(7'000'000);
    }
    void sizeFromCommandLine()
    {
        QFETCH(QString, assignment);
        QFETCH(bool, accepted);
        QFETCH(qint64, punches);
        FactorySize s;
        QCOMPARE(s.set(assignment), accepted);
        QCOMPARE(s.punches, punches);
    }

    // Scaling by 0.00001 leaves processes at their default, employees at one and piece work at
    // 100.
    void scaleKeepsProcessesAndOneOfEach()
    {
        const FactorySize s = FactorySize().scaled(0.00001);
        QCOMPARE(s.processes, FactorySize().processes);
        QCOMPARE(s.employees, 1);
        QCOMPARE(s.pieceWork, 100);
    }

    // Through the administrator's command, on a tiny factory of this engine.
    void adminCommand()
    {
        // The admin password is read from a file rather than typed.
        QTemporaryDir dir;
        QFile pw(dir.filePath(QStringLiteral("pw")));
        QVERIFY(pw.open(QIODevice::WriteOnly));
        pw.write("generated secret\n");
        pw.close();
        QStringList target;
        // The process id keeps the database name apart from other runs.
        const QString name = QStringLiteral("qorvan_gen_%1").arg(QCoreApplication::applicationPid());
        if (isPg())
            target = {QStringLiteral("--pg"),
                      qEnvironmentVariable("QORVAN_TEST_PG_HOST", QStringLiteral("127.0.0.1")) + QLatin1Char(':')
                          + qEnvironmentVariable("QORVAN_TEST_PG_PORT", QStringLiteral("5432")),
                      QStringLiteral("--user"), qEnvironmentVariable("QORVAN_TEST_PG_USER", QStringLiteral("postgres")),
                      QStringLiteral("--db"), name};
        else
            target = {QStringLiteral("--sqlite"), dir.filePath(QStringLiteral("g.db"))};
        // The child gets PGPASSWORD from the test environment and a null stdin, so a prompt reads
        // end of file instead of waiting; it gets at most 120 s, and stdout and stderr come back
        // together with the exit code.
        const auto run = [&](const QStringList &extra) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QORVAN_TEST_PG_PASSWORD"));
            p.setProcessEnvironment(env);
            p.setStandardInputFile(QProcess::nullDevice());
            p.start(QStringLiteral(QORVAN_ADMIN), QStringList{QStringLiteral("generate")} + target + extra);
            p.waitForFinished(120000);
            return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
        };
        const QStringList pwArgs{QStringLiteral("--password-file"), pw.fileName()};
        // Three malformed options, each expected to exit with code 1.
        for (const QStringList &bad : {QStringList{"--scale", "0"}, QStringList{"--count", "beds=x"}, QStringList{"--seed", "-"}}) {
            const auto [code, text] = run(pwArgs + bad);
            QVERIFY2(code == 1, qPrintable(text));
        }
        const auto [code, text] = run(pwArgs + QStringList{"--scale", "0.0005", "--count", "punches=41"});
        QVERIFY2(code == 0, qPrintable(text));
        // The output must echo the punch count after the override.
        QVERIFY2(text.contains(QLatin1String("punches=41")), qPrintable(text));
        // On PostgreSQL the server connection info for the new name; on SQLite only engine and
        // file are set.
        ConnectionInfo info = isPg() ? test::TestDb::serverInfo(name) : ConnectionInfo{};
        if (!isPg()) {
            info.engine = Engine::SQLite;
            info.dataSource = target[1];
        }
        {
            // Scoped so this connection closes before the drop below.
            Database made(info);
            QCOMPARE(made.scalar(QStringLiteral("SELECT COUNT(*) FROM TAtdOriginalData")).toInt(), 41);
            QCOMPARE(made.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE IsAdmin = 1")).toInt(), 1);
        }
        if (isPg()) {
            Database server(test::TestDb::serverInfo(QStringLiteral("postgres")));
            // FORCE ends any session still attached to the database.
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));   // a name made above
        }
    }
};

QTEST_MAIN(TstGenerator)
#include "tst_generator.moc"
