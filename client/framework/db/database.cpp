/*
 * Wraps one named Qt SQL connection to SQLite or PostgreSQL. exec and scalar run single statements
 * through Query. begin, commit and rollback keep a nesting depth, so only the outermost calls
 * issue BEGIN, COMMIT or ROLLBACK; hooks from onCommit and onRollback run once that outermost call
 * ends. Prepared statements are cached by text and lent to one user at a time, and table
 * descriptions are cached by lower-case name. A borrowed Database uses a connection it neither
 * opens nor closes.
 */
#include "database.h"
#include "query.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvan::db {

int TableInfo::indexOf(const QString &column) const
{
    // Case-insensitive; returns the first matching position, or -1.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ColumnInfo *TableInfo::column(const QString &name) const
{
    const int i = indexOf(name);
    // The pointer refers into columns and stays valid only while this TableInfo is unchanged.
    return i < 0 ? nullptr : &columns[i];
}

Database::Database(const ConnectionInfo &info) : Database(info, Options{}) {}

Database::Database(const ConnectionInfo &info, const Options &options)
    : m_info(info), m_dialect(info.engine)
{
    // The atomic counter gives each unnamed connection its own name (qorvan-0, qorvan-1, …), even
    // when Databases are made on several threads.
    static QAtomicInt counter;
    m_name = options.connectionName.isEmpty()
                 ? QStringLiteral("qorvan-%1").arg(counter.fetchAndAddRelaxed(1))
                 : options.connectionName;
    open(options);
}

// Opens nothing. m_borrowed keeps the destructor from closing or removing the connection, and
// keeps reconnect from running.
Database::Database(const ConnectionInfo &info, const QString &borrowedName)
    : m_info(info), m_dialect(info.engine), m_name(borrowedName), m_borrowed(true)
{
}

std::unique_ptr<Database> Database::borrow(const QString &connectionName)
{
    if (!QSqlDatabase::contains(connectionName))
        throw DbError(QStringLiteral("数据库连接 %1 不存在。").arg(connectionName));
    const QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    ConnectionInfo info;
    // Rebuilds the connection details from the driver's settings. The password is not copied.
    if (db.driverName() == QLatin1String("QSQLITE")) {
        info.engine = Engine::SQLite;
        info.dataSource = db.databaseName();
    } else if (db.driverName() == QLatin1String("QPSQL")) {
        info.engine = Engine::PostgreSQL;
        info.dataSource = db.hostName() + QLatin1Char(':') + QString::number(db.port());
        info.catalog = db.databaseName();
        info.user = db.userName();
    } else {
        throw DbError(QStringLiteral("不支持的数据库驱动 %1。").arg(db.driverName()));
    }
    return std::unique_ptr<Database>(new Database(info, connectionName));
}

Database::~Database()
{
    // Cached statements are released before the connection they use is closed.
    m_statements.clear();
    if (m_borrowed)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            // A depth above zero means a transaction is still open, so it is rolled back before
            // closing.
            if (m_depth > 0)
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }
    // The inner block ends the local QSqlDatabase handle first, because Qt's removeDatabase
    // expects no handle to the connection to remain.
    QSqlDatabase::removeDatabase(m_name);
}

