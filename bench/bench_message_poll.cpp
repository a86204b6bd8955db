// One poll of the main window's timer (the look-up of a user's unread
// senders) as the office grows: from 10 clients and 10,000 messages to 500
// clients and a million. Each scale is measured against the same statement
// run bare; the last line compares a poll at the largest scale with one at
// the smallest, which stays flat when a poll reads only its own rows. A
// generated factory holds no messages: on one the clients are its employees
// and the messages are added beside its data for the run.
#include "benchutil.h"
#include "dataset.h"
#include "dm.h"
#include "messagestore.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

using namespace qorvan;

namespace {

struct Scale {
    int clients, digits;   // 10^digits messages
};

// Our clients and their messages carry these marks: on a generated factory
// they are added for the run, beside its own users, and taken out again.
const QString kMark = QStringLiteral("bench_message_poll");
const QString kContent = QStringLiteral("请安排裁床");

void removeOurs(db::Database &db)
{
    db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE Content = ? AND ToUser IN (SELECT UserCode FROM TSysUser WHERE Remark = ?)"),
            {kContent, kMark});
    db.exec(QStringLiteral("DELETE FROM TSysUser WHERE Remark = ?"), {kMark});
    t.commit();
}

// Every client has three unread messages waiting, from three senders; the
// rest of the table is read history of the whole office, and a few rows name
// codes of users deleted long ago. On a factory the clients are its
// employees (those not users already); the codes of the clients come back.
QStringList fill(db::Database &db, const Scale &s)
{
    removeOurs(db);
    db::Transaction t(db);
    if (bench::onFactory()) {
        db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Remark) SELECT EmployeeCode, EmployeeName, ? FROM TEmployee e"
                               " WHERE NOT EXISTS (SELECT 1 FROM TSysUser u WHERE u.UserCode = e.EmployeeCode)"
                               " ORDER BY EmployeeCode LIMIT ?"),
                {kMark, s.clients});
    } else {
        db.exec(QStringLiteral("DELETE FROM TSysMessageManage"));
        db.exec(QStringLiteral("DELETE FROM TSysUser"));
        db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Remark) SELECT 'u' || CAST(n AS VARCHAR(10)), 'user', ?"
                               " FROM (") + bench::numbersSql(3) + QStringLiteral(") x WHERE n < ?"),
                {kMark, s.clients});
    }
    QStringList codes;
    db::DataSet c;
    c.open(db, QStringLiteral("SELECT UserCode FROM TSysUser WHERE Remark = ? ORDER BY UserCode"), {kMark});
    for (int r = 0; r < c.rowCount(); ++r)
        codes << c.valueAt(r, 0).toString();
    const int clients = int(codes.size());
    // the clients numbered from 0, for the messages to name them by number
    db.exec(QStringLiteral("CREATE TEMPORARY TABLE TBenchClient (K INTEGER NOT NULL PRIMARY KEY, Code VARCHAR(20) NOT NULL)"));
    bench::insertRows(db, QStringLiteral("INSERT INTO TBenchClient (K, Code) VALUES (?, ?)"), clients,
                      [&](int k) { return QVariantList{k, codes[k]}; });
    db.exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed)"
                           " SELECT ?, CASE WHEN x.n % 97 = 5 THEN 'gone' ELSE f.Code END, t.Code, ?, CASE WHEN x.n < ? THEN 0 ELSE 1 END"
                           " FROM (") + bench::numbersSql(s.digits) + QStringLiteral(") x JOIN TBenchClient f ON f.K = (x.n / ?) % ?"
                                                                        " JOIN TBenchClient t ON t.K = x.n % ? ORDER BY x.n"),
            {QStringLiteral("2026-01-01 08:00:00"), kContent, 3 * clients, clients, clients, clients});
    t.commit();
    db.exec(QStringLiteral("DROP TABLE TBenchClient"));
    // statistics for the planner; on PostgreSQL also the visibility map, so
    // that no vacuum of the new rows runs during the measurement
    db.exec(db.dialect().isSQLite() ? QStringLiteral("ANALYZE TSysMessageManage") : QStringLiteral("VACUUM ANALYZE TSysMessageManage"));
    return codes;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    bench::BenchDb t(true);
    db::Database &db = t.db();
    TDM dm(db);
    const Scale scales[] = {{10, 4}, {100, 5}, {500, 6}};
    const int ticks = 300;
    double first = 0, last = 0;
    int lastClients = 0;
    int found = 0;
    for (const Scale &s : scales) {
        const QStringList codes = fill(db, s);
        const auto me = [&](int i) { return codes[(i * 37) % codes.size()]; };
        for (int i = 0; i < ticks; ++i)   // warm: caches and prepared statements
            found += int(UnreadSenders(me(i)).size());
        const double bare = bench::bestMs(5, [&] {
            QSqlQuery q(db.sql());
            q.prepare(QStringLiteral("SELECT FromUser, MIN(TheNum) AS FirstNum FROM TSysMessageManage"
                                     " WHERE ToUser = ? AND Readed = 0 GROUP BY FromUser ORDER BY FirstNum"));
            for (int i = 0; i < ticks; ++i) {
                q.addBindValue(me(i));
                if (!q.exec())
                    qFatal("%s", qPrintable(q.lastError().text()));
                while (q.next())
                    ++found;
            }
        });
        const double ours = bench::bestMs(5, [&] {
            for (int i = 0; i < ticks; ++i)
                found += int(UnreadSenders(me(i)).size());
        });
        int messages = 1;
        for (int k = 0; k < s.digits; ++k)
            messages *= 10;
        bench::printRatio(QStringLiteral("%1 polls, %2 clients, %3 messages (%4 ms a poll)")
                              .arg(ticks)
                              .arg(codes.size())
                              .arg(messages)
                              .arg(QString::number(ours / ticks, 'f', 3)),
                          ours, bare, QStringLiteral("goal at most 1.2"));
        if (first == 0)
            first = ours;
        last = ours;
        lastClients = int(codes.size());
    }
    if (bench::onFactory())
        removeOurs(db);
    QTextStream(stdout) << bench::engineName() << ": a poll at " << lastClients
                        << " clients and 1,000,000 messages against one at 10 and 10,000: ratio "
                        << QString::number(last / first, 'f', 2) << " (goal at most 1.5: flat)\n";
    return found > 0 ? 0 : 1;
}
