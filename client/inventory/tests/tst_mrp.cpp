/*
 * Tests of the MRP window over a small hand-built data set. initTestCase stores the materials MA,
 * MB and MC, the orders O1, O'2 and OB, O1's requirement rows, bills of several kinds and stock
 * entries. The slots open TMRPForm on an order and read back through figure() what the window
 * derives from that data. bill() and stock() write rows straight to the database, with m_item
 * giving each inserted line a distinct item code over the whole run. Qt Test runs the slots in the
 * order declared, and some rely on it: approval approves the O'2 rows that requirementsFromTheBom
 * makes, and activationKeepsEdits undoes what it writes so O1 stays as stored.
 */
#include "inventoryfixture.h"
#include "mrpdata.h"
#include "mrpform.h"
#include "showform.h"
#include "db/database.h"

#include <QMessageBox>
#include <QBrush>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::inventory;

// The MRP window over a hand-made order: requirement rows from the BOM, the
// figures of approved bills in the material's unit, the stock alarms,
// saving, approval and the bill windows it opens.
class TstMrp : public QObject {
    Q_OBJECT
    test::WindowFixture m;
    // Shared by bill() and stock() and never reset, so item codes such as T3 or S9 are never
    // reused in a run.
    int m_item = 0;

    db::Database &db() { return m.db(); }

