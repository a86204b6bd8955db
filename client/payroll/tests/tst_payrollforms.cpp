/*
 * Drives the payroll windows against a small seeded month: the two sum windows, the employee
 * selection dialog, the count-salary dialog, and the payroll window's query, compute, save,
 * delete, preview and print commands. init gives each test a fresh database with the seeded month,
 * an admin "boss" and a non-admin "clerk", with boss logged in; cleanup stops it. A RecordingSink
 * in each test collects the message texts shown (texts, last) and answers questions from its
 * queued answers. Where a dialog opens modally, onModal sets a handler up before the command that
 * opens it.
 */
#include "currentuser.h"
#include "db/database.h"
#include "db/dataset.h"
#include "formfixture.h"
#include "payroll.h"
#include "payrollfixture.h"
#include "payrollforms.h"
#include "print/preview.h"
#include "print/reportprinter.h"
#include "recordingsink.h"
#include "sumforms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::payroll;

class TestPayrollForms : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Forms are registered once for the whole case, before any test creates a window.
        registerForms();
    }
    void init()
    {
        fx.start();
        fixture::seedPayrollMonth(fx.db());
        fx.db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin) VALUES ('boss', 'boss', 1), ('clerk', 'clerk', 0)"));
        // Every test starts as the admin; clerkSeesNoSalaries switches to the clerk itself.
        LoadCurrentUser(QStringLiteral("boss"), true);
    }
    void cleanup() { fx.stop(); }

    void sumsPostedTwiceAreSavedOnce();
    void sumsFilterAndCancel();
    void sumsRefuseBadMonth();
    void selectionLines();
    void countDialogRefuses_data();
    void countDialogRefuses();
    void countSalaryThroughTheDialog();
    void typedItemIsSaved();
    void clerkSeesNoSalaries();
    void deleteMonthAsksAndKeepsOthers_data();
    void deleteMonthAsksAndKeepsOthers();
    void previewAndPrintShowTheRowsShown_data();
    void previewAndPrintShowTheRowsShown();

private:
    // December computed for everybody, and rows the deletion must not touch.
    void computedMonth();
    qorvan::test::FormFixture fx;
};

void TestPayrollForms::sumsPostedTwiceAreSavedOnce()
{
    qorvan::test::RecordingSink sink;
    // The stored piece-work sums are removed first, so the stored grid starts empty and any row
    // after posting comes from the computed grid.
    fx.db().exec(QStringLiteral("DELETE FROM TPrMfrDataSum"));
    TPrMfrDataSumForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    // The seeded month gives three employees with piece work to compute.
    QCOMPARE(w.QueryComputed->rowCount(), 3);
    QCOMPARE(w.QueryStored->rowCount(), 0);
    QVERIFY(!w.QueryStored->hasChanges());
    w.post();
    w.post();
    // After two posts the stored grid still holds three rows: the second post replaces the posted
    // rows instead of appending them again.
    QCOMPARE(w.QueryStored->rowCount(), 3);
    QCOMPARE(fx.rows("TPrMfrDataSum"), 0);   // nothing reaches the database before 保存
    QVERIFY(w.save());
    QCOMPARE(fx.rows("TPrMfrDataSum", "YearMonth = '202612'"), 3);
    QCOMPARE(fx.db().scalar("SELECT TotalAmount FROM TPrMfrDataSum WHERE EmployeeCode = 'A02'").toDouble(), 6400.5);
    // O'Neil's code holds a quote, so it is passed as a bound value to find its row.
    QCOMPARE(fx.db().scalar("SELECT WorkClassCode FROM TPrMfrDataSum WHERE EmployeeCode = ?", {QStringLiteral("O'Neil")}).toString(),
             QStringLiteral("C2"));
    // again, after a fresh query: still one row each
    w.query();
    w.post();
    QVERIFY(w.save());
    QCOMPARE(fx.rows("TPrMfrDataSum"), 3);
    QCOMPARE(w.QueryStored->rowCount(), 3);
    QVERIFY(!w.QueryStored->hasChanges());
    qorvan::test::shot(&w, QStringLiteral("mfrsums"));
}

