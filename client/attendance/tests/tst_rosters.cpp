/*
 * Tests the roster code at two levels: the helpers QuickFill, AutoArrange and NormalizeTime
 * through data-driven rows, and the employee, work-class and shift forms through their edits, grid
 * models and buttons. Day codes are written as short strings, one character per day and a dot for
 * a free day, converted by daysFrom and daysText. init seeds two work classes, shifts A and B, and
 * three employees, two in W1 and one in W2. Several tests then save or query a month and count
 * rows in TAtdEmployeeArrange or TAtdWorkClassArrange.
 */
#include "attendance.h"
#include "formfixture.h"
#include "rosters.h"
#include "shifts.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

namespace {

// Days as one text, a dot for an empty day: "AA.B".
QString daysText(const DayCodes &days, int count)
{
    // Only the first count days are read, so codes stored past them never show in the text.
    QString s;
    for (int d = 0; d < count; ++d)
        s += days[size_t(d)].isEmpty() ? QStringLiteral(".") : days[size_t(d)];
    return s;
}

// Inverse of daysText: each character becomes one day's code, a dot an empty day; text past
// kMaxDays is dropped and days not given stay empty.
DayCodes daysFrom(const QString &text)
{
    DayCodes days;
    for (int d = 0; d < text.size() && d < kMaxDays; ++d)
        days[size_t(d)] = text[d] == QLatin1Char('.') ? QString() : QString(text[d]);
    return days;
}

} // namespace

class TestRosters : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // The forms are registered once for all tests here, so fx.start in init takes no argument.
        registerForms();
    }
    void init();
    void cleanup() { fx.stop(); }

    void quickFill_data();
    void quickFill();
    void autoArrange_data();
    void autoArrange();
    void autoArrangeInWindow();
    void listedAroundLeaveDay_data();
    void listedAroundLeaveDay();
    void invalidMonthIsRefused_data();
    void invalidMonthIsRefused();
    void monthSavedShownAndSavedAgain();
    void databaseRefusesSecondRowOfADay();
    void quickFillTakesOnlyShiftCodes();
    void februaryShowsItsDays();
    void workClassMonthOffersEachClassUnsaved();
    void deletingAMonthAsksFirst();
    void times_data();
    void times();
    void periodGridWritesTheShift();

private:
    // An employee given a leave day is stored with Leaved 1; without one, with Leaved 0 and a
    // LeaveDay that is a null of string type.
    void addEmployee(const QString &code, const QString &workClass, const QVariant &leaveDay = {});
    test::FormFixture fx;
};

void TestRosters::init()
{
    fx.start();
    db::Database &db = fx.db();
    db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组'), ('W2', '整烫组')"));
    db.exec(QStringLiteral("INSERT INTO TAtdClassOrder (ClassOrderCode, ClassOrderName, Period1ClockInTime) VALUES"
                           " ('A', '白班', '08:00:00'), ('B', '夜班', '18:00:00')"));
    addEmployee(QStringLiteral("E1"), QStringLiteral("W1"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("W1"));
    addEmployee(QStringLiteral("E3"), QStringLiteral("W2"));
}

void TestRosters::addEmployee(const QString &code, const QString &workClass, const QVariant &leaveDay)
{
    fx.db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, Leaved, LeaveDay)"
                                " VALUES (?, ?, ?, ?, ?)"),
                 {code, QStringLiteral("员工") + code, workClass, leaveDay.isNull() ? 0 : 1,
                  leaveDay.isNull() ? QVariant(QMetaType::fromType<QString>()) : leaveDay});
}

// Columns: the days before, the from and to days as typed text, the shift code, the month's day
// count, and the days after; a row whose before and after match expects QuickFill to report no
// change.
void TestRosters::quickFill_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("after");
    QTest::newRow("a range") << ".........." << "2" << "4" << "A" << 10 << ".AAA......";
    // Spaces around the from day and the code are ignored, and the fill writes over codes already
    // there.
    QTest::newRow("over other codes") << "BBBBB....." << " 1 " << "3" << " A " << 10 << "AAABB.....";
    QTest::newRow("to before from") << ".........." << "5" << "3" << "A" << 10 << "..........";
    QTest::newRow("blank code") << "B........." << "1" << "5" << "  " << 10 << "B.........";
    QTest::newRow("blank to") << ".........." << "1" << "" << "A" << 10 << "..........";
    QTest::newRow("not a number") << ".........." << "x" << "3" << "A" << 10 << "..........";
    // From 27 to 31 in a 28-day month is cut to days 27 and 28, so day 29 keeps its dot.
    QTest::newRow("past the month's end") << "............................." << "27" << "31" << "B" << 28
                                          << "..........................BB.";
    // A from day of 0 starts the fill at day 1, so 0 to 2 fills days 1 and 2.
    QTest::newRow("from below one") << ".........." << "0" << "2" << "A" << 10 << "AA........";
}

