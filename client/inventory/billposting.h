#pragma once
#include "billkinds.h"

#include <QDate>
#include <QStringList>
#include <stdexcept>

namespace qorvan::db {
class Database;
}

namespace qorvan::inventory {

// A refusal of approval the clerk can act on; the text is shown as it is.
class PostingRefused : public std::runtime_error {
public:
    explicit PostingRefused(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Two decimals, halves to the even hundredth.
double round2(double v);

// The converted quantity of a conversion line: packs to material units
// (typeBefore "1") or back ("0"), less the waste per cent. Refuses a rate of
// zero; nothing (false) for another unit type.
bool convertedQty(const QString &typeBefore, double qtyBefore, double unitRate, double wasteRate, double &qtyAfter);

// The average stock price of a material in a unit, over what came into stock.
double averagePrice(db::Database &db, const QString &materialCode, const QString &unit);
const QString &averagePriceQuery();   // its SQL: material code and unit bound
void registerAveragePriceProcedure();

// Approves a bill in one transaction: marks it approved only while it is
// still unapproved, then writes its ledger rows and, where the kind has them,
// its payables row. Throws PostingRefused (nothing written) when the bill is
// gone, already approved, or has a line that cannot be posted; DbError when
// the database fails, again with nothing written.
void approveBill(db::Database &db, const BillKind &kind, const QString &billCode, const QString &userCode,
                 const QDate &today = QDate::currentDate());

// A receipt line to add for each ordered line picked: what is still to
// receive. Lines already received in full are left out.
struct ReceiptLine {
    QString poItemCode, materialCode, colorCode, unit, unitType;
    double unitRate = 1, qty = 0, price = 0;
};
QList<ReceiptLine> openOrderLines(db::Database &db, const QStringList &orderItemCodes);

} // namespace qorvan::inventory
