/*
 * Loads the demo data once and checks that the stored month 202612 matches what the payroll code
 * computes now. The checks cover the attendance and piece-work sums (computeAtdSums and
 * computeMfrSums), the piece-work item F06 (quantity × price in VMfrWork) and every F01–F50 of
 * TPrPayroll after a fresh computePayroll run. The last slot opens the payroll window and both sum
 * windows on the month, checks their rows, headers and printed report, and saves screenshots. All
 * slots share one FormFixture database, so the data each slot writes stays for the slots after it.
 */
#include "currentuser.h"
#include "db/dataset.h"
#include "db/query.h"
#include "dbgrid.h"
#include "payrollforms.h"
#include "sumforms.h"
#include "db/schema.h"
#include "formfixture.h"
#include "monthsums.h"
#include "payrollrun.h"

#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include "print/reportprinter.h"

#include <QDir>
#include <QtTest>
#include <cmath>

using namespace qorvan;
using namespace qorvan::payroll;

namespace {

// The demo month as YYYYMM text; it is both the YearMonth filter of every read and the month
// handed to the compute functions.
const QString kMonth = QStringLiteral("202612");

// Two NULLs match, and a NULL never matches a value. Otherwise both sides are read as numbers and
// match when they differ by less than half a cent: 12.344 and 12.348 differ by 0.004 and match,
// while 12.34 and 12.35 differ by 0.01 and do not.
bool sameFigure(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return std::abs(a.toDouble() - b.toDouble()) < 0.005;
}

// Every row of a table's month by employee, every column as read.
QHash<QString, QVariantHash> monthRows(db::Database &db, const QString &table)
{
    QHash<QString, QVariantHash> rows;
    db::Query q(db);
    // Only the month is bound; the table name is pasted into the SQL text, so callers pass fixed
    // table names.
    q.exec(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE YearMonth = ?"), {kMonth});
    while (q.next()) {
        QVariantHash r;
        for (int i = 0; i < q.columnCount(); ++i)
            r.insert(q.columnName(i).toLower(), q.value(i));
        // Rows are keyed by EmployeeCode, and a second row for the same code replaces the first,
        // so the hash size counts distinct employees.
        rows.insert(q.value(QStringLiteral("EmployeeCode")).toString(), r);
    }
    return rows;
}

} // namespace

// The demo month as stored is what the code computes from the demo's
// punches, piece work, base salaries and formulas.
class TestPayrollDemo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        fx.start();
        // The demo is loaded once for the whole case, not once per test, so every slot reads the
        // same data.
        db::schema::loadDemo(fx.db());
    }
    void cleanupTestCase() { fx.stop(); }

    void sumsAreTheMonthsComputation_data();
    void sumsAreTheMonthsComputation();
    void pieceWorkItemIsQuantityTimesPrice();
    void payrollIsTheComputation();
    void windowsShowTheMonth();

private:
    qorvan::test::FormFixture fx;
};

void TestPayrollDemo::sumsAreTheMonthsComputation_data()
{
    // One row per stored sum table; the test picks the compute function and the column list from
    // the table's name.
    QTest::addColumn<QString>("table");
    QTest::newRow("attendance") << "TPrAtdDataSum";
    QTest::newRow("piece work") << "TPrMfrDataSum";
}

void TestPayrollDemo::sumsAreTheMonthsComputation()
{
    QFETCH(QString, table);
    const bool atd = table == QLatin1String("TPrAtdDataSum");
    const QList<SumRow> computed = atd ? computeAtdSums(fx.db(), kMonth) : computeMfrSums(fx.db(), kMonth);
    const QHash<QString, QVariantHash> stored = monthRows(fx.db(), table);
    // More than ten rows keeps an empty demo or an empty computation from passing the comparison
    // below without checking anything.
    QVERIFY(computed.size() > 10);
    // Equal sizes plus every computed code found in the stored hash means both sides hold the same
    // set of employees.
    QCOMPARE(stored.size(), computed.size());
    for (const SumRow &r : computed) {
        QVERIFY2(stored.contains(r.employeeCode), qPrintable(r.employeeCode));
        const QVariantHash &s = stored[r.employeeCode];
        for (const QString &c : atd ? atdSumColumns() : mfrSumColumns()) {
            const QVariant want = r.values.value(c), got = s.value(c.toLower());
            // WorkClassCode is text, and sameFigure would read two codes as 0 and call them equal,
            // so it is compared as a string.
            const bool same = c == QLatin1String("WorkClassCode") ? want.toString() == got.toString() : sameFigure(want, got);
            QVERIFY2(same, qPrintable(r.employeeCode + " " + c + ": " + got.toString() + " not " + want.toString()));
        }
    }
}

