#pragma once
#include "db/database.h"
#include "rights.h"

#include <QStringList>

namespace qorvan {

// Windows only administrators may use, whatever the rights tables say.
bool IsAdminWindow(const QString &formClass);
// Administration windows a clerk may open to look at; their commands stay
// refused.
bool IsAdminCommandWindow(const QString &formClass);

// Whether the user may do this in the window (or plug-in library) of this
// name. An administrator may do everything; a stopped or unknown user
// nothing. A window that is a module of TSysModule needs the right in the
// user's rights row of that module; a window no module names is open to all.
bool UserMayUse(db::Database &db, const QString &userCode, const QString &formClass, Right right);
// Makes the rights hook ask the tables for this user from now on.
void InstallUserRights(const QString &userCode);
// Throws db::DbError with the refusal unless the current user may.
void RequireUse(const QString &formClass, Right right, const QString &what);

// ---- user and group administration; each call is one transaction

struct NewUser {
    QString code, name, password, confirm;
    bool isAdmin = false;
    bool stopped = false;
};
// Throws db::DbError with the window's message: "重复用户编号！",
// "用户编号与密码不能为空！", "两次密码输入不一致！". The user gets one rights
// row per module.
void AddUser(db::Database &db, const NewUser &user);
void DeleteUser(db::Database &db, const QString &code);
// Rows outside the rights tables that name the user (messages, log-ins).
bool UserCodeInUse(db::Database &db, const QString &code);
// The attribute window's save: new code, name, stopped and the groups; the
// user's rights are brought into line with each group. A code that rows
// refer to is not renamed: "…已被使用…" is thrown.
void SaveUserAttributes(db::Database &db, const QString &code, const QString &newCode, const QString &name,
                        bool stopped, const QStringList &groups);
QStringList SplitUserGroups(const QString &stored);
QString JoinUserGroups(const QStringList &groups);
// Throws "重复组名！" or "组名不能为空！"; the group gets one rights row per module.
void AddGroup(db::Database &db, const QString &name, const QString &description);
// Grants the user every right the group has in each module (rows missing
// for a module are added); returns the number of rights rows touched.
int AlterUserPurview(db::Database &db, const QString &group, const QString &userCode);
void registerAdminProcedures();

// Changing a password: the old one must be known; wrong guesses are counted
// as at the log-in, and after three the window refuses.
class PasswordChange {
public:
    // The message to show; ok is set when the password was changed.
    QString change(db::Database &db, const QString &code, const QString &oldPwd, const QString &newPwd,
                   const QString &confirm, bool *ok = nullptr, int *focus = nullptr);
    int wrongCount() const { return m_wrong; }
    enum Focus { None, Code, Old, New };

private:
    int m_wrong = 0;
};

} // namespace qorvan
