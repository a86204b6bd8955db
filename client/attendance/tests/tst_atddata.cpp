/*
 * Checks the attendance computations against a test database: minute and hour rounding, posting
 * raw punches into a day's slots by shift windows, a day's late, early, absent, leave, overtime
 * and holiday totals, and the month procedures. Before every test, init seeds four shifts, two
 * holidays and employees E1 and E2. The roster, punch and addEmployee helpers insert rows
 * directly, and storedDay reads one day back through LoadAtdDays. Most checks compare a day's
 * one-line totalsText, and several confirm that the in-memory month computation matches
 * CalcAttendanceDay row by row.
 */
#include "atddata.h"
#include "attendance.h"
#include "db/dataset.h"
#include "db/procedures.h"
#include "formfixture.h"

#include "restdays.h"

#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

namespace {

// Every computed column on one line, so that a table row names them all.
QString totalsText(const AtdTotals &t)
{
    // Each arg replaces the lowest-numbered placeholder, so the calls run in order %1 to %16.
    // Doubles go through QString::number, so 7.5 prints as "7.5" and 8.0 as "8", matching the
    // expected texts.
    auto n = [](double v) { return QString::number(v); };
    return QStringLiteral("late %1/%2 early %3/%4 absent %5/%6 leave %7+%8 days %9 work %10 over %11 sat %12 sun %13"
                          " legal %14 public %15 total %16")
        .arg(t.beLateTime).arg(t.beLateCount).arg(t.leaveEarlyTime).arg(t.leaveEarlyCount)
        .arg(n(t.absentTime)).arg(t.absentCount).arg(n(t.privateLeaveTime)).arg(n(t.publicLeaveTime))
        .arg(n(t.attendDays)).arg(n(t.normalWorkTime)).arg(n(t.normalOverTime)).arg(n(t.saturdayOverTime))
        .arg(n(t.sunDayOverTime)).arg(n(t.legalHolidayOverTime)).arg(n(t.publicHolidayOverTime)).arg(n(t.totalWorkTime));
}

// "1In=07:55 2Out=17:35:10" into slot texts; and back.
int slotIndex(const QString &name)
{
    // With column names such as AtdTime1In, mid(7) leaves "1In", the slot name used in the test
    // data. -1 means no slot has that name.
    for (int k = 0; k < kSlots; ++k)
        if (SlotColumn(k).mid(7) == name)
            return k;
    return -1;
}

// Lists only the slots holding a valid time, in slot order, always with seconds. A day with no
// punches gives an empty string.
QString slotsText(const AtdDay &d)
{
    QStringList parts;
    for (int k = 0; k < kSlots; ++k)
        if (d.times[size_t(k)].isValid())
            parts << SlotColumn(k).mid(7) + QLatin1Char('=') + d.times[size_t(k)].toString(QStringLiteral("HH:mm:ss"));
    return parts.join(QLatin1Char(' '));
}

const QString kDay = QStringLiteral("2026-12-07");   // a Monday

} // namespace

class TestAtdData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init();
    void cleanup() { fx.stop(); }

    void minutesAndHours_data();
    void minutesAndHours();
    void posting_data();
    void posting();
    void postingAgainAfterRosterChange();
    void postingRangeIsHalfOpen();
    void calcDay_data();
    void calcDay();
    void calcDayWithoutRoster();
    void monthInMemoryEqualsRowByRow();
    void computingTwiceChangesNothing();
    void calcInDataSet();
    void oneRowPerEmployeeAndDay();
    void employeesOfMonthAndSums();
    void restDaysFromCompanyParameter_data();
    void restDaysFromCompanyParameter();

private:
    void addEmployee(const QString &code, const QVariant &leaveDay = {});
    void roster(const QString &employee, const QString &day, const QString &shift);
    void punch(const QString &employee, const QString &at, const QString &type = QStringLiteral("0"));
    AtdDay storedDay(const QString &employee, const QString &day);
    test::FormFixture fx;
    int m_punches = 0;
};

// The punch counter restarts so that the ItemCodes P1, P2 and so on stay unique within each test's
// fresh database.
void TestAtdData::init()
{
    fx.start(registerProcedures);
    m_punches = 0;
    db::Database &db = fx.db();
    // A: day work with evening overtime (period 3 unused); B: the late shift;
    // O: windows of period 1 that overlap; S: two short periods (89 and 29 minutes).
    db.exec(QStringLiteral(
        "INSERT INTO TAtdClassOrder (ClassOrderCode, ClassOrderName,"
        " Period1ClockInTime, Period1ClockOutTime, Period1ClockInBeginTime, Period1ClockInEndTime, Period1ClockOutBeginTime, Period1ClockOutEndTime, Period1InAttended, Period1OutAttended,"
        " Period2ClockInTime, Period2ClockOutTime, Period2ClockInBeginTime, Period2ClockInEndTime, Period2ClockOutBeginTime, Period2ClockOutEndTime, Period2InAttended, Period2OutAttended,"
        " Period4ClockInTime, Period4ClockOutTime, Period4ClockInBeginTime, Period4ClockInEndTime, Period4ClockOutBeginTime, Period4ClockOutEndTime, Period4InAttended, Period4OutAttended) VALUES"
        " ('A', '白班', '08:00:00', '12:00:00', '07:00:00', '08:30:00', '11:50:00', '12:40:00', 1, 1,"
        "  '13:30:00', '17:30:00', '12:50:00', '14:00:00', '17:20:00', '18:10:00', 1, 1,"
        "  '18:30:00', '21:00:00', '18:15:00', '19:00:00', '20:50:00', '23:00:00', 0, 0),"
        " ('B', '夜班', '14:00:00', '18:00:00', '13:00:00', '14:30:00', '17:50:00', '18:30:00', 1, 1,"
        "  '18:45:00', '23:00:00', '18:35:00', '19:15:00', '22:50:00', '23:40:00', 1, 1,"
        "  NULL, NULL, NULL, NULL, NULL, NULL, 0, 0),"
        " ('O', '交叠', '08:00:00', '12:00:00', '07:00:00', '09:00:00', '08:30:00', '12:30:00', 1, 1,"
        "  NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0),"
        " ('S', '短班', '08:00:00', '09:29:00', '07:30:00', '08:10:00', '09:20:00', '09:40:00', 1, 1,"
        "  '10:00:00', '10:29:00', '09:50:00', '10:05:00', '10:25:00', '10:40:00', 1, 1,"
        "  NULL, NULL, NULL, NULL, NULL, NULL, 0, 0)"));
    // The 8th is the legal holiday (type 0) and the 9th the public one (type 1), as the calcDay
    // rows named after them expect.
    db.exec(QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES"
                           " ('2026-12-08', '法定假', '0'), ('2026-12-09', '调休', '1')"));
    addEmployee(QStringLiteral("E1"));
    addEmployee(QStringLiteral("E2"));
}

