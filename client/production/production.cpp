#include "production.h"
#include "cutbed.h"
#include "formregistry.h"
#include "manufacture.h"
#include "manufactureproc.h"
#include "templates.h"
#include "tickets.h"

namespace qorvan::production {

void registerForms()
{
    RegisterForm<TTemplateForm>(QStringLiteral("TTemplateForm"));
    RegisterForm<TMfrManufactureForm>(QStringLiteral("TMfrManufactureForm"));
    RegisterForm<TMfrManufactureProc1Form>(QStringLiteral("TMfrManufactureProc1Form"));
    RegisterForm<TMfrManufactureProc00Form>(QStringLiteral("TMfrManufactureProc00Form"));
    RegisterForm<TMfrManufactureProc0Form>(QStringLiteral("TMfrManufactureProc0Form"));
    RegisterForm<TMfrCutBedForm>(QStringLiteral("TMfrCutBedForm"));
    RegisterForm<TMfrPrintTicketForm>(QStringLiteral("TMfrPrintTicketForm"));
}

} // namespace qorvan::production
