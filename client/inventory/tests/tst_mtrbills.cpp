/*
 * Tests how material bills post to the stock ledger (TStorageDetail) and to payables
 * (TPayableDetail), with each bill kind described by a BillKind. Before every test, init clears
 * all bill tables and writes a fixed opening stock under bill PRIME. A test then writes a bill
 * straight into its header and detail tables with makeBill and approves it, either through the
 * window's check action or through approveBill. It reads the outcome back as short strings from
 * ledgerOf and payableOf. initTestCase must run first, because the expected lines, names and unit
 * rates rely on the master data it seeds.
 */
#include "billposting.h"
#include "inventoryfixture.h"
#include "db/database.h"

#include <QMessageBox>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QThread>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::inventory;

namespace {

// Bill code of the opening stock rows written by init; ledgerRows leaves these out, so it counts
// only rows a test posted.
const QString kPrime = QStringLiteral("PRIME");

// "BillType WareHouse Unit Qty@Price" per ledger row of a bill, in key order.
QStringList ledgerOf(db::Database &db, const QString &bill)
{
    // The ORDER BY on type, then item, makes the list comparable with a fixed expectation; for
    // example, a transfer's type 7 row always comes before its type 8 row.
    db::DataSet d;
    d.open(db, QStringLiteral("SELECT BillType, WareHouseCode, Unit, MaterialQty, MaterialPrice FROM TStorageDetail"
                              " WHERE BillCode = ? ORDER BY BillType, ItemCode"),
           {bill});
    QStringList out;
    // Each row becomes "type warehouse unit qty@price". The default 'g' format of arg(double)
    // drops trailing zeros, so a price of 2.00 prints as "2" and the expectations read "3@2".
    for (int r = 0; r < d.rowCount(); ++r)
        out << QStringLiteral("%1 %2 %3 %4@%5")
                   .arg(d.valueAt(r, 0).toInt())
                   .arg(d.valueAt(r, 1).toString(), d.valueAt(r, 2).toString())
                   .arg(d.valueAt(r, 3).toDouble())
                   .arg(d.valueAt(r, 4).toDouble());
    return out;
}

// Returns "none" when the bill has no payables row and "N rows" when it has more than one.
// Otherwise it returns "type company prepay/payable/paid"; a receipt of 3×2.00 + 5×1.50 gives "1
// S1 0/13.5/0".
QString payableOf(db::Database &db, const QString &bill)
{
    db::DataSet d;
    d.open(db, QStringLiteral("SELECT BillType, CompanyCode, PrePayAmount, PayableAmount, PaidAmount FROM TPayableDetail"
                              " WHERE BillCode = ?"),
           {bill});
    if (d.isEmpty())
        return QStringLiteral("none");
    if (d.rowCount() != 1)
        return QStringLiteral("%1 rows").arg(d.rowCount());
    return QStringLiteral("%1 %2 %3/%4/%5")
        .arg(d.value(0).toString().trimmed(), d.value(1).toString())
        .arg(d.value(2).toDouble())
        .arg(d.value(3).toDouble())
        .arg(d.value(4).toDouble());
}

} // namespace

// Qt Test class: initTestCase runs once, init runs before each test function and each data row,
// and cleanupTestCase runs once at the end.
class TstMtrBills : public QObject {
    Q_OBJECT
    test::WindowFixture m;
    // Running item-code counter for every bill in the run. init never resets it, so ItemCode
    // values stay unique across bills, and halfReceivedOrder reads it back to find the order's
    // item codes.
    int m_line = 0;

    db::Database &db() { return m.db(); }