void TestAtdData::addEmployee(const QString &code, const QVariant &leaveDay)
{
    // Leaved is 1 only when a leave day is given. Every employee belongs to work class W1.
    fx.db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, Leaved, LeaveDay)"
                                " VALUES (?, ?, 'W1', ?, ?)"),
                 {code, QStringLiteral("员工") + code, leaveDay.isNull() ? 0 : 1, leaveDay});
}

void TestAtdData::roster(const QString &employee, const QString &day, const QString &shift)
{
    // Deleting first lets a second call replace the day's shift, which
    // postingAgainAfterRosterChange relies on. An empty shift leaves a roster row with no shift,
    // which acts as a rest day.
    fx.db().exec(QStringLiteral("DELETE FROM TAtdEmployeeArrange WHERE EmployeeCode=? AND ArrangeDate=?"), {employee, day});
    fx.db().exec(QStringLiteral("INSERT INTO TAtdEmployeeArrange (ItemCode, ArrangeMonth, WorkClassCode, EmployeeCode,"
                                " ArrangeDate, ClassOrderCode) VALUES (?, '202612', 'W1', ?, ?, ?)"),
                 {employee + day, employee, day, shift});
}

void TestAtdData::punch(const QString &employee, const QString &at, const QString &type)
{
    // OriginalTime and AtdTime get the same text, and the type defaults to "0".
    fx.db().exec(QStringLiteral("INSERT INTO TAtdOriginalData (ItemCode, EmployeeCode, WorkClassCode, OriginalTime, AtdTime,"
                                " DataSource, AtdType) VALUES (?, ?, 'W1', ?, ?, '0', ?)"),
                 {QStringLiteral("P%1").arg(++m_punches), employee, at, at, type});
}

AtdDay TestAtdData::storedDay(const QString &employee, const QString &day)
{
    const QDate d = QDate::fromString(day, Qt::ISODate);
    // The range is half-open, so [d, d+1) reads exactly that day. With no stored row, storedDay
    // returns a default AtdDay, whose slots all print as empty.
    const QList<AtdDay> days = LoadAtdDays(fx.db(), d, d.addDays(1), employee);
    return days.isEmpty() ? AtdDay() : days.first();
}

void TestAtdData::minutesAndHours_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<double>("hours");
    // MinutesBetween rounds seconds to the nearest minute with halves going to even: 4:30 gives 4,
    // 5:30 gives 6, 4:31 gives 5. MinutesToHours keeps only whole half hours: 89 gives 1.0, 29
    // gives 0, 90 gives 1.5.
    QTest::newRow("whole") << "08:00:00" << "09:29:00" << 89 << 1.0;
    QTest::newRow("under a half hour") << "08:00:00" << "08:29:00" << 29 << 0.0;
    QTest::newRow("half hours") << "08:00:00" << "09:30:00" << 90 << 1.5;
    QTest::newRow("half minute to even, down") << "08:00:00" << "08:04:30" << 4 << 0.0;
    QTest::newRow("half minute to even, up") << "08:00:00" << "08:05:30" << 6 << 0.0;
    QTest::newRow("over a half minute") << "08:00:00" << "08:04:31" << 5 << 0.0;
    // The order does not matter: 12:00 back to 08:00 is still 240 minutes.
    QTest::newRow("backwards counts the same") << "12:00:00" << "08:00:00" << 240 << 4.0;
}

void TestAtdData::minutesAndHours()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, minutes);
    QFETCH(double, hours);
    const QDate d(2026, 12, 7);
    const int m = MinutesBetween(OnDay(d, QTime::fromString(from)), OnDay(d, QTime::fromString(to)));
    QCOMPARE(m, minutes);
    QCOMPARE(MinutesToHours(m), hours);
}

