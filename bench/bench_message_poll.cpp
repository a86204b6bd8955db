// One poll of the main window's timer (the look-up of a user's unread
// senders) as the office grows: from 10 clients and 10,000 messages to 500
// clients and a million. Each scale is measured against the same statement
// run bare; the last line compares a poll at the largest scale with one at
// the smallest, which stays flat when a poll reads only its own rows.
#include "benchutil.h"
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

// Every client has three unread messages waiting, from three senders; the
// rest of the table is read history of the whole office, and a few rows name
// codes of users deleted long ago.
void fill(db::Database &db, const Scale &s)
{
    db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM TSysMessageManage"));
    db.exec(QStringLiteral("DELETE FROM TSysUser"));
    db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) SELECT 'u' || CAST(n AS VARCHAR(10)), 'user'"
                           " FROM (") + bench::numbersSql(3) + QStringLiteral(") x WHERE n < ?"),
            {s.clients});
    const int unread = 3 * s.clients;
    db.exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed)"
                           " SELECT ?,"
                           " CASE WHEN n % 97 = 5 THEN 'gone' ELSE 'u' || CAST((n / ?) % ? AS VARCHAR(10)) END,"
                           " 'u' || CAST(n % ? AS VARCHAR(10)),"
                           " '请安排裁床', CASE WHEN n < ? THEN 0 ELSE 1 END FROM (")
                + bench::numbersSql(s.digits) + QStringLiteral(") x"),
            {QStringLiteral("2026-01-01 08:00:00"), s.clients, s.clients, s.clients, unread});
    t.commit();
    // statistics for the planner; on PostgreSQL also the visibility map, so
    // that no vacuum of the new rows runs during the measurement
    db.exec(db.dialect().isSQLite() ? QStringLiteral("ANALYZE TSysMessageManage") : QStringLiteral("VACUUM ANALYZE TSysMessageManage"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    test::TestDb t;
    db::Database &db = t.db();
    TDM dm(db);
    const Scale scales[] = {{10, 4}, {100, 5}, {500, 6}};
    const int ticks = 300;
    double first = 0, last = 0;
    int found = 0;
    for (const Scale &s : scales) {
        fill(db, s);
        const auto me = [&](int i) { return QStringLiteral("u%1").arg((i * 37) % s.clients); };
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
                              .arg(s.clients)
                              .arg(messages)
                              .arg(QString::number(ours / ticks, 'f', 3)),
                          ours, bare, QStringLiteral("goal at most 1.2"));
        if (first == 0)
            first = ours;
        last = ours;
    }
    QTextStream(stdout) << bench::engineName() << ": a poll at 500 clients and 1,000,000 messages against one at 10 and 10,000: ratio "
                        << QString::number(last / first, 'f', 2) << " (goal at most 1.5: flat)\n";
    return found > 0 ? 0 : 1;
}
