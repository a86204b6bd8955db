/*
 * Qt Test cases for TSysParamForm and for InsertWithNextNumber, each run against a database that
 * the FormFixture starts before every test and stops after it. Each test seeds rows through
 * fx.db(), drives the form through its widgets or its public methods, then checks the stored rows
 * with fx.count and scalar queries, or with GetParamValue and ReadRestDays. A RecordingSink made
 * in each test collects the message texts that the test compares with the expected ones. Its
 * answers queue holds the reply each asking dialog is expected to get. The cases cover the company
 * data, the rest days, and the lookup lists with their item numbering.
 */
#include "common.h"
#include "db/query.h"
#include "formfixture.h"
#include "recordingsink.h"
#include "restdays.h"
#include "sysparam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qorvan;

class TestSysParam : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    // Every test starts from the fixture's state, and several assume empty tables, as the count of
    // zero at the start of companyDataOnFreshDatabase checks.
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void companyDataOnFreshDatabase();
    void companyRowsFoundByOrderOrName();
    void restDaysKeptWithTheCompanyData();
    void closingWithChangesAsks_data();
    void closingWithChangesAsks();
    void addListTakesNextType();
    void renameList_data();
    void renameList();
    void deleteListAsksFirst_data();
    void deleteListAsksFirst();
    void lastItemStays();
    void itemNumberCollisionIsRetried();
    void nextNumberRetriesOnlyCollisions();

private:
    void addLists();
    QTreeWidgetItem *node(TSysParamForm &form, const QString &name);
    test::FormFixture fx;
};

// Seeds two lists: type 7 with one item, and type 8 with items 33 and 42. The later tests rely on
// these numbers: the next list type is 9, the next item in list 8 is 43, and list 8 holds two
// items.
void TestSysParam::addLists()
{
    fx.db().exec(QStringLiteral("INSERT INTO TSysLookupDB (Field_Type, Field_TypeDescription, Item_No, Description) VALUES"
                                " (7, '地址', 330212, '浙江省宁波市鄞州区'), (8, '籍贯', 33, '浙江'), (8, '籍贯', 42, '湖北')"));
}

// findItems without Qt::MatchRecursive looks only at top-level nodes, which are the lists. The
// node returned is null when no list has that exact name.
QTreeWidgetItem *TestSysParam::node(TSysParamForm &form, const QString &name)
{
    const auto found = form.TreeView->findItems(name, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// One click on OK writes all eight company rows, even though only three fields were filled. Tel
// lands at order 3 and Address at order 8. A second form reads the rows back, leaves the unfilled
// fields empty and starts unmodified.
void TestSysParam::companyDataOnFreshDatabase()
{
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysParam")), 0);
    test::RecordingSink sink;
    auto *form = new TSysParamForm;
    form->Edit_CompanyName->setText(QStringLiteral("新厂"));
    form->Edit_Tel->setText(QStringLiteral("0574-1"));
    form->Edit_Address->setText(QStringLiteral("宁波"));
    form->BitBtn_OK->click();
    QVERIFY(sink.texts.isEmpty());
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysParam WHERE ParamType = 'CO'")), 8);
    QCOMPARE(GetParamValue(QStringLiteral("CO"), QStringLiteral("CompanyName")), QStringLiteral("新厂"));
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT ParamValue FROM TSysParam WHERE ParamType = 'CO' AND ParamOrder = 3")).toString(),
             QStringLiteral("0574-1"));
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT ParamName FROM TSysParam WHERE ParamType = 'CO' AND ParamOrder = 8")).toString(),
             QStringLiteral("Address"));
    // shown again as stored
    TSysParamForm again;
    QCOMPARE(again.Edit_CompanyName->text(), QStringLiteral("新厂"));
    QCOMPARE(again.Edit_Corporation->text(), QString());
    QVERIFY(!again.companyModified());
}

void TestSysParam::companyRowsFoundByOrderOrName()
{
    // an older layout: the phone under another order, the rest missing
    fx.db().exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamValue, ParamOrder) VALUES"
                                " ('CO', 'CompanyName', '旧名', 1), ('CO', 'Tel', '111', 9), ('XX', 'Tel', 'other', 3)"));
    test::RecordingSink sink;
    TSysParamForm form;
    QCOMPARE(form.Edit_CompanyName->text(), QStringLiteral("旧名"));
    QCOMPARE(form.Edit_Tel->text(), QString());
    form.Edit_Tel->setText(QStringLiteral("222"));
    form.storeCompany();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysParam WHERE ParamType = 'CO'")), 8);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT ParamOrder FROM TSysParam WHERE ParamType = 'CO' AND ParamName = 'Tel'")).toInt(), 3);
    QCOMPARE(GetParamValue(QStringLiteral("CO"), QStringLiteral("Tel")), QStringLiteral("222"));
    QCOMPARE(GetParamValue(QStringLiteral("XX"), QStringLiteral("Tel")), QStringLiteral("other"));
}