void TestAtdData::posting_data()
{
    QTest::addColumn<QString>("shift");
    QTest::addColumn<QStringList>("punches");   // "HH:MM:SS" or "HH:MM:SS/type"
    QTest::addColumn<QString>("expectedSlots");
    QTest::addColumn<int>("unposted");
    const QStringList none;
    // Each A punch falls inside its window. 07:55 is in 07:00 to 08:30, 12:01 is in 11:50 to
    // 12:40, 13:20 is in 12:50 to 14:00, and 17:35 is in 17:20 to 18:10.
    QTest::newRow("a day's four punches") << "A" << QStringList{"07:55:00", "12:01:00", "13:20:00", "17:35:00"}
                                          << "1In=07:55:00 1Out=12:01:00 2In=13:20:00 2Out=17:35:00" << 0;
    QTest::newRow("window begin is inside") << "A" << QStringList{"07:00:00"} << "1In=07:00:00" << 0;
    QTest::newRow("window end is inside") << "A" << QStringList{"08:30:00", "12:40:00"} << "1In=08:30:00 1Out=12:40:00" << 0;
    // 08:30:01 lies after the 1In window and before the 1Out window opens at 11:50, so it stays
    // unposted.
    QTest::newRow("a second after the window") << "A" << QStringList{"08:30:01"} << "" << 1;
    // 12:45 falls after 1Out closes at 12:40 and before 2In opens at 12:50. Punches are inserted
    // out of time order on purpose.
    QTest::newRow("between two windows") << "A" << QStringList{"12:45:00", "07:50:00"} << "1In=07:50:00" << 1;
    // All three punches fall in the 1In window and all are marked posted, but the slot keeps the
    // earliest, 07:58:00.
    QTest::newRow("double swipe keeps the first clock-in") << "A" << QStringList{"07:58:00", "07:59:30", "08:10:00"}
                                                           << "1In=07:58:00" << 0;
    // All three fall in the 2Out window 17:20 to 18:10, and the latest, 17:40:00, is kept whatever
    // the insert order.
    QTest::newRow("the last clock-out wins") << "A" << QStringList{"17:25:00", "17:40:00", "17:31:00"} << "2Out=17:40:00" << 0;
    QTest::newRow("overnight punch is not placed") << "A" << QStringList{"07:55:00/1", "12:00:00"} << "1Out=12:00:00" << 1;
    // In O, 08:45 is inside both 1In (07:00 to 09:00) and 1Out (08:30 to 12:30) and goes to 1In.
    // 09:30 fits only 1Out.
    QTest::newRow("overlapping windows: the earlier one") << "O" << QStringList{"08:45:00", "09:30:00"}
                                                          << "1In=08:45:00 1Out=09:30:00" << 0;
    // 23:45 is after B's 2Out window closes at 23:40, so one of the five punches stays unposted.
    QTest::newRow("night shift") << "B" << QStringList{"13:55:00", "18:05:00", "18:40:00", "23:35:00", "23:45:00"}
                                 << "1In=13:55:00 1Out=18:05:00 2In=18:40:00 2Out=23:35:00" << 1;
    // An empty shift leaves both punches unposted and reports one missing-roster error. An unknown
    // code reports that the shift does not exist.
    QTest::newRow("rest day places nothing") << "" << QStringList{"08:00:00", "12:00:00"} << "" << 2;
    QTest::newRow("unknown shift places nothing") << "Z" << QStringList{"08:00:00"} << "" << 1;
}

void TestAtdData::posting()
{
    QFETCH(QString, shift);
    QFETCH(QStringList, punches);
    QFETCH(QString, expectedSlots);
    QFETCH(int, unposted);
    roster(QStringLiteral("E1"), kDay, shift);
    for (const QString &p : punches) {
        const QStringList parts = p.split(QLatin1Char('/'));
        punch(QStringLiteral("E1"), kDay + QLatin1Char(' ') + parts[0], parts.value(1, QStringLiteral("0")));
    }
    const QDate d = QDate::fromString(kDay, Qt::ISODate);
    const RunResult r = PostPunches(fx.db(), d, d.addDays(1));
    // r.punches counts every punch read, whether placed or not. Raw rows stay in the table, and
    // placed plus unposted always equals the number of punches.
    QCOMPARE(r.punches, punches.size());
    QCOMPARE(slotsText(storedDay(QStringLiteral("E1"), kDay)), expectedSlots);
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData")), punches.size());   // never deleted
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData"), QStringLiteral("Posted=0")), unposted);
    QCOMPARE(r.placed, punches.size() - unposted);
    if (shift.isEmpty())
        QCOMPARE(r.errors, QStringList{QStringLiteral("E1 2026-12-07 没有排班！")});
    else if (shift == QLatin1String("Z"))
        QCOMPARE(r.errors, QStringList{QStringLiteral("Z班次不存在！")});
    else
        QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(QLatin1Char('\n'))));
}

void TestAtdData::postingAgainAfterRosterChange()
{
    roster(QStringLiteral("E1"), kDay, QStringLiteral("A"));
    // Under A, 14:05 misses 2In (ends 14:00) while 17:59 fits 2Out, so one punch stays unposted.
    punch(QStringLiteral("E1"), kDay + QStringLiteral(" 14:05:00"));
    punch(QStringLiteral("E1"), kDay + QStringLiteral(" 17:59:00"));
    const QDate d = QDate::fromString(kDay, Qt::ISODate);
    PostPunches(fx.db(), d, d.addDays(1));
    QCOMPARE(slotsText(storedDay(QStringLiteral("E1"), kDay)), QStringLiteral("2Out=17:59:00"));
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData"), QStringLiteral("Posted=0")), 1);
    const QString item = storedDay(QStringLiteral("E1"), kDay).itemCode;

    // the employee really worked the late shift
    roster(QStringLiteral("E1"), kDay, QStringLiteral("B"));
    // Under B, 14:05 fits 1In (13:00 to 14:30) and 17:59 fits 1Out (17:50 to 18:30). The existing
    // day row is rewritten in place, keeping its ItemCode, with no second row inserted.
    const RunResult r = PostPunches(fx.db(), d, d.addDays(1));
    const AtdDay day = storedDay(QStringLiteral("E1"), kDay);
    QCOMPARE(slotsText(day), QStringLiteral("1In=14:05:00 1Out=17:59:00"));
    QCOMPARE(day.itemCode, item);
    QCOMPARE(r.inserted, 0);
    QCOMPARE(fx.rows(QStringLiteral("TAtdData")), 1);
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData"), QStringLiteral("Posted=1")), 2);

    // and posting once more changes nothing
    const RunResult again = PostPunches(fx.db(), d, d.addDays(1));
    QCOMPARE(again.updated, 0);
    QCOMPARE(again.inserted, 0);
}

