/*
 * Drives the schedule forms against a test database. Before each test the tables are reset to
 * dictionary 001 with three steps, and bills and completion rows are cleared. Data-driven cases
 * cover copying a dictionary, editing a step's dates, choosing steps and copying plan dates. A
 * RecordingSink captures each message shown and supplies queued answers. Other tests open
 * TScheduleItemForm to check deleting, editing both lists, the blank-code refusal and the rights
 * check on each command; a further test checks that the wait box closes by itself.
 */
#include "currentuser.h"
#include "formfixture.h"
#include "progressdialogs.h"
#include "recordingsink.h"
#include "scheduletest.h"
#include "rights.h"
#include "scheduleitems.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::schedule;

namespace {

// Dates stored in the existing completion rows.
const QDate kMar1(2026, 3, 1), kMar5(2026, 3, 5);

// Returns each row's cells joined with '|', for example "001|004|寄客|1", so whole results compare
// as string lists.
QStringList column(db::Database &db, const QString &sql, const QVariantList &binds = {})
{
    db::DataSet ds;
    ds.open(db, sql, binds);
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < ds.fieldCount(); ++c)
            cells << ds.valueAt(r, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TstSchedule : public QObject {
    Q_OBJECT
    test::FormFixture m;
    db::Database &db() { return m.db(); }
    int count(const QString &sql, const QVariantList &binds = {}) { return m.count(sql, binds); }
    QVariant value(const QString &sql, const QVariantList &binds = {}) { return db().scalar(sql, binds); }

    // A failed QVERIFY here returns only from this helper; the failure is still recorded for the
    // test.
    void login(bool admin) { QVERIFY(test::loginScheduleUser(admin)); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        test::addScheduleUsers(db());
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Each test starts with dictionary 001 and steps 001 and 002 visible, 003 hidden, and with
        // no completion rows or TTemplate bills.
        for (const char *t : {"TScheduleItem", "TScheduleName", "TBillCompleteDate", "TTemplate"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        db().exec(QStringLiteral("INSERT INTO TScheduleName (ScheduleCode, ScheduleName) VALUES ('001', '办单进度')"));
        db().exec(QStringLiteral("INSERT INTO TScheduleItem (ScheduleCode, ItemCode, ItemClass, ItemName, Visible, Remark) VALUES"
                                 " ('001', '001', '办单', '接单', 1, '资料齐'), ('001', '002', '办单', '初办', 1, ''),"
                                 " ('001', '003', '确认', '船头办', 0, '要求时做')"));
    }

    void copyDictionary_data()
    {
        QTest::addColumn<QString>("setup");     // SQL run first; empty: none
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");   // empty: copied; "*": the database's failure shown
        QTest::addColumn<int>("names");         // name rows of the target afterwards
        QTest::addColumn<int>("steps");         // steps of the target afterwards
        QTest::newRow("new target") << "" << "001" << "002" << "" << 1 << 3;
        // A quote in the target reaches the database through a bound parameter and is stored as
        // typed.
        QTest::newRow("code with a quote") << "" << "001" << "0'2" << "" << 1 << 3;
        QTest::newRow("target named, without steps")
            << "INSERT INTO TScheduleName VALUES ('002', '空字典')" << "001" << "002" << "要复制的进度字典已经存在！" << 1 << 0;
        QTest::newRow("target is the source") << "" << "001" << "001" << "要复制的进度字典已经存在！" << 1 << 3;
        // A step already stored under 002 with no name row makes the copy fail after the name
        // insert; the name row must not remain, and the old step stays.
        QTest::newRow("steps left without a name fail midway")
            << "INSERT INTO TScheduleItem (ScheduleCode, ItemCode, Visible) VALUES ('002', '002', 0)" << "001" << "002" << "*" << 0 << 1;
        QTest::newRow("source missing") << "" << "009" << "002" << "要复制的进度字典不存在！" << 0 << 0;
        QTest::newRow("source empty") << "" << "" << "002" << "要复制的进度编号不可以为空！" << 0 << 0;
        // The dialog trims a blank target to empty.
        QTest::newRow("target empty") << "" << "001" << " " << "要复制成的进度编号不可以为空！" << 0 << 0;
    }

    // The copy dialog: the target's name row decides, and a failure on the
    // way leaves no half-copied dictionary.
    void copyDictionary()
    {
        QFETCH(QString, setup);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(int, names);
        QFETCH(int, steps);
        if (!setup.isEmpty())
            db().exec(setup);
        test::RecordingSink sink;
        TScheduleCopyForm d(source);
        QCOMPARE(d.Edit_Source->text(), source);
        d.Edit_Target->setText(target);
        d.show();
        d.BitBtn_OK->click();
        // The dialog is accepted exactly when no message is expected.
        QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
        if (message.isEmpty())
            QCOMPARE(sink.texts, QStringList());
        else if (message == QLatin1String("*"))
            QVERIFY(sink.last().startsWith(QStringLiteral("复制进度字典失败！")));
        else
            QCOMPARE(sink.texts, QStringList{message});
        // Counts use the trimmed target, because the dialog trims it before storing.
        const QString t = target.trimmed();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleName WHERE ScheduleCode = ?"), {t}), names);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleItem WHERE ScheduleCode = ?"), {t}), steps);
        if (message.isEmpty()) {
            const QString rows = QStringLiteral("SELECT ItemCode, ItemClass, ItemName, Visible, Remark FROM TScheduleItem"
                                                " WHERE ScheduleCode = ? ORDER BY ItemCode");
            // The copied steps must match the source's in every copied column, row by row.
            QCOMPARE(column(db(), rows, {t}), column(db(), rows, {source}));
            QCOMPARE(value(QStringLiteral("SELECT ScheduleName FROM TScheduleName WHERE ScheduleCode = ?"), {t}).toString(),
                     QStringLiteral("办单进度"));
        }
    }

    void stepEditor_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("stored");        // a row planned 3-1 and done 3-5 exists
        QTest::addColumn<QDate>("plan");         // typed; invalid: the box emptied
        QTest::addColumn<QDate>("complete");
        QTest::addColumn<QDate>("storedPlan");   // invalid: NULL
        QTest::addColumn<QDate>("storedComplete");
        const QDate none, apr1(2026, 4, 1), apr3(2026, 4, 3);
        QTest::newRow("administrator, new row") << true << false << apr1 << apr3 << apr1 << apr3;
        QTest::newRow("administrator moves both") << true << true << apr1 << apr3 << apr1 << apr3;
        QTest::newRow("administrator clears both") << true << true << none << none << none << none;
        QTest::newRow("clerk clears completion") << false << true << kMar1 << none << kMar1 << none;
        // A clerk's plan box is disabled, so the typed plan is not stored and 3-1 stays, while the
        // completion date moves.
        QTest::newRow("clerk cannot move the plan") << false << true << apr1 << apr3 << kMar1 << apr3;
        // For a new row a clerk's plan stays NULL.
        QTest::newRow("clerk, new row: no plan") << false << false << apr1 << apr3 << none << apr3;
    }

