/*
 * Registers the master-data area's window classes under their class names and its procedures.
 * Code-table, partner and material forms and the style-size procedure are registered by their own
 * functions, called from here.
 */
#include "masterdata.h"
#include "codetables.h"
#include "employees.h"
#include "formregistry.h"
#include "styles.h"
#include "sizecolumns.h"

namespace qorvan::masterdata {

void registerPartnerAndMaterialForms();   // partnerforms.cpp

void registerForms()
{
    registerCodeTableForms();
    RegisterForm<TStyleListForm>(QStringLiteral("TStyleListForm"));
    RegisterForm<TStyleEditForm>(QStringLiteral("TStyleEditForm"));
    registerPartnerAndMaterialForms();
    RegisterForm<TEmployeeListForm>(QStringLiteral("TEmployeeListForm"));
    RegisterForm<TEmployeeEditForm>(QStringLiteral("TEmployeeEditForm"));
    RegisterForm<TLeaveEmployeeListForm>(QStringLiteral("TLeaveEmployeeListForm"));
}

void registerProcedures()
{
    registerStyleSizeProcedure();
}

} // namespace qorvan::masterdata