void TestAtdData::postingRangeIsHalfOpen()
{
    for (const QString &day : {QStringLiteral("2026-12-06"), QStringLiteral("2026-12-07"), QStringLiteral("2026-12-08")})
        roster(QStringLiteral("E1"), day, QStringLiteral("A"));
    punch(QStringLiteral("E1"), QStringLiteral("2026-12-06 23:00:00"));
    punch(QStringLiteral("E1"), QStringLiteral("2026-12-07 00:00:00"));
    punch(QStringLiteral("E1"), QStringLiteral("2026-12-07 07:30:00"));
    punch(QStringLiteral("E1"), QStringLiteral("2026-12-08 00:00:00"));
    // The range is half-open: 07 00:00 and 07:30 count, while 06 23:00 and 08 00:00 are left out.
    // 00:00 fits no window of A, so only 1In is filled.
    const RunResult r = PostPunches(fx.db(), QDate(2026, 12, 7), QDate(2026, 12, 8));
    QCOMPARE(r.punches, 2);
    QCOMPARE(fx.rows(QStringLiteral("TAtdData")), 1);
    QCOMPARE(slotsText(storedDay(QStringLiteral("E1"), kDay)), QStringLiteral("1In=07:30:00"));
}

void TestAtdData::calcDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("shift");
    // Slot times without seconds get ":00" before they are stored.
    QTest::addColumn<QString>("expectedSlots");    // slot=HH:MM[:SS] …
    // Slot types are stored in each slot's type column; rows below use 2 and 3 to allow lateness
    // and early leave, and 5 to excuse missing punches.
    QTest::addColumn<QString>("types");    // slot=type …
    // Each leave is written as type, begin date, begin time, end date, end time; type 0 counts as
    // private leave and 1 as public, judging by where the hours land.
    QTest::addColumn<QString>("leaves");   // type begin end; …
    QTest::addColumn<QString>("plans");    // begin end; …
    QTest::addColumn<QString>("expected");
    const QString full = QStringLiteral("1In=07:55 1Out=12:00 2In=13:25 2Out=17:35");
    const QString morning = QStringLiteral("1In=07:55 1Out=12:00");
    const QString none;
    // A: 08:00-12:00 and 13:30-17:30 attended (240 + 240 minutes), overtime 18:30-21:00
    QTest::newRow("punctual day") << kDay << "A" << full << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 0 sat 0 sun 0 legal 0 public 0 total 8";
    // 08:05 to 12:00 is 235 minutes and 13:30 to 17:30 is 240, since the 13:25 clock-in counts
    // from the shift's 13:30. Together that is 475 minutes, or 15 whole half hours, so 7.5 hours
    // of work.
    QTest::newRow("five minutes late") << kDay << "A" << "1In=08:05 1Out=12:00 2In=13:25 2Out=17:35" << none << none << none
        << "late 5/1 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    QTest::newRow("late allowed by type 2") << kDay << "A" << "1In=08:05 1Out=12:00 2In=13:25 2Out=17:35" << "1In=2" << none
        << none << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    QTest::newRow("late excused by leave at the punch") << kDay << "A" << "1In=08:05 1Out=12:00 2In=13:25 2Out=17:35" << none
        << "0 2026-12-07 08:00 2026-12-07 08:10" << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    QTest::newRow("late half minute to even") << kDay << "A" << "1In=08:04:30 1Out=12:00 2In=13:25 2Out=17:35" << none << none
        << none << "late 4/1 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    // 08:05:30 is 5.5 minutes late and rounds to 6 (half to even), 13:40 is 10 minutes late, so 16
    // late minutes over 2 periods.
    QTest::newRow("late in both periods") << kDay << "A" << "1In=08:05:30 1Out=12:00 2In=13:40 2Out=17:35" << none << none
        << none << "late 16/2 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    QTest::newRow("ten minutes early") << kDay << "A" << "1In=07:55 1Out=12:00 2In=13:25 2Out=17:20" << none << none << none
        << "late 0/0 early 10/1 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    QTest::newRow("early allowed by type 3") << kDay << "A" << "1In=07:55 1Out=12:00 2In=13:25 2Out=17:20" << "2Out=3" << none
        << none << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 7.5 over 0 sat 0 sun 0 legal 0 public 0 total 7.5";
    // The missing afternoon counts as 4 absent hours in 1 period. One attended period of two makes
    // half a day.
    QTest::newRow("afternoon missing") << kDay << "A" << morning << none << none << none
        << "late 0/0 early 0/0 absent 4/1 leave 0+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("clock-out missing") << kDay << "A" << "1In=07:55 1Out=12:00 2In=13:25" << none << none << none
        << "late 0/0 early 0/0 absent 4/1 leave 0+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("whole day absent") << kDay << "A" << none << none << none << none
        << "late 0/0 early 0/0 absent 8/2 leave 0+0 days 0 work 0 over 0 sat 0 sun 0 legal 0 public 0 total 0";
    QTest::newRow("type 5 excuses the missing punches") << kDay << "A" << morning << "2In=5 2Out=5" << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("private leave covers the afternoon") << kDay << "A" << morning << none
        << "0 2026-12-07 13:30 2026-12-07 17:30" << none
        << "late 0/0 early 0/0 absent 0/0 leave 4+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("public leave covers the whole day") << kDay << "A" << none << none
        << "1 2026-12-07 07:00 2026-12-07 18:00" << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+8 days 0 work 0 over 0 sat 0 sun 0 legal 0 public 0 total 0";
    // Leave of 13:30 to 15:00 gives 1.5 private hours but, not covering the whole period, still
    // leaves the afternoon absent. Leave of 16:00 to 18:00 is cut to 17:30 and also gives 1.5.
    QTest::newRow("leave covers the start of a period") << kDay << "A" << morning << none
        << "0 2026-12-07 13:30 2026-12-07 15:00" << none
        << "late 0/0 early 0/0 absent 4/1 leave 1.5+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("leave covers the end of a period") << kDay << "A" << morning << none
        << "0 2026-12-07 16:00 2026-12-07 18:00" << none
        << "late 0/0 early 0/0 absent 4/1 leave 1.5+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("leave inside a period counts nothing") << kDay << "A" << morning << none
        << "0 2026-12-07 14:00 2026-12-07 15:00" << none
        << "late 0/0 early 0/0 absent 4/1 leave 0+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    QTest::newRow("leave of another day") << kDay << "A" << morning << none << "0 2026-12-08 13:30 2026-12-08 17:30" << none
        << "late 0/0 early 0/0 absent 4/1 leave 0+0 days 0.5 work 4 over 0 sat 0 sun 0 legal 0 public 0 total 4";
    // S's period 1 (08:00 to 09:29, 89 minutes) is missing, so 1 absent hour. Punches 09:55 to
    // 10:30 are cut to 10:00 to 10:29, and 29 minutes give 0 hours of work.
    QTest::newRow("89 absent minutes") << kDay << "S" << "2In=09:55 2Out=10:30" << none << none << none
        << "late 0/0 early 0/0 absent 1/1 leave 0+0 days 0.5 work 0 over 0 sat 0 sun 0 legal 0 public 0 total 0";
    QTest::newRow("29 absent minutes") << kDay << "S" << "1In=07:55 1Out=09:30" << none << none << none
        << "late 0/0 early 0/0 absent 0/1 leave 0+0 days 0.5 work 1 over 0 sat 0 sun 0 legal 0 public 0 total 1";
    QTest::newRow("saturday") << "2026-12-05" << "A" << full << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 0 over 0 sat 8 sun 0 legal 0 public 0 total 8";
    QTest::newRow("sunday") << "2026-12-06" << "A" << full << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 0 over 0 sat 0 sun 8 legal 0 public 0 total 8";
    // On the holiday, 09:00 is 60 minutes late. 09:00 to 12:00 is 180 minutes, which all go to
    // legal holiday hours, with none to normal work.
    QTest::newRow("legal holiday, 09:00 to 12:00") << "2026-12-08" << "A" << "1In=09:00 1Out=12:00" << none << none << none
        << "late 60/1 early 0/0 absent 4/1 leave 0+0 days 0.5 work 0 over 0 sat 0 sun 0 legal 3 public 0 total 3";
    QTest::newRow("public holiday") << "2026-12-09" << "A" << full << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 0 over 0 sat 0 sun 0 legal 0 public 8 total 8";
    // An empty shift computes all zeros even with four punches stored.
    QTest::newRow("rest day") << kDay << "" << full << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 0 work 0 over 0 sat 0 sun 0 legal 0 public 0 total 0";
    // period 4: plan first, else the shift's 18:30-21:00 clamps the punches
    QTest::newRow("plan covers the clock-in") << kDay << "A" << full + " 4In=18:00 4Out=21:00" << none << none
        << "2026-12-07 18:00 2026-12-07 20:00"
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 2 sat 0 sun 0 legal 0 public 0 total 10";
    QTest::newRow("no plan, shift clamps") << kDay << "A" << full + " 4In=18:00 4Out=21:00" << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 2.5 sat 0 sun 0 legal 0 public 0 total 10.5";
    // Plan 17:00 to 22:00 leaves 18:20 to 20:50, which is 150 minutes or 2.5 hours. Plan 19:00 to
    // 23:00 gives 19:00 to 20:50, which is 110 minutes, cut down to 1.5 hours.
    QTest::newRow("plan covers both punches") << kDay << "A" << full + " 4In=18:20 4Out=20:50" << none << none
        << "2026-12-07 17:00 2026-12-07 22:00"
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 2.5 sat 0 sun 0 legal 0 public 0 total 10.5";
    QTest::newRow("plan covers the clock-out") << kDay << "A" << full + " 4In=18:20 4Out=20:50" << none << none
        << "2026-12-07 19:00 2026-12-07 23:00"
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 1.5 sat 0 sun 0 legal 0 public 0 total 9.5";
    // 18:30 to 20:44 is 134 minutes, which is 4 whole half hours, so 2 hours.
    QTest::newRow("overtime cut to half hours") << kDay << "A" << full + " 4In=18:30 4Out=20:44" << none << none << none
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 8 over 2 sat 0 sun 0 legal 0 public 0 total 10";
    QTest::newRow("overtime alone makes half a day") << kDay << "A" << "4In=18:30 4Out=21:00" << none << none << none
        << "late 0/0 early 0/0 absent 8/2 leave 0+0 days 0.5 work 0 over 2.5 sat 0 sun 0 legal 0 public 0 total 2.5";
    QTest::newRow("saturday overtime joins its bucket") << "2026-12-05" << "A" << full + " 4In=18:20 4Out=20:50" << none << none
        << "2026-12-05 17:00 2026-12-05 22:00"
        << "late 0/0 early 0/0 absent 0/0 leave 0+0 days 1 work 0 over 0 sat 10.5 sun 0 legal 0 public 0 total 10.5";
}

