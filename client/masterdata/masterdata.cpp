#include "masterdata.h"
#include "codetables.h"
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
}

void registerProcedures()
{
    registerStyleSizeProcedure();
}

} // namespace qorvan::masterdata
