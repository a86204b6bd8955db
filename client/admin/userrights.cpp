/*
 * Checks window rights and carries out user, group and password administration against the
 * TSysUser, TSysUserPurview, TUserGroup, TUserGroupPurview and TSysModule tables. UserMayUse
 * decides one right through a fixed order of tests. InstallUserRights hands it to the rights hook
 * as a closure over the logged-in code. Each administration call first asks that same hook through
 * RequireUse, then does its writes inside one db::Transaction that is committed last. Adding a
 * user or group creates one rights row per module, and AlterUserPurview raises a user's rights to
 * a group's; it is also registered as a procedure callable by name. PasswordChange keeps its own
 * count of wrong old passwords.
 */
#include "userrights.h"
#include "db/error.h"
#include "db/procedures.h"
#include "dm.h"
#include "passwords.h"

#include <QSet>
#include <QSqlDatabase>

namespace qorvan {

namespace {

// A function-local static, built on the first call and then shared by every caller.
const QSet<QString> &adminWindows()
{
    static const QSet<QString> s{
        QStringLiteral("TSysUserForm"),     QStringLiteral("TAllUserForm"),       QStringLiteral("TUserAttribForm"),
        QStringLiteral("TGroupAttribForm"), QStringLiteral("TAddNewGroupForm"),   QStringLiteral("TSysModuleForm"),
        QStringLiteral("TSysMenuForm"),     QStringLiteral("TSysDataMaintenance"), QStringLiteral("TPrItemForm"),
        QStringLiteral("TPrItemEditForm"),
    };
    return s;
}

// Maps a Right to its column in the rights view. The final return is reached only for a value
// outside the enum and falls back to the browse column.
const char *rightColumn(Right r)
{
    switch (r) {
    case Right::Browse: return "PurviewBrow";
    case Right::AddNew: return "PurviewAddNew";
    case Right::Alter: return "PurviewAlter";
    case Right::Delete: return "PurviewDel";
    case Right::Print: return "PurviewPrint";
    case Right::Check: return "PurviewCheck";
    }
    return "PurviewBrow";
}

// Six names in the order AlterUserPurview builds its SET clause; that function binds the group
// name once per name, so the two must stay the same length.
const char *const kRightColumns = "PurviewBrow, PurviewAddNew, PurviewDel, PurviewAlter, PurviewPrint, PurviewCheck";

// Columns that name a user in rows the rights tables do not own.
const QSet<QString> &userColumns()
{
    // Lower-case, because UserCodeInUse lowers each column name before looking it up here.
    static const QSet<QString> s{QStringLiteral("usercode"), QStringLiteral("fromuser"), QStringLiteral("touser"),
                                 QStringLiteral("checker"),  QStringLiteral("maker"),    QStringLiteral("operator")};
    return s;
}

} // namespace

bool IsAdminWindow(const QString &formClass)
{
    return adminWindows().contains(formClass);
}

bool IsAdminCommandWindow(const QString &formClass)
{
    return formClass == QLatin1String("TAddNewUserForm") || formClass == QLatin1String("TDelUserForm");
}

// The order matters. An unknown or stopped user is refused before the administrator test, so even
// a stopped administrator gets nothing. Non-administrators never get admin windows and get only
// Browse in command windows. A window that no module names is open to all. Otherwise a count over
// every module naming the window decides: with two modules, PurviewDel 0 in one and 1 in the
// other, the count is 1 and Delete is granted.
bool UserMayUse(db::Database &db, const QString &userCode, const QString &formClass, Right right)
{
    db::DataSet user;
    user.open(db, QStringLiteral("SELECT IsAdmin, Stopped FROM TSysUser WHERE UserCode = ?"), {userCode});
    if (user.isEmpty() || user.value(QStringLiteral("Stopped")).toInt() != 0)
        return false;
    if (user.value(QStringLiteral("IsAdmin")).toInt() != 0)
        return true;
    if (IsAdminWindow(formClass))
        return false;
    if (IsAdminCommandWindow(formClass))
        return right == Right::Browse;
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysModule WHERE UnitName = ?"), {formClass}).toInt() == 0)
        return true;
    // several modules may open one window: any of them grants
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM VWUserPurview WHERE UserCode = ? AND UnitName = ? AND %1 <> 0")
                            .arg(QLatin1String(rightColumn(right)));
    return db.scalar(sql, {userCode, formClass}).toInt() > 0;
}

void InstallUserRights(const QString &userCode)
{
    // The code is captured by value, so the hook keeps asking for this user until another
    // InstallUserRights replaces it.
    SetRightsCheck([userCode](const QString &formClass, Right right) {
        try {
            return UserMayUse(TDM::connection(), userCode, formClass, right);
        } catch (const db::DbError &) {
            return false;   // no answer from the database is no right
        }
    });
}

void RequireUse(const QString &formClass, Right right, const QString &what)
{
    // Goes through whatever hook is currently installed, so before InstallUserRights the answer
    // comes from that hook's default.
    if (!MayUse(formClass, right))
        throw db::DbError(RefusedText(what));
}

// ------------------------------------------------------------------ users

void AddUser(db::Database &db, const NewUser &u)
{
    // The refusal comes before any query or write.
    RequireUse(QStringLiteral("TAddNewUserForm"), Right::AddNew, QStringLiteral("添加新操作员"));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = ?"), {u.code}).toInt() > 0)
        throw db::DbError(QStringLiteral("重复用户编号！"));
    // Refused only when both passwords are empty; with just one empty, the mismatch test below
    // reports it instead.
    if (u.code.isEmpty() || (u.password.isEmpty() && u.confirm.isEmpty()))
        throw db::DbError(QStringLiteral("用户编号与密码不能为空！"));
    if (u.password != u.confirm)
        throw db::DbError(QStringLiteral("两次密码输入不一致！"));
    const QString hash = hashPassword(u.password);
    db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd, IsAdmin, Stopped) VALUES (?, ?, ?, ?, ?)"),
            {u.code, u.name, hash, u.isAdmin ? 1 : 0, u.stopped ? 1 : 0});
    // Gives the new user one rights row for every module in TSysModule; ModuleID is cast to text
    // to match the rights row's key.
    db.exec(QStringLiteral("INSERT INTO TSysUserPurview (UserCode, ModuleID) "
                           "SELECT ?, CAST(ModuleID AS VARCHAR(50)) FROM TSysModule"),
            {u.code});
    // The user row and its rights rows become final together only here.
    t.commit();
}

