#include "schedule.h"
#include "formregistry.h"
#include "scheduleitems.h"

namespace qorvan::schedule {

void registerForms()
{
    RegisterForm<TScheduleItemForm>(QStringLiteral("TScheduleItemForm"));
}

} // namespace qorvan::schedule
