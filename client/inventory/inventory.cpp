#include "inventory.h"
#include "billposting.h"
#include "formregistry.h"
#include "mtrbillforms.h"

namespace qorvan::inventory {

namespace {
template <class... Forms> void registerAll()
{
    int i = 0;
    (RegisterForm<Forms>(QString::fromLatin1(billKinds()[i++].formClass)), ...);
}
} // namespace

void registerForms()
{
    // in the order of the kinds' table, which names them
    registerAll<TMtrPurchaseOrderForm, TMtrPurchaseReceiveForm, TMtrPurchaseReturnForm, TMtrTransferForm, TMtrManufDrawForm,
                TMtrManufReturnForm, TMtrAdjustForm, TMtrConvertForm, TMtrSendOutForm, TMtrSendOutReturnForm>();
}

void registerProcedures()
{
    registerAveragePriceProcedure();
}

} // namespace qorvan::inventory
