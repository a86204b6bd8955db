/*
 * Tests the receivable and payable accounts against a test database through the sales procedures
 * and windows: period books and detail ledgers, settlement numbering under two concurrent clients,
 * receipts that take and free sale orders, approval posting, and purchase bills offered to
 * payments. The fixture m is shared by every test. initTestCase starts the database, registers
 * windows and procedures, and loads partners and one style once. init then empties the ledger,
 * settlement and sale order tables before each test and each data row, so row counts start from
 * zero. The helpers above the slots seed ledgers and orders and read back marks and offers.
 */
#include "accounts.h"
#include "bookforms.h"
#include "db/dataset.h"
#include "db/procedures.h"
#include "finforms.h"
#include "formfixture.h"
#include "masterdata.h"
#include "recordingsink.h"
#include "sales.h"
#include "salestest.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QtTest>
#include <thread>

using namespace qorvan;
using namespace qorvan::sales;

namespace {

// A fixed day for bills and numbering, so that every code taken by the concurrent clients shares
// one year-month prefix, which the final count matches by pattern.
const QDate kToday(2026, 12, 13);

// One hand-written ledger row. It holds the bill type and code, a date kept as text so that a time
// within the day can be given, and the pre-paid, charged and paid amounts.
struct Row {
    QString type, code, date;
    double prePay, amount, paid;
};

// The side's ledger table name, held as Latin-1 bytes, turned into a QString for building SQL.
QString ledgerOf(const AccountSide &side) { return QString::fromLatin1(side.ledger); }

} // namespace

class TstAccounts : public QObject {
    Q_OBJECT
    test::FormFixture m;

