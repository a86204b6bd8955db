/*
 * Tests the sale order form against a test database by driving its edits, grids and actions the
 * way a user would. Each test first checks the messages caught by a RecordingSink, then checks the
 * rows written to the five order tables. initTestCase starts the fixture, registers the forms and
 * seeds customers, colours, styles, size runs and style colours. init empties the order tables
 * before every test. The seeded styles set most expected counts: ST1 has three sizes and two
 * colours, ST2 has four sizes and three colours, and ST3 has five sizes and one colour.
 */
#include "formregistry.h"
#include "formfixture.h"
#include "masterdata.h"
#include "recordingsink.h"
#include "rights.h"
#include "saleorders.h"
#include "sales.h"
#include "salestest.h"
#include "showform.h"
#include "sizecolumns.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::sales;

namespace {

// The header table comes first and the detail tables follow. init walks this list backwards, so
// the header table is emptied last. Tests also loop over it to check that every table of an order
// was written or cleared.
const QStringList kOrderTables{"TSaleOrderH", "TSaleOrderD", "TSaleOrderCSQty", "TSaleOrderSizeRequire", "TSaleOrderPattern"};

void typeCode(TSaleOrderForm &f, const QString &code)
{
    // The code goes in through test::typeInto rather than setText. The tests use this helper
    // wherever the form should react to the typed code, as in deletingRemovesEveryRow.
    test::typeInto(f.Edit_BillCode, code);
}

// The colours of the line shown, in grid order.
QStringList shownColours(const TSaleOrderForm &f)
{
    // The colour data set holds only the rows of the current line, so the list changes whenever
    // the current line moves.
    QStringList out;
    const db::DataSet &cs = *f.ClientDataSetCSQty;
    for (int r = 0; r < cs.rowCount(); ++r)
        out << cs.valueAt(r, QStringLiteral("ColorCode")).toString();
    return out;
}

void setQty(db::DataSet &cs, const QString &colour, int position, int qty)
{
    // A QVERIFY failure here only leaves this helper, not the calling test. The locate also makes
    // the colour row current, so the next two calls act on that row.
    QVERIFY(cs.locate(QStringLiteral("ColorCode"), colour));
    // sizeField maps a 1-based position to its size field, so position 4 writes Size4; the sum
    // over Size1, Size2 and Size4 in twoLinesSavedAndShownAgain relies on this.
    cs.setValue(sizeField(position), qty);
    cs.post();
}

} // namespace

// The fixture m lives for the whole run. Qt Test calls the private slots in declaration order and
// runs init before each one.
class TstSaleOrders : public QObject {
    Q_OBJECT
    test::FormFixture m;