void TestPayrollDemo::pieceWorkItemIsQuantityTimesPrice()
{
    // F06 计件金额 sums TotalAmount: Σ quantity × price of December's registrations
    const QHash<QString, QVariantHash> payroll = monthRows(fx.db(), QStringLiteral("TPrPayroll"));
    db::Query q(fx.db());
    // A half-open range from the 1st of December up to the 1st of January takes every registration
    // time on the 31st and none from January.
    q.exec(QStringLiteral("SELECT EmployeeCode, SUM(Qty * UnitPrice) FROM VMfrWork WHERE RegisterDate >= ? AND RegisterDate < ?"
                          " GROUP BY EmployeeCode"),
           {QDate(2026, 12, 1), QDate(2027, 1, 1)});
    int workers = 0;
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!payroll.contains(code))
            continue;   // a leaver's work
        ++workers;
        QVERIFY2(sameFigure(payroll[code].value(QStringLiteral("f06")), q.value(1)), qPrintable(code));
    }
    // At least six employees matched, so the loop cannot pass with almost no rows compared.
    QVERIFY(workers > 5);
}

void TestPayrollDemo::payrollIsTheComputation()
{
    const QHash<QString, QVariantHash> before = monthRows(fx.db(), QStringLiteral("TPrPayroll"));
    // The demo month holds exactly one payroll row per employee in service.
    QCOMPARE(before.size(), fx.rows(QStringLiteral("TEmployee")));
    PayrollRun run;
    run.month = kMonth;
    run.selection.all = true;
    const PayrollResult res = computePayroll(fx.db(), run);
    // A recomputation adds no rows, because every selected employee already has one for the month.
    QCOMPARE(res.appended, 0);
    const QHash<QString, QVariantHash> after = monthRows(fx.db(), QStringLiteral("TPrPayroll"));
    QCOMPARE(after.size(), before.size());
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        for (int i = 1; i <= 50; ++i) {
            // Builds the field name with two zero-padded digits, so i = 5 gives "f05" and i = 50
            // gives "f50"; the keys are lower case, as monthRows stored them.
            const QString f = QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY2(sameFigure(it.value().value(f), after[it.key()].value(f)), qPrintable(it.key() + " " + f));
        }
    // the net pay of a month-paid employee is there and positive
    QVERIFY(fx.db().scalar(QStringLiteral("SELECT MIN(F40) FROM TPrPayroll WHERE YearMonth = ?"), {kMonth}).toDouble() > 0);
}

void TestPayrollDemo::windowsShowTheMonth()
{
    fx.db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin) VALUES ('paydemo', 'paydemo', 1)"));
    // The payroll window is opened only after an admin user is loaded as the current user.
    LoadCurrentUser(QStringLiteral("paydemo"), true);
    TPrPayrollForm w;
    w.resize(1300, 700);
    w.show();
    w.Edit_YearMonth->setText(kMonth);
    w.query();
    QCOMPARE(w.QueryPayroll->rowCount(), fx.rows(QStringLiteral("TEmployee")));
    // the item columns carry the items' names; unused ones are not shown
    const auto *model = w.DBGrid->view()->model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c)
        titles << model->headerData(c, Qt::Horizontal).toString();
    QVERIFY2(titles.contains(QStringLiteral("实发金额")), qPrintable(titles.join(',')));
    // F45 is not among the headers, so an unused item does not even appear under its field name.
    QVERIFY(!titles.contains(QStringLiteral("F45")));
    // Two fixed columns plus one column for each item with Used = 1.
    QCOMPARE(titles.size(), 2 + fx.rows(QStringLiteral("TPrItem"), QStringLiteral("Used = 1")));
    qorvan::test::shot(&w, QStringLiteral("payroll-demo"));
    // the printed payroll: every row shown, on landscape pages
    const Report report = w.report();
    // The report's first section prints exactly as many rows as the grid shows.
    QCOMPARE(report.sections.value(0).rows.size(), w.QueryPayroll->rowCount());
    QCOMPARE(report.orientation, QPageLayout::Landscape);
    // A PDF is written only when QORVAN_SHOTS names a directory, so a run without it still checks
    // the report but writes no file.
    const QString shots = qEnvironmentVariable("QORVAN_SHOTS");
    if (!shots.isEmpty())
        QVERIFY(PrintReportToPdf(report, QDir(shots).filePath(QStringLiteral("payroll-demo.pdf"))));

    TPrMfrDataSumForm m;
    m.resize(1200, 600);
    m.show();
    m.Edit_YearMonth->setText(kMonth);
    m.query();
    QCOMPARE(m.QueryStored->rowCount(), m.QueryComputed->rowCount());
    qorvan::test::shot(&m, QStringLiteral("mfrsums-demo"));
    // Switches to the second tab so that the next screenshot shows the stored rows rather than the
    // computed ones.
    m.PageControl->setCurrentIndex(1);
    qorvan::test::shot(&m, QStringLiteral("mfrsums-demo-stored"));

    TPrAtdDataSumForm a;
    a.resize(1200, 600);
    a.show();
    a.Edit_YearMonth->setText(kMonth);
    a.query();
    QCOMPARE(a.QueryStored->rowCount(), a.QueryComputed->rowCount());
    qorvan::test::shot(&a, QStringLiteral("atdsums-demo"));
}

QTEST_MAIN(TestPayrollDemo)
#include "tst_payrolldemo.moc"
