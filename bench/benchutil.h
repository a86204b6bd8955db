#pragma once
#include "testdb.h"

#include <QElapsedTimer>
#include <functional>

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

} // namespace qorvan::bench
