// The administration area; its windows register here as they are built.
#include "admin.h"
#include "formregistry.h"
#include "maintenance.h"
#include "messagewindows.h"
#include "sysparam.h"
#include "systables.h"
#include "userrights.h"
#include "userforms.h"

namespace qorvan {

// Each window is registered under the string of its class name, for creation by name. User and
// system-table windows register through their own functions.
void RegisterAdminForms()
{
    RegisterForm<TMessageManage>(QStringLiteral("TMessageManage"));
    RegisterForm<TMessageManageAll>(QStringLiteral("TMessageManageAll"));
    RegisterForm<TSendWorkMessage>(QStringLiteral("TSendWorkMessage"));
    RegisterForm<TSysParamForm>(QStringLiteral("TSysParamForm"));
    RegisterForm<TSysDataMaintenance>(QStringLiteral("TSysDataMaintenance"));
    RegisterUserForms();
    RegisterSysTableForms();
}

// Forwards to registerAdminProcedures.
void RegisterAdminProcedures()
{
    registerAdminProcedures();
}

} // namespace qorvan
