/*
 * Shared ground for the benchmarks. bestMs times work and printRatio prints it against the bare
 * figure. makeBenchTable, insertRows and numbersSql build fixtures, and bareRead is the baseline
 * read. BenchDb picks the database a benchmark stands on: a fresh test database, or the factory
 * named by QORVAN_BENCH_FACTORY. A benchmark checks databaseReachable first, then constructs
 * BenchDb and works through db(). Statements that fail while filling or reading throw db::DbError.
 */
#include "benchutil.h"
#include "query.h"
#include "procedures.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>

namespace qorvan::bench {

double bestMs(int rounds, const std::function<void()> &work)
{
    // Starts far above any real time so the first round always replaces it; with rounds of zero,
    // 1e300 comes back.
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        // Nanoseconds over 1e6 keep fractions of a millisecond: 2,500,000 ns gives 2.5.
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

QString engineName()
{
    return test::TestDb::engine() == db::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

bool databaseReachable()
{
    QString why;
    if (test::TestDb::available(&why))
        return true;
    qWarning("%s", qPrintable(why));
    return false;
}

void makeBenchTable(db::Database &db, int n)
{
    // expandScript replaces {{MONEY}} with the engine's money type.
    db.exec(db.dialect().expandScript(QStringLiteral(
        "CREATE TABLE TBench (Code VARCHAR(20) NOT NULL PRIMARY KEY, Name VARCHAR(50), Qty {{MONEY}},"
        " Price {{MONEY}}, BillDate DATE, Remark VARCHAR(100), Checked SMALLINT NOT NULL DEFAULT 0)")));
    // Every row goes in one transaction, committed only after the last row.
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TBench VALUES (?, ?, ?, ?, ?, ?, ?)"));
    const QDate base(2026, 1, 1);
    for (int i = 0; i < n; ++i) {
        // Seven zero-padded digits, so i = 42 gives S0000042 and text order matches numeric order.
        q.addBindValue(QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("款式%1 女装连衣裙").arg(i));
        q.addBindValue(double(i % 100));
        q.addBindValue(12.5 + i % 37);
        // Dates cycle through one year from the base: i = 400 gives 400 % 365 = 35, thirty-five
        // days after it.
        q.addBindValue(base.addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd")));
        // Rows with i % 3 of 0 get a null remark; the other two of every three get text.
        q.addBindValue(i % 3 ? QStringLiteral("备注") : QString());
        q.addBindValue(i % 2);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    t.commit();
}

// For digits = 2 this builds "1 * d0.i + 10 * d1.i" over "d d0 CROSS JOIN d d1", giving each of 0
// to 99 once.
QString numbersSql(int digits)
{
    QStringList from, sum;
    int weight = 1;
    for (int k = 0; k < digits; ++k, weight *= 10) {
        from << QStringLiteral("d d%1").arg(k);
        sum << QStringLiteral("%1 * d%2.i").arg(weight).arg(k);
    }
    return QStringLiteral("WITH d(i) AS (VALUES (0), (1), (2), (3), (4), (5), (6), (7), (8), (9)) SELECT %1 AS n FROM %2")
        .arg(sum.join(QStringLiteral(" + ")), from.join(QStringLiteral(" CROSS JOIN ")));
}

qint64 bareRead(db::Database &db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db.sql());
    // Forward-only, so the driver need not keep rows already read.
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw db::DbError(q.lastError().text());
    qint64 n = 0;
    // Every value is looked at and counted when non-null, so the driver has to fetch each column
    // of each row.
    const int cols = q.record().count();
    while (q.next())
        for (int i = 0; i < cols; ++i)
            n += q.value(i).isNull() ? 0 : 1;
    return n;
}

void insertRows(db::Database &db, const QString &sql, int n, const std::function<QVariantList(int)> &values)
{
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(sql);
    for (int i = 0; i < n; ++i) {
        for (const QVariant &v : values(i))
            q.addBindValue(v);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    t.commit();
}

void printRatio(const QString &what, double oursMs, double bareMs, const QString &unit)
{
    // The ratio is ours over bare, so above 1 means slower than the bare work. The unit is added
    // in parentheses only when one is given.
    QTextStream(stdout) << engineName() << ": " << what << ": " << QString::number(oursMs, 'f', 1) << " ms against "
                        << QString::number(bareMs, 'f', 1) << " ms bare, ratio " << QString::number(oursMs / bareMs, 'f', 2)
                        << (unit.isEmpty() ? QString() : QStringLiteral(" (") + unit + QLatin1Char(')')) << '\n';
}

bool onFactory()
{
    return !qEnvironmentVariable("QORVAN_BENCH_FACTORY").isEmpty();
}

BenchDb::BenchDb(bool takesFactory)
{
    // A fresh test database unless a factory is named and the caller said it can take one.
    if (!onFactory() || !takesFactory) {
        m_test = std::make_unique<test::TestDb>();
        m_db = &m_test->db();
        return;
    }
    // Core procedures are registered before the factory Database is opened.
    db::registerCoreProcedures();
    const QString name = qEnvironmentVariable("QORVAN_BENCH_FACTORY");
    db::ConnectionInfo info;
    // On SQLite the name is the file itself; on the server it names a database reached with the
    // test server's settings.
    if (test::TestDb::engine() == db::Engine::SQLite) {
        info.engine = db::Engine::SQLite;
        info.dataSource = name;
    } else {
        info = test::TestDb::serverInfo(name);
    }
    db::Database::Options o;
    o.statementTimeoutMs = 0;   // the bare side of a figure may read millions of rows
    m_factory = std::make_unique<db::Database>(info, o);
    m_db = m_factory.get();
    // An empty TEmployee is refused, so a wrong name does not pass for a factory.
    if (m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM TEmployee")).toLongLong() == 0)
        throw db::DbError(QStringLiteral("%1 holds no generated factory").arg(name));
    // the figures table tells a factory's figures from a fixture's by this line
    QTextStream(stdout) << "on the generated factory " << name << '\n';
}

BenchDb::~BenchDb() = default;

} // namespace qorvan::bench
