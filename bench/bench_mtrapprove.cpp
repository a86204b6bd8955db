// Approving a 1,000-line receipt (line prices) and a 1,000-line issue
// (average price per line over a ledger of 60,000 rows), against the bare
// inserts of the same ledger rows in one transaction.
#include "windowbench.h"
#include "billposting.h"
#include "inventory.h"

#include <QCoreApplication>
#include <functional>
#include <QSqlError>
#include <QSqlQuery>

using namespace qorvan;

namespace {

const int kLines = 1000, kMaterials = 200, kStockRows = 60000;

QString material(int i) { return QStringLiteral("M%1").arg(i % kMaterials, 4, 10, QLatin1Char('0')); }

using bench::insertRows;

const QString kLedgerInsert = QStringLiteral(
    "INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, BillDate, WareHouseCode, MaterialCode, ColorCode, Unit,"
    " UnitType, UnitRate, MaterialQty, MaterialPrice) VALUES (?, ?, ?, '2026-12-01', 'A', ?, '01', ?, '0', 1, ?, ?)");

void makeBill(db::Database &db, const char *header, const char *detail, const QString &bill, int firstItem, bool priced)
{
    db.exec(QStringLiteral("INSERT INTO %1 (BillCode, BillDate, WareHouseCode%2) VALUES (?, '2026-12-01', 'A'%3)")
                .arg(QString::fromLatin1(header), priced ? QStringLiteral(", CompanyCode") : QString(),
                     priced ? QStringLiteral(", 'S1'") : QString()),
            {bill});
    insertRows(db,
               QStringLiteral("INSERT INTO %1 (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty%2)"
                              " VALUES (?, ?, ?, '01', '米', '0', 1, ?%3)")
                   .arg(QString::fromLatin1(detail), priced ? QStringLiteral(", MaterialPrice") : QString(),
                        priced ? QStringLiteral(", ?") : QString()),
               kLines, [&](int i) {
                   QVariantList v{QString::number(firstItem + i), bill, material(i), 1 + i % 7};
                   if (priced)
                       v << 1.25 + i % 11;
                   return v;
               });
}

// The ledger rows a bill posts, written by hand: prepared once, bound per row.
void bareInserts(db::Database &db, int billType, int firstItem)
{
    insertRows(db, kLedgerInsert, kLines, [&](int i) {
        return QVariantList{billType, QString::number(firstItem + i), QStringLiteral("BARE"), material(i), QStringLiteral("米"),
                            1 + i % 7, 1.25 + i % 11};
    });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::WindowBench b;
    if (!b.start())
        return 1;
    db::Database &db = b.db();
    inventory::registerProcedures();
    // stock on hand: receipts of every material in two units, and issues out of it
    insertRows(db, kLedgerInsert, kStockRows, [](int i) {
        return QVariantList{i % 3 ? 1 : 3, QStringLiteral("S%1").arg(i), QStringLiteral("STOCK"), material(i),
                            i % 5 ? QStringLiteral("米") : QStringLiteral("匹"), i % 3 ? 50 + i % 13 : -(5 + i % 4),
                            2 + (i % 17) * 0.5};
    });
    makeBill(db, "TMtrPurchaseReceiveH", "TMtrPurchaseReceiveD", QStringLiteral("R1"), 1, true);
    makeBill(db, "TMtrManufDrawH", "TMtrManufDrawD", QStringLiteral("D1"), 100001, false);

    const auto undo = [&db](const char *header, const QString &bill) {
        db.exec(QStringLiteral("DELETE FROM TStorageDetail WHERE BillCode IN (?, 'BARE')"), {bill});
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
    const auto [receipt, bareReceipt] = measure("TMtrPurchaseReceiveForm", "TMtrPurchaseReceiveH", QStringLiteral("R1"), 1, 1);
    bench::printRatio(QStringLiteral("approving a receipt of %1 lines, with its payables row").arg(kLines), receipt, bareReceipt,
                      QStringLiteral("%1 lines/s").arg(qRound(kLines / (receipt / 1000.0))));
    const auto [issue, bareIssue] = measure("TMtrManufDrawForm", "TMtrManufDrawH", QStringLiteral("D1"), 3, 100001);
    bench::printRatio(QStringLiteral("approving an issue of %1 lines at average prices over %2 ledger rows").arg(kLines).arg(kStockRows),
                      issue, bareIssue, QStringLiteral("%1 lines/s").arg(qRound(kLines / (issue / 1000.0))));
    return 0;
}
