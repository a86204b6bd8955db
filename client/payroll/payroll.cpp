/*
 * Registers each payroll window class with the form registry under its own class name, so each can
 * be created by that name. It then registers the area's code tables through
 * registerPayrollCodeTables.
 */
#include "payroll.h"
#include "formregistry.h"
#include "payrollforms.h"
#include "pritems.h"
#include "sumforms.h"

namespace qorvan::payroll {

void registerForms()
{
    RegisterForm<TPrItemForm>(QStringLiteral("TPrItemForm"));
    RegisterForm<TPrItemEditForm>(QStringLiteral("TPrItemEditForm"));
    RegisterForm<TPrAtdDataSumForm>(QStringLiteral("TPrAtdDataSumForm"));
    RegisterForm<TPrMfrDataSumForm>(QStringLiteral("TPrMfrDataSumForm"));
    RegisterForm<TPrPayrollForm>(QStringLiteral("TPrPayrollForm"));
    RegisterForm<TSelMutlEmployeeForm>(QStringLiteral("TSelMutlEmployeeForm"));
    RegisterForm<TPrCountSalaryGetEmployeeForm>(QStringLiteral("TPrCountSalaryGetEmployeeForm"));
    registerPayrollCodeTables();
}

} // namespace qorvan::payroll
