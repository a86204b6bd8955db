#pragma once
#include "common.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace qorvan::db {
class Database;
}

namespace qorvan::inventory {

// ------------------------------------------------------------ requirements

// Creates the requirement rows of a production order from its colour-by-size
// quantities and its style's BOM, one per material and material colour, when
// the order has none yet and its MRP is open. Returns the rows created.
int makeRequirements(db::Database &db, const QString &orderCode);
void registerRequirementProcedure();   // PMakeMaterialBillUsed(order code)

// What approved bills moved for one order, and the stock, per material and
// colour, all in the material's own unit. Read with a few grouped queries
// and kept until load() is called again.
struct MrpMoved {
    double sendOut = 0, returnIn = 0, purchaseGot = 0, stock = 0;
};

class MrpFigures {
public:
    void load(db::Database &db, const QString &orderCode);
    void clear() { m_moved.clear(); }
    MrpMoved moved(const QString &materialCode, const QString &colorCode) const;
    int queriesPerLoad() const;   // for the benchmark's bare side

    // The grouped statements load() runs, each with the order code bound once.
    static QStringList statements();

private:
    QHash<QString, MrpMoved> m_moved;   // material + '\x1f' + colour
};

// The row figures: what is still to buy, and what the receipts miss.
double purchaseWanted(double allUsed, double storeUsed);
double diffNum(double purchaseGot, double storeUsed, double allUsed);

// The stock alarm of a material: over MaxQty (a MaxQty of 0 sets no upper
// limit) or under MinQty. Empty when the stock is within its limits.
QString stockAlarm(double stock, double maxQty, double minQty);

// Approves the MRP of an order in one transaction: the pending edits of the
// requirement rows (when given) are saved, the order is marked while its MRP
// is still open, and its net requirements are written to TMRPSumH / TMRPSumD
// for purchase orders to take. Throws DbError, with nothing written, when the
// MRP was approved meanwhile or the database refuses.
void approveMrp(db::Database &db, const QString &orderCode, const QString &userCode, const std::function<void()> &saveEdits = {});

// ------------------------------------------------------------ stock sums

// The filter boxes of the stock summaries, as typed.
struct StockFilter {
    QString materials, name, spec, classes, unit, wareHouses;
};

// A typed code list ("'A','B'" as the pick dialogs fill it, or A, B) as its
// codes; quotes around a code are dropped, doubled quotes inside become one.
QStringList splitCodeList(const QString &text);
// "%text%" for LIKE … ESCAPE '\', with the typed %, _ and \ taken literally.
QString containsPattern(const QString &typed);

// The condition of the boxes, every value bound.
Where stockCondition(const StockFilter &f, bool byWareHouse);
// The summary statement over VStorageDetail under that condition.
QString stockSumSql(bool byWareHouse, const Where &w);

} // namespace qorvan::inventory
