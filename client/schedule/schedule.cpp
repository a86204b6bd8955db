/*
 * Registers the schedule area's two window classes under their class names, so they can be created
 * by name.
 */
#include "schedule.h"
#include "formregistry.h"
#include "scheduleform.h"
#include "scheduleitems.h"

namespace qorvan::schedule {

void registerForms()
{
    RegisterForm<TScheduleItemForm>(QStringLiteral("TScheduleItemForm"));
    RegisterForm<TScheduleForm>(QStringLiteral("TScheduleForm"));
}

} // namespace qorvan::schedule