    // A bill of a kind with lines "material unit qty price [rate]"; the
    // conversion's lines read "material qtyBefore rate waste".
    void makeBill(const BillKind &k, const QString &bill, const QVariantMap &header, const QStringList &lines)
    {
        // Every header gets BillCode and BillDate. The map's entries follow in QVariantMap key
        // order, which is sorted by key.
        QStringList cols{QStringLiteral("BillCode"), QStringLiteral("BillDate")};
        QVariantList vals{bill, QDate(2026, 12, 1)};
        for (auto it = header.begin(); it != header.end(); ++it) {
            cols << it.key();
            vals << it.value();
        }
        // One "?" placeholder per column, so the values bind to columns by position.
        db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QString::fromLatin1(k.headerTable), cols.join(QLatin1Char(',')),
                           QStringList(cols.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                  vals);
        for (const QString &line : lines) {
            // Fields are split on single spaces. A line needs exactly the fields its kind reads,
            // and double spaces would shift them.
            const QStringList p = line.split(QLatin1Char(' '));
            // Pre-increment, so the first item code in a run is "1".
            const QString item = QString::number(++m_line);
            // Conversion lines read "material qtyBefore rate waste%", and the quantity after is (1
            // − waste/100) × qtyBefore × rate. For "M1 2 12 5" that is 0.95 × 2 × 12 = 22.8. The
            // before unit is fixed to the pack unit (type '1') and the after unit to metres (type
            // '0').
            if (k.convert)
                db().exec(QStringLiteral("INSERT INTO TMtrConvertD (ItemCode, BillCode, MaterialCode, ColorCode, UnitBefore,"
                                         " UnitTypeBefore, UnitAfter, UnitTypeAfter, UnitRate, WasteRate, MaterialQtyBefore,"
                                         " MaterialQtyAfter) VALUES (?, ?, ?, '01', '匹', '1', '米', '0', ?, ?, ?, ?)"),
                          {item, bill, p[0], p[2].toDouble(), p[3].toDouble(), p[1].toDouble(),
                           (1 - p[3].toDouble() / 100) * p[1].toDouble() * p[2].toDouble()});
            else
                db().exec(QStringLiteral("INSERT INTO %1 (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate,"
                                         " MaterialQty%2) VALUES (?, ?, ?, '01', ?, '0', ?, ?%3)")
                              .arg(QString::fromLatin1(k.detailTable), k.priced ? QStringLiteral(", MaterialPrice") : QString(),
                                   k.priced ? QStringLiteral(", ?") : QString()),
                          QVariantList{item, bill, p[0], p[1], p.value(4, QStringLiteral("1")).toDouble(), p[2].toDouble()}
                              + (k.priced ? QVariantList{p[3].toDouble()} : QVariantList{}));
        }
    }