    // Editing and clearing a step's dates; the one who saved is stamped.
    void stepEditor()
    {
        QFETCH(bool, admin);
        QFETCH(bool, stored);
        QFETCH(QDate, plan);
        QFETCH(QDate, complete);
        QFETCH(QDate, storedPlan);
        QFETCH(QDate, storedComplete);
        login(admin);
        // The existing row is stamped with another employee, so the later check shows the stamp is
        // replaced.
        if (stored)
            db().exec(QStringLiteral("INSERT INTO TBillCompleteDate (BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark)"
                                     " VALUES ('BD1', '002', ?, ?, 'someone', '旧备注')"),
                      {kMar1, kMar5});
        test::RecordingSink sink;
        TScheduleEditForm d(QStringLiteral("002"), QStringLiteral("初办"), QStringLiteral("BD1"));
        QCOMPARE(d.Date_Plan->isEnabled(), admin);
        // A stored row fills the boxes; with no row they start empty.
        QCOMPARE(d.Date_Plan->value().toDate(), stored ? kMar1 : QDate());
        QCOMPARE(d.Date_Complete->value().toDate(), stored ? kMar5 : QDate());
        QCOMPARE(d.Edit_EmployeeCode->text(), stored ? QStringLiteral("someone") : QString());
        d.Date_Plan->setValue(plan);
        d.Date_Complete->setValue(complete);
        d.Memo_Remark->setPlainText(QStringLiteral("面料晚到"));
        d.show();
        d.BitBtn_OK->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(sink.texts, QStringList());
        const QVariantList key{QStringLiteral("BD1"), QStringLiteral("002")};
        // Saving updates or adds exactly one row for the bill and step.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TBillCompleteDate WHERE BillCode = ? AND ItemCode = ?"), key), 1);
        const QVariant p = value(QStringLiteral("SELECT PlanDate FROM TBillCompleteDate WHERE BillCode = ? AND ItemCode = ?"), key);
        const QVariant c = value(QStringLiteral("SELECT CompleteDate FROM TBillCompleteDate WHERE BillCode = ? AND ItemCode = ?"), key);
        QCOMPARE(p.isNull(), !storedPlan.isValid());
        QCOMPARE(c.isNull(), !storedComplete.isValid());
        if (storedPlan.isValid())
            QCOMPARE(p.toDate(), storedPlan);
        if (storedComplete.isValid())
            QCOMPARE(c.toDate(), storedComplete);
        // Whoever saved replaces the earlier stamp.
        QCOMPARE(value(QStringLiteral("SELECT EmployeeCode FROM TBillCompleteDate WHERE BillCode = ?"), {key[0]}).toString(),
                 CurrentUser().UserCode);
        QCOMPARE(value(QStringLiteral("SELECT Remark FROM TBillCompleteDate WHERE BillCode = ?"), {key[0]}).toString(),
                 QStringLiteral("面料晚到"));
    }

