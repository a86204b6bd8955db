#include "production.h"
#include "formregistry.h"
#include "manufacture.h"
#include "manufactureproc.h"
#include "templates.h"

namespace qorvan::production {

void registerForms()
{
    RegisterForm<TTemplateForm>(QStringLiteral("TTemplateForm"));
    RegisterForm<TMfrManufactureForm>(QStringLiteral("TMfrManufactureForm"));
    RegisterForm<TMfrManufactureProc1Form>(QStringLiteral("TMfrManufactureProc1Form"));
    RegisterForm<TMfrManufactureProc00Form>(QStringLiteral("TMfrManufactureProc00Form"));
    RegisterForm<TMfrManufactureProc0Form>(QStringLiteral("TMfrManufactureProc0Form"));
}

} // namespace qorvan::production
