// Saving an employee roster month of 3,000 employees × 31 days: the first
// save (every row new) and a second one that changes a tenth of the days,
// against the bare prepared inserts of the same rows in one transaction.
// On a generated factory: its employees, a month after its rosters.
#include "windowbench.h"
#include "rosters.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

using namespace qorvan;

namespace {

const int kEmployees = 3000;
// on a factory: the January after its rosters, so no stored day is touched
QString kMonth = QStringLiteral("202612");
QDate kFirst(2026, 12, 1);
// the bare rows' item codes; on a factory a prefix its serial numbers lack
QString kItemPrefix;

void makeEmployees(db::Database &db)
{
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES (?, ?, ?)"));
    for (int i = 0; i < kEmployees; ++i) {
        q.addBindValue(QStringLiteral("E%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("员工%1").arg(i));
        q.addBindValue(QStringLiteral("W%1").arg(i % 8 + 1));
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    t.commit();
}

// The month's rows written with one prepared insert, nothing else.
void bareInserts(db::Database &db, const QList<attendance::RosterRow> &rows, int days)
{
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TAtdEmployeeArrange (ItemCode, ArrangeMonth, WorkClassCode, EmployeeCode,"
                             " ArrangeDate, ClassOrderCode) VALUES (?, ?, ?, ?, ?, ?)"));
    int n = 0;
    for (const attendance::RosterRow &r : rows)
        for (int d = 0; d < days; ++d) {
            q.bindValue(0, kItemPrefix + QString::number(++n));
            q.bindValue(1, kMonth);
            q.bindValue(2, r.workClass);
            q.bindValue(3, r.code);
            q.bindValue(4, kFirst.addDays(d).toString(Qt::ISODate));
            q.bindValue(5, r.days[size_t(d)]);
            if (!q.exec())
                throw db::DbError(q.lastError().text());
        }
    t.commit();
}

void clearMonth(db::Database &db) { db.exec(QStringLiteral("DELETE FROM TAtdEmployeeArrange WHERE ArrangeMonth = ?"), {kMonth}); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    db::Database &db = t.db();
    if (bench::onFactory()) {
        const QDate last = QDate::fromString(
            db.scalar(QStringLiteral("SELECT MAX(ArrangeDate) FROM TAtdEmployeeArrange")).toString().left(10), Qt::ISODate);
        kFirst = QDate(last.isValid() ? last.year() + 1 : QDate::currentDate().year() + 1, 1, 1);
        kMonth = kFirst.toString(QStringLiteral("yyyyMM"));
        kItemPrefix = QStringLiteral("BENCH-");
        clearMonth(db);   // what a broken run left
    } else {
        makeEmployees(db);
    }
    QList<attendance::RosterRow> rows = attendance::ListedEmployees(db, kMonth);
    for (int i = 0; i < rows.size(); ++i)
        for (int d = 0; d < 31; ++d)
            rows[i].days[size_t(d)] = (i + d) % 7 >= 5 ? QString() : (i % 8 == 5 ? QStringLiteral("B") : QStringLiteral("A"));

    double bare = 1e300, first = 1e300, second = 1e300;
    int inserted = 0, updated = 0;
    for (int round = 0; round < 3; ++round) {
        clearMonth(db);
        bare = std::min(bare, bench::bestMs(1, [&] { bareInserts(db, rows, 31); }));
        clearMonth(db);
        first = std::min(first, bench::bestMs(1, [&] { inserted = attendance::SaveEmployeeMonth(db, kMonth, rows).inserted; }));
        QList<attendance::RosterRow> changed = rows;
        for (int i = 0; i < changed.size(); ++i)
            changed[i].days[size_t((i * 3) % 31)] = changed[i].days[size_t((i * 3) % 31)].isEmpty() ? QStringLiteral("A") : QString();
        for (int i = 0; i < changed.size(); i += 1)
            for (int d = 0; d < 31; d += 10)
                changed[i].days[size_t(d)] = QStringLiteral("B");
        second = std::min(second, bench::bestMs(1, [&] { updated = attendance::SaveEmployeeMonth(db, kMonth, changed).updated; }));
    }
    clearMonth(db);   // the fixture is thrown away; a factory gets its month back empty
    bench::printRatio(QStringLiteral("saving a roster month of %1 employees × 31 days (all new)").arg(rows.size()), first, bare,
                      QStringLiteral("%1 rows inserted").arg(inserted));
    bench::printRatio(QStringLiteral("saving it again with some days changed"), second, bare,
                      QStringLiteral("%1 rows updated").arg(updated));
    return inserted == rows.size() * 31 && updated > 0 ? 0 : 1;
}