void TestPayrollForms::sumsFilterAndCancel()
{
    qorvan::test::RecordingSink sink;
    TPrAtdDataSumForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    QCOMPARE(w.QueryStored->rowCount(), 5);
    w.ComboBox_WorkClass->setCurrentIndex(w.ComboBox_WorkClass->findText(QStringLiteral("c2")));
    // A03 and O'Neil, in both lists
    QCOMPARE(w.QueryStored->rowCount(), 2);
    QCOMPARE(w.QueryComputed->rowCount(), 0);   // no daily rows: nothing computed
    // Posting an empty computed list puts the filter back to its first entry and empties the
    // stored grid, in memory only.
    w.post();
    QCOMPARE(w.ComboBox_WorkClass->currentIndex(), 0);
    QCOMPARE(w.QueryStored->rowCount(), 0);
    // cancel drops the unsaved post: the five stored rows come back with no pending changes, and
    // the table count shows that nothing was written.
    w.cancel();
    QCOMPARE(w.QueryStored->rowCount(), 5);
    QVERIFY(!w.QueryStored->hasChanges());
    QCOMPARE(fx.rows("TPrAtdDataSum"), 5);
}

void TestPayrollForms::sumsRefuseBadMonth()
{
    qorvan::test::RecordingSink sink;
    TPrMfrDataSumForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    w.Edit_YearMonth->setText(QStringLiteral("202613"));
    w.query();
    // An impossible month is refused with a message.
    QCOMPARE(sink.last(), QStringLiteral("月份无效！"));
    // The edit is put back to the last accepted month, and month() still reports it.
    QCOMPARE(w.Edit_YearMonth->text(), QStringLiteral("202612"));
    QCOMPARE(w.month(), QStringLiteral("202612"));
}

void TestPayrollForms::selectionLines()
{
    TSelMutlEmployeeForm d;
    // With no filter the dialog lists all six seeded employees.
    QCOMPARE(d.QueryEmployee->rowCount(), 6);
    // the whole of work class c1
    d.ComboBox_WorkClass->setCurrentIndex(d.ComboBox_WorkClass->findText(QStringLiteral("c1")));
    QCOMPARE(d.QueryEmployee->rowCount(), 2);
    // Ticking every row shown and choosing adds one line that stands for the whole class.
    d.tickAll(true);
    d.choose();
    // two of all: the codes with quotes
    d.ComboBox_WorkClass->setCurrentIndex(0);
    d.tickAll(false);
    for (int i = 0; i < d.QueryEmployee->rowCount(); ++i) {
        // Each row must be made current, set and posted on its own for its tick to count.
        d.QueryEmployee->moveTo(i);
        const QString code = d.QueryEmployee->value(QStringLiteral("EmployeeCode")).toString();
        if (code == QLatin1String("O'Neil") || code == QLatin1String("B\"05")) {
            d.QueryEmployee->setValue(QStringLiteral("Selected"), 1);
            d.QueryEmployee->post();
        }
    }
    d.choose();
    // nothing ticked adds no line
    d.tickAll(false);
    d.choose();
    QCOMPARE(d.ListBox_SelectEmployeeDisplay->count(), 2);
    QCOMPARE(d.ListBox_SelectEmployeeDisplay->item(0)->text(), QStringLiteral("c1全部员工"));
    QCOMPARE(d.ListBox_SelectEmployeeDisplay->item(1)->text(), QStringLiteral("部份员工"));
    EmployeeSelection s = d.selection();
    // The selection holds the class code "C1", while the combo entry picked was "c1".
    QCOMPARE(s.workClasses, QStringList{QStringLiteral("C1")});
    QCOMPARE(s.employees, (QStringList{QStringLiteral("B\"05"), QStringLiteral("O'Neil")}));
    // 删除 takes the line and its selection together
    d.ListBox_SelectEmployeeDisplay->setCurrentRow(0);
    // Removing the current line also removes its class from the selection, while the two single
    // employees stay.
    d.removeLine();
    QCOMPARE(d.ListBox_SelectEmployeeDisplay->count(), 1);
    QVERIFY(d.selection().workClasses.isEmpty());
    QCOMPARE(d.selection().employees.size(), 2);
    // everybody shown and ticked is everybody
    d.tickAll(true);
    // With no filter and every row ticked, choose sets selection().all, and the line it adds comes
    // after the one remaining line.
    d.choose();
    QVERIFY(d.selection().all);
    QCOMPARE(d.ListBox_SelectEmployeeDisplay->item(1)->text(), QStringLiteral("全部员工"));
    d.show();
    qorvan::test::shot(&d, QStringLiteral("selection"));
}

