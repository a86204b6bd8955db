#include "attendance.h"
#include "formregistry.h"
#include "leave.h"
#include "rosters.h"
#include "shifts.h"

namespace qorvan::attendance {

void registerForms()
{
    RegisterForm<TAtdClassOrderForm>(QStringLiteral("TAtdClassOrderForm"));
    RegisterForm<TAtdWorkClassArrangeForm>(QStringLiteral("TAtdWorkClassArrangeForm"));
    RegisterForm<TAtdEmployeeArrangeForm>(QStringLiteral("TAtdEmployeeArrangeForm"));
    RegisterForm<TAtdLeaveListForm>(QStringLiteral("TAtdLeaveListForm"));
    RegisterForm<TAtdLeaveEditForm>(QStringLiteral("TAtdLeaveEditForm"));
    RegisterForm<TAtdOverTimePlanListForm>(QStringLiteral("TAtdOverTimePlanListForm"));
    RegisterForm<TAtdOverTimePlanEditForm>(QStringLiteral("TAtdOverTimePlanEditForm"));
    RegisterForm<TAtdHolidayForm>(QStringLiteral("TAtdHolidayForm"));
}

} // namespace qorvan::attendance
