#pragma once
// What the schedule tests share: an administrator and a clerk to log in as.
#include "currentuser.h"
#include "db/database.h"

#include <QtTest>

namespace qorvan::test {

inline void addScheduleUsers(db::Database &db)
{
    db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd, IsAdmin) VALUES ('boss', '厂长', '', 1), ('clerk', '跟单', '', 0)"));
}

// Logs in as the administrator or the clerk; false (with a failed check) when the flag did not follow.
inline bool loginScheduleUser(bool admin)
{
    LoadCurrentUser(admin ? QStringLiteral("boss") : QStringLiteral("clerk"), true);
    return CurrentUser().IsAdmin == admin;
}

} // namespace qorvan::test
