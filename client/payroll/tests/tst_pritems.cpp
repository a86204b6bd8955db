/*
 * Tests the payroll item catalogue: the fixed F01–F50 rows and the database rule that refuses any
 * other code, the item editor's formula checking and saving, the list window that rewrites a
 * formula with item names, and the data-source rules that admit only numeric columns of tables
 * with a month. Forms are registered once for the class, and each test runs on a fresh fixture
 * started in init. The last test loads the demo data and evaluates every used formula in grade
 * order against one sample month. It also checks that each formula reads only items computed
 * before it.
 */
#include "db/query.h"
#include "db/schema.h"
#include "formfixture.h"
#include "formregistry.h"
#include "formula.h"
#include "payroll.h"
#include "pritems.h"
#include "recordingsink.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::payroll;
#include <cmath>

class TestPrItems : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        registerForms();
    }
    void init() { fx.start(); }
    void cleanup() { fx.stop(); }

    void fiftyItemsExist();
    void databaseRefusesOtherCodes_data();
    void databaseRefusesOtherCodes();
    void editorRefusesBadFormulaAtItsPosition();
    void editorStoresFormulaAsTyped();
    void editorCreatesMissingItem();
    void listExplainsFormulaByNames();
    void dataSourcesComeFromTheSchema();
    void dataSourceCheck_data();
    void dataSourceCheck();
    void dataSourceWindowRefusesTableOffTheList();
    void demoFormulasParseAndEvaluate();

private:
    test::FormFixture fx;
};

void TestPrItems::fiftyItemsExist()
{
    // The fixture's database starts with exactly fifty items, with codes F01 through F50.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TPrItem")), 50);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT MIN(ItemCode) FROM TPrItem")).toString(), QStringLiteral("F01"));
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT MAX(ItemCode) FROM TPrItem")).toString(), QStringLiteral("F50"));
}

void TestPrItems::databaseRefusesOtherCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("accepted");
    // F50 already exists, and F51, F60 and F00 fall outside F01–F50. Lower case, a letter in place
    // of a digit and a two-character code all break the form of F followed by two digits.
    QTest::newRow("F50 again is a duplicate") << "F50" << false;
    QTest::newRow("F51") << "F51" << false;
    QTest::newRow("F60") << "F60" << false;
    QTest::newRow("F00") << "F00" << false;
    QTest::newRow("lower case") << "f07" << false;
    QTest::newRow("letter") << "F0A" << false;
    QTest::newRow("short") << "F7" << false;
    // Only F07 succeeds, because the test deletes it before inserting.
    QTest::newRow("a freed code") << "F07" << true;
}

void TestPrItems::databaseRefusesOtherCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, accepted);
    // Each data row gets a fresh fixture from init, so this delete frees F07 once per row.
    fx.db().exec(QStringLiteral("DELETE FROM TPrItem WHERE ItemCode = 'F07'"));
    bool ok = true;
    try {
        fx.db().exec(QStringLiteral("INSERT INTO TPrItem (ItemCode, ItemName) VALUES (?, 'x')"), {code});
    } catch (const db::DbError &) {
        ok = false;
    }
    QCOMPARE(ok, accepted);
}

void TestPrItems::editorRefusesBadFormulaAtItsPosition()
{
    test::RecordingSink sink;
    TPrItemEditForm form;
    form.loadItem(QStringLiteral("F12"));
    // Index 2 is stored as type "2", the formula type, as the next test's check of the saved row
    // shows.
    form.ComboBox_ItemType->setCurrentIndex(2);
    form.Memo_Expression->setPlainText(QStringLiteral("ROUND(F01 / F99, 2)"));
    QVERIFY(!form.saveItem());
    QCOMPARE(sink.texts.size(), 1);
    // In "ROUND(F01 / F99, 2)" the R is at index 0 and F99 starts at index 12. The message counts
    // from 1, so it names character 13, while the cursor is placed at position 12.
    QVERIFY2(sink.last().startsWith(QStringLiteral("公式第 13 个字符处")), qPrintable(sink.last()));
    QCOMPARE(form.Memo_Expression->textCursor().position(), 12);
    // The refused formula leaves the stored expression empty, so nothing was written.
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT Expression FROM TPrItem WHERE ItemCode = 'F12'")).toString(), QString());
}

