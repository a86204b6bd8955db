/*
 * Keeps the database's log-in record in step with the client: a log-in sets the user's Landing
 * flag and adds an operation-log row, and a log-out clears the flag and stamps the exit time on
 * that user's newest row.
 */
#include "session.h"
#include "dm.h"

#include <QDateTime>

namespace qorvan {

void RecordLogin(const QString &userCode)
{
    db::Database &db = TDM::connection();
    // Both statements share one transaction; commit is reached only when both have run, so the
    // flag and the log row change together.
    db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE TSysUser SET Landing = 1 WHERE UserCode = ?"), {userCode});
    db.exec(QStringLiteral("INSERT INTO TSysOperationLog (UserCode, LandTime) VALUES (?, ?)"),
            {userCode, QDateTime::currentDateTime()});
    t.commit();
}

void RecordLogout(const QString &userCode)
{
    db::Database &db = TDM::connection();
    db::Transaction t(db);
    db.exec(QStringLiteral("UPDATE TSysUser SET Landing = 0 WHERE UserCode = ?"), {userCode});
    // only this user's newest row: another user's log-in in the same second
    // must keep its open row
    db.exec(QStringLiteral("UPDATE TSysOperationLog SET ExitTime = ? WHERE LogId = ("
                           "SELECT LogId FROM TSysOperationLog WHERE UserCode = ?"
                           " ORDER BY LandTime DESC, LogId DESC LIMIT 1)"),
            {QDateTime::currentDateTime(), userCode});
    t.commit();
}

} // namespace qorvan