void TestPayrollForms::countDialogRefuses_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<bool>("select");
    QTest::addColumn<QString>("message");
    // An empty message marks the one row whose dialog accepts; every other row names the message
    // that refuses it.
    QTest::newRow("no month") << "" << true << "没有选择要计算的月份，请重新输入！";
    QTest::newRow("bad month") << "202699" << true << "月份无效！";
    QTest::newRow("nobody") << "202612" << false << "没有要计算工资的人员，请选择！";
    QTest::newRow("fine") << "202612" << true << "";
}

void TestPayrollForms::countDialogRefuses()
{
    QFETCH(QString, month);
    QFETCH(bool, select);
    QFETCH(QString, message);
    qorvan::test::RecordingSink sink;
    TPrCountSalaryGetEmployeeForm d;
    d.Edit_YearMonth->setText(month);
    if (select) {
        d.tickAll(true);
        d.choose();
    }
    d.show();
    // accept checks the month and the selection. On refusal the dialog stays open and is not
    // Accepted; on success it closes without a message.
    d.accept();
    QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
    QCOMPARE(d.isVisible(), !message.isEmpty());
    // When nothing was shown, an empty QString is compared with the row's empty message.
    QCOMPARE(sink.texts.isEmpty() ? QString() : sink.last(), message);
}

void TestPayrollForms::countSalaryThroughTheDialog()
{
    qorvan::test::RecordingSink sink;
    // The queued Yes answers the window's question before it recomputes.
    sink.answers << QMessageBox::Yes;   // 真的要重新计算吗？
    TPrPayrollForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    QCOMPARE(w.QueryPayroll->rowCount(), 1);   // A02's typed row
    bool seen = false;
    // The handler is set up before countSalary opens the dialog, and seen proves it ran.
    qorvan::test::onModal<TPrCountSalaryGetEmployeeForm>([&](TPrCountSalaryGetEmployeeForm *d) {
        seen = true;
        // The dialog opens on the window's own month.
        QCOMPARE(d->Edit_YearMonth->text(), QStringLiteral("202612"));
        QVERIFY(!d->RadioButton_Left->parentWidget()->isEnabled());
        // class c1 and O'Neil
        d->ComboBox_WorkClass->setCurrentIndex(d->ComboBox_WorkClass->findText(QStringLiteral("c1")));
        d->tickAll(true);
        d->choose();
        d->ComboBox_WorkClass->setCurrentIndex(0);
        // locate makes O'Neil's row current, so the tick and the post apply to that row.
        d->QueryEmployee->locate(QStringLiteral("EmployeeCode"), QStringLiteral("O'Neil"));
        d->QueryEmployee->setValue(QStringLiteral("Selected"), 1);
        d->QueryEmployee->post();
        d->choose();
        d->accept();
    });
    w.countSalary(EmployeeKind::InService);
    QVERIFY(seen);
    // The first message shown is the recompute question, answered by the queued Yes.
    QCOMPARE(sink.texts.first(), QStringLiteral("真的要重新计算吗？"));
    // Class C1 (A01 and A02) plus O'Neil makes three employees. A02 already had a row, so the
    // table ends with three rows, not four.
    QCOMPARE(fx.rows("TPrPayroll"), 3);
    QCOMPARE(w.QueryPayroll->rowCount(), 3);
    QVERIFY(w.QueryPayroll->locate(QStringLiteral("EmployeeCode"), QStringLiteral("A01")));
    // A01's net pay matches the figure worked by hand in the payroll run tests.
    QCOMPARE(w.QueryPayroll->value(QStringLiteral("F10")).toDouble(), 5654.75);
    // After the run the window shows its second tab, where the memo holds the run's log.
    QCOMPARE(w.PageControl->currentIndex(), 1);
    const QString memo = w.Memo_Info->toPlainText();
    QVERIFY(memo.contains(QStringLiteral("实发运算完成！")));
    QVERIFY(memo.contains(QStringLiteral("计算工资所用时间：")));
    w.PageControl->setCurrentIndex(0);
    qorvan::test::shot(&w, QStringLiteral("payroll"));
}

void TestPayrollForms::typedItemIsSaved()
{
    qorvan::test::RecordingSink sink;
    TPrPayrollForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    QVERIFY(w.QueryPayroll->locate(QStringLiteral("EmployeeCode"), QStringLiteral("A02")));
    // Only F05 is typed; F06 is left as seeded to show that saving writes the edit without
    // touching other fields.
    w.QueryPayroll->setValue(QStringLiteral("F05"), 300);
    w.QueryPayroll->post();
    QVERIFY(w.save());
    QCOMPARE(sink.last(), QStringLiteral("保存完存！"));
    // The seeded row carries ItemCode 'old', so both checks read that same row.
    QCOMPARE(fx.db().scalar("SELECT F05 FROM TPrPayroll WHERE ItemCode = 'old'").toDouble(), 300.0);
    QCOMPARE(fx.db().scalar("SELECT F06 FROM TPrPayroll WHERE ItemCode = 'old'").toDouble(), 999.0);
}