void TestAtdData::calcDay()
{
    QFETCH(QString, date);
    QFETCH(QString, shift);
    QFETCH(QString, expectedSlots);
    QFETCH(QString, types);
    QFETCH(QString, leaves);
    QFETCH(QString, plans);
    QFETCH(QString, expected);
    db::Database &db = fx.db();
    roster(QStringLiteral("E1"), date, shift);
    QVariantList values{date};
    QStringList cols{QStringLiteral("AtdDate")};
    for (const QString &s : expectedSlots.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = s.split(QLatin1Char('='));
        const int k = slotIndex(kv[0]);
        QVERIFY(k >= 0);
        cols << SlotColumn(k);
        // A 5-character time such as "07:55" becomes "07:55:00" before it is stored.
        values << date + QLatin1Char(' ') + (kv[1].size() == 5 ? kv[1] + QStringLiteral(":00") : kv[1]);
    }
    for (const QString &s : types.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList kv = s.split(QLatin1Char('='));
        cols << SlotTypeColumn(slotIndex(kv[0]));
        values << kv[1];
    }
    // 99.5 late minutes stored before: computing starts from zero
    db.exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, WorkClassCode, BeLateTime, AbsentTime, ")
                + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ('R1', 'E1', 'W1', 99, 9.5")
                + QStringLiteral(", ?").repeated(int(cols.size())) + QStringLiteral(")"),
            values);
    // One counter serves both leaves and plans, so their ItemCode and BillCode values never
    // collide within a row.
    int n = 0;
    for (const QString &l : leaves.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = l.trimmed().split(QLatin1Char(' '));
        db.exec(QStringLiteral("INSERT INTO TAtdLeave (ItemCode, EmployeeCode, BeginTime, EndTime, LeaveType) VALUES (?, 'E1', ?, ?, ?)"),
                {QStringLiteral("L%1").arg(++n), p[1] + QLatin1Char(' ') + p[2] + QStringLiteral(":00"),
                 p[3] + QLatin1Char(' ') + p[4] + QStringLiteral(":00"), p[0]});
    }
    for (const QString &l : plans.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList p = l.trimmed().split(QLatin1Char(' '));
        const QString bill = QStringLiteral("JB%1").arg(++n);
        db.exec(QStringLiteral("INSERT INTO TAtdOverTimePlan (BillCode, BeginTime, EndTime) VALUES (?, ?, ?)"),
                {bill, p[0] + QLatin1Char(' ') + p[1] + QStringLiteral(":00"), p[2] + QLatin1Char(' ') + p[3] + QStringLiteral(":00")});
        db.exec(QStringLiteral("INSERT INTO TAtdOverTimePlanD (ItemCode, BillCode, EmployeeCode) VALUES (?, ?, 'E1')"), {bill + QStringLiteral("E1"), bill});
    }
    // a plan and a leave of someone else never count
    db.exec(QStringLiteral("INSERT INTO TAtdLeave (ItemCode, EmployeeCode, BeginTime, EndTime, LeaveType) VALUES"
                           " ('LX', 'E2', '2026-12-01 00:00:00', '2026-12-31 00:00:00', '0')"));

    AtdDay row = storedDay(QStringLiteral("E1"), date);
    QStringList errors;
    QVERIFY(CalcAttendanceDay(db, row, errors));
    QCOMPARE(errors, QStringList());
    QCOMPARE(totalsText(row.totals), expected);

    // the month computed from preloaded data writes the same
    const QDate d = QDate::fromString(date, Qt::ISODate);
    // Computing the range from preloaded data must store the same totals as the row-by-row
    // CalcAttendanceDay call above.
    const RunResult r = ComputeRange(db, d, d.addDays(1), {QStringLiteral("E1")});
    QCOMPARE(r.errors, QStringList());
    QCOMPARE(totalsText(storedDay(QStringLiteral("E1"), date).totals), expected);
}