void TestPrItems::editorStoresFormulaAsTyped()
{
    test::RecordingSink sink;
    TPrItemEditForm form;
    form.loadItem(QStringLiteral("F12"));
    form.Edit_ItemName->setText(QStringLiteral("日工资"));
    form.ComboBox_ItemType->setCurrentIndex(2);
    form.Edit_CountGrade->setValue(3);
    form.CheckBox_Used->setChecked(true);
    const QString typed = QStringLiteral("ROUND(F01/26, 2)");
    form.Memo_Expression->setPlainText(typed);
    QVERIFY(form.saveItem());
    QVERIFY(sink.texts.isEmpty());
    db::Query q(fx.db());
    q.exec(QStringLiteral("SELECT ItemName, ItemType, Expression, CountGrade, Used FROM TPrItem WHERE ItemCode = 'F12'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("日工资"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("2"));
    // The expression is stored with its own spacing: "F01/26" stays unchanged.
    QCOMPARE(q.value(2).toString(), typed);
    QCOMPARE(q.value(3).toInt(), 3);
    QCOMPARE(q.value(4).toInt(), 1);
    // shown again as stored
    TPrItemEditForm again;
    again.loadItem(QStringLiteral("F12"));
    QCOMPARE(again.Memo_Expression->toPlainText(), typed);
    QCOMPARE(again.ComboBox_ItemType->currentIndex(), 2);
    QVERIFY(again.CheckBox_Used->isChecked());
}

void TestPrItems::editorCreatesMissingItem()
{
    test::RecordingSink sink;
    // With F45 deleted, loadItem still fills in the code and leaves the name empty, and saveItem
    // then inserts a new row.
    fx.db().exec(QStringLiteral("DELETE FROM TPrItem WHERE ItemCode = 'F45'"));
    TPrItemEditForm form;
    form.loadItem(QStringLiteral("F45"));
    QCOMPARE(form.Edit_ItemCode->text(), QStringLiteral("F45"));
    QVERIFY(form.Edit_ItemName->text().isEmpty());
    form.Edit_ItemName->setText(QStringLiteral("夜班补贴"));
    QVERIFY(form.saveItem());
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TPrItem WHERE ItemCode = 'F45' AND ItemName = ?"),
                      {QStringLiteral("夜班补贴")}),
             1);
    // a code outside F01–F50 is never stored
    TPrItemEditForm bad;
    // F51 loads, but the editor refuses to save it and shows a message, so no insert is attempted.
    bad.loadItem(QStringLiteral("F51"));
    QVERIFY(!bad.saveItem());
    QCOMPARE(sink.last(), QStringLiteral("项目编号只能是 F01 到 F50！"));
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TPrItem WHERE ItemCode = 'F51'")), 0);
}

void TestPrItems::listExplainsFormulaByNames()
{
    fx.db().exec(QStringLiteral("UPDATE TPrItem SET ItemName = ? WHERE ItemCode = 'F01'"), {QStringLiteral("计件工资")});
    fx.db().exec(QStringLiteral("UPDATE TPrItem SET ItemName = ? WHERE ItemCode = 'F02'"), {QStringLiteral("出勤天数")});
    // F03 multiplies F01 by F02; its explanation should put the names set just above in place of
    // each code.
    fx.db().exec(QStringLiteral("UPDATE TPrItem SET ItemType = '2', Expression = 'F01*F02' WHERE ItemCode = 'F03'"));
    TPrItemForm form;
    form.initialize();
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("ItemCode"), QStringLiteral("F03")));
    QCOMPARE(form.Edit_Expression->text(), QStringLiteral("F01*F02"));
    QCOMPARE(form.Edit_Explain->text(), QStringLiteral("计件工资*出勤天数"));
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("ItemCode"), QStringLiteral("F04")));
    // F04 has no formula, so moving to it clears the explanation instead of keeping F03's text.
    QCOMPARE(form.Edit_Explain->text(), QString());
}

