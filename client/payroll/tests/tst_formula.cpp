/*
 * Tests Formula parsing and evaluation, explainFormula and the item code checks. Each evaluation
 * case runs two ways, by a name callback through evaluate() and over a row of numbered slots
 * through overRow(), and both must agree, warnings included. Refused formulas must throw
 * FormulaError with a 1-based character position that also opens its text. Other cases fix the
 * limits on nesting and length, division by zero giving 0 with a warning, and NULL following SQL
 * rules.
 */
#include "formula.h"

#include <QtTest>
#include <cmath>

using namespace qorvan::payroll;

namespace {

// Values of the payroll row and the employee used by every case.
double sample(const QString &name)
{
    // Unlisted names read as 0. F03 is the zero divisor and F05 the negative value used by ABS,
    // MAX and IIF.
    static const QHash<QString, double> v = {{"F01", 2600}, {"F02", 26}, {"F03", 0},  {"F04", 12.5},
                                             {"F05", -3},   {"F10", 7},  {"HasTempPutupCard", 1}, {"IsMarried", 0}};
    return v.value(name, 0.0);
}

// The same formula evaluated over a row: every name it reads gets a slot
// holding value(name), except those in unbound, which read as NULL.
std::optional<double> overRow(Formula &f, const std::function<double(const QString &)> &value, QStringList *warnings,
                              const QStringList &unbound = {})
{
    // Slot i + 1 holds names[i], so a name maps to indexOf(name) + 1; a name not in the list would
    // land on slot 0, whose sentinel would show up as a far-off result. Names in unbound get -1
    // and read as NULL.
    const QStringList names = f.items() + f.columns();
    std::vector<double> row(size_t(names.size()) + 1, -1e9);   // one slot more that nothing may read
    for (int i = 0; i < names.size(); ++i)
        row[size_t(i) + 1] = value(names[i]);
    f.bindSlots([&](const QString &name) { return unbound.contains(name) ? -1 : int(names.indexOf(name)) + 1; });
    return f.evaluateRow(row.data(), warnings);
}

} // namespace

class TestFormula : public QObject {
    Q_OBJECT
private slots:
    void evaluates_data();
    void evaluates();
    void refuses_data();
    void refuses();
    void divisionByZeroGivesZeroWithWarning_data();
    void divisionByZeroGivesZeroWithWarning();
    void nestingHasALimit();
    void lengthHasALimit();
    void itemsAndColumnsRead();
    void knownItemsNarrowTheCodes();
    void explains_data();
    void explains();
    void itemCodes_data();
    void itemCodes();
    void nullFollowsSql_data();
    void nullFollowsSql();
};

