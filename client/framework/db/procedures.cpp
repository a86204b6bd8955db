/*
 * Keeps a process-wide table of named procedures behind a mutex, and hands out serial numbers from
 * TSysSerial. callProcedure looks up a registered function and runs it on the caller's database
 * and data set. takeSerialBlock and the registered PGetSerial share one upsert statement.
 */
#include "procedures.h"
#include "query.h"

#include <QHash>
#include <QMutex>

namespace qorvan::db {

namespace {

QHash<QString, Procedure> &registry()
{
    // Built on first call, so no registration depends on the order in which globals are
    // initialised.
    static QHash<QString, Procedure> r;
    return r;
}

QMutex &registryLock()
{
    static QMutex m;
    return m;
}

// One statement on both engines: the upsert takes the row lock (PostgreSQL)
// or the write lock (SQLite) and returns the counter after the increment.
const QString &serialSql()
{
    static const QString sql = QStringLiteral(
        "INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES (?, ?)"
        " ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue = TSysSerial.SerialValue + excluded.SerialValue"
        " RETURNING SerialValue");
    return sql;
}

} // namespace

void registerProcedure(const QString &name, Procedure proc)
{
    QMutexLocker lock(&registryLock());
    registry().insert(name.toLower(), std::move(proc));
}

bool hasProcedure(const QString &name)
{
    QMutexLocker lock(&registryLock());
    return registry().contains(name.toLower());
}

void callProcedure(Database &db, const QString &name, const QVariantList &args, DataSet &result)
{
    Procedure proc;
    {
        QMutexLocker lock(&registryLock());
        // The function is copied out under the lock and run after the lock is released, so a
        // procedure may call into the registry without blocking on the non-recursive mutex. An
        // unknown name yields an empty function.
        proc = registry().value(name.toLower());
    }
    if (!proc)
        throw DbError(QStringLiteral("存储过程 %1 不存在。").arg(name));
    proc(db, args, result);
}

qint64 takeSerialBlock(Database &db, const QString &group, int count)
{
    if (group.isEmpty())
        throw DbError(QStringLiteral("SerialGroup不能为空值。"));
    if (count < 1)
        throw DbError(QStringLiteral("序号数量必须大于 0。"));
    Query q(db);
    // The count is both the value inserted for a new group and the increment, so the statement
    // returns the last number of the block.
    q.exec(serialSql(), {group, count});
    if (!q.next())
        throw DbError(QStringLiteral("序号 %1 没有返回值。").arg(group));
    const qint64 last = q.value(0).toLongLong();
    q.close();   // ends the statement, and so its implicit transaction on SQLite
    // Example: with the counter at 10 and a count of 5, the upsert returns 15 and the block is 11
    // to 15. A new group with a count of 5 returns 5, giving 1.
    return last - count + 1;
}

qint64 nextSerial(Database &db, const QString &group)
{
    return takeSerialBlock(db, group, 1);
}

void registerCoreProcedures()
{
    registerProcedure(QStringLiteral("PGetSerial"), [](Database &db, const QVariantList &args, DataSet &result) {
        const QString group = args.value(0).toString();
        const int count = args.size() > 1 ? args[1].toInt() : 1;
        if (group.isEmpty())
            throw DbError(QStringLiteral("SerialGroup不能为空值。"));
        // The result row holds the counter after the increment, which is the block's last number,
        // not its first.
        result.open(db, serialSql(), {group, count});
    });
}

} // namespace qorvan::db