void Database::open(const Options &options)
{
    m_options = options;
    QSqlDatabase db;
    if (m_info.engine == Engine::SQLite) {
        // Without createIfMissing, a missing file is an error. Otherwise the file is created here
        // with restricted permissions before SQLite opens it.
        if (!options.createIfMissing && !QFileInfo::exists(m_info.dataSource))
            throw DbError(QStringLiteral("数据库连接失败：数据库文件 %1 不存在。").arg(m_info.dataSource));
        if (!QFileInfo::exists(m_info.dataSource))
            createSqliteFile(options.fileGroup);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(m_info.dataSource);
        // several workstations' processes on one file wait for each other
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.connectTimeoutSec * 1000));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(m_info.host());
        db.setPort(m_info.port());
        db.setDatabaseName(m_info.catalog);
        if (!m_info.user.isEmpty())
            db.setUserName(m_info.user);
        if (!m_info.password.isEmpty())
            db.setPassword(m_info.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=qorvan").arg(options.connectTimeoutSec));
    }
    if (!db.isValid())
        throw DbError(QStringLiteral("数据库驱动不可用：%1").arg(db.lastError().text()));
    if (!db.open())
        throw DbError(QStringLiteral("数据库连接失败：%1").arg(db.lastError().text()));
    if (m_info.engine == Engine::SQLite) {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        // big postings touch far more pages than the default 2 MB cache holds
        exec(QStringLiteral("PRAGMA cache_size=-65536"));
        scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));   // opens the WAL and shared memory
        // Runs after the query above, so the -wal and -shm files exist and can be given the
        // database file's group and mode.
        shareSqliteSideFiles();
    } else {
        exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // a hung statement must not freeze the client for good
        scalar(QStringLiteral("SELECT set_config('statement_timeout', ?, false)"),
               {QString::number(options.statementTimeoutMs)});
    }
}

// The file holds password hashes and all business data: nobody but the
// owner, or the named group, may read it.
void Database::createSqliteFile(const QString &group)
{
    // gid_t(-1) tells fchown to leave the group unchanged; it is used when no group is named.
    gid_t gid = gid_t(-1);
    if (!group.isEmpty()) {
        const struct group *g = ::getgrnam(group.toLocal8Bit().constData());
        if (!g)
            throw DbError(QStringLiteral("用户组 %1 不存在。").arg(group));
        gid = g->gr_gid;
    }
    // 0600 when there is no group, 0660 when the named group may share the file.
    const mode_t mode = group.isEmpty() ? 0600 : 0660;
    const QByteArray path = QFile::encodeName(m_info.dataSource);
    // O_EXCL makes the call fail rather than open a file that already exists, so an existing
    // database is never touched here.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        if (errno == EEXIST)
            return;   // another process was quicker; SQLite opens it as it is
        throw DbError(QStringLiteral("无法创建数据库文件 %1：%2").arg(m_info.dataSource, QString::fromLocal8Bit(strerror(errno))));
    }
    // the umask must not widen or narrow what was asked for
    const bool ok = ::fchmod(fd, mode) == 0 && (gid == gid_t(-1) || ::fchown(fd, uid_t(-1), gid) == 0);
    // errno is saved before close can overwrite it.
    const int err = errno;
    ::close(fd);
    if (!ok) {
        ::unlink(path.constData());
        throw DbError(QStringLiteral("无法设置数据库文件 %1 的权限：%2").arg(m_info.dataSource, QString::fromLocal8Bit(strerror(err))));
    }
}

