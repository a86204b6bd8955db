// Kills the crash driver with SIGKILL at random moments while it saves bills and
// their approvals, styles, cut beds, 200 scans, posted punches and a payroll month, and after
// each kill checks the database: the engine's own integrity check, every
// save whole or absent, nothing journalled lost; then the driver starts
// again on the same database. QORVAN_CRASH_KILLS sets the number of kills
// (20 unless set), QORVAN_CRASH_SEED runs the delays of an earlier run again.
#include "crashjournal.h"
#include "testdb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::crash;

namespace {

// The tables the saves write, for the engine's index check.
const QStringList kTouched{"TMtrPurchaseReceiveH", "TMtrPurchaseReceiveD", "TStyle", "TStyleSize", "TStyleColor",
                           "TMfrCutBed", "TMfrCutBedSize", "TMfrCutBedLayer", "TMfrCutBedDetail", "TMfrPieceWork",
                           "TAtdOriginalData", "TAtdEmployeeArrange", "TAtdData", "TPrPayroll", "TSysSerial",
                           "TStorageDetail", "TPayableDetail"};

// Keys the business relies on being unique, counted group by group: the
// check that stands in for an index check where the engine has none.
struct UniqueKey {
    // A table name, a key made of one column or a comma-separated list of columns, and an optional
    // WHERE clause starting with a space. All three are pasted straight into the SQL text.
    const char *table, *key, *where;
};
// A list key such as "EmployeeCode, AtdDate" is grouped as one compound value. The
// SysBundleNo/ProcessCode pair leaves out rows whose SysBundleNo is '-1'.
const UniqueKey kUniqueKeys[]{
    {"TMtrPurchaseReceiveH", "BillCode", ""},  {"TMtrPurchaseReceiveD", "ItemCode", ""},
    {"TStyle", "StyleCode", ""},               {"TStyleColor", "ItemCode", ""},
    {"TMfrCutBed", "BillCode", ""},            {"TMfrCutBedDetail", "ItemCode", ""},
    {"TMfrCutBedDetail", "SysBundleNo", ""},   {"TMfrPieceWork", "ItemCode", ""},
    {"TMfrPieceWork", "SysBundleNo, ProcessCode", " WHERE SysBundleNo <> '-1'"},
    {"TAtdData", "ItemCode", ""},              {"TAtdData", "EmployeeCode, AtdDate", ""},
    {"TPrPayroll", "EmployeeCode, YearMonth", ""}};

// Rows of each child table whose parent row is missing.
const QList<QStringList> kOrphans{{"TMtrPurchaseReceiveD", "TMtrPurchaseReceiveH", "BillCode"},
                                  {"TStyleColor", "TStyle", "StyleCode"},
                                  {"TStyleSize", "TStyle", "StyleCode"},
                                  {"TMfrCutBedSize", "TMfrCutBed", "BillCode"},
                                  {"TMfrCutBedLayer", "TMfrCutBed", "BillCode"},
                                  {"TMfrCutBedDetail", "TMfrCutBed", "BillCode"}};

// Partial means some of a save's rows are present but not all of them.
enum class State { Whole, Absent, Partial };

struct Seen {
    State state;
    QString found;   // the counts, for the report
};

// Joins values with '/', so {3} gives "3" and {1, 0} gives "1/0". These are the forms the expected
// report lines use.
QString text(const QList<qint64> &v)
{
    QStringList s;
    for (qint64 x : v)
        s << QString::number(x);
    return s.join(QLatin1Char('/'));
}

// Runs four passes over one connection: engine integrity, duplicate keys, orphans, and the journal
// against the data. Each pass adds one line per fault to m_problems.
class Checker {
public:
    explicit Checker(db::Database &db) : m_db(db) {}

    // Everything wrong with the database after a kill, one line each.
    QStringList check(const QList<Entry> &journal, int kills)
    {
        // Clearing here lets one Checker run check more than once. saves resets the in-flight
        // counters, but indexesChecked keeps adding up across calls.
        m_problems.clear();
        engineIntegrity();
        uniqueKeys();
        orphans();
        saves(journal, kills);
        return m_problems;
    }

    // Set by the last saves pass. They count intents with no commit, split into those found whole
    // (committed but not yet journalled) and those not found whole, and group them by kind.
    int inFlightCommitted = 0, inFlightAbsent = 0;
    int indexesChecked = 0;   // by amcheck, on PostgreSQL
    QMap<QString, int> inFlightKinds;

private:
    // A NULL or non-numeric result converts to 0.
    int count(const QString &sql, const QVariantList &binds = {}) { return m_db.scalar(sql, binds).toInt(); }

