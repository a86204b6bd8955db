/*
 * Exercises the database form framework with Qt Test against a live test database. It covers a
 * list window over TTestItem with its own edit dialog, and grid-style code-table windows over
 * TTestColor and TTestPiece. initTestCase creates the tables once and registers the edit dialog by
 * name, so list windows and EditRecordDialog can open it. init empties the four tables and clears
 * the dialog's onShow script before each test. Tests drive windows through their actions and
 * script modal dialogs through onShow or test::onModal. They read messages back from a
 * RecordingSink whose queued answers reply to confirmation questions, and check results both in
 * the data set and with direct SQL.
 */
#include "dbforms.h"
#include "dbgrid.h"
#include "rights.h"
#include "showform.h"
#include "dm.h"
#include "formregistry.h"
#include "gridexport.h"
#include "print/preview.h"
#include "recordingsink.h"
#include "settings.h"
#include "formfixture.h"
#include "db/query.h"

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qorvan;

// The edit window behind the list: code, name and quantity.
class TTestItemEditForm : public TBaseEditDBForm {
    Q_OBJECT
public:
    // Builds two labelled line edits on PanelD with fixed object names. The code edit is handed to
    // BindKeyEdit as the key field's editor, which is the edit the tests read the shown record's
    // key from.
    explicit TTestItemEditForm(QWidget *parent = nullptr) : TBaseEditDBForm(parent)
    {
        auto *f = new QFormLayout(PanelD);
        code = new QLineEdit(PanelD);
        code->setObjectName(QStringLiteral("Edit_ItemCode"));
        name = new QLineEdit(PanelD);
        name->setObjectName(QStringLiteral("Edit_ItemName"));
        f->addRow(QStringLiteral("编号"), code);
        f->addRow(QStringLiteral("名称"), name);
        BindKeyEdit(code);
    }
    // Public so that the onShow scripts can type into and read the dialog's fields.
    QLineEdit *code, *name;
    // Script run after the dialog is shown. It is static because the dialog is created by its
    // registered name, so a test cannot reach the instance before it opens. init sets it back to
    // null between tests.
    static std::function<void(TTestItemEditForm *)> onShow;

protected:
    // Points the dialog at TTestItem with ItemCode as its key, after the base has done its own
    // set-up. The list form below names the same table and key.
    void InitDataSets() override
    {
        TBaseEditDBForm::InitDataSets();
        TableName = QStringLiteral("TTestItem");
        KeyField = QStringLiteral("ItemCode");
    }
    // Starts a new record from CurrentCode and an empty name. The bool argument is not used here.
    // editWindowInsertSavesThenClears relies on the name being empty after Insert.
    void ClearRecord(bool) override
    {
        code->setText(CurrentCode);
        name->clear();
    }
    // Copies the row held in QueryH into the edits. StoreRecord is its reverse, so the two name
    // the same fields.
    void ShowRecord() override
    {
        code->setText(QueryH->value(QStringLiteral("ItemCode")).toString());
        name->setText(QueryH->value(QStringLiteral("ItemName")).toString());
    }
    // Only ItemCode and ItemName are written back into QueryH; Qty is left as QueryH holds it.
    void StoreRecord() override
    {
        QueryH->setValue(QStringLiteral("ItemCode"), code->text());
        QueryH->setValue(QStringLiteral("ItemName"), name->text());
    }
    void showEvent(QShowEvent *e) override
    {
        // The base handling runs first, and only then is the script queued.
        TBaseEditDBForm::showEvent(e);
        // a failed check inside onShow returns early: the window is closed
        // for it, so that the test goes on and reports
        if (onShow)
            QTimer::singleShot(0, this, [this] {
                // A zero-delay timer runs the script from the event loop once the dialog is up,
                // not inside showEvent. Save or Cancel triggered by the script can then close a
                // dialog that is already running modally.
                onShow(this);
                // A script that ended with Save or Cancel has already hidden the dialog; only one
                // that stopped early leaves it open here.
                if (isVisible())
                    reject();
            });
    }
};
// Definition of the static hook; it is empty until a test assigns a script.
std::function<void(TTestItemEditForm *)> TTestItemEditForm::onShow;

// List window over TTestItem. Its insert and edit go through the dialog registered as
// TTestItemEditForm.
class TTestItemListForm : public TBaseListDBForm {
    Q_OBJECT
public:
    using TBaseListDBForm::TBaseListDBForm;

protected:
    // EditFormClass is a class name looked up when an action needs it, so it must be registered by
    // then, which initTestCase does. The Qty column definition carries two further values. The
    // tests below expect Qty with two decimals, such as 1.5 shown as 1.50 in sums and exports.
    void InitDataSets() override
    {
        TBaseListDBForm::InitDataSets();
        TableName = QStringLiteral("TTestItem");
        KeyField = QStringLiteral("ItemCode");
        EditFormClass = QStringLiteral("TTestItemEditForm");
        DataSourceH->setColumns({{QStringLiteral("ItemCode"), QStringLiteral("编号")},
                                 {QStringLiteral("ItemName"), QStringLiteral("名称")},
                                 {QStringLiteral("Qty"), QStringLiteral("数量"), 0, 2}});
    }
};

// A code-table window over one test table.
class TTestCodeForm : public TBaseMainDBForm {
    Q_OBJECT
public:
    // Keeps table and key until InitDataSets hands them to TableName and KeyField.
    TTestCodeForm(const QString &table, const QString &key) : m_table(table), m_key(key) {}

protected:
    void InitDataSets() override
    {
        TBaseMainDBForm::InitDataSets();
        TableName = m_table;
        KeyField = m_key;
    }

private:
    QString m_table, m_key;
};