void DeleteUser(db::Database &db, const QString &code)
{
    RequireUse(QStringLiteral("TDelUserForm"), Right::Delete, QStringLiteral("删除操作员"));
    db::Transaction t(db);
    // Rights rows and messages are removed before the user row, all in the one transaction.
    db.exec(QStringLiteral("DELETE FROM TSysUserPurview WHERE UserCode = ?"), {code});
    // the messages go with the user, both ways: nobody reads or answers them
    // any more, and a new user given the code later must not inherit them
    db.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE ToUser = ?"), {code});
    db.exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE FromUser = ?"), {code});
    db.exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode = ?"), {code});
    t.commit();
}

bool UserCodeInUse(db::Database &db, const QString &code)
{
    // The rights tables and view are skipped: DeleteUser and SaveUserAttributes handle them
    // themselves. Names are compared lower-cased, so the schema's letter case does not matter.
    static const QSet<QString> own{QStringLiteral("tsysuser"), QStringLiteral("tsysuserpurview"),
                                   QStringLiteral("vwuserpurview")};
    // table and column names come from the live schema, the code is bound
    for (const QString &table : db.sql().tables(QSql::Tables)) {
        if (own.contains(table.toLower()))
            continue;
        for (const db::ColumnInfo &c : db.tableInfo(table).columns) {
            if (!userColumns().contains(c.name.toLower()))
                continue;
            // One count per matching column, such as a column "Operator" in any table; the first
            // hit returns at once without scanning the rest.
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, c.name);
            if (db.scalar(sql, {code}).toInt() > 0)
                return true;
        }
    }
    return false;
}

