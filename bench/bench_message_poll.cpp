// One poll of the main window's timer (the clean-up of deleted users'
// messages and the look-up of unread senders) against the same three
// statements run bare, over a year's worth of messages of a busy office.
#include "benchutil.h"
#include "dm.h"
#include "messagestore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>

using namespace qorvan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    test::TestDb t;
    db::Database &db = t.db();
    TDM dm(db);
    const int users = 60, messages = 20000;
    {
        db::Transaction tr(db);
        for (int i = 0; i < users; ++i)
            db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES (?, ?)"),
                    {QStringLiteral("u%1").arg(i), QStringLiteral("用户%1").arg(i)});
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed) VALUES (?, ?, ?, ?, ?)"));
        const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
        for (int i = 0; i < messages; ++i) {
            const bool unreadForMe = i >= messages - 3;
            q.addBindValue(start.addSecs(i * 1500).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            q.addBindValue(QStringLiteral("u%1").arg(unreadForMe ? 1 + i % 2 : (i * 7) % users));
            q.addBindValue(unreadForMe ? QStringLiteral("u0") : QStringLiteral("u%1").arg((i * 13 + 1) % users));
            q.addBindValue(QStringLiteral("第 %1 条：请安排 HD26%2 款的裁床。").arg(i).arg(i % 100));
            q.addBindValue(unreadForMe ? 0 : 1);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        }
        tr.commit();
    }
    const QString me = QStringLiteral("u0");
    const int ticks = 200;
    int found = 0;
    const double bare = bench::bestMs(3, [&] {
        for (int i = 0; i < ticks; ++i) {
            QSqlQuery q(db.sql());
            q.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE FromUser NOT IN (SELECT UserCode FROM TSysUser)"));
            q.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE ToUser NOT IN (SELECT UserCode FROM TSysUser)"));
            q.prepare(QStringLiteral("SELECT FromUser, MIN(TheNum) AS FirstNum FROM TSysMessageManage"
                                     " WHERE ToUser = ? AND Readed = 0 GROUP BY FromUser ORDER BY FirstNum"));
            q.addBindValue(me);
            q.exec();
            while (q.next())
                ++found;
        }
    });
    const double ours = bench::bestMs(3, [&] {
        for (int i = 0; i < ticks; ++i) {
            RemoveMessagesOfDeletedUsers();
            found += int(UnreadSenders(me).size());
        }
    });
    bench::printRatio(QStringLiteral("%1 polls over %2 messages (%3 ms a poll)")
                          .arg(ticks)
                          .arg(messages)
                          .arg(QString::number(ours / ticks, 'f', 2)),
                      ours, bare, QStringLiteral("goal at most 1.2"));
    return found > 0 ? 0 : 1;
}