    // Writes each row into the side's ledger for one partner. The charged amount goes into the
    // column the side names, so one helper serves receivables and payables.
    void insertLedger(const AccountSide &side, const QString &partner, const QList<Row> &rows)
    {
        for (const Row &r : rows)
            m.db().exec(QStringLiteral("INSERT INTO %1 (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, %2, PaidAmount)"
                                       " VALUES (?, ?, ?, ?, ?, ?, ?)")
                            .arg(ledgerOf(side), QString::fromLatin1(side.amountField)),
                        {r.type, r.code, r.date, partner, r.prePay, r.amount, r.paid});
    }
    // Adds a sale order with one ST1 line. Its money is qty times price, so 100 at 10 gives the
    // 1000 the receipts expect, and 50 at 4 gives 200.
    void order(const QString &code, const QString &customer, double qty, double price)
    {
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, BillDate, CompanyCode) VALUES (?, ?, ?)"),
                    {code, QDate(2026, 11, 2), customer});
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderD (ItemCode, BillCode, StyleCode, StyleQty, StylePrice) VALUES (?, ?, 'ST1', ?, ?)"),
                    {code + QStringLiteral("-1"), code, qty, price});
    }
    // Reads the order's Gathering mark through the fixture. The tests expect 0 while no saved
    // receipt holds the order and 1 once one does.
    int gathering(const QString &order)
    {
        return m.count(QStringLiteral("SELECT Gathering FROM TSaleOrderH WHERE BillCode = ?"), {order});
    }
    // Codes of the customer's sale orders that openSourceBills offers to a receipt. The default
    // code belongs to no receipt, so only orders held by none are listed; passing a receipt's own
    // code also lists the orders that receipt holds.
    QStringList offered(const QString &customer, const QString &settleCode = QStringLiteral("AC-none"))
    {
        QStringList out;
        for (const SourceBill &b : openSourceBills(m.db(), receivables(), customer, settleCode))
            out << b.code;
        return out;
    }
    std::unique_ptr<TFinReceivableForm> openReceipt() { return test::shownWindow<TFinReceivableForm>(); }
    // Picks the partner the way a clerk would, by moving the combo to the row whose code matches.
    void choosePartner(TFinSettleForm &f, const QString &code)
    {
        f.ComboBox_CompanyCode->setCurrentIndex(IndexOfCode(f.ComboBox_CompanyCode, code));
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Starts a fresh database and registers the master data and sales windows and procedures
        // once for the whole class.
        test::startSales(m);
        db::Database &db = m.db();
        // Customers and suppliers share the codes C1, C2, 007 and 7 under different names, so the
        // name in a book shows whether the customer or the supplier table was read.
        db.exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES ('C1', '上海美佳服饰'), ('C2', '杭州雅琪'),"
                               " ('007', '宁波红帆'), ('7', '七号客户')"));
        db.exec(QStringLiteral("INSERT INTO TSupplier (CompanyCode, CompanyName) VALUES ('C1', '绍兴华纺'), ('C2', '义乌顺达'),"
                               " ('007', '苏州丝绸'), ('7', '七号供应商')"));
        db.exec(QStringLiteral("INSERT INTO TCompany (CompanyCode, CompanyName) VALUES ('C1', '上海美佳服饰'), ('C2', '杭州雅琪')"));
        db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName, Unit) VALUES ('ST1', '衬衫', '件')"));
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Runs before every test and data row. Details are deleted before their headers; the
        // partner and style tables filled once are kept.
        for (const char *t : {"TReceivableD", "TReceivableH", "TPayableD", "TPayableH", "TReceivableDetail", "TPayableDetail",
                              "TSaleOrderD", "TSaleOrderH"})
            m.db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
    }

    // The books of December over a hand-worked ledger: rows before the 1st
    // open the period, rows on the 31st late in the day belong to it, the
    // 1st of January does not; '7' is another partner than '007'.
    void books_data()
    {
        // Each run of the body below uses one row: receivables, then payables.
        QTest::addColumn<bool>("receivable");
        QTest::newRow("receivables") << true;
        QTest::newRow("payables") << false;
    }
    void books()
    {
        QFETCH(bool, receivable);
        // The side picks the ledger table and amount column; p builds procedure and column names
        // such as PReceivableSum and BeginReceivableAmount.
        const AccountSide &side = receivable ? receivables() : payables();
        // For 007: before the period, A1 charges 1000 and A2 pays 300, so the period opens at 700.
        // Inside it, A4 charges 2000, while A3 pre-pays 50 and A5 pays 700, a decrease of 750. A6
        // falls after the period. 700 + 2000 - 750 gives the closing 1950.
        insertLedger(side, QStringLiteral("007"),
                     {{"1", "A1", "2026-11-10", 0, 1000, 0},
                      {"3", "A2", "2026-11-30 23:59:00", 0, 0, 300},
                      {"4", "A3", "2026-12-01", 50, 0, 0},
                      {"1", "A4", "2026-12-05 10:00:00", 0, 2000, 0},
                      {"3", "A5", "2026-12-31 23:30:00", 0, 0, 700},
                      {"1", "A6", "2027-01-01", 0, 999, 0}});
        // Partner 7 has a single charge in the period, so it closes at 5000 and must stay apart
        // from 007.
        insertLedger(side, QStringLiteral("7"), {{"1", "B1", "2026-12-02", 0, 5000, 0}});
        const QDate begin(2026, 12, 1), end(2026, 12, 31);
        const QString p = receivable ? QStringLiteral("Receivable") : QStringLiteral("Payable");

        db::DataSet book;
        db::callProcedure(m.db(), QStringLiteral("P%1Sum").arg(p), {begin, end}, book);
        // One row per partner with movement: 007 and 7.
        QCOMPARE(book.rowCount(), 2);
        QVERIFY(book.locate(QStringLiteral("CompanyCode"), QStringLiteral("007")));
        QCOMPARE(book.value(QStringLiteral("Begin%1Amount").arg(p)).toDouble(), 700.0);
        QCOMPARE(book.value(QStringLiteral("Inc%1Amount").arg(p)).toDouble(), 2000.0);
        QCOMPARE(book.value(QStringLiteral("Dec%1Amount").arg(p)).toDouble(), 750.0);
        QCOMPARE(book.value(QStringLiteral("End%1Amount").arg(p)).toDouble(), 1950.0);
        // For the same code, receivables read the customer's name and payables the supplier's.
        QCOMPARE(book.value(QStringLiteral("CompanyName")).toString(), receivable ? QStringLiteral("宁波红帆") : QStringLiteral("苏州丝绸"));
        QVERIFY(book.locate(QStringLiteral("CompanyCode"), QStringLiteral("7")));
        QCOMPARE(book.value(QStringLiteral("End%1Amount").arg(p)).toDouble(), 5000.0);

        // the detailed account, its dates given as the windows of old wrote them
        const QString b = QStringLiteral("2026-12-01 0:00:00"), e = QStringLiteral("2026-12-31 23:59:59");
        db::DataSet opening, rows, closing;
        db::callProcedure(m.db(), QStringLiteral("P%1DetailBegin").arg(p), {b, QStringLiteral("007")}, opening);
        db::callProcedure(m.db(), QStringLiteral("P%1DetailDetail").arg(p), {b, e, QStringLiteral("007")}, rows);
        db::callProcedure(m.db(), QStringLiteral("P%1DetailEnd").arg(p), {b, e, QStringLiteral("007")}, closing);
        const QString amount = QString::fromLatin1(side.amountField);
        QCOMPARE(opening.rowCount(), 1);
        QCOMPARE(opening.value(QStringLiteral("BillType")).toString(), QStringLiteral("0"));
        QCOMPARE(opening.value(QStringLiteral("BillTypeDesc")).toString(), QStringLiteral("期初余额"));
        // The opening row carries only a balance; its amount column is left null.
        QVERIFY(opening.value(amount).isNull());
        QCOMPARE(opening.value(QStringLiteral("Balance")).toDouble(), 700.0);
        QStringList codes;
        QList<double> balances;
        for (int r = 0; r < rows.rowCount(); ++r) {
            codes << rows.valueAt(r, QStringLiteral("BillCode")).toString();
            balances << rows.valueAt(r, QStringLiteral("Balance")).toDouble();
        }
        QCOMPARE(codes, (QStringList{"A3", "A4", "A5"}));
        // Running balance from 700: A3's pre-pay of 50 gives 650, A4's charge of 2000 gives 2650,
        // and A5's payment of 700 gives 1950.
        QCOMPARE(balances, (QList<double>{650, 2650, 1950}));
        QCOMPARE(rows.valueAt(2, QStringLiteral("BillTypeDesc")).toString(), receivable ? QStringLiteral("应收款") : QStringLiteral("应付款"));
        QCOMPARE(closing.value(QStringLiteral("BillTypeDesc")).toString(), QStringLiteral("合计"));
        // The closing row sums the period's columns, pre-paid 50, charged 2000 and paid 700, and
        // ends at the same 1950.
        QCOMPARE(closing.value(QStringLiteral("PrePayAmount")).toDouble(), 50.0);
        QCOMPARE(closing.value(amount).toDouble(), 2000.0);
        QCOMPARE(closing.value(QStringLiteral("PaidAmount")).toDouble(), 700.0);
        QCOMPARE(closing.value(QStringLiteral("Balance")).toDouble(), 1950.0);

        // the next period opens where this one closed
        db::callProcedure(m.db(), QStringLiteral("P%1DetailBegin").arg(p), {QDate(2027, 1, 1), QStringLiteral("007")}, opening);
        // A6, dated on the new period's first day, is not before it, so only the earlier rows make
        // up the opening.
        QCOMPARE(opening.value(QStringLiteral("Balance")).toDouble(), 1950.0);

        // the window: opening row first, closing row last
        test::RecordingSink sink;
        // The base class pointer holds either detail window, so the checks below serve both sides.
        std::unique_ptr<TAccountDetailForm> w;
        if (receivable)
            w = test::shownWindow<TReceivableDetailForm>();
        else
            w = test::shownWindow<TPayableDetailForm>();
        w->showPartner(QStringLiteral("007"), QString(), begin, end);
        QCOMPARE(sink.texts, QStringList());
        // The five rows are the opening row, A3, A4, A5 and the closing row.
        QCOMPARE(w->ClientDataSetH->rowCount(), 5);
        QCOMPARE(w->ClientDataSetH->valueAt(0, QStringLiteral("BillTypeDesc")).toString(), QStringLiteral("期初余额"));
        QCOMPARE(w->ClientDataSetH->valueAt(1, QStringLiteral("BillCode")).toString(), QStringLiteral("A3"));
        QCOMPARE(w->ClientDataSetH->valueAt(4, QStringLiteral("BillTypeDesc")).toString(), QStringLiteral("合计"));
        QCOMPARE(w->ClientDataSetH->valueAt(4, QStringLiteral("Balance")).toDouble(), 1950.0);
        if (receivable)
            QCOMPARE(w->windowTitle(), QStringLiteral("应收款明细帐[007]"));
        test::shot(w.get(), receivable ? QStringLiteral("receivable-detail") : QStringLiteral("payable-detail"));
    }

    // A period that ends before it begins is refused, not shown empty.
    void reversedPeriodRefused()
    {
        test::RecordingSink sink;
        auto w = test::shownWindow<TReceivableSumForm>();
        // The begin date is set later than the end, so the query must answer with the refusal
        // message.
        w->DateTimePicker_Begin->setDate(QDate(2026, 12, 31));
        w->DateTimePicker_End->setDate(QDate(2026, 12, 1));
        w->Action_Query->trigger();
        QCOMPARE(sink.last(), QStringLiteral("终止日期不能早于起始日期！"));
    }

    // Receipt numbers: year and month of the day, a sequence per year, and
    // two clients taking numbers at once never share one.
    void numbering()
    {
        // The second number follows the first although its month differs, because the sequence
        // runs per year and the month only enters the code.
        const QString a = nextSettleCode(m.db(), receivables(), QDate(2005, 3, 5));
        const QString b = nextSettleCode(m.db(), receivables(), QDate(2005, 4, 1));
        QCOMPARE(a, QStringLiteral("AC-2005-03-00001"));
        QCOMPARE(b, QStringLiteral("AC-2005-04-00002"));
        // a new year starts again; payments count on their own
        QCOMPARE(nextSettleCode(m.db(), receivables(), QDate(2006, 1, 2)), QStringLiteral("AC-2006-01-00001"));
        QCOMPARE(nextSettleCode(m.db(), payables(), QDate(2005, 4, 1)), QStringLiteral("AC-2005-04-00001"));

        // Each thread opens its own Database from the fixture's connection info rather than
        // sharing m.db().
        const db::ConnectionInfo info = m.testDb->info();
        // One slot per thread, indexed by i, for the codes it took and for an error text.
        QList<QStringList> taken(2);
        QStringList errors(2);
        auto client = [&](int i) {
            try {
                db::Database db(info);
                // Each client takes 25 numbers, 50 in all, and writes each code as a header before
                // taking the next.
                for (int n = 0; n < 25; ++n) {
                    const QString code = nextSettleCode(db, receivables(), kToday);
                    db.exec(QStringLiteral("INSERT INTO TReceivableH (BillCode, BillDate, CompanyCode) VALUES (?, ?, 'C1')"),
                            {code, kToday});
                    taken[i] << code;
                }
            } catch (const std::exception &e) {
                errors[i] = QString::fromUtf8(e.what());
            }
        };
        std::thread t1(client, 0), t2(client, 1);
        t1.join();
        t2.join();
        QCOMPARE(errors, (QStringList{QString(), QString()}));
        const QStringList all = taken[0] + taken[1];
        // Fifty distinct codes from fifty taken: no number was handed to both clients.
        QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 50);
        // All fifty headers were written under kToday's year and month.
        QCOMPARE(m.rows(QStringLiteral("TReceivableH"), QStringLiteral("BillCode LIKE 'AC-2026-12-%'")), 50);
    }

    // A receipt takes two orders, marked when it is saved and offered again
    // once it is deleted; a selection that replaces them frees them at once.
    void receiptTakesOrdersAndGivesThemBack()
    {
        order(QStringLiteral("SO-1"), QStringLiteral("C1"), 100, 10);
        order(QStringLiteral("SO-2"), QStringLiteral("C1"), 50, 4);
        order(QStringLiteral("SO-3"), QStringLiteral("C1"), 10, 1);
        // SO-9 belongs to C2, so it is never offered to C1.
        order(QStringLiteral("SO-9"), QStringLiteral("C2"), 10, 1);
        test::RecordingSink sink;
        auto f = openReceipt();
        // nothing begun yet: nothing to save, and the clerk is told why
        QVERIFY(!f->save());
        QCOMPARE(sink.last(), QStringLiteral("请先按“新增”开始一张单据！"));
        QCOMPARE(m.rows(QStringLiteral("TReceivableH")), 0);
        f->Action_Insert->trigger();
        const QString code = f->Edit_BillCode->text();
        QVERIFY(code.startsWith(QStringLiteral("AC-")));
        // no partner yet: F6 asks for one
        f->selectBills();
        QCOMPARE(sink.last(), QStringLiteral("请选择来往单位！"));
        choosePartner(*f, QStringLiteral("C1"));
        QCOMPARE(offered(QStringLiteral("C1")), (QStringList{"SO-1", "SO-2", "SO-3"}));
        // The first two offered, SO-1 and SO-2, read with the receipt's own code.
        QList<SourceBill> two = openSourceBills(m.db(), receivables(), QStringLiteral("C1"), code).mid(0, 2);
        f->takeBills(two);
        QCOMPARE(f->ClientDataSetD->rowCount(), 2);
        // SO-1's money is its 100 pieces at 10.
        QCOMPARE(f->ClientDataSetD->valueAt(0, QStringLiteral("BillMoney")).toDouble(), 1000.0);
        // not marked until saved
        QCOMPARE(gathering(QStringLiteral("SO-1")), 0);
        QVERIFY2(f->save(), qPrintable(sink.texts.join(QLatin1Char('|'))));
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(gathering(QStringLiteral("SO-1")), 1);
        QCOMPARE(gathering(QStringLiteral("SO-2")), 1);
        QCOMPARE(offered(QStringLiteral("C1")), QStringList{"SO-3"});
        // its own orders stay on offer to the receipt itself
        QCOMPARE(offered(QStringLiteral("C1"), code), (QStringList{"SO-1", "SO-2", "SO-3"}));
        // Once its lines are saved, the receipt's partner can no longer be changed.
        QVERIFY(!f->ComboBox_CompanyCode->isEnabled());

        // replaced by another selection: the two come free with the save
        f->takeBills(openSourceBills(m.db(), receivables(), QStringLiteral("C1"), code).mid(2, 1));
        QVERIFY2(f->save(), qPrintable(sink.texts.join(QLatin1Char('|'))));
        // The second save replaced the two detail lines with SO-3's single line.
        QCOMPARE(m.rows(QStringLiteral("TReceivableD"), QStringLiteral("BillCode = ?"), {code}), 1);
        // SO-1 and SO-2 are free again, while SO-3 is now held.
        QCOMPARE(offered(QStringLiteral("C1")), (QStringList{"SO-1", "SO-2"}));

        // deleted: every order it held is offered again
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        QCOMPARE(sink.last(), QStringLiteral("记录成功删除！"));
        QCOMPARE(m.rows(QStringLiteral("TReceivableH")), 0);
        QCOMPARE(m.rows(QStringLiteral("TReceivableD")), 0);
        QCOMPARE(offered(QStringLiteral("C1")), (QStringList{"SO-1", "SO-2", "SO-3"}));
    }

    // Another client takes one of the orders first: the save fails whole,
    // so the other order is not lost to a receipt that was never written.
    void failedSaveMarksNothing()
    {
        order(QStringLiteral("SO-1"), QStringLiteral("C1"), 100, 10);
        order(QStringLiteral("SO-2"), QStringLiteral("C1"), 50, 4);
        test::RecordingSink sink;
        auto f = openReceipt();
        f->Action_Insert->trigger();
        choosePartner(*f, QStringLiteral("C1"));
        // Takes both of C1's open orders, SO-1 and SO-2.
        f->takeBills(openSourceBills(m.db(), receivables(), QStringLiteral("C1"), f->Edit_BillCode->text()));
        {
            // Another receipt claims SO-2 and commits before this window saves.
            db::Transaction t(m.db());
            m.db().exec(QStringLiteral("INSERT INTO TReceivableH (BillCode, BillDate, CompanyCode) VALUES ('AC-OTHER', ?, 'C1')"), {kToday});
            writeSettleLines(m.db(), receivables(), QStringLiteral("AC-OTHER"), {SettleLine{QStringLiteral("SO-2"), kToday, 200, 0, 200, 200}});
            t.commit();
        }
        // The save fails on the order taken elsewhere. No header is written and SO-1 stays
        // unmarked, so the save is all or nothing.
        QVERIFY(!f->save());
        QVERIFY(sink.texts.last().startsWith(QStringLiteral("保存失败！")));
        QCOMPARE(m.rows(QStringLiteral("TReceivableH"), QStringLiteral("BillCode = ?"), {f->Edit_BillCode->text()}), 0);
        QCOMPARE(gathering(QStringLiteral("SO-1")), 0);
        // what was taken stays on the screen for another try
        QCOMPARE(f->ClientDataSetD->rowCount(), 2);
        // The window still counts as modified, so the clerk can try again without picking the
        // orders anew.
        QVERIFY(f->isModified());
    }

    // 自动收款: what is still open after what other receipts settled.
    void autoSettle_data()
    {
        QTest::addColumn<double>("elsewhere");   // settled of SO-1 by another receipt
        QTest::addColumn<QList<double>>("notFoot");
        QTest::addColumn<double>("total");
        // The open amount is the money less what other receipts settled: SO-1's 1000 less 300
        // leaves 700, and SO-2's 200 stays, a total of 900 instead of 1200.
        QTest::newRow("nothing settled before") << 0.0 << QList<double>{1000, 200} << 1200.0;
        QTest::newRow("part settled elsewhere") << 300.0 << QList<double>{700, 200} << 900.0;
    }
    void autoSettle()
    {
        QFETCH(double, elsewhere);
        QFETCH(QList<double>, notFoot);
        QFETCH(double, total);
        order(QStringLiteral("SO-1"), QStringLiteral("C1"), 100, 10);
        order(QStringLiteral("SO-2"), QStringLiteral("C1"), 50, 4);
        if (elsewhere > 0) {
            // Another receipt's saved line settles part of SO-1; that receipt's header is never
            // approved.
            m.db().exec(QStringLiteral("INSERT INTO TReceivableH (BillCode, BillDate, CompanyCode) VALUES ('AC-OLD', ?, 'C1')"), {kToday});
            m.db().exec(QStringLiteral("INSERT INTO TReceivableD (BillCode, ItemCode, BillMoney, Gathering) VALUES ('AC-OLD', 'SO-1', 1000, ?)"),
                        {elsewhere});
        }
        test::RecordingSink sink;
        auto f = openReceipt();
        f->Action_Insert->trigger();
        choosePartner(*f, QStringLiteral("C1"));
        QList<SourceBill> bills;
        // The bills are built here rather than read from openSourceBills, so the amount settled
        // elsewhere has to be found by the auto sum itself.
        for (const QString &c : {QStringLiteral("SO-1"), QStringLiteral("SO-2")})
            bills << SourceBill{c, QDate(2026, 11, 2), c == QLatin1String("SO-1") ? 1000.0 : 200.0, 0};
        f->takeBills(bills);
        // The auto sum sets each line's gathering to its open amount and fills both totals.
        f->bt_AutoSum->click();
        const QList<SettleLine> l = f->lines();
        QCOMPARE(l.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(l[i].notFoot, notFoot[i]);
            QCOMPARE(l[i].gathering, notFoot[i]);
        }
        // Only SO-1 was settled elsewhere.
        QCOMPARE(l[0].alreadyFoot, elsewhere);
        QCOMPARE(f->Edit_SettleAmount->value(), total);
        QCOMPARE(f->Edit_PaiclSum->value(), total);
        // left unsaved: closing is refused until it is saved
        f->close();
        QCOMPARE(sink.last(), QStringLiteral("数据已被更改，请先保存数据！"));
        // The refused close leaves the window shown.
        QVERIFY(f->isVisible());
    }

    // Approval posts the receipt to the customer's account; un-approving
    // takes it back and records who did it; an approved bill is not deleted.
    void approvalPostsTheLedger()
    {
        order(QStringLiteral("SO-1"), QStringLiteral("C1"), 100, 10);
        test::RecordingSink sink;
        auto f = openReceipt();
        f->Action_Insert->trigger();
        const QString code = f->Edit_BillCode->text();
        choosePartner(*f, QStringLiteral("C1"));
        f->takeBills(openSourceBills(m.db(), receivables(), QStringLiteral("C1"), code));
        // Fills the gathering, so the receipt has 1000 to post.
        f->autoSum();
        QVERIFY2(f->save(), qPrintable(sink.texts.join(QLatin1Char('|'))));
        // Approving the saved receipt flips the button to un-approve and disables delete.
        f->bt_Checked->click();
        QVERIFY(f->isApproved());
        QCOMPARE(f->bt_Checked->text(), QStringLiteral("反审核(&O)"));
        QVERIFY(!f->Action_Delete->isEnabled());
        // Posting writes a ledger row of type 3 that carries the 1000 as paid.
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT PaidAmount FROM TReceivableDetail WHERE BillType = '3' AND BillCode = ?"), {code})
                     .toDouble(),
                 1000.0);
        db::DataSet book;
        // The day's book shows the receipt as a 1000 decrease of the customer's receivable.
        receivableSum(m.db(), kToday, kToday, book);
        QCOMPARE(book.value(QStringLiteral("DecReceivableAmount")).toDouble(), 1000.0);
        // a second approval from a stale window posts nothing twice
        QVERIFY_THROWS_EXCEPTION(db::DbError, setSettlementApproved(m.db(), receivables(), code, true, QStringLiteral("U1"), kToday));
        // An approved receipt cannot be deleted.
        QVERIFY_THROWS_EXCEPTION(db::DbError, deleteSettlement(m.db(), receivables(), code));

        // Un-approving as U2 records U2 in Auditing and removes the posted ledger row.
        setSettlementApproved(m.db(), receivables(), code, false, QStringLiteral("U2"), kToday);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT Auditing FROM TReceivableH WHERE BillCode = ?"), {code}).toString(),
                 QStringLiteral("U2"));
        QCOMPARE(m.rows(QStringLiteral("TReceivableDetail")), 0);
    }

    // A receipt of nothing is not posted.
    void zeroReceiptNotApproved()
    {
        m.db().exec(QStringLiteral("INSERT INTO TPayableH (BillCode, BillDate, CompanyCode) VALUES ('AC-0', ?, 'C1')"), {kToday});
        // AC-0 has no lines, so approving it throws and the header stays unapproved.
        QVERIFY_THROWS_EXCEPTION(db::DbError, setSettlementApproved(m.db(), payables(), QStringLiteral("AC-0"), true, QString(), kToday));
        QCOMPARE(m.count(QStringLiteral("SELECT CheckedYN FROM TPayableH")), 0);
    }

    // Payments offer the supplier's purchase bills that are not paid in full.
    void paymentOffersOpenPurchaseBills()
    {
        // Supplier C2 has two purchase bills and a return of -50 in the payables ledger.
        insertLedger(payables(), QStringLiteral("C2"),
                     {{"1", "SL-1", "2026-11-20", 0, 500, 0}, {"1", "SL-2", "2026-11-21", 0, 300, 0}, {"2", "SR-1", "2026-11-22", 0, -50, 0}});
        m.db().exec(QStringLiteral("INSERT INTO TPayableH (BillCode, BillDate, CompanyCode) VALUES ('AC-P', ?, 'C2')"), {kToday});
        // AC-P settles SL-1 in full and 100 of SL-2's 300.
        m.db().exec(QStringLiteral("INSERT INTO TPayableD (BillCode, ItemCode, BillMoney, Gathering) VALUES ('AC-P', 'SL-1', 500, 500),"
                                   " ('AC-P', 'SL-2', 300, 100)"));
        QStringList codes;
        QList<double> settled;
        for (const SourceBill &b : openSourceBills(m.db(), payables(), QStringLiteral("C2"), QStringLiteral("AC-NEW"))) {
            codes << b.code;
            settled << b.settled;
        }
        // SL-1 is gone because it is paid in full; SL-2 is offered with 100 settled, and the
        // return SR-1 with none.
        QCOMPARE(codes, (QStringList{"SL-2", "SR-1"}));
        QCOMPARE(settled, (QList<double>{100, 0}));
        // no sale orders are marked by payments
        QCOMPARE(openSourceBills(m.db(), payables(), QStringLiteral("C2"), QStringLiteral("AC-P")).size(), 3);
    }
};

// Builds main for this test class; the moc include below supplies its Q_OBJECT code.
QTEST_MAIN(TstAccounts)
#include "tst_accounts.moc"
