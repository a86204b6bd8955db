/*
 * Drives the punch forms and the batch punch helpers against a test database. init seeds one work
 * class and three employees before every test, and cleanup stops the fixture after it. Each test
 * works a form, a card reader or a helper the way a user would, then reads TAtdOriginalData or
 * TAtdData back to see what was written. punchedCodes is the shared read-back for original
 * punches. The two form tests also check that the RecordingSink caught no message.
 */
#include "atddata.h"
#include "attendance.h"
#include "db/dataset.h"
#include "formfixture.h"
#include "punchforms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

// Each private slot is run by QTest: initTestCase once, init and cleanup around every other slot,
// and each _data slot feeds rows to the slot of the same name without the suffix.
class TestPunchForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init();
    void cleanup() { fx.stop(); }

    void kioskTakesCodeOnEnter_data();
    void kioskTakesCodeOnEnter();
    void readerEndCharacterAndQueue();
    void editorWritesHandTypedPunches();
    void batchEntry();

private:
    QStringList punchedCodes();
    test::FormFixture fx;
};

void TestPunchForms::init()
{
    fx.start(registerForms);
    // E1 is a prefix of E12, so a lookup that matched by prefix would take the wrong employee;
    // O''Neil doubles the quote inside the SQL literal and stores the code O'Neil.
    fx.db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组')"));
    fx.db().exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, Sex) VALUES"
                                " ('E1', '短号', 'W1', '男'), ('E12', '长号', 'W1', '女'), ('O''Neil', '引号', 'W1', '男')"));
}

// Returns the employee code of every stored punch in ItemCode order, with (hand) added to each row
// whose DataSource is not "0", so one comparison tells kiosk punches from typed ones.
QStringList TestPunchForms::punchedCodes()
{
    db::DataSet ds;
    ds.open(fx.db(), QStringLiteral("SELECT EmployeeCode, DataSource FROM TAtdOriginalData ORDER BY ItemCode"));
    QStringList codes;
    for (int i = 0; i < ds.rowCount(); ++i) {
        codes << ds.valueAt(i, 0).toString();
        if (ds.valueAt(i, 1).toString() != QLatin1String("0"))
            codes.last() += QStringLiteral("(hand)");
    }
    return codes;
}

// Each row gives the text typed into the code box, the codes expected in TAtdOriginalData after
// Enter, and the expected status text; an empty punched list means no row is written and the
// status names the typed code.
void TestPunchForms::kioskTakesCodeOnEnter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("punched");
    QTest::addColumn<QString>("status");
    QTest::newRow("a code whose prefix is another") << "E12" << QStringList{"E12"} << "";
    QTest::newRow("the shorter code") << "E1" << QStringList{"E1"} << "";
    QTest::newRow("a quote in the code") << "O'Neil" << QStringList{"O'Neil"} << "";
    // The typed code is looked up as one literal value, so the quotes and the OR clause match no
    // employee at all.
    QTest::newRow("quotes that would break the text") << "E1' OR '1'='1" << QStringList{} << "无此员工：E1' OR '1'='1";
    QTest::newRow("unknown") << "E9" << QStringList{} << "无此员工：E9";
}

// The code is typed key by key, so the form must wait for Enter before writing; afterwards the box
// must be empty for the next card.
void TestPunchForms::kioskTakesCodeOnEnter()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, punched);
    QFETCH(QString, status);
    test::RecordingSink sink;
    TAtdReceiveOriginalDataForm f;
    f.initialize();
    f.show();
    QTest::keyClicks(f.Edit_Code, typed);
    QCOMPARE(punchedCodes(), QStringList());   // nothing while the code is typed
    QTest::keyClick(f.Edit_Code, Qt::Key_Return);
    QCOMPARE(punchedCodes(), punched);
    QCOMPARE(f.Label_Status->text(), status);
    QVERIFY(f.Edit_Code->text().isEmpty());
    if (!punched.isEmpty()) {
        QCOMPARE(f.FieldLabels.value(QStringLiteral("EmployeeCode"))->text(), typed);
        // the server's time, shown as stored
        const QDateTime stored = fx.db().scalar(QStringLiteral("SELECT AtdTime FROM TAtdOriginalData")).toDateTime();
        QCOMPARE(f.Label_PunchTime->text(), stored.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The stored time must lie within 120 seconds, either way, of this machine's clock.
        QVERIFY(qAbs(stored.secsTo(QDateTime::currentDateTime())) < 120);
    }
    QVERIFY(sink.texts.isEmpty());
}

// With '#' as end character, typing A1# hands A1 to the callback. Inside it a second code B2 is
// placed in the edit and take() is called again, and the order A1, A1 done, B2 shows that the
// nested take only runs after the first callback returns.
void TestPunchForms::readerEndCharacterAndQueue()
{
    QLineEdit edit;
    QStringList handled;
    TCardInput *input = nullptr;
    TCardInput in(&edit, [&](const QString &code) {
        handled << code;
        // a code that arrives while this one is handled waits its turn
        if (code == QLatin1String("A1")) {
            edit.setText(QStringLiteral("B2"));
            input->take();
            handled << QStringLiteral("A1 done");
        }
    });
    // The lambda captures input by reference, so it sees this pointer set after the reader exists
    // and can call take on it.
    input = &in;
    in.setEndCharacter(QLatin1Char('#'));
    QTest::keyClicks(&edit, QStringLiteral("A1#"));
    QCOMPARE(handled, (QStringList{QStringLiteral("A1"), QStringLiteral("A1 done"), QStringLiteral("B2")}));
    QVERIFY(edit.text().isEmpty());
}

