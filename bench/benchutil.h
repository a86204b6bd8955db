#pragma once
#include "testdb.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

namespace qorvan::bench {

// Best of `rounds` runs, in milliseconds: the least disturbed measurement.
double bestMs(int rounds, const std::function<void()> &work);
QString engineName();
// False, with the reason on standard error, when the engine asked for is not up.
bool databaseReachable();
// A table TBench of n rows with text, numeric, date and flag columns.
void makeBenchTable(db::Database &db, int n);
// Runs one statement as a raw client would and counts the non-null values it
// reads back; the bare work a window's figure is measured against.
qint64 bareRead(db::Database &db, const QString &sql, const QVariantList &binds = {});
// n rows through one prepared statement in one transaction, the values of
// row i from values(i): how the benchmarks fill their tables.
void insertRows(db::Database &db, const QString &sql, int n, const std::function<QVariantList(int)> &values);

// A query of the whole numbers 0 … 10^digits − 1 as column n, for filling
// big tables in one INSERT … SELECT on either engine.
QString numbersSql(int digits);
void printRatio(const QString &what, double oursMs, double bareMs, const QString &unit = {});

// QORVAN_BENCH_FACTORY names a factory made by `qorvan-admin generate`: a
// SQLite file, or a database on the test server. A benchmark that can takes
// its inputs from it instead of building its own fixture, and leaves it as
// it found it.
bool onFactory();
// The generated factory when one is named and the benchmark can take it
// (it says so with takesFactory), else a fresh test database.
class BenchDb {
public:
    explicit BenchDb(bool takesFactory = false);
    ~BenchDb();
    db::Database &db() { return *m_db; }

private:
    std::unique_ptr<test::TestDb> m_test;
    std::unique_ptr<db::Database> m_factory;
    db::Database *m_db = nullptr;
};

} // namespace qorvan::bench
