/*
 * Turns a material bill into stock ledger and payables rows on approval. approveBill marks the
 * header approved inside one transaction, then, for each movement of the bill's kind, upserts one
 * TStorageDetail row per detail line, priced from the line or from the average stock price, and
 * for payable kinds upserts one TPayableDetail row. A refusal or database error before the commit
 * leaves nothing kept. The rounding helpers hold stored amounts to fixed places, and the average
 * price is read through a procedure whose SQL and registration live here.
 */
#include "billposting.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/procedures.h"

#include <cmath>

namespace qorvan::inventory {

namespace {

// The name registerAveragePriceProcedure installs the query under and averagePrice calls.
const QString kAvgPrice = QStringLiteral("PGetStorageAvgPriceByMaterialUnit");

QString text(const char *s) { return QString::fromLatin1(s); }

// Money and prices are NUMERIC with four places at most: a price worked out
// here is cut to that before it is stored, so both engines hold the same.
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// Keyed on BillType and ItemCode, so posting the same line again overwrites its ledger row rather
// than adding a second one.
const QString kUpsertLedger = QStringLiteral(
    "INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, BillDate, WareHouseCode, MaterialCode, ColorCode, Unit,"
    " UnitType, UnitRate, MaterialQty, MaterialPrice) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
    " ON CONFLICT (BillType, ItemCode) DO UPDATE SET BillCode = excluded.BillCode, BillDate = excluded.BillDate,"
    " WareHouseCode = excluded.WareHouseCode, MaterialCode = excluded.MaterialCode, ColorCode = excluded.ColorCode,"
    " Unit = excluded.Unit, UnitType = excluded.UnitType, UnitRate = excluded.UnitRate,"
    " MaterialQty = excluded.MaterialQty, MaterialPrice = excluded.MaterialPrice");

// One payables row per BillType and bill code; posting again resets the prepaid and paid amounts
// to zero.
const QString kUpsertPayable = QStringLiteral(
    "INSERT INTO TPayableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, PayableAmount, PaidAmount)"
    " VALUES (?, ?, ?, ?, 0, ?, 0) ON CONFLICT (BillType, BillCode) DO UPDATE SET BillDate = excluded.BillDate,"
    " CompanyCode = excluded.CompanyCode, PrePayAmount = 0, PayableAmount = excluded.PayableAmount, PaidAmount = 0");

// A null value reads as 0; text that does not parse, or gives infinity or NaN, refuses the posting
// and names the one-based line and its material.
double number(const QVariant &v, const QString &what, int line, const QString &material)
{
    bool ok = false;
    const double d = v.isNull() ? 0.0 : v.toDouble(&ok);
    if (!v.isNull() && (!ok || !std::isfinite(d)))
        throw PostingRefused(QStringLiteral("第 %1 行（物料 %2）的%3不是有效的数值！").arg(line).arg(material, what));
    return d;
}

} // namespace

double round2(double v)
{
    const double scaled = v * 100.0;
    const double lower = std::floor(scaled);
    const double frac = scaled - lower;
    // within rounding noise of a half: to the even hundredth
    if (std::fabs(frac - 0.5) < 1e-7)
        return (std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0) / 100.0;
    return std::round(scaled) / 100.0;
}

bool convertedQty(const QString &typeBefore, double qtyBefore, double unitRate, double wasteRate, double &qtyAfter)
{
    // The share left after waste: a waste rate of 5 keeps 0.95, so 10 packs at a rate of 12 give
    // round2(0.95 × 10 × 12) = 114.
    const double kept = 1.0 - wasteRate / 100.0;
    if (typeBefore == QLatin1String("1")) {
        qtyAfter = round2(kept * qtyBefore * unitRate);
        return true;
    }
    // Type "0" divides instead, e.g. 120 units at rate 12 with no waste give 10; a zero rate is
    // refused before the division.
    if (typeBefore == QLatin1String("0")) {
        if (unitRate == 0.0)
            throw PostingRefused(QStringLiteral("转换系数不能为零！"));
        qtyAfter = round2(kept * qtyBefore / unitRate);
        return true;
    }
    // Any other unit type leaves qtyAfter untouched.
    return false;
}

// Goes through the registered procedure, so registerAveragePriceProcedure must have run first; an
// empty result or a non-finite value gives 0, anything else is cut to four places like stored
// prices.
double averagePrice(db::Database &db, const QString &materialCode, const QString &unit)
{
    db::DataSet r;
    db::callProcedure(db, kAvgPrice, {materialCode, unit}, r);
    const double price = r.isEmpty() ? 0.0 : r.value(0).toDouble();
    return std::isfinite(price) ? round4(price) : 0.0;
}

const QString &averagePriceQuery()
{
    // stock that came in, weighted by quantity; nothing in stock gives 0, never a division by zero.
    // SQLite keeps whole numbers as integers: the 1.0 keeps it from dividing them as such
    static const QString sql =
        QStringLiteral("SELECT CASE WHEN SUM(MaterialQty) > 0 THEN SUM(MaterialQty * MaterialPrice) * 1.0 / SUM(MaterialQty)"
                       " ELSE 0 END AS AvgPrice FROM TStorageDetail WHERE MaterialCode = ? AND Unit = ? AND MaterialQty > 0");
    return sql;
}

void registerAveragePriceProcedure()
{
    // The material code and unit are bound as text; a missing argument becomes an empty string.
    db::registerProcedure(kAvgPrice, [](db::Database &db, const QVariantList &args, db::DataSet &result) {
        result.open(db, averagePriceQuery(), {args.value(0).toString(), args.value(1).toString()});
    });
}

void approveBill(db::Database &db, const BillKind &kind, const QString &billCode, const QString &userCode, const QDate &today)
{
    const QString header = text(kind.headerTable);
    // All writes below sit in this transaction and only t.commit() at the end keeps them, so any
    // throw on the way leaves the bill unapproved and unposted.
    db::Transaction t(db);
    // only a bill still unapproved is taken: a second approval, from this
    // client or another, finds nothing to mark and posts nothing
    const int marked = db.exec(QStringLiteral("UPDATE %1 SET Checked = 1, Checker = ?, CheckDate = ? WHERE BillCode = ? AND Checked = 0")
                                   .arg(header),
                               {userCode, today, billCode});
    // No row marked means the bill is missing or already approved; the count below tells which for
    // the message.
    if (marked != 1) {
        const bool exists = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = ?").arg(header), {billCode}).toInt() > 0;
        throw PostingRefused(exists ? QStringLiteral("单据已经审核，不能再审核！") : QStringLiteral("单据不存在！"));
    }
    db::DataSet h;
    h.open(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ?").arg(header), {billCode});
    // Sorting by length before the code puts "9" ahead of "10", where a plain text sort would put
    // it after.
    db::DataSet lines;
    // in the order the lines were added (numbered from one serial group)
    lines.open(db, QStringLiteral("SELECT * FROM %1 WHERE BillCode = ? ORDER BY LENGTH(ItemCode), ItemCode").arg(text(kind.detailTable)),
               {billCode});
    const QVariant billDate = h.value(QStringLiteral("BillDate"));

    // Movements run in the kind's order, each over every line; an unused slot is skipped.
    for (const Movement &m : kind.moves) {
        if (m.billType == 0)
            continue;
        // The warehouse comes from the header column the movement names, so the transfer's two
        // movements post to different warehouses.
        const QString wareHouse = h.value(text(m.wareHouseField)).toString();
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QString material = lines.valueAt(r, QStringLiteral("MaterialCode")).toString();
            const double rate = number(lines.valueAt(r, QStringLiteral("UnitRate")), QStringLiteral("单位换算率"), r + 1, material);
            // A missing rate reads as 0 and is refused here as well.
            if (rate <= 0.0)
                throw PostingRefused(QStringLiteral("第 %1 行（物料 %2）的单位换算率必须大于零！").arg(r + 1).arg(material));
            const double qty = number(lines.valueAt(r, text(m.qtyField)), QStringLiteral("数量"), r + 1, material);
            const QString unit = lines.valueAt(r, text(m.unitField)).toString();
            // Priced kinds take the line's own price; the others take the material's average stock
            // price in the line's unit.
            const double price = m.price == Price::Line
                                     ? number(lines.valueAt(r, QStringLiteral("MaterialPrice")), QStringLiteral("单价"), r + 1, material)
                                     : averagePrice(db, material, unit);
            // The sign makes outgoing movements negative: 5 drawn out is stored as -5.
            db.exec(kUpsertLedger,
                    {m.billType, lines.valueAt(r, QStringLiteral("ItemCode")), billCode, billDate, wareHouse, material,
                     lines.valueAt(r, QStringLiteral("ColorCode")).toString(), unit,
                     lines.valueAt(r, text(m.unitTypeField)).toString(), rate, m.sign * qty, price});
        }
    }

    // For RefundType1 kinds the row is written only when the trimmed RefundmentType is "1"; any
    // other value writes no payables row.
    const bool payable = kind.payable == Payable::Always
                         || (kind.payable == Payable::RefundType1
                             && h.value(QStringLiteral("RefundmentType")).toString().trimmed() == QLatin1String("1"));
    if (payable) {
        double amount = 0;
        for (int r = 0; r < lines.rowCount(); ++r) {
            const QString material = lines.valueAt(r, QStringLiteral("MaterialCode")).toString();
            // Unrounded quantity times price is summed over all lines and rounded once, then
            // signed: a return of 3 at 1.5 and 2 at 2.25 gives 9.00, stored as -9.
            amount += number(lines.valueAt(r, QStringLiteral("MaterialQty")), QStringLiteral("数量"), r + 1, material)
                      * number(lines.valueAt(r, QStringLiteral("MaterialPrice")), QStringLiteral("单价"), r + 1, material);
        }
        // Here the BillType is bound as text, unlike the ledger's number.
        db.exec(kUpsertPayable, {QString::number(kind.payableType), billCode, billDate,
                                 h.value(QStringLiteral("CompanyCode")).toString(), kind.payableSign * round2(amount)});
    }
    t.commit();
}

// Returns, in the order of the codes given, what is still to receive on each picked order line
// with its ordered unit, rate and price; codes not found in the view and lines received in full
// are left out, so the list can be shorter than the input.
QList<ReceiptLine> openOrderLines(db::Database &db, const QStringList &orderItemCodes)
{
    QList<ReceiptLine> out;
    for (const QString &code : orderItemCodes) {
        db::DataSet d;
        d.open(db, QStringLiteral("SELECT * FROM VMtrPurchaseOrderD WHERE ItemCode = ?"), {code});
        if (d.isEmpty())
            continue;
        const double open = d.value(QStringLiteral("MaterialQty")).toDouble() - d.value(QStringLiteral("ReceiveQty")).toDouble();
        if (open <= 0)
            continue;   // received in full
        ReceiptLine l;
        l.poItemCode = code;
        l.materialCode = d.value(QStringLiteral("MaterialCode")).toString();
        l.colorCode = d.value(QStringLiteral("ColorCode")).toString();
        l.unit = d.value(QStringLiteral("Unit")).toString();
        l.unitType = d.value(QStringLiteral("UnitType")).toString();
        l.unitRate = d.value(QStringLiteral("UnitRate")).toDouble();
        // Cut to four places so the noise of subtracting decimals does not reach the receipt line.
        l.qty = round4(open);
        l.price = d.value(QStringLiteral("MaterialPrice")).toDouble();
        out << l;
    }
    return out;
}

} // namespace qorvan::inventory