void TestRosters::quickFill()
{
    QFETCH(QString, before);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, code);
    QFETCH(int, days);
    QFETCH(QString, after);
    DayCodes d = daysFrom(before);
    // QuickFill's return value must report whether any day changed.
    const bool changed = QuickFill(d, from, to, code, days);
    QCOMPARE(daysText(d, before.size()), after);
    QCOMPARE(changed, before != after);
}

// With the roster AAB.AAA and a five-day month, .B..B becomes ABB.B without 覆盖: days 2 and 5 keep
// the hand-typed B, day 3 takes the roster's B, and day 4 stays free.
void TestRosters::autoArrange_data()
{
    QTest::addColumn<QString>("workClass");
    QTest::addColumn<QString>("byHand");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("after");
    // the class's roster is "AAB.A" for five days of a five-day month
    QTest::newRow("empty days take the roster") << "W1" << "....." << false << "AAB.A";
    QTest::newRow("days filled by hand are kept") << "W1" << ".B..B" << false << "ABB.B";
    QTest::newRow("覆盖 replaces them") << "W1" << ".B..B" << true << "AAB.A";
    QTest::newRow("覆盖 empties a day the roster leaves free") << "W1" << "...BB" << true << "AAB.A";
    QTest::newRow("no roster for the class keeps all") << "W9" << ".B..." << false << ".B...";
    QTest::newRow("no roster for the class, 覆盖 empties") << "W9" << ".B..." << true << ".....";
}

void TestRosters::autoArrange()
{
    QFETCH(QString, workClass);
    QFETCH(QString, byHand);
    QFETCH(bool, overwrite);
    QFETCH(QString, after);
    QList<RosterRow> rows(1);
    rows[0].workClass = workClass;
    rows[0].days = daysFrom(byHand + QStringLiteral("BB"));   // days past the month stay as they are
    // The map gives each work class code its roster; W9 has no entry.
    AutoArrange(rows, {{QStringLiteral("W1"), daysFrom(QStringLiteral("AAB.AAA"))}}, 5, overwrite);
    QCOMPARE(daysText(rows[0].days, 7), after + QStringLiteral("BB"));
}

// Every class is saved with A on all days, so the three listed employees load as all A. Setting
// the code edit fills the from-to range on the current grid row, column 3 being day 1.
void TestRosters::autoArrangeInWindow()
{
    DayCodes roster;
    roster.fill(QStringLiteral("A"));
    QList<RosterRow> classes = LoadWorkClassMonth(fx.db(), QStringLiteral("202612"));
    for (RosterRow &r : classes)
        r.days = roster;
    SaveWorkClassMonth(fx.db(), QStringLiteral("202612"), classes);

    test::RecordingSink sink;
    TAtdEmployeeArrangeForm f;
    f.initialize();
    f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    f.query();
    QCOMPARE(f.Model->rows().size(), 3);
    f.DBGridH->setCurrentIndex(f.Model->index(0, 3));
    f.Edit_DateFrom->setText(QStringLiteral("5"));
    f.Edit_DateTo->setText(QStringLiteral("6"));
    f.Edit_WorkClassCode->setText(QStringLiteral("B"));
    f.autoArrange();
    // Without 覆盖 the hand-filled days 5 and 6 keep B; with CheckBox_Cover checked the roster's A
    // replaces them.
    QCOMPARE(daysText(f.Model->rows()[0].days, 8), QStringLiteral("AAAABBAA"));
    f.CheckBox_Cover->setChecked(true);
    f.autoArrange();
    QCOMPARE(daysText(f.Model->rows()[0].days, 8), QStringLiteral("AAAAAAAA"));
    QVERIFY(sink.texts.isEmpty());
}

