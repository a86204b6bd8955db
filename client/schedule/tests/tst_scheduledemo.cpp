/*
 * Loads the demo factory data into a test database, signs in a schedule user, then drives the
 * schedule form against it. The board test pins the form's clock and date range, then queries
 * templates and then orders. It checks row counts and the late and finished step counts on the
 * progress board, and saves screenshots of the tabs. lateAndDone counts over whichever progress
 * rows the current bill shows, so each locate or query must come before it.
 */
#include "board.h"
#include "db/schema.h"
#include "fieldbinder.h"
#include "formfixture.h"
#include "recordingsink.h"
#include "scheduleform.h"
#include "scheduletest.h"

#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::schedule;

// The demo factory's bills on the progress board: some finished, some late.
class TstScheduleDemo : public QObject {
    Q_OBJECT
    test::FormFixture m;

    // Rows of the shown steps that are late (red) and finished.
    static std::pair<int, int> lateAndDone(TScheduleForm &f)
    {
        // A row counts as late when its look marks redComplete, and as finished when CompleteDate
        // is not null.
        int late = 0, done = 0;
        const db::DataSet *ds = f.ClientDataSetProgress;
        for (int r = 0; r < ds->rowCount(); ++r) {
            late += f.DataSourceProgress->look(r).redComplete ? 1 : 0;
            done += ds->valueAt(r, QStringLiteral("CompleteDate")).isNull() ? 0 : 1;
        }
        return {late, done};
    }

private slots:
    void initTestCase()
    {
        // Order matters: the fixture's database must exist before the demo is loaded into it, and
        // users must exist before the login that board() relies on.
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        db::schema::loadDemo(m.db());
        test::addScheduleUsers(m.db());
        QVERIFY(test::loginScheduleUser(true));
    }
    void cleanupTestCase() { m.stop(); }

    void board()
    {
        test::RecordingSink sink;
        TScheduleForm f;
        // The form lives on the stack, so deleting it on close would free a stack object.
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        // A fixed moment keeps the late and finished judgments against the demo dates the same on
        // every run.
        f.Now = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
        f.show();
        f.resize(1200, 720);
        // Both query boxes get the same range, November 2026 to January 2027.
        for (BillQueryBox *b : {&f.QueryT, &f.QueryM}) {
            b->Date_From->setDate(QDate(2026, 11, 1));
            b->Date_To->setDate(QDate(2027, 1, 31));
        }
        f.query(BillKind::Template);
        QCOMPARE(f.ClientDataSetT->rowCount(), 4);
        test::shot(&f, QStringLiteral("schedule-templates"));
        QVERIFY(f.ClientDataSetT->locate(QStringLiteral("BillCode"), QStringLiteral("BD2026003")));
        const auto [lateT3, doneT3] = lateAndDone(f);
        // Every step of this sample has a completion date.
        QCOMPARE(doneT3, f.ClientDataSetProgress->rowCount());   // a finished sample
        QCOMPARE(lateT3, 1);                                      // its cloth came a day late
        QVERIFY(f.ClientDataSetT->locate(QStringLiteral("BillCode"), QStringLiteral("BD2026001")));
        f.PageControl->setCurrentWidget(f.TabSheet_Progress);
        test::shot(&f, QStringLiteral("schedule-template-progress"));

        f.query(BillKind::Order);
        QCOMPARE(f.ClientDataSetM->rowCount(), 3);
        // Nine progress rows are shown for the order selected after the query.
        QCOMPARE(f.ClientDataSetProgress->rowCount(), 9);
        const auto [late1, done1] = lateAndDone(f);
        QVERIFY(late1 >= 2);
        QVERIFY(done1 >= 4);
        QVERIFY(f.ClientDataSetAssist->rowCount() > 0);
        QVERIFY(f.ClientDataSetMaterial->rowCount() > 0);
        QVERIFY(!f.Memo_Remark->toPlainText().isEmpty());
        f.PageControl->setCurrentWidget(f.TabSheet_Progress);
        test::shot(&f, QStringLiteral("schedule-order-progress"));
        f.PageControl->setCurrentWidget(f.TabSheet_Material);
        test::shot(&f, QStringLiteral("schedule-order-material"));
        // Nothing may have reached the sink during the whole run.
        QCOMPARE(sink.texts, QStringList());
    }
};

QTEST_MAIN(TstScheduleDemo)
#include "tst_scheduledemo.moc"