// SQLite gives a new WAL and shared-memory file the database file's mode;
// their group is the creating process's, so a shared file's side files are
// handed to the database file's group.
void Database::shareSqliteSideFiles()
{
    struct stat dbStat {};
    if (::stat(QFile::encodeName(m_info.dataSource).constData(), &dbStat) != 0)
        return;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QByteArray side = QFile::encodeName(m_info.dataSource) + suffix;
        struct stat st {};
        // lstat does not follow links. Only regular files owned by this process's effective user
        // are adjusted; anything else is skipped.
        if (::lstat(side.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // If the group cannot be changed, the mode of that file is left alone as well.
        if (st.st_gid != dbStat.st_gid && ::chown(side.constData(), uid_t(-1), dbStat.st_gid) != 0)
            continue;
        if ((st.st_mode & 0777) != (dbStat.st_mode & 0777))
            ::chmod(side.constData(), dbStat.st_mode & 0777);
    }
}

int Database::exec(const QString &sql, const QVariantList &binds)
{
    Query q(*this);
    q.exec(sql, binds);
    // rowsAffected is read before close resets the query.
    const int n = q.rowsAffected();
    q.close();
    return n;
}

QVariant Database::scalar(const QString &sql, const QVariantList &binds)
{
    Query q(*this);
    q.exec(sql, binds);
    // First column of the first row, or a null QVariant when there are no rows.
    return q.next() ? q.value(0) : QVariant();
}

void Database::begin()
{
    // Only the outermost begin sends BEGIN. On SQLite, BEGIN IMMEDIATE takes the write lock at
    // once. If it fails, the depth goes back to zero, so no transaction is counted as open.
    if (m_depth++ > 0)
        return;
    m_rollbackOnly = false;
    try {
        exec(m_dialect.isSQLite() ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    } catch (...) {
        m_depth = 0;
        throw;
    }
}

void Database::commit()
{
    if (m_depth <= 0)
        throw DbError(QStringLiteral("没有打开的事务。"));
    // Inner commits only decrease the depth.
    if (--m_depth > 0)
        return;
    // An inner rollback dooms the whole transaction. For begin, begin, rollback, commit, the final
    // commit rolls back, runs the rollback hooks and throws.
    if (m_rollbackOnly) {
        QSqlQuery(sql()).exec(QStringLiteral("ROLLBACK"));
        forgetSchema();
        finish(false);
        throw DbError(QStringLiteral("事务中的一步已失败，全部撤销。"));
    }
    try {
        exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // a failed COMMIT leaves PostgreSQL in an aborted block
        QSqlQuery(sql()).exec(QStringLiteral("ROLLBACK"));
        finish(false);
        throw;
    }
    finish(true);
}

void Database::rollback()
{
    if (m_depth <= 0)
        return;
    // An inner rollback only marks the transaction; the outermost commit or rollback ends it.
    if (--m_depth > 0) {
        m_rollbackOnly = true;   // an inner failure dooms the whole transaction
        return;
    }
    QSqlQuery(sql()).exec(QStringLiteral("ROLLBACK"));
    // cached schema may describe tables the rollback removed
    forgetSchema();
    finish(false);
}

void Database::onCommit(std::function<void()> f)
{
    // Outside a transaction the hook runs at once.
    if (m_depth == 0)
        f();
    else
        m_commitHooks.push_back(std::move(f));
}

void Database::onRollback(std::function<void()> f)
{
    // Outside a transaction a rollback hook is dropped, because there is nothing to roll back.
    if (m_depth > 0)
        m_rollbackHooks.push_back(std::move(f));
}

void Database::finish(bool committed)
{
    // taken first: a hook may open the next transaction
    auto hooks = std::move(committed ? m_commitHooks : m_rollbackHooks);
    // Both lists are emptied, so the hooks of the kind that did not happen are thrown away.
    m_commitHooks.clear();
    m_rollbackHooks.clear();
    for (auto &h : hooks)
        h();
}

QSqlQuery *Database::acquireStatement(const QString &text)
{
    auto it = m_statements.find(text);
    if (it == m_statements.end()) {
        // At 128 entries the idle statements are dropped. Lent ones stay, because their callers
        // still hold the pointers.
        if (m_statements.size() >= 128) {
            // a bounded cache: drop the idle ones and start again
            std::erase_if(m_statements, [](const auto &kv) { return !kv.second.inUse; });
        }
        auto q = std::make_unique<QSqlQuery>(sql());
        q->setForwardOnly(true);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->prepare(text))
            return nullptr;   // the caller prepares its own and reports the error
        it = m_statements.emplace(text, Statement{std::move(q), false}).first;
    }
    // A statement already lent out yields nullptr, so two callers never share one QSqlQuery.
    if (it->second.inUse)
        return nullptr;
    it->second.inUse = true;
    return it->second.query.get();
}

void Database::releaseStatement(QSqlQuery *q)
{
    // Linear search by pointer; a pointer that is not in the cache is ignored.
    for (auto &kv : m_statements)
        if (kv.second.query.get() == q) {
            kv.second.inUse = false;
            return;
        }
}

void Database::reconnect()
{
    if (m_borrowed)
        throw DbError(QStringLiteral("借用的数据库连接不能重新连接。"));
    // Open transaction state, hooks and both caches are discarded before the connection is rebuilt
    // with the saved options.
    m_statements.clear();
    m_tables.clear();
    m_depth = 0;
    m_rollbackOnly = false;
    m_commitHooks.clear();
    m_rollbackHooks.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    Options o = m_options;
    o.createIfMissing = false;   // the file must be there again, never made anew
    open(o);
}

void Database::forgetSchema()
{
    m_tables.clear();
    // plans prepared against the old schema may no longer fit it
    std::erase_if(m_statements, [](const auto &kv) { return !kv.second.inUse; });
}

bool Database::hasTable(const QString &table)
{
    // Only tables already described through tableInfo are answered from the cache; any other name
    // queries the catalogue each time.
    if (m_tables.contains(table.toLower()))
        return true;
    if (m_dialect.isSQLite())
        return scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table','view') AND lower(name) = lower(?)"),
                      {table}).toInt() > 0;
    // the catalogue directly: information_schema's views cost milliseconds to plan
    return scalar(QStringLiteral("SELECT COUNT(*) FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace"
                                 " WHERE n.nspname = current_schema() AND c.relname = lower(?) AND c.relkind IN ('r', 'v', 'p', 'm')"),
                  {table}).toInt() > 0;
}