void TestRosters::listedAroundLeaveDay_data()
{
    QTest::addColumn<QString>("leaveDay");
    QTest::addColumn<bool>("listed");
    // An employee who left before the month's first day is left out; one leaving on or after that
    // day is still listed.
    QTest::newRow("left the day before the month") << "2026-11-30" << false;
    QTest::newRow("left a year before") << "2025-12-15" << false;
    QTest::newRow("left on the first day") << "2026-12-01" << true;
    QTest::newRow("left within the month") << "2026-12-20" << true;
    QTest::newRow("left on the last day") << "2026-12-31" << true;
    QTest::newRow("leaves next month") << "2027-01-05" << true;
}

void TestRosters::listedAroundLeaveDay()
{
    QFETCH(QString, leaveDay);
    QFETCH(bool, listed);
    addEmployee(QStringLiteral("E9"), QStringLiteral("W2"), leaveDay);
    QStringList codes;
    for (const RosterRow &r : ListedEmployees(fx.db(), QStringLiteral("202612")))
        codes << r.code;
    QCOMPARE(codes.contains(QStringLiteral("E9")), listed);
    QVERIFY(codes.contains(QStringLiteral("E1")));   // in service: always
}

// Each row is a month text the form and both save functions must refuse: a month outside 01 to 12,
// a length other than six, non-digits or nothing.
void TestRosters::invalidMonthIsRefused_data()
{
    QTest::addColumn<QString>("month");
    QTest::newRow("month 13") << "202613";
    QTest::newRow("month 00") << "202600";
    QTest::newRow("five characters") << "20261";
    QTest::newRow("letters") << "2026AB";
    QTest::newRow("empty") << "";
}

void TestRosters::invalidMonthIsRefused()
{
    QFETCH(QString, month);
    test::RecordingSink sink;
    TAtdEmployeeArrangeForm f;
    f.initialize();
    f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    f.query();
    // The refused query must leave the month edit and loadedMonth at the month loaded before.
    f.Edit_ArrangeMonth->setText(month);
    f.query();
    QCOMPARE(sink.last(), QStringLiteral("月份无效！"));
    QCOMPARE(f.Edit_ArrangeMonth->text(), QStringLiteral("202612"));
    QCOMPARE(f.loadedMonth(), QStringLiteral("202612"));

    QList<RosterRow> rows = ListedEmployees(fx.db(), QStringLiteral("202612"));
    rows[0].days.fill(QStringLiteral("A"));
    // The save functions refuse the month themselves, not only the form, and write no row.
    QVERIFY_THROWS_EXCEPTION(db::DbError, SaveEmployeeMonth(fx.db(), month, rows));
    QVERIFY_THROWS_EXCEPTION(db::DbError, SaveWorkClassMonth(fx.db(), month, rows));
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 0);
    QCOMPARE(fx.rows(QStringLiteral("TAtdWorkClassArrange")), 0);
}