    void engineIntegrity()
    {
        QSqlQuery q(m_db.sql());
        // On SQLite, integrity_check returns a single "ok" row when the file is sound.
        // foreign_key_check returns one row per violation, with the table in column 0 and the
        // rowid in column 1.
        if (m_db.dialect().isSQLite()) {
            QStringList said;
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")))
                m_problems << QStringLiteral("integrity_check did not run");
            while (q.next())
                said << q.value(0).toString();
            if (said != QStringList{QStringLiteral("ok")})
                m_problems << QStringLiteral("integrity_check: ") + said.join(QStringLiteral("; "));
            if (!q.exec(QStringLiteral("PRAGMA foreign_key_check")))
                m_problems << QStringLiteral("foreign_key_check did not run");
            while (q.next())
                m_problems << QStringLiteral("foreign_key_check: %1 row %2").arg(q.value(0).toString(), q.value(1).toString());
            return;
        }
        // Any other dialect is queried through PostgreSQL catalogs. A result other than 1 means
        // the server did not answer properly.
        if (count(QStringLiteral("SELECT 1")) != 1)
            m_problems << QStringLiteral("the server does not answer");
        // Without amcheck, index checking is skipped and only the grouped counts in uniqueKeys
        // remain.
        if (!amcheck())
            return;
        for (const QString &table : kTouched) {
            // Every table in kTouched is expected to have at least one btree index; an empty
            // result is reported as a problem.
            const QList<QString> indexes = indexesOf(table);
            if (indexes.isEmpty())
                m_problems << QStringLiteral("no index found on %1").arg(table);
            for (const QString &index : indexes) {
                try {
                    // heapallindexed: every row of the table is in the index
                    m_db.scalar(QStringLiteral("SELECT bt_index_check(CAST(? AS regclass), true)"), {index});
                    ++indexesChecked;
                } catch (const db::DbError &e) {
                    m_problems << QStringLiteral("index %1: %2").arg(index, e.text());
                }
            }
        }
    }

    bool amcheck()
    {
        // pg_available_extensions lists extensions the server could install. CREATE EXTENSION IF
        // NOT EXISTS then does nothing if amcheck is already in this database, so it is harmless
        // on every check.
        if (count(QStringLiteral("SELECT COUNT(*) FROM pg_available_extensions WHERE name = 'amcheck'")) == 0) {
            if (!m_told)
                qInfo("amcheck is not installed: unique keys are checked by grouped counts only");
            m_told = true;
            return false;
        }
        m_db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
        return true;
    }

