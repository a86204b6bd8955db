/*
 * Drives the schedule board form and its free helper functions against a test database with Qt
 * Test. init() empties the schedule and bill tables before every test, seeds two step dictionaries
 * and logs in an administrator. Each test then inserts bills through bill(), opens a form through
 * board() or calls a helper such as EnsureProgressRows directly. It checks the form's datasets,
 * grid model roles, rows written to the tables, or a workbook exported and read back. A
 * RecordingSink made before the form is shown records any message text and replays the answers a
 * test queues for confirmation questions.
 */
#include "board.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/procedures.h"
#include "db/schema.h"
#include "dbforms.h"
#include "formfixture.h"
#include "production.h"
#include "../../framework/print/tests/xlsxbook.h"
#include "progressdialogs.h"
#include "recordingsink.h"
#include "scheduletest.h"
#include "scheduleform.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::schedule;

namespace {

// Fixed anchor for bill delivery dates, the query ranges and the board's Now, so results do not
// depend on the real clock.
const QDate kToday(2026, 12, 13);

// Turns a zero-based column index into spreadsheet letters in bijective base 26: 0 gives "A", 25
// gives "Z", 26 gives "AA".
QString columnName(int c)
{
    QString s;
    // The pre-increment makes c one-based; each pass takes (c - 1) % 26 as the last letter still
    // missing and drops it, e.g. 26: c = 27 gives 'A', then c = 1 gives 'A', then c = 0 ends the
    // loop.
    for (++c; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}
// Cell reference from a zero-based row and column: ref(0, 0) is "A1", ref(3, 27) is "AB4".
QString ref(int row, int col)
{
    return columnName(col) + QString::number(row + 1);
}

void pressKey(TDBGrid *grid, Qt::Key key)
{
    // The view gets focus first, then QTest sends the press and release of the key straight to it,
    // as a user typing in the grid would.
    grid->view()->setFocus();
    QTest::keyClick(grid->view(), key);
}

} // namespace

class TstScheduleBoard : public QObject {
    Q_OBJECT
    test::FormFixture m;
    // Shorthand for the fixture's database, the one every test reads and writes.
    db::Database &db() { return m.db(); }
    // Runs a query with bound values and returns the fixture's count of its first result; also
    // used to read a single integer column.
    int count(const QString &sql, const QVariantList &binds = {}) { return m.count(sql, binds); }

    // QVERIFY inside this helper records a failure and returns from the helper, not from the
    // calling test.
    void login(bool admin) { QVERIFY(test::loginScheduleUser(admin)); }
    // Dictionary A: three visible steps; B: five visible and one hidden.
    void dictionaries()
    {
        // Dictionary codes 'A' and 'B' are what bill() stores in ScheduleCode.
        db().exec(QStringLiteral("INSERT INTO TScheduleName (ScheduleCode, ScheduleName) VALUES ('A', '办单'), ('B', '大货')"));
        // Step codes are three-digit text; B's step '006' starts hidden, so EnsureProgressRows
        // makes 3 rows for A and 5 for B until a test sets it visible.
        db().exec(QStringLiteral("INSERT INTO TScheduleItem (ScheduleCode, ItemCode, ItemClass, ItemName, Visible) VALUES"
                                 " ('A', '001', '办单', '接单', 1), ('A', '002', '办单', '辅料', 1), ('A', '003', '确认', '初办', 1),"
                                 " ('B', '001', '物料', '面料到厂', 1), ('B', '002', '物料', '辅料到厂', 1),"
                                 " ('B', '003', '裁床', '裁床', 1), ('B', '004', '车缝', '车缝', 1), ('B', '005', '包装', '包装', 1),"
                                 " ('B', '006', '出货', '出货', 0)"));
    }
    // Inserts one bill into the table of its kind, dated 20 days before its delivery, with company
    // C1, style ST1 and quantity 100; delivery defaults to kToday.
    void bill(BillKind kind, const QString &code, const QString &schedule, const QDate &delivery = kToday)
    {
        // Only the table name is put into the text; every value is bound.
        db().exec(QStringLiteral("INSERT INTO %1 (BillCode, BillDate, CompanyCode, StyleCode, DeliveryDate, Qty, ScheduleCode)"
                                 " VALUES (?, ?, 'C1', 'ST1', ?, 100, ?)")
                      .arg(BillTable(kind)),
                  {code, delivery.addDays(-20), delivery, schedule});
    }
    // A board with both lists queried over the test's delivery dates.
    std::unique_ptr<TScheduleForm> board(BillKind follow)
    {
        // Each call builds a new form; the caller owns it, so it is destroyed when the test
        // returns.
        auto f = std::make_unique<TScheduleForm>();
        // Fixed at 10:00 on kToday so the late and bold looks are the same on every run; lateRules
        // moves it afterwards.
        f->Now = QDateTime(kToday, QTime(10, 0));
        // Both query boxes are widened to a year on each side of kToday so every bill the tests
        // insert falls inside.
        for (BillQueryBox *b : {&f->QueryT, &f->QueryM}) {
            b->Date_From->setDate(kToday.addYears(-1));
            b->Date_To->setDate(kToday.addYears(1));
        }
        f->show();
        // The other kind is queried first and the requested one last, so both lists are filled and
        // the requested kind ends up as the board's ScheduleSource; for Order: Template, then
        // Order.
        f->query(follow == BillKind::Template ? BillKind::Order : BillKind::Template);
        f->query(follow);
        return f;
    }

