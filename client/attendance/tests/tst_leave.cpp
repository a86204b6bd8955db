/*
 * Tests the leave and overtime-plan edit forms and the holiday window against a small database
 * built for each test: init adds two work classes and three employees, and cleanup stops the
 * fixture. Form tests work as a clerk would: initialize, LocateRecord with an empty code for a new
 * record or an existing code, set fields, then SaveRecord inside RunGuarded. The boolean result
 * tells whether the save went through, and a RecordingSink holds the message shown on refusal.
 * Other tests write SQL directly to show which rules the database itself enforces. The plan tests
 * rely on the member counts of each work class.
 */
#include "attendance.h"
#include "db/query.h"
#include "formfixture.h"
#include "leave.h"
#include "shifts.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

class TestLeave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Forms are registered once. The database itself is rebuilt in init for every test.
        registerForms();
    }
    void init();
    void cleanup() { fx.stop(); }

    void leaveValidation_data();
    void leaveValidation();
    void leaveShownAgain();
    void databaseRefusesBadLeave_data();
    void databaseRefusesBadLeave();
    void planKeepsHeaderLinesAndMemo();
    void planListsEachEmployeeOnce();
    void planRefusesEndBeforeBegin();
    void failedPlanSaveWritesNothing();
    void holidayDateIsUnique();

private:
    test::FormFixture fx;
};

void TestLeave::init()
{
    fx.start();
    db::Database &db = fx.db();
    // W1 holds two employees and W2 holds one. The plan tests' counts of 2, then 1 more under all
    // classes, follow from this.
    db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组'), ('W2', '整烫组')"));
    // None of these employees has a leave or plan row, so every test starts with empty registers.
    db.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES"
                           " ('E1', '周丽', 'W1'), ('E2', '吴芳', 'W1'), ('E3', '马兰', 'W2')"));
}

void TestLeave::leaveValidation_data()
{
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("refusal");   // empty: stored
    // Type is the combo index. It is 0 or 1 here, and -1 means nothing chosen.
    QTest::newRow("private") << "E1" << "2026-12-14 08:00:00" << "2026-12-14 17:30:00" << 0 << "";
    // Times without seconds are accepted and read as second zero.
    QTest::newRow("public, no seconds") << "E2" << "2026-12-14 08:00" << "2026-12-15 12:00" << 1 << "";
    QTest::newRow("no type chosen") << "E1" << "2026-12-14 08:00:00" << "2026-12-14 17:30:00" << -1 << "请选择请假类型！";
    QTest::newRow("ends before it begins") << "E1" << "2026-12-14 17:30:00" << "2026-12-14 08:00:00" << 0
                                           << "结束时间必须晚于开始时间！";
    // An end equal to the begin is refused like an earlier one, so the end must be strictly later.
    QTest::newRow("ends as it begins") << "E1" << "2026-12-14 08:00:00" << "2026-12-14 08:00:00" << 0
                                       << "结束时间必须晚于开始时间！";
    // Day 32 makes the begin time invalid. That check fires before the order of the two times is
    // compared.
    QTest::newRow("begin not a time") << "E1" << "2026-12-32 08:00:00" << "2026-12-14 08:00:00" << 0
                                      << "开始时间无效，格式为 YYYY-MM-DD HH:NN:SS！";
    QTest::newRow("end left empty") << "E1" << "2026-12-14 08:00:00" << "" << 0 << "结束时间无效，格式为 YYYY-MM-DD HH:NN:SS！";
    QTest::newRow("no employee") << "" << "2026-12-14 08:00:00" << "2026-12-14 17:30:00" << 0 << "员工编号不能为空！";
    // E7 was never inserted, so the form must look the code up rather than accept any text.
    QTest::newRow("unknown employee") << "E7" << "2026-12-14 08:00:00" << "2026-12-14 17:30:00" << 0 << "员工E7不存在！";
}

void TestLeave::leaveValidation()
{
    QFETCH(QString, employee);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(int, type);
    QFETCH(QString, refusal);
    test::RecordingSink sink;
    TAtdLeaveEditForm f;
    f.initialize();
    // An empty code opens a new, blank record.
    f.LocateRecord(QString());
    f.Edit_EmployeeCode->setText(employee);
    f.Edit_Title->setText(QStringLiteral("回乡"));
    f.Edit_BeginTime->setText(begin);
    f.Edit_EndTime->setText(end);
    f.ComboBox_LeaveType->setCurrentIndex(type);
    const bool saved = RunGuarded([&] { f.SaveRecord(); });
    QCOMPARE(saved, refusal.isEmpty());
    if (!refusal.isEmpty()) {
        // On refusal, the last message must be the expected one and no row may have been written.
        QCOMPARE(sink.last(), refusal);
        QCOMPARE(fx.rows(QStringLiteral("TAtdLeave")), 0);
        return;
    }
    // A saved leave stores the combo index as the string of that number.
    QCOMPARE(fx.rows(QStringLiteral("TAtdLeave"), QStringLiteral("EmployeeCode = ? AND LeaveType = ?"),
                     {employee, QString::number(type)}),
             1);
    // Saving assigns the item code and shows it in the form.
    QVERIFY(!f.Edit_ItemCode->text().isEmpty());
    db::Query q(fx.db());
    q.exec(QStringLiteral("SELECT BeginTime FROM TAtdLeave"));
    QVERIFY(q.next());
    // Both sides go through ParseDateTime, so the row without seconds compares equal to its stored
    // time.
    QCOMPARE(q.value(0).toDateTime(), ParseDateTime(begin));
}