void TestRosters::monthSavedShownAndSavedAgain()
{
    test::RecordingSink sink;
    {
        TAtdEmployeeArrangeForm f;
        f.initialize();
        f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
        f.query();
        // A query sets the to-day edit to the month's last day, 31 here.
        QCOMPARE(f.Edit_DateTo->text(), QStringLiteral("31"));
        // Row 1, column 5 is the third day of the second employee, the row the fill then writes.
        f.DBGridH->setCurrentIndex(f.Model->index(1, 5));
        f.Edit_DateFrom->setText(QStringLiteral("3"));
        f.Edit_DateTo->setText(QStringLiteral("4"));
        f.Edit_WorkClassCode->setText(QStringLiteral("B"));
        QVERIFY(f.save());
    }
    // One row per listed employee per day, each with its own ItemCode, and the employee's work
    // class stored in each row.
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 3 * 31);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("ClassOrderCode = 'B'")), 2);
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TAtdEmployeeArrange")), 3 * 31);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"),
                     QStringLiteral("EmployeeCode = 'E2' AND ArrangeDate = ? AND ClassOrderCode = 'B' AND WorkClassCode = 'W1'"),
                     {QStringLiteral("2026-12-04")}),
             1);

    TAtdEmployeeArrangeForm g;
    g.initialize();
    g.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    g.query();
    QCOMPARE(daysText(g.Model->rows()[1].days, 5), QStringLiteral("..BB."));
    QCOMPARE(g.Model->data(g.Model->index(1, 3 + 2), Qt::DisplayRole).toString(), QStringLiteral("B"));
    QVERIFY(g.Model->setData(g.Model->index(1, 3 + 2), QStringLiteral("A"), Qt::EditRole));
    // Column 3 + 30 is day 31, the month's last day.
    QVERIFY(g.Model->setData(g.Model->index(0, 3 + 30), QStringLiteral("A"), Qt::EditRole));
    QVERIFY(g.save());
    // Saving twice keeps 3 × 31 rows, so a second save updates or leaves rows and never adds them.
    QVERIFY(g.save());
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 3 * 31);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("ClassOrderCode = 'B'")), 1);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("EmployeeCode = 'E1' AND ArrangeDate = ?"),
                     {QStringLiteral("2026-12-31")}),
             1);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"),
                     QStringLiteral("EmployeeCode = 'E1' AND ArrangeDate = ? AND ClassOrderCode = 'A'"),
                     {QStringLiteral("2026-12-31")}),
             1);
    QVERIFY(sink.texts.isEmpty());

    // a second save changes nothing
    QList<RosterRow> rows = ListedEmployees(fx.db(), QStringLiteral("202612"));
    // LoadEmployeeMonth fills the listed rows with the stored days, so saving them back matches
    // every stored row.
    LoadEmployeeMonth(fx.db(), QStringLiteral("202612"), rows);
    const SaveCounts again = SaveEmployeeMonth(fx.db(), QStringLiteral("202612"), rows);
    QCOMPARE(again.inserted, 0);
    QCOMPARE(again.updated, 0);
}

// The table allows one row per employee per date, whatever the ItemCode: x2 repeats x1's date and
// is refused, while x3 on another date is stored.
void TestRosters::databaseRefusesSecondRowOfADay()
{
    const QString sql = QStringLiteral("INSERT INTO TAtdEmployeeArrange (ItemCode, ArrangeMonth, EmployeeCode, ArrangeDate,"
                                       " ClassOrderCode) VALUES (?, '202612', 'E1', ?, 'A')");
    fx.db().exec(sql, {QStringLiteral("x1"), QStringLiteral("2026-12-05")});
    QVERIFY_THROWS_EXCEPTION(db::DbError, fx.db().exec(sql, {QStringLiteral("x2"), QStringLiteral("2026-12-05")}));
    fx.db().exec(sql, {QStringLiteral("x3"), QStringLiteral("2026-12-06")});
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 2);
}

void TestRosters::quickFillTakesOnlyShiftCodes()
{
    test::RecordingSink sink;
    TAtdEmployeeArrangeForm f;
    f.initialize();
    f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    f.query();
    f.DBGridH->setCurrentIndex(f.Model->index(0, 3));
    // Z is not a shift in TAtdClassOrder, so the fill is refused with a message and no day
    // changes.
    f.Edit_WorkClassCode->setText(QStringLiteral("Z"));
    QCOMPARE(sink.last(), QStringLiteral("Z班次不存在！"));
    QCOMPARE(daysText(f.Model->rows()[0].days, 31), QString(31, QLatin1Char('.')));
    // a cell typed into the grid is held to the same rule
    QVERIFY(!f.Model->setData(f.Model->index(0, 4), QStringLiteral("Q"), Qt::EditRole));
    QCOMPARE(sink.last(), QStringLiteral("Q班次不存在！"));
    // A known shift code is accepted in the grid, and the fill with A then covers the whole
    // default range from day 1 to 31, that B included.
    QVERIFY(f.Model->setData(f.Model->index(0, 4), QStringLiteral("B"), Qt::EditRole));
    f.Edit_WorkClassCode->setText(QStringLiteral("A"));
    QCOMPARE(daysText(f.Model->rows()[0].days, 31), QString(31, QLatin1Char('A')));
}

