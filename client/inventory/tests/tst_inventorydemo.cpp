/*
 * Checks the demo data that db::schema::loadDemo writes against the code that posts it. Each
 * approved demo bill is taken in date order: posted() snapshots its ledger and payable rows, the
 * rows are deleted, the header is set unapproved, and approveBill runs again with the bill's own
 * approval date, after which the new rows must equal the snapshot. demoMrpIsWhatTheBomGives does
 * the same for requirement rows through makeRequirements, and for the approved order's summary
 * through approveMrp. The other slots check the menu entries and open the bill, BOM, MRP and
 * stock-summary windows on demo codes, taking screenshots with test::shot. initTestCase must load
 * the demo before any of this runs.
 */
#include "billposting.h"
#include "bomform.h"
#include "mrpdata.h"
#include "mrpform.h"
#include "stocksumforms.h"
#include "inventoryfixture.h"
#include "db/database.h"
#include "db/schema.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QAction>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::inventory;

// The demo month: its ledger and payables are exactly what approving its
// bills posts, two bills wait for approval, and every window shows its bills.
class TstInventoryDemo : public QObject {
    Q_OBJECT
    test::WindowFixture m;

    QStringList posted(const QString &bill)
    {
        db::DataSet d;
        d.open(m.db(), QStringLiteral("SELECT BillType, ItemCode, WareHouseCode, MaterialCode, ColorCode, Unit, UnitType, UnitRate,"
                                      " MaterialQty, MaterialPrice FROM TStorageDetail WHERE BillCode = ? ORDER BY BillType, ItemCode"),
               {bill});
        QStringList out;
        for (int r = 0; r < d.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 10; ++c)
                row << (c >= 7 ? QString::number(d.valueAt(r, c).toDouble()) : d.valueAt(r, c).toString().trimmed());
            out << row.join(QLatin1Char(' '));
        }
        // At most one payable line is added, read from the first row the query returns.
        d.open(m.db(), QStringLiteral("SELECT BillType, CompanyCode, PayableAmount FROM TPayableDetail WHERE BillCode = ?"), {bill});
        if (!d.isEmpty())
            out << QStringLiteral("payable %1 %2 %3").arg(d.value(0).toString(), d.value(1).toString()).arg(d.value(2).toDouble());
        return out;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startInventory(m);
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void demoIsWhatApprovalPosts()
    {
        // waiting counts unapproved bills, and approved counts the ones approved again below.
        int waiting = 0, approved = 0;
        // in date order, as they were approved: the average prices depend on what came before
        db::DataSet bills;
        QStringList parts;
        // One SELECT per bill kind tags its rows with the kind's index as Kind, and UNION ALL
        // brings every header table back in a single BillDate order.
        for (int i = 0; i < billKindCount(); ++i)
            parts << QStringLiteral("SELECT BillCode, BillDate, Checked, CheckDate, %1 AS Kind FROM %2").arg(i).arg(
                         QString::fromLatin1(billKinds()[i].headerTable));
        bills.open(m.db(), parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY BillDate"));
        // The demo holds at least ten bills across all kinds.
        QVERIFY(bills.rowCount() >= 10);
        for (int r = 0; r < bills.rowCount(); ++r) {
            const QString code = bills.valueAt(r, 0).toString();
            const BillKind &k = billKinds()[bills.valueAt(r, 4).toInt()];
            // Checked 0 marks a bill awaiting approval, and such a bill must have posted nothing.
            if (bills.valueAt(r, 2).toInt() == 0) {
                ++waiting;
                QVERIFY2(posted(code).isEmpty(), qPrintable(code));
                continue;
            }
            ++approved;
            // The demo's rows for the bill are kept before deletion, for comparison with what
            // approval writes.
            const QStringList demo = posted(code);
            m.db().exec(QStringLiteral("DELETE FROM TStorageDetail WHERE BillCode = ?"), {code});
            m.db().exec(QStringLiteral("DELETE FROM TPayableDetail WHERE BillCode = ?"), {code});
            // Checked is reset so the header is unapproved again before approveBill runs.
            m.db().exec(QStringLiteral("UPDATE %1 SET Checked = 0 WHERE BillCode = ?").arg(QString::fromLatin1(k.headerTable)), {code});
            // The bill's own CheckDate is passed, so approval runs as of the date the demo
            // records.
            approveBill(m.db(), k, code, QStringLiteral("admin"), bills.valueAt(r, 3).toDate());
            QCOMPARE(posted(code), demo);
        }
        // Exactly two demo bills wait for approval.
        QCOMPARE(waiting, 2);
        QVERIFY(approved >= 8);
        // stock never below zero anywhere
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM (SELECT WareHouseCode, MaterialCode, Unit FROM TStorageDetail"
                                        " GROUP BY WareHouseCode, MaterialCode, Unit HAVING SUM(MaterialQty) < 0) s")),
                 0);
    }

    // Each of the ten bill windows, BOM, MRP and the stock summaries has its place in the material menu.
    void everyWindowInTheMenu()
    {
        // Four fixed windows plus one form class per bill kind; each needs exactly one menu row
        // under parent menu code '3' whose module's UnitName is that class.
        QStringList windows{QStringLiteral("TBOMForm"), QStringLiteral("TMRPForm"), QStringLiteral("TStorageSumByMaterialUnitForm"),
                            QStringLiteral("TStorageSumByWareHouseMaterialUnitForm")};
        for (int i = 0; i < billKindCount(); ++i)
            windows << QString::fromLatin1(billKinds()[i].formClass);
        for (const QString &w : windows)
            QVERIFY2(m.count(QStringLiteral("SELECT COUNT(*) FROM TSysMenu n JOIN TSysModule o ON o.ModuleID = n.ModuleID"
                                            " WHERE o.UnitName = ? AND n.ParentMenuCode = '3'"),
                             {w})
                         == 1,
                     qPrintable(w));
    }

    void windowsShowTheirBills_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bill");
        // Six bill windows, each opened on a demo bill of its kind.
        QTest::newRow("order") << "TMtrPurchaseOrderForm" << "CG2026-1101";
        QTest::newRow("receipt") << "TMtrPurchaseReceiveForm" << "SL2026-1101";
        QTest::newRow("issue") << "TMtrManufDrawForm" << "LL2026-1204";
        QTest::newRow("transfer") << "TMtrTransferForm" << "DB2026-1201";
        QTest::newRow("adjustment") << "TMtrAdjustForm" << "TZ2026-1201";
        QTest::newRow("conversion") << "TMtrConvertForm" << "ZH2026-1201";
    }
    void windowsShowTheirBills()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bill);
        auto *f = test::openBill(kind, bill);
        QVERIFY(f);
        // CurrentCode equal to the typed code shows that the bill was loaded.
        QCOMPARE(f->CurrentCode, bill);
        QVERIFY(f->ClientDataSetD->rowCount() >= 1);
        // Every line's MaterialName lookup must resolve, so each material code on the demo lines
        // exists.
        const int name = f->Lines->columnOfField(QStringLiteral("MaterialName"));
        for (int r = 0; r < f->ClientDataSetD->rowCount(); ++r)
            QVERIFY(!f->Lines->lookupName(r, name).isEmpty());
        // the one waiting issue can still be changed and approved; the others are read-only
        const bool waiting = bill == QLatin1String("LL2026-1204");
        QCOMPARE(f->isCheckedBill(), !waiting);
        QCOMPARE(f->CheckBox_Checked->isChecked(), !waiting);
        QCOMPARE(f->Action_DoCheck->isEnabled(), waiting);
        QCOMPARE(f->Action_Delete->isEnabled(), waiting);
        test::shot(f, kind);
        f->close();
    }

    // BOM, MRP and the stock summaries on the demo factory.
    void windowsOnTheDemo()
    {
        test::RecordingSink sink;
        // ST001 is a demo style with six lines; the usage grid shows three rows for the current
        // line, and the first has 1.65 in Size5.
        auto *bom = test::openOn(QStringLiteral("TBOMForm"), &TBOMForm::Edit_StyleCode, QStringLiteral("ST001"));
        bom->resize(1100, 620);
        QCOMPARE(bom->Edit_StyleName->text(), QStringLiteral("女式长袖衬衫"));
        QCOMPARE(bom->ClientDataSetD->rowCount(), 6);
        QCOMPARE(bom->ClientDataSetCSD->rowCount(), 3);
        QCOMPARE(bom->ClientDataSetCSD->valueAt(0, QStringLiteral("Size5")).toDouble(), 1.65);
        test::shot(bom, QStringLiteral("TBOMForm"));
        bom->close();

        // SC2026002 is not MRP-approved, and its page 1 is shot as the alarm view.
        auto *mrp = test::openOn(QStringLiteral("TMRPForm"), &TMRPForm::Edit_BillCode, QStringLiteral("SC2026002"));
        mrp->resize(1200, 640);
        QCOMPARE(mrp->ClientDataSetD->rowCount(), 7);
        QVERIFY(!mrp->mrpChecked());
        test::shot(mrp, QStringLiteral("TMRPForm-open"));
        mrp->PageControl->setCurrentIndex(1);
        test::shot(mrp, QStringLiteral("TMRPForm-alarms"));
        // Switching the code to SC2026001 loads an approved order, for which saving is disabled.
        mrp->Edit_BillCode->setText(QStringLiteral("SC2026001"));
        emit mrp->Edit_BillCode->editingFinished();
        QVERIFY(mrp->mrpChecked());
        QVERIFY(!mrp->Action_Save->isEnabled());
        mrp->PageControl->setCurrentIndex(0);
        test::shot(mrp, QStringLiteral("TMRPForm-approved"));
        mrp->close();

        // Both summary windows are created by class name, queried, and must show at least four
        // rows.
        for (const char *cls : {"TStorageSumByMaterialUnitForm", "TStorageSumByWareHouseMaterialUnitForm"}) {
            auto *sum = qobject_cast<TStorageSumForm *>(CreateFormByClassName(QString::fromLatin1(cls)));
            sum->show();
            sum->resize(1100, 500);
            sum->Action_Query->trigger();
            QVERIFY(sum->ClientDataSetH->rowCount() >= 4);
            test::shot(sum, QString::fromLatin1(cls));
            sum->close();
        }
        // No message of any kind may have appeared while the windows were opened.
        QVERIFY2(sink.texts.isEmpty(), qPrintable(sink.texts.join(QLatin1Char('\n'))));
    }

    // The demo's requirement rows are what opening its orders makes from the
    // BOMs, and the approved order's summary is what approval writes.
    void demoMrpIsWhatTheBomGives()
    {
        auto rowsOf = [this](const QString &sql, const QString &order) {
            db::DataSet d;
            d.open(m.db(), sql, {order});
            QStringList out;
            for (int r = 0; r < d.rowCount(); ++r)
                out << QStringLiteral("%1 %2 %3 %4")
                           .arg(d.valueAt(r, 0).toString(), d.valueAt(r, 1).toString())
                           .arg(d.valueAt(r, 2).toDouble())
                           .arg(d.valueAt(r, 3).toDouble());
            return out;
        };
        const QString needs = QStringLiteral("SELECT MaterialCode, ColorCode, UnitUsed, AllUsed FROM TMaterialBillUsed WHERE BillCode = ?"
                                             " ORDER BY MaterialCode, ColorCode");
        // The 0 pads the summary query to four columns, so the same lambda reads both queries.
        const QString sums = QStringLiteral("SELECT MaterialCode, MaterialColorCode, NetRequirement, 0 FROM TMRPSumD WHERE BillCode = ?"
                                            " ORDER BY MaterialCode, MaterialColorCode");
        for (const QString order : {QStringLiteral("SC2026001"), QStringLiteral("SC2026002")}) {
            const QStringList demo = rowsOf(needs, order);
            const QStringList demoSums = rowsOf(sums, order);
            QVERIFY2(demo.size() >= 5, qPrintable(order));
            db::DataSet kept;
            // StoreUsed is saved before the rows are regenerated and written back afterwards,
            // because the approved summary below is compared with the demo's while the needs query
            // does not read StoreUsed.
            kept.open(m.db(), QStringLiteral("SELECT MaterialCode, ColorCode, StoreUsed FROM TMaterialBillUsed WHERE BillCode = ?"), {order});
            // approved records whether MRPChecked was 1 before it is reset below.
            const bool approved = m.count(QStringLiteral("SELECT MRPChecked FROM TMfrManufacture WHERE BillCode = ?"), {order}) == 1;
            m.db().exec(QStringLiteral("DELETE FROM TMaterialBillUsed WHERE BillCode = ?"), {order});
            m.db().exec(QStringLiteral("UPDATE TMfrManufacture SET MRPChecked = 0 WHERE BillCode = ?"), {order});
            // makeRequirements returns how many rows it made, which must equal the demo's count
            // for the order.
            QCOMPARE(makeRequirements(m.db(), order), demo.size());
            QCOMPARE(rowsOf(needs, order), demo);
            for (int r = 0; r < kept.rowCount(); ++r)
                m.db().exec(QStringLiteral("UPDATE TMaterialBillUsed SET StoreUsed = ? WHERE BillCode = ? AND MaterialCode = ? AND ColorCode = ?"),
                            {kept.valueAt(r, 2), order, kept.valueAt(r, 0), kept.valueAt(r, 1)});
            // Only SC2026001 is MRP-approved in the demo, so SC2026002 stops after its requirement
            // rows.
            QCOMPARE(approved, order == QLatin1String("SC2026001"));
            if (!approved)
                continue;
            // Approving again must rewrite the summary lines exactly as the demo holds them.
            approveMrp(m.db(), order, QStringLiteral("admin"));
            QCOMPARE(rowsOf(sums, order), demoSums);
        }
    }
};

QTEST_MAIN(TstInventoryDemo)
#include "tst_inventorydemo.moc"
