/*
 * Holds the fixed table of material bill kinds. Each kind pairs a form class with its header and
 * detail tables, the header boxes its window shows, the ledger movements approval posts and its
 * payables rule. billKind finds one by form class, and billKinds with billKindCount expose the
 * whole table in declared order.
 */
#include "billkinds.h"
#include "seldialogs.h"

#include <stdexcept>

namespace qorvan::inventory {

namespace {

// Header boxes shared by several kinds; kSendOutBill reuses the MfrBill column and box under
// another caption.
constexpr HeaderBox kSupplier{"CompanyCode", "供 应 商", Box::Supplier, true};
constexpr HeaderBox kWareHouse{"WareHouseCode", "仓    库", Box::WareHouse, true};
constexpr HeaderBox kWorkClass{"WorkClassCode", "班    组", Box::WorkClass, true};
constexpr HeaderBox kMfrBill{"MfrBillCode", "生产单号", Box::MfrBill, false};
constexpr HeaderBox kSendOutBill{"MfrBillCode", "加工单号", Box::MfrBill, false};

// Stock-out and stock-in at the average price, using the default warehouse, quantity and unit
// columns.
constexpr Movement kOut(int type) { return {type, -1, Price::Average}; }
constexpr Movement kIn(int type) { return {type, 1, Price::Average}; }

// The conversion takes its "before" quantity out of stock: the ledger sum
// stays the stock only when BillType 10 is posted negative.
constexpr Movement kConvertBefore{10, -1, Price::Average, "WareHouseCode", "MaterialQtyBefore", "UnitBefore", "UnitTypeBefore"};
// The "after" quantity comes back into stock as BillType 9, the same type the stock adjustment
// posts.
constexpr Movement kConvertAfter{9, 1, Price::Average, "WareHouseCode", "MaterialQtyAfter", "UnitAfter", "UnitTypeAfter"};

// Boxes and moves not listed in an entry take their default members, so an unused box has a null
// field and an unused move has billType 0; users of the table skip both. The transfer is the one
// kind with two movements on different header warehouses, out of OutWareHouseCode and into
// InWareHouseCode.
const BillKind kKinds[] = {
    {"TMtrPurchaseOrderForm", "物料采购单", "TMtrPurchaseOrderH", "TMtrPurchaseOrderD", "日   期", true, false,
     {kSupplier, {"DeliveryDate", "交货日期", Box::Date}, {"DeliveryAddress", "交货地址", Box::Text},
      {"Completed", "完成", Box::Flag}, {"Stopped", "中止", Box::Stop}},
     {}, Payable::None, 0, 0, SelectPurchaseOrder},
    {"TMtrPurchaseReceiveForm", "采购收料单", "TMtrPurchaseReceiveH", "TMtrPurchaseReceiveD", "日  期", true, false,
     {kSupplier, kWareHouse, kMfrBill}, {{1, 1, Price::Line}}, Payable::Always, 1, 1, SelectPurchaseReceive},
    {"TMtrPurchaseReturnForm", "采购退料单", "TMtrPurchaseReturnH", "TMtrPurchaseReturnD", "日    期", true, false,
     {kSupplier, kWareHouse, {"RefundmentType", "退款类型", Box::Refund}}, {{2, -1, Price::Line}}, Payable::RefundType1, 2,
     -1, SelectPurchaseReturn},
    {"TMtrTransferForm", "仓库调拨单", "TMtrTransferH", "TMtrTransferD", "日    期", false, false,
     {{"OutWareHouseCode", "调出仓库", Box::WareHouse, true}, {"InWareHouseCode", "调入仓库", Box::WareHouse, true}},
     {{7, -1, Price::Average, "OutWareHouseCode"}, {8, 1, Price::Average, "InWareHouseCode"}}, Payable::None, 0, 0,
     SelectTransfer},
    {"TMtrManufDrawForm", "生产领料单", "TMtrManufDrawH", "TMtrManufDrawD", "日    期", false, false,
     {kWareHouse, kWorkClass, kMfrBill}, {kOut(3)}, Payable::None, 0, 0, SelectManufDraw},
    {"TMtrManufReturnForm", "生产退料单", "TMtrManufReturnH", "TMtrManufReturnD", "日    期", false, false,
     {kWareHouse, kWorkClass, kMfrBill}, {kIn(4)}, Payable::None, 0, 0, SelectManufReturn},
    {"TMtrAdjustForm", "库存调整单", "TMtrAdjustH", "TMtrAdjustD", "日    期", true, false, {kWareHouse},
     {{9, 1, Price::Line}}, Payable::None, 0, 0, SelectAdjust},
    {"TMtrConvertForm", "库存转换单", "TMtrConvertH", "TMtrConvertD", "日    期", false, true, {kWareHouse},
     {kConvertBefore, kConvertAfter}, Payable::None, 0, 0, SelectConvert},
    {"TMtrSendOutForm", "外协加工发料单", "TMtrSendOutH", "TMtrSendOutD", "日    期", false, false,
     {kWareHouse, kSendOutBill}, {kOut(5)}, Payable::None, 0, 0, SelectSendOut},
    {"TMtrSendOutReturnForm", "外协加工退料单", "TMtrSendOutReturnH", "TMtrSendOutReturnD", "日    期", false, false,
     {kWareHouse, kSendOutBill}, {kIn(6)}, Payable::None, 0, 0, SelectSendOutReturn},
};

} // namespace

// The first entry; billKindCount gives how many there are.
const BillKind *billKinds() { return kKinds; }
int billKindCount() { return int(std::size(kKinds)); }

// A linear search by exact class name; an unknown name throws std::out_of_range carrying that
// name.
const BillKind &billKind(const QString &formClass)
{
    for (const BillKind &k : kKinds)
        if (formClass == QLatin1String(k.formClass))
            return k;
    throw std::out_of_range(formClass.toStdString());
}

} // namespace qorvan::inventory
