#pragma once
#include <QString>

namespace qorvan::sales {

// Registers every window class of the area by its class name.
void registerForms();
// Registers the account procedures (PReceivableSum and its kin).
void registerProcedures();

// Shows the sale-order window (one for the client) with the order of this code.
void OpenSaleOrder(const QString &billCode);

} // namespace qorvan::sales
