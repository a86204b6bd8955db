/*
 * Registers the material bill windows, the BOM and MRP windows and two stock summary windows with
 * the form registry under their class names, then registers the database procedures that the
 * inventory code provides.
 */
#include "inventory.h"
#include "billposting.h"
#include "formregistry.h"
#include "bomform.h"
#include "mrpdata.h"
#include "mrpform.h"
#include "mtrbillforms.h"
#include "stocksumforms.h"

namespace qorvan::inventory {

namespace {
// The comma fold expands left to right, so the n-th form type is registered under the formClass of
// the n-th entry of billKinds(), with i counting up from 0.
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
    // These four windows have no entry in the kinds' table, so each is registered under a literal
    // name.
    RegisterForm<TBOMForm>(QStringLiteral("TBOMForm"));
    RegisterForm<TMRPForm>(QStringLiteral("TMRPForm"));
    RegisterForm<TStorageSumByMaterialUnitForm>(QStringLiteral("TStorageSumByMaterialUnitForm"));
    RegisterForm<TStorageSumByWareHouseMaterialUnitForm>(QStringLiteral("TStorageSumByWareHouseMaterialUnitForm"));
}

void registerProcedures()
{
    registerAveragePriceProcedure();
    registerRequirementProcedure();
}

} // namespace qorvan::inventory