    QStringList indexesOf(const QString &table)
    {
        QSqlQuery q(m_db.sql());
        q.prepare(QStringLiteral("SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid"
                                 " JOIN pg_class t ON t.oid = i.indrelid JOIN pg_am a ON a.oid = c.relam"
                                 " WHERE a.amname = 'btree' AND t.relname = ? AND t.relnamespace = CAST('public' AS regnamespace)"));
        // The name is lowercased to match how PostgreSQL stores unquoted identifiers. If the query
        // fails, the list comes back empty and is reported as "no index found".
        q.addBindValue(table.toLower());
        QStringList out;
        if (q.exec())
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

    void uniqueKeys()
    {
        for (const UniqueKey &u : kUniqueKeys) {
            // the names come from the list above
            const int twice = count(QStringLiteral("SELECT COUNT(*) FROM (SELECT %1 FROM %2%3 GROUP BY %1 HAVING COUNT(*) > 1) x")
                                        .arg(QLatin1String(u.key), QLatin1String(u.table), QLatin1String(u.where)));
            if (twice)
                m_problems << QStringLiteral("%1: %2 values of (%3) stored twice").arg(QLatin1String(u.table)).arg(twice).arg(QLatin1String(u.key));
        }
    }

    void orphans()
    {
        for (const QStringList &o : kOrphans) {
            // The child and parent are joined on a column of the same name in both tables.
            const int lost = count(QStringLiteral("SELECT COUNT(*) FROM %1 c WHERE NOT EXISTS (SELECT 1 FROM %2 p WHERE p.%3 = c.%3)")
                                       .arg(o[0], o[1], o[2]));
            if (lost)
                m_problems << QStringLiteral("%1: %2 rows without their %3").arg(o[0]).arg(lost).arg(o[1]);
        }
    }

    // Counts the rows a save of each kind should leave, keyed by the journalled key, and compares
    // them with the counts a whole save gives. Any kind not matched below is measured as the
    // payroll month.
    Seen measure(const Entry &e, qint64 netCents)
    {
        const auto judge = [](const QList<int> &found, const QList<int> &whole) {
            QStringList s;
            for (int x : found)
                s << QString::number(x);
            const bool none = std::all_of(found.begin(), found.end(), [](int x) { return x == 0; });
            // Exact equality wins before the all-zero test. Example: a bill with expected 3 is
            // whole at {1,3}, absent at {0,0}, and partial at {1,0}, reported as "1/0".
            return Seen{found == whole ? State::Whole : none ? State::Absent : State::Partial, s.join(QLatin1Char('/'))};
        };
        const QVariantList key{e.key};
        // The first journalled value is the expected row count; value(0) gives 0 if the entry has
        // no values.
        const int v = e.values.value(0);
        if (e.kind == QLatin1String("bill"))
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TMtrPurchaseReceiveH WHERE BillCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TMtrPurchaseReceiveD WHERE BillCode = ?"), key)},
                         {1, v});
        if (e.kind == QLatin1String("approve"))
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TMtrPurchaseReceiveH WHERE BillCode = ? AND Checked = 1"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail WHERE BillCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TPayableDetail WHERE BillCode = ?"), key)},
                         {1, v, 1});
        if (e.kind == QLatin1String("style"))
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TStyle WHERE StyleCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TStyleSize WHERE StyleCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TStyleColor WHERE StyleCode = ?"), key)},
                         {1, 1, v});
        if (e.kind == QLatin1String("bed"))
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBed WHERE BillCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedSize WHERE BillCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedLayer WHERE BillCode = ?"), key),
                          count(QStringLiteral("SELECT COUNT(*) FROM TMfrCutBedDetail WHERE BillCode = ?"), key)},
                         {1, kBedSizes, kColours, v});
        if (e.kind == QLatin1String("scans")) {
            // The key is the first bundle of the save, and the range covers kBundlesPerScan
            // bundles; key 900000010 spans up to 900000019. The comparison is on text, which
            // follows numeric order for these equal-length nine-digit numbers.
            const QString last = QString::number(e.key.toLongLong() + kBundlesPerScan - 1);
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TMfrPieceWork WHERE SysBundleNo >= ? AND SysBundleNo <= ?"),
                                {e.key, last})},
                         {v});
        }
        if (e.kind == QLatin1String("punches")) {
            // The key is an ISO date. The half-open span [day, day+1) takes every time on that
            // day. Whole means v posted punches and values[1] day rows, all of them complete.
            const QDate day = QDate::fromString(e.key, Qt::ISODate);
            const QVariantList span{day, day.addDays(1)};
            // a day row counts when all four punches of the shift are in its slots
            return judge({count(QStringLiteral("SELECT COUNT(*) FROM TAtdOriginalData WHERE Posted = 1 AND AtdTime >= ? AND AtdTime < ?"), span),
                          count(QStringLiteral("SELECT COUNT(*) FROM TAtdData WHERE AtdDate >= ? AND AtdDate < ?"), span),
                          count(QStringLiteral("SELECT COUNT(*) FROM TAtdData WHERE AtdDate >= ? AND AtdDate < ? AND AtdTime1In IS NOT NULL"
                                               " AND AtdTime1Out IS NOT NULL AND AtdTime2In IS NOT NULL AND AtdTime2Out IS NOT NULL"),
                                span)},
                         {v, int(e.values.value(1)), int(e.values.value(1))});
        }
        // the payroll month: computed (all rows, no stale rate, the net pay of
        // every other computation) or as the fixture left it
        const PayrollState s = payrollState(m_db);
        const QString found = QStringLiteral("%1 rows, %2 stale, net %3").arg(s.rows).arg(s.stale).arg(s.netCents);
        // Whole means all kPayrollEmployees rows, none stale, and the net of the journalled
        // commits. netCents below 0 means no payroll commit is journalled yet, so any net is
        // accepted.
        if (s.rows == kPayrollEmployees && s.stale == 0 && (netCents < 0 || s.netCents == netCents))
            return {State::Whole, found};
        // Absent means the single stale row. The planted test adds two rows to it, giving 3 rows
        // and 1 stale, so that case is Partial.
        if (s.rows == 1 && s.stale == 1)
            return {State::Absent, found};
        return {State::Partial, found};
    }

    // Matches intents with commits by save number; QMap keeps them in number order, and a repeated
    // number keeps the last entry. Each intent is then judged against the database, and totals are
    // checked against the saves found whole.
    void saves(const QList<Entry> &journal, int kills)
    {
        QMap<int, const Entry *> intents, commits;
        // -1 stands for "no payroll commit seen". Every payroll commit must then carry the same
        // net (its second value) as the one before it.
        qint64 netCents = -1;
        for (const Entry &e : journal) {
            (e.committed ? commits : intents).insert(e.number, &e);
            if (e.committed && e.kind == QLatin1String("payroll")) {
                if (netCents >= 0 && e.values.value(1) != netCents)
                    m_problems << QStringLiteral("payroll save %1: net %2, before %3").arg(e.number).arg(e.values.value(1)).arg(netCents);
                netCents = e.values.value(1);
            }
        }
        QMap<QString, int> whole;
        int unfinished = 0;
        inFlightCommitted = inFlightAbsent = 0;
        inFlightKinds.clear();
        // Only intents are measured. A commit without an intent is reported further down.
        for (const Entry *i : intents) {
            const Entry *c = commits.value(i->number);
            const Seen seen = measure(*i, netCents);
            const QString what = QStringLiteral("%1 save %2 (%3, expected %4)").arg(i->kind).arg(i->number).arg(i->key, text(i->values));
            // A committed save must be whole. An uncommitted one may be whole (the kill came
            // between the database commit and the C line) or absent, but never partial.
            if (c && seen.state != State::Whole)
                m_problems << QStringLiteral("committed %1 found as %2").arg(what, seen.found);
            else if (!c && seen.state == State::Partial)
                m_problems << QStringLiteral("half-written %1 found as %2").arg(what, seen.found);
            // Only the first value is compared, and payroll saves are exempt. A missing first
            // value compares equal to another missing one.
            if (c && c->values.mid(0, 1) != i->values.mid(0, 1) && i->kind != QLatin1String("payroll"))
                m_problems << QStringLiteral("%1 committed as %2").arg(what, text(c->values));
            // A partial uncommitted save is already reported above and is counted here with the
            // absent ones.
            if (!c) {
                ++unfinished;
                ++inFlightKinds[i->kind];
                (seen.state == State::Whole ? inFlightCommitted : inFlightAbsent)++;
            }
            // Whole saves per kind, committed or not, set how many rows the totals below should
            // find.
            if (seen.state == State::Whole)
                ++whole[i->kind];
        }
        for (const Entry *c : commits)
            if (!intents.contains(c->number))
                m_problems << QStringLiteral("save %1 committed without being announced").arg(c->number);
        // one save in flight at each kill at the most
        if (unfinished > kills)
            m_problems << QStringLiteral("%1 saves unfinished after %2 kills").arg(unfinished).arg(kills);
        // nothing stored that no save announced
        const QList<std::pair<QString, QString>> totals{
            {"bill", "SELECT COUNT(*) FROM TMtrPurchaseReceiveH"},
            {"approve", "SELECT COUNT(*) FROM TPayableDetail"},
            {"style", "SELECT COUNT(*) FROM TStyle WHERE StyleCode <> 'ST1'"},
            {"bed", "SELECT COUNT(*) FROM TMfrCutBed WHERE BillCode <> 'CB0'"},
            {"scans", "SELECT COUNT(*) FROM TMfrPieceWork WHERE SysBundleNo >= '900000000'"},
            {"punches", "SELECT COUNT(DISTINCT AtdDate) FROM TAtdData"}};
        for (const auto &[kind, sql] : totals) {
            // A scans save stores kScansPerSave = 200 tickets, and every other kind stores one
            // counted row. Example: three whole scans saves must leave exactly 600 rows.
            const int each = kind == QLatin1String("scans") ? kScansPerSave : 1;
            const int stored = count(sql);
            if (stored != whole.value(kind) * each)
                m_problems << QStringLiteral("%1: %2 rows stored, %3 saves announced and whole").arg(kind).arg(stored).arg(whole.value(kind));
        }
        const int posted = count(QStringLiteral("SELECT COUNT(*) FROM TAtdOriginalData WHERE Posted = 1"));
        const int rows = count(QStringLiteral("SELECT COUNT(*) FROM TAtdData"));
        // Each day row takes exactly four posted punches, so 12 day rows need 48 posted punches.
        if (posted != 4 * rows)
            m_problems << QStringLiteral("%1 punches posted into %2 day rows").arg(posted).arg(rows);
    }

    db::Database &m_db;
    QStringList m_problems;
    static inline bool m_told = false;   // said once a run
};

} // namespace

