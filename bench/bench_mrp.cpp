// The MRP of a production order of 500 requirement lines among 2,000 orders
// with 300,000 bill lines and a 200,000-row ledger: opening it against its
// bare statements (the rows and the grouped figures), and one edit of a
// StoreUsed saved, against the bare update and the same statements. On a
// generated factory the order is one of its open orders with the most draws,
// its lines up to 500 of the factory's materials, and the figures come from
// the factory's bills and ledger.
#include "windowbench.h"
#include "formregistry.h"
#include "inventory.h"
#include "mrpdata.h"
#include "mrpform.h"
#include "recordingsink.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>

using namespace qorvan;

namespace {

const int kLines = 500;
// A factory's orders carry no requirement lines; ours are marked so that
// they, and any a broken run left, are taken out again.
const QString kMark = QStringLiteral("bench_mrp");

// Bills of one kind, 100,000 lines over the 2,000 orders; the order O0 gets
// one approved line of each of its materials.
void makeBills(db::Database &db, const QString &header, const QString &lines, const QString &prefix, const QString &numbers)
{
    db.exec(QStringLiteral("INSERT INTO %1 (BillCode, MfrBillCode, WareHouseCode, Checked) SELECT '%2' || CAST(n AS VARCHAR(10)),"
                           " 'O' || CAST(n % 2000 AS VARCHAR(10)), 'W1', CASE WHEN n % 4 = 0 THEN 0 ELSE 1 END FROM (%3) s WHERE n < 4000")
                .arg(header, prefix, bench::numbersSql(4)));
    db.exec(QStringLiteral("INSERT INTO %1 (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty)"
                           " SELECT '%2' || CAST(n AS VARCHAR(10)), '%2' || CAST(n % 4000 AS VARCHAR(10)), 'M' || CAST(n % 3000 AS VARCHAR(10)),"
                           " '01', '米', '0', 1, 1 + n % 9 FROM (%3) s WHERE n < 100000")
                .arg(lines, prefix, numbers));
}

// The own fixture: 3,000 materials, 2,000 orders, the order O0 with kLines
// requirement lines, bills and a ledger around them.
void makeFixture(db::Database &db)
{
    const QString numbers = bench::numbersSql(6);
    db.exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialUnit, MaxQty, MinQty)"
                           " SELECT 'M' || CAST(n AS VARCHAR(10)), '物料' || CAST(n AS VARCHAR(10)), '米', 500, 20 FROM (%1) s WHERE n < 3000")
                .arg(bench::numbersSql(4)));
    db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, Qty) SELECT 'O' || CAST(n AS VARCHAR(10)), 'ST', 100"
                           " FROM (%1) s WHERE n < 2000")
                .arg(bench::numbersSql(4)));
    db.exec(QStringLiteral("INSERT INTO TMaterialBillUsed (BillCode, StyleCode, MaterialCode, ColorCode, UnitUsed, AllUsed, StoreUsed)"
                           " SELECT 'O0', 'ST', 'M' || CAST(n * 6 AS VARCHAR(10)), '01', 1.5, 150, n % 40 FROM (%1) s WHERE n < %2")
                .arg(bench::numbersSql(3))
                .arg(kLines));
    makeBills(db, QStringLiteral("TMtrManufDrawH"), QStringLiteral("TMtrManufDrawD"), QStringLiteral("I"), numbers);
    makeBills(db, QStringLiteral("TMtrManufReturnH"), QStringLiteral("TMtrManufReturnD"), QStringLiteral("R"), numbers);
    makeBills(db, QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("P"), numbers);
    db.exec(QStringLiteral("INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, WareHouseCode, MaterialCode, ColorCode, Unit,"
                           " MaterialQty, MaterialPrice) SELECT 1, 'L' || CAST(n AS VARCHAR(10)), 'X', 'W1', 'M' || CAST(n % 3000 AS VARCHAR(10)),"
                           " CASE WHEN n % 3 = 0 THEN '02' ELSE '01' END, '米', 1 + n % 7, 3 FROM (%1) s WHERE n < 200000")
                .arg(numbers));
    db.exec(QStringLiteral("ANALYZE"));
}

