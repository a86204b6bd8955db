#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace qorvan {

// One row of TSysMessageManage.
struct TMessage {
    qint64 TheNum = 0;
    QDateTime TheDate;
    QString FromUser;
    QString ToUser;
    QString Content;
    bool Readed = false;
};

// The message table on the data module's connection. Every value is bound,
// so a text is stored exactly as typed.
void SendMessage(const QString &fromUser, const QString &toUser, const QString &content);
// TSysUser.Landing; false for a user that does not exist.
bool IsUserLoggedIn(const QString &userCode);
bool HasUnreadMessage(const QString &fromUser, const QString &toUser);
// The oldest unread message from one user to another, marked read.
std::optional<TMessage> TakeNextUnreadMessage(const QString &fromUser, const QString &toUser);
// The newest `count` messages from one user to another, oldest first.
QList<TMessage> LatestMessages(const QString &fromUser, const QString &toUser, int count);
// Today's messages to a user, oldest first, all marked read.
QList<TMessage> TakeTodaysMessages(const QString &toUser);
// Senders with unread messages to a user, the one waiting longest first:
// the main window's poll, one indexed query over that user's unread rows.
QStringList UnreadSenders(const QString &toUser);
void DeleteMessages(const QList<qint64> &theNums);   // one transaction

// "(date)  sender" and the content, a blank line between entries.
QString FormatMessages(const QList<TMessage> &messages);
QString MessageTimeText(const QDateTime &t);

} // namespace qorvan
