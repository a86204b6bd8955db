#pragma once
#include <QString>

namespace qorvan::inventory {

// How a header box is shown and checked.
enum class Box {
    Text,       // a free line of text
    Supplier,   // supplier code with its pick button and the name beside it
    WareHouse,  // drop-down of TWareHouse
    WorkClass,  // drop-down of TWorkClass
    MfrBill,    // production order code with its pick button
    Date,       // date only
    Refund,     // the purchase return's refund type, stored as position + 1
    Flag,       // a tick that only the system sets
    Stop,       // the purchase order's stop tick, usable while approved
};

struct HeaderBox {
    const char *field = nullptr;
    const char *caption = nullptr;
    Box box = Box::Text;
    bool required = false;   // saving refuses an empty box
};

enum class Price { Line, Average };

// One ledger row written per line on approval.
struct Movement {
    int billType = 0;
    int sign = 1;
    Price price = Price::Line;
    const char *wareHouseField = "WareHouseCode";   // header column of the warehouse that moves
    const char *qtyField = "MaterialQty";
    const char *unitField = "Unit";
    const char *unitTypeField = "UnitType";
};

// Whether approval writes the supplier's payables row.
enum class Payable { None, Always, RefundType1 };

// One kind of material bill: everything its window, posting and report differ in.
struct BillKind {
    const char *formClass;
    const char *caption;
    const char *headerTable;
    const char *detailTable;
    const char *dateCaption;
    bool priced;
    bool convert;            // own line layout (units before and after)
    HeaderBox boxes[5];      // beyond the common header columns; unused ones have no field
    Movement moves[2];       // in posting order; unused ones have billType 0
    Payable payable;
    int payableType;         // BillType of the payables row
    int payableSign;
    bool (*pick)(QString &billCode);
};

const BillKind &billKind(const QString &formClass);   // throws std::out_of_range for another class
const BillKind *billKinds();                          // all ten, in menu order
int billKindCount();

} // namespace qorvan::inventory
