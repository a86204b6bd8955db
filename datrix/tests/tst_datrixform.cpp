/*
 * Tests the filter wizard TDatrixForm against a test database. initTestCase creates a reference
 * table and an order table and registers query items in TQueryItem under several groups. Each test
 * builds a form for one group with buildRows, works its check boxes, operator combos and value
 * editors as a user would, and checks the layout, captions, operator lists, editor contents and
 * the text condition() returns. The condition cases also parse each text with Filter::parse
 * against the group's field names and apply it to a DataSet over TTestOrder, so the kept rows show
 * the client reads the text the same way. initTestCase must run first, since every test reads its
 * tables.
 */
#include "datrixform.h"
#include "dataset.h"
#include "filter.h"
#include "query.h"
#include "testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;
using datrix::TDatrixForm;

// What the user does with one row: the row's field, operators and values (a
// value is the text typed, an ISO date, or the entry picked), and the connector.
struct Tick {
    QString field, op1, v1;
    // True ticks the row's Or button instead of And, which joins the first comparison with the
    // second.
    bool orConnector = false;
    // Left empty, the second operator stays at the blank entry the combo starts on; condition()
    // picks it only when it is non-empty.
    QString op2 = {};
    QString v2 = {};
};
// Needed so QList<Tick> can be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(QList<Tick>)

