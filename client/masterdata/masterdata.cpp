#include "masterdata.h"
#include "codetables.h"
#include "employees.h"
#include "formregistry.h"
#include "styles.h"
#include "sizecolumns.h"

namespace qorvan::masterdata {

void registerForms()
{
    registerCodeTableForms();
    RegisterForm<TStyleListForm>(QStringLiteral("TStyleListForm"));
    RegisterForm<TStyleEditForm>(QStringLiteral("TStyleEditForm"));
    RegisterForm<TEmployeeListForm>(QStringLiteral("TEmployeeListForm"));
    RegisterForm<TEmployeeEditForm>(QStringLiteral("TEmployeeEditForm"));
    RegisterForm<TLeaveEmployeeListForm>(QStringLiteral("TLeaveEmployeeListForm"));
}

void registerProcedures()
{
    registerStyleSizeProcedure();
}

} // namespace qorvan::masterdata