void TestSysParam::restDaysKeptWithTheCompanyData()
{
    // Joins the numbers of the ticked days, where checkbox d-1 is day d. For example, ticking
    // boxes 5 and 6 gives "67".
    auto ticked = [](const TSysParamForm &form) {
        QString days;
        for (int d = 1; d <= 7; ++d)
            if (form.CheckBox_RestDays[d - 1]->isChecked())
                days += QString::number(d);
        return days;
    };
    test::RecordingSink sink;
    {
        // a database without the parameter rests on Saturday and Sunday
        auto *form = new TSysParamForm;
        QCOMPARE(ticked(*form), QStringLiteral("67"));
        QVERIFY(!form->companyModified());
        // Box 5 is day 6, so only day 7 stays ticked and "7" is stored.
        form->CheckBox_RestDays[5]->setChecked(false);   // a six-day week
        QVERIFY(form->companyModified());
        form->BitBtn_OK->click();
    }
    QCOMPARE(GetParamValue(QStringLiteral("PR"), QStringLiteral("RestDays")), QStringLiteral("7"));
    QCOMPARE(ReadRestDays(fx.db()), QSet<int>{7});
    {
        auto *form = new TSysParamForm;
        QCOMPARE(ticked(*form), QStringLiteral("7"));
        // no rest day at all is a choice, not the default
        form->CheckBox_RestDays[6]->setChecked(false);
        form->BitBtn_OK->click();
    }
    // The empty set is stored and reloaded as no ticked day, and the single PR row is updated
    // rather than added again.
    QCOMPARE(ReadRestDays(fx.db()), QSet<int>());
    TSysParamForm again;
    QCOMPARE(ticked(again), QString());
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysParam WHERE ParamType = 'PR'")), 1);
    QVERIFY(sink.texts.isEmpty());
}

void TestSysParam::closingWithChangesAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("open");
    QTest::newRow("yes stores") << int(QMessageBox::Yes) << true << false;
    QTest::newRow("no drops") << int(QMessageBox::No) << false << false;
    QTest::newRow("cancel keeps the window") << int(QMessageBox::Cancel) << false << true;
}

// The table pairs each answer to the save question with the expected outcome. Yes stores the fax
// and closes, No drops it and closes, and Cancel leaves the window open with nothing stored.
void TestSysParam::closingWithChangesAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, stored);
    QFETCH(bool, open);
    test::RecordingSink sink;
    sink.answers.enqueue(QMessageBox::StandardButton(answer));
    // QPointer lets the test see whether the form is gone after closing, since the check accepts a
    // null pointer as closed.
    QPointer<TSysParamForm> form = new TSysParamForm;
    form->show();
    form->Edit_Fax->setText(QStringLiteral("0574-9"));
    form->BitBtn_Cancel->click();
    QCOMPARE(sink.texts, QStringList({QStringLiteral("数据已修改，是否保存？")}));
    QCOMPARE(GetParamValue(QStringLiteral("CO"), QStringLiteral("Fax")), stored ? QStringLiteral("0574-9") : QString());
    // Lets pending events run before the visibility check.
    QApplication::processEvents();
    QCOMPARE(!form.isNull() && form->isVisible(), open);
    // closing without changes asks nothing
    if (open) {
        // Clearing the fax brings it back to the stored empty value, so this close finds no
        // change.
        form->Edit_Fax->clear();
        form->close();
        QCOMPARE(sink.texts.size(), 1);
    }
    // Deleting through a null QPointer deletes nothing.
    delete form.data();
}

// The next list takes type 9, one above the highest type 8, with a first item numbered 1 and an
// empty name. That empty-named node comes first in the tree. A second addList would give another
// empty name, which is refused, so the row count stays at the three seeded rows plus one.
void TestSysParam::addListTakesNextType()
{
    addLists();
    test::RecordingSink sink;
    TSysParamForm form;
    QCOMPARE(form.TreeView->topLevelItemCount(), 2);
    QCOMPARE(form.TreeView->topLevelItem(0)->text(0), QStringLiteral("籍贯"));
    form.addList();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = 9 AND Item_No = 1"
                                     " AND Field_TypeDescription = ''")),
             1);
    QCOMPARE(form.TreeView->topLevelItem(0)->text(0), QString());
    QVERIFY(sink.texts.isEmpty());
    form.addList();
    QCOMPARE(sink.last(), QStringLiteral("重复节点名!"));
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB")), 4);
}

void TestSysParam::renameList_data()
{
    // A name already taken by another list is refused, and so is an empty one. A name with a
    // single quote must be stored as plain text.
    QTest::addColumn<QString>("newName");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("free name") << "省份" << true;
    QTest::newRow("name of another list") << "地址" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("quote in the name") << "O'Neil 的表" << true;
}

