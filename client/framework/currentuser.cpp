/*
 * Holds the signed-in user in one process-wide record. LoadCurrentUser resets it and fills it from
 * the TSysUser row, the company-name parameter and the saved language setting. CurrentUser hands
 * out a read-only reference to that record.
 */
#include "currentuser.h"
#include "common.h"
#include "dm.h"
#include "settings.h"

namespace qorvan {

namespace {
TCurrentUser g_user;
}

const TCurrentUser &CurrentUser()
{
    return g_user;
}

void LoadCurrentUser(const QString &userCode, bool allEmployees)
{
    // Reset first, so an unknown user code leaves every field at its default rather than the
    // previous user's values.
    g_user = TCurrentUser{};
    db::DataSet q;
    RunSQL(q, QStringLiteral("SELECT * FROM TSysUser WHERE UserCode = ?"), 1, {userCode});
    if (q.isEmpty())
        return;
    g_user.UserCode = q.value(QStringLiteral("UserCode")).toString();
    g_user.UserName = q.value(QStringLiteral("UserName")).toString();
    g_user.IsAdmin = q.value(QStringLiteral("IsAdmin")).toInt() != 0;
    g_user.CompanyName = GetParamValue(QStringLiteral("CO"), QStringLiteral("CompanyName"));
    g_user.LanguageId = ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"),
                                    QStringLiteral("1"))
                            .left(1);
    g_user.AllEmployees = allEmployees;
}

} // namespace qorvan
