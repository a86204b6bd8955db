#include "sales.h"
#include "formregistry.h"
#include "messages.h"
#include "saleorders.h"
#include "showform.h"

namespace qorvan::sales {

void registerForms()
{
    RegisterForm<TSaleOrderForm>(QStringLiteral("TSaleOrderForm"));
}

void OpenSaleOrder(const QString &billCode)
{
    auto *w = qobject_cast<TSaleOrderForm *>(ShowFormByName(QStringLiteral("TSaleOrderForm")));
    if (w)
        RunGuarded([&] { w->showOrder(billCode); });
}

} // namespace qorvan::sales
