#pragma once
#include "connectioninfo.h"
#include "dialect.h"
#include "error.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>
#include <unordered_map>

namespace qorvan::db {

struct ColumnInfo {
    QString name;         // as the engine spells it (PostgreSQL: lower case)
    QString type;         // declared type, lower case
    int width = 0;        // characters for string columns, 0 = no limit
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
};

struct TableInfo {
    QString name;
    QList<ColumnInfo> columns;
    int indexOf(const QString &column) const;   // ignores letter case; -1 when absent
    const ColumnInfo *column(const QString &name) const;
};

// One open connection. Not copyable; owns its Qt connection name.
class Database {
public:
    struct Options {
        bool createIfMissing = false;   // SQLite only: the admin command creates files
        QString connectionName;         // empty: a unique one is made
        int connectTimeoutSec = 30;     // waiting for the server, or for another process's lock
        int statementTimeoutMs = 60000; // PostgreSQL: a statement running longer is cancelled; 0: never
        // SQLite, a new file: owner-only (0600), or shared with this group
        // (0660). Its WAL and shared-memory files take the same mode.
        QString fileGroup;
    };
    explicit Database(const ConnectionInfo &info);
    Database(const ConnectionInfo &info, const Options &options);
    // Wraps a connection another module opened (by its Qt connection name);
    // it is left open when this object goes. Throws DbError for an unknown
    // name or driver.
    static std::unique_ptr<Database> borrow(const QString &connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QSqlDatabase sql() const { return QSqlDatabase::database(m_name, false); }
    const QString &connectionName() const { return m_name; }
    const ConnectionInfo &info() const { return m_info; }
    Engine engine() const { return m_info.engine; }
    const Dialect &dialect() const { return m_dialect; }

    // Runs one statement with bound values; returns the rows it changed.
    int exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantList &binds = {});

    // Transactions nest: only the outermost begin/commit reach the database.
    // SQLite write transactions start IMMEDIATE so that other processes wait.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    // Work that must wait for the fate of the outermost transaction: after
    // its COMMIT succeeded, or after it was rolled back (a failed COMMIT
    // counts as a rollback). Outside a transaction onCommit runs at once and
    // onRollback never. Callbacks run in the order given; a callback must
    // not throw.
    void onCommit(std::function<void()> f);
    void onRollback(std::function<void()> f);

    // Prepared statements kept per SQL text, so that a hot path prepares once
    // (one round trip on PostgreSQL instead of three). A statement in use is
    // not handed out twice: the caller then prepares its own.
    QSqlQuery *acquireStatement(const QString &sql);
    void releaseStatement(QSqlQuery *q);

    // Closes the connection and opens it again with the same settings (after
    // the database under it was replaced); statements and schema are
    // forgotten, an open transaction is lost.
    void reconnect();

    bool hasTable(const QString &table);
    // The live schema of a table, cached; throws DbError for an unknown table.
    const TableInfo &tableInfo(const QString &table);
    void forgetSchema();

private:
    Database(const ConnectionInfo &info, const QString &borrowedName);
    void open(const Options &options);
    void createSqliteFile(const QString &group);
    void shareSqliteSideFiles();
    TableInfo loadTableInfo(const QString &table);

    ConnectionInfo m_info;
    Options m_options;
    Dialect m_dialect;
    QString m_name;
    bool m_borrowed = false;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::vector<std::function<void()>> m_commitHooks, m_rollbackHooks;
    void finish(bool committed);
    QHash<QString, TableInfo> m_tables;
    struct Statement {
        std::unique_ptr<QSqlQuery> query;
        bool inUse = false;
    };
    std::unordered_map<QString, Statement> m_statements;
};

// Scope guard: commits on commit(), rolls back when left by an exception.
class Transaction {
public:
    explicit Transaction(Database &db) : m_db(db) { m_db.begin(); }
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};

} // namespace qorvan::db
