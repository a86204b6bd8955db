/*
 * Keeps the customer receivable and supplier payable books. It uses two AccountSide descriptions
 * that name each side's settlement header, settlement lines, ledger, amount column and partner
 * table. Settlement bills pick source bills, and on the receivable side they claim sale orders
 * through their Gathering flag. Approving a settlement posts a ledger row, and unapproving it
 * removes that row again. Summary and per-partner detail queries over the ledger are registered as
 * named procedures. Shipment and invoice approval follow the same rule: the bill must exist and be
 * unapproved, and that is checked and held before anything is written.
 */
#include "accounts.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/procedures.h"

#include <QSet>
#include <cmath>

namespace qorvan::sales {

namespace {

// Only the receivable side has marksSaleOrders set, so only it settles sale orders and flags them.
// billTypeDesc tells the sides apart by this object's address, so a copy of it would be described
// as payables.
const AccountSide kReceivables{"TReceivableH", "TReceivableD", "TReceivableDetail", "ReceivableAmount", "TCustomer", true};
const AccountSide kPayables{"TPayableH", "TPayableD", "TPayableDetail", "PayableAmount", "TSupplier", false};

// Table and column names are kept as Latin-1 C strings and become QStrings here, at the point
// where they are put into SQL.
QString text(const char *s) { return QString::fromLatin1(s); }

// Rounds half away from zero to cents. For example, 3.14159 becomes 314.159, which rounds to 314
// and gives 3.14.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// A procedure's date argument: a date, or a text that starts with one
// ("YYYY-MM-DD 0:00:00" as the windows of old wrote it).
QDate argDate(const QVariant &v)
{
    // A QDate or QDateTime is used as it is. Any other value is read as text, and only its first
    // ten characters are parsed.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
    // A null or missing argument also ends up here, so a procedure fails instead of querying with
    // an invalid date.
    if (!d.isValid())
        throw db::DbError(QStringLiteral("日期无效：%1").arg(v.toString()));
    return d;
}

// R − P − Pd of a ledger row, the amount the partner's balance moves by.
QString movement(const AccountSide &side, const QString &alias = QString())
{
    // With alias "o" this gives "o.ReceivableAmount - o.PrePayAmount - o.PaidAmount" on the
    // receivable side. With no alias, the column names are bare.
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("%1%2 - %1PrePayAmount - %1PaidAmount").arg(a, text(side.amountField));
}

// Client-only columns a procedure's rows carry beside what the SQL gives.
void addRowShape(db::DataSet &result, bool withAmounts)
{
    // Called after close and before open, so these columns sit beside the query's own.
    result.addField(QStringLiteral("BillType"), QMetaType::QString);
    result.addField(QStringLiteral("BillTypeDesc"), QMetaType::QString);
    result.addField(QStringLiteral("BillCode"), QMetaType::QString);
    result.addField(QStringLiteral("BillDate"), QMetaType::QDate);
    // Only the opening row needs the two amount columns. detailEnd's query already returns them.
    if (withAmounts) {
        result.addField(QStringLiteral("PrePayAmount"), QMetaType::Double);
        result.addField(QStringLiteral("PaidAmount"), QMetaType::Double);
    }
}

// Rewrites the first row only. Every caller's query aggregates without GROUP BY, so that row
// always exists. The summary row gets an empty bill code and the date it is passed.
void fillSummaryRow(db::DataSet &result, const AccountSide &side, int type, const QVariant &date)
{
    result.first();
    result.edit();
    result.setValue(QStringLiteral("BillType"), QString::number(type));
    result.setValue(QStringLiteral("BillTypeDesc"), billTypeDesc(side, type));
    result.setValue(QStringLiteral("BillCode"), QString());
    result.setValue(QStringLiteral("BillDate"), date);
    result.post();
    result.mergeChangeLog();
}

// Amounts are multiplied by 1.0: SQLite sums whole numbers as integers, and
// the books show every amount with two decimals.
void sum(db::Database &db, const AccountSide &side, const char *prefix, const QDate &begin, const QDate &end, db::DataSet &result)
{
    // Every upper bound is "before the next day", so any time part stored with BillDate on the end
    // day is still counted.
    const QDate after = end.addDays(1);
    const QString m = movement(side);
    const QString p = QString::fromLatin1(prefix);
    // End equals Begin + Inc − Dec, because the movement is the amount minus PrePay minus Paid.
    // For example, a row inside the range with amount 100 and paid 30 gives Inc 100, Dec 30 and
    // End 70. Only partners with ledger rows appear, and the LEFT JOIN keeps those with no partner
    // record, whose name is then NULL.
    const QString sql =
        QStringLiteral("SELECT s.CompanyCode, c.CompanyName, s.BeginA * 1.0 AS Begin%1Amount, s.IncA * 1.0 AS Inc%1Amount,"
                       " s.DecA * 1.0 AS Dec%1Amount, s.EndA * 1.0 AS End%1Amount FROM ("
                       "SELECT CompanyCode,"
                       " SUM(CASE WHEN BillDate < ? THEN %2 ELSE 0 END) AS BeginA,"
                       " SUM(CASE WHEN BillDate >= ? AND BillDate < ? THEN %3 ELSE 0 END) AS IncA,"
                       " SUM(CASE WHEN BillDate >= ? AND BillDate < ? THEN PrePayAmount + PaidAmount ELSE 0 END) AS DecA,"
                       " SUM(CASE WHEN BillDate < ? THEN %2 ELSE 0 END) AS EndA"
                       " FROM %4 GROUP BY CompanyCode) s LEFT JOIN %5 c ON c.CompanyCode = s.CompanyCode"
                       " ORDER BY s.CompanyCode")
            .arg(p, m, text(side.amountField), text(side.ledger), text(side.partnerTable));
    result.close();
    // The binds follow the placeholders in order: begin (Begin), begin and after (Inc), begin and
    // after (Dec), after (End).
    result.open(db, sql, {begin, begin, after, begin, after, after});
}

// Returns the source bill codes currently stored as lines of one settlement.
QStringList lineCodes(db::Database &db, const AccountSide &side, const QString &settleCode)
{
    db::DataSet d;
    d.open(db, QStringLiteral("SELECT ItemCode FROM %1 WHERE BillCode = ?").arg(text(side.lineTable)), {settleCode});
    QStringList out;
    for (int r = 0; r < d.rowCount(); ++r)
        out << d.valueAt(r, 0).toString();
    return out;
}

void requireOpen(db::Database &db, const AccountSide &side, const QString &settleCode, const QString &refusal)
{
    // The settlement header must exist with CheckedYN = 0, otherwise this throws.
    holdUnapproved(db, text(side.headerTable), QStringLiteral("CheckedYN"), settleCode, refusal);
}

} // namespace

const AccountSide &receivables() { return kReceivables; }

void holdUnapproved(db::Database &db, const QString &headerTable, const QString &flagField, const QString &billCode,
                    const QString &refusal)
{
    // the no-op update also keeps another client from approving it meanwhile
    if (db.exec(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE BillCode = ? AND %2 = 0").arg(headerTable, flagField), {billCode}) == 1)
        return;
    // The count only chooses which message to throw: the caller's refusal, or "bill does not
    // exist".
    const bool exists = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = ?").arg(headerTable), {billCode}).toInt() > 0;
    throw db::DbError(exists ? refusal : QStringLiteral("单据不存在！"));
}

void deleteUnapprovedBill(db::Database &db, const QString &headerTable, const QString &flagField, const QStringList &lineTables,
                          const QString &billCode)
{
    // Line rows are deleted before the header, and both deletes happen under the hold taken just
    // before them.
    db::Transaction t(db);
    holdUnapproved(db, headerTable, flagField, billCode, QStringLiteral("单据已经审核，不能再删除！"));
    for (const QString &lines : lineTables)
        db.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(lines), {billCode});
    db.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(headerTable), {billCode});
    t.commit();
}
const AccountSide &payables() { return kPayables; }

QString billTypeDesc(const AccountSide &side, int billType)
{
    // The side is chosen by identity with kReceivables, and anything else counts as payables.
    // Types 7, 8 and any unlisted number give an empty text.
    const bool r = &side == &kReceivables;
    switch (billType) {
    case 0: return QStringLiteral("期初余额");
    case 1: return r ? QStringLiteral("生产订单") : QStringLiteral("采购收货");
    case 2: return r ? QStringLiteral("销售出货") : QStringLiteral("采购退货");
    case 3: return r ? QStringLiteral("应收款") : QStringLiteral("应付款");
    case 4: return r ? QStringLiteral("预收款") : QStringLiteral("预付款");
    case 5: return r ? QStringLiteral("预收冲应收") : QStringLiteral("预付冲应付");
    case 6: return r ? QStringLiteral("应收转预收") : QStringLiteral("应付转预付");
    case 9: return QStringLiteral("合计");
    default: return QString();
    }
}

QString nextSettleCode(db::Database &db, const AccountSide &side, const QDate &day)
{
    // The serial is counted per header table and per year. The month appears in the code but is
    // not part of the serial key, so numbering runs on across months.
    const qint64 n = db::nextSerial(db, QStringLiteral("%1-%2").arg(text(side.headerTable)).arg(day.year()));
    // For example, serial 42 in March gives "AC-<year>-03-00042". A serial above 99999 simply
    // grows wider.
    return QStringLiteral("AC-%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(n, 5, 10, QLatin1Char('0'));
}

double settledElsewhere(db::Database &db, const AccountSide &side, const QString &sourceCode, const QString &settleCode)
{
    // Adds up the Gathering of every other settlement's line for that source bill. The header is
    // not read, so unapproved settlements count too.
    return db
        .scalar(QStringLiteral("SELECT COALESCE(SUM(Gathering), 0) FROM %1 WHERE ItemCode = ? AND BillCode <> ?").arg(text(side.lineTable)),
                {sourceCode, settleCode})
        .toDouble();
}

QList<SourceBill> openSourceBills(db::Database &db, const AccountSide &side, const QString &partnerCode, const QString &settleCode)
{
    db::DataSet d;
    // Receivable side: sale orders of the partner that are not yet flagged, plus those this
    // settlement already holds. Each order's amount is the sum of quantity × price over its lines.
    if (side.marksSaleOrders) {
        d.open(db,
               QStringLiteral("SELECT H.BillCode, H.BillDate, SUM(D.StyleQty * D.StylePrice) AS Amount"
                              " FROM TSaleOrderH H JOIN TSaleOrderD D ON D.BillCode = H.BillCode"
                              " WHERE H.CompanyCode = ? AND (H.Gathering <> 1 OR H.BillCode IN"
                              " (SELECT ItemCode FROM TReceivableD WHERE BillCode = ?))"
                              " GROUP BY H.BillCode, H.BillDate ORDER BY H.BillDate, H.BillCode"),
               {partnerCode, settleCode});
    } else {
        // Payable side: the partner's ledger rows of types 1 and 2, with the payable amount as the
        // bill amount.
        d.open(db,
               QStringLiteral("SELECT BillCode, BillDate, PayableAmount AS Amount FROM TPayableDetail"
                              " WHERE CompanyCode = ? AND BillType IN (?, ?) ORDER BY BillDate, BillCode"),
               {partnerCode, QStringLiteral("1"), QStringLiteral("2")});
    }
    const QStringList mine = lineCodes(db, side, settleCode);
    QList<SourceBill> out;
    for (int r = 0; r < d.rowCount(); ++r) {
        SourceBill b;
        b.code = d.valueAt(r, 0).toString();
        b.date = d.valueAt(r, 1).toDate();
        b.amount = round2(d.valueAt(r, 2).toDouble());
        b.settled = round2(settledElsewhere(db, side, b.code, settleCode));
        // a purchase bill paid in full is no longer offered
        if (!side.marksSaleOrders && !mine.contains(b.code) && std::abs(b.amount - b.settled) < 0.005)
            continue;
        out << b;
    }
    return out;
}

void writeSettleLines(db::Database &db, const AccountSide &side, const QString &settleCode, const QList<SettleLine> &lines)
{
    // The hold on the header comes first, so nothing is written for an approved or missing
    // settlement. No transaction is opened here.
    requireOpen(db, side, settleCode, QStringLiteral("已审核单据不能修改！"));
    const QStringList old = lineCodes(db, side, settleCode);
    QSet<QString> now;
    // Duplicates are rejected before any order flag or line is touched.
    for (const SettleLine &l : lines) {
        if (now.contains(l.itemCode))
            throw db::DbError(QStringLiteral("单据 %1 重复！").arg(l.itemCode));
        now.insert(l.itemCode);
    }
    if (side.marksSaleOrders) {
        for (const SettleLine &l : lines) {
            // Orders already on this settlement keep their flag and are not claimed again.
            if (old.contains(l.itemCode))
                continue;
            // marked only when no other receipt took it meanwhile
            if (db.exec(QStringLiteral("UPDATE TSaleOrderH SET Gathering = 1 WHERE BillCode = ? AND Gathering <> 1"), {l.itemCode}) != 1)
                throw db::DbError(QStringLiteral("销售订单 %1 已被其他收款单选取，请重新选择！").arg(l.itemCode));
        }
        // Orders dropped from the lines get Gathering set back to 0, so other receipts are offered
        // them again.
        for (const QString &code : old)
            if (!now.contains(code))
                db.exec(QStringLiteral("UPDATE TSaleOrderH SET Gathering = 0 WHERE BillCode = ?"), {code});
    }
    // The old lines are all replaced, and every amount is stored rounded to cents.
    db.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode = ?").arg(text(side.lineTable)), {settleCode});
    const QString insert = QStringLiteral("INSERT INTO %1 (BillCode, ItemCode, BillDate, BillMoney, AlreadyFoot, NotFoot, Gathering)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)")
                               .arg(text(side.lineTable));
    for (const SettleLine &l : lines)
        db.exec(insert, {settleCode, l.itemCode, l.date, round2(l.billMoney), round2(l.alreadyFoot), round2(l.notFoot),
                         round2(l.gathering)});
}

void deleteSettlement(db::Database &db, const AccountSide &side, const QString &settleCode)
{
    db::Transaction t(db);
    // The hold comes before the orders are released, so an approved settlement keeps its orders
    // flagged. deleteUnapprovedBill then checks the header again.
    requireOpen(db, side, settleCode, QStringLiteral("已审核单据不能删除！"));
    // its orders are offered again, in the same transaction
    if (side.marksSaleOrders)
        db.exec(QStringLiteral("UPDATE TSaleOrderH SET Gathering = 0 WHERE BillCode IN (SELECT ItemCode FROM TReceivableD WHERE BillCode = ?)"),
                {settleCode});
    deleteUnapprovedBill(db, text(side.headerTable), QStringLiteral("CheckedYN"), {text(side.lineTable)}, settleCode);
    t.commit();
}

void setSettlementApproved(db::Database &db, const AccountSide &side, const QString &settleCode, bool approve,
                           const QString &userCode, const QDate &today)
{
    const QString header = text(side.headerTable);
    db::Transaction t(db);
    // The update matches only when CheckedYN holds the opposite state, so approving twice or
    // unapproving an open bill affects no row and throws. A missing bill gets the same message.
    if (db.exec(QStringLiteral("UPDATE %1 SET CheckedYN = ?, Auditing = ?, CheckDate = ? WHERE BillCode = ? AND CheckedYN = ?").arg(header),
                {approve ? 1 : 0, userCode, today, settleCode, approve ? 0 : 1})
        != 1)
        throw db::DbError(approve ? QStringLiteral("单据已经审核，不能再审核！") : QStringLiteral("单据尚未审核！"));
    const QString ledger = text(side.ledger);
    if (!approve) {
        // Unapproving removes exactly the settlement's own ledger row, found by type and code.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE BillType = ? AND BillCode = ?").arg(ledger),
                {QString::number(kSettlement), settleCode});
    } else {
        db::DataSet h;
        h.open(db, QStringLiteral("SELECT BillDate, CompanyCode, SettleAmount FROM %1 WHERE BillCode = ?").arg(header), {settleCode});
        const double amount = round2(h.value(QStringLiteral("SettleAmount")).toDouble());
        // This is thrown after the flag update but before commit.
        if (amount == 0.0)
            throw db::DbError(QStringLiteral("收款金额为零，不能审核！"));
        // The amount field is 0 and PaidAmount carries the settled sum, so the partner's movement,
        // and with it the balance, drops by that sum.
        db.exec(QStringLiteral("INSERT INTO %1 (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, %2, PaidAmount)"
                               " VALUES (?, ?, ?, ?, 0, 0, ?)")
                    .arg(ledger, text(side.amountField)),
                {QString::number(kSettlement), settleCode, h.value(QStringLiteral("BillDate")),
                 h.value(QStringLiteral("CompanyCode")).toString(), amount});
    }
    t.commit();
}

void autoSettle(db::Database &db, const AccountSide &side, const QString &settleCode, QList<SettleLine> &lines)
{
    // For example, a bill of 500 with 120 taken by other settlements gives 120 already settled,
    // 380 open, and 380 collected now.
    for (SettleLine &l : lines) {
        l.alreadyFoot = round2(settledElsewhere(db, side, l.itemCode, settleCode));
        l.notFoot = round2(l.billMoney - l.alreadyFoot);
        l.gathering = l.notFoot;
    }
}

void receivableSum(db::Database &db, const QDate &begin, const QDate &end, db::DataSet &result)
{
    // The prefix names the result columns, for example BeginReceivableAmount.
    sum(db, kReceivables, "Receivable", begin, end, result);
}

void payableSum(db::Database &db, const QDate &begin, const QDate &end, db::DataSet &result)
{
    sum(db, kPayables, "Payable", begin, end, result);
}

// Returns one row whose Balance is the partner's movement before begin, or 0 when there are no
// rows. The row is typed as the opening entry and dated begin.
void detailBegin(db::Database &db, const AccountSide &side, const QDate &begin, const QString &partner, db::DataSet &result)
{
    result.close();
    addRowShape(result, true);
    result.addField(text(side.amountField), QMetaType::Double);   // NULL on the opening row
    result.open(db,
                QStringLiteral("SELECT COALESCE(SUM(%1), 0) * 1.0 AS Balance FROM %2 WHERE CompanyCode = ? AND BillDate < ?")
                    .arg(movement(side), text(side.ledger)),
                {partner, begin});
    fillSummaryRow(result, side, kOpening, begin);
    result.edit();
    // The opening row shows zero prepaid and zero paid, while its amount column stays NULL.
    result.setValue(QStringLiteral("PrePayAmount"), 0.0);
    result.setValue(QStringLiteral("PaidAmount"), 0.0);
    result.post();
    result.mergeChangeLog();
}

void detailRows(db::Database &db, const AccountSide &side, const QDate &begin, const QDate &end, const QString &partner,
                db::DataSet &result)
{
    const QString ledger = text(side.ledger);
    // the descriptions come with the rows: no second pass over a grid's data
    QString descs;
    QVariantList binds;
    // The CASE gets one WHEN/THEN pair per type, both bound, which makes 16 binds before the
    // filters.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 9}) {
        descs += QStringLiteral(" WHEN ? THEN ?");
        binds << QString::number(type) << billTypeDesc(side, type);
    }
    // The subquery takes partner and begin, and the outer WHERE takes partner, begin and the day
    // after end.
    binds << partner << begin << partner << begin << end.addDays(1);
    result.close();
    // Balance is the opening balance plus a running sum of movement. The running sum uses the same
    // ordering as the rows. For example, opening 200 followed by movements +100 and −30 gives 300
    // and then 270.
    result.open(db,
                QStringLiteral("SELECT l.BillType, CASE l.BillType%5 ELSE '' END AS BillTypeDesc, l.BillCode, l.BillDate,"
                               " l.PrePayAmount * 1.0 AS PrePayAmount, l.%1 * 1.0 AS %1, l.PaidAmount * 1.0 AS PaidAmount,"
                               " (SELECT COALESCE(SUM(%2), 0) FROM %3 o WHERE o.CompanyCode = ? AND o.BillDate < ?)"
                               " + SUM(%4) OVER (ORDER BY l.BillDate, l.BillType, l.BillCode ROWS UNBOUNDED PRECEDING) * 1.0 AS Balance"
                               " FROM %3 l WHERE l.CompanyCode = ? AND l.BillDate >= ? AND l.BillDate < ?"
                               " ORDER BY l.BillDate, l.BillType, l.BillCode")
                    .arg(text(side.amountField), movement(side, QStringLiteral("o")), ledger, movement(side, QStringLiteral("l")), descs),
                binds);
}