class TstDatrixForm : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    // Valid only after initTestCase has created m_t.
    Database &db() { return m_t->db(); }

    // Inserts one query item; the values are bound by position, so their order must match the
    // column list. The reference columns default to empty strings.
    void addItem(const QString &code, const QString &group, const QString &field, const QString &desc,
                 const QString &type, const QString &table = {}, const QString &referField = {},
                 const QString &referDesc = {}, const QString &filter = {})
    {
        db().exec(QStringLiteral("INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType,"
                                 " ReferTable, ReferFieldName, ReferFieldDescName, ReferFilterStr)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {code, group, field, desc, type, table, referField, referDesc, filter});
    }

    // Reads back the field names of one group, in whatever order the database returns them, to
    // serve as Filter::parse's known fields; for TOdd this includes the empty name of D3.
    QStringList groupFields(const QString &group)
    {
        QStringList names;
        Query q(db());
        q.exec(QStringLiteral("SELECT FieldName FROM TQueryItem WHERE GroupName = ?"), {group});
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // Compares against filterFieldName(field), so a row is found by its item's field name even
    // when the row holds the name in filter form. Returns a pointer into form.rows(), usable while
    // the form lives, or null when no row matches.
    static const TDatrixForm::Row *rowOf(const TDatrixForm &form, const QString &field)
    {
        for (const TDatrixForm::Row &r : form.rows())
            if (r.fieldName == datrix::filterFieldName(field))
                return &r;
        return nullptr;
    }

    // A missing text gives index -1, which clears the selection; the false result lets the
    // caller's QVERIFY fail.
    static bool pick(QComboBox *c, const QString &text)
    {
        const int i = c->findText(text);
        c->setCurrentIndex(i);
        return i >= 0;
    }

    // Chooses by editor type. A line edit takes the text as given, and a date edit takes an ISO
    // date and reports whether its date is valid afterwards. Anything else is treated as a combo,
    // where an empty value succeeds without touching it, which the empty reference row relies on.
    static bool setValue(QWidget *editor, const QString &v)
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            e->setText(v);
            return true;
        }
        if (auto *d = qobject_cast<QDateEdit *>(editor)) {
            d->setDate(QDate::fromString(v, Qt::ISODate));
            return d->date().isValid();
        }
        return v.isEmpty() || pick(qobject_cast<QComboBox *>(editor), v);
    }

    // Lists each combo entry as "text=data", so tests check the shown text and the stored code
    // together, e.g. "甲方=C01". For an editor that is not a combo, c is null and the loop stops at
    // once, giving an empty list.
    static QStringList entries(const QWidget *editor)
    {
        const auto *c = qobject_cast<const QComboBox *>(editor);
        QStringList l;
        for (int i = 0; c && i < c->count(); ++i)
            l << c->itemText(i) + QLatin1Char('=') + c->itemData(i).toString();
        return l;
    }

    // Used to confirm that TTestRefer still holds its three rows after each reference case.
    int count(const QString &table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        // The reference rows are inserted out of code order (C02 first), yet the combos list them
        // as C01, C02, C03. Kind lets a reference filter keep C01 and C02 and drop C03.
        db().exec(QStringLiteral("CREATE TABLE TTestRefer (ReferCode VARCHAR(10) NOT NULL PRIMARY KEY,"
                                 " ReferName VARCHAR(50), Kind VARCHAR(1))"));
        db().exec(QStringLiteral("INSERT INTO TTestRefer VALUES ('C02', '乙方', '1'), ('C01', '甲方', '1'), ('C03', '丙方', '2')"));
        // The placeholder in the column list is expanded by the connection's dialect before the
        // table is created.
        db().exec(db().dialect().expandScript(QStringLiteral(
            "CREATE TABLE TTestOrder (StyleCode VARCHAR(20) NOT NULL PRIMARY KEY, Qty {{MONEY}}, BillDate DATE,"
            " Checked SMALLINT NOT NULL DEFAULT 0, CustomerCode VARCHAR(10))")));
        const QString ins = QStringLiteral("INSERT INTO TTestOrder VALUES (?, ?, ?, ?, ?)");
        // The three orders are built for the condition cases: a quote in O'Neil for escaping, a
        // negative fractional Qty in CA3, and dates of 2 Jan, 31 Jan and 1 Feb that sit on the
        // bounds of the date range.
        db().exec(ins, {QStringLiteral("A01"), 12, QDate(2026, 1, 2), 1, QStringLiteral("C01")});
        db().exec(ins, {QStringLiteral("O'Neil"), 1, QDate(2026, 1, 31), 0, QStringLiteral("C02")});
        db().exec(ins, {QStringLiteral("CA3"), -2.5, QDate(2026, 2, 1), 0, QStringLiteral("C02")});

        const QString order = QStringLiteral("TTestOrder");
        // The FieldType codes, as the tests below show: "1" is text with Like operators, "2" a
        // number in a line edit, "3" a date edit, "4" a yes/no combo, and "5" a combo filled from
        // ReferTable.
        addItem(QStringLiteral("O1"), order, QStringLiteral("StyleCode"), QStringLiteral("款号"), QStringLiteral("1"));
        addItem(QStringLiteral("O2"), order, QStringLiteral("Qty"), QStringLiteral("数量"), QStringLiteral("2"));
        addItem(QStringLiteral("O3"), order, QStringLiteral("BillDate"), QStringLiteral("单据日期"), QStringLiteral("3"));
        addItem(QStringLiteral("O4"), order, QStringLiteral("Checked"), QStringLiteral("已审核"), QStringLiteral("4"));
        addItem(QStringLiteral("O5"), order, QStringLiteral("CustomerCode"), QStringLiteral("客户"), QStringLiteral("5"),
                QStringLiteral("TTestRefer"), QStringLiteral("ReferCode"), QStringLiteral("ReferName"));
        // names the filter grammar cannot take bare, an item without a field, a type out of range
        const QString odd = QStringLiteral("TOdd");
        // "Like" is an operator word and "Qty Sum" has a space, so both are bracketed in
        // conditions. D3 has no field and gets no row; D4's type "9" is handled like text, and its
        // caption has an ampersand.
        addItem(QStringLiteral("D1"), odd, QStringLiteral("Like"), QStringLiteral("关键字"), QStringLiteral("1"));
        addItem(QStringLiteral("D2"), odd, QStringLiteral("Qty Sum"), QStringLiteral("合计"), QStringLiteral("2"));
        addItem(QStringLiteral("D3"), odd, QString(), QStringLiteral("无字段"), QStringLiteral("1"));
        addItem(QStringLiteral("D4"), odd, QStringLiteral("Remark"), QStringLiteral("备注&说明"), QStringLiteral("9"));
        // A reference item with no reference table, so its value combos stay empty.
        addItem(QStringLiteral("E1"), QStringLiteral("TEmptyRefer"), QStringLiteral("ColorCode"), QStringLiteral("颜色"),
                QStringLiteral("5"));
    }

    // The form's height is 28 per row plus 67, so five items give 207.
    void rowsFollowTheItems()
    {
        TDatrixForm form;
        form.buildRows(db(), QStringLiteral("TTestOrder"));
        QCOMPARE(form.windowTitle(), QStringLiteral("数据过滤小精灵"));
        QCOMPARE(form.size(), QSize(600, 28 * 5 + 67));
        QCOMPARE(form.okButton()->text(), QStringLiteral("确定(&O)"));
        QVERIFY(form.okButton()->isDefault());
        QCOMPARE(form.cancelButton()->text(), QStringLiteral("取消(&C)"));

        // created from the last item to the first, shown in the items' order
        QStringList created;
        // rows() holds the rows in creation order, which runs from the last item to the first.
        for (const TDatrixForm::Row &r : form.rows())
            created << r.fieldName;
        QCOMPARE(created, QStringList({"CustomerCode", "Checked", "BillDate", "Qty", "StyleCode"}));
        // Shown so the panels get their real geometry before their y positions are compared.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        std::vector<const TDatrixForm::Row *> onScreen;
        for (const TDatrixForm::Row &r : form.rows())
            onScreen.push_back(&r);
        std::sort(onScreen.begin(), onScreen.end(), [](auto *a, auto *b) { return a->panel->y() < b->panel->y(); });
        QStringList captions;
        for (auto *r : onScreen) {
            captions << r->check->text();
            QCOMPARE(r->panel->height(), 28);
        }
        QCOMPARE(captions, QStringList({"款号", "数量", "单据日期", "已审核", "客户"}));
        QCOMPARE(onScreen.front()->panel->y(), 0);

        // Every type other than "1" gets these six comparisons; text adds Like and Not Like after
        // "<>".
        const QStringList compare{"=", "<>", ">", ">=", "<", "<="};
        for (const TDatrixForm::Row &r : form.rows()) {
            QVERIFY(!r.check->isChecked());
            QVERIFY(r.andButton->isChecked());
            QVERIFY(!r.orButton->isChecked());
            QCOMPARE(r.andButton->text(), QStringLiteral("并且"));
            QCOMPARE(r.orButton->text(), QStringLiteral("或者"));
            QStringList ops1, ops2;
            for (int i = 0; i < r.op1->count(); ++i)
                ops1 << r.op1->itemText(i);
            for (int i = 0; i < r.op2->count(); ++i)
                ops2 << r.op2->itemText(i);
            const QStringList want = r.fieldType == QLatin1String("1")
                                         ? QStringList({"=", "<>", "Like", "Not Like", ">", ">=", "<", "<="})
                                         : compare;
            QCOMPARE(ops1, want);
            QCOMPARE(r.op1->currentIndex(), 0);
            // op2 starts on a blank entry, which means there is no second comparison.
            QCOMPARE(ops2, QStringList({" "}) + want);
            QCOMPARE(r.op2->currentIndex(), 0);
        }
        for (QWidget *w : {rowOf(form, "StyleCode")->value1, rowOf(form, "Qty")->value2}) {
            QVERIFY(qobject_cast<QLineEdit *>(w));
            QVERIFY(qobject_cast<QLineEdit *>(w)->text().isEmpty());
        }
        // Both date editors start at today's date.
        for (QWidget *w : {rowOf(form, "BillDate")->value1, rowOf(form, "BillDate")->value2})
            QCOMPARE(qobject_cast<QDateEdit *>(w)->date(), QDate::currentDate());
        for (QWidget *w : {rowOf(form, "Checked")->value1, rowOf(form, "Checked")->value2}) {
            // The yes/no entries carry no data; condition() still turns them into 1 and 0, as the
            // condition cases show.
            QCOMPARE(entries(w), QStringList({"否=", "是="}));
            QCOMPARE(qobject_cast<QComboBox *>(w)->currentIndex(), 0);
        }
        for (QWidget *w : {rowOf(form, "CustomerCode")->value1, rowOf(form, "CustomerCode")->value2}) {
            QCOMPARE(entries(w), QStringList({"甲方=C01", "乙方=C02", "丙方=C03"}));
            QCOMPARE(qobject_cast<QComboBox *>(w)->currentIndex(), 0);
        }
        // Only when DATRIX_SCREENSHOT names a file, a few controls are set so the saved picture
        // shows a filled-in form.
        if (qEnvironmentVariableIsSet("DATRIX_SCREENSHOT")) {
            rowOf(form, "Qty")->check->setChecked(true);
            qobject_cast<QLineEdit *>(rowOf(form, "Qty")->value1)->setText(QStringLiteral("10"));
            pick(rowOf(form, "StyleCode")->op1, QStringLiteral("Not Like"));
            pick(rowOf(form, "CustomerCode")->op2, QStringLiteral(">="));
            form.grab().save(qEnvironmentVariable("DATRIX_SCREENSHOT"));
        }
    }

    // The wizard's fixed words in the caller's script.
    void wordsFollowTheCallersScript_data()
    {
        QTest::addColumn<int>("territory");
        QTest::addColumn<QStringList>("words");   // title, OK, and, or, logic choices
        // Territories other than Taiwan, including a non-Chinese one, expect the same words as the
        // mainland row.
        const QStringList simplified{"数据过滤小精灵", "确定(&O)", "并且", "或者", "否", "是"};
        QTest::newRow("mainland") << int(QLocale::China) << simplified;
        QTest::newRow("Taiwan") << int(QLocale::Taiwan)
                                << QStringList{"數據過濾小精靈", "確定(&O)", "並且", "或者", "否", "是"};
        QTest::newRow("not Chinese") << int(QLocale::UnitedStates) << simplified;
    }

    // The wording is fixed when the form is built, so the default locale is set just before
    // buildRows and restored right after, before any check can end the test early and leave it
    // changed for later tests.
    void wordsFollowTheCallersScript()
    {
        QFETCH(int, territory);
        QFETCH(QStringList, words);
        const QLocale before;
        QLocale::setDefault(QLocale(territory == QLocale::UnitedStates ? QLocale::English : QLocale::Chinese,
                                    QLocale::Territory(territory)));
        TDatrixForm form;
        form.buildRows(db(), QStringLiteral("TTestOrder"));
        QLocale::setDefault(before);
        const TDatrixForm::Row *logic = rowOf(form, QStringLiteral("Checked"));
        QVERIFY(logic);
        QStringList got{form.windowTitle(), form.findChild<QPushButton *>(QStringLiteral("BitBtn_Ok"))->text(),
                        logic->andButton->text(), logic->orButton->text()};
        // Cutting each entry at "=" leaves only the two logic choices' text.
        got << entries(logic->value1).replaceInStrings(QRegularExpression(QStringLiteral("=.*$")), QString());
        QCOMPARE(got, words);
    }

    // With no rows the form keeps only its fixed 67-pixel frame; OK stays enabled and the
    // condition is empty.
    void emptyGroup()
    {
        TDatrixForm form;
        form.buildRows(db(), QStringLiteral("TNoSuchGroup"));
        QVERIFY(form.rows().empty());
        QCOMPARE(form.size(), QSize(600, 67));
        QVERIFY(form.okButton()->isEnabled());
        QCOMPARE(form.condition(), QString());
    }

    // Rows are created last item first: D4, then D2 and D1, with D3 left out.
    void oddItems()
    {
        TDatrixForm form;
        form.buildRows(db(), QStringLiteral("TOdd"));
        QStringList captions;
        for (const TDatrixForm::Row &r : form.rows())
            captions << r.check->text();
        // the item without a field is left out; an ampersand is no shortcut
        QCOMPARE(captions, QStringList({"备注&&说明", "合计", "关键字"}));
        // Three rows give 28 * 3 + 67 = 151.
        QCOMPARE(form.height(), 28 * 3 + 67);
        // The front row is D4, whose type "9" gets the same operators as text.
        QCOMPARE(TDatrixForm::operatorsFor(form.rows().front().fieldType), TDatrixForm::operatorsFor("1"));
    }

    void condition_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QList<Tick>>("ticks");
        QTest::addColumn<QString>("expected");
        // Listed in the DataSet's StyleCode order: A01, CA3, O'Neil.
        QTest::addColumn<QStringList>("kept");   // TTestOrder rows the client keeps with it

        const QString order = QStringLiteral("TTestOrder");
        const QStringList all{"A01", "CA3", "O'Neil"};
        QTest::newRow("nothing ticked") << order << QList<Tick>{} << "" << all;
        QTest::newRow("text, quote doubled")
            << order << QList<Tick>{{"StyleCode", "=", "O'Neil"}} << "(StyleCode = 'O''Neil')" << QStringList{"O'Neil"};
        // A01 contains A but ends in 1, so Not Like '%1' drops it; CA3 is kept, and O'Neil has no
        // A.
        QTest::newRow("text, like and not like")
            << order << QList<Tick>{{"StyleCode", "Like", "%A%", false, "Not Like", "%1"}}
            << "(StyleCode Like '%A%' And StyleCode Not Like '%1')" << QStringList{"CA3"};
        // The blank second operator drops the whole second comparison, even with a value typed and
        // Or chosen.
        QTest::newRow("number, second operator blank")
            << order << QList<Tick>{{"Qty", ">=", "10", true, " ", "5"}} << "(Qty >= 10)" << QStringList{"A01"};
        QTest::newRow("number, either side")
            << order << QList<Tick>{{"Qty", ">=", "10", true, "<", "0"}} << "(Qty >= 10 Or Qty < 0)"
            << QStringList{"A01", "CA3"};
        // Numbers are copied as typed; -2.5 and 1 lie within (-3, 1.5], while 12 does not.
        QTest::newRow("number, signs and points")
            << order << QList<Tick>{{"Qty", ">", "-3.", false, "<=", "1.5"}} << "(Qty > -3. And Qty <= 1.5)"
            << QStringList{"CA3", "O'Neil"};
        // 2 Jan passes the >= bound and 1 Feb fails the < bound.
        QTest::newRow("date range")
            << order << QList<Tick>{{"BillDate", ">=", "2026-01-02", false, "<", "2026-02-01"}}
            << "(BillDate >= '2026-01-02' And BillDate < '2026-02-01')" << QStringList{"A01", "O'Neil"};
        QTest::newRow("logic yes") << order << QList<Tick>{{"Checked", "=", "是"}} << "(Checked = 1)" << QStringList{"A01"};
        QTest::newRow("logic no") << order << QList<Tick>{{"Checked", "=", "否"}} << "(Checked = 0)"
                                  << QStringList{"CA3", "O'Neil"};
        // The name shown in the combo is picked, but the condition uses its code.
        QTest::newRow("reference code")
            << order << QList<Tick>{{"CustomerCode", "=", "乙方"}} << "(CustomerCode = 'C02')"
            << QStringList{"CA3", "O'Neil"};
        // Rows are joined with And in rows() order, so Qty comes before StyleCode. Only A01
        // matches 'a%', so the client's Like ignores case here.
        QTest::newRow("rows joined, last item first")
            << order << QList<Tick>{{"StyleCode", "Like", "a%"}, {"Qty", ">", "0"}}
            << "(Qty > 0) And (StyleCode Like 'a%')" << QStringList{"A01"};
        // Trace: CustomerCode keeps only C02 rows (A01 is C01); Checked <> 1 drops A01; BillDate
        // <= 31 Jan drops CA3 (1 Feb); Qty and StyleCode drop nothing, which leaves O'Neil.
        QTest::newRow("every type")
            << order
            << QList<Tick>{{"StyleCode", "<>", "X"},
                           {"Qty", "<>", "7"},
                           {"BillDate", "<=", "2026-01-31"},
                           {"Checked", "<>", "是"},
                           {"CustomerCode", "<>", "甲方", true, "=", "丙方"}}
            << "(CustomerCode <> 'C01' Or CustomerCode = 'C03') And (Checked <> 1) And (BillDate <= '2026-01-31')"
               " And (Qty <> 7) And (StyleCode <> 'X')"
            << QStringList{"O'Neil"};
        // The reference combo is empty, yet the row still yields a quoted empty code.
        QTest::newRow("reference without values")
            << "TEmptyRefer" << QList<Tick>{{"ColorCode", "=", ""}} << "(ColorCode = '')" << QStringList();
        // The kept list is empty because only TTestOrder has a table to filter.
        QTest::newRow("odd names, unknown type as text")
            << "TOdd" << QList<Tick>{{"Like", "=", "x"}, {"Qty Sum", ">", "3"}, {"Remark", "Not Like", "%'%"}}
            << "(Remark Not Like '%''%') And ([Qty Sum] > 3) And ([Like] = 'x')" << QStringList();
    }

    void condition()
    {
        QFETCH(QString, group);
        QFETCH(QList<Tick>, ticks);
        QFETCH(QString, expected);
        QFETCH(QStringList, kept);

        TDatrixForm form;
        form.buildRows(db(), group);
        // Each tick checks its row, sets the first comparison and the connector, then the second
        // comparison only where one is given.
        for (const Tick &t : ticks) {
            const TDatrixForm::Row *r = rowOf(form, t.field);
            QVERIFY2(r, qPrintable(t.field));
            r->check->setChecked(true);
            QVERIFY(pick(r->op1, t.op1));
            QVERIFY(setValue(r->value1, t.v1));
            (t.orConnector ? r->orButton : r->andButton)->setChecked(true);
            if (!t.op2.isEmpty())
                QVERIFY(pick(r->op2, t.op2));
            if (!t.v2.isEmpty())
                QVERIFY(setValue(r->value2, t.v2));
        }
        // Every complete tick must leave OK enabled before the text is read.
        QVERIFY(form.okButton()->isEnabled());
        const QString text = form.condition();
        QCOMPARE(text, expected);

        // the client filter takes every text the wizard makes
        try {
            // Throws FilterError for any text the client grammar cannot read.
            Filter::parse(text, groupFields(group));
        } catch (const FilterError &e) {
            QFAIL(qPrintable(e.text()));
        }
        if (group == QLatin1String("TTestOrder")) {
            DataSet ds;
            ds.open(db(), QStringLiteral("SELECT * FROM TTestOrder ORDER BY StyleCode"));
            ds.setFilter(text);
            QStringList codes;
            for (int i = 0; i < ds.rowCount(); ++i)
                codes << ds.valueAt(i, QStringLiteral("StyleCode")).toString();
            QCOMPARE(codes, kept);
        }
    }

    // Checks that OK is enabled only while every ticked number row holds complete numbers.
    void numberBoxTakesOnlyNumbers()
    {
        TDatrixForm form;
        form.buildRows(db(), QStringLiteral("TTestOrder"));
        const TDatrixForm::Row *r = rowOf(form, "Qty");
        auto *v1 = qobject_cast<QLineEdit *>(r->value1);
        auto *v2 = qobject_cast<QLineEdit *>(r->value2);
        QVERIFY(form.okButton()->isEnabled());
        r->check->setChecked(true);
        QVERIFY(!form.okButton()->isEnabled());   // "Qty = " is no condition
        // Characters that cannot continue a number are dropped as they are typed, so the text
        // stays "12".
        QTest::keyClicks(v1, QStringLiteral("12) Or (Qty"));
        QCOMPARE(v1->text(), QStringLiteral("12"));
        QVERIFY(form.okButton()->isEnabled());
        pick(r->op2, QStringLiteral("<"));
        // A second operator with no value disables OK again.
        QVERIFY(!form.okButton()->isEnabled());
        // A lone minus is not yet a number.
        QTest::keyClicks(v2, QStringLiteral("-"));
        QVERIFY(!form.okButton()->isEnabled());
        // "-.5" is accepted as a number and enables OK.
        QTest::keyClicks(v2, QStringLiteral(".5"));
        QVERIFY(form.okButton()->isEnabled());
        QCOMPARE(form.condition(), QStringLiteral("(Qty = 12 And Qty < -.5)"));
        v1->clear();
        QVERIFY(!form.okButton()->isEnabled());
        r->check->setChecked(false);   // an unticked row does not count
        QVERIFY(form.okButton()->isEnabled());
    }

    // Every bad reference setup must give an empty list, not a failure, and must leave TTestRefer
    // as it was.
    void referenceList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("codeField");
        QTest::addColumn<QString>("descField");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");

        const QStringList all{"甲方=C01", "乙方=C02", "丙方=C03"};
        QTest::newRow("whole table") << "TTestRefer" << "ReferCode" << "ReferName" << "" << all;
        // Table and column names match regardless of case.
        QTest::newRow("names in any case") << "ttestrefer" << "REFERCODE" << "refername" << "" << all;
        QTest::newRow("filter on another column")
            << "TTestRefer" << "ReferCode" << "ReferName" << "Kind = '1'" << QStringList{"甲方=C01", "乙方=C02"};
        QTest::newRow("filter on the shown columns")
            << "TTestRefer" << "ReferCode" << "ReferName" << "refercode like 'c0%' and ReferName <> '乙方'"
            << QStringList{"甲方=C01", "丙方=C03"};
        QTest::newRow("no table") << "" << "ReferCode" << "ReferName" << "" << QStringList();
        QTest::newRow("no columns") << "TTestRefer" << "" << "" << "" << QStringList();
        QTest::newRow("unknown table") << "TNoSuch" << "ReferCode" << "ReferName" << "" << QStringList();
        QTest::newRow("unknown column") << "TTestRefer" << "Code" << "ReferName" << "" << QStringList();
        QTest::newRow("statement in the table name")
            << "TTestRefer; DELETE FROM TTestRefer" << "ReferCode" << "ReferName" << "" << QStringList();
        QTest::newRow("statement in a column name")
            << "TTestRefer" << "ReferCode" << "ReferName FROM TTestRefer; DELETE FROM TTestRefer" << "" << QStringList();
        QTest::newRow("statement in the filter")
            << "TTestRefer" << "ReferCode" << "ReferName" << "1=1; DELETE FROM TTestRefer" << QStringList();
        // IN is outside the client filter grammar, so the list comes back empty.
        QTest::newRow("filter the client cannot read")
            << "TTestRefer" << "ReferCode" << "ReferName" << "ReferCode IN ('C01')" << QStringList();
        QTest::newRow("filter on an unknown column")
            << "TTestRefer" << "ReferCode" << "ReferName" << "Stopped = 0" << QStringList();
    }

    // Builds a one-item group from each setup and checks both value combos, then checks the
    // condition when entries exist.
    void referenceList()
    {
        QFETCH(QString, table);
        QFETCH(QString, codeField);
        QFETCH(QString, descField);
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);

        const QString group = QStringLiteral("TRefer");
        // Clears the previous data row's item, so each build sees exactly one row.
        db().exec(QStringLiteral("DELETE FROM TQueryItem WHERE GroupName = ?"), {group});
        addItem(QStringLiteral("R1"), group, QStringLiteral("CustomerCode"), QStringLiteral("客户"), QStringLiteral("5"),
                table, codeField, descField, filter);
        TDatrixForm form;
        form.buildRows(db(), group);
        QCOMPARE(form.rows().size(), size_t(1));
        const TDatrixForm::Row &r = form.rows().front();
        QCOMPARE(entries(r.value1), expected);
        QCOMPARE(entries(r.value2), expected);
        // Still three rows, including the cases that put a second statement into a name or the
        // filter.
        QCOMPARE(count(QStringLiteral("TTestRefer")), 3);
        if (!expected.isEmpty()) {
            r.check->setChecked(true);
            // The combo starts on its first entry and op1 on "=", so "甲方=C01" gives "(CustomerCode
            // = 'C01')".
            QCOMPARE(form.condition(), QStringLiteral("(CustomerCode = '%1')").arg(expected.front().section('=', 1)));
        }
    }
};

QTEST_MAIN(TstDatrixForm)
#include "tst_datrixform.moc"