// The test slots share one TestDb, one temporary directory with the settings and journal, and the
// journal itself across all kills. recoversAfterKills reads the numbers that killedAtRandomMoments
// journalled.
class TstCrash : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    QTemporaryDir m_dir;
    QString m_udl, m_journal;

    // A set value that is not a number gives 0 kills.
    static int killCount()
    {
        return qEnvironmentVariableIsSet("QORVAN_CRASH_KILLS") ? qEnvironmentVariableIntValue("QORVAN_CRASH_KILLS") : 20;
    }

    // The server may still be finishing the killed client's last statement
    // (a COMMIT sent just before the kill): the checks wait until its
    // session has ended, so that they see one settled state.
    bool clientGone(db::Database &db)
    {
        if (db.dialect().isSQLite())
            return true;   // the process is gone, and with it every writer
        // sessions other than this test's two
        const QVariant own = m_t->db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        // Polls up to 300 times, 20 ms apart: about six seconds plus query time. The query leaves
        // out the polling session and the session of m_t's database, found by its pid.
        for (int tries = 0; tries < 300; ++tries) {
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database()"
                                         " AND backend_type = 'client backend' AND pid <> pg_backend_pid() AND pid <> ?"),
                          {own})
                    .toInt()
                == 0)
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Arguments are mode, connection text and settings directory, and "run" adds the journal path.
    // recoversAfterKills adds a save count after these.
    QStringList driverArgs(const QString &mode) const
    {
        QStringList a{mode, m_udl, m_dir.filePath(QStringLiteral("settings"))};
        if (mode == QLatin1String("run"))
            a << m_journal;
        return a;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        QDir(m_dir.path()).mkpath(QStringLiteral("settings"));
        m_t = std::make_unique<test::TestDb>();
        // The driver gets the same connection the test uses, as text.
        m_udl = m_t->info().toText().trimmed();
        m_journal = m_dir.filePath(QStringLiteral("journal"));
        QProcess setup;
        // The driver prepares the database before any test runs and has five minutes to exit with
        // code 0.
        setup.start(QStringLiteral(CRASH_DRIVER), driverArgs(QStringLiteral("setup")));
        QVERIFY(setup.waitForFinished(300000));
        QVERIFY2(setup.exitStatus() == QProcess::NormalExit && setup.exitCode() == 0, setup.readAllStandardError().constData());
    }

    // The checks themselves: each broken state below, planted in a
    // transaction that is rolled back, is reported.
    void checkerFindsBrokenSaves_data()
    {
        // Each row gives SQL to plant, journal lines, the kill count allowed, and one problem line
        // that must be reported.
        QTest::addColumn<QStringList>("plant");
        QTest::addColumn<QStringList>("journal");
        QTest::addColumn<int>("kills");
        QTest::addColumn<QString>("told");
        const QString bill = QStringLiteral("INSERT INTO TMtrPurchaseReceiveH (BillCode, CompanyCode) VALUES ('MBT', 'S1')");
        const QString line = QStringLiteral("INSERT INTO TMtrPurchaseReceiveD (ItemCode, BillCode) VALUES ('T%1', '%2')");
        // The plant has a header but no lines, so {1, 0} against an expected {1, 3} is reported as
        // "1/0".
        QTest::newRow("committed bill without its lines") << QStringList{bill} << QStringList{"I 0 bill MBT 3", "C 0 bill MBT 3"} << 0
                                                          << "committed bill save 0 (MBT, expected 3) found as 1/0";
        QTest::newRow("bill in flight half written") << QStringList{bill, line.arg(1).arg("MBT")} << QStringList{"I 0 bill MBT 3"} << 1
                                                     << "half-written bill save 0 (MBT, expected 3) found as 1/1";
        QTest::newRow("approved bill without its ledger rows")
            << QStringList{"INSERT INTO TMtrPurchaseReceiveH (BillCode, CompanyCode, Checked) VALUES ('MBT', 'S1', 1)", line.arg(1).arg("MBT")}
            << QStringList{"I 7 approve MBT 1"} << 1 << "half-written approve save 7 (MBT, expected 1) found as 1/0/0";
        QTest::newRow("journalled style lost") << QStringList{} << QStringList{"I 0 style SXT 2", "C 0 style SXT 2"} << 0
                                               << "committed style save 0 (SXT, expected 2) found as 0/0/0";
        QTest::newRow("bed short of its bundles")
            << QStringList{"INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('CBT', 'SC1', 'ST1')"}
            << QStringList{"I 0 bed CBT 120"} << 1 << "half-written bed save 0 (CBT, expected 120) found as 1/0/0/0";
        QTest::newRow("a scanned ticket no save announced")
            << QStringList{"INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode) VALUES ('T1', '900000000', '101')"}
            << QStringList{} << 0 << "scans: 1 rows stored, 0 saves announced and whole";
        QTest::newRow("line without its bill") << QStringList{line.arg(2).arg("MBX")} << QStringList{} << 0
                                               << "TMtrPurchaseReceiveD: 1 rows without their TMtrPurchaseReceiveH";
        QTest::newRow("punch posted without its day row")
            << QStringList{"INSERT INTO TAtdOriginalData (ItemCode, EmployeeCode, OriginalTime,"
                           " AtdTime, Posted) VALUES ('PT', 'PE00', '2027-01-01 07:50:00', '2027-01-01 07:50:00', 1)"}
            << QStringList{} << 0 << "1 punches posted into 0 day rows";
        // The two planted rows join the single stale row, giving 3 rows and 1 stale, which is
        // neither whole nor absent.
        QTest::newRow("payroll month half computed")
            << QStringList{"INSERT INTO TPrPayroll (ItemCode, EmployeeCode, YearMonth) VALUES ('T1', 'A01', '202612'), ('T2', 'A03', '202612')"}
            << QStringList{"I 0 payroll 202612 6"} << 1 << "half-written payroll save 0 (202612, expected 6) found as 3 rows, 1 stale, net 0";
        // Two intents with no commits give 2 unfinished saves, above the 1 kill allowed.
        QTest::newRow("two saves in flight at one kill") << QStringList{} << QStringList{"I 0 bill MBA 1", "I 1 style SXA 1"} << 1
                                                         << "2 saves unfinished after 1 kills";
        QTest::newRow("commit never announced") << QStringList{} << QStringList{"C 4 bill MBC 1"} << 0
                                                << "save 4 committed without being announced";
    }
    // The journal lines are written to a file so Journal::read parses them exactly as it parses
    // the driver's journal.
    void checkerFindsBrokenSaves()
    {
        QFETCH(QStringList, plant);
        QFETCH(QStringList, journal);
        QFETCH(int, kills);
        QFETCH(QString, told);
        const QString path = m_dir.filePath(QStringLiteral("planted"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QString &l : journal)
            f.write((l + QLatin1Char('\n')).toUtf8());
        f.close();
        db::Database fresh(m_t->info());
        Checker clean(fresh);
        // The database as setup left it, checked with an empty journal and no kills, must report
        // nothing. Otherwise the expected line could come from something other than the plant.
        QCOMPARE(clean.check({}, 0), QStringList());
        // c reads through this same connection, so it sees the planted rows inside the open
        // transaction. They are rolled back when t leaves scope.
        db::Transaction t(fresh);   // never committed
        for (const QString &sql : plant)
            fresh.exec(sql);
        Checker c(fresh);
        // Other problems may be reported too; only the expected line is required.
        const QStringList problems = c.check(Journal::read(path), kills);
        QVERIFY2(problems.contains(told), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void killedAtRandomMoments()
    {
        const int kills = killCount();
        // A seed text that is not a number gives 0. The seed is printed so a failing run's delays
        // can be repeated.
        const quint32 seed = qEnvironmentVariableIsSet("QORVAN_CRASH_SEED") ? quint32(qEnvironmentVariable("QORVAN_CRASH_SEED").toULong())
                                                                             : QRandomGenerator::system()->generate();
        qInfo("seed %u (QORVAN_CRASH_SEED=%u runs the same delays again), %d kills", seed, seed, kills);
        QRandomGenerator rng(seed);
        int committedInFlight = 0, absentInFlight = 0, indexChecks = 0;
        QMap<QString, int> kinds;
        for (int k = 1; k <= kills; ++k) {
            QProcess driver;
            driver.start(QStringLiteral(CRASH_DRIVER), driverArgs(QStringLiteral("run")));
            QVERIFY(driver.waitForStarted());
            // one kill in five falls in the start-up, which opens the database
            // the last kill left; the others count from when the saves begin
            const bool inStartUp = rng.bounded(5) == 0;
            // Waits until the driver writes its first full line or stops running.
            while (!inStartUp && !driver.canReadLine() && driver.state() == QProcess::Running)
                driver.waitForReadyRead(1000);
            QVERIFY2(driver.state() == QProcess::Running, driver.readAllStandardError().constData());
            // QRandomGenerator::bounded excludes the upper bound, so start-up kills fall at 0–299
            // ms and the others at 20–1499 ms.
            const int delay = inStartUp ? int(rng.bounded(0, 300)) : int(rng.bounded(20, 1500));
            // The driver must still be running when the delay ends; one that exits by itself fails
            // the test.
            QVERIFY2(!driver.waitForFinished(delay), driver.readAllStandardError().constData());
            driver.kill();   // SIGKILL
            QVERIFY(driver.waitForFinished(30000));
            // CrashExit confirms the process died from the kill rather than exiting by itself.
            QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

            db::Database fresh(m_t->info());
            QVERIFY2(clientGone(fresh), "the killed client's session stays on the server");
            Checker c(fresh);
            // The journal is read whole and keeps growing across kills. k is the number of kills
            // so far and bounds how many saves may be unfinished.
            const QStringList problems = c.check(Journal::read(m_journal), k);
            QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("seed %1, kill %2 after %3 ms%4:\n").arg(seed).arg(k).arg(delay).arg(inStartUp ? " of start-up" : "")
                                                    + problems.join(QLatin1Char('\n'))));
            // The in-flight figures are those of the last kill only, while index checks are summed
            // over all kills.
            committedInFlight = c.inFlightCommitted;
            absentInFlight = c.inFlightAbsent;
            kinds = c.inFlightKinds;
            indexChecks += c.indexesChecked;
        }
        QStringList k;
        for (auto it = kinds.begin(); it != kinds.end(); ++it)
            k << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
        const QList<Entry> journal = Journal::read(m_journal);
        const auto done = std::count_if(journal.begin(), journal.end(), [](const Entry &e) { return e.committed; });
        qInfo("%lld saves committed and journalled; killed in flight: %s; of those %d committed unjournalled, %d absent",
              qint64(done), qPrintable(k.join(QStringLiteral(", "))), committedInFlight, absentInFlight);
        if (indexChecks)
            qInfo("%d index checks by amcheck", indexChecks);
        // Across all runs, at least kKinds = 7 saves must have been committed and journalled.
        QVERIFY2(done >= kKinds, "the driver hardly saved anything between the kills");
    }

    // After the last kill a client starts over on the same database and
    // saves two turns of every kind unharmed.
    void recoversAfterKills()
    {
        // This is the save number the next run will begin with, computed as Journal::nextNumber
        // does.
        int first = 0;
        for (const Entry &e : Journal::read(m_journal))
            first = std::max(first, e.number + 1);
        QProcess driver;
        // 2 × kKinds = 14 saves, two turns of the seven kinds; the driver must finish them and
        // exit with code 0.
        driver.start(QStringLiteral(CRASH_DRIVER), driverArgs(QStringLiteral("run")) << QString::number(2 * kKinds));
        QVERIFY(driver.waitForFinished(300000));
        QVERIFY2(driver.exitStatus() == QProcess::NormalExit && driver.exitCode() == 0, driver.readAllStandardError().constData());
        db::Database fresh(m_t->info());
        Checker c(fresh);
        const QList<Entry> journal = Journal::read(m_journal);
        // The earlier kills still allow that many unfinished saves in the journal.
        const QStringList problems = c.check(journal, killCount());
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        QSet<QString> kinds;
        for (const Entry &e : journal)
            if (e.committed && e.number >= first)
                kinds << e.kind;
        // Every one of the seven kinds must have a commit numbered at or after first.
        QCOMPARE(kinds.size(), kKinds);
    }

    // Releases the test database at the end of the run.
    void cleanupTestCase() { m_t.reset(); }
};

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"
