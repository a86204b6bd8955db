/*
 * Registers the client's window classes and stored procedures by name, once per process. The
 * navigator form and the core procedures go first, then each entry of kAreas in table order,
 * calling its form registrar and, where one is given, its procedure registrar.
 */
#include "clientforms.h"
#include "admin.h"
#include "attendance.h"
#include "db/procedures.h"
#include "formregistry.h"
#include "inventory.h"
#include "masterdata.h"
#include "navigator.h"
#include "production.h"
#include "schedule.h"
#include "sales.h"
#include "payroll.h"

namespace qorvan {

namespace {

// Every area the client is built from: what it registers, in this order.
struct Area {
    void (*forms)();
    void (*procedures)();
};

const Area kAreas[] = {
    {RegisterAdminForms, RegisterAdminProcedures},
    {masterdata::registerForms, masterdata::registerProcedures},
    {production::registerForms, nullptr},
    {schedule::registerForms, nullptr},
    {sales::registerForms, nullptr},
    {attendance::registerForms, attendance::registerProcedures},
    {payroll::registerForms, nullptr},
    {inventory::registerForms, inventory::registerProcedures},
};

} // namespace

void RegisterClientForms()
{
    // A second call returns at once, so no name is registered twice. The flag is set before any
    // registration runs, so a registrar that throws is not retried on a later call.
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterForm<TNavigaterForm>(QStringLiteral("TNavigaterForm"));
    db::registerCoreProcedures();
    for (const Area &a : kAreas) {
        if (a.forms)
            a.forms();
        if (a.procedures)
            a.procedures();
    }
}

} // namespace qorvan
