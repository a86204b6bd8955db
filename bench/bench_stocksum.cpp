// The stock summaries over a ledger of 1,000,000 rows (2,000 materials in two
// units, four warehouses): "查询" of each window against the bare GROUP BY
// over the ledger table.
#include "windowbench.h"
#include "formregistry.h"
#include "inventory.h"
#include "stocksumforms.h"

#include <QAction>
#include <QApplication>
#include <QLocale>

using namespace qorvan;

namespace {

// 2,000 materials, a million ledger rows
void makeLedger(db::Database &db)
{
    // One ledger row per number from this query, 0 to 999,999. The material insert below uses
    // numbersSql(4), 0 to 9,999, cut to 2,000 by n < 2000. In the ledger, n picks the fields. Take
    // n = 6003. Since n % 3 = 0, it is BillType 3 with quantity -(5 + 3) = -8. The material is M3
    // (6003 % 2000). The warehouse is W3 (6003 / 2000 = 3, then % 4). The unit is 米, because 3 % 5
    // is not 0.
    const QString numbers = bench::numbersSql(6);
    // Materials M0 to M1999, spread over seven classes by n % 7, each with 米 as unit and 匹 as pack
    // unit.
    db.exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialSpec, MaterialClassCode, MaterialUnit, PackUnit)"
                           " SELECT 'M' || CAST(n AS VARCHAR(10)), '物料' || CAST(n AS VARCHAR(10)), '规格', 'K' || CAST(n % 7 AS VARCHAR(5)),"
                           " '米', '匹' FROM (%1) s WHERE n < 2000")
                .arg(bench::numbersSql(4)));
    // receipts and issues at a spread of prices, each material in every
    // warehouse, a fifth of its rows in bolts
    db.exec(QStringLiteral("INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, WareHouseCode, MaterialCode, ColorCode, Unit,"
                           " UnitType, UnitRate, MaterialQty, MaterialPrice)"
                           " SELECT CASE WHEN n % 3 = 0 THEN 3 ELSE 1 END, 'L' || CAST(n AS VARCHAR(10)), 'B' || CAST(n / 50 AS VARCHAR(10)),"
                           " 'W' || CAST(n / 2000 % 4 AS VARCHAR(2)), 'M' || CAST(n % 2000 AS VARCHAR(10)), '01',"
                           " CASE WHEN n / 2000 % 5 = 0 THEN '匹' ELSE '米' END, '0', 1,"
                           " CASE WHEN n % 3 = 0 THEN -(5 + n % 4) ELSE 50 + n % 13 END, 2 + (n % 17) * 0.5 FROM (%1) s")
                .arg(numbers));
    // Statistics are taken after the bulk load so the planner knows the million rows: the whole
    // database on SQLite, only the ledger table on PostgreSQL.
    db.exec(db.dialect().isSQLite() ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE TStorageDetail"));
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, because the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench b;
    // true lets this benchmark stand on a generated factory; false means the engine is not up.
    if (!b.start(true))
        return 1;
    db::Database &db = b.db();
    // Registers the inventory windows so that CreateFormByClassName below finds them by class
    // name.
    inventory::registerForms();
    // On a factory the ledger is already there and is only read.
    if (!bench::onFactory())
        makeLedger(db);
    // The real row count, so a factory's line reports its own size; the English locale groups it
    // as 1,000,000.
    const QString ledgerRows = QLocale(QLocale::English).toString(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail")).toLongLong());

    // First the summary by material and unit, then the one by warehouse, material and unit, each
    // against the GROUP BY that matches it.
    for (const bool byHouse : {false, true}) {
        auto *f = qobject_cast<inventory::TStorageSumForm *>(CreateFormByClassName(
            byHouse ? QStringLiteral("TStorageSumByWareHouseMaterialUnitForm") : QStringLiteral("TStorageSumByMaterialUnitForm")));
        f->show();
        const QString bareSql = byHouse ? QStringLiteral("SELECT WareHouseCode, MaterialCode, Unit, SUM(MaterialQty) FROM TStorageDetail"
                                                         " GROUP BY WareHouseCode, MaterialCode, Unit")
                                        : QStringLiteral("SELECT MaterialCode, Unit, SUM(MaterialQty), SUM(MaterialQty * MaterialPrice)"
                                                         " FROM TStorageDetail GROUP BY MaterialCode, Unit HAVING SUM(MaterialQty) <> 0");
        // sink adds up every count bareRead returns, so the bare side's result is used.
        qint64 sink = 0;
        const double bare = bench::bestMs(3, [&] { sink += bench::bareRead(db, bareSql); });
        // Each trigger runs the window's own 查询; the best of three runs is kept.
        const double ours = bench::bestMs(3, [&] { f->Action_Query->trigger(); });
        // The row count shown is what the last query left in ClientDataSetH.
        bench::printRatio(QStringLiteral("%1 over %2 ledger rows (%3 rows shown)")
                              .arg(f->windowTitle(), ledgerRows)
                              .arg(f->ClientDataSetH->rowCount()),
                          ours, bare);
        f->close();
        Q_UNUSED(sink);
    }
    return 0;
}
