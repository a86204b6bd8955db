#pragma once
#include "connectioninfo.h"
#include <QString>

namespace qorvan::db {

// The only place that knows which engine it talks to. Everything else writes
// one SQL text for both. Portable forms need no entry here: a / NULLIF(b, 0)
// gives NULL on division by zero on both engines.
class Dialect {
public:
    explicit Dialect(Engine e) : m_engine(e) {}
    Engine engine() const { return m_engine; }
    bool isSQLite() const { return m_engine == Engine::SQLite; }

    // LIKE that ignores letter case on both engines.
    QString like() const;
    // Schema scripts use {{BLOB}}, {{IDENTITY}} (an integer key filled by the
    // database), {{DATETIME}}, {{BIGINT}} and {{MONEY}}; this expands them.
    QString expandScript(const QString &script) const;
    // Date arithmetic over SQL expressions that hold dates.
    QString addDays(const QString &dateExpr, const QString &daysExpr) const;
    QString daysBetween(const QString &fromExpr, const QString &toExpr) const;
    QString weekday(const QString &dateExpr) const;   // 0 = Sunday … 6 = Saturday
    QString now() const;                              // current local date and time

private:
    Engine m_engine;
};

} // namespace qorvan::db
