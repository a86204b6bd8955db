/*
 * Tests TBaseMasterDetailDBForm through TTestBillForm, a bill whose header lives in TTestBillH and
 * whose lines live in TTestBillD, both keyed by BillCode. The form's ClearRecord, ShowRecord and
 * StoreRecord move values between its edit boxes and QueryH. A FormFixture starts the database
 * once, and init empties both tables before each case. RecordingSink instances capture every
 * message and answer questions, so no modal box blocks a case. The cases cover saving, a failed
 * save that stores nothing, navigation, checking, deleting, and how a code typed but not yet
 * committed is handled on save.
 */
#include "billforms.h"
#include "currentuser.h"
#include "dm.h"
#include "recordingsink.h"
#include "settings.h"
#include "formfixture.h"
#include "db/query.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

// A small bill: a header with a remark and lines of material and quantity.
class TTestBillForm : public TBaseMasterDetailDBForm {
    Q_OBJECT
public:
    explicit TTestBillForm(QWidget *parent = nullptr) : TBaseMasterDetailDBForm(parent)
    {
        // The header controls go on PanelH, the form's header panel.
        auto *f = new QFormLayout(PanelH);
        code = new QLineEdit(PanelH);
        code->setObjectName(QStringLiteral("Edit_BillCode"));
        remark = new QLineEdit(PanelH);
        remark->setObjectName(QStringLiteral("Edit_Remark"));
        f->addRow(QStringLiteral("单号"), code);
        f->addRow(QStringLiteral("备注"), remark);
        // The code box becomes the key box; its editingFinished signal is what typeCode emits to
        // load a stored bill or start a new one.
        BindKeyEdit(code);
    }
    QLineEdit *code, *remark;

    void typeCode(const QString &c)
    {
        code->setText(c);
        // setText alone does not emit editingFinished, so emitting it acts as if the user had left
        // the box.
        emit code->editingFinished();
    }
    void addLine(const QString &material, double qty)
    {
        // insertLine is refused while there is no bill code, so addLine only works after typeCode.
        insertLine();
        ClientDataSetD->setValue(QStringLiteral("MaterialCode"), material);
        ClientDataSetD->setValue(QStringLiteral("Qty"), qty);
        // post puts the row into ClientDataSetD, where saveBill finds it.
        ClientDataSetD->post();
    }

protected:
    void InitDataSets() override
    {
        // The base setup runs first, and then the table and key names are set for this bill.
        TBaseMasterDetailDBForm::InitDataSets();
        TableName = QStringLiteral("TTestBillH");
        KeyField = QStringLiteral("BillCode");
        DetailTable = QStringLiteral("TTestBillD");
    }
    void ClearRecord(bool) override
    {
        // A cleared record keeps CurrentCode in the code box and empties only the remark.
        code->setText(CurrentCode);
        remark->clear();
    }
    void ShowRecord() override
    {
        code->setText(QueryH->value(QStringLiteral("BillCode")).toString());
        remark->setText(QueryH->value(QStringLiteral("Remark")).toString());
    }
    void StoreRecord() override
    {
        // CurrentCode is written, not the box text, so a code typed but not committed has to be
        // taken by saveBill first; typedCodeTakenOnSave tests this.
        QueryH->setValue(QStringLiteral("BillCode"), CurrentCode);
        QueryH->setValue(QStringLiteral("Remark"), remark->text());
    }
};

class TstBillForms : public QObject {
    Q_OBJECT
    test::FormFixture m_f;
    db::Database &db() { return m_f.db(); }
    int count(const QString &sql) { return m_f.count(sql); }

    // Writes straight to the tables, bypassing the form. Each line's ItemCode is the bill code
    // plus its index, and each remark is "备注" plus the code, which the cases compare against.
    void storeBill(const QString &code, int lines, bool checked = false)
    {
        db().exec(QStringLiteral("INSERT INTO TTestBillH (BillCode, Remark, Checked) VALUES (?, ?, ?)"),
                  {code, QStringLiteral("备注") + code, checked ? 1 : 0});
        for (int i = 0; i < lines; ++i)
            db().exec(QStringLiteral("INSERT INTO TTestBillD (ItemCode, BillCode, MaterialCode, Qty) VALUES (?, ?, 'M1', 1)"),
                      {code + QString::number(i), code});
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_f.start();
        // expandScript turns the {{DATETIME}} placeholder into the dialect's date-time type.
        db().exec(db().dialect().expandScript(QStringLiteral(
            "CREATE TABLE TTestBillH (BillCode VARCHAR(50) NOT NULL PRIMARY KEY, Remark VARCHAR(255), Creater VARCHAR(50),"
            " Checked SMALLINT NOT NULL DEFAULT 0, Checker VARCHAR(50), CheckDate {{DATETIME}})")));
        // The CHECK on Qty is what makes the negative line in failureOnSecondLineStoresNothing
        // fail on save.
        db().exec(QStringLiteral("CREATE TABLE TTestBillD (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, BillCode VARCHAR(50) NOT NULL,"
                                 " MaterialCode VARCHAR(20), Qty NUMERIC(18,4) CHECK (Qty >= 0))"));
        db().exec(QStringLiteral("CREATE TABLE TSysUser (UserCode VARCHAR(20) NOT NULL PRIMARY KEY, UserName VARCHAR(50), IsAdmin SMALLINT NOT NULL DEFAULT 0)"));
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('liuyan', '刘燕')"));
        // liuyan becomes the current user, whose code the cases expect in Creater and Checker.
        LoadCurrentUser(QStringLiteral("liuyan"), true);
    }

