// A payroll month: the monthly piece-work sums over 3 million registered
// rows against the bare GROUP BY of the same month, and computing the
// payroll of 5,000 employees × 50 items against writing its rows with one
// prepared insert.
#include "windowbench.h"
#include "monthsums.h"
#include "payrollrun.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

using namespace qorvan;

namespace {

// Changing this alone is not enough: makeWork spreads tickets with a literal i % 5000, and the
// final check compares the employee groups with this count.
const int kEmployees = 5000;
// registered rows; QORVAN_BENCH_ROWS sets fewer for a quick look or a profile
const qint64 kRows = qEnvironmentVariableIsSet("QORVAN_BENCH_ROWS") ? qEnvironmentVariable("QORVAN_BENCH_ROWS").toLongLong() : 3000000;
// This month matches the December 2026 dates makeWork writes and the month start set in main; on a
// factory both are replaced by the factory's last month.
const QString kMonth = QStringLiteral("202612");

// Zero-pads to five digits, so 42 gives "E00042". The SQL in makeWork builds the same form, so
// tickets name existing employees.
QString code(int i)
{
    return QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0'));
}

void makeEmployees(db::Database &db)
{
    // All 5,000 employees, the classes, the holiday and the base salaries are committed together.
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    // Prepared once and bound per row; the four addBindValue calls must follow the column order.
    q.prepare(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode, HasTempPutupCard) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < kEmployees; ++i) {
        q.addBindValue(code(i));
        q.addBindValue(QStringLiteral("员工%1").arg(i));
        // This gives twenty classes W0 to W19; employee 42 falls in W2. That matches the classes
        // inserted below and the (i % 5000) % 20 in makeWork.
        q.addBindValue(QStringLiteral("W%1").arg(i % 20));
        // Every third employee has the card, which the i % 5 == 2 formulas in makeItems read
        // through E.HasTempPutupCard.
        q.addBindValue(i % 3 == 0 ? 1 : 0);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    for (int w = 0; w < 20; ++w)
        db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES (?, ?, ?)"),
                {QStringLiteral("W%1").arg(w), QStringLiteral("班组%1").arg(w), QStringLiteral("D%1").arg(w % 4)});
    // This puts one holiday, 25 December, inside the measured month.
    db.exec(QStringLiteral("INSERT INTO TAtdHoliday (Holiday, HolidayName, HolidayType) VALUES (?, 'h', '0')"),
            {QDateTime(QDate(2026, 12, 25), QTime(0, 0))});
    // Every employee gets 3000, read by F01, which makeItems marks as the base-salary item.
    db.exec(QStringLiteral("INSERT INTO TPrBaseSalary (EmployeeCode, F01) SELECT EmployeeCode, 3000 FROM TEmployee"));
    t.commit();
}

// kRows tickets of December, spread over the employees and days.
void makeWork(db::Database &db)
{
    // Date arithmetic, padding and casts are spelled differently per engine; every engine other
    // than PostgreSQL gets SQLite's date() and substr() forms.
    const bool pg = db.engine() == db::Engine::PostgreSQL;
    // The tickets cycle over 31 days: i = 40 lands on 2026-12-10.
    const QString day = pg ? QStringLiteral("DATE '2026-12-01' + (i % 31)")
                           : QStringLiteral("date('2026-12-01', '+' || (i % 31) || ' days')");
    const QString text = pg ? QStringLiteral("CAST(i AS VARCHAR)") : QStringLiteral("CAST(i AS TEXT)");
    // The SQLite form keeps the last five characters: i = 42 gives '0000042', then '00042'.
    const QString emp = pg ? QStringLiteral("'E' || LPAD(CAST(i % 5000 AS VARCHAR), 5, '0')")
                           : QStringLiteral("'E' || substr('00000' || (i % 5000), -5, 5)");
    db::Transaction t(db);
    // The recursive CTE counts i from 1 to kRows, one ticket each. The quantity runs 1 to 20 and
    // the price 0.35 to 0.65.
    db.exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, ReceiveQty, UnitPrice, EmployeeCode,"
                           " WorkClassCode, RegisterDate) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " SELECT ") + text + QStringLiteral(", ") + text + QStringLiteral(", '001', 1 + i % 20, 0.35 + (i % 7) * 0.05, ")
                + emp + QStringLiteral(", 'W' || CAST((i % 5000) % 20 AS VARCHAR(3)), ") + day + QStringLiteral(" FROM n"),
            {kRows});
    t.commit();
    // This runs only on PostgreSQL, so its planner has statistics for the fresh rows before the
    // timing.
    if (pg)
        db.exec(QStringLiteral("ANALYZE"));
}