void TestRosters::februaryShowsItsDays()
{
    test::RecordingSink sink;
    TAtdEmployeeArrangeForm f;
    f.initialize();
    f.show();
    // TBaseForm acts on Enter only when its target holds the focus, so the window must be exposed
    // and the month edit focused before the key is sent.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    f.activateWindow();
    f.Edit_ArrangeMonth->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), f.Edit_ArrangeMonth);
    f.Edit_ArrangeMonth->setText(QStringLiteral("202702"));
    QTest::keyClick(f.Edit_ArrangeMonth, Qt::Key_Return);   // Enter runs 查询
    QCOMPARE(f.loadedMonth(), QStringLiteral("202702"));
    QCOMPARE(f.Model->rowCount(), 3);
    QCOMPARE(f.Edit_DateTo->text(), QStringLiteral("28"));
    // Columns for days 29 to 31 are hidden in a 28-day month, while day 28 stays visible.
    QVERIFY(!f.DBGridH->isColumnHidden(3 + 27));
    QVERIFY(f.DBGridH->isColumnHidden(3 + 28));
    QVERIFY(f.DBGridH->isColumnHidden(3 + 30));
    // 2027-02-06 is a Saturday: grey, and titled with its weekday over its day
    QCOMPARE(f.Model->headerData(3 + 5, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("六\n6"));
    QCOMPARE(f.Model->headerData(3 + 0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("一\n1"));
    // Only the weekend day's cells get a background; the day before it has none.
    QVERIFY(f.Model->data(f.Model->index(0, 3 + 5), Qt::BackgroundRole).isValid());
    QVERIFY(!f.Model->data(f.Model->index(0, 3 + 4), Qt::BackgroundRole).isValid());
    f.DBGridH->setCurrentIndex(f.Model->index(0, 3));
    f.Edit_WorkClassCode->setText(QStringLiteral("A"));
    QVERIFY(f.save());
    // 3 employees × 28 days, and nothing is written past the month's end.
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 3 * 28);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("ArrangeDate >= ?"), {QStringLiteral("2027-03-01")}), 0);
}

void TestRosters::workClassMonthOffersEachClassUnsaved()
{
    test::RecordingSink sink;
    {
        // Loading a month offers one row per work class even though none is saved, and closing the
        // form without saving writes nothing.
        TAtdWorkClassArrangeForm f;
        f.initialize();
        f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
        f.loadMonth();
        QCOMPARE(f.Model->rowCount(), 2);
        // Column 2 shows the work class name.
        QCOMPARE(f.Model->data(f.Model->index(1, 2), Qt::DisplayRole).toString(), QStringLiteral("整烫组"));
        f.close();
    }
    QCOMPARE(fx.rows(QStringLiteral("TAtdWorkClassArrange")), 0);

    TAtdWorkClassArrangeForm f;
    f.initialize();
    f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    f.loadMonth();
    f.DBGridH->setCurrentIndex(f.Model->index(1, 3));
    f.Edit_DateFrom->setText(QStringLiteral("7"));
    f.Edit_DateTo->setText(QStringLiteral("11"));
    f.Edit_WorkClassCode->setText(QStringLiteral("B"));
    QVERIFY(f.save());
    QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
    QVERIFY(f.save());
    // One row per class for the month, not one per day, and saving twice does not add more.
    QCOMPARE(fx.rows(QStringLiteral("TAtdWorkClassArrange")), 2);
    QCOMPARE(daysText(WorkClassRosters(fx.db(), QStringLiteral("202612")).value(QStringLiteral("W2")), 12),
             QStringLiteral("......BBBBB."));

    // A malformed month clears the edit here, while loadedMonth keeps the month loaded before.
    f.Edit_ArrangeMonth->setText(QStringLiteral("2026-1"));
    f.loadMonth();
    QVERIFY(f.Edit_ArrangeMonth->text().isEmpty());
    QCOMPARE(f.loadedMonth(), QStringLiteral("202612"));
}

