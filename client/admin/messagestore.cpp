/*
 * Reads and writes rows of TSysMessageManage on the data module's shared connection, binding every
 * value. readMessages turns a query's six columns, in kColumns order, into TMessage values for the
 * read functions. The take functions read first, then mark only the rows they are about to return
 * as read, and set Readed on their copies to match. DeleteMessages groups its deletes in one
 * transaction, while every other function runs its statements one by one.
 */
#include "messagestore.h"
#include "db/query.h"
#include "dm.h"

#include <algorithm>

namespace qorvan {

namespace {

db::Database &conn()
{
    return TDM::connection();
}

// readMessages reads these by position, 0 to 5, so a change of order here must be made there too.
const QString kColumns = QStringLiteral("TheNum, TheDate, FromUser, ToUser, Content, Readed");

QList<TMessage> readMessages(const QString &sql, const QVariantList &binds)
{
    db::Query q(conn());
    q.exec(sql, binds);
    QList<TMessage> list;
    while (q.next()) {
        TMessage m;
        m.TheNum = q.value(0).toLongLong();
        m.TheDate = q.value(1).toDateTime();
        m.FromUser = q.value(2).toString();
        m.ToUser = q.value(3).toString();
        m.Content = q.value(4).toString();
        // Any nonzero stored value counts as read.
        m.Readed = q.value(5).toInt() != 0;
        list.append(m);
    }
    return list;
}

} // namespace

void SendMessage(const QString &fromUser, const QString &toUser, const QString &content)
{
    conn().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed)"
                               " VALUES (?, ?, ?, ?, 0)"),
                {QDateTime::currentDateTime(), fromUser, toUser, content});
}

bool IsUserLoggedIn(const QString &userCode)
{
    return conn().scalar(QStringLiteral("SELECT Landing FROM TSysUser WHERE UserCode = ?"), {userCode}).toInt() != 0;
}

bool HasUnreadMessage(const QString &fromUser, const QString &toUser)
{
    // Any matching row makes the scalar valid, and no row leaves it invalid; LIMIT 1 stops the
    // search at the first unread row.
    return conn()
        .scalar(QStringLiteral("SELECT TheNum FROM TSysMessageManage WHERE FromUser = ? AND ToUser = ? AND Readed = 0"
                               " LIMIT 1"),
                {fromUser, toUser})
        .isValid();
}

std::optional<TMessage> TakeNextUnreadMessage(const QString &fromUser, const QString &toUser)
{
    // the oldest first: an unordered "first row" may skip messages
    const QList<TMessage> one = readMessages(
        QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM TSysMessageManage WHERE FromUser = ? AND ToUser = ? AND Readed = 0"
                             " ORDER BY TheNum LIMIT 1"),
        {fromUser, toUser});
    if (one.isEmpty())
        return std::nullopt;
    // The update names this one TheNum, so later unread rows stay unread for the next call.
    conn().exec(QStringLiteral("UPDATE TSysMessageManage SET Readed = 1 WHERE TheNum = ?"), {one.first().TheNum});
    TMessage m = one.first();
    m.Readed = true;
    return m;
}

QList<TMessage> LatestMessages(const QString &fromUser, const QString &toUser, int count)
{
    QList<TMessage> list = readMessages(
        QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM TSysMessageManage WHERE FromUser = ? AND ToUser = ? ORDER BY TheNum DESC LIMIT ?"),
        {fromUser, toUser, count});
    // The query takes the newest rows, newest first, and the reverse turns them oldest first. For
    // example, with TheNum 7, 8 and 9 and count 2, the rows come back as 9, 8 and are returned as
    // 8, 9.
    std::reverse(list.begin(), list.end());
    return list;
}

QList<TMessage> TakeTodaysMessages(const QString &toUser)
{
    // Today is bound as a date, so TheDate is compared against the current date rather than a
    // moment within it.
    const QDate today = QDate::currentDate();
    QList<TMessage> list = readMessages(
        QStringLiteral("SELECT ") + kColumns
            + QStringLiteral(" FROM TSysMessageManage WHERE TheDate >= ? AND ToUser = ? ORDER BY TheNum"),
        {today, toUser});
    // Nothing shown means nothing to mark, so no update runs.
    if (list.isEmpty())
        return list;
    // only what was shown: a message arriving meanwhile stays unread
    conn().exec(QStringLiteral("UPDATE TSysMessageManage SET Readed = 1"
                               " WHERE TheDate >= ? AND ToUser = ? AND Readed = 0 AND TheNum <= ?"),
                {today, toUser, list.last().TheNum});
    // The copies match what the update wrote.
    for (TMessage &m : list)
        m.Readed = true;
    return list;
}

QStringList UnreadSenders(const QString &toUser)
{
    // Grouping by sender with MIN(TheNum) orders senders by their oldest unread row. For example,
    // A with unread 5 and 9 and B with 7 gives A, then B.
    db::Query q(conn());
    q.exec(QStringLiteral("SELECT FromUser, MIN(TheNum) AS FirstNum FROM TSysMessageManage"
                          " WHERE ToUser = ? AND Readed = 0 GROUP BY FromUser ORDER BY FirstNum"),
           {toUser});
    QStringList senders;
    while (q.next())
        senders << q.value(0).toString();
    return senders;
}

void DeleteMessages(const QList<qint64> &theNums)
{
    db::Database &db = conn();
    // The deletes share one transaction that is committed after the loop, and an empty list
    // commits without deleting anything.
    db::Transaction t(db);
    for (qint64 n : theNums)
        db.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE TheNum = ?"), {n});
    t.commit();
}

QString MessageTimeText(const QDateTime &t)
{
    // Zero-padded 24-hour time, so texts of the same day sort by time.
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString FormatMessages(const QList<TMessage> &messages)
{
    QStringList entries;
    for (const TMessage &m : messages)
        entries << QStringLiteral("(") + MessageTimeText(m.TheDate) + QStringLiteral(")  ") + m.FromUser
                       + QLatin1Char('\n') + m.Content;
    return entries.join(QStringLiteral("\n\n"));
}

} // namespace qorvan
