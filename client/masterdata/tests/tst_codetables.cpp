/*
 * Drives every code-table window through the form registry against a test database. It checks
 * captions, titles, row order, look-ups, colour handling, code proposals and class trees. Each
 * test opens a form by class name, acts through its actions (insert, save, cancel, delete,
 * refresh), then compares the form's data set with what the database holds. A RecordingSink
 * captures the message boxes and answers the questions from its queue, so 删除 is confirmed or
 * refused without a user. The fixture starts once per run, and init empties every registered table
 * before each test, so each test starts from no rows.
 */
#include "codetables.h"
#include "formregistry.h"
#include "recordingsink.h"
#include "windowtest.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::masterdata;

namespace {

// Save errors begin with this text and then carry the database's own message, which differs by
// engine, so the tests only check the prefix.
const QString kSaveFailed = QStringLiteral("保存失败！\r错误提示是：");

std::unique_ptr<TCodeTableForm> openForm(const QString &className)
{
    // The pointer is null when the class name is unknown or the window made is not a
    // TCodeTableForm; callers check it with QVERIFY.
    std::unique_ptr<TCodeTableForm> f(qobject_cast<TCodeTableForm *>(CreateFormByClassName(className)));
    if (f) {
        // Delete-on-close is cleared so closing the window cannot delete what the unique_ptr still
        // owns; showing it lets focus, clicks and cell editors work.
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
    }
    return f;
}

// The grid's header captions of the columns it shows.
QStringList shownCaptions(const TCodeTableForm &f)
{
    QStringList out;
    // Walks the columns in model order and skips those the view hides, so the hidden code fields
    // behind look-ups never appear in the list.
    for (int c = 0; c < f.DataSourceH->columnCount(); ++c)
        if (!f.DBGridH->view()->isColumnHidden(c))
            out << f.DataSourceH->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

class TstCodeTables : public QObject {
    Q_OBJECT
    test::MasterDataFixture m;

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
    }
    void cleanupTestCase() { m.stop(); }

    void init()
    {
        // Driven by codeTableDescs, so any table registered there is emptied before each test too.
        for (const CodeTableDesc &s : codeTableDescs())
            m.db().exec(QStringLiteral("DELETE FROM ") + s.table);
    }

    void saveCancelDelete_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("title");
        const QList<QPair<const char *, QStringList>> expected = {
            {"TColorForm", {"颜色编号", "颜色名称", "颜色值"}},
            {"TDepartmentForm", {"部门编号", "部门名称", "部门主管"}},
            {"TWorkClassForm", {"班组编号", "班组名称", "所属部门", "班组主管"}},
            {"TWareHouseForm", {"仓库编号", "仓库名称", "仓库位置"}},
            {"TFactoryForm", {"工厂编号", "工厂名称", "联系电话", "联系人", "地址"}},
            {"TProcessClassForm", {"工序类别编号", "工序类别名称"}},
            {"TProcessForm", {"编号", "工序名称", "工序类别名称"}},
            {"TStyleClassForm", {"分类编号", "分类名称", "上级分类编号"}},
            {"TMaterialClassForm", {"分类编号", "分类名称", "上级分类编号"}},
            {"TTemplateClassForm", {"办单代码编号 ", "办单类别名称"}},
            {"TCurrencyForm", {"货币编号", "货币名称"}},
            {"TSettleModeForm", {"结算方式编号", "结算方式名称"}},
            {"TDeliveryTypeForm", {"运输方式编号", "运输方式名称"}},
        };
        const QStringList titles = {"颜色", "部门", "班组", "仓库", "工厂", "工序类别", "工序", "款式分类",
                                    "物料分类", "办单类别", "货币", "结算方式", "运输方式"};
        // Titles are matched to the rows by index, and this check fails as soon as a table is
        // registered without an expected row here.
        QCOMPARE(expected.size(), codeTableDescs().size());
        for (int i = 0; i < expected.size(); ++i)
            QTest::newRow(expected[i].first) << QString::fromLatin1(expected[i].first) << expected[i].second << titles[i];
    }

