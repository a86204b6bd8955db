/*
 * Tests the payroll engine directly, without windows. The checks cover month validation, the
 * bucket a day falls into, the monthly piece-work sums and where rest days come from, one saved
 * sum row per employee per month, and the attendance sums built by code and by the
 * PAtdDataSumByEmployee procedure. computePayroll is checked too: figures worked by hand,
 * selection by class and by codes with quotes, items sharing data sources, leavers, failing items,
 * a stopped run and refused input. init gives each test an empty database. Tests call
 * payrollFixture for the seeded month, or build rows with employee and piece. Expected NULLs
 * appear as N in the data tables.
 */
#include "attendance.h"
#include "db/dataset.h"
#include "db/procedures.h"
#include "db/query.h"
#include "formfixture.h"
#include "monthsums.h"
#include "payroll.h"
#include "payrollfixture.h"
#include "payrollrun.h"

#include <QtTest>
#include <cmath>

using namespace qorvan;
using namespace qorvan::payroll;

namespace {

// The month every test computes, also bound by figure to find its row.
const QString kMonth = QStringLiteral("202612");

// A NULL read back from the database, for the tables of expected figures.
const double N = std::nan("");

} // namespace

class TestPayrollRun : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void yearMonth_data();
    void yearMonth();
    void dayBuckets_data();
    void dayBuckets();
    void pieceWorkSplitsByDayTypeAndClass();
    void pieceWorkRestDaysFromCompanyParameter_data();
    void pieceWorkRestDaysFromCompanyParameter();
    void postingTwiceKeepsOneRowPerEmployee();
    void procedureAndWindowPathShareTheMonth();
    void payrollWorkedByHand_data();
    void payrollWorkedByHand();
    void selectionBindsCodesWithQuotes_data();
    void selectionBindsCodesWithQuotes();
    void itemsShareSourcesAndTables_data();
    void itemsShareSourcesAndTables();
    void leaversGetBaseAndFormulas();
    void failingItemsAreEmptiedNotKept();
    void stoppedRunKeepsNothing();
    void refusesBadMonthAndEmptySelection();

private:
    // Adds to TEmployee unless a table is named; leaversGetBaseAndFormulas passes TLeaveEmployee.
    void employee(const QString &code, const QString &cls, const QString &table = QStringLiteral("TEmployee"))
    {
        payroll::fixture::addEmployee(fx.db(), code, cls, table);
    }
    void piece(const QString &item, const QString &employee, const QString &cls, const QString &day, int qty, double price)
    {
        payroll::fixture::addPiece(fx.db(), item, employee, cls, day, qty, price);
    }
    // Seeds the six employees of the month; A02 already has a payroll row with F06 = 999, which
    // several tests check is left alone.
    void payrollFixture() { payroll::fixture::seedPayrollMonth(fx.db()); }
    QVariant figure(const QString &employee, const QString &item, const QString &table = QStringLiteral("TPrPayroll"));

    qorvan::test::FormFixture fx;
};

// The item and table names are pasted into the SQL text, while the employee and month are bound. A
// NULL field and a missing row both give a null QVariant.
QVariant TestPayrollRun::figure(const QString &employee, const QString &item, const QString &table)
{
    return fx.db().scalar(QStringLiteral("SELECT ") + item + QStringLiteral(" FROM ") + table
                              + QStringLiteral(" WHERE EmployeeCode = ? AND YearMonth = ?"),
                          {employee, kMonth});
}

void TestPayrollRun::yearMonth_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("valid");
    // Only six ASCII digits with a month from 01 to 12 are valid; the full-width row shows that
    // other digits are refused.
    QTest::newRow("december") << "202612" << true;
    QTest::newRow("january") << "202701" << true;
    QTest::newRow("month 13") << "202613" << false;
    QTest::newRow("month 00") << "202600" << false;
    QTest::newRow("short") << "20261" << false;
    QTest::newRow("dash") << "2026-1" << false;
    QTest::newRow("sign") << "+02612" << false;
    QTest::newRow("letters") << "2026ab" << false;
    QTest::newRow("full-width digits") << QString::fromUtf8("２０２６１２") << false;
    QTest::newRow("empty") << "" << false;
}