void TestFormula::evaluates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("number") << "42" << 42.0;
    QTest::newRow("decimal") << "0.25" << 0.25;
    QTest::newRow("leading point") << ".5 * 4" << 2.0;
    QTest::newRow("item") << "F01" << 2600.0;
    QTest::newRow("lower-case item") << "f02" << 26.0;
    QTest::newRow("payroll alias") << "P.F02 + 1" << 27.0;
    QTest::newRow("precedence") << "1 + 2 * 3" << 7.0;
    QTest::newRow("left to right") << "10 - 4 - 3" << 3.0;
    QTest::newRow("division left to right") << "100 / 10 / 5" << 2.0;
    QTest::newRow("parentheses") << "(1 + 2) * 3" << 9.0;
    QTest::newRow("unary minus binds tighter") << "-2 * 3" << -6.0;
    QTest::newRow("double minus") << "5 - -2" << 7.0;
    QTest::newRow("unary plus") << "+F02" << 26.0;
    QTest::newRow("day rate") << "ROUND(F01 / F02, 2)" << 100.0;
    // Rounding is half away from zero on the decimal as written: 2.675 and 1.005, which doubles
    // hold just below the half, still round up, and -1.005 gives -1.01.
    QTest::newRow("round half away from zero") << "ROUND(2.675, 2)" << 2.68;
    QTest::newRow("round negative half") << "ROUND(-2.5)" << -3.0;
    QTest::newRow("round to tens") << "ROUND(1234, -1)" << 1230.0;
    QTest::newRow("round what prints as a half") << "ROUND(1.005, 2)" << 1.01;
    QTest::newRow("round a negative that prints as a half") << "ROUND(-1.005, 2)" << -1.01;
    QTest::newRow("round a large amount") << "ROUND(123456789.125, 2)" << 123456789.13;
    QTest::newRow("abs") << "ABS(F05)" << 3.0;
    QTest::newRow("min of three") << "MIN(F01, F02, F10)" << 7.0;
    QTest::newRow("max of two") << "MAX(F05, 0)" << 0.0;
    QTest::newRow("equal true") << "F02 = 26" << 1.0;
    QTest::newRow("equal false") << "F02 = 25" << 0.0;
    QTest::newRow("not equal") << "F02 <> 26" << 0.0;
    QTest::newRow("not equal bang") << "F02 != 25" << 1.0;
    QTest::newRow("less") << "F04 < 12.5" << 0.0;
    QTest::newRow("less or equal") << "F04 <= 12.5" << 1.0;
    QTest::newRow("greater") << "F04 > 12" << 1.0;
    QTest::newRow("greater or equal") << "F04 >= 13" << 0.0;
    QTest::newRow("comparison below sums") << "1 + 1 = 2" << 1.0;
    // 0.1 + 0.2 is not exactly 0.3 as doubles, yet the comparison yields 1.
    QTest::newRow("decimal equality") << "0.1 + 0.2 = 0.3" << 1.0;
    QTest::newRow("iif then") << "IIF(F02 >= 26, 100, 0)" << 100.0;
    QTest::newRow("iif else") << "IIF(F02 > 26, 100, 0)" << 0.0;
    // F05 is -3, and any nonzero condition takes the first branch.
    QTest::newRow("iif nonzero is true") << "IIF(F05, 1, 2)" << 1.0;
    QTest::newRow("employee flag") << "IIF(E.HasTempPutupCard = 1, 30, 0)" << 30.0;
    QTest::newRow("employee column without alias") << "IsMarried * 50" << 0.0;
    // 2600 <= 3000 takes the first band: 2600 * 0.03 = 78.
    QTest::newRow("tax bands") << "ROUND(IIF(F01 <= 3000, F01 * 0.03, IIF(F01 <= 12000, F01 * 0.1 - 210, 0)), 2)" << 78.0;
    QTest::newRow("spaces and line breaks") << "  F01\n+\tF02 " << 2626.0;
    QTest::newRow("functions ignore case") << "round(abs(-1.26), 1)" << 1.3;
    // F50 is a valid code that sample does not list, so it reads 0 and the sum is 1.
    QTest::newRow("unused item is 0") << "F50 + 1" << 1.0;
}

void TestFormula::evaluates()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    Formula f = Formula::parse(text);
    QStringList warnings;
    // Both routes must land within 1e-9 of the expectation without warnings; a NULL over the row
    // fails the check.
    const double got = f.evaluate(sample, &warnings);
    QVERIFY2(std::abs(got - expected) < 1e-9, qPrintable(QString::number(got, 'g', 17)));
    QVERIFY(warnings.isEmpty());
    const std::optional<double> row = overRow(f, sample, &warnings);
    QVERIFY2(row && std::abs(*row - expected) < 1e-9, qPrintable(row ? QString::number(*row, 'g', 17) : QStringLiteral("NULL")));
    QVERIFY(warnings.isEmpty());
}