void TestPunchForms::editorWritesHandTypedPunches()
{
    test::RecordingSink sink;
    TAtdOriginalDataEditForm f;
    f.initialize();
    f.show();
    f.DateEdit_From->setDate(QDate(2026, 12, 7));
    f.DateEdit_To->setDate(QDate(2026, 12, 7));
    f.query();
    // Selecting E12 in the employee list makes the inserted punch belong to that employee.
    QVERIFY(f.QueryEmployee->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E12")));
    f.DateTimeEdit_AtdTime->setDateTime(QDateTime(QDate(2026, 12, 7), QTime(8, 2)));
    // Combo index 2 is stored as AtdType "2", as checked after the save.
    f.ComboBox_AtdType->setCurrentIndex(2);
    f.insertPunch();
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData")), 0);   // until saved
    QVERIFY(f.save());
    QCOMPARE(punchedCodes(), QStringList{QStringLiteral("E12(hand)")});
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT AtdType FROM TAtdOriginalData")).toString(), QStringLiteral("2"));
    f.query();
    QCOMPARE(f.QueryH->rowCount(), 1);
    f.DateTimeEdit_AtdTime->setDateTime(QDateTime(QDate(2026, 12, 7), QTime(7, 58)));
    // editPunch applies the changed time to the row of the current punch, so the save updates that
    // row instead of adding one.
    f.editPunch();
    QVERIFY(f.save());
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT AtdTime FROM TAtdOriginalData")).toDateTime().time(), QTime(7, 58));
    QVERIFY(sink.texts.isEmpty());
}

// A shift with four clock times, a roster putting E1 on it for the day, and an existing TAtdData
// row R1 that holds only the second period's clock-in. E12 has no roster, so its prepared times
// all stay empty.
void TestPunchForms::batchEntry()
{
    db::Database &db = fx.db();
    db.exec(QStringLiteral("INSERT INTO TAtdClassOrder (ClassOrderCode, Period1ClockInTime, Period1ClockOutTime, Period2ClockInTime,"
                           " Period2ClockOutTime) VALUES ('A', '08:00:00', '12:00:00', '13:30:00', '17:30:00')"));
    db.exec(QStringLiteral("INSERT INTO TAtdEmployeeArrange (ItemCode, ArrangeMonth, EmployeeCode, ArrangeDate, ClassOrderCode)"
                           " VALUES ('1', '202612', 'E1', '2026-12-07', 'A')"));
    db.exec(QStringLiteral("INSERT INTO TAtdData (ItemCode, EmployeeCode, AtdDate, AtdTime2In) VALUES ('R1', 'E1', '2026-12-07', '2026-12-07 13:20:00')"));
    QList<PreparedDay> rows;
    // Of the eight slots, indexes 0, 1 and 3 are ticked: first period in and out and second period
    // out; index 2, the second period's in, is left unticked.
    const std::array<bool, 8> ticked{true, true, false, true, false, false, false, false};
    const QList<QStringList> both{{QStringLiteral("E1"), QStringLiteral("短号"), QStringLiteral("W1")},
                                  {QStringLiteral("E12"), QStringLiteral("长号"), QStringLiteral("W1")}};
    AddPreparedDays(db, rows, both, QDate(2026, 12, 7), ticked);
    AddPreparedDays(db, rows, both, QDate(2026, 12, 7), ticked);   // the same day again adds nothing
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].times[0], QStringLiteral("2026-12-07 08:00:00"));
    QCOMPARE(rows[0].times[3], QStringLiteral("2026-12-07 17:30:00"));
    QVERIFY(rows[0].times[2].isEmpty());   // not ticked
    QVERIFY(std::all_of(rows[1].times.cbegin(), rows[1].times.cend(), [](const QString &t) { return t.isEmpty(); }));   // no roster
    SavePreparedDays(db, rows);
    // days[0] is E1's day, merged into the existing R1 row rather than written as a new one.
    const QList<AtdDay> days = LoadAtdDays(db, QDate(2026, 12, 7), QDate(2026, 12, 8));
    QCOMPARE(days.size(), 2);
    QCOMPARE(days[0].itemCode, QStringLiteral("R1"));
    QCOMPARE(days[0].times[0].time(), QTime(8, 0));
    QCOMPARE(days[0].times[2].time(), QTime(13, 20));   // an empty prepared slot keeps the stored one
    QCOMPARE(days[0].times[3].time(), QTime(17, 30));
    // E12 had no roster times, so its saved day holds no valid first time.
    QVERIFY(!days[1].times[0].isValid());

    // one transaction: a row that fails leaves nothing of the others
    db.exec(QStringLiteral("DELETE FROM TAtdData"));
    QList<PreparedDay> bad = rows;
    bad[1].employee = QString();   // no employee: refused by both engines
    // The failing row comes second, so the zero count afterwards shows that E1's row, written
    // before it, was rolled back as well.
    QVERIFY_THROWS_EXCEPTION(db::DbError, SavePreparedDays(db, bad));
    QCOMPARE(fx.rows(QStringLiteral("TAtdData")), 0);
}

QTEST_MAIN(TestPunchForms)
#include "tst_punchforms.moc"