void TestPayrollRun::yearMonth()
{
    QFETCH(QString, month);
    QFETCH(bool, valid);
    QCOMPARE(isValidYearMonth(month), valid);
}

void TestPayrollRun::dayBuckets_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("rest");   // ISO weekdays
    QTest::addColumn<int>("bucket");
    // Buckets are kept as ints so that the data table can carry them.
    const int normal = int(DayBucket::Normal), sat = int(DayBucket::Saturday), sun = int(DayBucket::Sunday),
              legal = int(DayBucket::LegalHoliday), pub = int(DayBucket::PublicHoliday);
    // December 2026: the 1st is a Tuesday; holidays on Saturday the 12th (legal)
    // and Friday the 25th (public)
    QTest::newRow("monday") << "2026-12-07" << "67" << normal;
    QTest::newRow("friday") << "2026-12-04" << "67" << normal;
    QTest::newRow("saturday") << "2026-12-05" << "67" << sat;
    QTest::newRow("sunday") << "2026-12-06" << "67" << sun;
    QTest::newRow("legal holiday on a saturday") << "2026-12-12" << "67" << legal;
    QTest::newRow("public holiday on a friday") << "2026-12-25" << "67" << pub;
    QTest::newRow("working saturday") << "2026-12-05" << "7" << normal;
    QTest::newRow("sunday when only sunday rests") << "2026-12-06" << "7" << sun;
    QTest::newRow("holiday even on a working saturday") << "2026-12-12" << "7" << legal;
    QTest::newRow("no rest day at all") << "2026-12-06" << "" << normal;
}

void TestPayrollRun::dayBuckets()
{
    QFETCH(QString, day);
    QFETCH(QString, rest);
    QFETCH(int, bucket);
    // The holiday type "0" makes the 12th legal and "1" makes the 25th public; both rank above any
    // rest day.
    const QHash<QDate, QString> holidays{{QDate(2026, 12, 12), QStringLiteral("0")}, {QDate(2026, 12, 25), QStringLiteral("1")}};
    QSet<int> restDays;
    // Each character gives its digit, so "67" becomes {6, 7} (ISO Saturday and Sunday), and an
    // empty string gives no rest day at all.
    for (const QChar c : rest)
        restDays.insert(c.digitValue());
    QCOMPARE(int(dayBucket(QDate::fromString(day, Qt::ISODate), holidays, restDays)), bucket);
}

