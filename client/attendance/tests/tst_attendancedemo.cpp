// The demo factory's attendance rows load on both engines, agree with one
// another, and every attendance window shows them (QORVAN_SHOTS set: as
// pictures too).
#include "attendance.h"
#include "db/schema.h"
#include "formfixture.h"
#include "leave.h"
#include "rosters.h"
#include "shifts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

// Every slot reads the same database. initTestCase loads the demo once, so anything one test wrote
// would be seen by the tests after it.
class TestAttendanceDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Forms are registered before the fixture starts. The demo rows are loaded into the
        // started database once for the whole class.
        registerForms();
        fx.start();
        db::schema::loadDemo(fx.db());
    }
    void cleanupTestCase() { fx.stop(); }

    void everyEmployeeOfAClassHasTheMonth();
    void rostersNameExistingShifts();
    void leaveAndPlansNameEmployees();
    void rosterWindowsShowTheMonth();
    void registersShowTheirRows();

private:
    test::FormFixture fx;
};

void TestAttendanceDemo::everyEmployeeOfAClassHasTheMonth()
{
    // Only active employees (Leaved = 0) whose work class has a class roster for the month are
    // counted. These are the employees expected to have day rows.
    const int employees = fx.count(QStringLiteral("SELECT COUNT(*) FROM TEmployee e WHERE Leaved = 0 AND EXISTS"
                                                  " (SELECT 1 FROM TAtdWorkClassArrange a WHERE a.ArrangeMonth = '202612'"
                                                  " AND a.WorkClassCode = e.WorkClassCode)"));
    // A lower bound keeps the comparisons below from passing on an almost empty demo.
    QVERIFY(employees > 50);
    // Each counted employee has one roster row per day of the month. With 31 days, 60 employees
    // would give 1860 rows.
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("ArrangeMonth = '202612'")), employees * 31);
    // Every work class has exactly one class roster row for the month: the same count as
    // TWorkClass.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TAtdWorkClassArrange a WHERE ArrangeMonth = '202612'")),
             fx.rows(QStringLiteral("TWorkClass")));
    // what a clerk's save would write changes nothing the demo holds
    QList<RosterRow> rows = ListedEmployees(fx.db(), QStringLiteral("202612"));
    // Fills the listed rows with the days already stored for the month, so rows holds what the
    // demo has.
    LoadEmployeeMonth(fx.db(), QStringLiteral("202612"), rows);
    // AutoArrange works on a copy, so the stored days stay in rows for the comparison.
    QList<RosterRow> fromClasses = rows;
    // 31 is the number of days passed for the month being arranged.
    AutoArrange(fromClasses, WorkClassRosters(fx.db(), QStringLiteral("202612")), 31, true);
    // Only rows that have a work class and at least one stored day in either day list are
    // compared. Other rows have nothing in the demo to agree with.
    for (int i = 0; i < rows.size(); ++i)
        if (!rows[i].workClass.isEmpty() && rows[i].days[0].size() + rows[i].days[1].size() > 0)
            QCOMPARE(rows[i].days, fromClasses[i].days);
}

void TestAttendanceDemo::rostersNameExistingShifts()
{
    // Empty shift codes are allowed and skipped. Any other code in the employee roster must exist
    // in TAtdClassOrder.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TAtdEmployeeArrange WHERE ClassOrderCode <> ''"
                                     " AND ClassOrderCode NOT IN (SELECT ClassOrderCode FROM TAtdClassOrder)")),
             0);
    // The demo defines exactly two shifts.
    QCOMPARE(fx.rows(QStringLiteral("TAtdClassOrder")), 2);
}

void TestAttendanceDemo::leaveAndPlansNameEmployees()
{
    // No leave row may name an employee code missing from TEmployee.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TAtdLeave WHERE EmployeeCode NOT IN (SELECT EmployeeCode FROM TEmployee)")), 0);
    // The same holds for the overtime plan lines, read through the view.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM VAtdOverTimePlanD WHERE EmployeeCode NOT IN"
                                     " (SELECT EmployeeCode FROM TEmployee)")),
             0);
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlan")), 3);
    // The range is half-open: from the first day of one year up to, but not including, the first
    // day of the next.
    QVERIFY(fx.rows(QStringLiteral("TAtdHoliday"), QStringLiteral("Holiday >= ? AND Holiday < ?"),
                    {QStringLiteral("2027-01-01"), QStringLiteral("2028-01-01")})
            > 10);
}

void TestAttendanceDemo::rosterWindowsShowTheMonth()
{
    // Records every message a window would show. It is checked for emptiness at the end, so any
    // warning raised while loading fails the test.
    test::RecordingSink sink;
    TAtdEmployeeArrangeForm e;
    e.initialize();
    e.show();
    // The month must be set before query(), which reads it from the edit.
    e.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    e.query();
    QVERIFY(e.Model->rowCount() > 100);
    QCOMPARE(e.Model->data(e.Model->index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("A"));
    test::shot(&e, QStringLiteral("employee-roster"));
    // Scrolling the grid to its right end gives the second picture the columns the first one cuts
    // off.
    e.DBGridH->horizontalScrollBar()->setValue(e.DBGridH->horizontalScrollBar()->maximum());
    test::shot(&e, QStringLiteral("employee-roster-scrolled"));
    TAtdWorkClassArrangeForm w;
    w.initialize();
    w.show();
    w.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    // This window loads through loadMonth() rather than query().
    w.loadMonth();
    // The class roster shows one row per work class.
    QCOMPARE(w.Model->rowCount(), fx.rows(QStringLiteral("TWorkClass")));
    test::shot(&w, QStringLiteral("workclass-roster"));
    TAtdClassOrderForm c;
    c.initialize();
    c.show();
    // Checks the second row's second column of the period source.
    QCOMPARE(c.PeriodSource->data(c.PeriodSource->index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("13:30:00"));
    test::shot(&c, QStringLiteral("shifts"));
    QVERIFY(sink.texts.isEmpty());
}

void TestAttendanceDemo::registersShowTheirRows()
{
    test::RecordingSink sink;
    TAtdLeaveListForm l;
    l.initialize();
    l.show();
    // The list opens with its rows without any query call.
    QVERIFY(l.ClientDataSetH->rowCount() >= 5);
    test::shot(&l, QStringLiteral("leave-list"));
    TAtdLeaveEditForm le;
    le.initialize();
    le.show();
    // LocateRecord loads the record with this code. The employee name combo is then expected to be
    // filled from the stored employee.
    le.LocateRecord(QStringLiteral("LV0001"));
    QVERIFY(!le.ComboBox_EmployeeName->currentText().isEmpty());
    test::shot(&le, QStringLiteral("leave-edit"));
    TAtdOverTimePlanEditForm p;
    p.initialize();
    p.show();
    p.LocateRecord(QStringLiteral("JB202612001"));
    // The located plan lists its employees in the detail set.
    QVERIFY(p.ClientDataSet_Employee->rowCount() > 10);
    test::shot(&p, QStringLiteral("overtime-plan"));
    TAtdOverTimePlanListForm pl;
    pl.initialize();
    pl.show();
    test::shot(&pl, QStringLiteral("overtime-list"));
    TAtdHolidayForm h;
    h.initialize();
    h.show();
    // The holiday list holds at least 30 rows once shown.
    QVERIFY(h.ClientDataSetH->rowCount() >= 30);
    test::shot(&h, QStringLiteral("holidays"));
    QVERIFY(sink.texts.isEmpty());
}

// Expands to the main function that runs every slot of TestAttendanceDemo.
QTEST_MAIN(TestAttendanceDemo)
#include "tst_attendancedemo.moc"
