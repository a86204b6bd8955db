#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace qorvan::db {
class Database;
}

namespace qorvan {

// How large a factory `qorvan-admin generate` makes. The defaults are a large
// factory's year.
struct FactorySize {
    qint64 employees = 5000;
    qint64 styles = 400;
    qint64 orders = 2000;
    qint64 processes = 30;           // per production order, at most 999
    qint64 beds = 20000;             // cutting beds with their bundles
    qint64 pieceWork = 10'000'000;   // registered tickets
    qint64 punches = 7'000'000;      // a year of punch-clock records
    qint64 ledger = 100'000;         // stock-ledger rows

    // Every count times factor, and at least one of each.
    FactorySize scaled(double factor) const;
    // Sets one count from "name=value" (names as in names()); false for an
    // unknown name or a value that is not a positive whole number.
    bool set(const QString &assignment);
    static QStringList names();
    // "employees=5000 styles=400 …": the counts in one line.
    QString describe() const;
};

struct FactoryPlan {
    FactorySize size;
    quint64 seed = 1;   // the same seed and size give the same rows
    int year = 2026;    // the year the work, punches and bills fall in
};

// Called with the phase's name and how much of it is done (0–100).
using GenerateProgress = std::function<void(const QString &phase, int percent)>;

// Fills a database of the current schema with a consistent factory: code
// tables, employees, styles, production orders with their processes, cutting
// beds with sizes, layers and bundles, a ticket for each piece-work row,
// rosters and punches, and approved material bills with their ledger rows.
// Every generated number is taken from the serial counters, so the client
// goes on numbering above them. Refuses a database that already has
// employees, orders or work. Throws db::DbError.
void GenerateFactory(db::Database &db, const FactoryPlan &plan, const GenerateProgress &progress);

} // namespace qorvan
