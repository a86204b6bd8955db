/*
 * Registers each window class of the production area with the form registry under its class name
 * as a string. The string and the type are written separately on each line, so renaming a class
 * means changing both. registerForms has to run before any window of this area is looked up by
 * name.
 */
#include "production.h"
#include "cutbed.h"
#include "formregistry.h"
#include "manufacture.h"
#include "manufactureproc.h"
#include "templates.h"
#include "piecework.h"
#include "tickets.h"
#include "worksums.h"

namespace qorvan::production {

void registerForms()
{
    // Each call stands alone and pairs a template type with the key it is filed under; the order
    // of the calls carries no dependency.
    RegisterForm<TTemplateForm>(QStringLiteral("TTemplateForm"));
    RegisterForm<TMfrManufactureForm>(QStringLiteral("TMfrManufactureForm"));
    RegisterForm<TMfrManufactureProc1Form>(QStringLiteral("TMfrManufactureProc1Form"));
    RegisterForm<TMfrManufactureProc00Form>(QStringLiteral("TMfrManufactureProc00Form"));
    RegisterForm<TMfrManufactureProc0Form>(QStringLiteral("TMfrManufactureProc0Form"));
    RegisterForm<TMfrCutBedForm>(QStringLiteral("TMfrCutBedForm"));
    RegisterForm<TMfrPrintTicketForm>(QStringLiteral("TMfrPrintTicketForm"));
    RegisterForm<TMfrPieceWorkRegByTicketForm>(QStringLiteral("TMfrPieceWorkRegByTicketForm"));
    RegisterForm<TMfrPieceWorkRegByManualForm>(QStringLiteral("TMfrPieceWorkRegByManualForm"));
    RegisterForm<TMfrTimeWorkRegForm>(QStringLiteral("TMfrTimeWorkRegForm"));
    RegisterForm<TWorkSumByEmployeeForm>(QStringLiteral("TWorkSumByEmployeeForm"));
    RegisterForm<TWorkSumByEmployeeBillProcessForm>(QStringLiteral("TWorkSumByEmployeeBillProcessForm"));
    RegisterForm<TPieceWorkDetailEmployeeForm>(QStringLiteral("TPieceWorkDetailEmployeeForm"));
}

} // namespace qorvan::production