    void stepEditorCancelWritesNothing()
    {
        login(true);
        TScheduleEditForm d(QStringLiteral("001"), QStringLiteral("接单"), QStringLiteral("BD1"));
        d.Date_Complete->setValue(kMar5);
        d.show();
        d.BitBtn_Cancel->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        // Cancel writes no completion row, even after a date was typed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TBillCompleteDate")), 0);
    }

    void chooseSteps_data()
    {
        QTest::addColumn<QString>("button");   // pressed before OK; "cancel": the dialog cancelled
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QStringList>("codes");
        // Only visible steps are ticked at first; step 003 has Visible 0.
        QTest::newRow("all visible ticked at first") << "" << true << QStringList{"001", "002"};
        QTest::newRow("none ticked") << "BitBtn_None" << true << QStringList{};
        QTest::newRow("ticked again") << "BitBtn_All" << true << QStringList{"001", "002"};
        // Cancelling returns false and still empties the list.
        QTest::newRow("cancelled") << "cancel" << false << QStringList{};
    }

    void chooseSteps()
    {
        QFETCH(QString, button);
        QFETCH(bool, chosen);
        QFETCH(QStringList, codes);
        test::onModal<TScheduleSelForm>([button](TScheduleSelForm *d) {
            if (button == QLatin1String("cancel")) {
                d->BitBtn_Cancel->click();
                return;
            }
            // All is pressed after None, so it has to tick again what None cleared.
            if (button == QLatin1String("BitBtn_All"))
                d->BitBtn_None->click();
            if (!button.isEmpty())
                d->findChild<QPushButton *>(button)->click();
            d->BitBtn_OK->click();
        });
        // The list starts non-empty to show it is replaced, not appended to.
        QStringList got{QStringLiteral("stale")};
        QCOMPARE(SelectScheduleItems(QStringLiteral("001"), got), chosen);
        QCOMPARE(got, codes);
    }

    void copyPlanDate_data()
    {
        QTest::addColumn<QStringList>("tick");     // steps ticked besides the preset; empty: the preset
        QTest::addColumn<bool>("datedSource");     // any row has a plan date to take
        QTest::addColumn<QStringList>("expected"); // the bill's rows: item|plan date
        QTest::addColumn<QString>("message");
        QTest::newRow("undated steps take the date")
            << QStringList{} << true << QStringList{"001|2026-03-01", "002|2026-06-10", "003|2026-06-10"} << "";
        QTest::newRow("a planned step only when ticked")
            << QStringList{"001"} << true << QStringList{"001|2026-06-10", "002|2026-06-10", "003|2026-06-10"} << "";
        QTest::newRow("no dated source: nothing written")
            << QStringList{} << false << QStringList{"001|", "002|", "003|"} << "请选择一个计划日期！";
    }