void TestLeave::leaveShownAgain()
{
    // The remark is written directly and never touched by the form. Finding it after the save
    // shows an update keeps columns the form does not edit.
    fx.db().exec(QStringLiteral("INSERT INTO TAtdLeave (ItemCode, EmployeeCode, Title, BeginTime, EndTime, LeaveType, Remark)"
                                " VALUES ('L1', 'E3', '看病', '2026-12-08 13:30:00', '2026-12-08 17:30:00', '1', '医院证明')"));
    test::RecordingSink sink;
    TAtdLeaveEditForm f;
    f.initialize();
    f.LocateRecord(QStringLiteral("L1"));
    QCOMPARE(f.Edit_EmployeeCode->text(), QStringLiteral("E3"));
    QCOMPARE(f.ComboBox_EmployeeName->currentText(), QStringLiteral("马兰"));
    QCOMPARE(f.Edit_BeginTime->text(), QStringLiteral("2026-12-08 13:30:00"));
    // The stored type '1' is shown by its name in the combo.
    QCOMPARE(f.ComboBox_LeaveType->currentText(), QStringLiteral("公假"));
    f.ComboBox_LeaveType->setCurrentIndex(0);
    // Saving a located record updates the same ItemCode row instead of adding one.
    QVERIFY(RunGuarded([&] { f.SaveRecord(); }));
    QCOMPARE(fx.rows(QStringLiteral("TAtdLeave"), QStringLiteral("ItemCode = 'L1' AND LeaveType = '0' AND Remark = ?"),
                     {QStringLiteral("医院证明")}),
             1);
    // After clearing, the type combo is back to no choice and the time edits are empty.
    f.ClearRecord(true);
    QCOMPARE(f.ComboBox_LeaveType->currentIndex(), -1);
    QVERIFY(f.Edit_BeginTime->text().isEmpty());
}

void TestLeave::databaseRefusesBadLeave_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("accepted");
    // These rows bypass the form. The database itself must reject type -1 and an end before the
    // begin.
    QTest::newRow("good") << "0" << "2026-12-14 17:00:00" << true;
    QTest::newRow("type -1") << "-1" << "2026-12-14 17:00:00" << false;
    QTest::newRow("end before begin") << "1" << "2026-12-14 07:00:00" << false;
}

void TestLeave::databaseRefusesBadLeave()
{
    QFETCH(QString, type);
    QFETCH(QString, end);
    QFETCH(bool, accepted);
    // ok stays true unless the insert throws a database error.
    bool ok = true;
    try {
        fx.db().exec(QStringLiteral("INSERT INTO TAtdLeave (ItemCode, EmployeeCode, BeginTime, EndTime, LeaveType)"
                                    " VALUES ('L9', 'E1', '2026-12-14 08:00:00', ?, ?)"),
                     {end, type});
    } catch (const db::DbError &) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

void TestLeave::planKeepsHeaderLinesAndMemo()
{
    test::RecordingSink sink;
    TAtdOverTimePlanEditForm f;
    f.initialize();
    f.LocateRecord(QString());
    f.Edit_BillCode->setText(QStringLiteral("JB1"));
    f.Edit_Title->setText(QStringLiteral("赶货"));
    f.Edit_BeginTime->setText(QStringLiteral("2026-12-14 18:30:00"));
    f.Edit_EndTime->setText(QStringLiteral("2026-12-19 21:00:00"));
    f.Memo_Remark->setPlainText(QStringLiteral("缝制一组晚上加班"));
    // Index 0 is the entry for all classes, so index 1 is the first work class, W1.
    f.ComboBox_WorkClass->setCurrentIndex(1);   // W1
    // addShown adds every listed employee not yet on the plan and returns how many it added: both
    // W1 employees here.
    QCOMPARE(f.addShown(), 2);
    QVERIFY(RunGuarded([&] { f.SaveRecord(); }));
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlan"), QStringLiteral("BillCode = 'JB1' AND Remark = ?"),
                     {QStringLiteral("缝制一组晚上加班")}),
             1);
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlanD"), QStringLiteral("BillCode = 'JB1' AND WorkClassCode = 'W1'")), 2);
    // the computation's view: the plan's times per line
    QCOMPARE(fx.rows(QStringLiteral("VAtdOverTimePlanD"), QStringLiteral("EmployeeCode = 'E2' AND BeginTime <= ? AND EndTime >= ?"),
                     {QStringLiteral("2026-12-15 19:00:00"), QStringLiteral("2026-12-15 19:00:00")}),
             1);

    // A second form reads the plan back from the database, which proves the remark and lines were
    // saved, not only held by f.
    TAtdOverTimePlanEditForm g;
    g.initialize();
    g.LocateRecord(QStringLiteral("JB1"));
    QCOMPARE(g.Memo_Remark->toPlainText(), QStringLiteral("缝制一组晚上加班"));
    QCOMPARE(g.ClientDataSet_Employee->rowCount(), 2);
    // Selecting the first line and removing it, then saving, deletes that line from the table and
    // leaves one.
    g.DBGridD->setCurrentIndex(g.DBGridD->model()->index(0, 0));
    g.removeCurrent();
    QVERIFY(RunGuarded([&] { g.SaveRecord(); }));
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlanD")), 1);
    // deleting the plan takes its lines along
    fx.db().exec(QStringLiteral("DELETE FROM TAtdOverTimePlan WHERE BillCode = 'JB1'"));
    // The plan header was deleted directly, so the missing lines show the database removes them
    // along with it.
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlanD")), 0);
}

