// The demo factory's punches of December 1-12 are posted and computed: doing
// it again changes nothing, they show each case a clerk meets, and the
// posting and computation windows show them (QORVAN_SHOTS set: as pictures).
#include "atddata.h"
#include "attendance.h"
#include "db/dataset.h"
#include "db/schema.h"
#include "dbgrid.h"
#include "formfixture.h"
#include "postforms.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::attendance;

// Every slot reads the same demo database, loaded once in initTestCase.
class TestPunchDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // The fixture runs this setup when it starts, so forms and procedures are registered
        // before the demo loads.
        fx.start([] {
            registerForms();
            registerProcedures();
        });
        db::schema::loadDemo(fx.db());
    }
    void cleanupTestCase() { fx.stop(); }

    void postingAndComputingAgainChangesNothing();
    void theMonthShowsEachCase_data();
    void theMonthShowsEachCase();
    void windowsShowTheMonth();

private:
    test::FormFixture fx;
};

void TestPunchDemo::postingAndComputingAgainChangesNothing()
{
    const int rows = fx.rows(QStringLiteral("TAtdData"));
    QVERIFY(rows > 1000);
    // Running the posting and computation over the demo's days is expected to leave every computed
    // row as it was.
    const RunResult r = PostAndCompute(fx.db(), QDate(2026, 12, 1), QDate(2026, 12, 13));
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join(QLatin1Char('\n'))));
    // The demo already holds the computed rows, so nothing is inserted or updated.
    QCOMPARE(r.inserted, 0);
    QCOMPARE(r.updated, 0);
    // Every original punch in the range is counted as seen, including the ones left unposted.
    QCOMPARE(r.punches, fx.rows(QStringLiteral("TAtdOriginalData")));
    // one punch outside every window, one of the overnight type
    QCOMPARE(fx.rows(QStringLiteral("TAtdOriginalData"), QStringLiteral("Posted=0")), 2);
    // The row count taken before the run proves no row was added or removed.
    QCOMPARE(fx.rows(QStringLiteral("TAtdData")), rows);
}

void TestPunchDemo::theMonthShowsEachCase_data()
{
    // Each row is a WHERE fragment handed straight to fx.rows.
    QTest::addColumn<QString>("where");
    QTest::newRow("late") << "BeLateCount > 0";
    QTest::newRow("left early") << "LeaveEarlyCount > 0";
    QTest::newRow("absent") << "AbsentCount > 0";
    QTest::newRow("half a day") << "AttendDays = 0.5";
    QTest::newRow("private leave") << "PrivateLeaveTime > 0";
    QTest::newRow("public leave") << "PublicLeaveTime > 0";
    QTest::newRow("evening overtime") << "NormalOverTime > 0";
    QTest::newRow("saturday") << "SaturdayOverTime > 0";
    // The W06 class is checked for days with at least 8 hours of total work.
    QTest::newRow("late shift") << "WorkClassCode = 'W06' AND TotalWorkTime >= 8";
}

void TestPunchDemo::theMonthShowsEachCase()
{
    QFETCH(QString, where);
    QVERIFY(fx.rows(QStringLiteral("TAtdData"), where) > 0);
}

void TestPunchDemo::windowsShowTheMonth()
{
    test::RecordingSink sink;
    TAtdOriginalDataPostForm p;
    p.initialize();
    p.show();
    // Setting the same date at both ends makes the query cover a single day.
    p.DateEdit_From->setDate(QDate(2026, 12, 9));
    p.DateEdit_To->setDate(QDate(2026, 12, 9));
    p.query();
    QVERIFY(p.QueryH->rowCount() > 300);
    p.resize(1000, 600);
    test::shot(&p, QStringLiteral("punch-post"));

    TAtdDataEditForm e;
    e.initialize();
    e.show();
    e.Edit_Month->setText(QStringLiteral("202612"));
    e.query();
    QVERIFY(e.QueryEmployee->rowCount() > 100);
    // Locating the employee selects their row, so QueryH then lists that employee's days.
    QVERIFY(e.QueryEmployee->locate(QStringLiteral("EmployeeCode"), QStringLiteral("E0002")));
    QCOMPARE(e.QueryH->rowCount(), 9);   // December 1-12 without the weekends cutting rests
    // The window is resized before the picture so the grid's columns fit.
    e.resize(1300, 640);
    test::shot(&e, QStringLiteral("attendance-calc"));
    QVERIFY(sink.texts.isEmpty());
}

QTEST_MAIN(TestPunchDemo)
#include "tst_punchdemo.moc"
