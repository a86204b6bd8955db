#pragma once
#include "database.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <vector>

namespace qorvan::db {

// Binding form of a value: dates as ISO text, booleans as 0/1, so that both
// engines store and compare them alike.
QVariant toBindValue(const QVariant &v);

// A forward-only statement with bound values. Values read back are of one
// kind on both engines: dates and date-times as QDate / QDateTime.
class Query {
public:
    explicit Query(Database &db);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;
    Database &database() const { return m_db; }

    // Prepares, binds (positional '?') and runs; throws DbError on failure.
    void exec(const QString &sql, const QVariantList &binds = {});
    bool next() { return m_q->next(); }
    void close();
    bool isActive() const { return m_q->isActive(); }

    int columnCount() const { return int(m_kinds.size()); }
    QString columnName(int i) const;
    int columnIndex(const QString &name) const;      // ignores letter case
    QMetaType::Type columnType(int i) const { return m_kinds[size_t(i)].type; }
    QVariant value(int i) const;
    QVariant value(const QString &name) const;
    int rowsAffected() const { return m_q->numRowsAffected(); }
    int size() const { return m_q->size(); }   // rows of the result, -1 when the engine cannot tell

private:
    struct Kind {
        QMetaType::Type type;
        bool fromText;     // SQLite keeps dates as text: parse on read
    };
    void describe();

    Database &m_db;
    QSqlQuery m_own;
    QSqlQuery *m_q;             // m_own, or a statement of the database's cache
    bool m_cached = false;
    std::vector<Kind> m_kinds;
    QSqlRecord m_record;
};

// Converts an ISO date or date-time text read from SQLite.
QVariant parseStoredDate(const QVariant &v, QMetaType::Type wanted);

} // namespace qorvan::db