// The month read once and grouped by keys: by employee, the least any split
// of it needs; by employee and class, the rows the sums are made of (a
// class's total and each employee's class come from them). The sums must
// add up to the same total.
int bareGroupBy(db::Database &db, const QDate &month, const QString &keys, double &total)
{
    QSqlQuery q(db.sql());
    // Rows are read once in order, so the driver need not keep them for scrolling back.
    q.setForwardOnly(true);
    // The keys go into both SELECT and GROUP BY, and the sum is always the last column, so
    // record().count() - 1 finds it for one key or two.
    q.prepare(QStringLiteral("SELECT ") + keys
              + QStringLiteral(", SUM(Qty * UnitPrice) FROM VMfrWork WHERE RegisterDate >= ? AND RegisterDate < ? GROUP BY ") + keys);
    // This is the half-open range from the first of the month up to the first of the next.
    q.addBindValue(month);
    q.addBindValue(month.addMonths(1));
    if (!q.exec())
        throw db::DbError(q.lastError().text());
    int n = 0;
    double sum = 0;
    while (q.next()) {
        sum += q.value(q.record().count() - 1).toDouble();
        ++n;
    }
    total = sum;
    // A month whose sum is zero or less reports no groups, so the count check in main fails on an
    // empty month.
    return sum > 0 ? n : 0;
}

// Fifty used items: a base salary, nine data sources, forty formulas in
// eight grades that read the items before them.
void makeItems(db::Database &db)
{
    // S1 and S9 both read TotalAmount.
    db.exec(QStringLiteral("INSERT INTO TPrDataSource (ItemCode, ItemName, TableName, FieldName) VALUES"
                           " ('S1', 'a', 'TPrMfrDataSum', 'TotalAmount'), ('S2', 'b', 'TPrMfrDataSum', 'NormalAmount'),"
                           " ('S3', 'c', 'TPrMfrDataSum', 'SaturdayAmount'), ('S4', 'd', 'TPrMfrDataSum', 'SundayAmount'),"
                           " ('S5', 'e', 'TPrMfrDataSum', 'LegalHolidayAmount'), ('S6', 'f', 'TPrMfrDataSum', 'WorkClassAmount'),"
                           " ('S7', 'g', 'TPrMfrDataSum', 'DepartmentAmount'), ('S8', 'h', 'TPrMfrDataSum', 'PublicHolidayAmount'),"
                           " ('S9', 'i', 'TPrMfrDataSum', 'TotalAmount')"));
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '3' WHERE ItemCode = 'F01'"));
    // F02 to F10 map to S1 to S9: i = 2 gives F02 reading S1.
    for (int i = 2; i <= 10; ++i)
        db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = ? WHERE ItemCode = ?"),
                {QStringLiteral("S%1").arg(i - 1), QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'))});
    // F11 to F50 get CountGrade (i - 11) / 5 + 1, five items per grade for grades 1 to 8. Every
    // formula reads only lower-numbered items, some within its own grade. For example, i = 20
    // reads F19 in grade 2, and i = 21 divides F11 by F05.
    for (int i = 11; i <= 50; ++i) {
        const auto f = [](int k) { return QStringLiteral("F%1").arg(k, 2, 10, QLatin1Char('0')); };
        const QString e = i % 5 == 0   ? QStringLiteral("ROUND(IIF(%1 > 3000, (%1 - 3000) * 0.1, 0), 2)").arg(f(i - 1))
                          : i % 5 == 1 ? QStringLiteral("ROUND(%1 / %2 * 8, 2)").arg(f(i - 10), f(2 + i % 9))
                          : i % 5 == 2 ? QStringLiteral("MAX(%1, %2) + IIF(E.HasTempPutupCard = 1, 30, 0)").arg(f(i - 1), f(1))
                          : i % 5 == 3 ? QStringLiteral("%1 + %2 - %3").arg(f(i - 2), f(i - 1), f(i - 5))
                                       : QStringLiteral("ROUND(%1 * 1.5, 1)").arg(f(i - 3));
        db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '2', CountGrade = ?, Expression = ? WHERE ItemCode = ?"),
                {(i - 11) / 5 + 1, e, f(i)});
    }
}