QStringList SplitUserGroups(const QString &stored)
{
    // Empty pieces are dropped, so the trailing '@' that JoinUserGroups writes yields no empty
    // group: "A@B@" gives A and B.
    return stored.split(QLatin1Char('@'), Qt::SkipEmptyParts);
}

QString JoinUserGroups(const QStringList &groups)
{
    // Every name is followed by '@': A and B give "A@B@", and an empty list gives an empty string.
    QString s;
    for (const QString &g : groups)
        s += g + QLatin1Char('@');
    return s;
}

void SaveUserAttributes(db::Database &db, const QString &code, const QString &newCode, const QString &name,
                        bool stopped, const QStringList &groups)
{
    RequireUse(QStringLiteral("TUserAttribForm"), Right::Alter, QStringLiteral("用户属性"));
    if (newCode.isEmpty())
        throw db::DbError(QStringLiteral("用户编号不能为空！"));
    // Only a real change of code runs the duplicate and in-use checks; saving under the same code
    // skips both.
    const bool renamed = newCode != code;
    if (renamed) {
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = ?"), {newCode}).toInt() > 0)
            throw db::DbError(QStringLiteral("重复用户编号！"));
        if (UserCodeInUse(db, code))
            throw db::DbError(QStringLiteral("用户编号“%1”已被使用，不能修改；请添加新操作员。").arg(code));
    }
    db::Transaction t(db);
    const int n = db.exec(QStringLiteral("UPDATE TSysUser SET UserCode = ?, UserName = ?, UserGroup = ?, Stopped = ? "
                                         "WHERE UserCode = ?"),
                          {newCode, name, JoinUserGroups(groups), stopped ? 1 : 0, code});
    // No row matched the old code, so the user no longer exists.
    if (n == 0)
        throw db::DbError(QStringLiteral("对不起，无此用户"));
    if (renamed)
        db.exec(QStringLiteral("UPDATE TSysUserPurview SET UserCode = ? WHERE UserCode = ?"), {newCode, code});
    // Runs under the new code, after the rename above. AlterUserPurview only raises rights, so
    // leaving a group takes no right away.
    for (const QString &g : groups)
        AlterUserPurview(db, g, newCode);
    t.commit();
}

void AddGroup(db::Database &db, const QString &name, const QString &description)
{
    RequireUse(QStringLiteral("TAddNewGroupForm"), Right::AddNew, QStringLiteral("新建组"));
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TUserGroup WHERE GroupName = ?"), {name}).toInt() > 0)
        throw db::DbError(QStringLiteral("重复组名！"));
    if (name.isEmpty())
        throw db::DbError(QStringLiteral("组名不能为空！"));
    db::Transaction t(db);
    db.exec(QStringLiteral("INSERT INTO TUserGroup (GroupName, GroupDescription) VALUES (?, ?)"), {name, description});
    // As with users, the group gets one rights row per module.
    db.exec(QStringLiteral("INSERT INTO TUserGroupPurview (GroupName, ModuleID) "
                           "SELECT ?, CAST(ModuleID AS VARCHAR(50)) FROM TSysModule"),
            {name});
    t.commit();
}