void TestPrItems::dataSourcesComeFromTheSchema()
{
    fx.db().exec(QStringLiteral("CREATE TABLE TPrTestSum (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, YearMonth VARCHAR(6),"
                                " EmployeeCode VARCHAR(50), Amount NUMERIC(18,4), Days INTEGER, Note VARCHAR(50))"));
    fx.db().exec(QStringLiteral("CREATE TABLE TPrNoMonth (EmployeeCode VARCHAR(50), Amount NUMERIC(18,4))"));
    // forgetSchema drops the tables already known to the connection, so the two new tables are
    // seen.
    fx.db().forgetSchema();
    const QList<SourceTable> tables = dataSourceTables(fx.db());
    const SourceTable *mine = nullptr;
    for (const SourceTable &s : tables) {
        // TPrNoMonth lacks YearMonth and TPrItem has no month column, so neither may be offered as
        // a source.
        QVERIFY(s.table.compare(QLatin1String("TPrNoMonth"), Qt::CaseInsensitive) != 0);
        QVERIFY(s.table.compare(QLatin1String("TPrItem"), Qt::CaseInsensitive) != 0);
        if (s.table.compare(QLatin1String("TPrTestSum"), Qt::CaseInsensitive) == 0)
            mine = &s;
    }
    QVERIFY(mine);
    QStringList fields = mine->fields;
    for (QString &f : fields)
        f = f.toLower();
    // Only the numeric non-key columns qualify, Amount and Days; ItemCode, YearMonth, EmployeeCode
    // and the text column Note are left out. The names are lowercased first because the database
    // may report them in another case.
    QCOMPARE(fields, QStringList({"amount", "days"}));
}

void TestPrItems::dataSourceCheck_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("listed") << "TPrTestSum" << "Amount" << true;
    QTest::newRow("case ignored") << "tprtestsum" << "DAYS" << true;
    QTest::newRow("text column") << "TPrTestSum" << "Note" << false;
    QTest::newRow("key column") << "TPrTestSum" << "ItemCode" << false;
    QTest::newRow("table without month") << "TPrItem" << "CountGrade" << false;
    // These two rows carry SQL text inside the names, and both are refused because they match no
    // listed table or column.
    QTest::newRow("expression as field") << "TPrTestSum" << "Amount) FROM TSysUser --" << false;
    QTest::newRow("statement as table") << "TPrTestSum; DELETE FROM TPrItem" << "Amount" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestPrItems::dataSourceCheck()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(bool, accepted);
    fx.db().exec(QStringLiteral("CREATE TABLE TPrTestSum (ItemCode VARCHAR(50) NOT NULL PRIMARY KEY, YearMonth VARCHAR(6),"
                                " EmployeeCode VARCHAR(50), Amount NUMERIC(18,4), Days INTEGER, Note VARCHAR(50))"));
    fx.db().forgetSchema();
    bool ok = true;
    try {
        checkDataSource(fx.db(), table, field);
    } catch (const db::DbError &e) {
        ok = false;
        // A refusal must carry a message, not an empty error.
        QVERIFY(!e.text().isEmpty());
    }
    QCOMPARE(ok, accepted);
}

void TestPrItems::dataSourceWindowRefusesTableOffTheList()
{
    test::RecordingSink sink;
    // The form is created through the registry by class name; the test holds the raw pointer and
    // deletes it at the end.
    auto *form = qobject_cast<TPrDataSourceForm *>(CreateFormByClassName(QStringLiteral("TPrDataSourceForm")));
    QVERIFY(form);
    form->initialize();
    db::DataSet &ds = *form->ClientDataSetH;
    ds.append();
    ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("X1"));
    ds.setValue(QStringLiteral("TableName"), QStringLiteral("TSysUser"));
    ds.setValue(QStringLiteral("FieldName"), QStringLiteral("Password"));
    // Posting a row that names TSysUser, a table off the list, throws at post time.
    QVERIFY_THROWS_EXCEPTION(db::DbError, ds.post());
    ds.cancel();
    // After cancel drops the row, save has nothing to write, so no X1 row appears.
    form->save();
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TPrDataSource WHERE ItemCode = 'X1'")), 0);
    delete form;
}