void TestAtdData::calcDayWithoutRoster()
{
    // The stored 5 late minutes and 1 attended day must be wiped even though the day cannot be
    // computed.
    fx.db().exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, BeLateTime, AttendDays) VALUES"
                                " ('R1', 'E1', '2026-12-07', 5, 1)"));
    AtdDay row = storedDay(QStringLiteral("E1"), kDay);
    QStringList errors;
    // With no roster, the function returns false, adds one error and leaves all totals at zero;
    // ComputeRange reports the same error and stores zeros.
    QVERIFY(!CalcAttendanceDay(fx.db(), row, errors));
    QCOMPARE(errors, QStringList{QStringLiteral("员工E1 2026-12-07没有排班！")});
    QCOMPARE(row.totals, AtdTotals());
    const RunResult r = ComputeRange(fx.db(), QDate(2026, 12, 7), QDate(2026, 12, 8));
    QCOMPARE(r.errors, errors);
    QCOMPARE(storedDay(QStringLiteral("E1"), kDay).totals, AtdTotals());
}

namespace {

// A fortnight of two employees: shifts, rest days, a holiday, leave, a plan,
// lateness, a missing punch and a double swipe, so that every rule has a say.
void fortnight(db::Database &db, const std::function<void(const QString &, const QString &, const QString &)> &roster,
               const std::function<void(const QString &, const QString &, const QString &)> &punch)
{
    // December 1 to 14; the 6th and 13th are Sundays, with an empty shift and no punches.
    for (int d = 1; d <= 14; ++d) {
        const QDate day(2026, 12, d);
        const QString date = day.toString(Qt::ISODate);
        for (const QString &e : {QStringLiteral("E1"), QStringLiteral("E2")}) {
            const bool late = e == QLatin1String("E2");
            roster(e, date, day.dayOfWeek() == 7 ? QString() : late ? QStringLiteral("B") : QStringLiteral("A"));
            if (day.dayOfWeek() == 7 || (e == QLatin1String("E1") && d == 3))
                continue;   // Sundays off; E1 away on the 3rd
            // m cycles through 0 to 22. For example, E1 on the 1st gets m = 7, punching 07:57:14,
            // then 07:58:00, then 12:01, 13:27 and 17:22.
            const int m = (d * 7 + (late ? 3 : 0)) % 23;   // arrival varies, a few minutes late now and then
            auto at = [&](const char *base, int minutes, int seconds = 0) {
                return date + QLatin1Char(' ')
                    + QTime::fromString(QLatin1String(base)).addSecs(minutes * 60 + seconds).toString(QStringLiteral("HH:mm:ss"));
            };
            if (late) {
                punch(e, at("13:50", m % 20, m), QStringLiteral("0"));
                punch(e, at("18:00", 0, 30), QStringLiteral("0"));
                punch(e, at("18:40", 0), QStringLiteral("0"));
                // E2 has no last clock-out on the 9th, and E1 has no afternoon clock-in on the
                // 10th, whose afternoon L1 covers as leave.
                if (d != 9)
                    punch(e, at("23:05", m), QStringLiteral("0"));
            } else {
                punch(e, at("07:50", m % 20, m * 2), QStringLiteral("0"));
                punch(e, at("07:51", m % 20), QStringLiteral("0"));   // a second swipe
                punch(e, at("12:01", 0), QStringLiteral("0"));
                if (d != 10)
                    punch(e, at("13:20", m), QStringLiteral("0"));
                punch(e, at("17:15", m), QStringLiteral("0"));
                // E1 works overtime on the 4th, 8th and 12th, the days JB1's span from the 4th to
                // the 12th covers.
                if (d % 4 == 0) {
                    punch(e, at("18:20", 0), QStringLiteral("0"));
                    punch(e, at("20:50", m % 10), QStringLiteral("0"));
                }
            }
        }
    }
    db.exec(QStringLiteral("INSERT INTO TAtdLeave (ItemCode, EmployeeCode, BeginTime, EndTime, LeaveType) VALUES"
                           " ('L1', 'E1', '2026-12-10 13:30:00', '2026-12-10 17:30:00', '0'),"
                           " ('L2', 'E1', '2026-12-03 08:00:00', '2026-12-03 12:00:00', '1'),"
                           " ('L3', 'E2', '2026-12-11 13:50:00', '2026-12-11 14:30:00', '0')"));
    db.exec(QStringLiteral("INSERT INTO TAtdOverTimePlan (BillCode, BeginTime, EndTime) VALUES ('JB1', '2026-12-04 18:00:00', '2026-12-12 20:00:00')"));
    db.exec(QStringLiteral("INSERT INTO TAtdOverTimePlanD (ItemCode, BillCode, EmployeeCode) VALUES ('JB1E1', 'JB1', 'E1')"));
}

} // namespace

