/*
 * Puts every window class of the attendance area into the form registry under its own class name,
 * so other code can open a window from a string. The list forms rely on this: a list names its
 * edit window through EditFormClass, and that text must match a name registered here.
 */
#include "attendance.h"
#include "formregistry.h"
#include "leave.h"
#include "postforms.h"
#include "punchforms.h"
#include "rosters.h"
#include "shifts.h"

namespace qorvan::attendance {

void registerForms()
{
    // Each string must be spelt exactly as the class, because a window is found by this text and
    // not by its type.
    RegisterForm<TAtdClassOrderForm>(QStringLiteral("TAtdClassOrderForm"));
    RegisterForm<TAtdWorkClassArrangeForm>(QStringLiteral("TAtdWorkClassArrangeForm"));
    RegisterForm<TAtdEmployeeArrangeForm>(QStringLiteral("TAtdEmployeeArrangeForm"));
    RegisterForm<TAtdLeaveListForm>(QStringLiteral("TAtdLeaveListForm"));
    RegisterForm<TAtdLeaveEditForm>(QStringLiteral("TAtdLeaveEditForm"));
    RegisterForm<TAtdOverTimePlanListForm>(QStringLiteral("TAtdOverTimePlanListForm"));
    RegisterForm<TAtdOverTimePlanEditForm>(QStringLiteral("TAtdOverTimePlanEditForm"));
    RegisterForm<TAtdHolidayForm>(QStringLiteral("TAtdHolidayForm"));
    RegisterForm<TAtdOriginalDataPostForm>(QStringLiteral("TAtdOriginalDataPostForm"));
    RegisterForm<TAtdDataEditForm>(QStringLiteral("TAtdDataEditForm"));
    RegisterForm<TAtdReceiveOriginalDataForm>(QStringLiteral("TAtdReceiveOriginalDataForm"));
    RegisterForm<TAtdOriginalDataEditForm>(QStringLiteral("TAtdOriginalDataEditForm"));
    RegisterForm<TAtdDataInputForm>(QStringLiteral("TAtdDataInputForm"));
    RegisterForm<TAtdDeviceForm>(QStringLiteral("TAtdDeviceForm"));
}

} // namespace qorvan::attendance