    // The board's export of the queried bills of a kind, read back; no
    // message may come up on the way.
    test::Book exported(BillKind kind, const QStringList &items)
    {
        // Made before the form so messages raised while building, querying or exporting are all
        // recorded.
        test::RecordingSink sink;
        auto f = board(kind);
        // The directory is deleted when this function returns, but the Book is built from the file
        // in the return statement while it still exists.
        QTemporaryDir dir;
        const QString path = dir.filePath(ExportFileName(kind));
        // items are the step codes whose rows go into the workbook.
        const bool written = f->exportTo(path, items);
        // A failed export only warns; the Book then gets an empty path and the caller's
        // comparisons fail instead.
        if (!written || !sink.texts.isEmpty())
            qWarning() << "export failed:" << sink.texts;
        return test::Book(written ? path : QString());
    }

private slots:
    // Runs once before all tests: starts the fixture with a callback that registers the production
    // forms, then adds the schedule users the login helper picks from.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start([] { production::registerForms(); });
        test::addScheduleUsers(db());
    }
    // Runs once after all tests and stops the fixture.
    void cleanupTestCase() { m.stop(); }
    // Runs before every test function, so each starts from empty schedule and bill tables, the two
    // dictionaries and an administrator session.
    void init()
    {
        // Both bill tables and every progress, material and tracking table are cleared, so no rows
        // carry over between tests.
        for (const char *t : {"TScheduleItem", "TScheduleName", "TBillCompleteDate", "TTemplate", "TMfrManufacture",
                              "TMfrManufactureMaterial", "TMfrSupplement", "TmfrSack", "TmfrAssist"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        dictionaries();
        login(true);
    }

    // A template and an order of one code: each keeps its own steps, dates
    // and materials, whichever was shown first.
    void sameCodeKeepsSeparateProgress()
    {
        bill(BillKind::Template, QStringLiteral("X1"), QStringLiteral("A"));
        bill(BillKind::Order, QStringLiteral("X1"), QStringLiteral("B"));
        // The returned number is the count of rows created: A's three visible steps for the
        // template.
        QCOMPARE(EnsureProgressRows(db(), BillKind::Template, QStringLiteral("X1")), 3);
        // B's five visible steps for the order; hidden '006' gets no row.
        QCOMPARE(EnsureProgressRows(db(), BillKind::Order, QStringLiteral("X1")), 5);
        // A second call for the same bill creates nothing.
        QCOMPARE(EnsureProgressRows(db(), BillKind::Order, QStringLiteral("X1")), 0);
        // Order step 001 gets planned and completed on kToday with its own remark.
        writeProgressRow(db(), {QStringLiteral("X1"), QStringLiteral("001"), kToday, kToday, QStringLiteral("大货"),
                                QStringLiteral("boss"), BillKind::Order},
                         true);
        // The template's step 001 of the same code gets a plan nine days earlier and no
        // completion, so the two rows can be told apart.
        writeProgressRow(db(), {QStringLiteral("X1"), QStringLiteral("001"), kToday.addDays(-9), {}, QStringLiteral("办单"),
                                QStringLiteral("boss"), BillKind::Template},
                         true);

        test::RecordingSink sink;
        // Template is queried last, so it is the board's current source.
        auto f = board(BillKind::Template);
        QCOMPARE(f->ScheduleSource, BillKind::Template);
        QCOMPARE(f->ClientDataSetProgress->rowCount(), 3);
        // The current progress row shows the template's own remark and plan, not the order's row
        // of the same code and step.
        QCOMPARE(f->ClientDataSetProgress->value(QStringLiteral("Remark")).toString(), QStringLiteral("办单"));
        QCOMPARE(DateOf(f->ClientDataSetProgress->value(QStringLiteral("PlanDate"))), kToday.addDays(-9));
        // Templates track supplements; orders switch the track panel to sacks, as checked below.
        QCOMPARE(f->PanelTrack->currentWidget(), f->Panel_Supplement);
        // Insert on the material grid writes a row at once, marked BillKind 0 for the template.
        pressKey(f->DBGridMaterial, Qt::Key_Insert);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureMaterial WHERE BillKind = 0 AND BillCode = 'X1'")), 1);

        f->query(BillKind::Order);
        QCOMPARE(f->ScheduleSource, BillKind::Order);
        QCOMPARE(f->ClientDataSetProgress->rowCount(), 5);
        QCOMPARE(f->ClientDataSetProgress->value(QStringLiteral("Remark")).toString(), QStringLiteral("大货"));
        // The template's material row is not listed under the order of the same code.
        QCOMPARE(f->ClientDataSetMaterial->rowCount(), 0);
        QCOMPARE(f->PanelTrack->currentWidget(), f->Panel_Sack);

        // a query of the template page lists the template's materials again
        f->query(BillKind::Template);
        QCOMPARE(f->ClientDataSetMaterial->rowCount(), 1);
        // Showing each bill repeatedly added no progress rows: still three for the template and
        // five for the order.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TBillCompleteDate WHERE BillKind = 0")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TBillCompleteDate WHERE BillKind = 1")), 5);
        // No message came up anywhere in this test so far.
        QCOMPARE(sink.texts, QStringList());

        // a step switched visible later gets its row the next time the bill is shown
        db().exec(QStringLiteral("UPDATE TScheduleItem SET Visible = 1 WHERE ScheduleCode = 'B' AND ItemCode = '006'"));
        f->query(BillKind::Order);
        // Six rows now for the order, while the template's count stays at three.
        QCOMPARE(f->ClientDataSetProgress->rowCount(), 6);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TBillCompleteDate WHERE BillKind = 0")), 3);
    }

    // Progress rows written before bills had a kind keep the bill they were
    // shown for when the database is upgraded.
    void upgradeKeepsWhoseRowsTheyAre()
    {
        // A1 exists only as a template, B1 only as an order, C1 as both; D1 below matches no bill.
        bill(BillKind::Template, QStringLiteral("A1"), QStringLiteral("A"));
        bill(BillKind::Order, QStringLiteral("B1"), QStringLiteral("B"));
        bill(BillKind::Template, QStringLiteral("C1"), QStringLiteral("A"));
        bill(BillKind::Order, QStringLiteral("C1"), QStringLiteral("B"));
        // The current tables are dropped so they can be rebuilt in the older layout, without a
        // BillKind column and keyed by bill code and step alone.
        for (const char *t : {"TBillCompleteDate", "TMfrManufactureMaterial", "TMfrSupplement", "TmfrSack", "TmfrAssist"})
            db().exec(QStringLiteral("DROP TABLE ") + QLatin1String(t));
        db().exec(QStringLiteral("CREATE TABLE TBillCompleteDate (BillCode VARCHAR(50) NOT NULL, ItemCode VARCHAR(50) NOT NULL,"
                                 " PlanDate DATE, CompleteDate DATE, EmployeeCode VARCHAR(50), Remark TEXT,"
                                 " PRIMARY KEY (BillCode, ItemCode))"));
        // One row per code, each with its own remark so the rows can be followed through the
        // upgrade.
        db().exec(QStringLiteral("INSERT INTO TBillCompleteDate (BillCode, ItemCode, Remark) VALUES ('A1', '001', 'a'),"
                                 " ('B1', '001', 'b'), ('C1', '001', 'c'), ('D1', '001', 'd')"));
        // The upgrade script is read from the resources and run against the old layout.
        QFile script(QStringLiteral(":/schema/65-schedule/0002_board.sql"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        {
            // All statements run inside one transaction that is committed only after the last one.
            db::Transaction t(db());
            // The script text is expanded for the connection's dialect before being split into
            // single statements.
            for (const QString &stmt : db::schema::splitStatements(db().dialect().expandScript(QString::fromUtf8(script.readAll()))))
                db().exec(stmt);
            t.commit();
        }
        // Called after the script because the tables' layout changed on this connection.
        db().forgetSchema();
        db::DataSet rows;
        rows.open(db(), QStringLiteral("SELECT BillKind, BillCode, Remark FROM TBillCompleteDate ORDER BY BillCode, BillKind"));
        QStringList found;
        for (int r = 0; r < rows.rowCount(); ++r)
            found << QStringLiteral("%1 %2 %3").arg(rows.valueAt(r, 0).toInt()).arg(rows.valueAt(r, 1).toString(),
                                                                                   rows.valueAt(r, 2).toString());
        // a code both kinds carry keeps its row for each; one nobody carries stays a template's
        QCOMPARE(found, (QStringList{"0 A1 a", "1 B1 b", "0 C1 c", "1 C1 c", "0 D1 d"}));
    }

    void lateRules_data()
    {
        QTest::addColumn<QDate>("plan");
        QTest::addColumn<QDate>("complete");
        QTest::addColumn<QString>("remark");
        // The test builds Now from kToday and this time, so a case can sit at the first or last
        // second of the day.
        QTest::addColumn<QTime>("at");   // the time of day on kToday
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("bold");
        // none is a null QDate, used for a missing plan or completion.
        const QDate none, yesterday = kToday.addDays(-1);
        // late is the last second of the day, early the first second after midnight.
        const QTime late(23, 59, 59), early(0, 0, 1);
        QTest::newRow("no plan, not done") << none << none << "" << late << false << false;
        QTest::newRow("no plan, done") << none << yesterday << "" << late << false << false;
        QTest::newRow("due today, end of day") << kToday << none << "" << late << false << false;
        // One second into the day after the plan is already late: lateness is counted by date, not
        // by 24 hours.
        QTest::newRow("due yesterday, just after midnight") << yesterday << none << "" << early << true << true;
        // A remark of nil, padded and in lower case, clears the red but not the bold on an overdue
        // open step.
        QTest::newRow("due yesterday, not needed") << yesterday << none << " nil " << early << false << true;
        QTest::newRow("completed late") << QDate(2004, 3, 1) << QDate(2004, 3, 2) << "" << late << true << true;
        // Once a step was completed after its plan, the remark does not clear the red.
        QTest::newRow("completed late, NIL does not spare it") << QDate(2004, 3, 1) << QDate(2004, 3, 2) << "NIL" << late
                                                               << true << true;
        QTest::newRow("completed on its day") << yesterday << yesterday << "" << late << false << false;
        // Completion before the plan is not late.
        QTest::newRow("completed early") << kToday << yesterday << "" << late << false << false;
        QTest::newRow("due tomorrow") << kToday.addDays(1) << none << "" << late << false << false;
    }

    // The rules, and the grid showing them on "完成时间" and "跟单员" only.
    void lateRules()
    {
        QFETCH(QDate, plan);
        QFETCH(QDate, complete);
        QFETCH(QString, remark);
        QFETCH(QTime, at);
        QFETCH(bool, red);
        QFETCH(bool, bold);
        // An invalid QDate becomes a null QVariant of type QDate, so both LookOfStep and the bound
        // update see a null value rather than an invalid date.
        const QVariant p = plan.isValid() ? QVariant(plan) : QVariant(QMetaType::fromType<QDate>());
        const QVariant c = complete.isValid() ? QVariant(complete) : QVariant(QMetaType::fromType<QDate>());
        // The pure rule is checked first, before the board shows the same values.
        QCOMPARE(LookOfStep(p, c, remark, QDateTime(kToday, at)), (StepLook{red, bold}));

        bill(BillKind::Order, QStringLiteral("L1"), QStringLiteral("B"));
        EnsureProgressRows(db(), BillKind::Order, QStringLiteral("L1"));
        // Only step 003 of the one bill is set, so its row is the one whose look changes.
        db().exec(QStringLiteral("UPDATE TBillCompleteDate SET PlanDate = ?, CompleteDate = ?, Remark = ? WHERE ItemCode = '003'"),
                  {p, c, remark});
        test::RecordingSink sink;
        auto f = board(BillKind::Order);
        // Set after the form is built; the roles read below follow this time, so the look is
        // worked out when the model is asked.
        f->Now = QDateTime(kToday, at);
        // Moving to step 003 makes recNo the model row to inspect.
        QVERIFY(f->ClientDataSetProgress->locate(QStringLiteral("ItemCode"), QStringLiteral("003")));
        const int row = f->ClientDataSetProgress->recNo();
        BoardModel *model = f->DataSourceProgress;
        for (int col = 0; col < model->columnCount(); ++col) {
            const QString field = model->columns()[col].field;
            const QModelIndex i = model->index(row, col);
            // The red background must appear on the CompleteDate column only, and only when the
            // rule says red.
            QCOMPARE(model->data(i, Qt::BackgroundRole) == QVariant(QColor(Qt::red)), red && field == QLatin1String("CompleteDate"));
            // The bold font must appear on the EmployeeCode column only.
            QCOMPARE(model->data(i, Qt::FontRole).value<QFont>().bold(), bold && field == QLatin1String("EmployeeCode"));
        }
    }

    // Seven templates of two dictionaries (three and five steps), one never
    // shown on the board: each block holds its own bill and nothing else.
    void exportBlocksHoldTheirOwnBill()
    {
        QStringList codes;
        // T1 to T7; even numbers use dictionary B with five steps, odd ones A with three.
        for (int i = 1; i <= 7; ++i) {
            const QString code = QStringLiteral("T%1").arg(i);
            codes << code;
            const bool five = i % 2 == 0;
            bill(BillKind::Template, code, five ? QStringLiteral("B") : QStringLiteral("A"));
            // T4 gets no progress rows, so its block must still show its code but no plan dates.
            if (i == 4)
                continue;   // never shown
            EnsureProgressRows(db(), BillKind::Template, code);
            for (int s = 1; s <= (five ? 5 : 3); ++s) {
                // Step s of Ti is planned for month i, day s * 3, so every cell of every block is
                // different.
                const QDate plan(2026, i, s * 3);
                // T2's first step came a day late
                const QDate done = i == 2 && s == 1 ? plan.addDays(1) : plan;
                db().exec(QStringLiteral("UPDATE TBillCompleteDate SET PlanDate = ?, CompleteDate = ? WHERE BillKind = 0"
                                         " AND BillCode = ? AND ItemCode = ?"),
                          {plan, done, code, QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'))});
            }
        }
        // an order of the same code must not lend T1 its rows
        bill(BillKind::Order, QStringLiteral("T1"), QStringLiteral("B"));
        EnsureProgressRows(db(), BillKind::Order, QStringLiteral("T1"));
        db().exec(QStringLiteral("UPDATE TBillCompleteDate SET PlanDate = '2025-01-01' WHERE BillKind = 1"));
        // T3 gets two supplement rows and T5 one; only rows whose ItemName the export picks
        // appear, and the second row of T3 must not.
        db().exec(QStringLiteral("INSERT INTO TMfrSupplement (ItemCode, BillCode, ItemName, SupplementCode) VALUES"
                                 " (1, 'T3', '辅料', '纽扣'), (2, 'T3', '接单', '不导出'), (3, 'T5', '办布', '府绸')"));

        // All five step codes are asked for, more than dictionary A has.
        const test::Book book = exported(BillKind::Template, {QStringLiteral("001"), QStringLiteral("002"),
                                                              QStringLiteral("003"), QStringLiteral("004"), QStringLiteral("005")});
        // Seven blocks at four to a sheet fill two sheets.
        QCOMPARE(book.sheets.size(), 2);
        const ExportLayout layout = LayoutOf(BillKind::Template);
        const int stepTop = 3;
        for (int i = 1; i <= 7; ++i) {
            // Block i goes to sheet (i - 1) / 4 at block column (i - 1) % 4; T6 lands on sheet 1,
            // second block.
            const int sheet = (i - 1) / 4, c0 = layout.blockColumns[(i - 1) % 4];
            const bool five = i % 2 == 0;
            // Row 0 of a block holds the bill code.
            QCOMPARE(book.text(sheet, ref(0, c0)), QStringLiteral("T%1").arg(i));
            for (int s = 1; s <= 5; ++s) {
                // Step s sits on row stepTop + s - 1, rows 3 to 7.
                const int row = stepTop + s - 1;
                const bool has = s <= (five ? 5 : 3);
                // The plan is shown as month-day, e.g. T2 step 5 gives "02-15"; empty where the
                // bill has no such step and everywhere for T4.
                const QString plan = has && i != 4 ? QStringLiteral("%1-%2").arg(i, 2, 10, QLatin1Char('0')).arg(s * 3, 2, 10, QLatin1Char('0'))
                                                   : QString();
                QCOMPARE(book.text(sheet, ref(row, c0 + 1)), plan);
                if (has)
                    QVERIFY(!book.text(sheet, ref(row, c0)).isEmpty());
                else   // the places a shorter bill leaves stay empty, in its block and under it
                    QCOMPARE(book.text(sheet, ref(row, c0)), QString());
            }
        }
        // Block 1 of sheet 0 is T2, so its first step's completion cell has a red font (ARGB
        // FFFF0000); T1's does not.
        QVERIFY(book.font(0, ref(stepTop, layout.blockColumns[1] + 2)).contains(QLatin1String("FFFF0000")));
        QVERIFY(!book.font(0, ref(stepTop, layout.blockColumns[0] + 2)).contains(QLatin1String("FFFF0000")));
        // the supplement rows of 辅料 and 办布 go under their own bill only
        QVERIFY(book.strings.contains(QStringLiteral("纽扣")));
        QVERIFY(book.strings.contains(QStringLiteral("府绸")));
        QVERIFY(!book.strings.contains(QStringLiteral("不导出")));
        // The first supplement row lies two rows below the fifth step row: 3 + 5 + 1 + 1 = 10.
        const int trackRow = stepTop + 5 + 1 + 1;
        // T3 is the third block of sheet 0, T5 the first block of sheet 1.
        QCOMPARE(book.text(0, ref(trackRow, layout.blockColumns[2] + 2)), QStringLiteral("纽扣"));
        QCOMPARE(book.text(1, ref(trackRow, layout.blockColumns[0] + 2)), QStringLiteral("府绸"));
    }

    // Orders go three to a sheet; every trimming row is kept, not only seven.
    void exportOrdersKeepsEveryTrimmingRow()
    {
        // Four orders of dictionary B, one more than fit on a sheet.
        for (int i = 1; i <= 4; ++i)
            bill(BillKind::Order, QStringLiteral("S%1").arg(i), QStringLiteral("B"));
        // Nine trimming rows for S2; each is returned on its promised day except row 8, returned
        // two days late.
        for (int n = 1; n <= 9; ++n)
            db().exec(QStringLiteral("INSERT INTO TmfrAssist (ItemCode, BillCode, ProjName, OrderData, ReturnData) VALUES (?, 'S2', ?, ?, ?)"),
                      {n, QStringLiteral("辅料%1").arg(n), QDate(2026, 11, n), QDate(2026, 11, n + (n == 8 ? 2 : 0))});
        // Two sack rows for S3; only the first should reach the workbook.
        db().exec(QStringLiteral("INSERT INTO TmfrSack (ItemCode, BillCode, ItemName, Arrive) VALUES (1, 'S3', '裁床', '来布一'),"
                                 " (2, 'S3', '车缝', '不导出')"));
        // Only steps 001 and 003 are exported, so each block has two step rows.
        const test::Book book = exported(BillKind::Order, {QStringLiteral("001"), QStringLiteral("003")});
        // Four orders at three to a sheet: S4 opens sheet 1.
        QCOMPARE(book.sheets.size(), 2);
        const ExportLayout layout = LayoutOf(BillKind::Order);
        QCOMPARE(book.text(1, ref(0, layout.blockColumns[0])), QStringLiteral("S4"));
        // S2 is the second block of sheet 0.
        const int c0 = layout.blockColumns[1];
        // two steps, the sack section (one row at most) and then the trimming rows
        const int assistTop = 3 + 2 + 1 + 1 + 1 + 1;
        QCOMPARE(book.text(0, ref(assistTop, c0)), QStringLiteral("项目名称"));
        for (int n = 1; n <= 9; ++n) {
            QCOMPARE(book.text(0, ref(assistTop + n, c0)), QStringLiteral("辅料%1").arg(n));
            // The promised date is shown as month-day, e.g. n = 9 gives "11-09".
            QCOMPARE(book.text(0, ref(assistTop + n, c0 + 1)), QStringLiteral("11-%1").arg(n, 2, 10, QLatin1Char('0')));
            // The return column is red only for row 8, the late one.
            QCOMPARE(book.font(0, ref(assistTop + n, c0 + 2)).contains(QLatin1String("FFFF0000")), n == 8);
        }
        // S2's trimming rows stay in S2's block
        QCOMPARE(book.text(0, ref(assistTop + 1, layout.blockColumns[2])), QString());
        QCOMPARE(book.text(0, ref(assistTop + 1, layout.blockColumns[0])), QString());
        // S3's kept sack row sits at row 3 + 2 + 1 + 1 = 7, one column right of its block start.
        QCOMPARE(book.text(0, ref(3 + 2 + 1 + 1, layout.blockColumns[2] + 1)), QStringLiteral("来布一"));
        QVERIFY(!book.strings.contains(QStringLiteral("不导出")));
    }

    void monthDay_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        // MonthDay takes a date or the text of a date and gives month-day.
        QTest::newRow("date") << QVariant(QDate(2026, 3, 9)) << "03-09";
        QTest::newRow("text of a date") << QVariant(QStringLiteral("2026-12-01")) << "12-01";
        // A null value and the date the next row names zero date both give an empty string; the
        // first day of the following year is shown normally.
        QTest::newRow("null") << QVariant(QMetaType::fromType<QDate>()) << "";
        QTest::newRow("zero date") << QVariant(QDate(1899, 12, 30)) << "";
        QTest::newRow("first day of 1900") << QVariant(QDate(1900, 1, 1)) << "01-01";
    }
    void monthDay()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // Each row's value must format to the expected text.
        QCOMPARE(MonthDay(value), text);
    }

    void promisedDate_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("written");
        // Administrators may move OrderData; clerks may not, but may still write ReturnData.
        QTest::newRow("administrator moves the promise") << true << "OrderData" << true;
        QTest::newRow("clerk moves the promise") << false << "OrderData" << false;
        QTest::newRow("clerk enters the delivery") << false << "ReturnData" << true;
    }
    // Only administrators change OrderData, in the write itself.
    void promisedDate()
    {
        QFETCH(bool, admin);
        QFETCH(QString, field);
        QFETCH(bool, written);
        // One trimming row with a promised date, item 7 of S1.
        db().exec(QStringLiteral("INSERT INTO TmfrAssist (ItemCode, BillCode, ProjName, OrderData) VALUES (7, 'S1', '拉链', '2026-12-01')"));
        db::DataSet ds;
        ds.open(db(), QStringLiteral("SELECT * FROM TmfrAssist WHERE BillCode = ?"), {QStringLiteral("S1")});
        // Writes go to TmfrAssist, keyed by ItemCode.
        ds.setUpdateTable(QStringLiteral("TmfrAssist"), {QStringLiteral("ItemCode")});
        ds.edit();
        ds.setValue(field, QDate(2026, 12, 20));
        // The change is posted to the dataset only; SaveAssistRows is what writes it to the
        // database.
        ds.post();
        QString refused;
        try {
            // A refusal arrives as a DbError whose text is AssistOrderDateRefused.
            SaveAssistRows(db(), ds, admin);
        } catch (const db::DbError &e) {
            refused = e.text();
        }
        QCOMPARE(refused, written ? QString() : AssistOrderDateRefused);
        // The stored field holds the new date exactly when the write was allowed.
        QCOMPARE(DateOf(db().scalar(QStringLiteral("SELECT %1 FROM TmfrAssist WHERE ItemCode = 7").arg(field))) == QDate(2026, 12, 20),
                 written);

        // a clerk's new row may not carry a promise either
        ds.append();
        ds.setValue(QStringLiteral("ItemCode"), 8);
        ds.setValue(QStringLiteral("BillCode"), QStringLiteral("S1"));
        // A clerk's new row carrying a promised date is refused as a whole.
        ds.setValue(QStringLiteral("OrderData"), QDate(2026, 12, 24));
        ds.post();
        bool newRefused = false;
        try {
            SaveAssistRows(db(), ds, admin);
        } catch (const db::DbError &) {
            newRefused = true;
        }
        QCOMPARE(newRefused, !admin);
        // So item 8 exists only after an administrator's save.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TmfrAssist WHERE ItemCode = 8")), admin ? 1 : 0);
    }

    // Tracking rows are numbered from a serial group: no two share a number,
    // across steps, after a deletion, or when another clerk adds rows too.
    void trackingNumbersNeverCollide()
    {
        bill(BillKind::Order, QStringLiteral("S1"), QStringLiteral("B"));
        test::RecordingSink sink;
        auto f = board(BillKind::Order);
        // Step 001 is current, so inserts on the sack grid belong to its stage.
        QVERIFY(f->ClientDataSetProgress->locate(QStringLiteral("ItemCode"), QStringLiteral("001")));
        pressKey(f->DBGridSack, Qt::Key_Insert);
        pressKey(f->DBGridSack, Qt::Key_Insert);
        // another workstation's row of the same stage
        db().exec(QStringLiteral("INSERT INTO TmfrSack (ItemCode, BillCode, ItemName) VALUES (?, 'S1', '物料')"),
                  {QVariant(db::nextSerial(db(), QStringLiteral("TmfrSackItemCode")))});
        // One row is added under step 003 as well.
        QVERIFY(f->ClientDataSetProgress->locate(QStringLiteral("ItemCode"), QStringLiteral("003")));
        pressKey(f->DBGridSack, Qt::Key_Insert);
        QVERIFY(f->ClientDataSetProgress->locate(QStringLiteral("ItemCode"), QStringLiteral("001")));
        // Step 001 now lists its two inserted rows and the outside one.
        QCOMPARE(f->ClientDataSetSack->rowCount(), 3);
        f->ClientDataSetSack->last();
        // The answer for the delete confirmation is queued before the key press that asks it.
        sink.answers << QMessageBox::Yes;
        pressKey(f->DBGridSack, Qt::Key_Delete);
        // The row added after a deletion gets a fresh number: four rows, four distinct numbers.
        pressKey(f->DBGridSack, Qt::Key_Insert);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TmfrSack")), 4);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TmfrSack")), 4);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TmfrSack WHERE ItemName = '裁床'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TmfrSack WHERE ItemName = '物料'")), 3);
    }

