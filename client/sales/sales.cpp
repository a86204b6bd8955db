/*
 * Registers the sales area's window classes and account procedures, and opens the sale-order
 * window on one order. OpenSaleOrder asks for the window by its registered class name, casts it
 * and, only when the cast succeeds, calls showOrder inside RunGuarded.
 */
#include "sales.h"
#include "accounts.h"
#include "bookforms.h"
#include "finforms.h"
#include "shipforms.h"
#include "formregistry.h"
#include "messages.h"
#include "saleorders.h"
#include "showform.h"

namespace qorvan::sales {

void registerForms()
{
    RegisterForm<TSaleOrderForm>(QStringLiteral("TSaleOrderForm"));
    RegisterForm<TShipmentForm>(QStringLiteral("TShipmentForm"));
    RegisterForm<TInvoiceForm>(QStringLiteral("TInvoiceForm"));
    RegisterForm<TPackingForm>(QStringLiteral("TPackingForm"));
    RegisterForm<TFinReceivableForm>(QStringLiteral("TFinReceivableForm"));
    RegisterForm<TFinPayableForm>(QStringLiteral("TFinPayableForm"));
    RegisterForm<TReceivableSumForm>(QStringLiteral("TReceivableSumForm"));
    RegisterForm<TPayableSumForm>(QStringLiteral("TPayableSumForm"));
    RegisterForm<TReceivableDetailForm>(QStringLiteral("TReceivableDetailForm"));
    RegisterForm<TPayableDetailForm>(QStringLiteral("TPayableDetailForm"));
}

void registerProcedures()
{
    registerAccountProcedures();
}

void OpenSaleOrder(const QString &billCode)
{
    // The cast gives null when no window comes back or it is some other class, and then no order
    // is shown.
    auto *w = qobject_cast<TSaleOrderForm *>(ShowFormByName(QStringLiteral("TSaleOrderForm")));
    if (w)
        RunGuarded([&] { w->showOrder(billCode); });
}

} // namespace qorvan::sales