void TestAtdData::monthInMemoryEqualsRowByRow()
{
    db::Database &db = fx.db();
    fortnight(db, [this](const QString &e, const QString &d, const QString &s) { roster(e, d, s); },
              [this](const QString &e, const QString &at, const QString &t) { punch(e, at, t); });
    const QDate from(2026, 12, 1), to(2026, 12, 15);
    const RunResult r = PostAndCompute(db, from, to);
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(QLatin1Char('\n'))));
    // 2 × 12: both employees over the twelve days of the 1st to 14th that are not Sundays.
    QCOMPARE(fx.rows(QStringLiteral("TAtdData")), 2 * 12);
    const QList<AtdDay> stored = LoadAtdDays(db, from, to);
    QCOMPARE(stored.size(), 24);
    int late = 0, absent = 0, over = 0, leave = 0;
    for (AtdDay row : stored) {
        const AtdTotals inMemory = row.totals;
        QStringList errors;
        // Each stored row is computed again on its own; any difference from the totals written by
        // PostAndCompute fails with both texts shown.
        CalcAttendanceDay(db, row, errors);
        QVERIFY(errors.isEmpty());
        QVERIFY2(inMemory == row.totals, qPrintable(row.employee + row.date.toString(Qt::ISODate) + QLatin1Char(' ')
                                                    + totalsText(inMemory) + QStringLiteral(" / ") + totalsText(row.totals)));
        late += inMemory.beLateCount;
        absent += inMemory.absentCount;
        over += inMemory.normalOverTime > 0;
        leave += inMemory.privateLeaveTime > 0 || inMemory.publicLeaveTime > 0;
    }
    // the fortnight exercised what it was made for
    QVERIFY(late > 0);
    QVERIFY(absent > 0);
    QVERIFY(over > 0);
    QVERIFY(leave >= 2);
}

void TestAtdData::computingTwiceChangesNothing()
{
    db::Database &db = fx.db();
    fortnight(db, [this](const QString &e, const QString &d, const QString &s) { roster(e, d, s); },
              [this](const QString &e, const QString &at, const QString &t) { punch(e, at, t); });
    const QDate from(2026, 12, 1), to(2026, 12, 15);
    PostPunches(db, from, to);
    const RunResult first = ComputeRange(db, from, to);
    QVERIFY(first.updated > 0);
    const auto sums = [&] {
        // Weights of 1, 100 and 10000 fold the three sums into one number, so a change in any of
        // them changes the result.
        return db.scalar(QStringLiteral("SELECT SUM(BeLateTime) + SUM(AbsentTime) * 100 + SUM(TotalWorkTime) * 10000 FROM TAtdData")).toDouble();
    };
    const double before = sums();
    const RunResult second = ComputeRange(db, from, to);
    // A second computation over unchanged data reports no updated or inserted rows, and posting
    // the same punches again also changes nothing.
    QCOMPARE(second.updated, 0);
    QCOMPARE(second.inserted, 0);
    QCOMPARE(sums(), before);
    const RunResult reposted = PostAndCompute(db, from, to);
    QCOMPARE(reposted.updated, 0);
    QCOMPARE(sums(), before);
}

void TestAtdData::calcInDataSet()
{
    roster(QStringLiteral("E1"), kDay, QStringLiteral("A"));
    fx.db().exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, AtdTime1In, AtdTime1Out, BeLateTime)"
                                " VALUES ('R1', 'E1', '2026-12-07', '2026-12-07 08:10:00', '2026-12-07 12:00:00', 40)"));
    db::DataSet rows;
    rows.open(fx.db(), QStringLiteral("SELECT * FROM TAtdData"));
    rows.setUpdateTable(QStringLiteral("TAtdData"), {QStringLiteral("ItemCode")});
    QStringList errors;
    // The DataSet overload computes the current row in memory: 08:10 against 08:00 gives 10 late
    // minutes, the missing afternoon gives 4 absent hours, and one period of two gives half a day.
    QVERIFY(CalcAttendanceDay(fx.db(), rows, errors));
    QCOMPARE(rows.value(QStringLiteral("BeLateTime")).toInt(), 10);
    QCOMPARE(rows.value(QStringLiteral("AbsentTime")).toDouble(), 4.0);
    QCOMPARE(rows.value(QStringLiteral("AttendDays")).toDouble(), 0.5);
    // not in the database before it is sent
    QCOMPARE(fx.count(QStringLiteral("SELECT BeLateTime FROM TAtdData")), 40);
    // Only applyUpdates sends the new value, replacing the 40 stored before.
    rows.applyUpdates();
    QCOMPARE(fx.count(QStringLiteral("SELECT BeLateTime FROM TAtdData")), 10);
}

