#include "payroll.h"
#include "formregistry.h"
#include "pritems.h"

namespace qorvan::payroll {

void registerForms()
{
    RegisterForm<TPrItemForm>(QStringLiteral("TPrItemForm"));
    RegisterForm<TPrItemEditForm>(QStringLiteral("TPrItemEditForm"));
    registerPayrollCodeTables();
}

} // namespace qorvan::payroll
