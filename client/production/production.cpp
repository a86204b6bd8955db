#include "production.h"
#include "formregistry.h"
#include "templates.h"

namespace qorvan::production {

void registerForms()
{
    RegisterForm<TTemplateForm>(QStringLiteral("TTemplateForm"));
}

} // namespace qorvan::production