void TestPayrollRun::pieceWorkSplitsByDayTypeAndClass()
{
    auto &db = fx.db();
    db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES"
                           " ('C1', 'sewing 1', 'D1'), ('C2', 'sewing 2', 'D1'), ('C3', 'pressing', 'D2')"));
    db.exec(QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES (?, 'legal', '0'), (?, 'public', '1')"),
            {QDateTime(QDate(2026, 12, 12), QTime(0, 0)), QDateTime(QDate(2026, 12, 25), QTime(0, 0))});
    // A01 is registered in C2, yet the row expected below shows C1 and the C1 class amount.
    employee(QStringLiteral("A01"), QStringLiteral("C2"));   // moved class after the month's work
    employee(QStringLiteral("A02"), QStringLiteral("C1"));
    employee(QStringLiteral("A03"), QStringLiteral("C3"));
    // A01 in class C1: a weekday, a Saturday, a Sunday, a holiday Saturday,
    // a public holiday; then a little in C2
    piece(QStringLiteral("1"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-01"), 10, 1.5);
    piece(QStringLiteral("2"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-05"), 4, 2.25);
    piece(QStringLiteral("3"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-06"), 3, 1.0);
    piece(QStringLiteral("4"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-12"), 2, 5.0);
    piece(QStringLiteral("5"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-25"), 1, 7.0);
    piece(QStringLiteral("6"), QStringLiteral("A01"), QStringLiteral("C2"), QStringLiteral("2026-12-02"), 1, 0.5);
    piece(QStringLiteral("7"), QStringLiteral("A02"), QStringLiteral("C1"), QStringLiteral("2026-12-31"), 100, 0.1);
    piece(QStringLiteral("8"), QStringLiteral("A03"), QStringLiteral("C3"), QStringLiteral("2026-12-15"), 8, 1.25);
    // other months count nowhere
    piece(QStringLiteral("9"), QStringLiteral("A02"), QStringLiteral("C1"), QStringLiteral("2026-11-30"), 1000, 1.0);
    piece(QStringLiteral("10"), QStringLiteral("A03"), QStringLiteral("C3"), QStringLiteral("2027-01-01"), 1000, 1.0);
    // Time work on Saturday the 19th, 2 × 12.5 = 25, counts into A03's piece-work sums.
    db.exec(QStringLiteral("INSERT INTO TMfrTimeWork (ItemCode, Qty, UnitPrice, EmployeeCode, WorkClassCode, RegisterDate)"
                           " VALUES ('T1', 2, 12.5, 'A03', 'C3', ?)"),
            {QDate(2026, 12, 19)});

    const QList<SumRow> rows = computeMfrSums(db, kMonth);
    QCOMPARE(rows.size(), 3);
    struct Want {
        QString code, cls;
        double total, normal, sat, sun, legal, pub, cls_, dep;
    };
    // A01: 15 + 0.5 weekday, 9 Saturday, 3 Sunday, 10 legal, 7 public; C1 = 44 + 10, D1 = C1 + C2
    const Want want[] = {{"A01", "C1", 44.5, 15.5, 9, 3, 10, 7, 54, 54.5},
                         {"A02", "C1", 10, 10, 0, 0, 0, 0, 54, 54.5},
                         {"A03", "C3", 35, 10, 25, 0, 0, 0, 35, 35}};
    for (int i = 0; i < 3; ++i) {
        const SumRow &r = rows[i];
        const Want &w = want[i];
        QCOMPARE(r.employeeCode, w.code);
        QCOMPARE(r.values.value("WorkClassCode").toString(), w.cls);
        QCOMPARE(r.values.value("TotalAmount").toDouble(), w.total);
        QCOMPARE(r.values.value("NormalAmount").toDouble(), w.normal);
        QCOMPARE(r.values.value("SaturdayAmount").toDouble(), w.sat);
        QCOMPARE(r.values.value("SundayAmount").toDouble(), w.sun);
        QCOMPARE(r.values.value("LegalHolidayAmount").toDouble(), w.legal);
        QCOMPARE(r.values.value("PublicHolidayAmount").toDouble(), w.pub);
        QCOMPARE(r.values.value("WorkClassAmount").toDouble(), w.cls_);
        QCOMPARE(r.values.value("DepartmentAmount").toDouble(), w.dep);
        // every day in exactly one bucket
        const double buckets = r.values.value("NormalAmount").toDouble() + r.values.value("SaturdayAmount").toDouble()
            + r.values.value("SundayAmount").toDouble() + r.values.value("LegalHolidayAmount").toDouble()
            + r.values.value("PublicHolidayAmount").toDouble();
        QCOMPARE(buckets, w.total);
    }
}

void TestPayrollRun::pieceWorkRestDaysFromCompanyParameter_data()
{
    QTest::addColumn<QString>("rest");   // TSysParam value; "-": no row
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("column");   // where the work lands; empty: refused
    // December 2026: the 5th a Saturday, the 12th a Saturday and legal
    // holiday, the 25th a Friday and public holiday
    QTest::newRow("no parameter: saturday") << "-" << "2026-12-05" << "SaturdayAmount";
    QTest::newRow("no parameter: sunday") << "-" << "2026-12-06" << "SundayAmount";
    QTest::newRow("no parameter: monday") << "-" << "2026-12-07" << "NormalAmount";
    QTest::newRow("six-day week: saturday is ordinary") << "7" << "2026-12-05" << "NormalAmount";
    QTest::newRow("six-day week: sunday") << "7" << "2026-12-06" << "SundayAmount";
    QTest::newRow("public holiday on a weekday") << "7" << "2026-12-25" << "PublicHolidayAmount";
    QTest::newRow("legal holiday on a working saturday") << "7" << "2026-12-12" << "LegalHolidayAmount";
    QTest::newRow("legal holiday on a resting saturday") << "67" << "2026-12-12" << "LegalHolidayAmount";
    // With "56" Friday and Saturday rest, and a rest day other than 6 lands in SundayAmount.
    QTest::newRow("a friday rest counts with sunday") << "56" << "2026-12-04" << "SundayAmount";
    QTest::newRow("no rest day at all") << "" << "2026-12-06" << "NormalAmount";
    // A parameter with a non-digit makes computeMfrSums throw instead of guessing.
    QTest::newRow("a mistyped parameter is refused") << "6x" << "2026-12-05" << "";
}

void TestPayrollRun::pieceWorkRestDaysFromCompanyParameter()
{
    QFETCH(QString, rest);
    QFETCH(QString, day);
    QFETCH(QString, column);
    auto &db = fx.db();
    // "-" means no TSysParam row at all, which rests Saturday and Sunday as the first rows show.
    if (rest != QLatin1String("-"))
        db.exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamValue, ParamOrder) VALUES ('PR', 'RestDays', ?, 1)"),
                {rest});
    db.exec(QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES (?, 'legal', '0'), (?, 'public', '1')"),
            {QDateTime(QDate(2026, 12, 12), QTime(0, 0)), QDateTime(QDate(2026, 12, 25), QTime(0, 0))});
    employee(QStringLiteral("A01"), QStringLiteral("C1"));
    piece(QStringLiteral("1"), QStringLiteral("A01"), QStringLiteral("C1"), day, 2, 1.5);
    // an ordinary Wednesday beside it, so that a day type that leaks shows
    piece(QStringLiteral("2"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-02"), 1, 10.0);
    if (column.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(db::DbError, computeMfrSums(db, kMonth));
        return;
    }
    const QList<SumRow> rows = computeMfrSums(db, kMonth);
    QCOMPARE(rows.size(), 1);
    // 2 × 1.5 = 3 on the tested day plus 1 × 10 = 10 on the Wednesday gives 13.
    QCOMPARE(rows[0].values.value("TotalAmount").toDouble(), 13.0);
    for (const char *c : {"NormalAmount", "SaturdayAmount", "SundayAmount", "LegalHolidayAmount", "PublicHolidayAmount"}) {
        // For a "SaturdayAmount" row, Saturday holds 3, Normal holds 10 and the rest hold 0. When
        // the expected column is NormalAmount itself, Normal holds 13.
        const double want = (column == QLatin1String(c) ? 3.0 : 0.0) + (qstrcmp(c, "NormalAmount") == 0 ? 10.0 : 0.0);
        QCOMPARE(rows[0].values.value(QLatin1String(c)).toDouble(), want);
    }
}

void TestPayrollRun::postingTwiceKeepsOneRowPerEmployee()
{
    auto &db = fx.db();
    employee(QStringLiteral("A01"), QStringLiteral("C1"));
    piece(QStringLiteral("1"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-01"), 10, 1.5);
    // The first save stores 10 × 1.5 = 15 for December.
    saveMfrSums(db, kMonth, computeMfrSums(db, kMonth));
    // another month stays as it was
    saveMfrSums(db, QStringLiteral("202611"), {SumRow{QStringLiteral("A01"), {{QStringLiteral("TotalAmount"), 3.0}}}});
    piece(QStringLiteral("2"), QStringLiteral("A01"), QStringLiteral("C1"), QStringLiteral("2026-12-02"), 1, 1.0);
    // After one more piece of 1 × 1.0, saving again replaces December's row: one row holding 16.
    saveMfrSums(db, kMonth, computeMfrSums(db, kMonth));
    QCOMPARE(fx.rows("TPrMfrDataSum", "YearMonth = ?", {kMonth}), 1);
    QCOMPARE(db.scalar("SELECT TotalAmount FROM TPrMfrDataSum WHERE YearMonth = ?", {kMonth}).toDouble(), 16.0);
    QCOMPARE(fx.rows("TPrMfrDataSum", "YearMonth = '202611'"), 1);
    // and the database itself refuses a second row of the month
    QVERIFY_THROWS_EXCEPTION(db::DbError, db.exec("INSERT INTO TPrMfrDataSum (ItemCode, YearMonth, EmployeeCode) VALUES ('x', ?, 'A01')",
                                                  {kMonth}));
}

void TestPayrollRun::procedureAndWindowPathShareTheMonth()
{
    auto &db = fx.db();
    // Needed before the procedure is called by name below.
    attendance::registerProcedures();
    // Each day row gets 8 hours of Sunday overtime only on the 6th, a Sunday.
    auto day = [&](const QString &item, const QString &code, int d, double days, double overtime) {
        db.exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, AttendDays, NormalOverTime, SunDayOverTime)"
                               " VALUES (?, ?, ?, ?, ?, ?)"),
                {item, code, QDateTime(QDate(2026, 12, d), QTime(0, 0)), days, overtime, d == 6 ? 8.0 : 0.0});
    };
    // A01 works out to AttendDays 1 + 1 + 0 = 2, normal overtime 2 + 0.5 = 2.5 and Sunday overtime
    // 8. A02 gets 0.5 + 1 = 1.5, because the January row is left out.
    day("1", "A01", 1, 1, 2);
    day("2", "A01", 2, 1, 0.5);
    day("3", "A01", 6, 0, 0);
    day("4", "A02", 1, 0.5, 0);
    day("5", "A02", 30, 1, 0);   // the last day counts; the next month's first does not
    db.exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, AttendDays) VALUES ('6', 'A02', ?, 1)"),
            {QDateTime(QDate(2027, 1, 1), QTime(0, 0))});
    // the window's path, then the procedure, then the window's again
    for (int round = 0; round < 3; ++round) {
        if (round == 1) {
            db::DataSet sums;
            // The procedure takes the year and the month as separate strings.
            db::callProcedure(db, QStringLiteral("PAtdDataSumByEmployee"), {QStringLiteral("2026"), QStringLiteral("12")}, sums);
        } else {
            saveAtdSums(db, kMonth, computeAtdSums(db, kMonth));
        }
        // Each round leaves two rows, so each path replaces the month written by the other instead
        // of adding to it.
        QCOMPARE(fx.rows("TPrAtdDataSum"), 2);
        QCOMPARE(db.scalar("SELECT AttendDays FROM TPrAtdDataSum WHERE EmployeeCode = 'A01'").toDouble(), 2.0);
        QCOMPARE(db.scalar("SELECT NormalOverTime FROM TPrAtdDataSum WHERE EmployeeCode = 'A01'").toDouble(), 2.5);
        QCOMPARE(db.scalar("SELECT SundayOverTime FROM TPrAtdDataSum WHERE EmployeeCode = 'A01'").toDouble(), 8.0);
        QCOMPARE(db.scalar("SELECT AttendDays FROM TPrAtdDataSum WHERE EmployeeCode = 'A02'").toDouble(), 1.5);
    }
}

void TestPayrollRun::payrollWorkedByHand_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<double>>("f");   // F01 … F10
    // The expected figures satisfy F10 = F08 − F09, and F08 is the larger of F01 and F04 plus F05
    // and F07. For A02 that is 6400.5 + 250 + 90 = 6740.5, and 6740.5 − 52.22 = 6688.28. Where F02
    // is not zero, F06 = F01 / F02, so A01 gets 5200 / 26 = 200.
    QTest::newRow("time worker") << "A01" << QList<double>{5200, 26, 10, 0, 100, 200, 375, 5675, 20.25, 5654.75};
    QTest::newRow("piece beats base, typed allowance kept")
        << "A02" << QList<double>{3000, 25, 4, 6400.5, 250, 120, 90, 6740.5, 52.22, 6688.28};
    QTest::newRow("no days: division by zero gives 0")
        << "A03" << QList<double>{6000, 0, 0, 9000, 100, 0, 0, 9100, 200, 8900};
    QTest::newRow("no base salary: NULL runs through")
        << "O'Neil" << QList<double>{N, 22, 0, 1200, 100, N, N, N, N, N};
    QTest::newRow("no attendance rows: sums are 0")
        << "B\"05" << QList<double>{4000, 0, 0, 0, 100, 0, 0, 4100, 0, 4100};
    QTest::newRow("top tax band") << "B06" << QList<double>{8000, 20, 16, 0, 100, 400, 1200, 9300, 220, 9080};
}

void TestPayrollRun::payrollWorkedByHand()
{
    QFETCH(QString, code);
    QFETCH(QList<double>, f);
    payrollFixture();
    PayrollRun run;
    run.month = kMonth;
    run.selection.all = true;
    const PayrollResult res = computePayroll(fx.db(), run);
    QCOMPARE(res.employees, 6);
    // Six employees are computed, but A02 already had a row, so five are appended.
    QCOMPARE(res.appended, 5);
    QCOMPARE(fx.rows("TPrPayroll", "YearMonth = ?", {kMonth}), 6);
    for (int i = 0; i < f.size(); ++i) {
        const QString item = QStringLiteral("F%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QVariant v = figure(code, item);
        // NaN marks an expected NULL, and NaN never equals itself, so it is tested with isnan.
        if (std::isnan(f[i]))
            QVERIFY2(v.isNull(), qPrintable(item + " is " + v.toString()));
        else
            QVERIFY2(!v.isNull() && std::abs(v.toDouble() - f[i]) < 0.005, qPrintable(item + " is " + v.toString()));
    }
    // the memo: every formula item done, the divisions by zero named
    const QString log = res.log.join('\n');
    QVERIFY(log.contains(QString::fromUtf8("实发运算完成！")));
    // The log names A03 and B"05, whose day count is 0, and not A01, whose division succeeds.
    QVERIFY(log.contains(QString::fromUtf8("工号 A03：")));
    QVERIFY(log.contains(QString::fromUtf8("工号 B\"05：")));
    QVERIFY(!log.contains(QString::fromUtf8("工号 A01：")));
    // computing again changes nothing and adds no row
    computePayroll(fx.db(), run);
    QCOMPARE(fx.rows("TPrPayroll", "YearMonth = ?", {kMonth}), 6);
}

void TestPayrollRun::selectionBindsCodesWithQuotes_data()
{
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QStringList>("employees");
    QTest::addColumn<QStringList>("computed");
    QTest::newRow("two codes with quotes") << QStringList{} << QStringList{"O'Neil", "B\"05"} << QStringList{"B\"05", "O'Neil"};
    // A code holding quotes and SQL words is matched as plain text, so no employee matches and
    // nothing is computed.
    QTest::newRow("a code that reads as SQL")
        << QStringList{} << QStringList{"A01' OR '1'='1"} << QStringList{};
    QTest::newRow("a work class") << QStringList{"C1"} << QStringList{} << QStringList{"A01", "A02"};
    // Class C3 brings B"05 and B06, and A01 is added by code.
    QTest::newRow("a class and one more") << QStringList{"C3"} << QStringList{"A01"} << QStringList{"A01", "B\"05", "B06"};
}

void TestPayrollRun::selectionBindsCodesWithQuotes()
{
    QFETCH(QStringList, classes);
    QFETCH(QStringList, employees);
    QFETCH(QStringList, computed);
    payrollFixture();
    // Only rows written by this run remain, so the count below measures the selection.
    fx.db().exec(QStringLiteral("DELETE FROM TPrPayroll"));
    PayrollRun run;
    run.month = kMonth;
    run.selection.workClasses = classes;
    run.selection.employees = employees;
    computePayroll(fx.db(), run);
    QStringList got;
    db::Query q(fx.db());
    // F02 is checked too, because O'Neil's F08 is NULL even when computed.
    q.exec(QStringLiteral("SELECT EmployeeCode FROM TPrPayroll WHERE F08 IS NOT NULL OR F02 IS NOT NULL ORDER BY EmployeeCode"));
    while (q.next())
        got << q.value(0).toString();
    QCOMPARE(got, computed);
    // No rows are written for employees outside the selection.
    QCOMPARE(fx.rows("TPrPayroll"), int(computed.size()));
}

// Several items on one table's fields, two of them on the same field, and an
// item read by a formula.
void TestPayrollRun::itemsShareSourcesAndTables_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<double>>("f");   // F04, F11 (as F04), F12 (Saturday), F13 (as F02), F14 = F11 + F12
    QTest::newRow("piece work on a weekday and a Saturday") << "A02" << QList<double>{6400.5, 6400.5, 2400.5, 25, 8801};
    QTest::newRow("piece work on weekdays only") << "A03" << QList<double>{9000, 9000, 0, 0, 9000};
    QTest::newRow("no piece work rows") << "A01" << QList<double>{0, 0, 0, 26, 0};
    QTest::newRow("no rows in either table") << "B\"05" << QList<double>{0, 0, 0, 0, 0};
}

void TestPayrollRun::itemsShareSourcesAndTables()
{
    QFETCH(QString, code);
    QFETCH(QList<double>, f);
    payrollFixture();
    auto &db = fx.db();
    // A sixth source reads SaturdayAmount from the piece-work sums.
    db.exec(QStringLiteral("INSERT INTO TPrDataSource (ItemCode, ItemName, TableName, FieldName) VALUES"
                           " ('DS06', 'saturday', 'TPrMfrDataSum', 'SaturdayAmount')"));
    // F11 uses DS05, the source F04 reads, so both must hold the same figure.
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = ? WHERE ItemCode = ?"), {"DS05", "F11"});
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = ? WHERE ItemCode = ?"), {"DS06", "F12"});
    // F13 uses DS01, the same source as F02, so it matches F02.
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = ? WHERE ItemCode = ?"), {"DS01", "F13"});
    // A formula item reading two source items: for A02, 6400.5 + 2400.5 = 8801.
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '2', CountGrade = 5, Expression = ? WHERE ItemCode = ?"),
            {"F11 + F12", "F14"});
    PayrollRun run;
    run.month = kMonth;
    run.selection.all = true;
    computePayroll(db, run);
    const QStringList items{"F04", "F11", "F12", "F13", "F14"};
    for (int i = 0; i < items.size(); ++i) {
        const QVariant v = figure(code, items[i]);
        QVERIFY2(!v.isNull() && std::abs(v.toDouble() - f[i]) < 0.005, qPrintable(items[i] + " is " + v.toString()));
    }
}

void TestPayrollRun::leaversGetBaseAndFormulas()
{
    payrollFixture();
    employee(QStringLiteral("L07"), QStringLiteral("C1"), QStringLiteral("TLeaveEmployee"));
    fx.db().exec(QStringLiteral("INSERT INTO TPrBaseSalary (EmployeeCode, F01) VALUES ('L07', 2600)"));
    // L07 takes over A01's attendance sums, including its 26 days.
    fx.db().exec(QStringLiteral("UPDATE TPrAtdDataSum SET EmployeeCode = 'L07' WHERE EmployeeCode = 'A01'"));
    PayrollRun run;
    run.month = kMonth;
    run.kind = EmployeeKind::Left;
    run.selection.all = true;
    computePayroll(fx.db(), run);
    // Only L07's row is written, in the leavers' table.
    QCOMPARE(fx.rows("TLeavePrPayroll"), 1);
    QCOMPARE(figure("L07", "F01", "TLeavePrPayroll").toDouble(), 2600.0);
    QCOMPARE(figure("L07", "F06", "TLeavePrPayroll").toDouble(), 100.0);   // 2600 / 26
    QCOMPARE(figure("L07", "F10", "TLeavePrPayroll").toDouble(), 2600.0 + 187.5 + 100);
    // those in service are not touched
    QCOMPARE(fx.rows("TPrPayroll"), 1);
    QCOMPARE(figure("A02", "F06").toDouble(), 999.0);
}

void TestPayrollRun::failingItemsAreEmptiedNotKept()
{
    payrollFixture();
    auto &db = fx.db();
    PayrollRun run;
    run.month = kMonth;
    run.selection.all = true;
    computePayroll(db, run);
    // The first run fills both items, so the NULLs checked below cannot be left over from before.
    QVERIFY(!figure("A01", "F06").isNull());
    QVERIFY(!figure("A01", "F04").isNull());
    // a formula the parser refuses, and a data source off the whitelist
    db.exec(QStringLiteral("UPDATE TPrItem SET Expression = 'F01 / (SELECT 1)' WHERE ItemCode = 'F06'"));
    db.exec(QStringLiteral("UPDATE TPrDataSource SET TableName = 'TPrPayroll', FieldName = 'F01' WHERE ItemCode = 'DS05'"));
    const PayrollResult res = computePayroll(db, run);
    // Both failing items are set to NULL rather than keeping the previous run's figures.
    QVERIFY(figure("A01", "F06").isNull());
    QVERIFY(figure("A01", "F04").isNull());
    // An item that does not fail still gets its figure.
    QVERIFY(figure("A01", "F02").toDouble() == 26.0);
    const QString log = res.log.join('\n');
    // Each failure is named in the log.
    QVERIFY(log.contains(QString::fromUtf8("日工资运算失败！")));
    QVERIFY(log.contains(QString::fromUtf8("计件金额取数失败！")));
    // a source that names no data source at all
    db.exec(QStringLiteral("UPDATE TPrItem SET DataSourceCode = 'NONE' WHERE ItemCode = 'F02'"));
    computePayroll(db, run);
    QVERIFY(figure("A01", "F02").isNull());
}

void TestPayrollRun::stoppedRunKeepsNothing()
{
    payrollFixture();
    PayrollRun run;
    run.month = kMonth;
    run.selection.all = true;
    int calls = 0;
    // The callback returns whether to go on. With 10 steps, steps 0 to 8 go on and step 9 stops
    // the run.
    run.progress = [&](int step, int steps) {
        ++calls;
        return step < steps - 1;   // stop just before the end
    };
    const PayrollResult res = computePayroll(fx.db(), run);
    QVERIFY(res.stopped);
    QVERIFY(calls > 6);
    // Only the seeded row remains, with its F06 unchanged, so nothing of the stopped run is
    // written.
    QCOMPARE(fx.rows("TPrPayroll"), 1);
    QCOMPARE(figure("A02", "F06").toDouble(), 999.0);
}

void TestPayrollRun::refusesBadMonthAndEmptySelection()
{
    payrollFixture();
    PayrollRun run;
    run.month = QStringLiteral("202613");
    run.selection.all = true;
    // A month of 13 is refused with DbError before anything is written.
    QVERIFY_THROWS_EXCEPTION(db::DbError, computePayroll(fx.db(), run));
    run.month = kMonth;
    // An empty selection has all unset and no classes or employees.
    run.selection = {};
    QVERIFY_THROWS_EXCEPTION(db::DbError, computePayroll(fx.db(), run));
    // Neither refused run touched the seeded row.
    QCOMPARE(fx.rows("TPrPayroll"), 1);
}

QTEST_MAIN(TestPayrollRun)
#include "tst_payrollrun.moc"