void TestLeave::planListsEachEmployeeOnce()
{
    test::RecordingSink sink;
    TAtdOverTimePlanEditForm f;
    f.initialize();
    f.LocateRecord(QString());
    f.ComboBox_WorkClass->setCurrentIndex(1);
    QCOMPARE(f.addShown(), 2);
    // Both W1 employees are already listed, so a second addShown adds none and a single add of the
    // first one fails.
    QCOMPARE(f.addShown(), 0);
    QVERIFY(!f.addEmployee(0));
    f.ComboBox_WorkClass->setCurrentIndex(0);   // <全部>
    // With all classes shown, only the W2 employee is new, bringing the list to three.
    QCOMPARE(f.addShown(), 1);
    QCOMPARE(f.ClientDataSet_Employee->rowCount(), 3);
    f.removeAll();
    QCOMPARE(f.ClientDataSet_Employee->rowCount(), 0);
}

void TestLeave::planRefusesEndBeforeBegin()
{
    test::RecordingSink sink;
    TAtdOverTimePlanEditForm f;
    f.initialize();
    f.LocateRecord(QString());
    f.Edit_BillCode->setText(QStringLiteral("JB2"));
    f.Edit_BeginTime->setText(QStringLiteral("2026-12-26 17:30:00"));
    f.Edit_EndTime->setText(QStringLiteral("2026-12-26 08:00:00"));
    // The title is left empty, yet the refusal names the time order.
    QVERIFY(!RunGuarded([&] { f.SaveRecord(); }));
    QCOMPARE(sink.last(), QStringLiteral("结束时间必须晚于开始时间！"));
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlan")), 0);
}

void TestLeave::failedPlanSaveWritesNothing()
{
    // a line that cannot be written (its employee already on the plan, by another writer)
    fx.db().exec(QStringLiteral("INSERT INTO TAtdOverTimePlan (BillCode, Title, BeginTime, EndTime) VALUES"
                                " ('JB3', '盘点', '2026-12-26 08:00:00', '2026-12-26 17:30:00')"));
    test::RecordingSink sink;
    TAtdOverTimePlanEditForm f;
    f.initialize();
    f.LocateRecord(QStringLiteral("JB3"));
    // The line added here collides with the row another writer inserts next, so the save below
    // must fail.
    QVERIFY(f.addEmployee(2));
    fx.db().exec(QStringLiteral("INSERT INTO TAtdOverTimePlanD (ItemCode, BillCode, EmployeeCode) VALUES ('x', 'JB3', 'E3')"));
    f.Edit_Title->setText(QStringLiteral("年终盘点"));
    // The save fails as a whole: the header keeps its old title, and only the other writer's line
    // exists.
    QVERIFY(!RunGuarded([&] { f.SaveRecord(); }));
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Title FROM TAtdOverTimePlan WHERE BillCode = 'JB3'")).toString(),
             QStringLiteral("盘点"));
    QCOMPARE(fx.rows(QStringLiteral("TAtdOverTimePlanD")), 1);
    // The form keeps its unsaved line, so a later save can retry it.
    QCOMPARE(f.ClientDataSet_Employee->rowCount(), 1);   // the line waits for the next try
}

void TestLeave::holidayDateIsUnique()
{
    const QString sql = QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES (?, ?, '0')");
    fx.db().exec(sql, {QStringLiteral("2027-01-01"), QStringLiteral("元旦")});
    // The database rejects a second holiday on the same date.
    QVERIFY_THROWS_EXCEPTION(db::DbError, fx.db().exec(sql, {QStringLiteral("2027-01-01"), QStringLiteral("新年")}));
    test::RecordingSink sink;
    TAtdHolidayForm f;
    f.initialize();
    f.show();
    QCOMPARE(f.ClientDataSetH->rowCount(), 1);
    // The column is looked up by field name. HolidayType '0' is shown through its type name.
    const int col = f.DataSourceH->columnOfField(QStringLiteral("HolidayTypeName"));
    QCOMPARE(f.DataSourceH->data(f.DataSourceH->index(0, col), Qt::DisplayRole).toString(), QStringLiteral("法假"));
}

QTEST_MAIN(TestLeave)
#include "tst_leave.moc"