    // A bill of an order: header, then lines "material colour unit qty [rate]".
    void bill(const QString &header, const QString &lines, const QString &code, const QString &order, bool approved,
              const QStringList &rows)
    {
        // Every bill is in warehouse W1, and approved decides its Checked flag.
        db().exec(QStringLiteral("INSERT INTO %1 (BillCode, MfrBillCode, WareHouseCode, Checked) VALUES (?, ?, 'W1', ?)").arg(header),
                  {code, order, approved ? 1 : 0});
        for (const QString &row : rows) {
            // A fifth field is a unit rate and marks the line as in another unit: "MA 01 匹 0.2
            // 100" stores qty 0.2 with UnitType 1 and UnitRate 100, that is 20 metres; with four
            // fields UnitType is 0 and UnitRate 1.
            const QStringList p = row.split(QLatin1Char(' '));
            db().exec(QStringLiteral("INSERT INTO %1 (ItemCode, BillCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate, MaterialQty)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(lines),
                      {QStringLiteral("T%1").arg(++m_item), code, p[0], p[1], p[2], p.size() > 4 ? QStringLiteral("1") : QStringLiteral("0"),
                       p.value(4, QStringLiteral("1")).toDouble(), p[3].toDouble()});
        }
    }

    void stock(const QString &material, const QString &colour, const QString &unit, double qty)
    {
        // Stock goes in as BillType 9 rows of bill ADJ in W1 at price 1, and a negative quantity
        // lowers the sum.
        db().exec(QStringLiteral("INSERT INTO TStorageDetail (BillType, ItemCode, BillCode, WareHouseCode, MaterialCode, ColorCode, Unit,"
                                 " MaterialQty, MaterialPrice) VALUES (9, ?, 'ADJ', 'W1', ?, ?, ?, ?, 1)"),
                  {QStringLiteral("S%1").arg(++m_item), material, colour, unit, qty});
    }

    TMRPForm *open(const QString &order) { return test::openOn(QStringLiteral("TMRPForm"), &TMRPForm::Edit_BillCode, order); }

    // The first row with that material and colour, or -1; the colour is matched exactly, so MC's
    // row is found with an empty colour.
    int rowOf(TMRPForm *f, const QString &material, const QString &colour)
    {
        for (int r = 0; r < f->ClientDataSetD->rowCount(); ++r)
            if (f->ClientDataSetD->valueAt(r, QStringLiteral("MaterialCode")).toString() == material
                && f->ClientDataSetD->valueAt(r, QStringLiteral("ColorCode")).toString() == colour)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startInventory(m);
        // MA: metres, bought in bolts of 100, no upper limit; MB: pieces, at most 50 in stock
        db().exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialUnit, PackUnit, UnitRate, MaxQty, MinQty)"
                                 " VALUES ('MA', '府绸', '米', '匹', 100, 0, 10), ('MB', '纽扣', '粒', '罗', 144, 50, 0),"
                                 " ('MC', '吊牌', '个', '', 1, 0, 500)"));
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('ST', '衬衫')"));
        // 'O''2' is the SQL spelling of the code O'2.
        db().exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, Qty) VALUES ('O1', 'ST', 100), ('O''2', 'ST', 10),"
                                 " ('OB', 'ST', 60)"));
        // O1: needs MA 01 100 (30 from stock), MB 02 10 (20 from stock, more than needed), MC 0
        db().exec(QStringLiteral("INSERT INTO TMaterialBillUsed (BillCode, StyleCode, MaterialCode, ColorCode, UnitUsed, AllUsed, StoreUsed)"
                                 " VALUES ('O1', 'ST', 'MA', '01', 1, 100, 30), ('O1', 'ST', 'MB', '02', 0.1, 10, 20),"
                                 " ('O1', 'ST', 'MC', '', 0, 0, 0)"));
        // receipts: 30 metres and 0.2 bolt (20 metres) approved, 999 not approved
        bill(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("R1"), QStringLiteral("O1"),
             true, {QStringLiteral("MA 01 米 30"), QStringLiteral("MA 01 匹 0.2 100")});
        bill(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("R2"), QStringLiteral("O1"),
             false, {QStringLiteral("MA 01 米 999")});
        // a receipt of another order and of another colour count nowhere here
        bill(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("R3"), QStringLiteral("OB"),
             true, {QStringLiteral("MA 01 米 7")});
        bill(QStringLiteral("TMtrPurchaseReceiveH"), QStringLiteral("TMtrPurchaseReceiveD"), QStringLiteral("R4"), QStringLiteral("O1"),
             true, {QStringLiteral("MA 05 米 11")});
        // Issue I1 of 40 metres and 6 pieces counts; I2 is unapproved and does not.
        bill(QStringLiteral("TMtrManufDrawH"), QStringLiteral("TMtrManufDrawD"), QStringLiteral("I1"), QStringLiteral("O1"), true,
             {QStringLiteral("MA 01 米 40"), QStringLiteral("MB 02 粒 6")});
        bill(QStringLiteral("TMtrManufDrawH"), QStringLiteral("TMtrManufDrawD"), QStringLiteral("I2"), QStringLiteral("O1"), false,
             {QStringLiteral("MA 01 米 5")});
        bill(QStringLiteral("TMtrManufReturnH"), QStringLiteral("TMtrManufReturnD"), QStringLiteral("B1"), QStringLiteral("O1"), true,
             {QStringLiteral("MA 01 米 3")});
        // stock: MA 01 120 metres (and 5 bolts, another unit), MA 05 1000; MB 02 60 pieces
        stock(QStringLiteral("MA"), QStringLiteral("01"), QStringLiteral("米"), 150);
        // Together with the 150 above, this leaves MA 01 with 120 metres.
        stock(QStringLiteral("MA"), QStringLiteral("01"), QStringLiteral("米"), -30);
        stock(QStringLiteral("MA"), QStringLiteral("01"), QStringLiteral("匹"), 5);
        stock(QStringLiteral("MA"), QStringLiteral("05"), QStringLiteral("米"), 1000);
        stock(QStringLiteral("MB"), QStringLiteral("02"), QStringLiteral("粒"), 60);
    }
    void cleanupTestCase() { m.stop(); }

    void figures_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // PurchaseWanted is AllUsed 100 less StoreUsed 30.
        QTest::newRow("MA wanted") << "MA" << "01" << "PurchaseWanted" << QVariant(70.0);
        // 30 metres plus 0.2 bolt × 100 gives 50, all from R1; R2 is unapproved, R3 belongs to OB
        // and R4 is colour 05.
        QTest::newRow("MA got: metres and bolts, approved only") << "MA" << "01" << "PurchaseGot" << QVariant(50.0);
        // DiffNum is what came in less what is wanted: 50 − 70 = −20 here, and for MB 0 − (10 −
        // 20) = 10.
        QTest::newRow("MA diff") << "MA" << "01" << "DiffNum" << QVariant(-20.0);
        QTest::newRow("MA issued, approved only") << "MA" << "01" << "SendOut" << QVariant(40.0);
        QTest::newRow("MA returned") << "MA" << "01" << "ReturnIn" << QVariant(3.0);
        // MaxQty 0 sets no upper limit, and MA's 120 metres are not under MinQty 10, so no reason
        // is given.
        QTest::newRow("MA MaxQty 0 is no limit") << "MA" << "01" << "AlarmReason" << QVariant(QString());
        QTest::newRow("MB stock over MaxQty") << "MB" << "02" << "AlarmReason" << QVariant(QStringLiteral("库存超过允许的上限,上限：50 实际：60"));
        QTest::newRow("MB alarm flag") << "MB" << "02" << "IsAlarm" << QVariant(true);
        // StoreUsed 20 exceeds AllUsed 10, and the wanted quantity stops at 0 instead of going
        // negative.
        QTest::newRow("MB more from stock than needed") << "MB" << "02" << "PurchaseWanted" << QVariant(0.0);
        QTest::newRow("MB diff") << "MB" << "02" << "DiffNum" << QVariant(10.0);
        QTest::newRow("MB issued") << "MB" << "02" << "SendOut" << QVariant(6.0);
        // MC has no stock row, so its stock counts as 0 against MinQty 500.
        QTest::newRow("MC no stock, under MinQty") << "MC" << "" << "AlarmReason" << QVariant(QStringLiteral("库存低于允许的下限,下限：500 实际：0"));
    }
    void figures()
    {
        QFETCH(QString, material);
        QFETCH(QString, colour);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("O1"));
        const int row = rowOf(f, material, colour);
        QVERIFY(row >= 0);
        const QVariant v = f->figure(row, field);
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(v.toDouble(), expected.toDouble());
        else
            QCOMPARE(v, expected);
        f->close();
    }

    void shownFigures()
    {
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("O1"));
        // The code box stays editable on an unapproved order.
        QVERIFY(f->Edit_BillCode->isEnabled());
        const int row = rowOf(f, QStringLiteral("MA"), QStringLiteral("01"));
        const QModelIndex diff = f->DataSourceD->index(row, f->DataSourceD->columnOfField(QStringLiteral("DiffNum")));
        // MA's diff of −20 is painted red, while MB's 10 has no background at all.
        QCOMPARE(f->DataSourceD->data(diff, Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::red));
        const QModelIndex fine = f->DataSourceD->index(rowOf(f, QStringLiteral("MB"), QStringLiteral("02")), diff.column());
        QVERIFY(!f->DataSourceD->data(fine, Qt::BackgroundRole).isValid());
        // the stock panel: the row's material in every colour and unit
        f->ClientDataSetD->moveTo(row);
        QCOMPARE(f->Edit_MaterialName->text(), QStringLiteral("府绸"));
        // Three stock rows: MA 01 in metres, MA 01 in bolts and MA 05 in metres.
        QCOMPARE(f->QueryStore->rowCount(), 3);
        test::shot(f, QStringLiteral("TMRPForm"));
        f->close();
    }

    void initialTextIsEmpty()
    {
        auto *f = qobject_cast<TMRPForm *>(CreateFormByClassName(QStringLiteral("TMRPForm")));
        f->show();
        // With no order typed, the code box and the grid are empty.
        QVERIFY(f->Edit_BillCode->text().isEmpty());
        QCOMPARE(f->ClientDataSetD->rowCount(), 0);
        f->close();
    }

    // Coming back to the window reads the figures again; an unsaved StoreUsed stays.
    void activationKeepsEdits()
    {
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("O1"));
        const int row = rowOf(f, QStringLiteral("MA"), QStringLiteral("01"));
        const QModelIndex store = f->DataSourceD->index(row, f->DataSourceD->columnOfField(QStringLiteral("StoreUsed")));
        // StoreUsed 45 leaves 100 − 45 = 55 wanted.
        QVERIFY(f->DataSourceD->setData(store, 45, Qt::EditRole));
        QCOMPARE(f->figure(row, QStringLiteral("PurchaseWanted")).toDouble(), 55.0);
        // A new approved issue of 2 metres, written while the window is open.
        bill(QStringLiteral("TMtrManufDrawH"), QStringLiteral("TMtrManufDrawD"), QStringLiteral("I3"), QStringLiteral("O1"), true,
             {QStringLiteral("MA 01 米 2")});
        // Reading again picks up the issue (40 + 2 = 42) and keeps the unsaved 45.
        f->activated();
        const int again = rowOf(f, QStringLiteral("MA"), QStringLiteral("01"));
        QCOMPARE(f->ClientDataSetD->valueAt(again, QStringLiteral("StoreUsed")).toDouble(), 45.0);
        QCOMPARE(f->figure(again, QStringLiteral("SendOut")).toDouble(), 42.0);
        QVERIFY(f->hasPendingChanges());
        f->Action_Save->trigger();
        // After saving, the code box still shows O1.
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT StoreUsed FROM TMaterialBillUsed WHERE BillCode = 'O1' AND MaterialCode = 'MA'")).toDouble(),
                 45.0);
        QCOMPARE(f->Edit_BillCode->text(), QStringLiteral("O1"));
        // StoreUsed goes back to 30 and issue I3 is removed, so O1 is as initTestCase left it.
        db().exec(QStringLiteral("UPDATE TMaterialBillUsed SET StoreUsed = 30 WHERE BillCode = 'O1' AND MaterialCode = 'MA'"));
        db().exec(QStringLiteral("DELETE FROM TMtrManufDrawD WHERE BillCode = 'I3'"));
        db().exec(QStringLiteral("DELETE FROM TMtrManufDrawH WHERE BillCode = 'I3'"));
        f->close();
    }

    // Requirement rows made from the BOM on first opening an order whose
    // code has a quote: usage per garment by colour and size, StyleQty
    // garments per usage, hidden sizes left out.
    void requirementsFromTheBom()
    {
        test::RecordingSink sink;
        // O'2 makes C1 in 4, 6 and 100 garments of sizes 1–3 and C2 in 10 and 0, 120 garments in
        // all.
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureCSQty (ItemCode, BillCode, ItemOrder, ColorCode, Size1, Size2, Size3)"
                                 " VALUES ('Q1', 'O''2', 1, 'C1', 4, 6, 100), ('Q2', 'O''2', 2, 'C2', 10, 0, NULL)"));
        db().exec(QStringLiteral("INSERT INTO TBOM (ItemCode, ItemOrder, StyleCode, MaterialCode, ColorCode, StyleQty, MaterialQty)"
                                 " VALUES ('BL1', 1, 'ST', 'MA', '01', 1, 1.5), ('BL2', 2, 'ST', 'MB', '02', 2, 1)"));
        // MA: 1.5 in S, 2 in M, none in size 3 (not in the run); C2 has no usage row
        db().exec(QStringLiteral("INSERT INTO TBOMCS (ItemCode, StyleCode, MasterItemCode, ColorCode, Size1, Size2, Size3)"
                                 " VALUES ('BU1', 'ST', 'BL1', 'C1', 1.5, 2, NULL), ('BU2', 'ST', 'BL2', 'C1', 1, 1, NULL),"
                                 " ('BU3', 'ST', 'BL2', 'C2', 1, 1, NULL)"));
        // Opening an order that has no requirement rows makes them from the BOM.
        TMRPForm *f = open(QStringLiteral("O'2"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 2);
        const int a = rowOf(f, QStringLiteral("MA"), QStringLiteral("01"));
        const int b = rowOf(f, QStringLiteral("MB"), QStringLiteral("02"));
        // MA: 4 x 1.5 + 6 x 2 = 18 over 120 garments; MB: (4 + 6 + 10) x 1 / 2 = 10
        QCOMPARE(f->ClientDataSetD->valueAt(a, QStringLiteral("AllUsed")).toDouble(), 18.0);
        // UnitUsed is AllUsed over all garments: 18 / 120 = 0.15.
        QCOMPARE(f->ClientDataSetD->valueAt(a, QStringLiteral("UnitUsed")).toDouble(), 0.15);
        // MB's StyleQty 2 halves the usage: C1's 4 + 6 and C2's 10 at 1 each make 20, and 20 / 2
        // is 10.
        QCOMPARE(f->ClientDataSetD->valueAt(b, QStringLiteral("AllUsed")).toDouble(), 10.0);
        f->close();
        // opening again makes nothing twice
        QCOMPARE(makeRequirements(db(), QStringLiteral("O'2")), 0);
        QCOMPARE(m.rows(QStringLiteral("TMaterialBillUsed"), QStringLiteral("BillCode = ?"), {QStringLiteral("O'2")}), 2);
    }

    // Approval freezes the MRP and writes the net requirements purchase orders take.
    void approval()
    {
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("O'2"));
        const int a = rowOf(f, QStringLiteral("MA"), QStringLiteral("01"));
        // StoreUsed 8 of MA's 18 leaves a net requirement of 10.
        QVERIFY(f->DataSourceD->setData(f->DataSourceD->index(a, f->DataSourceD->columnOfField(QStringLiteral("StoreUsed"))), 8,
                                        Qt::EditRole));
        QVERIFY(f->Action_DoCheck->isEnabled());
        // Yes answers the confirmation that approval asks first.
        sink.answers << QMessageBox::Yes;
        f->Action_DoCheck->trigger();
        QCOMPARE(sink.texts.value(0), QStringLiteral("是否真的要审核，审核通过后，您将不能再作更改？"));
        QCOMPARE(sink.last(), QStringLiteral("审核完成！"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT MRPChecked FROM TMfrManufacture WHERE BillCode = ?"), {QStringLiteral("O'2")}).toInt(), 1);
        // the edit made before approval went in with it
        QCOMPARE(db().scalar(QStringLiteral("SELECT NetRequirement FROM TMRPSumD WHERE BillCode = ? AND MaterialCode = 'MA'"),
                             {QStringLiteral("O'2")})
                     .toDouble(),
                 10.0);
        // MB's 10 is read through VMRPSum rather than TMRPSumD.
        QCOMPARE(db().scalar(QStringLiteral("SELECT NetRequirement FROM VMRPSum WHERE BillCode = ? AND MaterialCode = 'MB'"),
                             {QStringLiteral("O'2")})
                     .toDouble(),
                 10.0);
        QVERIFY(f->mrpChecked());
        QVERIFY(!f->Action_DoCheck->isEnabled());
        // An approved MRP refuses to save.
        QVERIFY(!f->save());
        // a purchase order takes the lines with what is still to order
        auto *po = test::openBill(QStringLiteral("TMtrPurchaseOrderForm"), QStringLiteral("PO1"));
        const QString line = db().scalar(QStringLiteral("SELECT ItemCode FROM TMRPSumD WHERE BillCode = ? AND MaterialCode = 'MA'"),
                                         {QStringLiteral("O'2")})
                                 .toString();
        // PO1 names no stored bill here, so openBill gave a new one; taking MA's summary line adds
        // one order line for the remaining 10 in MA's own unit.
        po->takeMrpLines({line});
        QCOMPARE(po->ClientDataSetD->rowCount(), 1);
        QCOMPARE(po->ClientDataSetD->value(QStringLiteral("MaterialQty")).toDouble(), 10.0);
        QCOMPARE(po->ClientDataSetD->value(QStringLiteral("Unit")).toString(), QStringLiteral("米"));
        po->close();
        f->close();
    }

    // Approved meanwhile by another client: the refusal is shown, nothing written.
    void approvalErrorIsShown()
    {
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("OB"));
        // The approval is written by another client after the window opened on OB.
        db().exec(QStringLiteral("UPDATE TMfrManufacture SET MRPChecked = 1, MRPChecker = 'u9' WHERE BillCode = 'OB'"));
        sink.answers << QMessageBox::Yes;
        // CheckBill is called directly, with Yes queued for its question.
        f->CheckBill();
        QVERIFY2(sink.last().startsWith(QStringLiteral("审核失败！")), qPrintable(sink.last()));
        // The other client's checker stays, and no summary header is written for OB.
        QCOMPARE(db().scalar(QStringLiteral("SELECT MRPChecker FROM TMfrManufacture WHERE BillCode = 'OB'")).toString(), QStringLiteral("u9"));
        QCOMPARE(m.rows(QStringLiteral("TMRPSumH"), QStringLiteral("BillCode = 'OB'")), 0);
        f->close();
    }

    // 生产发料 opens the issue window on the order; an open one is only brought forward.
    void opensTheIssueWindow()
    {
        test::RecordingSink sink;
        TMRPForm *f = open(QStringLiteral("O1"));
        sink.answers << QMessageBox::Ok;
        // Ok accepts the question, and the issue window opens with the order code in
        // Edit_MfrBillCode.
        QWidget *w = f->openBillWindow(QStringLiteral("TMtrManufDrawForm"), QStringLiteral("新增发料单请按确定，退出请按取消？"), true);
        QVERIFY(w);
        auto *box = w->findChild<QLineEdit *>(QStringLiteral("Edit_MfrBillCode"));
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("O1"));
        // Text typed into the open window must survive a second request for it.
        box->setText(QStringLiteral("typed"));
        sink.answers << QMessageBox::Ok;
        // The second call returns the same window without refilling its code box.
        QCOMPARE(f->openBillWindow(QStringLiteral("TMtrManufDrawForm"), QStringLiteral("?"), true), w);
        QCOMPARE(box->text(), QStringLiteral("typed"));
        // Cancel opens nothing: the call returns null, and no purchase order window exists.
        sink.answers << QMessageBox::Cancel;
        QCOMPARE(f->openBillWindow(QStringLiteral("TMtrPurchaseOrderForm"), QStringLiteral("确定要开采购单？"), false), nullptr);
        QVERIFY(!FindFormByName(QStringLiteral("TMtrPurchaseOrderForm")));
        w->close();
        f->close();
    }
};

QTEST_MAIN(TstMrp)
#include "tst_mrp.moc"