void TestPayrollForms::clerkSeesNoSalaries()
{
    qorvan::test::RecordingSink sink;
    // The clerk is not an admin.
    LoadCurrentUser(QStringLiteral("clerk"), true);
    TPrPayrollForm w;
    w.show();
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    // RunGuarded reports false when the command fails, and each command below fails for the clerk.
    QVERIFY(!RunGuarded([&] { w.query(); }));
    QVERIFY(!w.QueryPayroll->isOpen());
    QVERIFY(!RunGuarded([&] { w.countSalary(EmployeeKind::InService); }));
    QVERIFY(!RunGuarded([&] { w.deleteMonth(); }));
    QVERIFY(!RunGuarded([&] { w.preview(); }));
    // The library call itself throws for the clerk, not only the window's command.
    QVERIFY_THROWS_EXCEPTION(db::DbError, deletePayrollMonth(fx.db(), EmployeeKind::InService, QStringLiteral("202612")));
    QCOMPARE(fx.rows("TPrPayroll"), 1);
}

void TestPayrollForms::computedMonth()
{
    auto &db = fx.db();
    PayrollRun run;
    run.month = QStringLiteral("202612");
    run.selection.all = true;
    // Computes December for all six employees, then adds a November row and a leaver's December
    // row, which a December deletion of in-service rows must leave in place.
    computePayroll(db, run);
    db.exec(QStringLiteral("INSERT INTO TPrPayroll (ItemCode, EmployeeCode, YearMonth, F01) VALUES ('nov', 'A01', '202611', 1)"));
    db.exec(QStringLiteral("INSERT INTO TLeaveEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES ('L01', 'left', 'C1')"));
    db.exec(QStringLiteral("INSERT INTO TLeavePrPayroll (ItemCode, EmployeeCode, YearMonth, F01) VALUES ('leaver', 'L01', '202612', 1)"));
}

void TestPayrollForms::deleteMonthAsksAndKeepsOthers_data()
{
    QTest::addColumn<QString>("workClass");   // the filter's text; empty: <全部>
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");    // December's in-service rows after
    const QStringList all{"A01", "A02", "A03", "B\"05", "B06", "O'Neil"};
    // Answering No keeps all six December rows.
    QTest::newRow("no keeps the month") << "" << int(QMessageBox::No) << all;
    QTest::newRow("the whole month") << "" << int(QMessageBox::Yes) << QStringList();
    // Removing class c1 takes A01 and A02.
    QTest::newRow("one work class") << "c1" << int(QMessageBox::Yes) << QStringList{"A03", "B\"05", "B06", "O'Neil"};
    // Removing class c3 takes B"05 and B06.
    QTest::newRow("a class with quotes in its codes") << "c3" << int(QMessageBox::Yes)
                                                      << QStringList{"A01", "A02", "A03", "O'Neil"};
}

void TestPayrollForms::deleteMonthAsksAndKeepsOthers()
{
    QFETCH(QString, workClass);
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    computedMonth();
    qorvan::test::RecordingSink sink;
    TPrPayrollForm w;
    w.show();
    if (!workClass.isEmpty())
        w.ComboBox_WorkClass->setCurrentIndex(w.ComboBox_WorkClass->findText(workClass));
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();
    // an unsaved edit goes with its row, never written back after
    w.QueryPayroll->first();
    w.QueryPayroll->setValue(QStringLiteral("F05"), 777);
    w.QueryPayroll->post();
    // The answer is queued before the command, because the command asks at once.
    sink.answers << QMessageBox::StandardButton(answer);
    w.Action_Delete->trigger();
    // Exactly one question is asked, and it names the month.
    QCOMPARE(sink.texts.size(), 1);
    QVERIFY2(sink.texts.first().contains(QStringLiteral("202612")), qPrintable(sink.texts.first()));
    QStringList stored;
    db::DataSet rows;
    rows.open(fx.db(), QStringLiteral("SELECT EmployeeCode FROM TPrPayroll WHERE YearMonth = '202612' ORDER BY EmployeeCode"));
    for (int i = 0; i < rows.rowCount(); ++i)
        stored << rows.valueAt(i, 0).toString();
    QCOMPARE(stored, left);
    // The November row and the leaver's row survive whatever the answer.
    QCOMPARE(fx.rows("TPrPayroll", "YearMonth = '202611'"), 1);
    QCOMPARE(fx.rows("TLeavePrPayroll"), 1);
    if (answer == int(QMessageBox::Yes)) {
        QCOMPARE(w.QueryPayroll->rowCount(), 0);   // the window shows what is left of its choice
        // The 777 typed before the deletion is not written back by any remaining row.
        QCOMPARE(fx.rows("TPrPayroll", "F05 = 777"), 0);
    }
}

