// Approving a 1,000-line receipt (line prices) and a 1,000-line issue
// (average price per line over a ledger of 60,000 rows), against the bare
// inserts of the same ledger rows in one transaction. On a generated
// factory: its materials, a warehouse and a supplier of its, over its stock
// ledger; the bills go on the day after its last and leave with what they
// posted.
#include "windowbench.h"
#include "billposting.h"
#include "inventory.h"
#include "db/query.h"

#include <QCoreApplication>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>

using namespace qorvan;

namespace {

const int kLines = 1000, kMaterials = 200, kStockRows = 60000;

// Where the bills stand: the fixture's own, or a factory's.
struct Place {
    QString day = QStringLiteral("2026-12-01"), house = QStringLiteral("A"), supplier = QStringLiteral("S1");
    // before every code the benchmark writes; on a factory one its codes lack
    QString prefix;
    QStringList materials;   // a factory's, else the fixture's M0000 …
} g;

QString material(int i)
{
    return g.materials.isEmpty() ? QStringLiteral("M%1").arg(i % kMaterials, 4, 10, QLatin1Char('0')) : g.materials[i % g.materials.size()];
}
QString code(const QString &c) { return g.prefix + c; }

using bench::insertRows;

const QString kLedgerInsert = QStringLiteral(
    "INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, BillDate, WareHouseCode, MaterialCode, ColorCode, Unit,"
    " UnitType, UnitRate, MaterialQty, MaterialPrice) VALUES (?, ?, ?, ?, ?, ?, '01', ?, '0', 1, ?, ?)");

void makeBill(db::Database &db, const char *header, const char *detail, const QString &bill, int firstItem, bool priced)
{
    db.exec(QStringLiteral("INSERT INTO %1 (BillCode, BillDate, WareHouseCode%2) VALUES (?, ?, ?%3)")
                .arg(QString::fromLatin1(header), priced ? QStringLiteral(", CompanyCode") : QString(),
                     priced ? QStringLiteral(", ?") : QString()),
            priced ? QVariantList{bill, g.day, g.house, g.supplier} : QVariantList{bill, g.day, g.house});
    insertRows(db,
               QStringLiteral("INSERT INTO %1 (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty%2)"
                              " VALUES (?, ?, ?, '01', '米', '0', 1, ?%3)")
                   .arg(QString::fromLatin1(detail), priced ? QStringLiteral(", MaterialPrice") : QString(),
                        priced ? QStringLiteral(", ?") : QString()),
               kLines, [&](int i) {
                   QVariantList v{code(QString::number(firstItem + i)), bill, material(i), 1 + i % 7};
                   if (priced)
                       v << 1.25 + i % 11;
                   return v;
               });
}

// The ledger rows a bill posts, written by hand: prepared once, bound per row.
void bareInserts(db::Database &db, int billType, int firstItem)
{
    insertRows(db, kLedgerInsert, kLines, [&](int i) {
        return QVariantList{billType, code(QString::number(firstItem + i)), code(QStringLiteral("BARE")), g.day, g.house, material(i),
                            QStringLiteral("米"), 1 + i % 7, 1.25 + i % 11};
    });
}

// The rows a run writes, from the fixture or from a factory: the bills, what
// they posted and the bare rows. The serial counters are left as they are.
void removeOwnRows(db::Database &db)
{
    const QVariantList bills{code(QStringLiteral("R1")), code(QStringLiteral("D1")), code(QStringLiteral("BARE"))};
    db::Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM TStorageDetail WHERE BillCode IN (?, ?, ?)"), bills);
    db.exec(QStringLiteral("DELETE FROM TPayableDetail WHERE BillCode IN (?, ?, ?)"), bills);
    for (const char *table : {"TMtrPurchaseReceiveD", "TMtrPurchaseReceiveH", "TMtrManufDrawD", "TMtrManufDrawH"})
        db.exec(QStringLiteral("DELETE FROM %1 WHERE BillCode IN (?, ?, ?)").arg(QString::fromLatin1(table)), bills);
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::WindowBench b;
    if (!b.start(true))
        return 1;
    db::Database &db = b.db();
    inventory::registerProcedures();
    if (bench::onFactory()) {
        g.prefix = QStringLiteral("BENCH-");
        removeOwnRows(db);   // what a broken run left
        const QDate last = QDate::fromString(db.scalar(QStringLiteral("SELECT MAX(BillDate) FROM TStorageDetail")).toString().left(10),
                                             Qt::ISODate);
        g.day = last.addDays(1).toString(Qt::ISODate);
        g.house = db.scalar(QStringLiteral("SELECT MIN(WareHouseCode) FROM TStorageDetail")).toString();
        g.supplier = db.scalar(QStringLiteral("SELECT MIN(CompanyCode) FROM TSupplier")).toString();
        db::Query q(db);
        q.exec(QStringLiteral("SELECT MaterialCode FROM TStorageDetail WHERE WareHouseCode = ? GROUP BY MaterialCode"
                              " ORDER BY MaterialCode"),
               {g.house});
        while (q.next() && g.materials.size() < kMaterials)
            g.materials << q.value(0).toString();
        if (g.materials.isEmpty())
            qFatal("the factory has no stock in %s", qPrintable(g.house));
    } else {
        // stock on hand: receipts of every material in two units, and issues out of it
        insertRows(db, kLedgerInsert, kStockRows, [](int i) {
            return QVariantList{i % 3 ? 1 : 3, QStringLiteral("S%1").arg(i), QStringLiteral("STOCK"), g.day, g.house, material(i),
                                i % 5 ? QStringLiteral("米") : QStringLiteral("匹"), i % 3 ? 50 + i % 13 : -(5 + i % 4),
                                2 + (i % 17) * 0.5};
        });
    }
    const qint64 stockRows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail")).toLongLong();
    makeBill(db, "TMtrPurchaseReceiveH", "TMtrPurchaseReceiveD", code(QStringLiteral("R1")), 1, true);
    makeBill(db, "TMtrManufDrawH", "TMtrManufDrawD", code(QStringLiteral("D1")), 100001, false);

    const auto undo = [&db](const char *header, const QString &bill) {
        db.exec(QStringLiteral("DELETE FROM TStorageDetail WHERE BillCode IN (?, ?)"), {bill, code(QStringLiteral("BARE"))});
        db.exec(QStringLiteral("DELETE FROM TPayableDetail WHERE BillCode = ?"), {bill});
        db.exec(QStringLiteral("UPDATE %1 SET Checked = 0 WHERE BillCode = ?").arg(QString::fromLatin1(header)), {bill});
    };
    const auto measure = [&](const char *kind, const char *header, const QString &bill, int billType, int firstItem) {
        double bare = 1e18, ours = 1e18;
        for (int round = 0; round < 5; ++round) {
            undo(header, bill);
            bare = std::min(bare, bench::bestMs(1, [&] { bareInserts(db, billType, firstItem); }));
            undo(header, bill);
            ours = std::min(ours, bench::bestMs(1, [&] {
                inventory::approveBill(db, inventory::billKind(QString::fromLatin1(kind)), bill, QStringLiteral("admin"));
            }));
        }
        return std::pair{ours, bare};
    };
    const auto [receipt, bareReceipt] = measure("TMtrPurchaseReceiveForm", "TMtrPurchaseReceiveH", code(QStringLiteral("R1")), 1, 1);
    bench::printRatio(QStringLiteral("approving a receipt of %1 lines, with its payables row").arg(kLines), receipt, bareReceipt,
                      QStringLiteral("%1 lines/s").arg(qRound(kLines / (receipt / 1000.0))));
    const auto [issue, bareIssue] = measure("TMtrManufDrawForm", "TMtrManufDrawH", code(QStringLiteral("D1")), 3, 100001);
    bench::printRatio(QStringLiteral("approving an issue of %1 lines at average prices over %2 ledger rows").arg(kLines).arg(stockRows),
                      issue, bareIssue, QStringLiteral("%1 lines/s").arg(qRound(kLines / (issue / 1000.0))));
    const qint64 posted = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail WHERE BillCode IN (?, ?)"),
                                    {code(QStringLiteral("R1")), code(QStringLiteral("D1"))}).toLongLong();
    removeOwnRows(db);
    return posted == 2 * kLines ? 0 : 1;
}