    std::unique_ptr<TSaleOrderForm> openForm() { return test::shownWindow<TSaleOrderForm>(); }
    int rows(const QString &table, const QString &billCode)
    {
        // The table name is formatted into the query text, while the bill code is passed as a
        // bound value.
        return m.count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode=?").arg(table), {billCode});
    }
    // A new order with one line of each style given; quantities by colour in position 1.
    void enterOrder(TSaleOrderForm &f, const QString &code, const QStringList &styles)
    {
        typeCode(f, code);
        f.Edit_CompanyCode->setText(QStringLiteral("C1"));
        // setText alone emits no editingFinished, so the signal is emitted by hand to run the
        // form's handling of the customer code.
        emit f.Edit_CompanyCode->editingFinished();
        for (const QString &style : styles) {
            // The insert adds an empty line and makes it current. setLineStyle then fills the
            // colour rows for that style, so after the loop the last style's line is the one
            // shown.
            f.Panel_D->BitBtn_Insert->click();
            f.setLineStyle(style);
            // 100 pieces at 12.5 give the StyleAmount of 1250 that twoLinesSavedAndShownAgain
            // reads back.
            f.ClientDataSetD->setValue(QStringLiteral("StyleQty"), 100);
            f.ClientDataSetD->setValue(QStringLiteral("StylePrice"), 12.5);
            f.ClientDataSetD->post();
        }
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m.start();
        // The master data forms and procedures are registered before the sales forms, so they are
        // all in place before any form opens.
        masterdata::registerForms();
        masterdata::registerProcedures();
        registerForms();
        db::Database &db = m.db();
        db.exec(QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES ('C1', '上海美佳服饰'), ('C2', '杭州雅琪')"));
        db.exec(QStringLiteral("INSERT INTO TColor VALUES ('01', '白色', 16777215), ('02', '黑色', 0), ('03', '大红', 255), ('04', '藏青', 6697728)"));
        db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName, Unit) VALUES ('ST1', '衬衫', '件'), ('ST2', '西裤', '条'), ('ST3', '背心', '件')"));
        // Each TStyleSize row needs a value for all kSizeCount size columns, so the list starts
        // with an empty literal for every column.
        QStringList blanks;
        for (int i = 0; i < kSizeCount; ++i)
            blanks << QStringLiteral("''");
        // Fills the first run.size() columns with quoted size names and leaves the rest empty. For
        // ST1 the row gets 'S','M','L' and then blanks.
        auto sizes = [&](const char *style, const QStringList &run) {
            QStringList v = blanks;
            for (int i = 0; i < run.size(); ++i)
                v[i] = QLatin1Char('\'') + run[i] + QLatin1Char('\'');
            db.exec(QStringLiteral("INSERT INTO TStyleSize VALUES ('%1', %2)").arg(QString::fromLatin1(style), v.join(QLatin1Char(','))));
        };
        sizes("ST1", {"S", "M", "L"});
        sizes("ST2", {"29", "30", "31", "32"});
        sizes("ST3", {"S", "M", "L", "XL", "XXL"});
        // The second value sets the colour order within a style. ST2 therefore lists 02, 04, 01,
        // the order the tests expect on screen.
        db.exec(QStringLiteral("INSERT INTO TStyleColor VALUES ('a', 1, 'ST1', '01'), ('b', 2, 'ST1', '03'), "
                               "('c', 1, 'ST2', '02'), ('d', 2, 'ST2', '04'), ('e', 3, 'ST2', '01'), ('f', 1, 'ST3', '04')"));
        db.exec(QStringLiteral("INSERT INTO TCurrency VALUES ('RMB', '人民币')"));
    }
    void cleanupTestCase() { m.stop(); }
    void init()
    {
        // Each test starts with no orders, so the row counts and COUNT(*) checks see only what
        // that test wrote.
        for (auto it = kOrderTables.crbegin(); it != kOrderTables.crend(); ++it)
            m.db().exec(QStringLiteral("DELETE FROM ") + *it);
    }