void TestRosters::deletingAMonthAsksFirst()
{
    QList<RosterRow> rows = ListedEmployees(fx.db(), QStringLiteral("202612"));
    // Two 31-day months for three employees are saved, 3 × 62 rows in all.
    SaveEmployeeMonth(fx.db(), QStringLiteral("202612"), rows);
    SaveEmployeeMonth(fx.db(), QStringLiteral("202701"), rows);
    test::RecordingSink sink;
    TAtdEmployeeArrangeForm f;
    f.initialize();
    f.Edit_ArrangeMonth->setText(QStringLiteral("202612"));
    f.query();
    // The queued answer replies to the question deleteMonth asks; with No nothing is deleted.
    sink.answers.enqueue(QMessageBox::No);
    f.deleteMonth();
    QCOMPARE(sink.last(), QStringLiteral("确定删除此月轮班纪录吗? "));
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 3 * 62);
    sink.answers.enqueue(QMessageBox::Yes);
    f.deleteMonth();
    // Yes removes only the loaded month; the other month's 3 × 31 rows remain.
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange")), 3 * 31);
    QCOMPARE(fx.rows(QStringLiteral("TAtdEmployeeArrange"), QStringLiteral("ArrangeMonth = '202701'")), 3 * 31);
}

// NormalizeTime pads to HH:mm:ss and accepts missing seconds or bare HHMM digits; a blank is valid
// and gives an empty string, while an hour of 24 or words are invalid and also give empty.
void TestRosters::times_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("stored");
    QTest::newRow("full") << "08:00:00" << true << "08:00:00";
    QTest::newRow("no seconds") << "8:30" << true << "08:30:00";
    QTest::newRow("digits only") << "1730" << true << "17:30:00";
    QTest::newRow("blank") << "  " << true << "";
    QTest::newRow("hour 24") << "24:00" << false << "";
    QTest::newRow("words") << "noon" << false << "";
}

void TestRosters::times()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, stored);
    // valid starts as the opposite of the expected flag, so the check proves NormalizeTime sets it
    // in both cases.
    bool valid = !ok;
    QCOMPARE(NormalizeTime(typed, &valid), stored);
    QCOMPARE(valid, ok);
}

void TestRosters::periodGridWritesTheShift()
{
    test::RecordingSink sink;
    TAtdClassOrderForm f;
    f.initialize();
    f.show();
    QVERIFY(f.ClientDataSetH->locate(QStringLiteral("ClassOrderCode"), QStringLiteral("B")));
    // Grid row 0 is the first period and column 1 its clock-in time.
    QCOMPARE(f.PeriodSource->data(f.PeriodSource->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("18:00:00"));
    // Row 2, column 2 is the third period's clock-out; 21:5 is stored as 21:05:00.
    QVERIFY(f.PeriodSource->setData(f.PeriodSource->index(2, 2), QStringLiteral("21:5"), Qt::EditRole));
    // An hour of 25 is refused, so the third period's clock-in begin time stays null after the
    // save.
    QVERIFY(!f.PeriodSource->setData(f.PeriodSource->index(2, 3), QStringLiteral("25:00"), Qt::EditRole));
    // The check in row 3, column 8 is stored as Period4OutAttended = 1.
    QVERIFY(f.PeriodSource->setData(f.PeriodSource->index(3, 8), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(f.save());
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Period3ClockOutTime FROM TAtdClassOrder WHERE ClassOrderCode = 'B'")).toString(),
             QStringLiteral("21:05:00"));
    QCOMPARE(fx.count(QStringLiteral("SELECT Period4OutAttended FROM TAtdClassOrder WHERE ClassOrderCode = 'B'")), 1);
    QVERIFY(fx.db().scalar(QStringLiteral("SELECT Period3ClockInBeginTime FROM TAtdClassOrder WHERE ClassOrderCode = 'B'")).isNull());
    // the database keeps the one form too
    QVERIFY_THROWS_EXCEPTION(db::DbError, fx.db().exec(QStringLiteral("UPDATE TAtdClassOrder SET Period1ClockInTime = '8:00' "
                                                                      "WHERE ClassOrderCode = 'A'")));
    // Moving to shift A reloads the grid from A's columns, so B's check does not carry over.
    QVERIFY(f.ClientDataSetH->locate(QStringLiteral("ClassOrderCode"), QStringLiteral("A")));
    QCOMPARE(f.PeriodSource->data(f.PeriodSource->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("08:00:00"));
    QCOMPARE(f.PeriodSource->data(f.PeriodSource->index(3, 8), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

QTEST_MAIN(TestRosters)
#include "tst_rosters.moc"