void TestFormula::refuses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("fragment");
    // Positions are 1-based and may point one past the end: "F01 +" has 5 characters and fails at
    // 6, three spaces fail at 4, "(F01 + 2" at 9. Otherwise they mark the offending token, such as
    // F51 at 7 or the second operator at 7.
    QTest::newRow("empty") << "" << 1 << "公式为空";
    QTest::newRow("blank") << "   " << 4 << "公式为空";
    QTest::newRow("dangling operator") << "F01 +" << 6 << "公式不完整";
    QTest::newRow("two operators") << "F01 * / 2" << 7 << "“/”";
    QTest::newRow("missing right parenthesis") << "(F01 + 2" << 9 << "右括号";
    QTest::newRow("extra right parenthesis") << "F01)" << 4 << "多余";
    QTest::newRow("unknown item above range") << "F01 + F51" << 7 << "未知的工资项目“F51”";
    QTest::newRow("unknown item zero") << "F00" << 1 << "未知的工资项目";
    QTest::newRow("unknown item long") << "F001" << 1 << "未知的工资项目";
    QTest::newRow("column off the list") << "E.BankNo + 1" << 1 << "E.BankNo";
    QTest::newRow("plain word") << "Salary" << 1 << "Salary";
    QTest::newRow("item with employee alias") << "E.F01" << 1 << "E.F01";
    QTest::newRow("sql keyword") << "F01; DROP TABLE TPrItem" << 4 << "“;”";
    QTest::newRow("sql select") << "(SELECT 1)" << 2 << "SELECT";
    QTest::newRow("string literal") << "IIF(F01 = 'x', 1, 0)" << 11 << "“'”";
    QTest::newRow("unknown function") << "SQRT(F01)" << 1 << "未知的函数“SQRT”";
    QTest::newRow("iif too few") << "IIF(F01, 1)" << 1 << "IIF 要 3 个参数，这里有 2 个";
    QTest::newRow("abs too many") << "ABS(1, 2)" << 1 << "ABS";
    QTest::newRow("min one argument") << "MIN(F01)" << 1 << "至少 2 个";
    QTest::newRow("round no argument") << "ROUND()" << 1 << "1 到 2 个";
    QTest::newRow("chained comparison") << "1 < 2 < 3" << 7 << "比较不能连写";
    QTest::newRow("lone bang") << "F01 ! 2" << 5 << "“!”";
    QTest::newRow("full-width digit") << "F01 + １" << 7 << "无法识别的字符";
    QTest::newRow("two dots") << "1.2.3" << 4 << "多余";
    QTest::newRow("comma outside call") << "1, 2" << 2 << "多余";
}

void TestFormula::refuses()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(QString, fragment);
    try {
        Formula::parse(text);
        QFAIL("accepted");
    } catch (const FormulaError &e) {
        // The position is checked directly and through the text, whose prefix must name the same
        // position.
        QCOMPARE(e.position(), position);
        QVERIFY2(e.message().contains(fragment), qPrintable(e.message()));
        QVERIFY(e.text().startsWith(QStringLiteral("公式第 %1 个字符处").arg(position)));
    }
}

void TestFormula::divisionByZeroGivesZeroWithWarning_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("warnings");
    // Each division by zero yields 0 and one warning per division actually evaluated: "5 / 0 + 1"
    // gives 0 + 1 = 1, two divisions give two warnings, and a division in the IIF branch not taken
    // gives none.
    QTest::newRow("by a zero item") << "F01 / F03" << 0.0 << 1;
    QTest::newRow("by a literal zero") << "5 / 0 + 1" << 1.0 << 1;
    QTest::newRow("zero by zero") << "F03 / F03" << 0.0 << 1;
    QTest::newRow("by an expression") << "1 / (F02 - 26)" << 0.0 << 1;
    QTest::newRow("twice") << "1 / F03 + 2 / F03" << 0.0 << 2;
    QTest::newRow("in the branch not taken") << "IIF(F03 = 0, 0, F01 / F03)" << 0.0 << 0;
    // MAX(0, 1) = 1 keeps the divisor nonzero, so 2600 / 1 with no warning.
    QTest::newRow("guarded by max") << "F01 / MAX(F03, 1)" << 2600.0 << 0;
}

void TestFormula::divisionByZeroGivesZeroWithWarning()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QFETCH(int, warnings);
    QStringList got, overARow;
    Formula f = Formula::parse(text);
    QCOMPARE(f.evaluate(sample, &got), expected);
    QCOMPARE(got.size(), warnings);
    for (const QString &w : got)
        QVERIFY2(w.contains(QStringLiteral("除数为零")), qPrintable(w));
    // The row route must give the same value and the same warnings in the same order.
    QCOMPARE(overRow(f, sample, &overARow), std::optional<double>(expected));
    QCOMPARE(overARow, got);
}