    void init()
    {
        // Lines are deleted before headers, each case starting with both tables empty.
        db().exec(QStringLiteral("DELETE FROM TTestBillD"));
        db().exec(QStringLiteral("DELETE FROM TTestBillH"));
    }

    void newBillWithTwoLines()
    {
        test::RecordingSink sink;
        TTestBillForm f;
        f.show();
        QVERIFY(f.CurrentCode.isEmpty());
        f.insertLine();   // no bill code yet: refused without a word
        QCOMPARE(f.ClientDataSetD->rowCount(), 0);
        f.typeCode(QStringLiteral("PO-001"));
        f.remark->setText(QStringLiteral("加急; O'Brien"));
        f.addLine(QStringLiteral("M1"), 10);
        f.addLine(QStringLiteral("M2"), 2.5);
        QVERIFY(f.saveBill());
        // A successful save gives exactly one message.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("单据保存成功！")});
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TTestBillH WHERE BillCode = 'PO-001'")).toString(),
                 QStringLiteral("加急; O'Brien"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT Creater FROM TTestBillH WHERE BillCode = 'PO-001'")).toString(),
                 QStringLiteral("liuyan"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE BillCode = 'PO-001'")), 2);
        // Each saved line received its own ItemCode.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT ItemCode) FROM TTestBillD")), 2);
        // the window goes on with an empty new bill
        QVERIFY(f.CurrentCode.isEmpty());
        QCOMPARE(f.code->text(), QString());
        QCOMPARE(f.ClientDataSetD->rowCount(), 0);
    }

    void failureOnSecondLineStoresNothing()
    {
        test::RecordingSink sink;
        TTestBillForm f;
        f.show();
        f.typeCode(QStringLiteral("PO-002"));
        f.remark->setText(QStringLiteral("会失败"));
        f.addLine(QStringLiteral("M1"), 1);
        f.addLine(QStringLiteral("M2"), -5);   // the database refuses a negative quantity
        QVERIFY(!f.saveBill());
        QVERIFY(sink.last().startsWith(QStringLiteral("单据保存出错！\r错误信息是")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillH")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD")), 0);
        // The failed save left no open transaction behind.
        QVERIFY(!db().inTransaction());
        // what the user typed is still there; mended, the same bill saves
        QCOMPARE(f.remark->text(), QStringLiteral("会失败"));
        QCOMPARE(f.ClientDataSetD->rowCount(), 2);
        // Row 1 is the second line, the one with the negative quantity.
        f.ClientDataSetD->moveTo(1);
        f.ClientDataSetD->setValue(QStringLiteral("Qty"), 5);
        QVERIFY(f.saveBill());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE BillCode = 'PO-002'")), 2);
    }

    void typedCodeShowsStoredBillAndNavigation()
    {
        storeBill(QStringLiteral("A"), 1);
        storeBill(QStringLiteral("B"), 3);
        TTestBillForm f;
        f.show();
        f.typeCode(QStringLiteral("B"));
        QCOMPARE(f.remark->text(), QStringLiteral("备注B"));
        QCOMPARE(f.ClientDataSetD->rowCount(), 3);
        // From B, Prior goes to A, the only other stored bill, and shows its single line.
        f.Action_Prior->trigger();
        QCOMPARE(f.CurrentCode, QStringLiteral("A"));
        QCOMPARE(f.ClientDataSetD->rowCount(), 1);
        f.Action_Next->trigger();
        QCOMPARE(f.CurrentCode, QStringLiteral("B"));
        // 取消 shows the stored state again
        f.remark->setText(QStringLiteral("改了没存"));
        f.Action_Cancel->trigger();
        QCOMPARE(f.remark->text(), QStringLiteral("备注B"));
    }

    void checkedBillIsReadOnlyAndKept()
    {
        storeBill(QStringLiteral("C"), 2);
        test::RecordingSink sink;
        TTestBillForm f;
        f.show();
        f.typeCode(QStringLiteral("C"));
        QVERIFY(f.Action_DoCheck->isEnabled());
        // Checking sets Checked to 1 and records the current user as Checker.
        f.Action_DoCheck->trigger();
        QCOMPARE(count(QStringLiteral("SELECT Checked FROM TTestBillH WHERE BillCode = 'C'")), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Checker FROM TTestBillH WHERE BillCode = 'C'")).toString(), QStringLiteral("liuyan"));
        QVERIFY(!f.Action_DoCheck->isEnabled());
        QVERIFY(!f.Action_Save->isEnabled());
        QVERIFY(f.remark->isReadOnly());
        // On a checked bill, insertLine adds nothing: the count stays at 2.
        f.insertLine();
        QCOMPARE(f.ClientDataSetD->rowCount(), 2);
        f.deleteBill();
        QCOMPARE(sink.last(), QStringLiteral("单据已经审核，不能再删除！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillH WHERE BillCode = 'C'")), 1);
        // another bill, not checked: writable again
        storeBill(QStringLiteral("D"), 0);
        // D was stored after the form opened; Refresh runs before its code is typed.
        f.Action_Refresh->trigger();
        f.typeCode(QStringLiteral("D"));
        QVERIFY(f.Action_Save->isEnabled());
        QVERIFY(!f.remark->isReadOnly());
    }

    void deleteTakesTheLines()
    {
        storeBill(QStringLiteral("E"), 2);
        storeBill(QStringLiteral("F"), 1);
        test::RecordingSink sink;
        TTestBillForm f;
        f.show();
        // NEW is not stored, so there is nothing to delete.
        f.typeCode(QStringLiteral("NEW"));   // not a stored bill
        f.deleteBill();
        QCOMPARE(sink.last(), QStringLiteral("没有数据可删除！"));
        f.typeCode(QStringLiteral("E"));
        // Yes answers the delete confirmation.
        sink.answers.enqueue(QMessageBox::Yes);
        f.deleteBill();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillH WHERE BillCode = 'E'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE BillCode = 'E'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE BillCode = 'F'")), 1);
        // After E is deleted the form shows F, the only bill left.
        QCOMPARE(f.CurrentCode, QStringLiteral("F"));
    }

    // 保存 takes the code in the box first (a tool button takes no focus,
    // so the box was never left): nothing is stored under a code the user
    // did not mean.
    void typedCodeTakenOnSave_data()
    {
        QTest::addColumn<QString>("shown");     // the bill shown before typing; empty: a new one
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("remarkOfA");
        // N1 is new and unsaved and renamed to N2 before saving, so it saves under N2. In the
        // other two rows A is shown, and typing a stored code (B) or a new one (Z) makes the save
        // refuse, leaving A unchanged.
        QTest::newRow("new bill renamed before saving") << "" << "N2" << true << "备注A";
        QTest::newRow("stored bill, another stored code") << "A" << "B" << false << "备注A";
        QTest::newRow("stored bill, a new code") << "A" << "Z" << false << "备注A";
    }

    void typedCodeTakenOnSave()
    {
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, remarkOfA);
        storeBill(QStringLiteral("A"), 1);
        storeBill(QStringLiteral("B"), 2);
        test::RecordingSink sink;
        TTestBillForm f;
        f.show();
        // An empty shown starts a new bill under N1.
        f.typeCode(shown.isEmpty() ? QStringLiteral("N1") : shown);
        f.remark->setText(QStringLiteral("新备注"));
        f.addLine(QStringLiteral("M9"), 4);
        f.code->setText(typed);   // typed, the box not left
        QCOMPARE(f.saveBill(), saved);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TTestBillH WHERE BillCode = 'A'")).toString(), remarkOfA);
        // N1 is never stored, whatever the row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillH WHERE BillCode = 'N1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE MaterialCode = 'M9'")), saved ? 1 : 0);
        if (saved) {
            QCOMPARE(db().scalar(QStringLiteral("SELECT Remark FROM TTestBillH WHERE BillCode = ?"), {typed}).toString(),
                     QStringLiteral("新备注"));
            QCOMPARE(db().scalar(QStringLiteral("SELECT BillCode FROM TTestBillD WHERE MaterialCode = 'M9'")).toString(), typed);
        } else {
            // the window shows what the typed code names, and says so
            QCOMPARE(f.CurrentCode, typed);
            QVERIFY(sink.last().contains(typed));
            // B's own lines are left as they were.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TTestBillD WHERE BillCode = 'B'")), 2);
        }
    }

    // The lines grid has its (empty) data from the start.
    void linesReadyWhenOpened()
    {
        TTestBillForm f;
        f.show();
        QVERIFY(f.ClientDataSetD->isOpen());
        // DBGridH shows the lines through DataSourceD.
        QCOMPARE(f.DBGridH->model(), f.DataSourceD);
        QCOMPARE(f.ClientDataSetD->rowCount(), 0);
    }

    // Stops the fixture started in initTestCase.
    void cleanupTestCase() { m_f.stop(); }
};

QTEST_MAIN(TstBillForms)
#include "tst_billforms.moc"