    // Plan dates come from a dated row and land only on the steps chosen.
    void copyPlanDate()
    {
        QFETCH(QStringList, tick);
        QFETCH(bool, datedSource);
        QFETCH(QStringList, expected);
        QFETCH(QString, message);
        db().exec(QStringLiteral("INSERT INTO TBillCompleteDate (BillCode, ItemCode, PlanDate) VALUES"
                                 " ('BD2', '001', ?), ('BD2', '002', NULL), ('BD2', '003', NULL), ('BD9', '001', NULL)"),
                  {datedSource ? QVariant(kMar1) : QVariant(QMetaType::fromType<QDate>())});
        if (datedSource)
            db().exec(QStringLiteral("INSERT INTO TBillCompleteDate (BillCode, ItemCode, PlanDate) VALUES ('BD1', '001', ?)"),
                      {QDate(2026, 6, 10)});
        test::RecordingSink sink;
        TSelectDateForm d(QStringLiteral("BD2"), QStringLiteral("001"));
        d.show();
        // the first dated row of another bill; BD2's own date comes after it
        if (datedSource)
            QVERIFY(d.ClientDataSetH->locate(QStringLiteral("BillCode"), QStringLiteral("BD1")));
        for (const QString &item : tick) {
            QVERIFY(d.ClientDataSetD->locate(QStringLiteral("ItemCode"), item));
            // Ticking a step means setting Checked and posting the row.
            d.ClientDataSetD->setValue(QStringLiteral("Checked"), 1);
            d.ClientDataSetD->post();
        }
        d.BitBtn_OK->click();
        QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(sink.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QStringList rows;
        db::DataSet ds;
        ds.open(db(), QStringLiteral("SELECT ItemCode, PlanDate FROM TBillCompleteDate WHERE BillCode = 'BD2' ORDER BY ItemCode"));
        for (int r = 0; r < ds.rowCount(); ++r)
            rows << ds.valueAt(r, 0).toString() + QLatin1Char('|') + ds.valueAt(r, 1).toDate().toString(Qt::ISODate);
        QCOMPARE(rows, expected);
    }

    // A dictionary in use names its bills and stays; unused, it goes with its steps.
    void deleteDictionary()
    {
        // Two bills in TTemplate use dictionary 001.
        db().exec(QStringLiteral("INSERT INTO TTemplate (BillCode, ScheduleCode) VALUES ('BD7', '001'), ('BD8', '001')"));
        test::RecordingSink sink;
        TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        f.setStepsActive(false);
        // The stored dictionary goes to deleteDictionary, which names both bills without asking;
        // nothing is deleted.
        f.Action_Delete->trigger();
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(sink.last().contains(QStringLiteral("BD7、BD8")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleItem WHERE ScheduleCode = '001'")), 3);

        db().exec(QStringLiteral("DELETE FROM TTemplate"));
        // The queued Yes answers the confirmation that follows.
        sink.answers.enqueue(QMessageBox::Yes);
        f.Action_Delete->trigger();
        QCOMPARE(sink.last(), QStringLiteral("你确定要删除数据吗？"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleName")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleItem")), 0);
        // The reload leaves no step rows in the form.
        QCOMPARE(f.ClientDataSetD->rowCount(), 0);
    }

    // New dictionaries and steps are written together; moving between
    // dictionaries keeps the steps typed for each; stored keys take no typing.
    void editDictionaries()
    {
        test::RecordingSink sink;
        TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        QCOMPARE(f.ClientDataSetD->rowCount(), 3);
        const QModelIndex storedKey = f.DataSourceH->index(0, f.DataSourceH->columnOfField(QStringLiteral("ScheduleCode")));
        // The stored dictionary's code takes no typing.
        QVERIFY(!(f.DataSourceH->flags(storedKey) & Qt::ItemIsEditable));

        f.setStepsActive(true);
        f.insertItem();
        // The next number after the stored 003 is 004.
        QCOMPARE(f.ClientDataSetD->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("004"));
        f.ClientDataSetD->setValue(QStringLiteral("ItemName"), QStringLiteral("寄客"));
        f.ClientDataSetD->post();

        f.setStepsActive(false);
        f.insertItem();
        const QModelIndex newKey = f.DataSourceH->index(f.ClientDataSetH->recNo(), f.DataSourceH->columnOfField(QStringLiteral("ScheduleCode")));
        // A new dictionary's code is editable until it is stored.
        QVERIFY(f.DataSourceH->flags(newKey) & Qt::ItemIsEditable);
        f.ClientDataSetH->setValue(QStringLiteral("ScheduleCode"), QStringLiteral("002"));
        f.ClientDataSetH->setValue(QStringLiteral("ScheduleName"), QStringLiteral("大货进度"));
        f.ClientDataSetH->post();
        QCOMPARE(f.currentScheduleCode(), QStringLiteral("002"));
        // Once posted, 002 becomes current and the filter shows none of the existing steps.
        QCOMPARE(f.ClientDataSetD->rowCount(), 0);
        f.setStepsActive(true);
        f.insertItem();
        // The first step of a new dictionary gets 001.
        QCOMPARE(f.ClientDataSetD->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("001"));
        f.ClientDataSetD->setValue(QStringLiteral("ItemName"), QStringLiteral("裁床"));
        f.ClientDataSetD->post();

        QVERIFY(f.ClientDataSetH->locate(QStringLiteral("ScheduleCode"), QStringLiteral("001")));
        // Back on 001 the filter shows the three stored steps plus the unsaved 004, so four rows.
        QCOMPARE(f.ClientDataSetD->rowCount(), 4);   // the unsaved step is still there
        QVERIFY(f.saveAll());
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(column(db(), QStringLiteral("SELECT ScheduleCode, ItemCode, ItemName, Visible FROM TScheduleItem"
                                             " WHERE ItemName IN ('寄客', '裁床') ORDER BY ScheduleCode")),
                 (QStringList{"001|004|寄客|1", "002|001|裁床|1"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleName")), 2);
    }

    void stepWithoutCodeRefused()
    {
        test::RecordingSink sink;
        TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        f.setStepsActive(true);
        f.insertItem();
        // A blank item code fails beforePost during saveAll; the error reaches the sink, and the
        // database keeps its three steps.
        f.ClientDataSetD->setValue(QStringLiteral("ItemCode"), QStringLiteral("  "));
        QVERIFY(!f.saveAll());
        QCOMPARE(sink.texts.size(), 1);
        QVERIFY(sink.last().contains(QStringLiteral("序号不能为空！")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleItem")), 3);
    }

    void waitBoxClosesItself()
    {
        TExportDateForm d;
        QCOMPARE(d.Label_Info->text(), QStringLiteral("请稍后,正在导出数据到Excel......"));
        QElapsedTimer clock;
        clock.start();
        // The reject is only a guard: if it fires, exec returns Rejected and the comparison fails.
        QTimer::singleShot(5000, &d, &QDialog::reject);   // never hang the test
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        // The box closes on its own, and only after about a second.
        QVERIFY(clock.elapsed() >= 900);
    }

    void refusedRight_data()
    {
        QTest::addColumn<int>("refused");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("what");
        QTest::newRow("add") << int(Right::AddNew) << "Action_Insert" << "新增";
        QTest::newRow("delete") << int(Right::Delete) << "Action_Delete" << "删除";
        QTest::newRow("save") << int(Right::Alter) << "Action_Save" << "保存";
        // Copying needs the add right, like insert.
        QTest::newRow("copy") << int(Right::AddNew) << "Action_Copy" << "复制";
    }

    // Each command asks for its right before it changes anything.
    void refusedRight()
    {
        QFETCH(int, refused);
        QFETCH(QString, action);
        QFETCH(QString, what);
        test::RecordingSink sink;
        // A Yes is queued for any question, so a command that wrongly went ahead would show in the
        // data.
        sink.answers.enqueue(QMessageBox::Yes);
        TScheduleItemForm f;
        f.setAttribute(Qt::WA_DeleteOnClose, false);
        f.show();
        // A posted rename is pending, which save would write if the check let it run.
        f.ClientDataSetH->setValue(QStringLiteral("ScheduleName"), QStringLiteral("改名"));
        f.ClientDataSetH->post();
        // The check refuses only the one right under test, and only for this form.
        SetRightsCheck([refused](const QString &cls, Right r) { return cls != QLatin1String("TScheduleItemForm") || int(r) != refused; });
        f.findChild<QAction *>(action)->trigger();
        // The check is cleared straight after the trigger, so later checks and other tests run
        // without the refusal.
        SetRightsCheck({});
        QCOMPARE(sink.texts, QStringList{RefusedText(what)});
        QCOMPARE(f.ClientDataSetH->rowCount(), 1);
        QCOMPARE(column(db(), QStringLiteral("SELECT ScheduleCode, ScheduleName FROM TScheduleName")), QStringList{"001|办单进度"});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TScheduleItem")), 3);
        // Cancelling drops the pending rename before the form is destroyed.
        f.cancelAll();
    }
};

QTEST_MAIN(TstSchedule)
#include "tst_schedule.moc"