// The month's rows with one prepared insert, nothing else.
void bareInserts(db::Database &db, int employees, const QString &month)
{
    // A single transaction over all employees, like the computed run it is compared with.
    db::Transaction t(db);
    QStringList cols, marks;
    // Fifty columns F01 to F50 with one placeholder each. Positions 0 to 2 bind the keys and 3 to
    // 52 the items.
    for (int i = 1; i <= 50; ++i) {
        cols << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TPrPayroll (ItemCode, EmployeeCode, YearMonth, ") + cols.join(',')
              + QStringLiteral(") VALUES (?, ?, ?, ") + marks.join(',') + QStringLiteral(")"));
    for (int e = 0; e < employees; ++e) {
        q.bindValue(0, QString::number(e + 1));
        q.bindValue(1, code(e));
        q.bindValue(2, month);
        for (int i = 0; i < 50; ++i)
            q.bindValue(3 + i, 100.0 + i + e % 13);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    db::Database &db = t.db();
    // building 3 million rows may outlast the client's guard on a busy machine
    if (db.engine() == db::Engine::PostgreSQL)
        db.exec(QStringLiteral("SET statement_timeout = 0"));
    // These are defaults for the own fixture; a factory overrides all four.
    int employeeCount = kEmployees;
    qint64 rows = kRows;
    QString month = kMonth;
    QDate monthStart(2026, 12, 1);
    if (bench::onFactory()) {
        // the factory's last month; what the payroll needs besides is added
        // in a transaction rolled back at the end
        monthStart = db.scalar(QStringLiteral("SELECT MAX(RegisterDate) FROM TMfrPieceWork")).toDate();
        monthStart = QDate(monthStart.year(), monthStart.month(), 1);
        month = monthStart.toString(QStringLiteral("yyyyMM"));
        employeeCount = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TEmployee")).toInt();
        rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMfrPieceWork")).toLongLong();
        // Everything written from here on a factory (base salaries, saved sums, items, payroll
        // rows) stays in this transaction and is rolled back at the end.
        db.begin();
        db.exec(QStringLiteral("INSERT INTO TPrBaseSalary (EmployeeCode, F01) SELECT EmployeeCode, 3000 FROM TEmployee"));
    } else {
        makeEmployees(db);
        makeWork(db);
    }

    // Each round keeps the minimum, so the starting values only have to exceed any real time.
    double bare = 1e300, bareByClass = 1e300, ours = 1e300;
    int groups = 0, classGroups = 0, sums = 0;
    double bareTotal = 0, classTotal = 0, sumsTotal = 0;
    for (int round = 0; round < 3; ++round) {
        bare = std::min(bare, bench::bestMs(1, [&] { groups = bareGroupBy(db, monthStart, QStringLiteral("EmployeeCode"), bareTotal); }));
        bareByClass = std::min(bareByClass, bench::bestMs(1, [&] {
            classGroups = bareGroupBy(db, monthStart, QStringLiteral("EmployeeCode, WorkClassCode"), classTotal);
        }));
        ours = std::min(ours, bench::bestMs(1, [&] {
            // sumsTotal is reset each round, so the check below sees the last round's sums.
            const QList<payroll::SumRow> sumRows = payroll::computeMfrSums(db, month);
            sums = int(sumRows.size());
            sumsTotal = 0;
            for (const payroll::SumRow &r : sumRows)
                sumsTotal += r.values.value(QStringLiteral("TotalAmount")).toDouble();
        }));
    }
    // The tolerance grows with the staff: 5,000 employees allow a difference of 50.
    if (std::abs(sumsTotal - bareTotal) > 0.01 * employeeCount) {
        qWarning("piece-work sums add up to %f, the month to %f", sumsTotal, bareTotal);
        return 1;
    }
    bench::printRatio(QStringLiteral("piece-work sums of a month over %1 registered rows, against its employee × class GROUP BY").arg(rows),
                      ours, bareByClass, QStringLiteral("%1 employees, split by day type, class and department").arg(sums));
    bench::printRatio(QStringLiteral("the same against the employee GROUP BY"), ours, bare,
                      QStringLiteral("%1 groups by employee, %2 by employee and class").arg(groups).arg(classGroups));
    // Saved once, outside the measured rounds, before the payroll items are set up and computed.
    payroll::saveMfrSums(db, month, payroll::computeMfrSums(db, month));

    makeItems(db);
    payroll::PayrollRun run;
    run.month = month;
    run.selection.all = true;
    double write = 1e300, compute = 1e300;
    int employees = 0;
    for (int round = 0; round < 3; ++round) {
        // Emptied before each side, so both the bare inserts and the computation write into an
        // empty table.
        db.exec(QStringLiteral("DELETE FROM TPrPayroll"));
        write = std::min(write, bench::bestMs(1, [&] { bareInserts(db, employeeCount, month); }));
        db.exec(QStringLiteral("DELETE FROM TPrPayroll"));
        compute = std::min(compute, bench::bestMs(1, [&] { employees = payroll::computePayroll(db, run).employees; }));
    }
    bench::printRatio(QStringLiteral("computing a payroll month of %1 employees × 50 items").arg(employeeCount), compute, write,
                      QStringLiteral("%1 employees, 40 formulas each, %2 s").arg(employees).arg(compute / 1000.0, 0, 'f', 2));
    // On a factory this undoes everything since the begin above, leaving its data as it was.
    if (bench::onFactory())
        db.rollback();
    // on a factory an employee may have had no tickets that month
    return groups == sums && (bench::onFactory() || groups == kEmployees) && employees == employeeCount ? 0 : 1;
}
