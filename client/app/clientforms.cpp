#include "clientforms.h"
#include "admin.h"
#include "db/procedures.h"
#include "formregistry.h"
#include "masterdata.h"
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
    masterdata::registerForms();
    // the database procedures each area owns
    db::registerCoreProcedures();
    masterdata::registerProcedures();
}

} // namespace qorvan
