/*
 * Checks the Filter parser and evaluator against a four-row fixture, and checks the likeMatch
 * helper on its own. Filter::parse takes the text and kFields, whose order fixes which row value
 * each field name reads. matches then receives a pointer to one row's values in that same order.
 * The matches rows list which 1-based rows pass, and the malformed rows expect a FilterError whose
 * text contains a given fragment. deepButAllowed reuses matches to show that the nesting limit
 * lies exactly between the accepted and the refused depths.
 */
#include "filter.h"

#include <QDate>
#include <QtTest>

using namespace qorvan::db;

// Rows of a small fixture: Code, Name, Qty, Stopped, BillDate, Remark
static const QStringList kFields = {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Qty"),
                                    QStringLiteral("Stopped"), QStringLiteral("BillDate"), QStringLiteral("Remark")};

static QList<QVariantList> fixture()
{
    // These typed null QVariants make row 1's Remark and row 4's BillDate null while keeping their
    // types. Row 3's Remark is an empty string instead, which Is Null must not match.
    const QVariant nullText(QMetaType::fromType<QString>());
    const QVariant nullDate(QMetaType::fromType<QDate>());
    // The rows are built for edge cases. 'a02' differs from 'A01' only by case. The names hold a
    // quote, '_' and '%'. Qty covers zero and a negative value, and Stopped is 0 or 1.
    return {
        {QStringLiteral("A01"), QStringLiteral("红色 T恤"), 10.0, 0, QDate(2026, 1, 5), nullText},
        {QStringLiteral("a02"), QStringLiteral("Blue's shirt"), 25.5, 1, QDate(2026, 2, 10), QStringLiteral("急")},
        {QStringLiteral("B10"), QStringLiteral("裤子_短"), 0.0, 0, QDate(2025, 12, 31), QStringLiteral("")},
        {QStringLiteral("C%1"), QStringLiteral("100%棉"), -3.0, 1, nullDate, QStringLiteral("note")},
    };
}