const TableInfo &Database::tableInfo(const QString &table)
{
    // The lower-case key lets "TBill" and "tbill" share one cache entry.
    const QString key = table.toLower();
    auto it = m_tables.find(key);
    if (it == m_tables.end())
        it = m_tables.insert(key, loadTableInfo(table));
    return *it;
}

TableInfo Database::loadTableInfo(const QString &table)
{
    TableInfo info;
    info.name = table;
    if (m_dialect.isSQLite()) {
        Query q(*this);
        q.exec(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString().toLower();
            c.notNull = q.value(2).toInt() != 0;
            c.hasDefault = !q.value(3).isNull();
            c.primaryKey = q.value(4).toInt() != 0;
            // The width is taken only for char and text types: "varchar(20)" has '(' at 7 and ')'
            // at 10, so mid(8, 2) gives 20.
            const int open = c.type.indexOf(QLatin1Char('('));
            if (open > 0 && (c.type.contains(QLatin1String("char")) || c.type.contains(QLatin1String("text"))))
                c.width = c.type.mid(open + 1, c.type.indexOf(QLatin1Char(')')) - open - 1).toInt();
            info.columns.append(c);
        }
    } else {
        Query q(*this);
        q.exec(QStringLiteral(
                   "SELECT c.column_name, c.data_type, c.character_maximum_length, c.is_nullable, c.column_default,"
                   " c.is_identity,"
                   " EXISTS (SELECT 1 FROM information_schema.table_constraints t"
                   "   JOIN information_schema.key_column_usage k ON k.constraint_name = t.constraint_name"
                   "    AND k.table_schema = t.table_schema AND k.table_name = t.table_name"
                   "  WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema"
                   "    AND t.table_name = c.table_name AND k.column_name = c.column_name)"
                   " FROM information_schema.columns c"
                   " WHERE c.table_schema = current_schema() AND c.table_name = lower(?)"
                   " ORDER BY c.ordinal_position"),
               {table});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString().toLower();
            c.width = q.value(2).isNull() ? 0 : q.value(2).toInt();
            c.notNull = q.value(3).toString() == QLatin1String("NO");
            // Identity columns count as having a default even though column_default is null for
            // them.
            c.hasDefault = !q.value(4).isNull() || q.value(5).toString() == QLatin1String("YES");
            c.primaryKey = q.value(6).toBool();
            info.columns.append(c);
        }
    }
    // A table with no columns is treated as missing.
    if (info.columns.isEmpty())
        throw DbError(QStringLiteral("数据表 %1 不存在。").arg(table));
    return info;
}

Transaction::~Transaction()
{
    // Without a commit, leaving the scope rolls back.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit()
{
    // m_done is set first, so a commit that throws is not followed by a second rollback from the
    // destructor.
    m_done = true;
    m_db.commit();
}

} // namespace qorvan::db