    // Delete removes rows only after the question; the trimming grid removes
    // every selected row.
    void deleteAsksFirst()
    {
        bill(BillKind::Order, QStringLiteral("S1"), QStringLiteral("B"));
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureMaterial (ItemCode, BillKind, BillCode, MaterialCode) VALUES"
                                 " ('1', 1, 'S1', 'M1'), ('2', 1, 'S1', 'M2')"));
        db().exec(QStringLiteral("INSERT INTO TmfrAssist (ItemCode, BillCode, ProjName) VALUES (1, 'S1', '纽扣'), (2, 'S1', '拉链'),"
                                 " (3, 'S1', '吊牌')"));
        test::RecordingSink sink;
        auto f = board(BillKind::Order);
        // No is queued, so the question is recorded and nothing is deleted.
        sink.answers << QMessageBox::No;
        pressKey(f->DBGridMaterial, Qt::Key_Delete);
        // The sink holds only this question text.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("你确定要删除数据吗？")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureMaterial")), 2);
        sink.answers << QMessageBox::Yes;
        pressKey(f->DBGridMaterial, Qt::Key_Delete);
        // With Yes, only the current material row is removed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TMfrManufactureMaterial")), 1);

        QTableView *v = f->DBGridAssist->view();
        // The first two trimming rows are selected; after Yes both go and only the third remains.
        v->selectionModel()->select(QItemSelection(v->model()->index(0, 0), v->model()->index(1, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        sink.answers << QMessageBox::Yes;
        pressKey(f->DBGridAssist, Qt::Key_Delete);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TmfrAssist")), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ProjName FROM TmfrAssist")).toString(), QStringLiteral("吊牌"));
    }

    // Edits are written when made; walking the lists writes nothing, so
    // another workstation's change is not overwritten with what the board read.
    void movingTheCursorWritesNothing()
    {
        bill(BillKind::Order, QStringLiteral("S1"), QStringLiteral("B"));
        bill(BillKind::Order, QStringLiteral("S2"), QStringLiteral("B"));
        db().exec(QStringLiteral("INSERT INTO TMfrManufactureMaterial (ItemCode, BillKind, BillCode, OrderQty) VALUES ('1', 1, 'S1', 10)"));
        test::RecordingSink sink;
        auto f = board(BillKind::Order);
        auto orderQty = [this] {
            return db().scalar(QStringLiteral("SELECT OrderQty FROM TMfrManufactureMaterial WHERE ItemCode = '1'")).toDouble();
        };
        // Editing through the grid's model writes the new quantity at once.
        BoardModel *materials = static_cast<BoardModel *>(f->DBGridMaterial->model());
        QVERIFY(materials->setData(materials->index(0, materials->columnOfField(QStringLiteral("OrderQty"))), 25));
        QCOMPARE(orderQty(), 25.0);

        // Changes made elsewhere after the board read its lists.
        db().exec(QStringLiteral("UPDATE TMfrManufacture SET Qty = 777, Remark = '别处改的' WHERE BillCode = 'S2'"));
        db().exec(QStringLiteral("UPDATE TMfrManufactureMaterial SET OrderQty = 30 WHERE ItemCode = '1'"));
        // Walking the order list must not write the board's stale copies back.
        f->ClientDataSetM->next();
        f->ClientDataSetM->first();
        f->ClientDataSetM->last();
        // count() reads the integer Qty, which must still be the outside value.
        QCOMPARE(count(QStringLiteral("SELECT Qty FROM TMfrManufacture WHERE BillCode = 'S2'")), 777);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TMfrManufacture WHERE BillCode = 'S2'")).toString(),
                 QStringLiteral("别处改的"));
        QCOMPARE(orderQty(), 30.0);

        // the remark typed for an order is its own
        f->ClientDataSetM->first();
        // The memo is typed while S1 is current; leaving S1 writes it to S1 only.
        f->Memo_Remark->setPlainText(QStringLiteral("客户要求提前"));
        f->ClientDataSetM->last();
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TMfrManufacture WHERE BillCode = 'S1'")).toString(),
                 QStringLiteral("客户要求提前"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TMfrManufacture WHERE BillCode = 'S2'")).toString(),
                 QStringLiteral("别处改的"));
        // the memo shows what is stored now, not what the list read earlier
        QCOMPARE(f->Memo_Remark->toPlainText(), QStringLiteral("别处改的"));
    }

    void queryBoxes_data()
    {
        QTest::addColumn<QString>("billCode");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QStringList>("found");
        // Delivery dates are yesterday for Q'1, kToday for Q2 and five days on for Q3, which
        // belongs to company C2.
        QTest::newRow("all") << "" << "" << kToday.addDays(-30) << QStringList{"Q'1", "Q2", "Q3"};
        // A code containing a quote matches itself exactly.
        QTest::newRow("code with a quote") << "Q'1" << "" << kToday.addDays(-30) << QStringList{"Q'1"};
        // Text shaped like a condition matches no bill, because it is bound as a value.
        QTest::newRow("code that reads as SQL") << "x' OR '1'='1" << "" << kToday.addDays(-30) << QStringList{};
        QTest::newRow("customer") << "" << "C2" << kToday.addDays(-30) << QStringList{"Q3"};
        // A range starting at kToday keeps Q2, due on kToday, and Q3, due on the range's last day:
        // both ends are included.
        QTest::newRow("delivery from today") << "" << "" << kToday << QStringList{"Q2", "Q3"};
    }
    // The conditions are bound values; the delivery range holds both ends.
    void queryBoxes()
    {
        QFETCH(QString, billCode);
        QFETCH(QString, company);
        QFETCH(QDate, from);
        QFETCH(QStringList, found);
        bill(BillKind::Template, QStringLiteral("Q'1"), QStringLiteral("A"), kToday.addDays(-1));
        bill(BillKind::Template, QStringLiteral("Q2"), QStringLiteral("A"), kToday);
        bill(BillKind::Template, QStringLiteral("Q3"), QStringLiteral("A"), kToday.addDays(5));
        db().exec(QStringLiteral("UPDATE TTemplate SET CompanyCode = 'C2' WHERE BillCode = 'Q3'"));
        test::RecordingSink sink;
        auto f = board(BillKind::Template);
        f->QueryT.Date_From->setDate(from);
        f->QueryT.Date_To->setDate(kToday.addDays(5));
        f->QueryT.Edit_BillCode->setText(billCode);
        f->QueryT.Edit_CompanyCode->setText(company);
        // The button runs the template page's query with the typed conditions.
        f->QueryT.Button_Query->click();
        QStringList codes;
        for (int r = 0; r < f->ClientDataSetT->rowCount(); ++r)
            codes << f->ClientDataSetT->valueAt(r, QStringLiteral("BillCode")).toString();
        QCOMPARE(codes, found);
        // No message came up for any case, including the quote.
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(f->Label_Kind->text(), QStringLiteral("办单"));
        // The code label shows the first bill found, or empty text when none is.
        QCOMPARE(f->Label_BillCode->text(), found.value(0));
    }

    // "复制计划时间" is an administrator's command, and printing waits
    // until the progress page is left.
    void commandsByUserAndPage()
    {
        bill(BillKind::Order, QStringLiteral("S1"), QStringLiteral("B"));
        test::RecordingSink sink;
        // The board is rebuilt after each login, so commands reflect the user who is logged in
        // when it is made.
        for (bool admin : {true, false}) {
            login(admin);
            auto f = board(BillKind::Order);
            QCOMPARE(f->Action_CopyPlanDate->isEnabled(), admin);
            // The copy command is offered in the progress grid's actions only for administrators.
            QCOMPARE(f->DBGridProgress->view()->actions().contains(f->Action_CopyPlanDate), admin);
            f->PageControl->setCurrentWidget(f->TabSheet_Progress);
            // Printing stays disabled while the progress page is current.
            QVERIFY(!f->Action_Print->isEnabled());
            f->PageControl->setCurrentWidget(f->TabSheet_Manufacture);
            QVERIFY(f->Action_Print->isEnabled());
        }
    }

    void doubleClickOpensTheBill_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("formClass");
        QTest::newRow("template") << int(BillKind::Template) << "TTemplateForm";
        QTest::newRow("order") << int(BillKind::Order) << "TMfrManufactureForm";
    }
    // A double click opens a new window of the bill's kind with the row's bill.
    void doubleClickOpensTheBill()
    {
        QFETCH(int, kind);
        QFETCH(QString, formClass);
        // The kind is carried as int in the data table and turned back here.
        const BillKind k = BillKind(kind);
        bill(k, QStringLiteral("W1"), QStringLiteral("B"));
        bill(k, QStringLiteral("W2"), QStringLiteral("B"));
        test::RecordingSink sink;
        auto f = board(k);
        (k == BillKind::Template ? f->ClientDataSetT : f->ClientDataSetM)->last();
        // The signal is emitted directly instead of simulating two clicks.
        emit (k == BillKind::Template ? f->DBGridT : f->DBGridM)->doubleClicked();
        TBaseRecordDBForm *opened = nullptr;
        // The opened window is found among visible top-level widgets by an object name equal to
        // its class name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == formClass && w->isVisible())
                opened = qobject_cast<TBaseRecordDBForm *>(w);
        QVERIFY(opened);
        QCOMPARE(opened->CurrentCode, QStringLiteral("W2"));
        // Closed so the window does not remain for later tests.
        opened->close();
        QCOMPARE(sink.texts, QStringList());
    }

    // The printed report holds the chosen steps of each bill of the page.
    void progressReport()
    {
        bill(BillKind::Order, QStringLiteral("S1"), QStringLiteral("B"));
        bill(BillKind::Order, QStringLiteral("S2"), QStringLiteral("B"));
        // A template with the order's code S1 must not add its steps to the order report.
        bill(BillKind::Template, QStringLiteral("S1"), QStringLiteral("A"));
        // S2 gets its rows here; the template S1 gets its own on the next line.
        EnsureProgressRows(db(), BillKind::Order, QStringLiteral("S2"));
        EnsureProgressRows(db(), BillKind::Template, QStringLiteral("S1"));
        test::RecordingSink sink;
        auto f = board(BillKind::Order);   // shows S1 as well
        // Only steps 002 and 004 are asked for; their names come from dictionary B.
        const Report r = f->progressReport(BillKind::Order, {QStringLiteral("002"), QStringLiteral("004")});
        // One section per order bill on the page.
        QCOMPARE(r.sections.size(), 2);
        for (const ReportSection &s : r.sections) {
            QCOMPARE(s.rows.size(), 2);
            QCOMPARE(s.rows[0].value(2).toString(), QStringLiteral("辅料到厂"));
            QCOMPARE(s.rows[1].value(2).toString(), QStringLiteral("车缝"));
        }
        // The second section's first header field is the bill code, S2.
        QCOMPARE(r.sections[1].headerFields.value(0).value, QStringLiteral("S2"));
    }
};

// Creates the application and runs every private slot of the class in order; the moc include is
// needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TstScheduleBoard)
#include "tst_scheduleboard.moc"