void TestAtdData::oneRowPerEmployeeAndDay()
{
    fx.db().exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate) VALUES ('R1', 'E1', '2026-12-07')"));
    // A second row for the same employee and day is refused, even with the date bound as a QDate
    // rather than text.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             fx.db().exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate) VALUES ('R2', 'E1', ?)"),
                                          {QDate(2026, 12, 7)}));
}

void TestAtdData::employeesOfMonthAndSums()
{
    db::Database &db = fx.db();
    addEmployee(QStringLiteral("E3"), QDate(2026, 11, 30));   // left before December
    addEmployee(QStringLiteral("E4"), QDate(2026, 12, 1));    // left on its first day
    db::DataSet listed;
    // For month 202612, E3, who left on 11-30, is left out, while E4, who left on 12-01, is still
    // listed. Month 13 is refused with a DbError.
    db::callProcedure(db, QStringLiteral("PGetEmployee"), {QStringLiteral("202612")}, listed);
    QStringList codes;
    for (int i = 0; i < listed.rowCount(); ++i)
        codes << listed.valueAt(i, QStringLiteral("EmployeeCode")).toString();
    QCOMPARE(codes, (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E4")}));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::callProcedure(db, QStringLiteral("PGetEmployee"), {QStringLiteral("202613")}, listed));

    db.exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, BeLateTime, TotalWorkTime, AttendDays) VALUES"
                           " ('R1', 'E1', '2026-12-01', 5, 8, 1), ('R2', 'E1', '2026-12-31', 3, 7.5, 0.5),"
                           " ('R3', 'E1', '2027-01-01', 100, 8, 1), ('R4', 'E2', '2026-11-30', 7, 8, 1)"));
    db::DataSet sums;
    // Only E1's December rows R1 and R2 count: 5 + 3 late minutes, 8 + 7.5 work hours and 1 + 0.5
    // days. E2's only row is in November, so there is one result row.
    db::callProcedure(db, QStringLiteral("PAtdDataSumByEmployee"), {QStringLiteral("2026"), QStringLiteral("12")}, sums);
    QCOMPARE(sums.rowCount(), 1);
    QCOMPARE(sums.valueAt(0, QStringLiteral("BeLateTime")).toInt(), 8);
    QCOMPARE(sums.valueAt(0, QStringLiteral("TotalWorkTime")).toDouble(), 15.5);
    QCOMPARE(sums.valueAt(0, QStringLiteral("AttendDays")).toDouble(), 1.5);
}

void TestAtdData::restDaysFromCompanyParameter_data()
{
    QTest::addColumn<QString>("rest");   // TSysParam value; "-": no row
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("expected");   // hours: normal saturday sunday legal public
    // December 2026: the 4th a Friday, the 5th a Saturday, the 8th a legal
    // holiday (Tuesday), the 12th a legal holiday on a Saturday
    QTest::newRow("no parameter: saturday rests") << "-" << "2026-12-05" << "0 8 0 0 0";
    QTest::newRow("no parameter: monday works") << "-" << kDay << "8 0 0 0 0";
    QTest::newRow("six-day week: saturday works") << "7" << "2026-12-05" << "8 0 0 0 0";
    QTest::newRow("six-day week: sunday rests") << "7" << "2026-12-06" << "0 0 8 0 0";
    QTest::newRow("holiday on a weekday") << "7" << "2026-12-08" << "0 0 0 8 0";
    QTest::newRow("holiday on a working saturday") << "7" << "2026-12-12" << "0 0 0 8 0";
    QTest::newRow("holiday on a resting saturday") << "67" << "2026-12-12" << "0 0 0 8 0";
    QTest::newRow("friday rest counts with sunday") << "5,6" << "2026-12-04" << "0 0 8 0 0";
    QTest::newRow("no rest day at all") << "" << "2026-12-06" << "8 0 0 0 0";
}

// The attendance computation splits by the company's rest days, in memory
// and row by row, and the procedure's month sums carry that split.
void TestAtdData::restDaysFromCompanyParameter()
{
    QFETCH(QString, rest);
    QFETCH(QString, date);
    QFETCH(QString, expected);
    db::Database &db = fx.db();
    db.exec(QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES ('2026-12-12', '补假', '0')"));
    // "-" writes no parameter, so the default applies, under which Saturday rests. An empty string
    // writes a parameter with no rest days, so even Sunday counts as normal work.
    if (rest != QLatin1String("-"))
        WriteRestDays(db, ParseRestDays(rest));
    roster(QStringLiteral("E1"), date, QStringLiteral("A"));
    for (const char *at : {"07:55:00", "12:00:00", "13:25:00", "17:35:00"})
        punch(QStringLiteral("E1"), date + QLatin1Char(' ') + QLatin1String(at));
    const QDate d = QDate::fromString(date, Qt::ISODate);
    // The same four punches make an 8-hour day, so TotalWorkTime stays 8 and only the column
    // receiving it changes between rows.
    const RunResult r = PostAndCompute(db, d, d.addDays(1));
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(QLatin1Char('\n'))));

    AtdDay row = storedDay(QStringLiteral("E1"), date);
    const AtdTotals inMemory = row.totals;
    QStringList errors;
    QVERIFY(CalcAttendanceDay(db, row, errors));
    // Computing the stored day row by row must give what PostAndCompute wrote from memory.
    QCOMPARE(totalsText(row.totals), totalsText(inMemory));

    db::DataSet sums;
    db::callProcedure(db, QStringLiteral("PAtdDataSumByEmployee"), {QStringLiteral("2026"), QStringLiteral("12")}, sums);
    QCOMPARE(sums.rowCount(), 1);
    QStringList got;
    for (const char *c : {"NormalWorkTime", "SaturdayOverTime", "SundayOverTime", "LegalHolidayOverTime", "PublicHolidayOverTime"})
        got << QString::number(sums.valueAt(0, QLatin1String(c)).toDouble());
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    QCOMPARE(sums.valueAt(0, QStringLiteral("TotalWorkTime")).toDouble(), 8.0);
}

QTEST_MAIN(TestAtdData)
#include "tst_atddata.moc"