    // Counts only the ledger rows written by tests, excluding the opening stock.
    int ledgerRows() { return m.rows(QStringLiteral("TStorageDetail"), QStringLiteral("BillCode <> ?"), {kPrime}); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startInventory(m);
        // M1 has pack rate 100 and waste 3. M2 has pack rate 144, which conversionWindow expects
        // after a unit switch. Colour 01 is the one makeBill hard-codes. Warehouse A's name is
        // what reports expect in place of its code.
        db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialSpec, MaterialUnit, PackUnit, UnitRate,"
                                 " WasteRate) VALUES ('M1', '全棉府绸', '147cm', '米', '匹', 100, 3), ('M2', '树脂纽扣', '18L', '粒', '罗', 144, 0)"));
        db().exec(QStringLiteral("INSERT INTO TSupplier (CompanyCode, CompanyName) VALUES ('S1', '华纺面料')"));
        db().exec(QStringLiteral("INSERT INTO TWareHouse (WareHouseCode, WareHouseName) VALUES ('A', '面料仓'), ('B', '辅料仓')"));
        db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组')"));
        db().exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName) VALUES ('01', '白色')"));
    }
    void cleanupTestCase() { m.stop(); }

    void init()
    {
        // Clears the header and detail tables of every kind, so each test and each data row can
        // reuse bill codes such as B1.
        for (int i = 0; i < billKindCount(); ++i) {
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(billKinds()[i].headerTable)));
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(billKinds()[i].detailTable)));
        }
        db().exec(QStringLiteral("DELETE FROM TStorageDetail"));
        db().exec(QStringLiteral("DELETE FROM TPayableDetail"));
        // stock on hand in metres: 10 at 2.00 and 30 at 3.00, average 2.75; an
        // issue out of it does not move the average
        for (auto [item, qty, price] : {std::tuple{"P1", 10.0, 2.0}, std::tuple{"P2", 30.0, 3.0}, std::tuple{"P3", -8.0, 9.0}})
            db().exec(QStringLiteral("INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, WareHouseCode, MaterialCode,"
                                     " ColorCode, Unit, UnitType, UnitRate, MaterialQty, MaterialPrice)"
                                     " VALUES (1, ?, ?, 'A', 'M1', '01', '米', '0', 1, ?, ?)"),
                      {QString::fromLatin1(item), kPrime, qty, price});
    }

    // Every kind posts its signed rows with the price the kind takes, and
    // the payables row where it has one.
    void posting_data()
    {
        // A row names a form class, header values and bill lines, then the expected ledger strings
        // and payables string.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariantMap>("header");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QString>("payable");
        const QVariantMap supplierA{{"CompanyCode", "S1"}, {"WareHouseCode", "A"}};
        // Receipt: type 1 rows at the bill's own prices, with payable 3×2 + 5×1.5 = 13.5.
        QTest::newRow("receipt") << "TMtrPurchaseReceiveForm" << supplierA << QStringList{"M1 米 3 2.00", "M1 米 5 1.50"}
                                 << QStringList{"1 A 米 3@2", "1 A 米 5@1.5"} << "1 S1 0/13.5/0";
        // The rate 100 is stored on the line, but the ledger keeps the pack unit and pack price;
        // payable 2 × 180 = 360.
        QTest::newRow("receipt in packs") << "TMtrPurchaseReceiveForm" << supplierA << QStringList{"M1 匹 2 180.00 100"}
                                          << QStringList{"1 A 匹 2@180"} << "1 S1 0/360/0";
        // Return with refundment type 1: type 2 rows with negative quantities, and payable −(4×2.5
        // + 100×0.125) = −22.5.
        QTest::newRow("return, set against payables")
            << "TMtrPurchaseReturnForm" << QVariantMap{{"CompanyCode", "S1"}, {"WareHouseCode", "A"}, {"RefundmentType", "1"}}
            << QStringList{"M1 米 4 2.50", "M2 粒 100 0.125"} << QStringList{"2 A 米 -4@2.5", "2 A 粒 -100@0.125"}
            << "2 S1 0/-22.5/0";
        // Refundment type 2 writes the same ledger row but no payables row.
        QTest::newRow("return, refunded in cash")
            << "TMtrPurchaseReturnForm" << QVariantMap{{"CompanyCode", "S1"}, {"WareHouseCode", "A"}, {"RefundmentType", "2"}}
            << QStringList{"M1 米 4 2.50"} << QStringList{"2 A 米 -4@2.5"} << "none";
        // Transfer: a type 7 row out of A and a type 8 row into B, both at the average 2.75 rather
        // than a bill price.
        QTest::newRow("transfer") << "TMtrTransferForm" << QVariantMap{{"OutWareHouseCode", "A"}, {"InWareHouseCode", "B"}}
                                  << QStringList{"M1 米 4"} << QStringList{"7 A 米 -4@2.75", "8 B 米 4@2.75"} << "none";
        const QVariantMap draw{{"WareHouseCode", "A"}, {"WorkClassCode", "W1"}, {"MfrBillCode", "SC1"}};
        // Issues and returns from production post types 3 and 4 at the average price, with
        // opposite signs.
        QTest::newRow("issue") << "TMtrManufDrawForm" << draw << QStringList{"M1 米 6"} << QStringList{"3 A 米 -6@2.75"} << "none";
        QTest::newRow("return from production")
            << "TMtrManufReturnForm" << draw << QStringList{"M1 米 2"} << QStringList{"4 A 米 2@2.75"} << "none";
        // Adjustment posts type 9 and keeps both the sign of the typed quantity and the bill's
        // price.
        QTest::newRow("adjustment, negative")
            << "TMtrAdjustForm" << QVariantMap{{"WareHouseCode", "A"}} << QStringList{"M1 米 -1.5 2.00", "M2 粒 12 0.1"}
            << QStringList{"9 A 米 -1.5@2", "9 A 粒 12@0.1"} << "none";
        QTest::newRow("send-out") << "TMtrSendOutForm" << QVariantMap{{"WareHouseCode", "A"}} << QStringList{"M1 米 5"}
                                  << QStringList{"5 A 米 -5@2.75"} << "none";
        QTest::newRow("send-out return") << "TMtrSendOutReturnForm" << QVariantMap{{"WareHouseCode", "A"}}
                                         << QStringList{"M1 米 5"} << QStringList{"6 A 米 5@2.75"} << "none";
        // M2 has no ledger rows, so its average, and the posted price, is 0.
        QTest::newRow("unstocked material: average 0")
            << "TMtrManufDrawForm" << draw << QStringList{"M2 粒 6"} << QStringList{"3 A 粒 -6@0"} << "none";
        // 2 bolts less 5 % of 12 metres each: 22.8 metres in, the bolts out
        QTest::newRow("conversion") << "TMtrConvertForm" << QVariantMap{{"WareHouseCode", "A"}} << QStringList{"M1 2 12 5"}
                                    << QStringList{"9 A 米 22.8@2.75", "10 A 匹 -2@0"} << "none";
        // A purchase order writes no ledger row and no payable; only the header's Checked flag is
        // checked below.
        QTest::newRow("purchase order: marked only")
            << "TMtrPurchaseOrderForm" << QVariantMap{{"CompanyCode", "S1"}} << QStringList{"M1 米 3 2.00"} << QStringList{}
            << "none";
    }
    void posting()
    {
        QFETCH(QString, kind);
        QFETCH(QVariantMap, header);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, ledger);
        QFETCH(QString, payable);
        const BillKind &k = billKind(kind);
        makeBill(k, QStringLiteral("B1"), header, lines);
        // A kind whose first move has bill type 0 is approved through the window's check action.
        // Every other kind goes through approveBill with an explicit approval date.
        if (k.moves[0].billType == 0) {
            auto *f = test::openBill(kind, QStringLiteral("B1"));
            QVERIFY(f);
            f->Action_DoCheck->trigger();
            QVERIFY(f->isCheckedBill());
            f->close();
        } else {
            approveBill(db(), k, QStringLiteral("B1"), QStringLiteral("u1"), QDate(2026, 12, 13));
        }
        QCOMPARE(ledgerOf(db(), QStringLiteral("B1")), ledger);
        QCOMPARE(payableOf(db(), QStringLiteral("B1")), payable);
        // In every row, approval must leave exactly one checked header for B1.
        QCOMPARE(m.rows(QString::fromLatin1(k.headerTable), QStringLiteral("BillCode = 'B1' AND Checked = 1")), 1);
        // the sum of the ledger is the stock: nothing made or lost by a move within the store
        if (kind == QLatin1String("TMtrTransferForm"))
            QCOMPARE(db().scalar(QStringLiteral("SELECT SUM(MaterialQty) FROM TStorageDetail WHERE BillCode = 'B1'")).toDouble(), 0.0);
    }

    void conversionRounding_data()
    {
        QTest::addColumn<QString>("typeBefore");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("waste");
        QTest::addColumn<double>("after");
        // Results are rounded to two places, half to even. 0.125 and 0.375 are exact in binary, so
        // 0.5×0.25 and 1.5×0.25 really test the tie rule: 0.12 and 0.38.
        QTest::newRow("packs, with waste") << "1" << 2.0 << 12.0 << 5.0 << 22.80;
        QTest::newRow("half down to even") << "1" << 0.5 << 0.25 << 0.0 << 0.12;
        QTest::newRow("half up to even") << "1" << 1.5 << 0.25 << 0.0 << 0.38;
        // typeBefore "0" divides by the rate: 25/12 = 2.083 gives 2.08, and 1/8 = 0.125 gives 0.12
        // by the even rule.
        QTest::newRow("to packs") << "0" << 25.0 << 12.0 << 0.0 << 2.08;
        QTest::newRow("to packs, half to even") << "0" << 1.0 << 8.0 << 0.0 << 0.12;
        // A negative tie rounds the same way: −0.125 gives −0.12.
        QTest::newRow("negative half") << "1" << -0.5 << 0.25 << 0.0 << -0.12;
    }
    void conversionRounding()
    {
        QFETCH(QString, typeBefore);
        QFETCH(double, qty);
        QFETCH(double, rate);
        QFETCH(double, waste);
        QFETCH(double, after);
        double got = -1;
        // convertedQty returns whether it produced a result and writes the result into got.
        QVERIFY(convertedQty(typeBefore, qty, rate, waste, got));
        QCOMPARE(got, after);
    }

    // The average price reads one material in one unit through the index,
    // whatever the size of the ledger.
    void averagePriceUsesIndex()
    {
        const bool sqlite = db().engine() == db::Engine::SQLite;
        // neither engine prepares an EXPLAIN: the statement is run as text, with constants for the values
        QString sql = averagePriceQuery();
        // The literals exist only to make the statement runnable for the plan; the unit 'm' does
        // not need to match any rows.
        sql.replace(QStringLiteral("MaterialCode = ?"), QStringLiteral("MaterialCode = 'M1'"));
        sql.replace(QStringLiteral("Unit = ?"), QStringLiteral("Unit = 'm'"));
        QSqlQuery q(db().sql());
        if (!sqlite)
            QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));   // the small test table would be scanned otherwise
        // SQLite takes EXPLAIN QUERY PLAN, the other engine plain EXPLAIN. QVERIFY2 shows the
        // driver error if the statement fails.
        QVERIFY2(q.exec((sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ")) + sql),
                 qPrintable(q.lastError().text()));
        QStringList text;
        // In both engines the plan text is in the last column, so one loop reads either.
        while (q.next())
            text << q.value(q.record().count() - 1).toString();
        // Turns sequential scans back on so later statements on this connection plan normally.
        if (!sqlite)
            QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = on")));
        QVERIFY2(text.join(QLatin1Char(' ')).contains(QStringLiteral("ix_tstoragedetail_materialunit"), Qt::CaseInsensitive),
                 qPrintable(text.join(QLatin1Char('\n'))));
        // 2.75 from init's opening stock. No M1 rows in bolts give 0 instead of an error.
        QCOMPARE(averagePrice(db(), QStringLiteral("M1"), QStringLiteral("米")), 2.75);
        QCOMPARE(averagePrice(db(), QStringLiteral("M1"), QStringLiteral("匹")), 0.0);
    }

    // A rate of zero divides nothing: refused, whichever way it would be used.
    void zeroRateRefused()
    {
        // got is preset to 7 to show that a refusal leaves it untouched.
        double got = 7;
        // A zero rate with typeBefore "0" would divide by zero, so it throws PostingRefused.
        QVERIFY_THROWS_EXCEPTION(PostingRefused, convertedQty(QStringLiteral("0"), 5, 0, 0, got));
        QCOMPARE(got, 7.0);
        // Type "2" with a non-zero rate returns false instead of throwing.
        QVERIFY(!convertedQty(QStringLiteral("2"), 5, 3, 0, got));
    }

    // A line that cannot be posted stops the approval after lines were
    // written: nothing stays, the bill stays unapproved.
    void failureMidwayPostsNothing()
    {
        const BillKind &k = billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
        // The third line has a unit rate of 0 after two valid lines. The test expects the whole
        // approval undone, not just the bad line skipped.
        makeBill(k, QStringLiteral("B2"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}},
                 {"M1 米 3 2.00", "M1 米 4 2.00", "M1 匹 1 150 0"});
        try {
            approveBill(db(), k, QStringLiteral("B2"), QStringLiteral("u1"));
            QFAIL("approved with a unit rate of zero");
        } catch (const PostingRefused &e) {
            // The refusal text must name the unit conversion rate, so the user can see which value
            // to change.
            QVERIFY2(e.text().contains(QStringLiteral("单位换算率")), qPrintable(e.text()));
        }
        QCOMPARE(ledgerRows(), 0);
        QCOMPARE(m.rows(QStringLiteral("TPayableDetail")), 0);
        QCOMPARE(m.rows(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("Checked = 0")), 1);
    }

    void approvingTwicePostsOnce()
    {
        const BillKind &k = billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
        makeBill(k, QStringLiteral("B3"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}}, {"M1 米 3 2.00", "M1 米 5 1.50"});
        approveBill(db(), k, QStringLiteral("B3"), QStringLiteral("u1"));
        // a price changed under an approved bill must not reach the ledger through a second approval
        db().exec(QStringLiteral("UPDATE TMtrPurchaseReceiveD SET MaterialPrice = 99"));
        // The second approval must be refused rather than post again at the changed price of 99.
        QVERIFY_THROWS_EXCEPTION(PostingRefused, approveBill(db(), k, QStringLiteral("B3"), QStringLiteral("u2")));
        QCOMPARE(ledgerOf(db(), QStringLiteral("B3")), (QStringList{"1 A 米 3@2", "1 A 米 5@1.5"}));
        QCOMPARE(payableOf(db(), QStringLiteral("B3")), QStringLiteral("1 S1 0/13.5/0"));
        // The checker recorded by the first approval stays.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Checker FROM TMtrPurchaseReceiveH")).toString(), QStringLiteral("u1"));
    }

    // Two clients approve the same bill at the same moment: one posts, the
    // other is told it is approved already.
    void twoConnectionsPostOnce()
    {
        const BillKind &k = billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
        QStringList lines;
        // 200 lines lengthen the posting, which widens the time in which both approvals run
        // together.
        for (int i = 0; i < 200; ++i)
            lines << QStringLiteral("M1 米 1 2.00");
        makeBill(k, QStringLiteral("B4"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}}, lines);
        // Atomic counters, because both threads update them; errors is guarded by mutex for the
        // same reason.
        QAtomicInt posted = 0, refused = 0;
        QStringList errors;
        QMutex mutex;
        const db::ConnectionInfo info = m.testDb->info();
        auto approve = [&] {
            try {
                // Each thread opens its own Database from the fixture's connection info, so the
                // two approvals run on separate connections.
                db::Database other(info);
                approveBill(other, k, QStringLiteral("B4"), QStringLiteral("u1"));
                posted.ref();
            } catch (const PostingRefused &) {
                refused.ref();
            } catch (const std::exception &e) {
                QMutexLocker l(&mutex);
                errors << QString::fromStdString(e.what());
            }
        };
        std::unique_ptr<QThread> a(QThread::create(approve)), b(QThread::create(approve));
        a->start();
        b->start();
        // Each thread gets up to 60 s to finish.
        QVERIFY(a->wait(60000));
        QVERIFY(b->wait(60000));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        // Exactly one approval posts and the other is refused. The ledger then holds 200 rows and
        // the payable is 200 × 1 × 2.00 = 400.
        QCOMPARE(posted.loadRelaxed(), 1);
        QCOMPARE(refused.loadRelaxed(), 1);
        QCOMPARE(ledgerRows(), 200);
        QCOMPARE(payableOf(db(), QStringLiteral("B4")), QStringLiteral("1 S1 0/400/0"));
    }

    // Taking lines of a half-received order brings what is still to come;
    // a line received in full is not taken again.
    void halfReceivedOrder()
    {
        const BillKind &po = billKind(QStringLiteral("TMtrPurchaseOrderForm"));
        const BillKind &rc = billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
        // The order's header is already Checked, and its lines take the next two item codes.
        makeBill(po, QStringLiteral("PO1"), {{"CompanyCode", "S1"}, {"Checked", 1}}, {"M1 米 10 2.00", "M2 粒 500 0.1"});
        // makeBill has just numbered the order's two lines, so their item codes are m_line − 1 and
        // m_line.
        const QString first = QString::number(m_line - 1), second = QString::number(m_line);
        makeBill(rc, QStringLiteral("R1"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}}, {"M1 米 4 2.00", "M2 粒 500 0.1"});
        // R1 links its lines to the order lines: 4 of the 10 M1 received, and all 500 M2.
        db().exec(QStringLiteral("UPDATE TMtrPurchaseReceiveD SET POItemCode = ? WHERE MaterialCode = 'M1'"), {first});
        db().exec(QStringLiteral("UPDATE TMtrPurchaseReceiveD SET POItemCode = ? WHERE MaterialCode = 'M2'"), {second});

        auto *f = test::openBill(QStringLiteral("TMtrPurchaseReceiveForm"), QStringLiteral("R2"));
        QVERIFY(f);
        // Taking both order lines into the new bill R2 should give one line: M1 with 10 − 4 = 6
        // still to come, at the order's price and unit. M2 is skipped because it was received in
        // full.
        f->takeOrderLines({first, second});
        QCOMPARE(f->ClientDataSetD->rowCount(), 1);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("POItemCode")).toString(), first);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("MaterialQty")).toDouble(), 6.0);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("MaterialPrice")).toDouble(), 2.0);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("Unit")).toString(), QStringLiteral("米"));
        f->close();
    }

    // The window refuses what it cannot post, keeps an approved bill, and
    // takes a bill's lines with it when it is deleted.
    void windowRules()
    {
        // The sink records the texts of messages shown and answers questions from its answers
        // queue.
        test::RecordingSink sink;
        const BillKind &k = billKind(QStringLiteral("TMtrPurchaseReceiveForm"));
        makeBill(k, QStringLiteral("B5"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}}, {"M1 米 3 2.00"});
        makeBill(k, QStringLiteral("B6"), {{"CompanyCode", "S1"}, {"WareHouseCode", "A"}}, {"M1 米 3 2.00"});
        approveBill(db(), k, QStringLiteral("B6"), QStringLiteral("u1"));
        auto *f = test::openBill(QStringLiteral("TMtrPurchaseReceiveForm"), QStringLiteral("B7"));
        QVERIFY(f);
        // Saving an empty bill is refused with the supplier message first. Once the supplier is
        // set, the warehouse message comes second, and B7 is never written.
        QVERIFY(!f->save());
        QCOMPARE(sink.texts.value(0), QStringLiteral("供应商不可以为空！"));
        static_cast<QLineEdit *>(f->Boxes.value(QStringLiteral("CompanyCode")))->setText(QStringLiteral("S1"));
        QVERIFY(!f->save());
        QCOMPARE(sink.texts.value(1), QStringLiteral("仓库不可以为空！"));
        QCOMPARE(m.rows(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("BillCode = 'B7'")), 0);

        // editingFinished loads B6 into the window, which shows it as approved.
        f->Edit_BillCode->setText(QStringLiteral("B6"));
        emit f->Edit_BillCode->editingFinished();
        QVERIFY(f->isCheckedBill());
        QVERIFY(f->CheckBox_Checked->isChecked());
        // the footer counts the lines under the material code and sums the numbers
        QCOMPARE(f->DBGridH->sumText(QStringLiteral("MaterialCode")), QStringLiteral("1"));
        // The footer amount is 3 × 2.00 = 6.
        QCOMPARE(f->DBGridH->sumText(QStringLiteral("MaterialAmount")).toDouble(), 6.0);
        // Deleting an approved bill leaves its header in place.
        f->deleteBill();
        QCOMPARE(m.rows(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("BillCode = 'B6'")), 1);

        f->Edit_BillCode->setText(QStringLiteral("B5"));
        emit f->Edit_BillCode->editingFinished();
        // Queues Yes for the confirmation question, so deleting the unapproved B5 removes its
        // header and its lines.
        sink.answers << QMessageBox::Yes;
        f->deleteBill();
        QCOMPARE(m.rows(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("BillCode = 'B5'")), 0);
        QCOMPARE(m.rows(QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("BillCode = 'B5'")), 0);
        f->close();
    }

    // A window still showing a bill as unapproved after another client
    // approved it: neither its delete nor its save touches the bill.
    void staleWindowKeepsApprovedBill()
    {
        test::RecordingSink sink;
        const BillKind &k = billKind(QStringLiteral("TMtrManufDrawForm"));
        const QVariantMap draw{{"WareHouseCode", "A"}, {"WorkClassCode", "W1"}};
        makeBill(k, QStringLiteral("B8"), draw, {"M1 米 3"});
        makeBill(k, QStringLiteral("B9"), draw, {"M1 米 4"});
        auto *f = test::openBill(QStringLiteral("TMtrManufDrawForm"), QStringLiteral("B8"));
        QVERIFY(f);
        QVERIFY(!f->isCheckedBill());
        // B8 is approved behind the open window, which still shows it as unapproved.
        approveBill(db(), k, QStringLiteral("B8"), QStringLiteral("u2"));
        sink.answers << QMessageBox::Yes;
        // The delete is refused after the window rechecks the bill, and the window then shows the
        // approved state.
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TMtrManufDrawH"), QStringLiteral("BillCode = 'B8' AND Checked = 1")), 1);
        QCOMPARE(m.rows(QStringLiteral("TMtrManufDrawD"), QStringLiteral("BillCode = 'B8'")), 1);
        QCOMPARE(sink.texts.last(), QStringLiteral("单据已经审核，不能再删除！"));
        QVERIFY(f->isCheckedBill());   // shown as it now is

        f->Edit_BillCode->setText(QStringLiteral("B9"));
        emit f->Edit_BillCode->editingFinished();
        // B9 is loaded unapproved and approved behind the window, and then its quantity is edited
        // from 4 to 40.
        approveBill(db(), k, QStringLiteral("B9"), QStringLiteral("u2"));
        f->ClientDataSetD->first();
        f->ClientDataSetD->edit();
        f->ClientDataSetD->setValue(QStringLiteral("MaterialQty"), 40);
        f->ClientDataSetD->post();
        QVERIFY(!f->save());
        // The refusal may be in the message text or in its details, so both are searched.
        const QString told = sink.texts.last() + sink.details.last();
        QVERIFY2(told.contains(QStringLiteral("单据已经审核")), qPrintable(told));
        QCOMPARE(db().scalar(QStringLiteral("SELECT MaterialQty FROM TMtrManufDrawD WHERE BillCode = 'B9'")).toDouble(), 4.0);
        QCOMPARE(m.rows(QStringLiteral("TMtrManufDrawH"), QStringLiteral("BillCode = 'B9' AND Checked = 1")), 1);
        f->close();
    }

    // The conversion window works out the quantity after as it is typed,
    // and both unit switches leave the typed quantity alone.
    void conversionWindow()
    {
        test::RecordingSink sink;
        auto *f = test::openBill(QStringLiteral("TMtrConvertForm"), QStringLiteral("C1"));
        QVERIFY(f);
        f->insertLine();
        const int row = f->ClientDataSetD->recNo();
        // Entering M1 fills the before unit with its pack unit.
        f->Lines->setData(f->Lines->index(row, f->Lines->columnOfField(QStringLiteral("MaterialCode"))), QStringLiteral("M1"),
                          Qt::EditRole);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("UnitBefore")).toString(), QStringLiteral("匹"));
        f->Lines->setData(f->Lines->index(row, f->Lines->columnOfField(QStringLiteral("UnitRate"))), 12, Qt::EditRole);
        f->Lines->setData(f->Lines->index(row, f->Lines->columnOfField(QStringLiteral("WasteRate"))), 5, Qt::EditRole);
        f->Lines->setData(f->Lines->index(row, f->Lines->columnOfField(QStringLiteral("MaterialQtyBefore"))), 2, Qt::EditRole);
        // 2 bolts × 12 × 0.95 = 22.80 after the rate, waste and quantity are typed.
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("MaterialQtyAfter")).toDouble(), 22.80);
        // Switching the before unit to metres keeps the typed 2 and divides by the rate instead.
        f->switchUnit(row);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("UnitBefore")).toString(), QStringLiteral("米"));
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("MaterialQtyBefore")).toDouble(), 2.0);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("MaterialQtyAfter")).toDouble(), 0.16);   // 0.95 × 2 / 12
        f->close();

        auto *r = test::openBill(QStringLiteral("TMtrManufDrawForm"), QStringLiteral("D1"));
        QVERIFY(r);
        r->insertLine();
        r->Lines->setData(r->Lines->index(0, r->Lines->columnOfField(QStringLiteral("MaterialCode"))), QStringLiteral("M2"),
                          Qt::EditRole);
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("Unit")).toString(), QStringLiteral("粒"));
        r->ClientDataSetD->edit();
        r->ClientDataSetD->setValue(QStringLiteral("MaterialQty"), 7);
        r->ClientDataSetD->post();
        // One switch moves M2 to its pack unit with rate 144. A second switch restores rate 1, and
        // the quantity 7 stays as typed.
        r->switchUnit(0);
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("Unit")).toString(), QStringLiteral("罗"));
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("UnitRate")).toDouble(), 144.0);
        r->switchUnit(0);
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("Unit")).toString(), QStringLiteral("粒"));
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("UnitRate")).toDouble(), 1.0);
        QCOMPARE(r->ClientDataSetD->value(QStringLiteral("MaterialQty")).toDouble(), 7.0);
        r->close();
    }

    // Each kind's report reaches paper with its title, header, lines and totals.
    void reports_data()
    {
        QTest::addColumn<QString>("kind");
        // One row per bill kind, named by its form class.
        for (int i = 0; i < billKindCount(); ++i)
            QTest::newRow(billKinds()[i].formClass) << QString::fromLatin1(billKinds()[i].formClass);
    }
    void reports()
    {
        QFETCH(QString, kind);
        // The PDF text is read with pdftotext; without it the test fails rather than skips.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing (poppler-utils)");
        const BillKind &k = billKind(kind);
        // The employee value is a name that must appear in the report.
        QVariantMap header{{"EmployeeCode", "李明"}};
        QStringList wanted{QString::fromUtf8(k.caption), QStringLiteral("RPT-7"), QStringLiteral("全棉府绸"), QStringLiteral("李明"),
                           QStringLiteral("合计")};
        for (const HeaderBox &b : k.boxes) {
            // Each warehouse box on the header is set to A, and the report must show the
            // warehouse's name.
            if (b.box == Box::WareHouse) {
                header.insert(QString::fromLatin1(b.field), "A");
                wanted << QStringLiteral("面料仓");   // the name, not the code
            }
        }
        // Conversion kinds get a conversion line and other kinds two ordinary lines, so the totals
        // below are known.
        makeBill(k, QStringLiteral("RPT-7"), header, k.convert ? QStringList{"M1 2 12 5"} : QStringList{"M1 米 3 2.50", "M2 粒 4 0.25"});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        QVERIFY(PrintReportToPdf(BillReport(db(), k, QStringLiteral("RPT-7")), pdf));
        QProcess p;
        // -layout keeps each printed row on one text line, and "-" sends the text to standard
        // output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf,
                                               QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &want : wanted)
            QVERIFY2(text.contains(want), qPrintable(want + QStringLiteral(" not in:\n") + text));
        if (k.convert) {
            // 0.95 × 2 × 12 printed to two places.
            QVERIFY2(text.contains(QStringLiteral("22.80")), qPrintable(text));
        } else {
            QVERIFY2(text.contains(QStringLiteral("7.00")), qPrintable(text));   // 3 + 4
            if (k.priced)
                QVERIFY2(text.contains(QStringLiteral("8.50")), qPrintable(text));   // 7.50 + 1.00
        }
    }
};

// QTEST_MAIN supplies main. The moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TstMtrBills)
#include "tst_mtrbills.moc"
