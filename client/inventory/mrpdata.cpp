/*
 * Works out a production order's material requirements from its style's BOM usage and its ordered
 * colour and size quantities. Also loads what has already moved against the order per material and
 * colour, derives the purchase, difference and stock alarm figures, and approves the MRP by
 * writing its summary rows. The second half builds the filtered SQL behind the stock sum windows.
 * MrpFigures::load must run before moved() returns anything but empty figures.
 */
#include "mrpdata.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/error.h"
#include "db/procedures.h"
#include "sizecolumns.h"

#include <QDate>
#include <cmath>

namespace qorvan::inventory {

namespace {

// The 0x1f separator keeps pairs such as ("A", "BC") and ("AB", "C") apart, as long as no code
// contains that character.
QString key(const QString &material, const QString &colour)
{
    return material + QChar(0x1f) + colour;
}

QString sizeSum(const QString &expr)   // expr with %1 for the size field, summed over the 24 sizes
{
    QStringList terms;
    // For the expression "COALESCE(%1, 0)" this gives the term for size 1, then "+" and the term
    // for size 2, and so on up to kSizeCount.
    for (int n = 1; n <= kSizeCount; ++n)
        terms << expr.arg(sizeField(n));
    return terms.join(QLatin1Char('+'));
}

// Quantities of approved bills of one kind booked on the order, in the
// material's unit (a line counted in packs is multiplied by its rate).
QString movedSql(const char *header, const char *lines)
{
    // A missing colour is grouped as '' so that it meets key() with an empty colour, and a missing
    // UnitRate counts as 1. The order code is the only bind.
    return QStringLiteral("SELECT D.MaterialCode, COALESCE(D.ColorCode, ''), SUM(D.MaterialQty * COALESCE(D.UnitRate, 1))"
                          " FROM %2 D JOIN %1 H ON H.BillCode = D.BillCode"
                          " WHERE H.MfrBillCode = ? AND H.Checked = 1 GROUP BY D.MaterialCode, COALESCE(D.ColorCode, '')")
        .arg(QLatin1String(header), QLatin1String(lines));
}

// "1.5", "100": numbers in messages without trailing zeros
QString shortNumber(double v)
{
    // With 15 significant digits, a sum like 0.1 + 0.2 shows as 0.3 and not with binary noise.
    return QString::number(v, 'g', 15);
}

} // namespace

// ------------------------------------------------------------ requirements

int makeRequirements(db::Database &db, const QString &orderCode)
{
    // If the order already has requirement rows, it returns 0 and inserts nothing, so calling it
    // again never doubles the rows.
    db::Transaction t(db);
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMaterialBillUsed WHERE BillCode = ?"), {orderCode}).toInt() > 0)
        return 0;
    // per garment: usage of the size for StyleQty garments; the SQLite side
    // would divide whole numbers without the 1.0
    const QString sql =
        QStringLiteral("INSERT INTO TMaterialBillUsed (BillCode, StyleCode, MaterialCode, ColorCode, UnitUsed, AllUsed, StoreUsed)"
                       " SELECT r.BillCode, r.StyleCode, r.MaterialCode, r.ColorCode,"
                       " CASE WHEN n.Qty > 0 THEN ROUND(r.AllUsed * 1.0 / n.Qty, 4) ELSE 0 END, ROUND(r.AllUsed, 4), 0 FROM ("
                       " SELECT f.BillCode, MAX(f.StyleCode) AS StyleCode, b.MaterialCode, COALESCE(b.ColorCode, '') AS ColorCode,"
                       " COALESCE(SUM((%1) * 1.0 / b.StyleQty), 0) AS AllUsed"
                       " FROM TMfrManufacture f JOIN TBOM b ON b.StyleCode = f.StyleCode"
                       " LEFT JOIN TBOMCS cs ON cs.MasterItemCode = b.ItemCode"
                       " LEFT JOIN TMfrManufactureCSQty q ON q.BillCode = f.BillCode AND q.ColorCode = cs.ColorCode"
                       " WHERE f.BillCode = ? AND f.MRPChecked = 0 AND COALESCE(b.MaterialCode, '') <> ''"
                       " GROUP BY f.BillCode, b.MaterialCode, COALESCE(b.ColorCode, '')) r"
                       " CROSS JOIN (SELECT SUM(%2) AS Qty FROM TMfrManufactureCSQty WHERE BillCode = ?) n")
            .arg(sizeSum(QStringLiteral("COALESCE(q.%1, 0) * COALESCE(cs.%1, 0)")), sizeSum(QStringLiteral("COALESCE(%1, 0)")));
    // For each material and colour, AllUsed sums ordered quantity × usage over every size and
    // colour, divided by the line's StyleQty. UnitUsed is that sum over all the order's garments.
    // For example, 10 red size-1 garments with a usage of 2 and StyleQty 1 give AllUsed 20 and
    // UnitUsed 2. With no garments, UnitUsed is 0. Orders whose MRP is approved, and lines without
    // a material, give no rows. The order code binds both placeholders.
    const int made = db.exec(sql, {orderCode, orderCode});
    t.commit();
    return made;
}

void registerRequirementProcedure()
{
    // The order code is the first argument. The result is a one-row set whose Made column holds
    // the count of inserted rows.
    db::registerProcedure(QStringLiteral("PMakeMaterialBillUsed"), [](db::Database &db, const QVariantList &args, db::DataSet &result) {
        const int made = makeRequirements(db, args.value(0).toString());
        result.open(db, QStringLiteral("SELECT ? AS Made"), {made});
    });
}

// The position of each statement decides the field it fills in load(): draws, returns, receipts,
// then stock.
QStringList MrpFigures::statements()
{
    return {movedSql("TMtrManufDrawH", "TMtrManufDrawD"), movedSql("TMtrManufReturnH", "TMtrManufReturnD"),
            movedSql("TMtrPurchaseReceiveH", "TMtrPurchaseReceiveD"),
            // stock of the order's materials in their own unit, per colour
            QStringLiteral("SELECT s.MaterialCode, COALESCE(s.ColorCode, ''), SUM(s.MaterialQty) FROM TStorageDetail s"
                           " JOIN TMaterial m ON m.MaterialCode = s.MaterialCode AND m.MaterialUnit = s.Unit"
                           " WHERE s.MaterialCode IN (SELECT u.MaterialCode FROM TMaterialBillUsed u WHERE u.BillCode = ?)"
                           " GROUP BY s.MaterialCode, COALESCE(s.ColorCode, '')")};
}

int MrpFigures::queriesPerLoad() const
{
    // The list is built anew on each call, only to be counted.
    return int(statements().size());
}

void MrpFigures::load(db::Database &db, const QString &orderCode)
{
    // Clearing drops figures of the previous order. A pair that only some statements return keeps
    // the default MrpMoved values in its other fields.
    m_moved.clear();
    const QStringList sql = statements();
    for (int i = 0; i < sql.size(); ++i) {
        db::DataSet d;
        // Every statement has exactly one placeholder, the order code.
        d.open(db, sql[i], {orderCode});
        for (int r = 0; r < d.rowCount(); ++r) {
            MrpMoved &m = m_moved[key(d.valueAt(r, 0).toString(), d.valueAt(r, 1).toString())];
            const double v = d.valueAt(r, 2).toDouble();
            switch (i) {
            case 0: m.sendOut = v; break;
            case 1: m.returnIn = v; break;
            case 2: m.purchaseGot = v; break;
            default: m.stock = v; break;
            }
        }
    }
}

MrpMoved MrpFigures::moved(const QString &materialCode, const QString &colorCode) const
{
    // A pair that was not loaded yields a default-constructed MrpMoved.
    return m_moved.value(key(materialCode, colorCode));
}

double purchaseWanted(double allUsed, double storeUsed)
{
    // Example: allUsed 10 and storeUsed 4 give 6, while allUsed 10 and storeUsed 12 give 0 and not
    // -2.
    const double w = allUsed - storeUsed;
    return w > 0 ? w : 0;
}

double diffNum(double purchaseGot, double storeUsed, double allUsed)
{
    // A negative result is a shortfall: 5 received plus 4 from store against 10 used gives -1.
    return purchaseGot + storeUsed - allUsed;
}

QString stockAlarm(double stock, double maxQty, double minQty)
{
    // A maxQty of 0 or less turns the upper check off. The lower check always runs, so with minQty
    // 0 a negative stock still raises an alarm. For example, stock 120 with max 100 gives the
    // upper message with "100" and "120".
    if (maxQty > 0 && stock > maxQty)
        return QStringLiteral("库存超过允许的上限,上限：") + shortNumber(maxQty) + QStringLiteral(" 实际：") + shortNumber(stock);
    if (stock < minQty)
        return QStringLiteral("库存低于允许的下限,下限：") + shortNumber(minQty) + QStringLiteral(" 实际：") + shortNumber(stock);
    return {};
}

void approveMrp(db::Database &db, const QString &orderCode, const QString &userCode, const std::function<void()> &saveEdits)
{
    db::Transaction t(db);
    // only an open MRP is taken; the row stays held until the commit
    if (db.exec(QStringLiteral("UPDATE TMfrManufacture SET MRPChecked = 1, MRPChecker = ? WHERE BillCode = ? AND MRPChecked = 0"),
                {userCode, orderCode})
        != 1)
        throw db::DbError(QStringLiteral("生产单 %1 的MRP已经审核或已不存在！").arg(orderCode));
    // saveEdits runs after the order is marked approved and inside the same transaction, so its
    // writes commit together with the approval.
    if (saveEdits)
        saveEdits();
    // Details go before their header, and any earlier summary of the order is replaced.
    db.exec(QStringLiteral("DELETE FROM TMRPSumD WHERE BillCode = ?"), {orderCode});
    db.exec(QStringLiteral("DELETE FROM TMRPSumH WHERE BillCode = ?"), {orderCode});
    db.exec(QStringLiteral("INSERT INTO TMRPSumH (BillCode, BillDate, StyleCode, Creater)"
                           " SELECT BillCode, ?, StyleCode, ? FROM TMfrManufacture WHERE BillCode = ?"),
            {QDate::currentDate(), userCode, orderCode});
    db::DataSet rows;
    // Sorting by material and colour decides the order in which the detail rows take their
    // ItemCode serials.
    rows.open(db, QStringLiteral("SELECT MaterialCode, ColorCode, AllUsed, StoreUsed FROM TMaterialBillUsed WHERE BillCode = ?"
                                 " ORDER BY MaterialCode, ColorCode"),
              {orderCode});
    for (int r = 0; r < rows.rowCount(); ++r) {
        const double net = purchaseWanted(rows.valueAt(r, 2).toDouble(), rows.valueAt(r, 3).toDouble());
        // A row that is fully covered from store gets no summary detail.
        if (net <= 0)
            continue;
        db.exec(QStringLiteral("INSERT INTO TMRPSumD (ItemCode, BillCode, MaterialCode, MaterialColorCode, NetRequirement)"
                               " VALUES (?, ?, ?, ?, ?)"),
                {QString::number(db::nextSerial(db, QStringLiteral("ItemCode"))), orderCode, rows.valueAt(r, 0),
                 rows.valueAt(r, 1).toString(), net});
    }
    t.commit();
}

// ------------------------------------------------------------ stock sums

QStringList splitCodeList(const QString &text)
{
    // Splits a comma list where a quoted piece may hold commas and doubled quotes. For example,
    // "A, 'B,C', 'O''K',, D" gives A, B,C, O'K and D. Blank pieces are dropped, and after an
    // unbalanced quote the rest of the text is one piece that keeps its quote.
    QStringList codes;
    auto finish = [&codes](const QString &raw) {
        const QString piece = raw.trimmed();
        if (piece.size() >= 2 && piece.startsWith(QLatin1Char('\'')) && piece.endsWith(QLatin1Char('\'')))
            codes << piece.mid(1, piece.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        else if (!piece.isEmpty())
            codes << piece;
    };
    QString raw;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;   // a doubled quote toggles twice and stays inside
        if (c == QLatin1Char(',') && !quoted) {
            finish(raw);
            raw.clear();
        } else {
            raw += c;
        }
    }
    finish(raw);
    return codes;
}

QString containsPattern(const QString &typed)
{
    QString s = typed;
    // Backslashes are doubled first, so the ones added for % and _ are not doubled again. "5%_a"
    // becomes "%5\%\_a%", which matches the ESCAPE '\' used in stockCondition.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + s + QLatin1Char('%');
}

Where stockCondition(const StockFilter &f, bool byWareHouse)
{
    // Each non-blank filter adds one condition, joined with AND, and its binds are appended in the
    // same order, so the placeholders line up. Blank filters add nothing, and the warehouse list
    // counts only when byWareHouse is true.
    Where w;
    QStringList parts;
    // a condition on the material's own columns picks materials, so that
    // the ledger is summed without visiting the material of every row
    const QString ofMaterials = QStringLiteral("MaterialCode IN (SELECT MaterialCode FROM TMaterial WHERE %1)");
    auto in = [&](const char *column, const QString &text, bool material) {
        if (text.trimmed().isEmpty())
            return;
        const Where l = InList(QString::fromLatin1(column), splitCodeList(text));
        parts << (material ? ofMaterials.arg(l.text) : l.text);
        w.binds << l.binds;
    };
    auto like = [&](const char *column, const QString &text, bool material) {
        if (text.trimmed().isEmpty())
            return;
        const QString c = QString::fromLatin1(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
        parts << (material ? ofMaterials.arg(c) : c);
        w.binds << containsPattern(text);
    };
    in("MaterialCode", f.materials, false);
    like("MaterialName", f.name, true);
    like("MaterialSpec", f.spec, true);
    in("MaterialClassCode", f.classes, true);
    like("Unit", f.unit, false);
    if (byWareHouse)
        in("WareHouseCode", f.wareHouses, false);
    w.text = parts.join(QStringLiteral(" AND "));
    return w;
}

QString stockSumSql(bool byWareHouse, const Where &w)
{
    // The conditions go inside the grouped subquery, so they filter the view's rows before
    // summing.
    const QString where = w.isEmpty() ? QString() : QStringLiteral(" WHERE ") + w.text;
    // the sums read only ledger columns of the view, so neither engine joins
    // the material per ledger row; its name, MaterialSpec and class are joined after
    const QString names = QStringLiteral(" LEFT JOIN TMaterial M ON M.MaterialCode = D.MaterialCode"
                                         " LEFT JOIN TMaterialClass C ON C.MaterialClassCode = M.MaterialClassCode");
    // a sum within half the last decimal of zero is zero: no stock, and no
    // price worked out from it; "+ 0.0" keeps a rounded -0 from showing
    if (!byWareHouse)
        return QStringLiteral("SELECT D.MaterialCode, M.MaterialName, M.MaterialSpec, M.MaterialClassCode, C.MaterialClassName,"
                              " D.Unit, ROUND(D.MaterialQty, 4) + 0.0 AS MaterialQty,"
                              " ROUND(D.MaterialAmount * 1.0 / D.MaterialQty, 4) AS MaterialPrice,"
                              " ROUND(D.MaterialAmount, 2) + 0.0 AS MaterialAmount FROM ("
                              "SELECT MaterialCode, Unit, SUM(MaterialQty) AS MaterialQty, SUM(MaterialQty * MaterialPrice) AS MaterialAmount"
                              " FROM VStorageDetail%1 GROUP BY MaterialCode, Unit HAVING ABS(SUM(MaterialQty)) >= 0.00005) D%2"
                              " ORDER BY D.MaterialCode, D.Unit")
            .arg(where, names);
    // Unlike the first variant, this one has no HAVING clause, so rows that sum to zero stay, and
    // it has no price or amount.
    return QStringLiteral("SELECT D.WareHouseCode, W.WareHouseName, D.MaterialCode, M.MaterialName, M.MaterialSpec, M.MaterialClassCode,"
                          " C.MaterialClassName, D.Unit, ROUND(D.MaterialQty, 4) + 0.0 AS MaterialQty FROM ("
                          "SELECT WareHouseCode, MaterialCode, Unit, SUM(MaterialQty) AS MaterialQty"
                          " FROM VStorageDetail%1 GROUP BY WareHouseCode, MaterialCode, Unit) D%2"
                          " LEFT JOIN TWareHouse W ON W.WareHouseCode = D.WareHouseCode"
                          " ORDER BY D.WareHouseCode, D.MaterialCode, D.Unit")
        .arg(where, names);
}

} // namespace qorvan::inventory
