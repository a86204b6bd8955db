#include "clientforms.h"
#include "admin.h"
#include "formregistry.h"
#include "navigator.h"

namespace qorvan {

void RegisterClientForms()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterForm<TNavigaterForm>(QStringLiteral("TNavigaterForm"));
    RegisterAdminForms();
}

} // namespace qorvan