    // Two style lines, each with its colours and sizes, a measurement, a
    // picture and notes, saved in one go and shown again.
    void twoLinesSavedAndShownAgain()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-001"), {QStringLiteral("ST1"), QStringLiteral("ST2")});
        QCOMPARE(f->ClientDataSetD->rowCount(), 2);
        // the second line shows its own colours, numbered from 1
        QCOMPARE(shownColours(*f), (QStringList{"02", "04", "01"}));
        // The third colour row carries ItemOrder 3, because numbering restarts at 1 for each line.
        QCOMPARE(f->ClientDataSetCSQty->valueAt(2, QStringLiteral("ItemOrder")).toInt(), 3);
        setQty(*f->ClientDataSetCSQty, QStringLiteral("04"), 4, 40);
        // The memo belongs to the current ST2 line and is saved into that line's FactureDesc.
        f->Memo_Line[0]->setPlainText(QStringLiteral("双针压线"));
        f->ClientDataSetD->first();
        QCOMPARE(shownColours(*f), (QStringList{"01", "03"}));
        // Moving to ST1 shows that line's own text, which is empty.
        QCOMPARE(f->Memo_Line[0]->toPlainText(), QString());
        setQty(*f->ClientDataSetCSQty, QStringLiteral("01"), 1, 10);
        setQty(*f->ClientDataSetCSQty, QStringLiteral("01"), 2, 20);
        // 10 in position 1 plus 20 in position 2 give a SumBySize of 30.
        QCOMPARE(f->ClientDataSetCSQty->value(QStringLiteral("SumBySize")).toInt(), 30);
        QCOMPARE(f->DBGridCSQty->sumText(QStringLiteral("SumBySize")), QStringLiteral("30"));
        // The measurement and the picture are added while the ST1 line is current, so they belong
        // to that line.
        f->Panel_SizeRequire->BitBtn_Insert->click();
        f->ClientDataSetSizeRequire->setValue(QStringLiteral("PartName"), QStringLiteral("胸围"));
        f->ClientDataSetSizeRequire->setValue(QStringLiteral("Size2"), QStringLiteral("104"));
        f->Panel_Pattern->BitBtn_Insert->click();
        f->ClientDataSetPattern->setValue(QStringLiteral("PatternName"), QStringLiteral("正面"));
        f->ClientDataSetPattern->setValue(QStringLiteral("Pattern"), QByteArray("picture bytes"));
        f->Memo_Content->setPlainText(QStringLiteral("交货前验货"));
        // A screenshot is saved only when QORVAN_SHOTS names a directory.
        if (const QString dir = qEnvironmentVariable("QORVAN_SHOTS"); !dir.isEmpty())
            f->grab().save(dir + QStringLiteral("/saleorder-new.png"));
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("保存成功！")});
        // a fresh order follows a save
        QCOMPARE(f->Edit_BillCode->text(), QString());

        QCOMPARE(rows(QStringLiteral("TSaleOrderD"), QStringLiteral("SO-001")), 2);
        // Five colour rows are saved: two for ST1 and three for ST2.
        QCOMPARE(rows(QStringLiteral("TSaleOrderCSQty"), QStringLiteral("SO-001")), 5);
        // 10 + 20 + 40 = 70 across both lines.
        QCOMPARE(m.count(QStringLiteral("SELECT SUM(Size1)+SUM(Size2)+SUM(Size4) FROM TSaleOrderCSQty")), 70);
        QCOMPARE(rows(QStringLiteral("TSaleOrderSizeRequire"), QStringLiteral("SO-001")), 1);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT Pattern FROM TSaleOrderPattern")).toByteArray(), QByteArray("picture bytes"));
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT FactureDesc FROM TSaleOrderD WHERE StyleCode='ST2'")).toString(),
                 QStringLiteral("双针压线"));
        // offered to receivables from the start
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE Gathering=0 AND Checked=0")), 1);

        f->LocateRecord(QStringLiteral("SO-001"));
        QCOMPARE(f->Edit_CompanyName->text(), QStringLiteral("上海美佳服饰"));
        QCOMPARE(f->Memo_Content->toPlainText(), QStringLiteral("交货前验货"));
        QVERIFY(f->ClientDataSetD->locate(QStringLiteral("StyleCode"), QStringLiteral("ST1")));
        QCOMPARE(shownColours(*f), (QStringList{"01", "03"}));
        QCOMPARE(f->ClientDataSetCSQty->valueAt(0, QStringLiteral("SumBySize")).toInt(), 30);
        QCOMPARE(f->ClientDataSetD->value(QStringLiteral("StyleAmount")).toDouble(), 1250.0);
        QCOMPARE(f->ClientDataSetSizeRequire->rowCount(), 1);
        QCOMPARE(f->ClientDataSetPattern->rowCount(), 1);
        // the size columns follow the line's style
        auto *cs = f->DBGridCSQty->view();
        auto *model = f->DBGridCSQty->model();
        // ST1's third size is L, and its run stops at three, so Size4 is hidden.
        QCOMPARE(model->headerData(model->columnOfField(QStringLiteral("Size3")), Qt::Horizontal).toString(), QStringLiteral("L"));
        QVERIFY(cs->isColumnHidden(model->columnOfField(QStringLiteral("Size4"))));
        QVERIFY(f->ClientDataSetD->locate(QStringLiteral("StyleCode"), QStringLiteral("ST2")));
        QCOMPARE(shownColours(*f), (QStringList{"02", "04", "01"}));
        // ST2 has four sizes, so Size4 shows again on its line.
        QVERIFY(!cs->isColumnHidden(model->columnOfField(QStringLiteral("Size4"))));
        QCOMPARE(f->Memo_Line[0]->toPlainText(), QStringLiteral("双针压线"));
        // The measurement was entered on ST1, so none shows for ST2.
        QCOMPARE(f->ClientDataSetSizeRequire->rowCount(), 0);
        // looking at a saved order changes nothing
        for (db::DataSet *ds : {f->ClientDataSetD, f->ClientDataSetCSQty, f->ClientDataSetSizeRequire, f->ClientDataSetPattern})
            QVERIFY(!ds->hasChanges());
    }

    // Only the order shown is read, not the whole tables.
    void detailsOfTheOrderShownOnly()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-A"), {QStringLiteral("ST2")});
        f->Action_Save->trigger();
        enterOrder(*f, QStringLiteral("SO-B"), {QStringLiteral("ST1")});
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, (QStringList{"保存成功！", "保存成功！"}));
        f->LocateRecord(QStringLiteral("SO-B"));
        for (db::DataSet *ds : {f->ClientDataSetD, f->ClientDataSetCSQty}) {
            // Clearing the filter exposes every row the set has loaded, not only those of the
            // current line. Every one of those rows must belong to SO-B.
            ds->setFilter(QString());
            for (int r = 0; r < ds->rowCount(); ++r)
                QCOMPARE(ds->valueAt(r, QStringLiteral("BillCode")).toString(), QStringLiteral("SO-B"));
        }
        // Two colour rows remain, because ST1 has two colours.
        QCOMPARE(f->ClientDataSetCSQty->rowCount(), 2);
    }

    // The same style again adds no colour; another style keeps the old
    // colours and appends its own.
    void choosingAStyleAppendsItsColours()
    {
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-002"), {QStringLiteral("ST1")});
        // Choosing the style the line already has adds nothing.
        f->setLineStyle(QStringLiteral("ST1"));
        QCOMPARE(shownColours(*f), (QStringList{"01", "03"}));
        // ST2's colours are 02, 04 and 01. Colour 01 is already present, so only 02 and 04 are
        // appended, and their numbering goes on from 3.
        f->setLineStyle(QStringLiteral("ST2"));
        QCOMPARE(shownColours(*f), (QStringList{"01", "03", "02", "04"}));
        QCOMPARE(f->ClientDataSetCSQty->valueAt(3, QStringLiteral("ItemOrder")).toInt(), 4);
    }

    // 小计 is the line's stored total: a quantity in a position the style
    // does not use still counts, and its column is shown.
    void hiddenSizesCount()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-003"), {QStringLiteral("ST3")});
        // ST3's only colour is 04. Seven pieces go in position 5 and three in position 1, for a
        // total of 10.
        setQty(*f->ClientDataSetCSQty, QStringLiteral("04"), 5, 7);
        setQty(*f->ClientDataSetCSQty, QStringLiteral("04"), 1, 3);
        auto *model = f->DBGridCSQty->model();
        // The column index is taken before the style change and then reused after it.
        const int size5 = model->columnOfField(QStringLiteral("Size5"));
        f->setLineStyle(QStringLiteral("ST1"));   // three sizes: position 5 unused
        QVERIFY(f->ClientDataSetCSQty->locate(QStringLiteral("ColorCode"), QStringLiteral("04")));
        QCOMPARE(f->ClientDataSetCSQty->value(QStringLiteral("SumBySize")).toInt(), 10);
        // ST1 uses only three sizes, yet Size5 holds 7 pieces and stays visible. Size6 is empty
        // and beyond the run, so it stays hidden.
        QVERIFY(!f->DBGridCSQty->view()->isColumnHidden(size5));
        QVERIFY(f->DBGridCSQty->view()->isColumnHidden(model->columnOfField(QStringLiteral("Size6"))));
        f->Action_Save->trigger();
        f->LocateRecord(QStringLiteral("SO-003"));
        QVERIFY(f->ClientDataSetCSQty->locate(QStringLiteral("ColorCode"), QStringLiteral("04")));
        QCOMPARE(f->ClientDataSetCSQty->value(QStringLiteral("SumBySize")).toInt(), 10);
        QVERIFY(!f->DBGridCSQty->view()->isColumnHidden(size5));
    }

    void emptyCodeRefused()
    {
        test::RecordingSink sink;
        auto f = openForm();
        f->Edit_CompanyCode->setText(QStringLiteral("C1"));
        // Both an empty code and a code of spaces are refused with the same message.
        f->Action_Save->trigger();
        f->Edit_BillCode->setText(QStringLiteral("   "));
        f->Action_Save->trigger();
        QCOMPARE(sink.texts, (QStringList{"单号不能为空！", "单号不能为空！"}));
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH")), 0);
        // and no row of a line can be begun without an order
        f->Panel_D->BitBtn_Insert->click();
        f->Panel_CSQty->BitBtn_Insert->click();
        // mid(2) skips the two save messages. Without a bill code, neither a line nor a colour row
        // can be inserted.
        QCOMPARE(sink.texts.mid(2), (QStringList{"请先输入单号！", "请先输入单号！"}));
        typeCode(*f, QStringLiteral("SO-004"));
        // Once a code is typed, a measurement still needs a line, and none exists yet.
        f->Panel_SizeRequire->BitBtn_Insert->click();
        QCOMPARE(sink.last(), QStringLiteral("请先增加款式！"));
        QCOMPARE(f->ClientDataSetSizeRequire->rowCount(), 0);
    }

    // Deleting an order takes every row of it, and a new order of the same
    // code starts empty.
    void deletingRemovesEveryRow()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-005"), {QStringLiteral("ST1"), QStringLiteral("ST2")});
        // The measurement and the picture rows are left blank so that every order table gets at
        // least one row.
        f->Panel_SizeRequire->BitBtn_Insert->click();
        f->Panel_Pattern->BitBtn_Insert->click();
        f->Action_Save->trigger();
        for (const QString &t : kOrderTables)
            QVERIFY2(rows(t, QStringLiteral("SO-005")) > 0, qPrintable(t));
        f->LocateRecord(QStringLiteral("SO-005"));
        // Each queued answer is consumed by the confirmation prompt of one delete. No keeps the
        // order; the following Yes removes it.
        sink.answers << QMessageBox::No;
        f->Action_Delete->trigger();
        QCOMPARE(rows(QStringLiteral("TSaleOrderH"), QStringLiteral("SO-005")), 1);
        sink.answers << QMessageBox::Yes;
        f->Action_Delete->trigger();
        for (const QString &t : kOrderTables)
            QCOMPARE(rows(t, QStringLiteral("SO-005")), 0);
        typeCode(*f, QStringLiteral("SO-005"));
        // Typing the deleted code again shows no old lines or colours.
        QCOMPARE(f->ClientDataSetD->rowCount(), 0);
        QCOMPARE(f->ClientDataSetCSQty->rowCount(), 0);
    }

    // A line deleted takes its rows; the other line keeps its own.
    void deletingALine()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-006"), {QStringLiteral("ST1"), QStringLiteral("ST2")});
        f->Action_Save->trigger();
        f->LocateRecord(QStringLiteral("SO-006"));
        QVERIFY(f->ClientDataSetD->locate(QStringLiteral("StyleCode"), QStringLiteral("ST2")));
        sink.answers << QMessageBox::Yes;
        f->Panel_D->BitBtn_Delete->click();
        // After ST2 is removed, ST1 becomes current, and its two colours show.
        QCOMPARE(shownColours(*f), (QStringList{"01", "03"}));
        f->Action_Save->trigger();
        QCOMPARE(rows(QStringLiteral("TSaleOrderD"), QStringLiteral("SO-006")), 1);
        QCOMPARE(rows(QStringLiteral("TSaleOrderCSQty"), QStringLiteral("SO-006")), 2);
    }

    void failureWritesNothing_data()
    {
        // Each row names a data set by its object name and a text field in it.
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("field");
        QTest::newRow("style line") << "ClientDataSetD" << "StyleCode";
        QTest::newRow("colour row") << "ClientDataSetCSQty" << "ColorCode";
        QTest::newRow("measurement") << "ClientDataSetSizeRequire" << "PartName";
        QTest::newRow("picture") << "ClientDataSetPattern" << "PatternName";
    }

    // A row the database refuses, whichever set it is in: nothing of the
    // order is written, the typing stays, and the next save goes through.
    void failureWritesNothing()
    {
        QFETCH(QString, set);
        QFETCH(QString, field);
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-007"), {QStringLiteral("ST1")});
        f->Edit_DeliveryAddress->setText(QStringLiteral("上海市静安区南京西路1266号"));
        f->Panel_SizeRequire->BitBtn_Insert->click();
        f->Panel_Pattern->BitBtn_Insert->click();
        // The set is looked up by object name, so the names in the data rows must match the form's
        // children.
        auto *ds = f->findChild<db::DataSet *>(set);
        QVERIFY(ds);
        const QVariant good = ds->value(field);
        // The database refuses this 60-character value in that field, which makes the save fail.
        ds->setValue(field, QString(60, QLatin1Char('X')));
        ds->post();
        f->Action_Save->trigger();
        QCOMPARE(sink.texts.size(), 1);
        // Exactly one message appears, and it carries the database's reason after the failure
        // prefix.
        QVERIFY2(sink.last().startsWith(QStringLiteral("保存失败！提示信息是：")), qPrintable(sink.last()));
        for (const QString &t : kOrderTables)
            QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM ") + t), 0);
        QCOMPARE(f->Edit_BillCode->text(), QStringLiteral("SO-007"));
        QCOMPARE(f->Edit_DeliveryAddress->text(), QStringLiteral("上海市静安区南京西路1266号"));
        QCOMPARE(f->ClientDataSetCSQty->rowCount(), 2);
        QCOMPARE(f->ClientDataSetSizeRequire->rowCount(), 1);
        // A null original value is put back as an empty string.
        ds->setValue(field, good.isNull() ? QVariant(QString()) : good);
        ds->post();
        f->Action_Save->trigger();
        QCOMPARE(sink.last(), QStringLiteral("保存成功！"));
        QCOMPARE(rows(QStringLiteral("TSaleOrderCSQty"), QStringLiteral("SO-007")), 2);
        QCOMPARE(m.db().scalar(QStringLiteral("SELECT DeliveryAddress FROM TSaleOrderH")).toString(),
                 QStringLiteral("上海市静安区南京西路1266号"));
    }

    // 审核 marks the order and makes it read-only, and writes refuse it.
    void approval()
    {
        test::RecordingSink sink;
        auto f = openForm();
        enterOrder(*f, QStringLiteral("SO-008"), {QStringLiteral("ST1")});
        f->Action_Save->trigger();
        f->LocateRecord(QStringLiteral("SO-008"));
        // what is typed is saved before it is approved, or not approved
        f->ClientDataSetD->setValue(QStringLiteral("StyleQty"), 120);
        f->Action_DoCheck->trigger();
        QCOMPARE(sink.last(), QStringLiteral("单据已经修改，请先保存再审核！"));
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE Checked=1")), 0);
        // Reloading the order drops the unsaved edit, so the second approval sees no changes.
        f->LocateRecord(QStringLiteral("SO-008"));
        f->Action_DoCheck->trigger();
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE Checked=1 AND CheckDate IS NOT NULL")), 1);
        QVERIFY(f->CheckBox_Checked->isChecked());
        QVERIFY(!f->Action_DoCheck->isEnabled());
        QVERIFY(!f->Panel_D->BitBtn_Insert->isEnabled());
        QVERIFY(f->Memo_Line[0]->isReadOnly());
        QVERIFY(f->Edit_DeliveryAddress->isReadOnly());
        sink.texts.clear();
        f->Edit_DeliveryAddress->setText(QStringLiteral("改过的地址"));
        // The save and the delete are called directly instead of through their disabled controls.
        f->SaveRecord();
        sink.answers << QMessageBox::Yes;
        f->deleteOrder();
        QVERIFY(!f->Panel_CSQty->BitBtn_Insert->isEnabled());
        // RunGuarded calls addLine directly, even though its button is disabled, and the command
        // itself refuses.
        RunGuarded([&] { f->addLine(); });   // the command refuses too, not just its button
        // Three refusals arrive in call order: saving, deleting, and adding a line.
        QCOMPARE(sink.texts, (QStringList{"单据已经审核，不能再修改！", "单据已经审核，不能再删除！", "单据已经审核，不能再修改！"}));
        QCOMPARE(rows(QStringLiteral("TSaleOrderCSQty"), QStringLiteral("SO-008")), 2);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE DeliveryAddress='改过的地址'")), 0);
    }

    void unknownCustomerRefused()
    {
        test::RecordingSink sink;
        auto f = openForm();
        typeCode(*f, QStringLiteral("SO-009"));
        f->Edit_CompanyCode->setText(QStringLiteral("C9"));
        f->Action_Save->trigger();
        // C9 is not in TCustomer, so the save fails and the message names the code.
        QCOMPARE(sink.texts, QStringList{QStringLiteral("保存失败！提示信息是：客户编号“C9”不存在！")});
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH")), 0);
        f->Edit_CompanyCode->setText(QStringLiteral("C2"));
        f->Action_Save->trigger();
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE CompanyCode='C2'")), 1);
    }

    void rightsRefused_data()
    {
        // Right values are stored as int in the test data columns and cast back with Right(right).
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("stored");   // the order exists before the command
        QTest::newRow("add") << int(Right::AddNew) << false;
        QTest::newRow("alter") << int(Right::Alter) << true;
        QTest::newRow("delete") << int(Right::Delete) << true;
        QTest::newRow("approve") << int(Right::Check) << true;
    }

    // The commands ask the rights hook themselves, not only their buttons.
    void rightsRefused()
    {
        QFETCH(int, right);
        QFETCH(bool, stored);
        // Altering, deleting and approving need an existing order; adding needs the order to be
        // absent.
        if (stored)
            m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, State) VALUES ('SO-010', '已下单')"));
        test::RecordingSink sink;
        auto f = openForm();
        typeCode(*f, QStringLiteral("SO-010"));
        // The hook refuses only this form and this one right, and allows everything else.
        SetRightsCheck([right](const QString &form, Right r) { return !(form == QLatin1String("TSaleOrderForm") && int(r) == right); });
        // Changing the state gives the save something to write.
        f->ComboBox_State->setCurrentText(QStringLiteral("改过"));
        // The queued Yes answers the delete confirmation; the other commands leave it unused.
        sink.answers << QMessageBox::Yes;
        switch (Right(right)) {
        case Right::Delete: f->Action_Delete->trigger(); break;
        case Right::Check: f->Action_DoCheck->trigger(); break;
        default: f->Action_Save->trigger(); break;
        }
        // The hook is reset before the checks, because a failing QCOMPARE returns early and would
        // otherwise leave it set for later tests.
        SetRightsCheck({});
        // approval is refused by the bill base itself, naming the command
        QCOMPARE(sink.texts, QStringList{RefusedText(Right(right) == Right::Check ? QStringLiteral("审核") : QStringLiteral("销售订单"))});
        // A stored order keeps its state and stays unapproved. When adding is refused, no row
        // exists at all.
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH WHERE State='已下单' AND Checked=0")), stored ? 1 : 0);
        QCOMPARE(m.count(QStringLiteral("SELECT COUNT(*) FROM TSaleOrderH")), stored ? 1 : 0);
    }

    // The pick button lists code and date and loads the order chosen.
    void orderPicked()
    {
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, BillDate, CompanyCode) VALUES ('SO-201', '2026-11-01', 'C1'), ('SO-202', '2026-11-02', 'C2')"));
        auto f = openForm();
        QStringList captions;
        // The handler is registered before the click that opens the dialog modally. It records the
        // column captions, selects SO-202 and accepts.
        test::onModal<TSelDialogForm>([&](TSelDialogForm *d) {
            QCOMPARE(d->objectName(), QStringLiteral("TSelSaleOrderHForm"));
            for (int c = 0; c < d->DataSourceH->columnCount(); ++c)
                captions << d->DataSourceH->headerData(c, Qt::Horizontal).toString();
            QVERIFY(d->ClientDataSetH->locate(QStringLiteral("BillCode"), QStringLiteral("SO-202")));
            d->accept();
        });
        f->SpeedButton_SelSaleOrderH->click();
        QCOMPARE(captions, (QStringList{"单号", "日期"}));
        QCOMPARE(f->Edit_BillCode->text(), QStringLiteral("SO-202"));
        QCOMPARE(f->CurrentCode, QStringLiteral("SO-202"));
        // Loading SO-202 also looks up its customer C2.
        QCOMPARE(f->Edit_CompanyName->text(), QStringLiteral("杭州雅琪"));
    }

    // Other windows show one order through OpenSaleOrder.
    void openedByCode()
    {
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderH (BillCode, CompanyCode) VALUES ('SO-100', 'C2')"));
        m.db().exec(QStringLiteral("INSERT INTO TSaleOrderD (ItemCode, BillCode, StyleCode) VALUES ('L1', 'SO-100', 'ST1')"));
        // No form is opened beforehand. OpenSaleOrder finds or creates the window, and
        // FindFormByName then returns it.
        OpenSaleOrder(QStringLiteral("SO-100"));
        auto *f = qobject_cast<TSaleOrderForm *>(FindFormByName(QStringLiteral("TSaleOrderForm")));
        QVERIFY(f);
        QCOMPARE(f->Edit_BillCode->text(), QStringLiteral("SO-100"));
        QCOMPARE(f->Edit_CompanyName->text(), QStringLiteral("杭州雅琪"));
        QCOMPARE(f->ClientDataSetD->rowCount(), 1);
        // a second call brings the same window
        OpenSaleOrder(QStringLiteral("SO-100"));
        // The second call returns the same window pointer instead of creating another one.
        QCOMPARE(qobject_cast<TSaleOrderForm *>(FindFormByName(QStringLiteral("TSaleOrderForm"))), f);
        // The window is not held by a unique_ptr here, so the test closes it itself.
        f->close();
    }
};

// QTEST_MAIN creates the application and runs the slots. The class is declared in this .cpp file,
// so its moc output is included at the end.
QTEST_MAIN(TstSaleOrders)
#include "tst_saleorders.moc"