void TestSysParam::renameList()
{
    QFETCH(QString, newName);
    QFETCH(bool, renamed);
    addLists();
    test::RecordingSink sink;
    TSysParamForm form;
    QTreeWidgetItem *n = node(form, QStringLiteral("籍贯"));
    QVERIFY(n);
    QCOMPARE(form.renameList(n, newName), renamed);
    const QString now = renamed ? newName : QStringLiteral("籍贯");
    QCOMPARE(n->text(0), now);
    // Both items of list 8 carry the list name, so a rename changes two rows and a refusal leaves
    // two rows under the old name.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = 8 AND Field_TypeDescription = ?"), {now}), 2);
    QCOMPARE(sink.texts.isEmpty(), renamed);
    if (!renamed)
        QCOMPARE(sink.last(), QStringLiteral("重复记录,请重新命名!"));
}

void TestSysParam::deleteListAsksFirst_data()
{
    // No keeps all three seeded rows. Yes removes both items of list 8, leaving the single row of
    // list 7.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("no keeps it") << int(QMessageBox::No) << 3;
    QTest::newRow("yes deletes it") << int(QMessageBox::Yes) << 1;
}

void TestSysParam::deleteListAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(int, left);
    addLists();
    test::RecordingSink sink;
    sink.answers.enqueue(QMessageBox::StandardButton(answer));
    TSysParamForm form;
    form.deleteList(node(form, QStringLiteral("籍贯")));
    QCOMPARE(sink.texts, QStringList({QStringLiteral("你确定要删除数据吗？")}));
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB")), left);
    QCOMPARE(node(form, QStringLiteral("籍贯")) != nullptr, left == 3);
}

// The first delete leaves one item in list 8. The second is refused with a message and still
// leaves that one row.
void TestSysParam::lastItemStays()
{
    addLists();
    test::RecordingSink sink;
    TSysParamForm form;
    form.TreeView->setCurrentItem(node(form, QStringLiteral("籍贯")));
    QCOMPARE(form.ClientDataSetD->rowCount(), 2);
    form.deleteItem();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = 8")), 1);
    form.deleteItem();
    QCOMPARE(sink.last(), QStringLiteral("列表的最后一个项目不能删除！"));
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = 8")), 1);
}

void TestSysParam::itemNumberCollisionIsRetried()
{
    addLists();
    test::RecordingSink sink;
    TSysParamForm form;
    form.TreeView->setCurrentItem(node(form, QStringLiteral("籍贯")));
    form.ClientDataSetD->append();
    // The appended item proposes one above the list's highest number, 42, giving 43.
    QCOMPARE(form.ClientDataSetD->value(QStringLiteral("Item_No")).toInt(), 43);
    form.ClientDataSetD->setValue(QStringLiteral("Description"), QStringLiteral("湖南"));
    form.ClientDataSetD->post();
    // another client takes 43 in the meantime
    fx.db().exec(QStringLiteral("INSERT INTO TSysLookupDB (Field_Type, Field_TypeDescription, Item_No, Description)"
                                " VALUES (8, '籍贯', 43, '江西')"));
    // Saving meets 43 already taken and retries with 44 without showing a message. List 8 then
    // holds 33, 42, 43 and 44, and no change remains pending.
    form.saveItems();
    QVERIFY(sink.texts.isEmpty());
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Item_No FROM TSysLookupDB WHERE Field_Type = 8 AND Description = ?"),
                            {QStringLiteral("湖南")}).toInt(),
             44);
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = 8")), 4);
    QVERIFY(!form.ClientDataSetD->hasChanges());
}

void TestSysParam::nextNumberRetriesOnlyCollisions()
{
    addLists();
    db::Database &conn = fx.db();
    // Inserts a row of list type n. taken reports whether a type already has rows, which is the
    // collision test given to InsertWithNextNumber.
    auto insert = [&](int n) {
        conn.exec(QStringLiteral("INSERT INTO TSysLookupDB (Field_Type, Field_TypeDescription, Item_No) VALUES (?, 'x', 33)"), {n});
    };
    auto taken = [&](int n) { return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysLookupDB WHERE Field_Type = ?"), {n}).toInt() > 0; };
    // a stale maximum first, as when another client was quicker
    int calls = 0;
    // Type 8 already exists from addLists, so the first number collides and the second call's 9
    // succeeds, after two calls.
    const int got = InsertWithNextNumber([&] { return ++calls == 1 ? 8 : 9; }, insert, taken);
    QCOMPARE(got, 9);
    QCOMPARE(calls, 2);
    // a failure that is no collision is not retried
    calls = 0;
    // The insert fails on a missing table rather than on a taken number. The error reaches the
    // caller after one call.
    QVERIFY_THROWS_EXCEPTION(db::DbError, InsertWithNextNumber([&] { ++calls; return 10; },
                                                               [&](int) { conn.exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)")); },
                                                               taken));
    QCOMPARE(calls, 1);
    // nor is one that keeps colliding, beyond the tries given
    calls = 0;
    // Every call returns the taken 8, so after the given 3 tries the last error is thrown.
    QVERIFY_THROWS_EXCEPTION(db::DbError, InsertWithNextNumber([&] { ++calls; return 8; }, insert, taken, 3));
    QCOMPARE(calls, 3);
}

QTEST_MAIN(TestSysParam)
#include "tst_sysparam.moc"