void TestPrItems::demoFormulasParseAndEvaluate()
{
    db::schema::loadDemo(fx.db());
    // The demo data marks 40 of the fifty items as used.
    QCOMPARE(fx.count(QStringLiteral("SELECT COUNT(*) FROM TPrItem WHERE Used = 1")), 40);
    QHash<QString, QString> exprs;
    QStringList order;
    db::Query q(fx.db());
    // Ordering by CountGrade and then ItemCode gives the order in which the formulas are computed.
    q.exec(QStringLiteral("SELECT ItemCode, Expression FROM TPrItem WHERE ItemType = '2' AND Used = 1 ORDER BY CountGrade, ItemCode"));
    while (q.next()) {
        exprs.insert(q.value(0).toString(), q.value(1).toString());
        order << q.value(0).toString();
    }
    QVERIFY(order.size() >= 20);
    // a piece worker's month: 26 days, 3000 yuan of pieces, 10 overtime hours
    QHash<QString, double> row = {{"F01", 2600}, {"F02", 26}, {"F03", 10}, {"F06", 3000}, {"F10", 100}, {"F20", 150},
                                  {"F32", 80}, {"HasTempPutupCard", 1}};
    for (const QString &code : order) {
        QStringList warnings;
        const Formula f = Formula::parse(exprs.value(code));
        // a formula reads only items computed before it (lower grade) or typed ones
        for (const QString &item : f.items())
            QVERIFY2(!exprs.contains(item) || order.indexOf(item) < order.indexOf(code), qPrintable(code + QLatin1String(" reads ") + item));
        // Each result goes back into row so that later formulas can read it.
        row.insert(code, f.evaluate([&](const QString &n) { return row.value(n); }, &warnings));
        QVERIFY2(warnings.isEmpty(), qPrintable(code));
    }
    QCOMPARE(row.value("F12"), 100.0);                 // day rate
    QCOMPARE(row.value("F16"), 187.5);                 // 10 h × 12.5 × 1.5
    QCOMPARE(row.value("F11"), 100.0);                 // full attendance
    QCOMPARE(row.value("F26"), 3000 + 187.5 + 100 + 150 + 26 * 8 + 30 + 100.0);
    // F37 is 3% of F36, rounded to two places.
    QCOMPARE(row.value("F37"), std::round((row.value("F36") * 0.03) * 100) / 100);
    QCOMPARE(row.value("F38"), std::round((row.value("F26") - row.value("F35") - row.value("F37")) * 100) / 100);

    TPrItemForm form;
    form.initialize();
    QVERIFY(form.ClientDataSetH->locate(QStringLiteral("ItemCode"), QStringLiteral("F38")));
    // The explanation keeps ROUND and the constant but replaces F26, F35 and F37 with their item
    // names.
    QCOMPARE(form.Edit_Explain->text(), QStringLiteral("ROUND(应发工资 - 扣款合计 - 个人所得税, 2)"));
    // shown in their order, not sorted by the first column
    QCOMPARE(form.ClientDataSetH->valueAt(0, QStringLiteral("ItemCode")).toString(), QStringLiteral("F01"));
    // Rows 0 and 49 hold F01 and F50, so all fifty items are listed.
    QCOMPARE(form.ClientDataSetH->valueAt(49, QStringLiteral("ItemCode")).toString(), QStringLiteral("F50"));
    form.resize(1000, 600);
    // with QORVAN_SHOTS set, a picture of the window to look at
    if (const QString dir = qEnvironmentVariable("QORVAN_SHOTS"); !dir.isEmpty()) {
        form.show();
        QApplication::processEvents();
        form.grab().save(dir + QStringLiteral("/pritems.png"));
    }
}

QTEST_MAIN(TestPrItems)
#include "tst_pritems.moc"
