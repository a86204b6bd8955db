// The administration area; its windows register here as they are built.
#include "admin.h"
#include "formregistry.h"
#include "messagewindows.h"
#include "sysparam.h"

namespace qorvan {

void RegisterAdminForms()
{
    RegisterForm<TMessageManage>(QStringLiteral("TMessageManage"));
    RegisterForm<TMessageManageAll>(QStringLiteral("TMessageManageAll"));
    RegisterForm<TSendWorkMessage>(QStringLiteral("TSendWorkMessage"));
    RegisterForm<TSysParamForm>(QStringLiteral("TSysParamForm"));
}

} // namespace qorvan