void TestFormula::nestingHasALimit()
{
    // 100 levels are fine, 101 are refused before the stack is at risk
    const QString ok = QString(100, QLatin1Char('(')) + QStringLiteral("1") + QString(100, QLatin1Char(')'));
    // 100 parentheses still evaluate to 1; 101 levels, and 120 unary minuses, are refused.
    QCOMPARE(Formula::parse(ok).evaluate(sample), 1.0);
    const QString deep = QString(101, QLatin1Char('(')) + QStringLiteral("1") + QString(101, QLatin1Char(')'));
    QVERIFY_THROWS_EXCEPTION(FormulaError, Formula::parse(deep));
    const QString minuses = QString(120, QLatin1Char('-')) + QStringLiteral("1");
    QVERIFY_THROWS_EXCEPTION(FormulaError, Formula::parse(minuses));
    const QString calls = QStringLiteral("ABS(").repeated(40) + QStringLiteral("1") + QString(40, QLatin1Char(')'));
    QCOMPARE(Formula::parse(calls).evaluate(sample), 1.0);
    // signs and parentheses count alike: 51 of each is too deep
    const QString mixed = QStringLiteral("-(").repeated(51) + QStringLiteral("1") + QString(51, QLatin1Char(')'));
    try {
        Formula::parse(mixed);
        QFAIL("accepted");
    } catch (const FormulaError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("嵌套")), qPrintable(e.message()));
    }
    // Fifty of each make 100 levels, the most allowed.
    const QString fine = QStringLiteral("-(").repeated(50) + QStringLiteral("1") + QString(50, QLatin1Char(')'));
    QCOMPARE(Formula::parse(fine).evaluate(sample), 1.0);
}

void TestFormula::lengthHasALimit()
{
    // the column holds 255 characters: that much is read, more is refused
    QString longest = QStringLiteral("F01");
    // The loop stops when one more "+F02" would pass 255: 3 + 4 * 63 = 255 characters, so the
    // formula is F01 plus 63 F02 terms, worth 2600 + 26 * 63 = 4238.
    while (longest.size() + 4 <= 255)
        longest += QStringLiteral("+F02");
    QVERIFY(longest.size() <= 255);
    QCOMPARE(Formula::parse(longest).evaluate(sample), 2600.0 + 26.0 * ((longest.size() - 3) / 4));
    try {
        Formula::parse(longest + QStringLiteral("+F02+F02"));
        QFAIL("accepted");
    } catch (const FormulaError &e) {
        // Eight more characters make 263, and the error points at 256, the first character past
        // the limit.
        QCOMPARE(e.position(), 256);
        QVERIFY(e.message().contains(QStringLiteral("太长")));
    }
    QVERIFY_THROWS_EXCEPTION(FormulaError, Formula::parse(QString(100000, QLatin1Char('1'))));
}

void TestFormula::itemsAndColumnsRead()
{
    // items() gives each code once, upper-cased, in first-seen order: f02, P.F01, F10, the second
    // F02 not repeated. columns() gives IsMarried once for both E.IsMarried and ismarried.
    const Formula f = Formula::parse(QStringLiteral("f02 + P.F01 * F02 + IIF(E.IsMarried = 1, ismarried, F10)"));
    QCOMPARE(f.items(), QStringList({"F02", "F01", "F10"}));
    QCOMPARE(f.columns(), QStringList({"IsMarried"}));
}

void TestFormula::knownItemsNarrowTheCodes()
{
    const QStringList known = {"F01", "F02"};
    // With a known list only its codes parse: F03, valid otherwise, is refused at position 7.
    QCOMPARE(Formula::parse(QStringLiteral("F01 + F02"), known).evaluate(sample), 2626.0);
    try {
        Formula::parse(QStringLiteral("F01 + F03"), known);
        QFAIL("accepted");
    } catch (const FormulaError &e) {
        QCOMPARE(e.position(), 7);
    }
}

void TestFormula::explains_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Whole item codes in any case become their names and all other text stays as written. The
    // name put in for F04 is not scanned again, so its F01 stays, and codes inside longer words
    // such as F011 or XF01 are left alone. Unnamed codes stay, and the text need not parse.
    QTest::newRow("two items") << "F01*F02" << "计件工资*出勤天数";
    QTest::newRow("spacing kept") << "ROUND( F01 / 26 , 2)" << "ROUND( 计件工资 / 26 , 2)";
    QTest::newRow("name that is its own code") << "F03 + F03" << "F03 + F03";
    QTest::newRow("name holding another code") << "F04 + F01" << "F01加班 + 计件工资";
    QTest::newRow("longer word untouched") << "F011 + XF01" << "F011 + XF01";
    QTest::newRow("alias") << "P.F02" << "P.出勤天数";
    QTest::newRow("unnamed code stays") << "F09" << "F09";
    QTest::newRow("lower case") << "f01" << "计件工资";
    QTest::newRow("not a formula") << "'F01' ; F02" << "'计件工资' ; 出勤天数";
}

