/*
 * Checks the demo data set after it is loaded into a test database, and the sales windows that
 * open on it. initTestCase starts the form fixture, registers the master-data and sales forms and
 * the sales procedures, then loads the demo, so every later slot reads the same loaded rows. Count
 * checks are data-driven: each row pairs a COUNT query with the number expected, and rows
 * expecting 0 look for orphan or inconsistent records. Other slots check that serial counters
 * continue past the demo rows and that ledger sums come out as expected for chosen partners. The
 * window slots record every message through a sink and require it to stay empty.
 */
#include "formfixture.h"
#include "masterdata.h"
#include "materials.h"
#include "partners.h"
#include "recordingsink.h"
#include "saleorders.h"
#include "sales.h"
#include "db/schema.h"
#include "accounts.h"
#include "bookforms.h"
#include "finforms.h"
#include "shipforms.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QtTest>

using namespace qorvan;

// The demo factory's materials, partners and sale orders load on both
// engines and their windows show them as a clerk would find them.
class TstSalesDemo : public QObject {
    Q_OBJECT
    test::FormFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // Forms and procedures are registered inside the started fixture and before the demo is
        // loaded, so the windows built in later slots can find them.
        masterdata::registerForms();
        sales::registerForms();
        sales::registerProcedures();
        // The demo is loaded once for the whole case rather than in an init slot, so all slots
        // share one copy of the rows.
        db::schema::loadDemo(m.db());
    }
    void cleanupTestCase() { m.stop(); }

    void counts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("expected");
        // Rows with a positive figure fix the size of the demo; rows expecting 0 are consistency
        // checks whose name says what they look for.
        QTest::newRow("materials") << "SELECT COUNT(*) FROM TMaterial" << 30;
        QTest::newRow("fabrics by the metre") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode LIKE '01%' AND MaterialUnit='米'" << 14;
        // A gross is 144, so button packs must use that pack unit with a unit rate of exactly 144.
        QTest::newRow("buttons by the gross") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode='0201' AND PackUnit='罗' AND UnitRate=144" << 5;
        QTest::newRow("thread by the cone") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialClassCode='0204' AND MaterialUnit='筒'" << 3;
        QTest::newRow("materials without colours") << "SELECT COUNT(*) FROM TMaterial WHERE MaterialCode NOT IN (SELECT MaterialCode FROM TMaterialColor)" << 3;
        QTest::newRow("colours of unknown materials or colours")
            << "SELECT COUNT(*) FROM TMaterialColor WHERE MaterialCode NOT IN (SELECT MaterialCode FROM TMaterial)"
               " OR ColorCode NOT IN (SELECT ColorCode FROM TColor)" << 0;
        QTest::newRow("customers") << "SELECT COUNT(*) FROM TCustomer" << 8;
        QTest::newRow("suppliers") << "SELECT COUNT(*) FROM TSupplier" << 6;
        QTest::newRow("sale orders") << "SELECT COUNT(*) FROM TSaleOrderH" << 5;
        QTest::newRow("orders of unknown or stopped customers")
            << "SELECT COUNT(*) FROM TSaleOrderH WHERE CompanyCode NOT IN (SELECT CompanyCode FROM TCustomer WHERE Stopped=0)" << 0;
        QTest::newRow("shipments") << "SELECT COUNT(*) FROM TShipmentH" << 3;
        QTest::newRow("invoices") << "SELECT COUNT(*) FROM TInvoiceH" << 2;
        QTest::newRow("carton lines") << "SELECT COUNT(*) FROM TPackingD" << 3;
        // Bill type '2' in the receivable ledger belongs to shipments; the row must match on both
        // bill code and customer.
        QTest::newRow("approved shipments not owed")
            << "SELECT COUNT(*) FROM TShipmentH h WHERE Checked=1 AND NOT EXISTS (SELECT 1 FROM TReceivableDetail d"
               " WHERE d.BillType='2' AND d.BillCode=h.BillCode AND d.CompanyCode=h.CompanyCode)" << 0;
        // Bill type '3' belongs to receipts, and the ledger row must carry the receipt's settled
        // amount as its paid amount.
        QTest::newRow("approved receipts not in the ledger")
            << "SELECT COUNT(*) FROM TReceivableH h WHERE CheckedYN=1 AND NOT EXISTS (SELECT 1 FROM TReceivableDetail d"
               " WHERE d.BillType='3' AND d.BillCode=h.BillCode AND d.PaidAmount=h.SettleAmount)" << 0;
        // An order that appears as an item on any receipt line must have Gathering set to 1.
        QTest::newRow("orders on receipts not marked taken")
            << "SELECT COUNT(*) FROM TSaleOrderH WHERE Gathering<>1 AND BillCode IN (SELECT ItemCode FROM TReceivableD)" << 0;
        QTest::newRow("lines of unknown styles") << "SELECT COUNT(*) FROM TSaleOrderD WHERE StyleCode NOT IN (SELECT StyleCode FROM TStyle)" << 0;
        QTest::newRow("colour rows of colours the style lacks")
            << "SELECT COUNT(*) FROM TSaleOrderCSQty q JOIN TSaleOrderD d ON d.ItemCode=q.DetailItemCode"
               " WHERE NOT EXISTS (SELECT 1 FROM TStyleColor c WHERE c.StyleCode=d.StyleCode AND c.ColorCode=q.ColorCode)" << 0;
        // COALESCE counts an empty size cell as zero. Without it, one NULL size would make the SUM
        // NULL, the <> comparison would be unknown, and the line would not be counted. A line with
        // no colour rows at all also gives a NULL SUM and so is not counted here.
        QTest::newRow("lines whose quantity is not their colour rows' total")
            << "SELECT COUNT(*) FROM TSaleOrderD d WHERE d.StyleQty <> (SELECT SUM(COALESCE(Size1,0)+COALESCE(Size2,0)+COALESCE(Size3,0)"
               "+COALESCE(Size4,0)+COALESCE(Size5,0)+COALESCE(Size6,0)+COALESCE(Size7,0)) FROM TSaleOrderCSQty q WHERE q.DetailItemCode=d.ItemCode)" << 0;
    }

    void counts()
    {
        QFETCH(QString, sql);
        QFETCH(int, expected);
        // The fixture's count of the row's query must match the figure given in the data row.
        QCOMPARE(m.count(sql), expected);
    }

    // New rows do not take the numbers the demo rows hold.
    void serialsFollowTheDemoRows_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("table");
        QTest::newRow("material colours") << "TMaterialColorItemCode" << "TMaterialColor";
        QTest::newRow("lines") << "TSaleOrderDItemCode" << "TSaleOrderD";
        QTest::newRow("colour rows") << "TSaleOrderCSQtyItemCode" << "TSaleOrderCSQty";
        QTest::newRow("measurements") << "TSaleOrderSizeRequireItemCode" << "TSaleOrderSizeRequire";
    }

    void serialsFollowTheDemoRows()
    {
        QFETCH(QString, group);
        QFETCH(QString, table);
        // The serial group is the table name followed by ItemCode. The serial drawn next must not
        // already be in use as an ItemCode in that table.
        const QString next = GetSerial(group);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ItemCode=?").arg(table), {next}), 0);
        // toInt ignores leading zeros, so with 12 demo rows a serial such as "00013" still
        // compares equal to 12 + 1.
        QCOMPARE(next.toInt(), m.count(QStringLiteral("SELECT COUNT(*) FROM ") + table) + 1);
    }

    // The books of December so far, as a newcomer finds them.
    void books_data()
    {
        QTest::addColumn<bool>("receivable");
        QTest::addColumn<QString>("partner");
        QTest::addColumn<QList<double>>("amounts");   // begin, increase, decrease, end
        // Each row balances as end = begin + increase − decrease, e.g. 12000 + 39285 − 30000 =
        // 21285. C002's unapproved receipt adds nothing to its decrease, and C006's negative
        // balance stands for money received in advance.
        QTest::newRow("customer with shipment and receipt") << true << "C001" << QList<double>{12000, 39285, 30000, 21285};
        QTest::newRow("customer with an unapproved receipt") << true << "C002" << QList<double>{8600, 60000, 0, 68600};
        QTest::newRow("customer paid in advance") << true << "C006" << QList<double>{-5000, 0, 0, -5000};
        QTest::newRow("supplier paid in part") << false << "S001" << QList<double>{39900, 0, 20000, 19900};
    }
    void books()
    {
        QFETCH(bool, receivable);
        QFETCH(QString, partner);
        QFETCH(QList<double>, amounts);
        db::DataSet book;
        // The same period is used for both books, so the begin column is the balance carried in
        // from before the first day.
        const QDate begin(2026, 12, 1), end(2026, 12, 13);
        if (receivable)
            sales::receivableSum(m.db(), begin, end, book);
        else
            sales::payableSum(m.db(), begin, end, book);
        // locate moves the book onto the partner's row; a missing partner fails the test here
        // rather than reading another row's values.
        QVERIFY(book.locate(QStringLiteral("CompanyCode"), partner));
        const QString p = receivable ? QStringLiteral("Receivable") : QStringLiteral("Payable");
        int i = 0;
        // Builds column names such as BeginReceivableAmount or EndPayableAmount. QCOMPARE compares
        // doubles with a fuzzy comparison, so rounding in the sums does not fail the check.
        for (const char *part : {"Begin", "Inc", "Dec", "End"})
            QCOMPARE(book.value(QString::fromLatin1(part) + p + QStringLiteral("Amount")).toDouble(), amounts[i++]);
    }

    // The new windows open on the demo rows without a message.
    void accountWindowsShown()
    {
        // The sink records every message shown while it exists; the slot ends by requiring that
        // none was shown.
        test::RecordingSink sink;
        sales::TFinReceivableForm r;
        // The windows live on the stack, so they must not delete themselves when closed.
        r.setAttribute(Qt::WA_DeleteOnClose, false);
        r.show();
        r.resize(1000, 600);
        r.LocateRecord(QStringLiteral("AC-2026-12-00001"));
        QCOMPARE(r.partnerCode(), QStringLiteral("C001"));
        QVERIFY(r.isApproved());
        // The demo receipt settles exactly one source bill.
        QCOMPARE(r.ClientDataSetD->rowCount(), 1);
        test::shot(&r, QStringLiteral("receipt-demo"));
        sales::TReceivableSumForm book;
        book.setAttribute(Qt::WA_DeleteOnClose, false);
        book.show();
        book.resize(900, 400);
        // Setting only the begin date and running the query must list at least the three demo
        // customers with December activity.
        book.DateTimePicker_Begin->setDate(QDate(2026, 12, 1));
        book.Action_Query->trigger();
        QVERIFY(book.ClientDataSetH->rowCount() >= 3);
        test::shot(&book, QStringLiteral("receivable-book-demo"));
        sales::TPackingForm packing;
        packing.setAttribute(Qt::WA_DeleteOnClose, false);
        packing.show();
        packing.resize(1100, 600);
        packing.LocateRecord(QStringLiteral("ZX2026-1201"));
        QCOMPARE(packing.ClientDataSetD->rowCount(), 3);
        // Only loading the packing list must not leave any of its lines marked as changed.
        QVERIFY(!packing.ClientDataSetD->hasChanges());
        QCOMPARE(packing.Edit_CustomerName->text(), QStringLiteral("上海美佳服饰贸易有限公司"));
        test::shot(&packing, QStringLiteral("packing-demo"));
        sales::TShipmentForm ship;
        ship.setAttribute(Qt::WA_DeleteOnClose, false);
        ship.show();
        ship.resize(1000, 560);
        ship.LocateRecord(QStringLiteral("CH2026-1201"));
        QCOMPARE(ship.Edit_CompanyName->text(), QStringLiteral("上海美佳服饰贸易有限公司"));
        test::shot(&ship, QStringLiteral("shipment-demo"));
        // a new payment offers what is still owed to the supplier
        sales::TFinPayableForm pay;
        pay.setAttribute(Qt::WA_DeleteOnClose, false);
        pay.show();
        pay.resize(1000, 600);
        // Insert starts a new payment, and choosing S001 in the combo makes it the partner of that
        // new bill.
        pay.Action_Insert->trigger();
        pay.ComboBox_CompanyCode->setCurrentIndex(IndexOfCode(pay.ComboBox_CompanyCode, QStringLiteral("S001")));
        // The new bill's own code is passed so that bills already on it are left out; the one open
        // bill for S001 already has 20000 settled.
        const QList<sales::SourceBill> open = sales::openSourceBills(m.db(), sales::payables(), QStringLiteral("S001"),
                                                                     pay.Edit_BillCode->text());
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].settled, 20000.0);
        sales::TBillSelectForm select(open, &pay);
        select.setAllChecked(true);
        select.show();
        test::shot(&select, QStringLiteral("bill-select-demo"));
        pay.takeBills(select.selected());
        pay.autoSum();
        // autoSum totals what is still owed on the bills taken: 39900 − 20000 = 19900.
        QCOMPARE(pay.Edit_SettleAmount->value(), 19900.0);
        test::shot(&pay, QStringLiteral("payment-demo"));
        QCOMPARE(sink.texts, QStringList());
    }

    // Every demo order shows with its lines, and looking at it leaves
    // nothing to save: each style's colours are on its lines already.
    void ordersShown()
    {
        test::RecordingSink sink;
        sales::TSaleOrderForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        db::DataSet orders;
        // The orders are read in bill-code order, so a failure always names the same first order.
        orders.open(m.db(), QStringLiteral("SELECT BillCode FROM TSaleOrderH ORDER BY BillCode"));
        for (int r = 0; r < orders.rowCount(); ++r) {
            const QString code = orders.valueAt(r, 0).toString();
            f.Edit_BillCode->setText(code);
            // Emitting editingFinished loads the order the way leaving the field does after typing
            // a code.
            emit f.Edit_BillCode->editingFinished();
            QVERIFY(!f.Edit_CompanyName->text().isEmpty());
            QVERIFY(f.ClientDataSetD->rowCount() >= 1);
            for (int line = 0; line < f.ClientDataSetD->rowCount(); ++line) {
                // Moving to each line makes the colour and measurement sets show that line's rows;
                // each line needs at least one colour row and exactly two measurement rows.
                f.ClientDataSetD->moveTo(line);
                QVERIFY(f.ClientDataSetCSQty->rowCount() >= 1);
                QVERIFY(f.ClientDataSetSizeRequire->rowCount() == 2);
            }
            // Viewing an order must leave no pending edits in the lines or colour rows; QVERIFY2
            // names the order that failed.
            for (db::DataSet *ds : {f.ClientDataSetD, f.ClientDataSetCSQty})
                QVERIFY2(!ds->hasChanges(), qPrintable(code));
        }
        QCOMPARE(sink.texts, QStringList());
        f.resize(1100, 720);
        f.ClientDataSetD->first();
        // The screenshot is written only when QORVAN_SHOTS names a directory, and it shows the
        // first line selected.
        if (const QString dir = qEnvironmentVariable("QORVAN_SHOTS"); !dir.isEmpty())
            f.grab().save(dir + QStringLiteral("/saleorder-demo.png"));
    }
};

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot in
// order.
QTEST_MAIN(TstSalesDemo)
#include "tst_salesdemo.moc"