    // Every window on its own table: nothing is written before 保存, 取消
    // throws unsaved edits away, 删除 asks and deletes at once.
    void saveCancelDelete()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, captions);
        QFETCH(QString, title);
        test::RecordingSink sink;
        auto f = openForm(className);
        QVERIFY(f);
        QCOMPARE(f->windowTitle(), title);
        QCOMPARE(shownCaptions(*f), captions);
        const CodeTableDesc &s = f->desc();
        // The second described column is taken as the name field of every table.
        const QString name = s.columns[1].field;
        db::DataSet &ds = *f->ClientDataSetH;

        f->Action_Insert->trigger();
        ds.setValue(s.key, QStringLiteral("K1"));
        ds.setValue(name, QStringLiteral("名一"));
        // Still no rows: the inserted record lives only in the data set until 保存.
        QCOMPARE(m.count(s.table), 0);
        f->Action_Save->trigger();
        // An empty sink shows the save raised no message box.
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'K1'").arg(name, s.table, s.key)).toString(),
                 QStringLiteral("名一"));
        if (!s.parentField.isEmpty())   // a class saved without a parent is a top-level one
            QCOMPARE(m.db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(s.parentField, s.table)).toString(), QString());

        // One 取消 throws away both the unsaved rename and the fresh insert, leaving the single
        // saved row with its saved name.
        ds.setValue(name, QStringLiteral("改了"));
        f->Action_Insert->trigger();
        f->Action_Cancel->trigger();
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(name).toString(), QStringLiteral("名一"));
        QVERIFY(!ds.hasChanges());

        // The 否 answer keeps the row in the database. The 是 answer removes it at once, without 保存.
        // The same question is asked both times.
        sink.answers.enqueue(QMessageBox::No);
        f->Action_Delete->trigger();
        QCOMPARE(m.count(s.table), 1);
        sink.answers.enqueue(QMessageBox::Yes);
        f->Action_Delete->trigger();
        QCOMPARE(m.count(s.table), 0);
        QCOMPARE(sink.texts, QStringList(2, QStringLiteral("你确定要删除数据吗？")));
        QCOMPARE(ds.rowCount(), 0);
    }

    // A duplicate or missing code is refused with the database's text and
    // leaves the grid as it was.
    void refusedCodes()
    {
        // One stored row plus two refused inserts: the data set ends with 3 rows and pending
        // changes, while the table keeps only the original.
        m.db().exec(QStringLiteral("INSERT INTO TCurrency VALUES ('RMB', '人民币')"));
        test::RecordingSink sink;
        auto f = openForm(QStringLiteral("TCurrencyForm"));
        db::DataSet &ds = *f->ClientDataSetH;
        f->Action_Insert->trigger();
        ds.setValue(QStringLiteral("CurrencyName"), QStringLiteral("无编号"));
        f->Action_Save->trigger();
        QVERIFY(sink.last().startsWith(kSaveFailed));
        // This insert reuses the existing key RMB, so the database refuses it as a duplicate.
        f->Action_Insert->trigger();
        ds.setValue(QStringLiteral("CurrencyCode"), QStringLiteral("RMB"));
        f->Action_Save->trigger();
        QCOMPARE(sink.texts.size(), 2);
        QVERIFY(sink.last().startsWith(kSaveFailed));
        QCOMPARE(m.count(QStringLiteral("TCurrency")), 1);
        QCOMPARE(ds.rowCount(), 3);
        QVERIFY(ds.hasChanges());
    }

    void orderOfRows_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("colours by code") << "TColorForm" << "INSERT INTO TColor (ColorCode) VALUES ('C3'), ('C1'), ('C2')"
                                         << QStringList{"C1", "C2", "C3"};
        QTest::newRow("processes by code") << "TProcessForm" << "INSERT INTO TProcess (ProcessCode) VALUES ('020'), ('003'), ('011')"
                                           << QStringList{"003", "011", "020"};
        QTest::newRow("process classes by code")
            << "TProcessClassForm" << "INSERT INTO TProcessClass (ProcessClassCode) VALUES ('B'), ('A')" << QStringList{"A", "B"};
    }

    void orderOfRows()
    {
        QFETCH(QString, className);
        QFETCH(QString, insert);
        QFETCH(QStringList, codes);
        // The codes go in out of order; the window must list them sorted by key, and again after
        // 刷新.
        m.db().exec(insert);
        auto f = openForm(className);
        QStringList shown;
        for (int r = 0; r < f->ClientDataSetH->rowCount(); ++r)
            shown << f->ClientDataSetH->valueAt(r, f->KeyField).toString();
        QCOMPARE(shown, codes);
        f->Action_Refresh->trigger();
        QCOMPARE(f->ClientDataSetH->valueAt(0, f->KeyField).toString(), codes.first());
    }

    void lookups_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("codeTable");     // the table the look-up reads
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("nameField");
        QTest::addColumn<QString>("lookupField");
        QTest::newRow("work class department") << "TWorkClassForm" << "TDepartment" << "DepartmentCode" << "DepartmentName"
                                               << "DepartmentName";
        QTest::newRow("process class") << "TProcessForm" << "TProcessClass" << "ProcessClassCode" << "ProcessClassName"
                                       << "ProcessClassName";
    }

    // The look-up column offers the names, stores the chosen code in the
    // hidden code field, and shows nothing once the row it names is gone.
    void lookups()
    {
        QFETCH(QString, className);
        QFETCH(QString, codeTable);
        QFETCH(QString, codeField);
        QFETCH(QString, nameField);
        QFETCH(QString, lookupField);
        test::RecordingSink sink;
        // Two code rows, A named 甲 and B named 乙; the combo box must offer exactly these two names
        // with no empty entry, and B sits at index 1.
        m.db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('A', '甲'), ('B', '乙')").arg(codeTable, codeField, nameField));
        auto f = openForm(className);
        QTableView *view = f->DBGridH->view();
        f->Action_Insert->trigger();
        const CodeTableDesc &s = f->desc();
        f->ClientDataSetH->setValue(s.key, QStringLiteral("001"));
        const QModelIndex cell = f->DataSourceH->index(0, f->DataSourceH->columnOfField(lookupField));
        QVERIFY(cell.flags() & Qt::ItemIsEditable);
        // The editor comes from the grid's delegate, the same path an edit in the cell takes, and
        // the unique_ptr deletes it when the test ends.
        std::unique_ptr<QWidget> editor(view->itemDelegate()->createEditor(view->viewport(), QStyleOptionViewItem(), cell));
        auto *box = qobject_cast<QComboBox *>(editor.get());
        QVERIFY(box);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(1), QStringLiteral("乙"));
        box->setCurrentIndex(1);
        // Writing the choice back puts the code B in the code field while the cell itself shows
        // the name 乙.
        view->itemDelegate()->setModelData(box, f->DataSourceH, cell);
        QCOMPARE(f->ClientDataSetH->value(codeField).toString(), QStringLiteral("B"));
        QCOMPARE(cell.data().toString(), QStringLiteral("乙"));
        const int codeColumn = f->DataSourceH->columnOfField(codeField);
        // A negative column means the code field is not in the model at all; otherwise it must be
        // hidden.
        QVERIFY(codeColumn < 0 || view->isColumnHidden(codeColumn));
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(codeField, s.table)).toString(), QStringLiteral("B"));

        // the named row deleted elsewhere: accepted, and the name is gone on the next opening
        m.db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = 'B'").arg(codeTable, codeField));
        // The row keeps its stored code B; only the name it resolves to is lost.
        f->Action_Refresh->trigger();
        if (codeColumn >= 0)
            QVERIFY(view->isColumnHidden(codeColumn));   // still hidden after the reload
        auto again = openForm(className);
        QCOMPARE(again->DataSourceH->index(0, again->DataSourceH->columnOfField(lookupField)).data().toString(), QString());
        QCOMPARE(again->ClientDataSetH->value(codeField).toString(), QStringLiteral("B"));
    }

    void workClassView()
    {
        m.db().exec(QStringLiteral("INSERT INTO TDepartment (DepartmentCode, DepartmentName) VALUES ('D1', '缝制车间')"));
        // W2 names a department that does not exist; the view still lists it with a null
        // department name, so 2 rows come back.
        m.db().exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES ('W1', '一组', 'D1'), ('W2', '二组', 'GONE')"));
        db::DataSet v;
        v.open(m.db(), QStringLiteral("SELECT WorkClassCode, DepartmentName FROM VWorkClass ORDER BY WorkClassCode"));
        QCOMPARE(v.rowCount(), 2);
        QCOMPARE(v.valueAt(0, QStringLiteral("DepartmentName")).toString(), QStringLiteral("缝制车间"));
        QVERIFY(v.valueAt(1, QStringLiteral("DepartmentName")).isNull());
    }

    void colourValues_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("value");
        QTest::newRow("black") << QColor(0, 0, 0) << 0;
        QTest::newRow("red in the low byte") << QColor(255, 0, 0) << 0x0000FF;
        QTest::newRow("green") << QColor(0, 255, 0) << 0x00FF00;
        QTest::newRow("blue in the third byte") << QColor(0, 0, 255) << 0xFF0000;
        // The value packs red into the low byte, green into the second and blue into the third, so
        // (0x12, 0x34, 0x56) gives 0x563412.
        QTest::newRow("mixed") << QColor(0x12, 0x34, 0x56) << 0x563412;
        QTest::newRow("white") << QColor(255, 255, 255) << 0xFFFFFF;
    }

    void colourValues()
    {
        QFETCH(QColor, colour);
        QFETCH(int, value);
        // Both directions are checked, so each value must round-trip to the same colour.
        QCOMPARE(valueFromColour(colour), value);
        QCOMPARE(colourFromValue(value), colour);
    }

    void pickColour_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("row, confirmed") << true << true;
        QTest::newRow("row, cancelled") << true << false;
        QTest::newRow("empty grid, confirmed") << false << true;
        QTest::newRow("empty grid, cancelled") << false << false;
    }

    // The dialog starts from the stored colour; only a confirmed choice
    // changes the row, which then waits for 保存 like any edit.
    void pickColour()
    {
        QFETCH(bool, withRow);
        QFETCH(bool, confirm);
        // The stored value 255 is pure red in the low byte, so the dialog must open on QColor(255,
        // 0, 0); with no row it opens on black.
        if (withRow)
            m.db().exec(QStringLiteral("INSERT INTO TColor VALUES ('R', '大红', 255)"));
        std::unique_ptr<TColorForm> f(static_cast<TColorForm *>(openForm(QStringLiteral("TColorForm")).release()));
        db::DataSet &ds = *f->ClientDataSetH;
        QColor preset;
        // The handler runs on the next QColorDialog shown. It records the colour the dialog opens
        // with and picks 0x12 0x34 0x56. It accepts only in the confirmed cases.
        test::onNextModal<QColorDialog>([&](QColorDialog *d) {
            preset = d->currentColor();
            d->setCurrentColor(QColor(0x12, 0x34, 0x56));
            if (confirm)
                d->accept();
        });
        f->pickColour();
        QCOMPARE(preset, withRow ? QColor(255, 0, 0) : QColor(0, 0, 0));
        // Cancelling leaves the row count, the Browse state and the change flag as they were, even
        // on an empty grid.
        if (!confirm) {
            QCOMPARE(ds.rowCount(), withRow ? 1 : 0);
            QCOMPARE(ds.state(), db::DataSet::State::Browse);
            QVERIFY(!ds.hasChanges());
            return;
        }
        // A confirmed choice on an empty grid appends a row, so one row exists in either case.
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(QStringLiteral("ColorValue")).toInt(), 0x563412);
        const QModelIndex cell = f->DataSourceH->index(0, f->DataSourceH->columnOfField(QStringLiteral("ColorValue")));
        // The cell's decoration pixmap is a swatch of the chosen colour; pixel (7, 7) is sampled
        // inside it.
        QCOMPARE(cell.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(7, 7), QColor(0x12, 0x34, 0x56));
        if (!withRow)
            ds.setValue(QStringLiteral("ColorCode"), QStringLiteral("N"));
        // A count of 0 before 保存 and 1 after it shows the picked colour was held in memory until
        // the save.
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TColor WHERE ColorValue = ?"), {0x563412}).toInt(), 0);
        f->Action_Save->trigger();
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TColor WHERE ColorValue = ?"), {0x563412}).toInt(), 1);
        test::shot(f.get(), QStringLiteral("colour"));
    }

    void clickThenDeleteKeepsTheNextRow_data()
    {
        QTest::addColumn<int>("thinkMs");
        QTest::addColumn<bool>("yes");
        QTest::newRow("answered at once") << 0 << true;
        // Here the answer comes only after the view's delayed editor would already have fired.
        QTest::newRow("answered after the editor's delay") << QApplication::doubleClickInterval() + 200 << true;
        QTest::newRow("not deleted: the click's editor opens") << 0 << false;
    }

    // A click on the selected cell and 删除 right after: the cell's delayed
    // editor opens on no row, and the row that moves up keeps its values.
    void clickThenDeleteKeepsTheNextRow()
    {
        QFETCH(int, thinkMs);
        QFETCH(bool, yes);
        m.db().exec(QStringLiteral("INSERT INTO TColor VALUES ('17', '待删17', 1), ('18', '待删18', 2), ('19', '待删19', 3)"));
        test::RecordingSink sink;
        sink.thinkMs = thinkMs;
        auto f = openForm(QStringLiteral("TColorForm"));
        db::DataSet &ds = *f->ClientDataSetH;
        QTableView *view = f->DBGridH->view();
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        view->setFocus();
        const int codeColumn = f->DataSourceH->columnOfField(QStringLiteral("ColorCode"));
        const QModelIndex cell = f->DataSourceH->index(1, codeColumn);
        QCOMPARE(cell.data().toString(), QStringLiteral("18"));
        view->setCurrentIndex(cell);
        // A click on the already current cell starts the view's edit on a selected click, which Qt
        // delays by the double-click interval. 删除 is pressed before that delay ends.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
        sink.answers.enqueue(yes ? QMessageBox::Yes : QMessageBox::No);
        QTest::mouseClick(f->ToolBar->widgetForAction(f->Action_Delete), Qt::LeftButton);
        // Waiting past the delay lets the pending editor fire on whatever the row holds by then.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        QCOMPARE(sink.texts, QStringList{QStringLiteral("你确定要删除数据吗？")});
        if (!yes) {
            // With 否 the row stays and the delayed editor opens on the clicked cell.
            QVERIFY(view->indexWidget(cell));
            QCOMPARE(ds.rowCount(), 3);
            return;
        }
        // With 是 row 18 is gone and 19 moves up to index 1. It must keep its code and name, with
        // nothing left to save.
        QVERIFY(!view->indexWidget(view->currentIndex()));   // no editor on the row that moved up
        QCOMPARE(ds.rowCount(), 2);
        QCOMPARE(ds.valueAt(1, QStringLiteral("ColorCode")).toString(), QStringLiteral("19"));
        QCOMPARE(ds.valueAt(1, QStringLiteral("ColorName")).toString(), QStringLiteral("待删19"));
        QVERIFY(!ds.hasChanges());
        // Saving after the delete writes nothing more: the table keeps 2 rows and row 19
        // unchanged.
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("TColor")), 2);
        QCOMPARE(m.count(QStringLiteral("TColor"), QStringLiteral("ColorCode = '19' AND ColorName = '待删19'")), 1);
    }

    // Typing into the colour value: digits only.
    void colourValueTakesDigitsOnly()
    {
        auto f = openForm(QStringLiteral("TColorForm"));
        f->Action_Insert->trigger();
        QTableView *view = f->DBGridH->view();
        const QModelIndex cell = f->DataSourceH->index(0, f->DataSourceH->columnOfField(QStringLiteral("ColorValue")));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
        QVERIFY(editor);
        // The letters are dropped as they are typed, leaving 25, which is stored as a 64-bit
        // integer.
        QTest::keyClicks(editor, QStringLiteral("abc25"));
        QCOMPARE(editor->text(), QStringLiteral("25"));
        f->DBGridH->commitEdit();
        QCOMPARE(f->ClientDataSetH->value(QStringLiteral("ColorValue")), QVariant(qlonglong(25)));
        // 取消 throws the inserted row away.
        f->Action_Cancel->trigger();
    }

    // The ellipsis button of the current colour cell opens the dialog.
    void ellipsisButton()
    {
        m.db().exec(QStringLiteral("INSERT INTO TColor VALUES ('R', '大红', 255)"));
        auto f = openForm(QStringLiteral("TColorForm"));
        QTableView *view = f->DBGridH->view();
        const QModelIndex cell = f->DataSourceH->index(0, f->DataSourceH->columnOfField(QStringLiteral("ColorValue")));
        f->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        view->setFocus();
        view->setCurrentIndex(cell);
        test::shot(f.get(), QStringLiteral("colour-button"));
        QColor preset;
        test::onNextModal<QColorDialog>([&](QColorDialog *d) { preset = d->currentColor(); });
        // buttonRect derives the button from the cell rectangle, so the click lands on the button
        // drawn in the current cell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, EllipsisDelegate::buttonRect(view->visualRect(cell)).center());
        QCOMPARE(preset, QColor(255, 0, 0));
    }

    void processCodeProposal_data()
    {
        QTest::addColumn<int>("rowsBefore");
        QTest::addColumn<QString>("code");
        QTest::newRow("first") << 0 << "001";
        QTest::newRow("second") << 1 << "002";
        QTest::newRow("two digits") << 98 << "099";
        QTest::newRow("last of three") << 998 << "999";
        // The proposal is rowsBefore + 1, padded to three digits and cut to its first three
        // characters. 999 rows give 1000, which is cut to 100; 1233 rows give 1234, cut to 123.
        QTest::newRow("1000 cut to 100") << 999 << "100";
        QTest::newRow("1234 cut to 123") << 1233 << "123";
    }

    void processCodeProposal()
    {
        QFETCH(int, rowsBefore);
        QFETCH(QString, code);
        QCOMPARE(proposeProcessCode(rowsBefore), code);
    }

    // Two processes saved and the first deleted: the next row is offered
    // "002" again, and saving it reports the key violation, writing nothing.
    void proposalCollidesAfterDeletion()
    {
        test::RecordingSink sink;
        auto f = openForm(QStringLiteral("TProcessForm"));
        db::DataSet &ds = *f->ClientDataSetH;
        // Each insert proposes a code from the current row count: 001 for the first, 002 for the
        // second.
        for (const char *name : {"拉筒", "上领"}) {
            f->Action_Insert->trigger();
            ds.setValue(QStringLiteral("ProcessName"), QString::fromUtf8(name));
        }
        QCOMPARE(ds.valueAt(0, QStringLiteral("ProcessCode")).toString(), QStringLiteral("002"));   // inserted above the first
        QCOMPARE(ds.valueAt(1, QStringLiteral("ProcessCode")).toString(), QStringLiteral("001"));
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("TProcess")), 2);
        QVERIFY(ds.locate(QStringLiteral("ProcessCode"), QStringLiteral("001")));
        sink.answers.enqueue(QMessageBox::Yes);
        f->Action_Delete->trigger();
        QCOMPARE(m.count(QStringLiteral("TProcess")), 1);

        // After the delete one row remains, so the proposal is 002 again and collides with the
        // saved 上领.
        f->Action_Insert->trigger();
        QCOMPARE(ds.value(QStringLiteral("ProcessCode")).toString(), QStringLiteral("002"));
        ds.setValue(QStringLiteral("ProcessName"), QStringLiteral("锁眼"));
        f->Action_Save->trigger();
        QVERIFY(sink.last().startsWith(kSaveFailed));
        // The refused save leaves the table at one row and the existing 002 untouched.
        QCOMPARE(m.count(QStringLiteral("TProcess")), 1);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT ProcessName FROM TProcess WHERE ProcessCode = '002'")).toString(),
                 QString::fromUtf8("上领"));

        // a typed code is cut to three characters, like the proposal
        ds.setValue(QStringLiteral("ProcessCode"), QStringLiteral("1234"));
        f->Action_Save->trigger();
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT ProcessName FROM TProcess WHERE ProcessCode = '123'")).toString(),
                 QStringLiteral("锁眼"));
    }

    void classTrees_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("rows");   // "code>parent"
        QTest::addColumn<bool>("refused");
        QTest::newRow("chain") << "TStyleClassForm" << QStringList{"A>", "B>A", "C>B"} << false;
        QTest::newRow("parent missing") << "TMaterialClassForm" << QStringList{"A>Z"} << false;
        QTest::newRow("own parent") << "TStyleClassForm" << QStringList{"A>A"} << true;
        QTest::newRow("two-step loop") << "TMaterialClassForm" << QStringList{"A>B", "B>A"} << true;
        // A missing parent is accepted; only loops are refused. Here Z is outside the loop, but
        // its parent X is in it, and the save is still refused.
        QTest::newRow("loop above a class") << "TStyleClassForm" << QStringList{"X>Y", "Y>X", "Z>X"} << true;
    }

    // A class may not be its own ancestor: such a save is refused whole.
    void classTrees()
    {
        QFETCH(QString, className);
        QFETCH(QStringList, rows);
        QFETCH(bool, refused);
        test::RecordingSink sink;
        auto f = openForm(className);
        const CodeTableDesc &s = f->desc();
        for (const QString &r : rows) {
            f->Action_Insert->trigger();
            // section(0, 0) gives the code and section(1) the parent, so "A>" stores an empty
            // parent, a top-level class.
            f->ClientDataSetH->setValue(s.key, r.section(QLatin1Char('>'), 0, 0));
            f->ClientDataSetH->setValue(s.parentField, r.section(QLatin1Char('>'), 1));
        }
        f->Action_Save->trigger();
        // A refused save writes none of the rows, reports once and keeps the edits pending.
        QCOMPARE(m.count(s.table), refused ? 0 : int(rows.size()));
        QCOMPARE(sink.texts.size(), refused ? 1 : 0);
        if (refused) {
            QVERIFY(sink.last().startsWith(kSaveFailed));
            QVERIFY(f->ClientDataSetH->hasChanges());
        }
    }
};

QTEST_MAIN(TstCodeTables)
#include "tst_codetables.moc"