void TestFormula::explains()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QHash<QString, QString> names = {{"F01", "计件工资"}, {"F02", "出勤天数"}, {"F03", "F03"}, {"F04", "F01加班"}};
    QCOMPARE(explainFormula(text, names), expected);
}

void TestFormula::itemCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("valid");
    // Valid codes are an upper-case F and two ASCII digits from 01 to 50; allItemCodes must agree
    // with isItemCode on each case.
    QTest::newRow("first") << "F01" << true;
    QTest::newRow("last") << "F50" << true;
    QTest::newRow("zero") << "F00" << false;
    QTest::newRow("above") << "F51" << false;
    QTest::newRow("lower case") << "f01" << false;
    QTest::newRow("short") << "F1" << false;
    QTest::newRow("letter") << "F0A" << false;
    QTest::newRow("arabic-indic digit") << QString::fromUtf8("F0\u0661") << false;
}

void TestFormula::itemCodes()
{
    QFETCH(QString, code);
    QFETCH(bool, valid);
    QCOMPARE(isItemCode(code), valid);
    QCOMPARE(allItemCodes().contains(code), valid);
}


// F09 is NULL (NaN), F01 is 2: SQL's rules, the same on both engines.
void TestFormula::nullFollowsSql_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");   // "NULL" or the number
    // With F09 NULL, sums, products, divisions and ROUND stay NULL; a comparison with NULL is
    // unknown, so IIF takes its else branch and the bare comparison is NULL; MAX and MIN skip NULL
    // and are NULL only when every argument is.
    QTest::newRow("sum") << "F01 + F09" << "NULL";
    QTest::newRow("product") << "F09 * 0" << "NULL";
    QTest::newRow("divided by NULL") << "F01 / F09" << "NULL";
    QTest::newRow("NULL divided by zero") << "F09 / 0" << "NULL";
    QTest::newRow("ROUND") << "ROUND(F09, 2)" << "NULL";
    QTest::newRow("comparison is unknown: else") << "IIF(F09 > 1, 10, 20)" << "20";
    QTest::newRow("not equal is unknown too") << "IIF(F09 <> 1, 10, 20)" << "20";
    QTest::newRow("comparison as a value") << "F09 = F09" << "NULL";
    QTest::newRow("MAX skips NULL") << "MAX(F09, F01)" << "2";
    QTest::newRow("MIN skips NULL") << "MIN(F01, F09, 5)" << "2";
    QTest::newRow("all NULL") << "MAX(F09, F09)" << "NULL";
    QTest::newRow("branch not taken") << "IIF(F01 > 1, 7, F09)" << "7";
}

void TestFormula::nullFollowsSql()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    Formula f = Formula::parse(text);
    const auto value = [](const QString &name) { return name == QLatin1String("F09") ? std::nan("") : 2.0; };
    QStringList warnings;
    // F09 NULL by its value, over a row by its value, and over a row unbound
    const std::optional<double> results[] = {f.evaluateNullable(value, &warnings), overRow(f, value, &warnings),
                                             overRow(f, [](const QString &) { return 2.0; }, &warnings, {QStringLiteral("F09")})};
    // Each route must give an empty optional for NULL or exactly the expected number.
    for (const std::optional<double> &got : results) {
        if (expected == QLatin1String("NULL"))
            QVERIFY2(!got, qPrintable(QString::number(got.value_or(0))));
        else
            QVERIFY2(got && *got == expected.toDouble(), qPrintable(got ? QString::number(*got) : QStringLiteral("NULL")));
    }
    // No route may warn, not even for F09 / 0, where a NULL dividend gives NULL instead of the
    // zero-divisor warning.
    QVERIFY(warnings.isEmpty());
}
// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestFormula)
#include "tst_formula.moc"
