/*
 * Drives the production client's piece-work registration windows (by ticket, manual and time
 * work), its cut-bed window and its work summaries against a real test database, checking the rows
 * they store and the messages they show. A FormFixture holds the connection and opens windows.
 * initTestCase seeds work classes, employees, a style, two orders with their processes and two cut
 * beds; that data persists across tests, while init empties the piece-work and time-work tables
 * before each one. Helpers open a ticket window for an employee, type one order line, store a
 * ticket directly, or open a summary window over a fixed three-day range. Tests that change seeded
 * data restore it before they end, because later tests read the same rows.
 */
#include "codelist.h"
#include "cutbed.h"
#include "db/error.h"
#include "db/procedures.h"
#include "db/query.h"
#include "formfixture.h"
#include "piecework.h"
#include "production.h"
#include "recordingsink.h"
#include "scaninput.h"
#include "sizecolumns.h"
#include "typing.h"
#include "worksums.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTabWidget>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::production;
using namespace qorvan::test;

namespace {

// A scanner types a whole code and its Enter in one burst.
void postScan(QWidget *box, const QString &code)
{
    // Each character becomes a KeyPress whose key is Key_0 plus the character's offset from '0',
    // so only digit codes are sent here. Posting queues the events instead of delivering them at
    // once, so the event loop hands them to the box as one burst, as a scanner would.
    for (QChar c : code)
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c)));
    // The trailing Return ends the code the way a scanner's Enter does. Qt takes ownership of
    // every posted event.
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")));
}

} // namespace

// Qt Test runs the private slots in declaration order between initTestCase and cleanupTestCase and
// calls init before each one. The seeded master data is therefore shared by all tests, and only
// the two work tables are reset between them.
class TstPieceWork : public QObject {
    Q_OBJECT
    test::FormFixture m;
    // Short forwarders to the fixture's connection and to its helper that reads a single number
    // from a query; the tests use both throughout.
    db::Database &db() { return m.db(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return m.count(sql, binds); }

    // A registration window on 13 December with the employee's rows open.
    template <class F = TMfrPieceWorkRegByTicketForm> std::unique_ptr<F> ticketWindow(const QString &employee)
    {
        // The date is set before the employee is typed, so employeeEntered lists that employee's
        // rows for the 13th. The caller owns the window, and it is destroyed when the returned
        // pointer goes out of scope.
        auto f = showWindow<F>();
        f->Date_Register->setDate(QDate(2026, 12, 13));
        typeCode(f->Edit_EmployeeCode, employee);
        f->employeeEntered();
        return f;
    }
    // Order, process (and price) typed, then Enter in 登记数量.
    static bool enterWork(TMfrTypedWorkForm *f, const QString &bill, const QString &process, const QString &qty,
                          const QString &price = {})
    {
        f->Edit_BillCode->setText(bill);
        f->Edit_ProcessCode->setText(process);
        // Only forms that have a price box get a price. The manual test instead takes its prices
        // from the order's process rows.
        if (f->Edit_UnitPrice)
            f->Edit_UnitPrice->setText(price);
        f->Edit_Qty->setText(qty);
        // The tests expect true when the line is accepted and false when it is refused, as with a
        // negative quantity or a time-work line without a price.
        return RunGuarded([f] { f->quantityEntered(); });
    }
    void storeTicket(const QString &sys, const QString &process, const QString &employee = QStringLiteral("E2"))
    {
        // Stores a ticket row directly, as if another workstation had saved it. The 'X-' item code
        // built from bundle and process keeps each such row distinct. The row has quantity 20 at
        // 0.5 under W2 on the 12th, the day before the ticket window's date.
        db().exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, BillCode, StyleCode, OriginalQty,"
                                 " ReceiveQty, UnitPrice, EmployeeCode, WorkClassCode, RegisterDate)"
                                 " VALUES (?, ?, ?, 'M1', 'STA', 20, 20, 0.5, ?, 'W2', '2026-12-12')"),
                  {QStringLiteral("X-") + sys + process, sys, process, employee});
    }

    // The rows the sums are checked against, by hand:
    //   E1 (registered under W1): M1/001 10 @ 0.5 and 30 @ 1.0 on 12-01 .. 12-03,
    //      time work M1/009 2 @ 4.0 twice, the same row (both paid)
    //   E2 (W2): M1/002 4 @ 1.25 on 12-03; 12-04 and 11-30 outside the range
    // E1 has since moved to W2: the sums show W1, under which the work was done.
    void sumsFixture()
    {
        // Worked sums over the 1st to the 3rd. E1 earns 10×0.5 + 30×1.0 = 35 by the piece, plus 2
        // × (2×4.0) = 16 by time, 51 in all. E2 earns only S3's 4×1.25 = 5. S2's '-1' bundle is a
        // manual row, the kind that may repeat.
        db().exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, BillCode, StyleCode, OriginalQty,"
                                 " ReceiveQty, UnitPrice, EmployeeCode, WorkClassCode, RegisterDate) VALUES"
                                 " ('S1', '000000101', '001', 'M1', 'STA', 20, 10, 0.5, 'E1', 'W1', '2026-12-01'),"
                                 " ('S2', '-1', '001', 'M1', 'STA', 30, 30, 1.0, 'E1', 'W1', '2026-12-03'),"
                                 " ('S3', '000000102', '002', 'M1', 'STA', 15, 4, 1.25, 'E2', 'W2', '2026-12-03'),"
                                 " ('S4', '000000101', '002', 'M1', 'STA', 20, 20, 1.25, 'E2', 'W2', '2026-12-04'),"
                                 " ('S5', '000000102', '001', 'M1', 'STA', 15, 15, 0.5, 'E2', 'W2', '2026-11-30')"));
        // The two time rows differ only in item code, so any summary that collapsed equal rows
        // would drop one and show 8 instead of 16.
        db().exec(QStringLiteral("INSERT INTO TMfrTimeWork (ItemCode, BillCode, StyleCode, ProcessCode, Qty, UnitPrice, EmployeeCode,"
                                 " WorkClassCode, RegisterDate) VALUES"
                                 " ('T1', 'M1', 'STA', '009', 2, 4.0, 'E1', 'W1', '2026-12-02'),"
                                 " ('T2', 'M1', 'STA', '009', 2, 4.0, 'E1', 'W1', '2026-12-02')"));
    }
    // The range is fixed to the 1st through the 3rd. The two filter boxes take code-list text
    // exactly as a user would type it, and the query runs at once, so any refusal reaches the sink
    // before the window is returned.
    template <class F> std::unique_ptr<F> sumWindow(const QString &workClasses = {}, const QString &employees = {})
    {
        auto f = showWindow<F>();
        f->Date_From->setDate(QDate(2026, 12, 1));
        f->Date_To->setDate(QDate(2026, 12, 3));
        f->Edit_WorkClass->setText(workClasses);
        f->Edit_Employee->setText(employees);
        f->Action_Query->trigger();
        return f;
    }