// The factory's open order with the most draw lines; its requirement lines
// are its drawn materials first, then others, up to kLines.
QString factoryOrder(db::Database &db, int *lines)
{
    db.exec(QStringLiteral("DELETE FROM TMaterialBillUsed WHERE Remark = ?"), {kMark});
    const QString order = db.scalar(QStringLiteral(
        "SELECT f.BillCode FROM TMfrManufacture f JOIN TMtrManufDrawH h ON h.MfrBillCode = f.BillCode"
        " JOIN TMtrManufDrawD d ON d.BillCode = h.BillCode"
        " WHERE f.MRPChecked = 0 AND NOT EXISTS (SELECT 1 FROM TMaterialBillUsed u WHERE u.BillCode = f.BillCode)"
        " GROUP BY f.BillCode ORDER BY COUNT(*) DESC, f.BillCode LIMIT 1")).toString();
    if (order.isEmpty())
        qFatal("the factory has no open order with draws");
    *lines = db.exec(QStringLiteral(
        "INSERT INTO TMaterialBillUsed (BillCode, StyleCode, MaterialCode, ColorCode, UnitUsed, AllUsed, StoreUsed, Remark)"
        " SELECT f.BillCode, f.StyleCode, m.MaterialCode, '', 1.5, 1.5 * f.Qty, 0, ? FROM TMfrManufacture f CROSS JOIN"
        " (SELECT MaterialCode FROM TMaterial ORDER BY CASE WHEN MaterialCode IN (SELECT d.MaterialCode FROM TMtrManufDrawD d"
        " JOIN TMtrManufDrawH h ON h.BillCode = d.BillCode WHERE h.MfrBillCode = ?) THEN 0 ELSE 1 END, MaterialCode LIMIT ?) m"
        " WHERE f.BillCode = ?"), {kMark, order, kLines, order});
    return order;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench b;
    if (!b.start(true))
        return 1;
    db::Database &db = b.db();
    inventory::registerForms();
    inventory::registerProcedures();
    QString order = QStringLiteral("O0");
    int lines = kLines;
    if (bench::onFactory())
        order = factoryOrder(db, &lines);
    else
        makeFixture(db);

    test::RecordingSink sink;   // "保存成功！" is answered, not waited on
    auto *f = qobject_cast<inventory::TMRPForm *>(CreateFormByClassName(QStringLiteral("TMRPForm")));
    f->show();
    const QString rowsSql = QStringLiteral("SELECT u.*, m.MaxQty, m.MinQty FROM TMaterialBillUsed u LEFT JOIN TMaterial m"
                                           " ON m.MaterialCode = u.MaterialCode WHERE u.BillCode = ?");
    qint64 read = 0;
    auto bareOpen = [&] {
        read += bench::bareRead(db, rowsSql, {order});
        for (const QString &sql : inventory::MrpFigures::statements())
            read += bench::bareRead(db, sql, {order});
    };
    const double bare = bench::bestMs(5, bareOpen);
    const double open = bench::bestMs(5, [&] { f->LocateRecord(order); });
    if (f->ClientDataSetD->rowCount() != lines)
        qFatal("the order shows %d lines", f->ClientDataSetD->rowCount());
    bench::printRatio(QStringLiteral("opening the MRP of an order of %1 lines (%2 grouped statements)")
                          .arg(lines)
                          .arg(inventory::MrpFigures::statements().size()),
                      open, bare);

    int value = 0;
    const QString edited = f->ClientDataSetD->valueAt(1, QStringLiteral("MaterialCode")).toString();
    const int column = f->DataSourceD->columnOfField(QStringLiteral("StoreUsed"));
    const double bareEdit = bench::bestMs(5, [&] {
        db::Transaction t(db);
        db.exec(QStringLiteral("UPDATE TMfrManufacture SET MRPChecked = MRPChecked WHERE BillCode = ? AND MRPChecked = 0"), {order});
        db.exec(QStringLiteral("UPDATE TMaterialBillUsed SET StoreUsed = ? WHERE BillCode = ? AND MaterialCode = ? AND ColorCode = ?"),
                {++value, order, edited, f->ClientDataSetD->valueAt(1, QStringLiteral("ColorCode"))});
        t.commit();
        bareOpen();
    });
    const double edit = bench::bestMs(5, [&] {
        f->DataSourceD->setData(f->DataSourceD->index(1, column), ++value, Qt::EditRole);
        f->save();
    });
    bench::printRatio(QStringLiteral("one StoreUsed typed and saved, the order shown again"), edit, bareEdit);
    if (sink.last() != QStringLiteral("保存成功！"))
        qFatal("the edit was not saved: %s", qPrintable(sink.last()));
    Q_UNUSED(read);
    f->close();
    if (bench::onFactory())
        db.exec(QStringLiteral("DELETE FROM TMaterialBillUsed WHERE Remark = ?"), {kMark});
    return 0;
}