void detailEnd(db::Database &db, const AccountSide &side, const QDate &begin, const QDate &end, const QString &partner,
               db::DataSet &result)
{
    // Amounts without an amount-column pair: this query returns PrePayAmount and PaidAmount
    // itself.
    result.close();
    addRowShape(result, false);
    // Rows before end+1 are read once. The CASEs sum only the period from begin, while Balance
    // covers everything up to end.
    result.open(db,
                QStringLiteral("SELECT COALESCE(SUM(CASE WHEN BillDate >= ? THEN PrePayAmount ELSE 0 END), 0) * 1.0 AS PrePayAmount,"
                               " COALESCE(SUM(CASE WHEN BillDate >= ? THEN %1 ELSE 0 END), 0) * 1.0 AS %1,"
                               " COALESCE(SUM(CASE WHEN BillDate >= ? THEN PaidAmount ELSE 0 END), 0) * 1.0 AS PaidAmount,"
                               " COALESCE(SUM(%2), 0) * 1.0 AS Balance FROM %3 WHERE CompanyCode = ? AND BillDate < ?")
                    .arg(text(side.amountField), movement(side), text(side.ledger)),
                {begin, begin, begin, partner, end.addDays(1)});
    fillSummaryRow(result, side, kTotal, end);
}

void registerAccountProcedures()
{
    // Argument order is begin, then end. A non-date argument throws in argDate.
    db::registerProcedure(QStringLiteral("PReceivableSum"), [](db::Database &db, const QVariantList &a, db::DataSet &r) {
        receivableSum(db, argDate(a.value(0)), argDate(a.value(1)), r);
    });
    db::registerProcedure(QStringLiteral("PPayableSum"), [](db::Database &db, const QVariantList &a, db::DataSet &r) {
        payableSum(db, argDate(a.value(0)), argDate(a.value(1)), r);
    });
    // Each side registers Begin (begin, partner), Detail (begin, end, partner) and End (begin,
    // end, partner). The lambdas capture a pointer to the namespace-level side object.
    for (const AccountSide *side : {&kReceivables, &kPayables}) {
        const QString p = side == &kReceivables ? QStringLiteral("PReceivableDetail") : QStringLiteral("PPayableDetail");
        db::registerProcedure(p + QStringLiteral("Begin"), [side](db::Database &db, const QVariantList &a, db::DataSet &r) {
            detailBegin(db, *side, argDate(a.value(0)), a.value(1).toString(), r);
        });
        db::registerProcedure(p + QStringLiteral("Detail"), [side](db::Database &db, const QVariantList &a, db::DataSet &r) {
            detailRows(db, *side, argDate(a.value(0)), argDate(a.value(1)), a.value(2).toString(), r);
        });
        db::registerProcedure(p + QStringLiteral("End"), [side](db::Database &db, const QVariantList &a, db::DataSet &r) {
            detailEnd(db, *side, argDate(a.value(0)), argDate(a.value(1)), a.value(2).toString(), r);
        });
    }
}