void TestPayrollForms::previewAndPrintShowTheRowsShown_data()
{
    QTest::addColumn<QString>("workClass");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("preview, every class") << "" << "Action_Preview" << QStringList{"A01", "A02", "A03", "B\"05", "B06", "O'Neil"};
    QTest::newRow("print, one class") << "c3" << "Action_Print" << QStringList{"B\"05", "B06"};
}

void TestPayrollForms::previewAndPrintShowTheRowsShown()
{
    QFETCH(QString, workClass);
    QFETCH(QString, action);
    QFETCH(QStringList, codes);
    computedMonth();
    qorvan::test::RecordingSink sink;
    TPrPayrollForm w;
    w.show();
    // The command is found by its object name, so the same test body serves both preview and
    // print.
    QAction *command = w.findChild<QAction *>(action);
    QVERIFY(command && command->isEnabled());
    // nothing loaded: nothing to print
    command->trigger();
    QCOMPARE(sink.last(), QStringLiteral("请先查询！"));
    if (!workClass.isEmpty())
        w.ComboBox_WorkClass->setCurrentIndex(w.ComboBox_WorkClass->findText(workClass));
    w.Edit_YearMonth->setText(QStringLiteral("202612"));
    w.query();

    const Report r = w.report();
    QCOMPARE(r.sections.size(), 1);
    // The first header field is the month queried.
    QCOMPARE(r.sections[0].headerFields.first().value, QStringLiteral("202612"));
    // The second is the class text, or "<全部>" when no class was picked.
    QCOMPARE(r.sections[0].headerFields[1].value, workClass.isEmpty() ? QStringLiteral("<全部>") : workClass);
    QCOMPARE(r.columns.size(), 12);   // code, name and the ten items in use
    QCOMPARE(r.columns[2].caption, QStringLiteral("基本工资"));
    QCOMPARE(r.columns[11].caption, QStringLiteral("实发"));
    QStringList printed;
    double net = 0;
    // Column 0 holds the code and column 11 the net pay; an empty net pay reads as 0 here.
    for (const QVariantList &row : r.sections[0].rows) {
        printed << row[0].toString();
        net += row[11].toDouble();
    }
    QCOMPARE(printed, codes);
    // the net pay's total as the grid's rows add up (O'Neil's is empty)
    QVariantList binds;
    QString in;
    // Builds one placeholder per code, so three codes give "?, ?, ?", and binds each code in the
    // same order.
    for (const QString &c : codes) {
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        binds << c;
    }
    const double stored = fx.db()
                              .scalar(QStringLiteral("SELECT SUM(F10) FROM TPrPayroll WHERE YearMonth = '202612' AND EmployeeCode IN (")
                                          + in + QStringLiteral(")"),
                                      binds)
                              .toDouble();
    // SUM skips NULLs, so O'Neil's empty net pay counts as nothing on the database side too.
    QCOMPARE(net, stored);
    // The total printed under column 11 is formatted exactly like a cell holding the stored sum.
    QCOMPARE(TReportPrinter(r).totalText(0, 11), TReportPrinter(r).cellText(stored, 11));

    int pages = 0;
    // The handler reads the page count and title of the preview, then rejects it so that the
    // command returns.
    qorvan::test::onModal<TPreviewForm>([&](TPreviewForm *p) {
        pages = p->pageCount();
        QCOMPARE(p->pageSource()->title(), QStringLiteral("工资表"));
        p->reject();
    });
    command->trigger();
    // The preview shows as many pages as ReportPageCount computes for the same report.
    QCOMPARE(pages, ReportPageCount(r));
    QVERIFY(pages >= 1);
}

QTEST_MAIN(TestPayrollForms)
#include "tst_payrollforms.moc"