class TstFilter : public QObject {
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");   // 1-based numbers of matching rows
        QTest::newRow("equal") << "Code = 'A01'" << "1";
        // '=' compares case-sensitively, while Like ignores case, as the Like rows below show.
        QTest::newRow("equal is case sensitive") << "Code = 'a01'" << "";
        QTest::newRow("not equal") << "Code <> 'A01'" << "2 3 4";
        QTest::newRow("bang equal") << "Code != 'A01'" << "2 3 4";
        QTest::newRow("greater") << "Qty > 10" << "2";
        QTest::newRow("and") << "Qty >= 10 And Stopped = 0" << "1";
        // False compares as 0 here. Stopped is 0 in rows 1 and 3, and Qty is -3 in row 4, giving 1
        // 3 4.
        QTest::newRow("or with false") << "Qty < 0 Or Stopped = False" << "1 3 4";
        QTest::newRow("true") << "Stopped = True" << "2 4";
        QTest::newRow("like suffix, Chinese") << "Name Like '%T恤'" << "1";
        QTest::newRow("like ignores case") << "Code Like 'a%'" << "1 2";
        QTest::newRow("not like") << "Code Not Like 'a%'" << "3 4";
        // '_0_' needs exactly three characters with 0 in the middle. A01 and a02 match, B10 has 1
        // there, and 'C%1' has '%' there.
        QTest::newRow("underscore") << "Code Like '_0_'" << "1 2";
        // A doubled quote inside a literal stands for one quote, so '%''%' finds the apostrophe in
        // row 2.
        QTest::newRow("like a quote") << "Name Like '%''%'" << "2";
        QTest::newRow("doubled quote") << "Name = 'Blue''s shirt'" << "2";
        // Dates are written as ISO text. Row 4's null date matches neither this row nor the
        // "before" row.
        QTest::newRow("date from") << "BillDate >= '2026-01-01'" << "1 2";
        QTest::newRow("date before") << "BillDate < '2026-01-01'" << "3";
        QTest::newRow("date range") << "BillDate >= '2026-01-01' and BillDate <= '2026-01-31'" << "1";
        QTest::newRow("parentheses and not") << "(Qty > 0 Or Qty < 0) And Not (Stopped = 1)" << "1";
        QTest::newRow("is null") << "Remark Is Null" << "1";
        QTest::newRow("is not null") << "Remark Is Not Null" << "2 3 4";
        QTest::newRow("bracketed name") << "[Code] = 'B10'" << "3";
        QTest::newRow("field case ignored") << "qty = 25.5" << "2";
        QTest::newRow("negative number") << "Qty = -3" << "4";
        QTest::newRow("number against text") << "Code = 10" << "";
        // Row 1's null Remark fails '<>' as well, so a null matches neither '=' nor '<>'.
        QTest::newRow("null never equals") << "Remark <> 'x'" << "2 3 4";
        // Empty text parses to a filter that passes every row.
        QTest::newRow("empty text") << "" << "1 2 3 4";
        // Read as Code = 'A01' Or (Code = 'a02' And Stopped = 0); row 2 fails the And because its
        // Stopped is 1.
        QTest::newRow("and binds tighter") << "Code = 'A01' Or Code = 'a02' And Stopped = 0" << "1";
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(QString, rows);
        const Filter f = Filter::parse(text, kFields);
        QStringList got;
        const auto data = fixture();
        for (int i = 0; i < data.size(); ++i) {
            // Each row is copied into a contiguous vector, because matches takes a raw pointer to
            // values laid out in kFields order.
            const std::vector<QVariant> row(data[i].begin(), data[i].end());
            if (f.matches(row.data()))
                got.append(QString::number(i + 1));
        }
        QCOMPARE(got.join(QLatin1Char(' ')), rows);
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("no value") << "Code =" << "条件不完整";
        QTest::newRow("open quote") << "Code = 'abc" << "引号没有结束";
        QTest::newRow("open paren") << "(Code = 'A01'" << "缺少“)”";
        QTest::newRow("unknown field") << "Nope = 1" << "字段“Nope”不存在";
        QTest::newRow("trailing junk") << "Code = 'A01' Junk" << "多余的内容";
        QTest::newRow("like a field") << "Code Like Name" << "LIKE 后面应为文字";
        QTest::newRow("bad operator") << "Code ~ 1" << "无法识别的字符";
        QTest::newRow("leading and") << "And Code = 1" << "缺少字段或数值";
        QTest::newRow("is without null") << "Code Is 1" << "IS 后面应为 NULL";
        QTest::newRow("no operator") << "Code 'x'" << "应为比较运算符";
        // The semicolon is an unknown character, so the whole text is refused.
        QTest::newRow("sql injection stays text") << "Code = 1; DROP TABLE TSysUser" << "无法识别的字符";
        // pasted texts deep enough to run the stack out are refused
        QTest::newRow("19,400 parentheses") << "Qty=1 Or " + QString(19400, u'(') << "嵌套太深";
        QTest::newRow("47,900 NOTs") << QStringLiteral("Not ").repeated(47900) + "Qty=1" << "嵌套太深";
        // 201 levels is one more than the 200 that deepButAllowed accepts.
        QTest::newRow("one level too deep") << QString(201, u'(') + "Qty=1" + QString(201, u')') << "嵌套太深";
        // Each '(Not ' opens a parenthesis and a NOT, so 101 of them nest 202 levels if each
        // counts as one.
        QTest::newRow("deep mix") << QStringLiteral("(Not ").repeated(101) + "Qty=1" + QString(101, u')') << "嵌套太深";
    }

    // The deepest accepted nesting still parses, evaluates and is freed, and
    // a long flat list does not count as nesting.
    void deepButAllowed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("rows");
        // Qty=10 holds only in row 1, so wrapping it in 200 parentheses still yields "1".
        QTest::newRow("200 parentheses") << QString(200, u'(') + "Qty=10" + QString(200, u')') << "1";
        QTest::newRow("200 NOTs") << QStringLiteral("Not ").repeated(200) + "Qty=10" << "1";
        // An odd number of Nots inverts the result, so rows 2 to 4 match instead.
        QTest::newRow("199 NOTs") << QStringLiteral("Not ").repeated(199) + "Qty=10" << "2 3 4";
        QStringList many;
        for (int i = 0; i < 20000; ++i)
            many << QStringLiteral("(Qty = %1)").arg(i + 1000);
        // The terms sit side by side rather than nested. Values from 1000 upward match no row, and
        // only the final (Qty = 0) matches row 3.
        QTest::newRow("20,000 ORs") << many.join(QStringLiteral(" Or ")) + " Or (Qty = 0)" << "3";
    }
    void deepButAllowed()
    {
        // The _data columns repeat those of matches_data, so the QFETCH calls in matches read this
        // test's rows.
        matches();
    }

    void malformed()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        try {
            Filter::parse(text, kFields);
            // Reached only when parse returns; the test passes only through the catch.
            QFAIL("a malformed filter was accepted");
        } catch (const FilterError &e) {
            // Only a fragment of the message is required.
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
    }

    void likeMatcher_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("match");
        QTest::newRow("exact") << "abc" << "abc" << true;
        QTest::newRow("percent empty") << "" << "%" << true;
        QTest::newRow("inner percent") << "abcbc" << "a%bc" << true;
        QTest::newRow("many percents") << "aXbYc" << "%a%b%c%" << true;
        QTest::newRow("too short") << "ab" << "a_c" << false;
        QTest::newRow("trailing chars") << "abcd" << "abc" << false;
        // '%' must take exactly one 'a' for 'aab' to line up, so the matcher has to retry other
        // lengths for '%'.
        QTest::newRow("backtrack") << "aaab" << "%aab" << true;
        // '%' can reach the c, but the trailing x is left unmatched, so the result is false.
        QTest::newRow("no match after star") << "abcx" << "a%c" << false;
    }

    void likeMatcher()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QFETCH(bool, match);
        QCOMPARE(likeMatch(text, pattern), match);
    }
};

QTEST_GUILESS_MAIN(TstFilter)
#include "tst_filter.moc"