namespace {

// The bill must exist and be unapproved, and that hold is taken before the Checked flag, checker
// and date are set.
void markApproved(db::Database &db, const char *table, const QString &billCode, const QString &userCode, const QDate &today)
{
    const QString t = text(table);
    holdUnapproved(db, t, QStringLiteral("Checked"), billCode, QStringLiteral("单据已经审核，不能再审核！"));
    db.exec(QStringLiteral("UPDATE %1 SET Checked = 1, Checker = ?, CheckDate = ? WHERE BillCode = ?").arg(t), {userCode, today, billCode});
}

} // namespace

void approveShipment(db::Database &db, const QString &billCode, const QString &userCode, const QDate &today)
{
    db::Transaction t(db);
    // Approval runs first, so an approved or missing shipment throws before any ledger row is
    // written.
    markApproved(db, "TShipmentH", billCode, userCode, today);
    db::DataSet h;
    h.open(db, QStringLiteral("SELECT BillDate, CompanyCode FROM TShipmentH WHERE BillCode = ?"), {billCode});
    // A shipment with no lines gives 0 and still posts a ledger row.
    const double amount =
        db.scalar(QStringLiteral("SELECT COALESCE(SUM(StyleQty * StylePrice), 0) FROM TShipmentD WHERE BillCode = ?"), {billCode})
            .toDouble();
    // The ReceivableAmount raises the customer's balance by the shipped value.
    db.exec(QStringLiteral("INSERT INTO TReceivableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, ReceivableAmount,"
                           " PaidAmount) VALUES (?, ?, ?, ?, 0, ?, 0)"),
            {QString::number(kShipmentType), billCode, h.value(QStringLiteral("BillDate")),
             h.value(QStringLiteral("CompanyCode")).toString(), round2(amount)});
    t.commit();
}

void approveInvoice(db::Database &db, const QString &billCode, const QString &userCode, const QDate &today)
{
    db::Transaction t(db);
    // Invoices are only flagged as approved, and no ledger row is posted.
    markApproved(db, "TInvoiceH", billCode, userCode, today);
    t.commit();
}

QString cartonSpec(const QVariant &length, const QVariant &width, const QVariant &height)
{
    if (length.isNull() && width.isNull() && height.isNull())
        return {};
    // Each present value keeps up to ten significant digits, and null parts stay blank. For
    // example, 40, null and 30.5 give "40 X  X 30.5".
    auto part = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 10); };
    return part(length) + QStringLiteral(" X ") + part(width) + QStringLiteral(" X ") + part(height);
}

} // namespace qorvan::sales
