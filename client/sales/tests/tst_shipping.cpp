/*
 * Tests the shipment, invoice and packing-list windows against a test database that initTestCase
 * seeds once with a customer, a style in three colours, a currency and a production order. init
 * empties the shipping, invoice, packing and receivable-detail tables before each test, so every
 * count starts from zero while the seed rows remain. enterBill types the same two-line bill into
 * any TSaleBillForm; its total is 100 × 12.5 + 20 × 3 = 1310. Messages go to a RecordingSink, and
 * answers queued on it reply to confirmation prompts in order.
 */
#include "accounts.h"
#include "db/dataset.h"
#include "formfixture.h"
#include "masterdata.h"
#include "recordingsink.h"
#include "sales.h"
#include "salestest.h"
#include "shipforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::sales;

class TstShipping : public QObject {
    Q_OBJECT
    test::FormFixture m;

    // A bill with one line of 100 × 12.5 and one of 20 × 3.
    void enterBill(TSaleBillForm &f, const QString &code)
    {
        // The bill code and the customer are typed first, so the lines are added to this bill.
        test::typeInto(f.Edit_BillCode, code);
        test::typeInto(f.Edit_CompanyCode, QStringLiteral("C1"));
        for (auto [qty, price] : {std::pair{100.0, 12.5}, std::pair{20.0, 3.0}}) {
            // Each line is inserted, filled and posted before the next one, so both lines end up
            // in the line set.
            f.Action_InsertLine->trigger();
            f.ClientDataSetD->setValue(QStringLiteral("StyleCode"), QStringLiteral("ST1"));
            f.ClientDataSetD->setValue(QStringLiteral("StyleQty"), qty);
            f.ClientDataSetD->setValue(QStringLiteral("StylePrice"), price);
            f.ClientDataSetD->post();
        }
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        test::startSales(m);
        db::Database &db = m.db();
        // C1 is the customer that enterBill types and that the production order SC1 names.
        db.exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES ('C1', '上海美佳服饰')"));
        db.exec(QStringLiteral("INSERT INTO TColor VALUES ('01', '白色', 16777215), ('02', '黑色', 0), ('03', '大红', 255)"));
        db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName, Unit) VALUES ('ST1', '衬衫', '件')"));
        // ST1 has three colour rows with orders 1 to 3; the packing list builds one line from each
        // of them.
        db.exec(QStringLiteral("INSERT INTO TStyleColor VALUES ('a', 1, 'ST1', '01'), ('b', 2, 'ST1', '02'), ('c', 3, 'ST1', '03')"));
        db.exec(QStringLiteral("INSERT INTO TCurrency VALUES ('RMB', '人民币')"));
        db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, BillDate, CompanyCode, StyleCode) VALUES ('SC1', '2026-12-01', 'C1', 'ST1')"));
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Detail tables are listed before their headers, and every test starts without ledger rows
        // from an earlier approval.
        for (const char *t : {"TShipmentD", "TShipmentH", "TInvoiceD", "TInvoiceH", "TPackingD", "TPackingH", "TReceivableDetail"})
            m.db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    }

    // Approving a shipment marks it and posts its total to the customer;
    // a second approval is refused and posts nothing more.
    void shipmentApprovalPostsTheReceivable()
    {
        test::RecordingSink sink;
        auto f = test::shownWindow<TShipmentForm>();
        enterBill(*f, QStringLiteral("CH-1"));
        // The grid footer shows the total with two decimals: 100 × 12.5 + 20 × 3 = 1310.00.
        QCOMPARE(f->DBGridH->sumText(QStringLiteral("StyleAmount")), QStringLiteral("1310.00"));
        QVERIFY(f->save());
        // The record is located again after saving so that the approval acts on the stored bill.
        f->LocateRecord(QStringLiteral("CH-1"));
        f->Action_DoCheck->trigger();
        QVERIFY(f->isCheckedBill());
        QVERIFY(f->CheckBox_Checked->isChecked());
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT ReceivableAmount FROM TReceivableDetail WHERE BillType = '2' AND BillCode = 'CH-1'"))
                     .toDouble(),
                 1310.0);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT CompanyCode FROM TReceivableDetail")).toString(), QStringLiteral("C1"));
        // Approving the same shipment a second time throws DbError, and the ledger still holds
        // only the one row from the first approval.
        QVERIFY_THROWS_EXCEPTION(db::DbError, approveShipment(m.db(), QStringLiteral("CH-1"), QString()));
        QCOMPARE(m.rows(QStringLiteral("TReceivableDetail")), 1);
        // approved: not deleted, lines kept
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TShipmentD")), 2);
        test::shot(f.get(), QStringLiteral("shipment"));
        // The printed report has one row per shipment line.
        QCOMPARE(f->report().sections.value(0).rows.size(), 2);
    }

    // An invoice needs its currency; approving it posts nothing (the
    // shipment carries the amount); deleting takes its lines along.
    void invoiceNeedsACurrency()
    {
        test::RecordingSink sink;
        auto f = test::shownWindow<TInvoiceForm>();
        enterBill(*f, QStringLiteral("FP-1"));
        // Saving is refused while no currency is chosen. The message says the currency may not be
        // empty and asks for one to be chosen, and no header is written.
        QVERIFY(!f->save());
        QCOMPARE(sink.last(), QStringLiteral("币种不可以为空，请选择币种！"));
        QCOMPARE(m.rows(QStringLiteral("TInvoiceH")), 0);
        f->ComboBox_CurrencyCode->setCurrentIndex(IndexOfCode(f->ComboBox_CurrencyCode, QStringLiteral("RMB")));
        QVERIFY(f->save());
        QCOMPARE(m.rows(QStringLiteral("TInvoiceD"), QStringLiteral("BillCode = 'FP-1'")), 2);
        // After saving with RMB, the stored exchange rate is 1.0.
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT CurrencyExchangeRate FROM TInvoiceH")).toDouble(), 1.0);
        f->LocateRecord(QStringLiteral("FP-1"));
        // The queued Yes answers the delete confirmation; the header and both lines go together.
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TInvoiceH")), 0);
        QCOMPARE(m.rows(QStringLiteral("TInvoiceD")), 0);
        enterBill(*f, QStringLiteral("FP-2"));
        f->ComboBox_CurrencyCode->setCurrentIndex(IndexOfCode(f->ComboBox_CurrencyCode, QStringLiteral("RMB")));
        QVERIFY(f->save());
        f->LocateRecord(QStringLiteral("FP-2"));
        f->Action_DoCheck->trigger();
        // Approval sets Checked on the invoice header, but adds no ledger row, because the
        // shipment carries the amount.
        QCOMPARE(m.count(QStringLiteral("SELECT Checked FROM TInvoiceH WHERE BillCode = 'FP-2'")), 1);
        QCOMPARE(m.rows(QStringLiteral("TReceivableDetail")), 0);
    }

    void cartonSpecText_data()
    {
        QTest::addColumn<QVariant>("l");
        QTest::addColumn<QVariant>("w");
        QTest::addColumn<QVariant>("h");
        QTest::addColumn<QString>("spec");
        QTest::newRow("whole") << QVariant(60) << QVariant(40) << QVariant(35) << "60 X 40 X 35";
        QTest::newRow("fractions") << QVariant(60.5) << QVariant(40.0) << QVariant(35.25) << "60.5 X 40 X 35.25";
        // A value that has not been typed leaves its place empty but keeps the separator before
        // it; the spec is empty only when all three are empty.
        QTest::newRow("height not typed yet") << QVariant(60) << QVariant(40) << QVariant() << "60 X 40 X ";
        QTest::newRow("nothing typed") << QVariant() << QVariant() << QVariant() << "";
    }
    void cartonSpecText()
    {
        QFETCH(QVariant, l);
        QFETCH(QVariant, w);
        QFETCH(QVariant, h);
        QFETCH(QString, spec);
        // Whole values print without decimals, and fractions print without trailing zeros, e.g.
        // 40.0 becomes "40".
        QCOMPARE(cartonSpec(l, w, h), spec);
    }

    // Picking the production order adds a line per colour of its style;
    // typing the measurements fills the spec at once; saving stores header
    // and lines together.
    void packingList()
    {
        test::RecordingSink sink;
        auto f = test::shownWindow<TPackingForm>();
        test::typeInto(f->Edit_BillCode, QStringLiteral("ZX-1"));
        // Picking SC1 fills the style and the customer name from the production order and adds one
        // line for each of ST1's three colours.
        f->setManufacture(QStringLiteral("SC1"));
        QCOMPARE(f->Edit_StyleCode->text(), QStringLiteral("ST1"));
        QCOMPARE(f->Edit_CustomerName->text(), QStringLiteral("上海美佳服饰"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 3);
        for (int r = 0; r < 3; ++r)
            QCOMPARE(f->ClientDataSetD->valueAt(r, QStringLiteral("ItemOrder")).toInt(), r + 1);
        auto *model = f->DBGridD->model();
        // Row 1 is the second line, the one for colour '02', which is the row the stored spec is
        // checked on below.
        const int row = 1;
        // Values go in through the grid model with EditRole, as typing into the cells would, so
        // the spec is filled as each value arrives.
        for (auto [field, v] : {std::pair{"BoxLength", 60}, std::pair{"BoxWidth", 40}, std::pair{"BoxHeight", 35}})
            QVERIFY(model->setData(model->index(row, model->columnOfField(QString::fromLatin1(field))), v, Qt::EditRole));
        QCOMPARE(f->ClientDataSetD->valueAt(row, QStringLiteral("Spec")).toString(), QStringLiteral("60 X 40 X 35"));
        // the cell is read, not computed when drawn: the value is already there
        QCOMPARE(model->data(model->index(row, model->columnOfField(QStringLiteral("Spec")))).toString(), QStringLiteral("60 X 40 X 35"));
        // The message after saving says the save succeeded.
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(m.rows(QStringLiteral("TPackingH"), QStringLiteral("BillCode = 'ZX-1' AND StyleCode = 'ST1'")), 1);
        QCOMPARE(m.rows(QStringLiteral("TPackingD"), QStringLiteral("BillCode = 'ZX-1'")), 3);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT Spec FROM TPackingD WHERE ColorCode = '02'")).toString(), QStringLiteral("60 X 40 X 35"));
        // the window is fresh again; shown once more, nothing is added
        QCOMPARE(f->Edit_BillCode->text(), QString());
        f->LocateRecord(QStringLiteral("ZX-1"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 3);
        test::shot(f.get(), QStringLiteral("packing"));
        QCOMPARE(f->report().sections.value(0).rows.size(), 3);

        // deleting takes the lines along; an approved list is kept
        m.db().exec(QStringLiteral("UPDATE TPackingH SET Checked = 1"));
        f->LocateRecord(QStringLiteral("ZX-1"));
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TPackingD")), 3);
        m.db().exec(QStringLiteral("UPDATE TPackingH SET Checked = 0"));
        // Refresh re-reads the header so that the window sees Checked back at 0 before the second
        // delete.
        f->Action_Refresh->trigger();
        f->LocateRecord(QStringLiteral("ZX-1"));
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TPackingH")), 0);
        QCOMPARE(m.rows(QStringLiteral("TPackingD")), 0);
    }
};

QTEST_MAIN(TstShipping)
#include "tst_shipping.moc"