// Code table over TTestColor, which TTestColorUse references, so the database can refuse a delete.
struct TTestColorForm : TTestCodeForm {
    TTestColorForm() : TTestCodeForm(QStringLiteral("TTestColor"), QStringLiteral("ColorCode")) {}
};

// Code table over TTestPiece, which mixes a whole-number, a decimal and a text column for the
// number-entry tests.
struct TTestPieceForm : TTestCodeForm {
    TTestPieceForm() : TTestCodeForm(QStringLiteral("TTestPiece"), QStringLiteral("PieceCode")) {}
};

class TstDbForms : public QObject {
    Q_OBJECT
    test::FormFixture m_f;
    db::Database &db() { return m_f.db(); }
    // Counts every row of a whole table with a COUNT(*) query.
    int count(const QString &table) { return m_f.count(QStringLiteral("SELECT COUNT(*) FROM ") + table); }

private slots:
    void initTestCase()
    {
        // Checked first, before the fixture is started.
        QORVAN_REQUIRE_TEST_DB();
        m_f.start();
        // The tables are created once per run; init only empties them between tests.
        db().exec(QStringLiteral("CREATE TABLE TTestItem (ItemCode VARCHAR(10) NOT NULL PRIMARY KEY, ItemName VARCHAR(20), Qty NUMERIC(18,4))"));
        db().exec(QStringLiteral("CREATE TABLE TTestColor (ColorCode VARCHAR(10) NOT NULL PRIMARY KEY, ColorName VARCHAR(20))"));
        // The REFERENCES clause makes the database reject deleting a color that a use row still
        // points to. deleteTakesOnlyThatRow relies on this.
        db().exec(QStringLiteral("CREATE TABLE TTestColorUse (UseCode VARCHAR(10) NOT NULL PRIMARY KEY,"
                                 " ColorCode VARCHAR(10) NOT NULL REFERENCES TTestColor (ColorCode))"));
        db().exec(QStringLiteral("CREATE TABLE TTestPiece (PieceCode VARCHAR(10) NOT NULL PRIMARY KEY, Pieces INTEGER,"
                                 " Rate NUMERIC(18,4), Note VARCHAR(20))"));
        // Registration by class name is what EditRecordDialog and the list's EditFormClass look
        // up. unregisteredEditClass shows what happens with a name that was never registered.
        RegisterForm<TTestItemEditForm>(QStringLiteral("TTestItemEditForm"));
    }

    void init()
    {
        // Runs before each test, so every test starts with empty tables.
        db().exec(QStringLiteral("DELETE FROM TTestItem"));
        // TTestColorUse is emptied before TTestColor because its rows reference colors. The other
        // order would fail on the foreign key while use rows remain.
        db().exec(QStringLiteral("DELETE FROM TTestColorUse"));
        db().exec(QStringLiteral("DELETE FROM TTestColor"));
        db().exec(QStringLiteral("DELETE FROM TTestPiece"));
        // Clearing the script keeps one test's script from driving a dialog opened by a later
        // test.
        TTestItemEditForm::onShow = nullptr;
    }