private slots:
    // Builds the shared master data once. Form registration and the size procedure run inside the
    // fixture's start, before any window is shown.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start([] {
            registerForms();
            registerStyleSizeProcedure();
        });
        // E3 points at work class WX, which has no row here. The employee list must still show E3.
        db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组'), ('W2', '缝制二组')"));
        // E3's work class was removed since
        db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES"
                                 " ('E1', '张三', 'W1'), ('E2', '李四', 'W2'), ('E3', '王五', 'WX')"));
        db().exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫')"));
        db().exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode) VALUES ('M1', 'STA'), ('M2', 'STA')"));
        // Each dozen price is twelve times the unit price, for example 12 × 0.5 = 6. Process 101
        // is M1's last process (IsEnd 1), and M2 has only process 001, so a 002 ticket on an M2
        // bundle is unknown.
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, IsEnd, IsNotPrint, DozenPrice, UnitPrice) VALUES"
                                 " ('M1', '001', 0, 1, 6, 0.5), ('M1', '002', 0, 0, 15, 1.25), ('M1', '101', 1, 0, 3.6, 0.3),"
                                 " ('M2', '001', 0, 0, 2.4, 0.2)"));
        // Bed B1 cuts for order M1 and B2 for M2, so a ticket's bundle selects both its order and
        // the process prices that apply.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('B1', 'M1', 'STA'), ('B2', 'M2', 'STA')"));
        // Bundles 000000101 (20 pieces) and 000000102 (15) belong to B1 and 000000201 (10) to B2.
        // These quantities come back as the ReceiveQty of scanned rows.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty) VALUES"
                                 " ('1', 'B1', '000000101', 1, 20), ('2', 'B1', '000000102', 2, 15), ('3', 'B2', '000000201', 1, 10)"));
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Only the work tables are emptied here. Any other table a test changes must be put back
        // by that test.
        db().exec(QStringLiteral("DELETE FROM TMfrPieceWork"));
        db().exec(QStringLiteral("DELETE FROM TMfrTimeWork"));
    }

    void ticketCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("process");
        QTest::addColumn<bool>("valid");
        // Trimmed and left-padded with zeros to twelve characters: "1200003" becomes
        // "000001200003". The first nine characters are the bundle and the next three the process.
        QTest::newRow("short, padded") << "1200003" << "000001200003" << "000001200" << "003" << true;
        QTest::newRow("twelve") << "000000101002" << "000000101002" << "000000101" << "002" << true;
        QTest::newRow("spaces trimmed") << " 101001 " << "000000101001" << "000000101" << "001" << true;
        // Longer than twelve: the code is kept unchanged and still split at nine and three
        // characters, but it is marked invalid.
        QTest::newRow("too long") << "0000001010011" << "0000001010011" << "000000101" << "001" << false;
        // Padding and splitting still happen for "10A001", but the letter makes the code invalid.
        QTest::newRow("letters") << "10A001" << "00000010A001" << "00000010A" << "001" << false;
    }
    void ticketCode()
    {
        QFETCH(QString, typed);
        QFETCH(QString, code);
        QFETCH(QString, bundle);
        QFETCH(QString, process);
        QFETCH(bool, valid);
        // ParseTicketCode returns the normalised code, its two parts and a validity flag in one
        // value, so all four can be compared in each row.
        const TicketCode t = ParseTicketCode(typed);
        QCOMPARE(t.code, code);
        QCOMPARE(t.sysBundleNo, bundle);
        QCOMPARE(t.processCode, process);
        QCOMPARE(t.valid, valid);
    }

    // One scan in the window, after what the table already holds.
    void scan_data()
    {
        QTest::addColumn<QString>("stored");     // "sys|process" saved before, by another employee; "" none
        QTest::addColumn<QStringList>("before"); // scanned earlier in this window
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("rows");           // rows listed afterwards
        QTest::addColumn<QString>("refused");    // text of the refusal, "" none
        QTest::addColumn<QString>("price");      // of the last row
        // A six-digit scan pads to 000000101002, the 1.25 process of M1.
        QTest::newRow("short code") << "" << QStringList{} << "101002" << 1 << "" << "1.25";
        QTest::newRow("unknown bundle") << "" << QStringList{} << "999999999001" << 0 << "工票条码999999999001不存在！" << "";
        // Bundle 000000201 belongs to M2, which has no process 002, so the code is reported as not
        // existing rather than as already registered.
        QTest::newRow("process not of the order") << "" << QStringList{} << "000000201002" << 0 << "工票条码000000201002不存在！" << "";
        // A row stored by E2 for the same bundle and process blocks E1's scan of it.
        QTest::newRow("saved by another") << "000000101|001" << QStringList{} << "000000101001" << 0
                                          << "工票条码000000101001已经被登记过！" << "";
        // Rescanning a ticket that is already listed finds the existing row instead of adding or
        // refusing one.
        QTest::newRow("already in the list") << "" << QStringList{"000000101001"} << "101001" << 1 << "" << "0.5";
        QTest::newRow("last process") << "" << QStringList{} << "000000101101" << 1 << "" << "0.3";
        // A manual row with bundle '-1' for process 001 does not block a ticket scan of that
        // process.
        QTest::newRow("manual row of that process") << "-1|001" << QStringList{} << "000000101001" << 1 << "" << "0.5";
        QTest::newRow("not a code") << "" << QStringList{} << "0000001010011" << 0 << "工票条码0000001010011不存在！" << "";
    }
    void scan()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, before);
        QFETCH(QString, code);
        QFETCH(int, rows);
        QFETCH(QString, refused);
        QFETCH(QString, price);
        RecordingSink sink;
        // The stored column packs bundle and process around a '|', split here into storeTicket's
        // two arguments.
        if (!stored.isEmpty())
            storeTicket(stored.section(QLatin1Char('|'), 0, 0), stored.section(QLatin1Char('|'), 1, 1));
        auto f = ticketWindow(QStringLiteral("E1"));
        // Earlier scans go through the same Scanner entry point as the checked one, so the
        // window's list already holds them.
        for (const QString &c : before)
            f->Scanner->submit(c);
        f->Scanner->submit(code);
        QCOMPARE(f->ClientDataSet_Work->rowCount(), rows);
        if (refused.isEmpty()) {
            QCOMPARE(f->List_Refused->count(), 0);
            QCOMPARE(f->ClientDataSet_Work->value(QStringLiteral("UnitPrice")).toDouble(), price.toDouble());
            // The work class comes from E1's employee record, W1, at the time of the scan.
            QCOMPARE(f->ClientDataSet_Work->value(QStringLiteral("WorkClassCode")).toString(), QStringLiteral("W1"));
            // the quantity of the bundle waits in 登记数量, the scan box keeps the focus
            QCOMPARE(f->Edit_Qty->text(), f->ClientDataSet_Work->value(QStringLiteral("ReceiveQty")).toString());
        } else {
            QCOMPARE(f->List_Refused->count(), 1);
            QVERIFY2(f->List_Refused->item(0)->text().endsWith(refused), qPrintable(f->List_Refused->item(0)->text()));
            QCOMPARE(f->Label_Notice->text(), refused);
        }
        QVERIFY(sink.texts.isEmpty());   // no box interrupts the scanner
        f->cancelRows();
    }

    // A scan before an employee is chosen is refused, visibly.
    void scanWithoutEmployee()
    {
        // No employee has been entered, so the scan has nothing to register against.
        auto f = showWindow<TMfrPieceWorkRegByTicketForm>();
        f->Scanner->submit(QStringLiteral("101001"));
        QCOMPARE(f->List_Refused->count(), 1);
        // The refusal line shows the padded code, not the six digits typed.
        QVERIFY(f->List_Refused->item(0)->text().contains(QStringLiteral("000000101001")));
    }

    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");   // -1: refused, ReceiveQty stays 20
        // The bundle scanned below holds 20 pieces, so any value from 0 through 20 is accepted and
        // anything else is refused.
        QTest::newRow("fewer") << "18" << 18;
        QTest::newRow("none") << "0" << 0;
        QTest::newRow("the bundle") << "20" << 20;
        QTest::newRow("more than the bundle") << "21" << -1;
        QTest::newRow("negative") << "-3" << -1;
        QTest::newRow("not a number") << "1x" << -1;
    }
    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        RecordingSink sink;
        auto f = ticketWindow(QStringLiteral("E1"));
        f->Scanner->submit(QStringLiteral("101001"));
        f->Edit_Qty->setText(typed);
        // The window must be active and the box focused for the Return key to reach it and for the
        // focus check after it to mean anything.
        QApplication::setActiveWindow(f.get());
        f->Edit_Qty->setFocus();
        QCOMPARE(QApplication::focusWidget(), f->Edit_Qty);
        QTest::keyClick(f->Edit_Qty, Qt::Key_Return);
        // a refused quantity stays in its box to be put right
        QCOMPARE(QApplication::focusWidget(), stored < 0 ? f->Edit_Qty : f->Edit_Ticket);
        // Refused rows keep the bundle's 20. The amount follows the quantity at 0.5 each, for
        // example 18 × 0.5 = 9.
        const int qty = stored < 0 ? 20 : stored;
        QCOMPARE(f->ClientDataSet_Work->value(QStringLiteral("ReceiveQty")).toInt(), qty);
        QCOMPARE(f->ClientDataSet_Work->value(QStringLiteral("Amount")).toDouble(), qty * 0.5);
        // A refused quantity shows exactly one message box; an accepted one shows none.
        QCOMPARE(sink.texts.size(), stored < 0 ? 1 : 0);
        // The save writes whatever quantity the row holds, so the database must agree with the
        // grid after a refusal too.
        f->Action_Save->trigger();
        QCOMPARE(count(QStringLiteral("SELECT ReceiveQty FROM TMfrPieceWork WHERE SysBundleNo = '000000101'")), qty);
    }

    // Saved rows: one block of item codes, the date without time, listed
    // again for the same employee and day.
    void saveAndListAgain()
    {
        // The inner block destroys the first window before the second one opens for the same
        // employee and day.
        RecordingSink sink;
        {
            auto f = ticketWindow(QStringLiteral("E1"));
            for (const char *c : {"101001", "101002", "102001"})
                f->Scanner->submit(QString::fromLatin1(c));
            f->Action_Save->trigger();
            // A successful save clears the employee and closes the row list, ready for the next
            // worker.
            QVERIFY(f->employee().isEmpty());
            QVERIFY(!f->ClientDataSet_Work->isOpen());
        }
        // Three rows are stored for the 13th, compared as a date value, so the register date is
        // stored without a time part.
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("RegisterDate = ? AND EmployeeCode = 'E1'"), {QDate(2026, 12, 13)}), 3);
        // All three item codes are distinct and none starts with '*'.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TMfrPieceWork WHERE ItemCode NOT LIKE '*%'")), 3);
        auto f = ticketWindow(QStringLiteral("E1"));
        // Reopening the same employee and day lists the saved rows again.
        QCOMPARE(f->ClientDataSet_Work->rowCount(), 3);
        // a saved ticket of the list is found in the list, not refused
        f->Scanner->submit(QStringLiteral("101002"));
        QCOMPARE(f->ClientDataSet_Work->rowCount(), 3);
        QCOMPARE(f->List_Refused->count(), 0);
        // The found row's quantity, 20 for bundle 101, waits in the quantity box just as after a
        // new scan.
        QCOMPARE(f->Edit_Qty->text(), QStringLiteral("20"));
    }

    void ticketIndex()
    {
        storeTicket(QStringLiteral("000000101"), QStringLiteral("001"));
        // A second row for the same bundle and process is rejected by the database even under
        // another employee.
        QVERIFY_THROWS_EXCEPTION(db::DbError, storeTicket(QStringLiteral("000000101"), QStringLiteral("001"), QStringLiteral("E1")));
        // manual rows may repeat
        db().exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, BillCode) VALUES"
                                 " ('H1', '-1', '001', 'M1'), ('H2', '-1', '001', 'M1')"));
        // Two '-1' rows for the same process are both accepted, so the database holds three rows.
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork")), 3);
    }

    // Two workstations scanned the same ticket; the other one saved first.
    void sameTicketOnTwoWorkstations()
    {
        RecordingSink sink;
        auto f = ticketWindow(QStringLiteral("E1"));
        for (const char *c : {"101001", "101002", "102001"})
            f->Scanner->submit(QString::fromLatin1(c));
        // Until the other window saves, the ticket is free, so E1's own list accepted it without a
        // refusal.
        QVERIFY(!TicketRegistered(db(), QStringLiteral("000000101"), QStringLiteral("002")));
        auto other = ticketWindow(QStringLiteral("E2"));
        other->Scanner->submit(QStringLiteral("101002"));
        other->Action_Save->trigger();
        f->Action_Save->trigger();
        // The losing save reports the ticket by its full code.
        QCOMPARE(sink.last(), QStringLiteral("工票条码000000101002已经被登记过！"));
        // Exactly one stored row exists for the contested ticket, and it belongs to E2, the first
        // to save.
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("SysBundleNo = '000000101' AND ProcessCode = '002'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrPieceWork WHERE SysBundleNo = '000000101' AND ProcessCode = '002'"
                                      " AND EmployeeCode = 'E2'")),
                 1);
        // the other rows of the loser are stored
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("EmployeeCode = 'E1'")), 2);
    }

    // The other workstation's save lands between this one's check and its
    // insert: the unique index refuses ours, the save tries again without
    // that ticket, and the ticket stays registered once.
    void sameTicketRace()
    {
        RecordingSink sink;
        auto f = ticketWindow(QStringLiteral("E1"));
        for (const char *c : {"101001", "101002"})
            f->Scanner->submit(QString::fromLatin1(c));
        // The semaphore lets this thread wait until the other connection has inserted its row.
        // That transaction stays uncommitted for 400 ms while this window saves.
        QSemaphore inserted;
        const db::ConnectionInfo info = m.testDb->info();
        // The worker opens its own Database from the connection info, because its transaction must
        // be separate from the window's connection.
        QThread *other = QThread::create([&inserted, info] {
            db::Database conn(info);
            conn.begin();
            conn.exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, EmployeeCode, RegisterDate)"
                                     " VALUES ('OTHER', '000000101', '002', 'E2', '2026-12-13')"));
            inserted.release();
            QThread::msleep(400);
            conn.commit();
        });
        other->start();
        // Save starts only after the competing row exists but is not yet committed.
        inserted.acquire();
        f->Action_Save->trigger();
        // The thread is joined before the checks, so its commit has happened by then, and it is
        // deleted afterwards.
        other->wait();
        delete other;
        QCOMPARE(sink.last(), QStringLiteral("工票条码000000101002已经被登记过！"));
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("SysBundleNo = '000000101' AND ProcessCode = '002'")), 1);
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("ItemCode = 'OTHER'")), 1);
        // Only bundle 101 process 001 is left for E1; the contested ticket was dropped and the
        // rest saved.
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("EmployeeCode = 'E1'")), 1);
    }

    // Rows are written in ticket order whatever the scanning order, so that
    // two saves meeting on tickets wait for each other instead of
    // deadlocking; their numbers, taken in writing order, show it.
    void writtenInTicketOrder()
    {
        RecordingSink sink;
        auto f = ticketWindow(QStringLiteral("E1"));
        // Scanned out of order, and 201001 is an M2 ticket, so the written order cannot follow the
        // scan order.
        for (const char *c : {"102001", "101002", "201001", "101001"})
            f->Scanner->submit(QString::fromLatin1(c));
        f->Action_Save->trigger();
        QVERIFY2(sink.texts.isEmpty(), qPrintable(sink.texts.join(QLatin1Char('|'))));
        db::Query q(db());
        // Rows are read back in ticket order. Item codes are read as numbers and must rise along
        // that order, which they do only if rows were numbered in the order they were written.
        q.exec(QStringLiteral("SELECT ItemCode, SysBundleNo, ProcessCode, ReceiveQty FROM TMfrPieceWork WHERE EmployeeCode = 'E1'"
                              " ORDER BY SysBundleNo, ProcessCode"));
        QStringList tickets;
        qint64 last = 0;
        while (q.next()) {
            tickets << q.value(1).toString() + q.value(2).toString() + QLatin1Char('/') + q.value(3).toString();
            // Each item code must be greater than the previous one; the joined list so far is
            // printed on failure.
            QVERIFY2(q.value(0).toLongLong() > last, qPrintable(tickets.join(QLatin1Char(' '))));
            last = q.value(0).toLongLong();
        }
        // each row kept its own values through the reordering
        QCOMPARE(tickets, QStringList({"000000101001/20", "000000101002/20", "000000102001/15", "000000201001/10"}));
        QCOMPARE(f->ClientDataSet_Work->isOpen(), false);
    }

    // While one workstation writes its rows, another takes a number of the
    // same counter without waiting for that save to end.
    void counterFreeWhileRowsAreWritten()
    {
        // The check needs a second writer to run while the first transaction is open, which only
        // PostgreSQL allows here.
        if (db().info().engine != db::Engine::PostgreSQL)
            QSKIP("SQLite has one writer at a time: there every save waits for the others anyway");
        struct Probe : TMfrPieceWorkRegByTicketForm {
            db::ConnectionInfo info;
            QString failure;
            int taken = 0;
            // Runs the normal writing step and then, with the save's transaction still open, takes
            // a number from the same counter on a second connection.
            void writeRows() override
            {
                TMfrPieceWorkRegByTicketForm::writeRows();   // the rows written, the transaction still open
                try {
                    db::Database other(info);
                    // With a 300 ms lock timeout, a counter still locked by the open save makes
                    // nextSerial fail quickly. failure records the error instead of blocking the
                    // test.
                    other.exec(QStringLiteral("SET lock_timeout = '300ms'"));
                    db::nextSerial(other, QStringLiteral("TMfrPieceWorkItemCode"));
                    ++taken;
                } catch (const db::DbError &e) {
                    failure = e.text();
                }
            }
        };
        RecordingSink sink;
        auto f = ticketWindow<Probe>(QStringLiteral("E1"));
        f->info = m.testDb->info();
        for (const char *c : {"101001", "102001"})
            f->Scanner->submit(QString::fromLatin1(c));
        f->Action_Save->trigger();
        QVERIFY2(f->failure.isEmpty(), qPrintable(f->failure));
        // Exactly one number was taken, and the save itself still stored both rows without a
        // message.
        QCOMPARE(f->taken, 1);
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("EmployeeCode = 'E1'")), 2);
        QVERIFY(sink.texts.isEmpty());
    }

    // Switching the employee or the day with unsaved rows asks first.
    void switchingAsks_data()
    {
        QTest::addColumn<bool>("byDate");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");   // employee shown afterwards
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("listed");      // rows listed afterwards (-1: list closed)
        // Cancel keeps everything as it was. No switches and drops the unsaved rows. Yes saves
        // both rows first and then switches.
        QTest::newRow("employee, cancel") << false << int(QMessageBox::Cancel) << "E1" << 0 << 2;
        QTest::newRow("employee, no") << false << int(QMessageBox::No) << "E2" << 0 << 0;
        QTest::newRow("employee, yes") << false << int(QMessageBox::Yes) << "E2" << 2 << 0;
        QTest::newRow("date, yes") << true << int(QMessageBox::Yes) << "E1" << 2 << 0;
        QTest::newRow("date, cancel") << true << int(QMessageBox::Cancel) << "E1" << 0 << 2;
        QTest::newRow("date, no") << true << int(QMessageBox::No) << "E1" << 0 << 0;
    }
    void switchingAsks()
    {
        QFETCH(bool, byDate);
        QFETCH(int, answer);
        QFETCH(QString, shown);
        QFETCH(int, saved);
        QFETCH(int, listed);
        RecordingSink sink;
        auto f = ticketWindow(QStringLiteral("E1"));
        f->Scanner->submit(QStringLiteral("101001"));
        f->Scanner->submit(QStringLiteral("102001"));
        // The queued answer is consumed by the single question the switch asks.
        sink.answers.enqueue(QMessageBox::StandardButton(answer));
        if (byDate) {
            f->Date_Register->setDate(QDate(2026, 12, 12));
            // A cancelled date change puts the 13th back in the date box.
            QCOMPARE(f->Date_Register->date(), answer == QMessageBox::Cancel ? QDate(2026, 12, 13) : QDate(2026, 12, 12));
        } else {
            // Searching by part of a name selects E2, which counts as switching employee.
            f->Edit_Search->setText(QStringLiteral("李"));   // by name: E2
        }
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(sink.texts[0].contains(QStringLiteral("尚未保存")));
        QCOMPARE(f->employee(), shown);
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork")), saved);
        // After No or Yes the new employee or day has no rows yet, so the open list is empty.
        QCOMPARE(f->ClientDataSet_Work->isOpen() ? f->ClientDataSet_Work->rowCount() : -1, listed);
        // The employee query's current row follows the selection.
        if (!shown.isEmpty())
            QCOMPARE(f->Query_Employee->value(QStringLiteral("EmployeeCode")).toString(), shown);
    }

    void employeeList()
    {
        RecordingSink sink;
        auto f = showWindow<TMfrPieceWorkRegByTicketForm>();
        // E3 is listed although its work class has no row.
        QCOMPARE(column(*f->Query_Employee, QStringLiteral("EmployeeCode")), (QStringList{"E1", "E2", "E3"}));
        typeCode(f->Edit_EmployeeCode, QStringLiteral("E9"));
        f->employeeEntered();
        // An unknown code is reported by its code and leaves no employee selected.
        QCOMPARE(sink.last(), QStringLiteral("员工编号E9不存在！"));
        QVERIFY(f->employee().isEmpty());
        // search: code first, then name, then work class
        f->Edit_Search->setText(QStringLiteral("缝制二"));
        QCOMPARE(f->employee(), QStringLiteral("E2"));
        f->Edit_Search->setText(QStringLiteral("王"));
        QCOMPARE(f->employee(), QStringLiteral("E3"));
    }

    void manualAndTimeWork()
    {
        RecordingSink sink;
        {
            auto f = ticketWindow<TMfrPieceWorkRegByManualForm>(QStringLiteral("E1"));
            // The 1.25 price comes from M1's process 002; the manual form takes no typed price.
            QVERIFY(enterWork(f.get(), QStringLiteral("M1"), QStringLiteral("002"), QStringLiteral("7")));
            // an order without that process pays 0, and a quote in a code is just a character
            f->Edit_StyleCode->clear();
            // Clearing the style first means the style cannot come from the previous line. The
            // quoted text is matched as a whole bill code, finds no order and gets price 0, yet
            // the line is still added.
            QVERIFY(enterWork(f.get(), QStringLiteral("M1' Or '1'='1"), QStringLiteral("001"), QStringLiteral("3")));
            QCOMPARE(column(*f->ClientDataSet_Work, QStringLiteral("UnitPrice")).size(), 2);
            QCOMPARE(f->ClientDataSet_Work->valueAt(0, QStringLiteral("UnitPrice")).toDouble(), 1.25);
            QCOMPARE(f->ClientDataSet_Work->valueAt(1, QStringLiteral("UnitPrice")).toDouble(), 0.0);
            QCOMPARE(f->Edit_ProcessCode->maxLength(), 3);
            // A negative quantity is refused and adds no row.
            QVERIFY(!enterWork(f.get(), QStringLiteral("M1"), QStringLiteral("001"), QStringLiteral("-2")));
            QCOMPARE(f->ClientDataSet_Work->rowCount(), 2);
            f->Action_Save->trigger();
        }
        // Both manual rows carry bundle '-1'. Only the M1 line found its order's style STA.
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("SysBundleNo = '-1' AND StyleCode = 'STA'")), 1);
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("SysBundleNo = '-1'")), 2);
        {
            auto f = ticketWindow<TMfrTimeWorkRegForm>(QStringLiteral("E2"));
            // Time work needs a typed price; without it the line is refused.
            QVERIFY(!enterWork(f.get(), QStringLiteral("M2"), QStringLiteral("009"), QStringLiteral("8")));   // no price
            // 8 × 0.75 = 6.
            QVERIFY(enterWork(f.get(), QStringLiteral("M2"), QStringLiteral("009"), QStringLiteral("8"), QStringLiteral("0.75")));
            QCOMPARE(f->ClientDataSet_Work->value(QStringLiteral("Amount")).toDouble(), 6.0);
            f->Action_Save->trigger();
        }
        // The view VMfrWork includes time work. E2 has no piece work after init, so its sum is
        // just this 6.
        QCOMPARE(db().scalar(QStringLiteral("SELECT SUM(Qty * UnitPrice) FROM VMfrWork WHERE EmployeeCode = 'E2'")).toDouble(), 6.0);
    }

    // Once a bed's bundles carry registered work, the bed keeps them.
    void bedWithWorkIsKept()
    {
        RecordingSink sink;
        // Bundle 000000101 of bed B1 now carries registered work.
        storeTicket(QStringLiteral("000000101"), QStringLiteral("001"));
        // B9 belongs to M2 and has no bundles, hence no work.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode) VALUES ('B9', 'M2')"));
        auto f = showWindow<TMfrCutBedForm>();
        typeCode(f->Edit_BillCode, QStringLiteral("B1"));
        QCOMPARE(f->ClientDataSet_Detail->rowCount(), 2);
        // Regenerating would replace the bundles, so it is refused with a message, and both bundle
        // numbers stay.
        f->BitBtn_GenerateDetail->click();
        QVERIFY2(sink.last().contains(QStringLiteral("已有计件登记")), qPrintable(sink.last()));
        QCOMPARE(column(*f->ClientDataSet_Detail, QStringLiteral("SysBundleNo")), (QStringList{"000000101", "000000102"}));
        f->Action_Delete->trigger();
        // The delete adds one message, the refusal, and uses no queued answer, so no question was
        // asked.
        QCOMPARE(sink.texts.size(), 2);   // refused before asking
        QVERIFY2(sink.last().contains(QStringLiteral("已有计件登记")), qPrintable(sink.last()));
        QCOMPARE(m.rows(QStringLiteral("TMfrCutBedDetail"), QStringLiteral("BillCode = 'B1'")), 2);
        // a bed without registered work is deleted as before
        typeCode(f->Edit_BillCode, QStringLiteral("B9"));
        // Yes answers the delete confirmation for B9.
        sink.answers.enqueue(QMessageBox::Yes);
        f->Action_Delete->trigger();
        QCOMPARE(m.rows(QStringLiteral("TMfrCutBed"), QStringLiteral("BillCode = 'B9'")), 0);
    }

    // 500 codes at scanner speed through key events, while the grid's
    // repaint runs an event loop: each registered once or refused.
    void scanStorm()
    {
        RecordingSink sink;
        // A fresh bed on M1 supplies 250 bundles, so prices and processes come from M1.
        db().exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode) VALUES ('BS', 'M1')"));
        {
            db::Transaction t(db());
            // Bundles 000300000 to 000300249 are written in one transaction with item codes S0 to
            // S249, bundle numbers 1 to 250 and 10 pieces each.
            for (int i = 0; i < 250; ++i)
                db().exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty) VALUES (?, 'BS', ?, ?, 10)"),
                          {QStringLiteral("S%1").arg(i), QStringLiteral("%1").arg(300000 + i, 9, 10, QLatin1Char('0')), i + 1});
            t.commit();
        }
        // Ticket 000300007001 is already E2's, so every scan of it must be refused.
        storeTicket(QStringLiteral("000300007"), QStringLiteral("001"));
        QStringList codes;
        // A fixed seed gives the same code sequence on every run.
        auto gen = QRandomGenerator(21);
        for (int i = 0; i < 500; ++i) {
            // One code in 25 is unknown (i = 24, 49, ...); the unknown test runs first, so i = 49
            // is unknown rather than a rescan. Of the rest, one in ten repeats an earlier code,
            // which can itself be unknown or refused. The others map i to bundle 300000 + i/2,
            // process 001 when i is even and 002 when odd: i = 7 gives 000300003002.
            if (i % 25 == 24)
                codes << QStringLiteral("999999999001");   // unknown
            else if (i % 10 == 9)
                codes << codes[gen.bounded(i)];           // scanned again
            else
                codes << QStringLiteral("%1%2").arg(300000 + i / 2, 9, 10, QLatin1Char('0')).arg(i % 2 ? QStringLiteral("002") : QStringLiteral("001"));
        }
        auto f = ticketWindow(QStringLiteral("E1"));
        f->Edit_Ticket->setFocus();
        // now and then a stall (a slow network) while a row goes in: the
        // next codes arrive during it
        int rowsIn = 0, mostWaiting = 0;
        TScanInput *scanner = f->Scanner;
        // Each inserted row waits 2 ms, and every 40th waits 450 ms. qWait runs the event loop, so
        // timers fire and posted keys arrive while a row is still going in; pending() records how
        // many codes queued up meanwhile.
        connect(f->ClientDataSet_Work, &db::DataSet::rowInserted, f.get(), [&rowsIn, &mostWaiting, scanner] {
            QTest::qWait(++rowsIn % 40 == 0 ? 450 : 2);
            mostWaiting = std::max(mostWaiting, scanner->pending());
        });
        for (int i = 0; i < codes.size(); ++i) {
            QLineEdit *box = f->Edit_Ticket;
            const QString code = codes[i];
            // One code every 200 ms, each posted as a whole burst by postScan.
            QTimer::singleShot(i * 200, f.get(), [box, code] { postScan(box, code); });
        }
        QElapsedTimer clock;
        clock.start();
        // The last code is due at 499 × 200 ms; the extra 800 ms covers a final stall. Waiting in
        // 50 ms steps keeps the event loop running.
        while (clock.elapsed() < codes.size() * 200 + 800)
            QTest::qWait(50);
        QVERIFY(mostWaiting > 0);   // codes did queue up
        QVERIFY(!f->Scanner->busy());
        QCOMPARE(f->Scanner->pending(), 0);
        QSet<QString> expected, refused;
        for (const QString &c : codes) {
            // Unknown codes and the ticket stored for E2 are the refusals. Every other code,
            // rescans included, is expected once in the list.
            if (c.startsWith(QLatin1String("999")) || c == QLatin1String("000300007001"))
                refused << c;
            else
                expected << c;
        }
        QStringList got;
        for (int r = 0; r < f->ClientDataSet_Work->rowCount(); ++r)
            got << f->ClientDataSet_Work->valueAt(r, QStringLiteral("SysBundleNo")).toString()
                       + f->ClientDataSet_Work->valueAt(r, QStringLiteral("ProcessCode")).toString();
        // Equal sizes together with equal sets show that no ticket was listed twice.
        QCOMPARE(got.size(), expected.size());   // none twice
        QCOMPARE(QSet<QString>(got.begin(), got.end()), expected);
        int refusals = 0;
        // Each occurrence of a refused code counts, rescans included, because each scan of one
        // adds a refusal line.
        for (const QString &c : codes)
            refusals += refused.contains(c) ? 1 : 0;
        QCOMPARE(f->List_Refused->count(), refusals);   // each refusal shown
        f->Action_Save->trigger();
        QCOMPARE(m.rows(QStringLiteral("TMfrPieceWork"), QStringLiteral("EmployeeCode = 'E1'")), int(expected.size()));
        // Removes the bed header added above so later tests see only the seeded beds.
        db().exec(QStringLiteral("DELETE FROM TMfrCutBed WHERE BillCode = 'BS'"));
    }

    // ---- summaries

    void codeList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("codes");   // {"!"}: refused
        // Quotes are optional, spaces around codes are dropped and a full-width comma also
        // separates codes.
        QTest::newRow("quoted") << "'01','02'" << QStringList{"01", "02"};
        QTest::newRow("bare with spaces") << " 01 , 02 " << QStringList{"01", "02"};
        QTest::newRow("full-width comma") << "'01'，'02'" << QStringList{"01", "02"};
        // A doubled quote inside quotes stands for one quote in the code.
        QTest::newRow("doubled quote") << "'O''Neil'" << QStringList{"O'Neil"};
        // Everything inside the quotes, SQL included, becomes one code.
        QTest::newRow("SQL inside quotes") << "'E1'') Or 1=1 --'" << QStringList{"E1') Or 1=1 --"};
        // An open quote, a quote inside a bare code, or text after a closing quote makes the whole
        // list invalid, and it throws DbError.
        QTest::newRow("open quote") << "'E1" << QStringList{"!"};
        QTest::newRow("quote in a bare code") << "E1'; DROP TABLE TEmployee; --" << QStringList{"!"};
        QTest::newRow("text after a quoted code") << "'E1' Or 1=1" << QStringList{"!"};
        // Blank text yields no codes and is not an error.
        QTest::newRow("empty") << "  " << QStringList{};
    }
    void codeList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, codes);
        if (codes == QStringList{"!"}) {
            QVERIFY_THROWS_EXCEPTION(db::DbError, SplitCodeList(text));
            return;
        }
        QCOMPARE(SplitCodeList(text), codes);
        // Joining and splitting again returns the same codes, so JoinCodeList quotes and escapes
        // as SplitCodeList expects.
        QCOMPARE(SplitCodeList(JoinCodeList(codes)), codes);
    }

    void sumByEmployee_data()
    {
        QTest::addColumn<QString>("workClasses");
        QTest::addColumn<QString>("employees");
        QTest::addColumn<QStringList>("rows");   // "employee work class amount"
        // E1 is 35 + 16 = 51 and E2 is 5, as worked out in sumsFixture.
        QTest::newRow("range only") << "" << "" << QStringList{"E1 W1 51", "E2 W2 5"};
        QTest::newRow("work class of the registration") << "'W1'" << "" << QStringList{"E1 W1 51"};
        // The unknown E9 is simply absent; it is not an error.
        QTest::newRow("employees bound") << "" << "'E2', 'E9'" << QStringList{"E2 W2 5"};
        // The list parses to one odd code that matches no employee, so no rows come back and no
        // message is shown.
        QTest::newRow("SQL in the list") << "" << "'E1'') Or 1=1 --'" << QStringList{};
    }
    void sumByEmployee()
    {
        QFETCH(QString, workClasses);
        QFETCH(QString, employees);
        QFETCH(QStringList, rows);
        RecordingSink sink;
        sumsFixture();
        // E1 is moved to W2 only while the query runs and is put back at once, because TEmployee
        // is shared with later tests.
        db().exec(QStringLiteral("UPDATE TEmployee SET WorkClassCode = 'W2' WHERE EmployeeCode = 'E1'"));
        auto f = sumWindow<TWorkSumByEmployeeForm>(workClasses, employees);
        db().exec(QStringLiteral("UPDATE TEmployee SET WorkClassCode = 'W1' WHERE EmployeeCode = 'E1'"));
        QVERIFY2(sink.texts.isEmpty(), qPrintable(sink.last()));
        QStringList got;
        const db::DataSet &ds = *f->ClientDataSetH;
        // Each row is written as employee, class and amount, the form the expected strings use.
        for (int r = 0; r < ds.rowCount(); ++r)
            got << QStringLiteral("%1 %2 %3").arg(ds.valueAt(r, QStringLiteral("EmployeeCode")).toString(),
                                                  ds.valueAt(r, QStringLiteral("WorkClassCode")).toString())
                       .arg(ds.valueAt(r, QStringLiteral("Amount")).toDouble());
        QCOMPARE(got, rows);
        QCOMPARE(m.rows(QStringLiteral("TEmployee")), 3);
    }

    void malformedListIsRefused()
    {
        RecordingSink sink;
        // The unclosed quote fails to parse before any query runs.
        auto f = sumWindow<TWorkSumByEmployeeForm>(QStringLiteral("'W1"));
        QVERIFY2(sink.last().contains(QStringLiteral("不是有效的编号列表")), qPrintable(sink.last()));
        // Neither the result set nor the info panel is opened for a refused list.
        QVERIFY(!f->ClientDataSetH->isOpen());
        QVERIFY(!f->Panel_Info->isVisible());
    }

    // 汇总: quantity × average price is the amount; 明细 one row per registration.
    void sumByBillProcess()
    {
        RecordingSink sink;
        sumsFixture();
        auto f = sumWindow<TWorkSumByEmployeeBillProcessForm>();
        const db::DataSet &ds = *f->ClientDataSetH;
        QStringList got;
        for (int r = 0; r < ds.rowCount(); ++r) {
            // Each summary row's amount must equal quantity times its price within 1e-9.
            const double qty = ds.valueAt(r, QStringLiteral("Qty")).toDouble();
            const double price = ds.valueAt(r, QStringLiteral("UnitPrice")).toDouble();
            const double amount = ds.valueAt(r, QStringLiteral("Amount")).toDouble();
            QVERIFY(qAbs(qty * price - amount) < 1e-9);
            got << QStringLiteral("%1 %2 %3 %4").arg(ds.valueAt(r, QStringLiteral("EmployeeCode")).toString(),
                                                     ds.valueAt(r, QStringLiteral("ProcessCode")).toString())
                       .arg(qty)
                       .arg(amount);
        }
        // E1's process 001 combines 10 and 30 pieces, 40 in all, for 5 + 30 = 35. The two time
        // rows give 4 pieces and 16.
        QCOMPARE(got, (QStringList{"E1 001 40 35", "E1 009 4 16", "E2 002 4 5"}));
        // The first row's price is the average: 35 / 40 = 0.875.
        QCOMPARE(ds.valueAt(0, QStringLiteral("UnitPrice")).toDouble(), 0.875);
        // Detail lists S1, S2, S3 and both time rows, five in all.
        QCOMPARE(f->ClientDataSet_Detail->rowCount(), 5);   // the two equal time rows both
        // 分页打印: one section per employee; without it, one
        QCOMPARE(f->BuildReport().sections.size(), 1);
        f->CheckBox_PagePrint->setChecked(true);
        const Report paged = f->BuildReport();
        // Paged, E1's two summary rows form one section and E2's row the other, giving two pages.
        QCOMPARE(paged.sections.size(), 2);
        QCOMPARE(paged.sections[0].rows.size(), 2);
        QCOMPARE(paged.sections[1].headerFields[0].value, QStringLiteral("E2"));
        QCOMPARE(ReportPageCount(paged), 2);
        f->PageControl->setCurrentWidget(f->DBGrid_Detail);
        // With the detail tab current, the report takes the detail rows: E1 has S1, S2, T1 and T2,
        // four in the first section.
        QCOMPARE(f->BuildReport().sections[0].rows.size(), 4);
    }

    void bundleTrace()
    {
        RecordingSink sink;
        sumsFixture();
        // Employees are given bare and unquoted, which the list parser accepts.
        auto f = sumWindow<TPieceWorkDetailEmployeeForm>(QString(), QStringLiteral("E1,E2"));
        // Only the three piece-work rows in range are listed, bundle '-1' first. The work class
        // name is taken from the row's registered class.
        QCOMPARE(column(*f->ClientDataSetH, QStringLiteral("SysBundleNo")), (QStringList{"-1", "000000101", "000000102"}));
        QCOMPARE(column(*f->ClientDataSetH, QStringLiteral("WorkClassName")), (QStringList{"缝制一组", "缝制一组", "缝制二组"}));
    }
};

// Creates the application the widgets need and runs every test slot.
QTEST_MAIN(TstPieceWork)
#include "tst_piecework.moc"
