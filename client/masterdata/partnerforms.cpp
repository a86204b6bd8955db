/*
 * Registers the six material, customer and supplier list and edit form classes, each under a
 * string identical to its class name; the partner kinds' editClass strings name two of these.
 */
#include "materials.h"
#include "partners.h"
#include "formregistry.h"

namespace qorvan::masterdata {

// Materials, customers and suppliers, registered by class name.
void registerPartnerAndMaterialForms()
{
    RegisterForm<TMaterialListForm>(QStringLiteral("TMaterialListForm"));
    RegisterForm<TMaterialEditForm>(QStringLiteral("TMaterialEditForm"));
    RegisterForm<TCustomerListForm>(QStringLiteral("TCustomerListForm"));
    RegisterForm<TCustomerEditForm>(QStringLiteral("TCustomerEditForm"));
    RegisterForm<TSupplierListForm>(QStringLiteral("TSupplierListForm"));
    RegisterForm<TSupplierEditForm>(QStringLiteral("TSupplierEditForm"));
}

} // namespace qorvan::masterdata