int AlterUserPurview(db::Database &db, const QString &group, const QString &userCode)
{
    db::Transaction t(db);
    // NOT EXISTS adds rows only for the group's modules the user has no row for, so running this
    // again adds nothing.
    const int added = db.exec(QStringLiteral("INSERT INTO TSysUserPurview (UserCode, ModuleID) "
                                             "SELECT ?, g.ModuleID FROM TUserGroupPurview g WHERE g.GroupName = ? "
                                             "AND NOT EXISTS (SELECT 1 FROM TSysUserPurview p "
                                             "WHERE p.UserCode = ? AND p.ModuleID = g.ModuleID)"),
                              {userCode, group, userCode});
    QString set;
    for (const QString &c : QString::fromLatin1(kRightColumns).split(QStringLiteral(", "))) {
        if (!set.isEmpty())
            set += QStringLiteral(", ");
        // Each column becomes 1 where the group's value for that module is nonzero and otherwise
        // keeps its value, so a right is granted and never withdrawn.
        set += QStringLiteral("%1 = CASE WHEN (SELECT g.%1 FROM TUserGroupPurview g WHERE g.GroupName = ? "
                              "AND g.ModuleID = TSysUserPurview.ModuleID) <> 0 THEN 1 ELSE %1 END")
                   .arg(c);
    }
    QVariantList binds;
    // Six binds, one for each CASE subquery built from kRightColumns; then the user code and the
    // group for the WHERE clause.
    for (int i = 0; i < 6; ++i)
        binds << group;
    binds << userCode << group;
    const int changed =
        db.exec(QStringLiteral("UPDATE TSysUserPurview SET %1 WHERE UserCode = ? AND ModuleID IN "
                               "(SELECT ModuleID FROM TUserGroupPurview WHERE GroupName = ?)")
                    .arg(set),
                binds);
    t.commit();
    // The larger count, not the sum: a user with no rows joining a group with three modules gets 3
    // inserted and 3 updated, and 3 is returned.
    return qMax(added, changed);
}

void registerAdminProcedures()
{
    // The first argument is the group and the second the user; a missing argument becomes an empty
    // string through QVariantList::value. The count is returned as a one-row result named
    // ReturnValue.
    db::registerProcedure(QStringLiteral("AlterUserPurview"), [](db::Database &db, const QVariantList &args,
                                                                  db::DataSet &result) {
        const int n = AlterUserPurview(db, args.value(0).toString(), args.value(1).toString());
        result.open(db, QStringLiteral("SELECT ? AS ReturnValue"), {n});
    });
}

// --------------------------------------------------------------- password

QString PasswordChange::change(db::Database &db, const QString &code, const QString &oldPwd, const QString &newPwd,
                               const QString &confirm, bool *ok, int *focus)
{
    // Left false on every early return; set true only after the update succeeds.
    if (ok)
        *ok = false;
    auto at = [focus](Focus f) {
        if (focus)
            *focus = f;
    };
    at(None);
    // After the third wrong old password, m_wrong is 3 and every later call is refused before any
    // query, even one with the right password.
    if (m_wrong > 2)
        return QStringLiteral("对不起，密码输错3次以上！");
    if (code.isEmpty()) {
        at(Code);
        return QStringLiteral("对不起，用户编号不能为空!");
    }
    // The mismatch is caught before the database is asked, and it does not count as a wrong guess.
    if (newPwd != confirm) {
        at(New);
        return QStringLiteral("对不起，两次密码输入不一致!");
    }
    db::DataSet q;
    q.open(db, QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = ?"), {code});
    if (q.isEmpty())
        return QStringLiteral("对不起，无此用户");
    const QString stored = q.value(QStringLiteral("Pwd")).toString();
    // Only a definite No counts as a wrong guess; any other match result goes on to the update.
    if (checkPassword(stored, oldPwd) == PasswordMatch::No) {
        ++m_wrong;
        at(Old);
        return QStringLiteral("对不起，该用户旧密码不合法");
    }
    // only if nobody changed it meanwhile
    if (db.exec(QStringLiteral("UPDATE TSysUser SET Pwd = ? WHERE UserCode = ? AND Pwd = ?"),
                {hashPassword(newPwd), code, stored})
        != 1)
        return QStringLiteral("对不起，该用户旧密码不合法");
    if (ok)
        *ok = true;
    return QStringLiteral("修改密码成功！");
}

} // namespace qorvan