    void listDeleteOnEmptyAndWithRows()
    {
        test::RecordingSink sink;
        TTestItemListForm f;
        f.show();
        // On an empty list, Delete only informs: one text with the system caption, and no question
        // is asked.
        f.Action_Delete->trigger();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("没有数据可删除！")});
        QCOMPARE(sink.captions, QStringList{QStringLiteral("系统信息")});
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1), ('B', '乙', 2)"));
        f.Action_Refresh->trigger();
        QCOMPARE(f.ClientDataSetH->rowCount(), 2);
        // Makes the second row current; the deletes below act on the current row.
        f.ClientDataSetH->moveTo(1);
        // Answers are taken in order by the confirmation questions. No must leave both rows, and
        // the following Yes removes one.
        sink.answers.enqueue(QMessageBox::No);
        f.Action_Delete->trigger();
        QCOMPARE(count(QStringLiteral("TTestItem")), 2);
        sink.answers.enqueue(QMessageBox::Yes);
        f.Action_Delete->trigger();
        QCOMPARE(count(QStringLiteral("TTestItem")), 1);
        // The last text recorded is the confirmation question itself.
        QCOMPARE(sink.texts.last(), QStringLiteral("你确定要删除数据吗？"));
    }

    void listInsertAndEditThroughTheEditWindow()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1), ('C', '丙', 3)"));
        TTestItemListForm f;
        f.show();
        // Standing on C first lets the test check that the list comes back to that row after the
        // dialog adds B.
        QVERIFY(f.ClientDataSetH->locate(QStringLiteral("ItemCode"), QStringLiteral("C")));
        // 新增: a new record typed and saved
        TTestItemEditForm::onShow = [](TTestItemEditForm *e) {
            // For a new record the dialog shows BitBtn_Insert; the edit case below expects it
            // hidden.
            QVERIFY(e->BitBtn_Insert->isVisible());
            e->code->setText(QStringLiteral("B"));
            e->name->setText(QStringLiteral("乙"));
            e->Action_Save->trigger();
        };
        f.Action_Insert->trigger();
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'B'")).toString(), QStringLiteral("乙"));
        // The list is reloaded after the save, so B appears as a third row.
        QCOMPARE(f.ClientDataSetH->rowCount(), 3);
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C"));   // back on its row
        // 编辑: the current row is shown and changed
        TTestItemEditForm::onShow = [](TTestItemEditForm *e) {
            QVERIFY(!e->BitBtn_Insert->isVisible());
            QCOMPARE(e->code->text(), QStringLiteral("C"));
            e->name->setText(QStringLiteral("丙改"));
            e->Action_Save->trigger();
        };
        f.Action_Edit->trigger();
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'C'")).toString(), QStringLiteral("丙改"));
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ItemName")).toString(), QStringLiteral("丙改"));
        // 取消 saves nothing and reports no change
        TTestItemEditForm::onShow = [](TTestItemEditForm *e) {
            e->name->setText(QStringLiteral("不要"));
            e->Action_Cancel->trigger();
        };
        // Calling EditRecordDialog directly with key C: it returns false when the dialog is
        // cancelled, and the database keeps the earlier name.
        QVERIFY(!EditRecordDialog(QStringLiteral("TTestItemEditForm"), false, QStringLiteral("C")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'C'")).toString(), QStringLiteral("丙改"));
    }

    // An editor opened from a list has the list's rights, not its own.
    void editorFollowsTheListsRights()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1)"));
        // Everything is allowed for other classes, and only Browse for TTestItemListForm. So the
        // list may open its editor, while Insert and Delete stay disabled.
        SetRightsCheck([](const QString &cls, Right r) {
            return cls != QLatin1String("TTestItemListForm") || r == Right::Browse;
        });
        test::RecordingSink sink;
        TTestItemListForm f;
        f.show();
        // The list is made the active window with the grid focused, so the actions are checked in
        // the state a user would see.
        QApplication::setActiveWindow(&f);
        f.DBGridH->view()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QVERIFY(!f.Action_Insert->isEnabled());
        QVERIFY(!f.Action_Delete->isEnabled());
        bool saveEnabled = true;
        // Records whether Save was enabled, then forces it on. The refusal must therefore come
        // from the rights check at save time, reported once through the sink.
        TTestItemEditForm::onShow = [&](TTestItemEditForm *e) {
            saveEnabled = e->BitBtn_Save->isEnabled();
            e->name->setText(QStringLiteral("偷改"));
            e->Action_Save->setEnabled(true);   // even a button forced on is refused
            e->Action_Save->trigger();
            e->Action_Cancel->trigger();
        };
        f.Action_Edit->trigger();
        // Reset before the checks, so a failing QVERIFY cannot leave the check in force for later
        // tests.
        SetRightsCheck({});
        QVERIFY(!saveEnabled);
        QCOMPARE(sink.texts, QStringList{RefusedText(QStringLiteral("修改"))});
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A'")).toString(), QStringLiteral("甲"));
    }

    void editWindowInsertSavesThenClears()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1)"));
        // Insert in the dialog saves A's changed name and clears the form; Z is then typed and
        // saved as a second record.
        TTestItemEditForm::onShow = [](TTestItemEditForm *e) {
            e->name->setText(QStringLiteral("甲改"));
            e->Action_Insert->trigger();   // saves the shown record, then a new one begins
            QCOMPARE(e->name->text(), QString());
            e->code->setText(QStringLiteral("Z"));
            e->name->setText(QStringLiteral("新"));
            e->Action_Save->trigger();
        };
        // Returns true because a save happened. Both the change to A and the new Z row are then
        // expected in the database.
        QVERIFY(EditRecordDialog(QStringLiteral("TTestItemEditForm"), false, QStringLiteral("A")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'A'")).toString(), QStringLiteral("甲改"));
        QCOMPARE(db().scalar(QStringLiteral("SELECT ItemName FROM TTestItem WHERE ItemCode = 'Z'")).toString(), QStringLiteral("新"));
    }

    void editWindowGoneKeyShowsFirstRow()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1), ('B', '乙', 2)"));
        QString shown;
        // The script records which key the dialog showed and cancels.
        TTestItemEditForm::onShow = [&](TTestItemEditForm *e) {
            shown = e->code->text();
            e->Action_Cancel->trigger();
        };
        // No row has key GONE; the test expects the dialog to fall back to the first row, A,
        // rather than an empty form.
        EditRecordDialog(QStringLiteral("TTestItemEditForm"), false, QStringLiteral("GONE"));
        QCOMPARE(shown, QStringLiteral("A"));
    }

    void unregisteredEditClass()
    {
        test::RecordingSink sink;
        // An unregistered name returns false and reports through the sink instead of opening
        // anything.
        QVERIFY(!EditRecordDialog(QStringLiteral("TNoSuchForm"), true));
        QCOMPARE(sink.texts, QStringList{QStringLiteral("窗体类没有注册！")});
    }

    // The one rights hook: a refused window does not open and says why.
    void rightsHookRefusesAWindow()
    {
        test::RecordingSink sink;
        QStringList asked;
        // Records each class asked about; only Browse on the edit dialog is refused. The single
        // entry expected in asked shows the check is made once, for that class alone.
        SetRightsCheck([&](const QString &cls, Right r) {
            asked << cls;
            return !(cls == QLatin1String("TTestItemEditForm") && r == Right::Browse);
        });
        // The second argument is the caption used in the refusal text, as the comparison with
        // RefusedText shows.
        QWidget *w = ShowFormByName(QStringLiteral("TTestItemEditForm"), QStringLiteral("测试颜色"));
        SetRightsCheck({});
        QVERIFY(!w);
        QCOMPARE(asked, QStringList{QStringLiteral("TTestItemEditForm")});
        QCOMPARE(sink.last(), RefusedText(QStringLiteral("测试颜色")));
        // with no check set, everyone may
        QVERIFY(MayUse(QStringLiteral("TTestItemEditForm"), Right::Delete));
    }

    // Whatever a handler throws is shown; nothing leaves the slot.
    void handlersRunGuarded_data()
    {
        // kind picks what beforePost throws: 0 a DbError, 1 a std::runtime_error, 2 a plain int.
        QTest::addColumn<int>("kind");
        QTest::newRow("database error") << 0;
        QTest::newRow("standard exception") << 1;
        QTest::newRow("anything else") << 2;
    }

    void handlersRunGuarded()
    {
        QFETCH(int, kind);
        test::RecordingSink sink;
        TTestColorForm f;
        f.show();
        // beforePost throws on every post, so Save fails for each kind. The test expects a message
        // in the sink and no row written.
        f.ClientDataSetH->beforePost = [kind](db::DataSet &) {
            if (kind == 0)
                throw db::DbError(QStringLiteral("拒绝"));
            if (kind == 1)
                throw std::runtime_error("refused");
            throw 42;
        };
        f.Action_Insert->trigger();
        f.ClientDataSetH->setValue(QStringLiteral("ColorCode"), QStringLiteral("X"));
        f.Action_Save->trigger();   // posting the row is refused
        QVERIFY(!sink.texts.isEmpty());
        QCOMPARE(count(QStringLiteral("TTestColor")), 0);
        // The hook is removed before cancel so the clean-up itself does not throw. cancel drops
        // the unsaved X row before the window is destroyed.
        f.ClientDataSetH->beforePost = nullptr;
        f.ClientDataSetH->cancel();
    }

    void codeTableSaveCancelDelete()
    {
        test::RecordingSink sink;
        TTestColorForm f;
        f.show();
        // Column titles are set so the duplicate-key message can name ColorCode by its title.
        f.DataSourceH->setColumns({{QStringLiteral("ColorCode"), QStringLiteral("颜色编号")},
                                   {QStringLiteral("ColorName"), QStringLiteral("颜色名称")}});
        f.Action_Insert->trigger();
        f.ClientDataSetH->setValue(QStringLiteral("ColorCode"), QStringLiteral("R"));
        f.ClientDataSetH->setValue(QStringLiteral("ColorName"), QStringLiteral("红"));
        // A second Insert starts G while R stays pending. Nothing reaches the database until the
        // one Save writes both.
        f.Action_Insert->trigger();
        f.ClientDataSetH->setValue(QStringLiteral("ColorCode"), QStringLiteral("G"));
        QCOMPARE(count(QStringLiteral("TTestColor")), 0);   // nothing before 保存
        f.Action_Save->trigger();
        QCOMPARE(count(QStringLiteral("TTestColor")), 2);
        // 取消 throws away what was not saved
        f.ClientDataSetH->first();
        // A pending change on the first row and a new row are both thrown away by Cancel. This
        // leaves the two saved rows and no changes.
        f.ClientDataSetH->setValue(QStringLiteral("ColorName"), QStringLiteral("改"));
        f.Action_Insert->trigger();
        f.Action_Cancel->trigger();
        QCOMPARE(f.ClientDataSetH->rowCount(), 2);
        QVERIFY(!f.ClientDataSetH->hasChanges());
        // a key taken twice: the save fails with the database's text, nothing is written, the rows stay
        f.Action_Insert->trigger();
        // R already exists, so the database rejects this insert on Save.
        f.ClientDataSetH->setValue(QStringLiteral("ColorCode"), QStringLiteral("R"));
        f.Action_Save->trigger();
        // a short text naming the field by its column title; the driver's own
        // words in the details
        QCOMPARE(sink.last(), QStringLiteral("保存失败！\r错误提示是：“颜色编号”的值已经存在，不能重复。"));
        QVERIFY(!sink.details.last().isEmpty());
        QCOMPARE(count(QStringLiteral("TTestColor")), 2);
        // Three rows: the failed new row stays in the data set to be corrected, and the Cancel
        // below removes it.
        QCOMPARE(f.ClientDataSetH->rowCount(), 3);
        f.Action_Cancel->trigger();
        // After Yes, Delete removes the current row from the database at once, without Save, as
        // the count dropping to 1 shows.
        sink.answers.enqueue(QMessageBox::Yes);
        f.Action_Delete->trigger();
        QCOMPARE(count(QStringLiteral("TTestColor")), 1);
    }

    void deleteTakesOnlyThatRow_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused: the row is in use") << true;
    }

    // 删除 in a code table with other unsaved edits: that row goes, or comes
    // back when refused; the other edits stay unsaved and pending.
    void deleteTakesOnlyThatRow()
    {
        QFETCH(bool, inUse);
        db().exec(QStringLiteral("INSERT INTO TTestColor VALUES ('A', '黑'), ('B', '蓝'), ('R', '红')"));
        // A use row pointing at B makes the database refuse B's delete.
        if (inUse)
            db().exec(QStringLiteral("INSERT INTO TTestColorUse VALUES ('U1', 'B')"));
        test::RecordingSink sink;
        TTestColorForm f;
        f.show();
        db::DataSet &ds = *f.ClientDataSetH;
        QVERIFY(ds.locate(QStringLiteral("ColorCode"), QStringLiteral("A")));
        // Two pending edits are set up before the delete: a changed name on A and a new row N.
        ds.setValue(QStringLiteral("ColorName"), QStringLiteral("黑改"));
        f.Action_Insert->trigger();
        ds.setValue(QStringLiteral("ColorCode"), QStringLiteral("N"));
        QVERIFY(ds.locate(QStringLiteral("ColorCode"), QStringLiteral("B")));
        sink.answers.enqueue(QMessageBox::Yes);
        f.Action_Delete->trigger();
        // One text is the confirmation question; when the delete is refused, a second reports the
        // failure.
        QCOMPARE(sink.texts.size(), inUse ? 2 : 1);
        QCOMPARE(m_f.rows(QStringLiteral("TTestColor"), QStringLiteral("ColorCode = 'B'")), inUse ? 1 : 0);
        QCOMPARE(m_f.rows(QStringLiteral("TTestColor"), QStringLiteral("ColorCode = 'N'")), 0);
        QCOMPARE(db().scalar(QStringLiteral("SELECT ColorName FROM TTestColor WHERE ColorCode = 'A'")).toString(), QStringLiteral("黑"));
        // Rows in the data set are A, N and R, plus B when it comes back after a refusal: 4, or 3
        // when deleted.
        QCOMPARE(ds.rowCount(), inUse ? 4 : 3);
        if (inUse)
            QCOMPARE(ds.value(QStringLiteral("ColorCode")).toString(), QStringLiteral("B"));
        // Both pending edits, A's name and the new N, are still waiting whether or not the delete
        // went through.
        QCOMPARE(ds.changeCount(), 2);
        f.Action_Save->trigger();   // the pending edits go on 保存, as ever
        QCOMPARE(db().scalar(QStringLiteral("SELECT ColorName FROM TTestColor WHERE ColorCode = 'A'")).toString(), QStringLiteral("黑改"));
        QCOMPARE(m_f.rows(QStringLiteral("TTestColor")), inUse ? 4 : 3);
    }

    void numberCellsTakeOnlyNumbers_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QVariant>("stored");   // invalid: NULL
        // A whole-number cell keeps digits and a sign: "a1b2" becomes 12, and "-7.5" loses its
        // point to give -75.
        QTest::newRow("whole: letters dropped") << "Pieces" << "a1b2" << "12" << QVariant(12);
        QTest::newRow("whole: a sign, no point") << "Pieces" << "-7.5" << "-75" << QVariant(-75);
        QTest::newRow("decimal: one point") << "Rate" << "1.2.5x" << "1.25" << QVariant(1.25);
        // A decimal cell typed with letters only ends empty and is saved as NULL. A text cell left
        // empty is stored as an empty string instead.
        QTest::newRow("decimal: letters only") << "Rate" << "abc" << "" << QVariant();
        QTest::newRow("text: anything") << "Note" << "a1b2" << "a1b2" << QVariant(QStringLiteral("a1b2"));
        QTest::newRow("text: left empty is ''") << "Note" << "" << "" << QVariant(QStringLiteral(""));
    }

    // A new row's cell edited in the grid's own editor, then saved.
    void numberCellsTakeOnlyNumbers()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QVariant, stored);
        test::RecordingSink sink;
        TTestPieceForm f;
        f.show();
        f.Action_Insert->trigger();
        f.ClientDataSetH->setValue(QStringLiteral("PieceCode"), QStringLiteral("P1"));
        QTableView *grid = f.DBGridH->view();
        // The cell is found from the data set's current record and the field's grid column, so it
        // is the new row's cell for that field.
        const QModelIndex cell = f.DataSourceH->index(f.ClientDataSetH->recNo(), f.DataSourceH->columnOfField(field));
        grid->setCurrentIndex(cell);
        // edit opens the grid's own editor; indexWidget must give a QLineEdit for the keystrokes
        // to pass through its filtering.
        grid->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
        QVERIFY(editor);
        QTest::keyClicks(editor, typed);
        QCOMPARE(editor->text(), shown);
        // commitEdit writes the text into the data set and is expected to close the editor,
        // checked next.
        f.DBGridH->commitEdit();
        QVERIFY(!grid->indexWidget(cell));
        f.Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList());
        const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM TTestPiece WHERE PieceCode = 'P1'").arg(field));
        // An invalid expected value means NULL. Text compares as strings and numbers as doubles,
        // so 12 matches whatever numeric type the driver returns.
        QCOMPARE(v.isNull(), !stored.isValid());
        if (stored.typeId() == QMetaType::QString)
            QCOMPARE(v.toString(), stored.toString());
        else if (stored.isValid())
            QCOMPARE(v.toDouble(), stored.toDouble());
    }

    // A value that is no number, set by code rather than typed: refused on
    // 保存 with the column's title, alike on both engines.
    void saveRefusesLettersInANumberColumn()
    {
        test::RecordingSink sink;
        TTestPieceForm f;
        f.show();
        // Titles are set so the refusal names Pieces by its title.
        f.DataSourceH->setColumns({{QStringLiteral("PieceCode"), QStringLiteral("编号")}, {QStringLiteral("Pieces"), QStringLiteral("件数")}});
        f.Action_Insert->trigger();
        f.ClientDataSetH->setValue(QStringLiteral("PieceCode"), QStringLiteral("P1"));
        // setValue does not pass through the editor's filtering, so the letters reach Save.
        f.ClientDataSetH->setValue(QStringLiteral("Pieces"), QStringLiteral("abc"));
        f.Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("保存失败！\r错误提示是：“件数”只能填写整数，“abc”不是整数。")});
        QCOMPARE(m_f.rows(QStringLiteral("TTestPiece")), 0);
        // After the refusal the row is still pending, and once corrected it saves normally.
        QVERIFY(f.ClientDataSetH->hasChanges());
        f.ClientDataSetH->setValue(QStringLiteral("Pieces"), QStringLiteral("12"));
        f.Action_Save->trigger();
        QCOMPARE(m_f.count(QStringLiteral("SELECT Pieces FROM TTestPiece WHERE PieceCode = 'P1'")), 12);
    }

    void insertGoesToTheFirstEditableColumn_data()
    {
        // The cursor starts in the name column. Insert is expected to move to column 0, or to
        // column 1 when the code column is read-only.
        QTest::addColumn<bool>("codeReadOnly");
        QTest::addColumn<int>("column");
        QTest::newRow("every column editable") << false << 0;
        QTest::newRow("read-only first column") << true << 1;
    }

    void insertGoesToTheFirstEditableColumn()
    {
        QFETCH(bool, codeReadOnly);
        QFETCH(int, column);
        db().exec(QStringLiteral("INSERT INTO TTestColor VALUES ('B', '蓝'), ('R', '红')"));
        TTestColorForm f;
        f.show();
        db::ColumnDef code{QStringLiteral("ColorCode"), QStringLiteral("编号")};
        code.readOnly = codeReadOnly;
        f.DataSourceH->setColumns({code, {QStringLiteral("ColorName"), QStringLiteral("名称")}});
        QTableView *grid = f.DBGridH->view();
        grid->setCurrentIndex(grid->model()->index(0, 1));   // the clerk was in the name column
        f.Action_Insert->trigger();
        QCOMPARE(grid->currentIndex().column(), column);
        // The grid's current row must match the data set's record number, and that record is the
        // new, empty row.
        QCOMPARE(grid->currentIndex().row(), f.ClientDataSetH->recNo());
        QVERIFY(f.ClientDataSetH->value(QStringLiteral("ColorCode")).toString().isEmpty());   // on the new row
        f.Action_Cancel->trigger();
    }

    void refreshKeepsTheRow()
    {
        db().exec(QStringLiteral("INSERT INTO TTestColor VALUES ('B', '蓝'), ('R', '红')"));
        TTestColorForm f;
        f.show();
        QVERIFY(f.ClientDataSetH->locate(QStringLiteral("ColorCode"), QStringLiteral("R")));
        // A row is added directly in the database; refresh must load it and still stand on R, both
        // in the data set and in the grid.
        db().exec(QStringLiteral("INSERT INTO TTestColor VALUES ('A', '黑')"));
        f.Action_Refresh->trigger();
        QCOMPARE(f.ClientDataSetH->rowCount(), 3);
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ColorCode")).toString(), QStringLiteral("R"));
        QCOMPARE(f.DBGridH->view()->currentIndex().row(), f.ClientDataSetH->recNo());
    }

    void filterRowAndWizardCancel()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1), ('B', '乙', 20), ('C', 'O''K', 30)"));
        TTestItemListForm f;
        f.show();
        // Expressions are set by column index: 2 is Qty, 1 is ItemName. A bare value becomes an
        // equality with its quote doubled, and a value starting with an operator is joined to the
        // field name. The parts are joined with And, name first.
        f.DBGridH->setFilterExpression(2, QStringLiteral(">=20"));
        f.DBGridH->setFilterExpression(1, QStringLiteral("O'K"));
        QCOMPARE(f.DBGridH->filterRowText(), QStringLiteral("ItemName = 'O''K' And Qty>=20"));
        // Only C matches both O'K and Qty >= 20, so one row remains.
        f.applyFilterText(f.DBGridH->filterRowText());
        QCOMPARE(f.ClientDataSetH->rowCount(), 1);
        // the wizard cancelled: any earlier filter is gone
        test::onModal<QDialog>([](QDialog *d) { d->reject(); });
        f.Action_Filter->trigger();
        QCOMPARE(f.ClientDataSetH->rowCount(), 3);
        QVERIFY(f.ClientDataSetH->filterText().isEmpty());
    }

    void printOpensThePreview_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("action") << "action";
        QTest::newRow("Ctrl+P in the grid") << "keys";
        QTest::newRow("grid context menu") << "menu";
    }

    void printOpensThePreview()
    {
        QFETCH(QString, how);
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '甲', 1), ('B', '乙', 2)"));
        TTestItemListForm f;
        f.setWindowTitle(QStringLiteral("物品"));
        f.show();
        int pages = 0;
        // The preview is expected to open modally. The handler reads its page count and closes it,
        // so each path ends with pages at 1 and no current preview.
        test::onModal<TPreviewForm>([&](TPreviewForm *p) {
            pages = p->pageCount();
            p->reject();
        });
        QTableView *grid = f.DBGridH->view();
        if (how == QLatin1String("action")) {
            f.Action_Print->trigger();
        } else if (how == QLatin1String("keys")) {
            // Ctrl+P only reaches the grid when its window is active and the grid has focus.
            QApplication::setActiveWindow(&f);
            QVERIFY(QTest::qWaitForWindowActive(&f));
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_P, Qt::ControlModifier);
        } else {
            // the list window's tool bar has no 打印: the grid's menu offers it
            QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);
            QAction *item = nullptr;
            // Finds the print entry among the grid's actions by its text.
            for (QAction *a : grid->actions())
                if (a->text() == QStringLiteral("打印"))
                    item = a;
            QVERIFY(item);
            item->trigger();
        }
        QCOMPARE(pages, 1);
        QVERIFY(!TPreviewForm::current());
    }

    void searchAndSums()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '红色衬衫', 1.5), ('B', '蓝色外套', 2), ('C', '红色外套', 4)"));
        TTestItemListForm f;
        f.show();
        // The search starts from the current row 0. 外套 is found first in B, then in C; 红色 then
        // wraps to A, and a text not present returns false.
        f.DBGridH->view()->setCurrentIndex(f.DataSourceH->index(0, 1));
        QVERIFY(f.DBGridH->findNext(QStringLiteral("外套")));
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("B"));
        QVERIFY(f.DBGridH->findNext(QStringLiteral("外套")));
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("C"));
        QVERIFY(f.DBGridH->findNext(QStringLiteral("红色")));   // round again from the top
        QCOMPARE(f.ClientDataSetH->value(QStringLiteral("ItemCode")).toString(), QStringLiteral("A"));
        QVERIFY(!f.DBGridH->findNext(QStringLiteral("绿色")));
        // The Qty sum is 1.5 + 2 + 4 = 7.50. After the Like filter only A and C remain: 1.5 + 4 =
        // 5.50.
        f.DBGridH->setSumFields({QStringLiteral("Qty")});
        QCOMPARE(f.DBGridH->sumText(QStringLiteral("Qty")), QStringLiteral("7.50"));
        f.applyFilterText(QStringLiteral("ItemName Like '红色%'"));
        QCOMPARE(f.DBGridH->sumText(QStringLiteral("Qty")), QStringLiteral("5.50"));   // visible rows only
    }

    // The footer is added up once the window gets to it, however many rows
    // changed meanwhile, and never left behind.
    void footerFollowsChanges()
    {
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '红色衬衫', 1.5), ('B', '蓝色外套', 2)"));
        TTestItemListForm f;
        f.show();
        f.DBGridH->setSumFields({QStringLiteral("Qty")});
        QLabel *sum = nullptr;
        // The footer label is found by its first sum, 1.5 + 2 = 3.50.
        for (QLabel *l : f.DBGridH->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("3.50"))
                sum = l;
        QVERIFY(sum);
        db::DataSet &ds = *f.ClientDataSetH;
        // Appending C with Qty 4 gives 7.50. QTRY_COMPARE waits because the footer is expected to
        // update later, not during appendRecord.
        ds.appendRecord({{QStringLiteral("ItemCode"), QStringLiteral("C")}, {QStringLiteral("Qty"), 4}});
        QTRY_COMPARE(sum->text(), QStringLiteral("7.50"));
        const int qty = ds.fieldIndex(QStringLiteral("Qty"));
        // Sets Qty to 10, 20 and 30 over the three rows, giving 60.00; removing row 0 then leaves
        // 20 + 30 = 50.00.
        for (int r = 0; r < ds.rowCount(); ++r)
            ds.setValueAt(r, qty, 10 * (r + 1));
        QTRY_COMPARE(sum->text(), QStringLiteral("60.00"));
        ds.moveTo(0);
        ds.remove();
        QTRY_COMPARE(sum->text(), QStringLiteral("50.00"));
        // sumText agrees with the label once the deferred updates have run.
        QCOMPARE(f.DBGridH->sumText(QStringLiteral("Qty")), QStringLiteral("50.00"));
    }

    // Rows added one at a time, each shown before the next: the screen shows
    // what a fresh painting of the grid shows, and the row added is the
    // view's current row and in view, at once or, following later, once the
    // window gets to it.
    void addedRowsArePaintedWhole_data()
    {
        QTest::addColumn<int>("stored");   // rows before
        QTest::addColumn<int>("at");       // inserted at that row; -1 appended
        QTest::addColumn<bool>("later");
        // Each placement runs twice, following at once and following later. The placements are: 2
        // stored rows appended to, 40 rows appended past the view, an insert at row 37 and an
        // insert at row 0.
        for (bool later : {false, true}) {
            const char *how = later ? ", followed later" : "";
            QTest::addRow("appended to a few%s", how) << 2 << -1 << later;
            QTest::addRow("appended past the view%s", how) << 40 << -1 << later;
            QTest::addRow("inserted among the rows in view%s", how) << 40 << 37 << later;
            QTest::addRow("inserted above the rows in view%s", how) << 40 << 0 << later;
        }
    }
    void addedRowsArePaintedWhole()
    {
        QFETCH(int, stored);
        QFETCH(int, at);
        QFETCH(bool, later);
        test::RecordingSink sink;
        // Codes are zero-padded to three digits, A000 onward, with a name and quantity per row.
        for (int i = 0; i < stored; ++i)
            db().exec(QStringLiteral("INSERT INTO TTestItem VALUES (?, ?, ?)"),
                      {QStringLiteral("A%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("旧%1").arg(i), i});
        TTestItemListForm f;
        // A small fixed size makes 40 rows overflow the view, so scrolling to the added row
        // matters.
        f.resize(420, 320);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        f.DBGridH->setFollowLater(later);
        db::DataSet &ds = *f.ClientDataSetH;
        QTableView *grid = f.DBGridH->view();
        // last() followed by processEvents puts the view at the bottom before the first addition.
        ds.last();
        QApplication::processEvents();
        // True when the current index is the data set's record, shows the new code in column 0,
        // and lies wholly inside the viewport.
        auto addedInView = [&](const QString &code) {
            const QModelIndex current = grid->currentIndex();
            return current.row() == ds.recNo() && current.data().toString() == code
                   && grid->viewport()->rect().contains(grid->visualRect(current));
        };
        for (int i = 0; i < 6; ++i) {
            const QString code = QStringLiteral("N%1").arg(i);
            if (at < 0) {
                ds.appendRecord({{QStringLiteral("ItemCode"), code}, {QStringLiteral("ItemName"), QStringLiteral("新%1").arg(i)}});
            } else {
                ds.moveTo(at);
                ds.insert();
                ds.setValue(QStringLiteral("ItemCode"), code);
                ds.post();
            }
            // Without follow-later, the added row must already be current and visible before any
            // event is processed; with it, only after processEvents.
            if (!later)
                QVERIFY(addedInView(code));
            QApplication::processEvents();
            QVERIFY(addedInView(code));
            const QRect area(f.DBGridH->mapTo(&f, QPoint()), f.DBGridH->size());
            // The grid's area as grabbed from the screen is compared with a fresh rendering of the
            // window. Any difference means part of the grid was left unpainted.
            const QImage shown = f.screen()->grabWindow(f.winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
            const QImage fresh = f.grab().toImage().copy(area).convertToFormat(QImage::Format_RGB32);
            QVERIFY2(shown == fresh, qPrintable(QStringLiteral("row %1 added").arg(i + 1)));
        }
        // a click on another row still moves the cursor there
        const QModelIndex first = f.DataSourceH->index(0, 1);
        // After the additions, a click on row 0 must still move both the data set and the view
        // there.
        grid->scrollTo(first);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QApplication::processEvents();
        QCOMPARE(ds.recNo(), 0);
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    // A cell painted from its kept text looks as the usual painting of it.
    void cellsPaintedAsUsual_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("width");
        // Left and right alignment are vertically centred, as a grid cell is painted.
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter), right = int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("code") << QStringLiteral("000000101") << left << false << 90;
        QTest::newRow("amount") << QStringLiteral("1,234.50") << right << false << 90;
        QTest::newRow("selected") << QStringLiteral("SC1") << left << true << 90;
        QTest::newRow("chinese") << QStringLiteral("红色衬衫") << left << false << 90;
        QTest::newRow("centred") << QStringLiteral("12") << int(Qt::AlignCenter) << true << 90;
        // Width 40 is too narrow for the text, so the cell must be cut the same way both times.
        QTest::newRow("too long") << QStringLiteral("一件很长很长的名称的衬衫") << left << false << 40;
        QTest::newRow("empty") << QString() << left << true << 90;
    }
    void cellsPaintedAsUsual()
    {
        QFETCH(QString, text);
        QFETCH(int, align);
        QFETCH(bool, selected);
        QFETCH(int, width);
        QStandardItemModel model(1, 1);
        const QModelIndex cell = model.index(0, 0);
        model.setData(cell, text);
        model.setData(cell, align, Qt::TextAlignmentRole);
        QTableView view;
        view.setModel(&model);
        view.show();
        // One style option, like the view's, with wrapping and selection flags, so both paints get
        // identical input.
        QStyleOptionViewItem opt;
        opt.initFrom(view.viewport());
        opt.widget = &view;
        opt.rect = QRect(0, 0, width, 24);
        opt.features = QStyleOptionViewItem::WrapText;
        opt.showDecorationSelected = true;
        if (selected)
            opt.state |= QStyle::State_Selected;
        NumberDelegate delegate;
        // kept true paints through NumberDelegate::paint, false through the base
        // QStyledItemDelegate::paint, which it must match pixel for pixel.
        auto paint = [&](bool kept) {
            QImage image(width, 24, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            if (kept)
                delegate.paint(&p, opt, cell);
            else
                delegate.QStyledItemDelegate::paint(&p, opt, cell);
            return image;
        };
        const QImage usual = paint(false);
        QCOMPARE(paint(true), usual);
        QCOMPARE(paint(true), usual);   // the second time from the kept text
    }

    // The header keeps its height until its captions change.
    void headerFollowsItsCaptions()
    {
        TTestItemListForm f;
        f.show();
        QHeaderView *header = f.DBGridH->view()->horizontalHeader();
        // The one-line height is taken first; a caption with a line break must then make the
        // header's size hint taller.
        const int oneLine = header->sizeHint().height();
        f.DataSourceH->setCaption(1, QStringLiteral("名称\n（全称）"));
        QVERIFY(header->sizeHint().height() > oneLine);
    }

    void exports_data()
    {
        // tag picks the format, seen in the written file's extension. A missing extension is
        // added, an existing .xls is kept in any case, and .htm is appended even after .xls.
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("xls added") << 1 << "report" << "report.xls";
        QTest::newRow("xls kept any case") << 1 << "report.XLS" << "report.XLS";
        QTest::newRow("txt") << 2 << "r" << "r.txt";
        QTest::newRow("htm after xls") << 3 << "r.xls" << "r.xls.htm";
    }

    void exports()
    {
        QFETCH(int, tag);
        QFETCH(QString, name);
        QFETCH(QString, file);
        // One value has a double quote and the other has markup, to test each format's escaping.
        db().exec(QStringLiteral("INSERT INTO TTestItem VALUES ('A', '红色\"衬衫', 1.5), ('B', '<b>蓝', 2)"));
        TTestItemListForm f;
        f.show();
        QTemporaryDir dir;
        // exportTo returns the path actually written, which can differ from the name asked for.
        const QString written = f.exportTo(dir.filePath(name), tag);
        QCOMPARE(QFileInfo(written).fileName(), file);
        QFile in(written);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray raw = in.readAll();
        QString text;
        if (tag == 1) {
            QVERIFY(raw.startsWith("\xFF\xFE"));   // UTF-16 with its mark
            // Skips the two mark bytes and reads the rest as UTF-16 code units. Rows end with CRLF
            // and fields are tab-separated, with the quote kept as it is.
            text = QString::fromUtf16(reinterpret_cast<const char16_t *>(raw.constData() + 2), (raw.size() - 2) / 2);
            QCOMPARE(text.split(QStringLiteral("\r\n"))[0], QStringLiteral("编号\t名称\t数量"));
            QCOMPARE(text.split(QStringLiteral("\r\n"))[1], QStringLiteral("A\t红色\"衬衫\t1.50"));
        } else if (tag == 2) {
            QVERIFY(raw.startsWith("\xEF\xBB\xBF"));
            text = QString::fromUtf8(raw.mid(3));
            // The text format quotes every field and doubles a quote inside one; rows end with
            // CRLF.
            QCOMPARE(text.split(QStringLiteral("\r\n"))[1], QStringLiteral("\"A\",\"红色\"\"衬衫\",\"1.50\""));
        } else {
            text = QString::fromUtf8(raw);
            QVERIFY(text.contains(QStringLiteral("<th>名称</th>")));
            // The HTML format writes captions as table headers and escapes the angle brackets of
            // the markup value.
            QVERIFY(text.contains(QStringLiteral("<td>&lt;b&gt;蓝</td>")));
        }
        // At least three newlines: the header and the two data rows.
        QCOMPARE(text.count(QStringLiteral("\n")) >= 3, true);
    }

    // Stops the fixture once, after all tests.
    void cleanupTestCase() { m_f.stop(); }
};

// Creates the application object that Qt Test needs for widgets and runs the test slots in order.
// The moc include below supplies the Q_OBJECT code for the classes defined here.
QTEST_MAIN(TstDbForms)
#include "tst_dbforms.moc"
