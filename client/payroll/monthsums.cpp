/*
 * Builds each employee's monthly attendance and piece-work sums and writes them to TPrAtdDataSum
 * and TPrMfrDataSum. Every entry point first checks the "YYYYMM" month through firstDayOfMonth,
 * then queries the half-open range from the month's first day to the next month's first day.
 * computeAtdSums sums TAtdData directly. computeMfrSums sorts each date into a DayBucket using the
 * holidays from TAtdHoliday and the rest days, then sums VMfrWork per employee and work class. The
 * save functions delete the month and insert the rows again in one transaction, with ItemCodes
 * taken from a reserved serial block.
 */
#include "monthsums.h"
#include "db/procedures.h"
#include "db/query.h"
#include "restdays.h"

#include <QMap>
#include <cmath>

namespace qorvan::payroll {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

double round4(double v)
{
    // Rounds to four decimals, e.g. 12.34567 → 123456.7 → 123457 → 12.3457.
    return std::round(v * 10000.0) / 10000.0;
}

void replaceMonth(db::Database &db, const QString &table, const QStringList &columns, const QString &month,
                  const QList<SumRow> &rows)
{
    // Called only for its check: a bad month throws DbError before anything is deleted.
    firstDayOfMonth(month);
    db::Transaction t(db);
    // The delete and all inserts run under t, which is committed only after the last insert.
    db.exec(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE YearMonth = ?"), {month});
    if (!rows.isEmpty()) {
        // Reserves one serial per row in a single call; next++ hands them out in order, e.g. three
        // rows from a block starting at 100 get 100, 101, 102.
        qint64 next = db::takeSerialBlock(db, table + QStringLiteral("ItemCode"), int(rows.size()));
        // Three fixed placeholders plus one per column, so the 17 attendance columns give 20.
        const QString sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (ItemCode, YearMonth, EmployeeCode, ")
            + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ?")
            + QStringLiteral(", ?").repeated(int(columns.size())) + QStringLiteral(")");
        for (const SumRow &r : rows) {
            QVariantList binds{QString::number(next++), month, r.employeeCode};
            for (const QString &c : columns) {
                const QVariant v = r.values.value(c);
                // a sum column is never empty; a text column may be
                binds << (v.isNull() && c != QLatin1String("WorkClassCode") && c != QLatin1String("EmployeeName") ? QVariant(0) : v);
            }
            db.exec(sql, binds);
        }
    }
    t.commit();
}

} // namespace

bool isValidYearMonth(const QString &month)
{
    if (month.size() != 6)
        return false;
    for (const QChar c : month)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    // Six digits cap the year at 9999; e.g. "202413" fails on m = 13 and "189912" fails on the
    // year.
    const int year = month.left(4).toInt(), m = month.mid(4).toInt();
    return year >= 1900 && m >= 1 && m <= 12;
}

QDate firstDayOfMonth(const QString &month)
{
    if (!isValidYearMonth(month))
        throw db::DbError(u8("月份无效！"));
    return QDate(month.left(4).toInt(), month.mid(4).toInt(), 1);
}

DayBucket dayBucket(const QDate &day, const QHash<QDate, QString> &holidays, const QSet<int> &restDays)
{
    // A holiday outranks a rest day. HolidayType "1" (after trimming) is public; any other value,
    // including "0" or empty, is legal.
    const auto h = holidays.constFind(day);
    if (h != holidays.constEnd())
        return h.value().trimmed() == QLatin1String("1") ? DayBucket::PublicHoliday : DayBucket::LegalHoliday;
    const int wd = day.dayOfWeek();
    // dayOfWeek is ISO 1–7. Any rest day other than 6 goes to Sunday, e.g. a Friday rest day (5)
    // counts as Sunday.
    if (!restDays.contains(wd))
        return DayBucket::Normal;
    return wd == 6 ? DayBucket::Saturday : DayBucket::Sunday;
}

QHash<QDate, QString> monthHolidays(db::Database &db, const QString &month)
{
    const QDate first = firstDayOfMonth(month);
    QHash<QDate, QString> out;
    db::Query q(db);
    q.exec(QStringLiteral("SELECT Holiday, HolidayType FROM TAtdHoliday WHERE Holiday >= ? AND Holiday < ?"),
           {first, first.addMonths(1)});
    while (q.next()) {
        const QVariant v = q.value(0);
        // The driver may return the column as a date or a datetime, so both are reduced to a date;
        // NULL or invalid values are skipped.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (d.isValid())
            out.insert(d, q.value(1).toString());
    }
    return out;
}

const QStringList &atdSumColumns()
{
    static const QStringList c = {
        QStringLiteral("TotalWorkTime"),    QStringLiteral("NormalWorkTime"),       QStringLiteral("TotalOverTime"),
        QStringLiteral("NormalOverTime"),   QStringLiteral("SaturdayOverTime"),     QStringLiteral("SundayOverTime"),
        QStringLiteral("LegalHolidayOverTime"), QStringLiteral("PublicHolidayOverTime"), QStringLiteral("PrivateLeaveTime"),
        QStringLiteral("PublicLeaveTime"),  QStringLiteral("BeLateTime"),           QStringLiteral("BeLateCount"),
        QStringLiteral("LeaveEarlyTime"),   QStringLiteral("LeaveEarlyCount"),      QStringLiteral("AbsentTime"),
        QStringLiteral("AbsentCount"),      QStringLiteral("AttendDays")};
    return c;
}

const QStringList &mfrSumColumns()
{
    static const QStringList c = {
        QStringLiteral("WorkClassCode"),   QStringLiteral("TotalAmount"),        QStringLiteral("NormalAmount"),
        QStringLiteral("SaturdayAmount"),  QStringLiteral("SundayAmount"),       QStringLiteral("LegalHolidayAmount"),
        QStringLiteral("PublicHolidayAmount"), QStringLiteral("WorkClassAmount"), QStringLiteral("DepartmentAmount")};
    return c;
}

QList<SumRow> computeAtdSums(db::Database &db, const QString &month)
{
    const QDate first = firstDayOfMonth(month);
    QStringList sums;
    for (const QString &c : atdSumColumns())
        // the daily table spells the Sunday column SunDayOverTime
        sums << QStringLiteral("SUM(%1)").arg(c == QLatin1String("SundayOverTime") ? QStringLiteral("SunDayOverTime") : c);
    db::Query q(db);
    q.exec(QStringLiteral("SELECT EmployeeCode, ") + sums.join(QStringLiteral(", "))
               + QStringLiteral(" FROM TAtdData WHERE AtdDate >= ? AND AtdDate < ? GROUP BY EmployeeCode ORDER BY EmployeeCode"),
           {first, first.addMonths(1)});
    QList<SumRow> out;
    while (q.next()) {
        SumRow r{q.value(0).toString(), {}};
        for (int i = 0; i < atdSumColumns().size(); ++i) {
            const QVariant v = q.value(i + 1);
            // Values are read by position, column i + 1 for atdSumColumns()[i]. A NULL sum, where
            // every row was NULL, becomes 0.0.
            r.values.insert(atdSumColumns()[i], v.isNull() ? QVariant(0.0) : QVariant(v.toDouble()));
        }
        out << r;
    }
    return out;
}

QList<SumRow> computeMfrSums(db::Database &db, const QString &month)
{
    // Reads the company's rest days on every call; pass restDays directly when computing many
    // months.
    return computeMfrSums(db, month, ReadRestDays(db));
}

QList<SumRow> computeMfrSums(db::Database &db, const QString &month, const QSet<int> &restDays)
{
    const QDate first = firstDayOfMonth(month), next = first.addMonths(1);
    const QHash<QDate, QString> holidays = monthHolidays(db, month);
    // One pass over the month, grouped as finely as the answer needs: by
    // employee and class, each rest-day and holiday type summed over its
    // dates, bound; the ordinary days are what is left of the total. Grouping
    // by day instead forms a group per employee and working day.
    QVariantList binds;
    QString sums;
    QList<DayBucket> summed;
    // Walks the buckets Saturday through PublicHoliday. Each bucket's dates in this month become
    // placeholders, and a bucket with no dates adds no column, so summed records which bucket each
    // extra result column belongs to.
    for (int bucket = int(DayBucket::Saturday); bucket <= int(DayBucket::PublicHoliday); ++bucket) {
        QStringList marks;
        for (QDate d = first; d < next; d = d.addDays(1))
            if (int(dayBucket(d, holidays, restDays)) == bucket) {
                marks << QStringLiteral("?");
                binds << d;
            }
        if (marks.isEmpty())
            continue;
        // in floating point: exact numeric sums of several parts cost PostgreSQL
        // more than the month's scan; the total stays exact
        sums += QStringLiteral(", SUM(CASE WHEN RegisterDate IN (") + marks.join(QStringLiteral(", "))
            + QStringLiteral(") THEN Qty * CAST(UnitPrice AS DOUBLE PRECISION) ELSE 0 END)");
        summed << DayBucket(bucket);
    }
    // The range binds come last because the WHERE placeholders follow the SELECT's CASE
    // placeholders in the statement.
    binds << first << next;

    struct Employee {
        // Indexed by the DayBucket value 0–4.
        double buckets[5] = {0, 0, 0, 0, 0};
        QMap<QString, double> byClass;   // work class → amount
    };
    QMap<QString, Employee> employees;     // ordered by code
    QHash<QString, double> classTotal, departmentTotal;
    db::Query q(db);
    q.exec(QStringLiteral("SELECT EmployeeCode, WorkClassCode, SUM(Qty * UnitPrice)") + sums
               + QStringLiteral(" FROM VMfrWork WHERE RegisterDate >= ? AND RegisterDate < ? GROUP BY EmployeeCode, WorkClassCode"),
           binds);
    while (q.next()) {
        const QString cls = q.value(1).toString();
        const double amount = q.value(2).toDouble();
        Employee &e = employees[q.value(0).toString()];
        // Normal work is the remainder of the exact total, e.g. amount 100 with Saturday 30 and
        // Sunday 20 leaves Normal 50. The floating-point parts may leave a tiny residue, which
        // round4 removes later.
        double rest = amount;
        for (int i = 0; i < summed.size(); ++i) {
            const double part = q.value(3 + i).toDouble();
            e.buckets[int(summed[i])] += part;
            rest -= part;
        }
        e.buckets[int(DayBucket::Normal)] += rest;
        // byClass holds this employee's share of the class, while classTotal accumulates the class
        // over all employees.
        e.byClass[cls] += amount;
        classTotal[cls] += amount;
    }
    // the department is that of the class the work was registered under, as
    // VMfrWork joins it; a class unknown to TWorkClass has none
    QHash<QString, QString> classDepartment;
    q.exec(QStringLiteral("SELECT WorkClassCode, DepartmentCode FROM TWorkClass"));
    while (q.next())
        classDepartment.insert(q.value(0).toString(), q.value(1).toString());
    // A class missing from TWorkClass maps to an empty department code, so all such classes pool
    // under that one key.
    for (auto c = classTotal.cbegin(); c != classTotal.cend(); ++c)
        departmentTotal[classDepartment.value(c.key())] += c.value();

    QList<SumRow> out;
    for (auto it = employees.cbegin(); it != employees.cend(); ++it) {
        const Employee &e = it.value();
        QString cls;
        // Picks the class with the largest amount. On a tie the strict > keeps the first class in
        // QMap key order, e.g. A 50 and B 50 give A.
        double best = -1;
        for (auto c = e.byClass.cbegin(); c != e.byClass.cend(); ++c)
            if (c.value() > best) {
                best = c.value();
                cls = c.key();
            }
        // Because Normal is the remainder, this equals the employee's summed amount up to
        // floating-point error.
        const double total = e.buckets[0] + e.buckets[1] + e.buckets[2] + e.buckets[3] + e.buckets[4];
        SumRow r{it.key(), {}};
        // An empty class is stored as NULL, which replaceMonth writes as NULL rather than 0.
        r.values.insert(QStringLiteral("WorkClassCode"), cls.isEmpty() ? QVariant() : QVariant(cls));
        r.values.insert(QStringLiteral("TotalAmount"), round4(total));
        r.values.insert(QStringLiteral("NormalAmount"), round4(e.buckets[int(DayBucket::Normal)]));
        r.values.insert(QStringLiteral("SaturdayAmount"), round4(e.buckets[int(DayBucket::Saturday)]));
        r.values.insert(QStringLiteral("SundayAmount"), round4(e.buckets[int(DayBucket::Sunday)]));
        r.values.insert(QStringLiteral("LegalHolidayAmount"), round4(e.buckets[int(DayBucket::LegalHoliday)]));
        r.values.insert(QStringLiteral("PublicHolidayAmount"), round4(e.buckets[int(DayBucket::PublicHoliday)]));
        // These are the totals of the whole class and of its department across all employees, not
        // this employee's share.
        r.values.insert(QStringLiteral("WorkClassAmount"), round4(classTotal.value(cls)));
        r.values.insert(QStringLiteral("DepartmentAmount"), round4(departmentTotal.value(classDepartment.value(cls))));
        out << r;
    }
    return out;
}

void saveAtdSums(db::Database &db, const QString &month, const QList<SumRow> &rows)
{
    // Column order follows atdSumColumns(), and the insert statement and its binds both use that
    // order.
    replaceMonth(db, QStringLiteral("TPrAtdDataSum"), atdSumColumns(), month, rows);
}

void saveMfrSums(db::Database &db, const QString &month, const QList<SumRow> &rows)
{
    replaceMonth(db, QStringLiteral("TPrMfrDataSum"), mfrSumColumns(), month, rows);
}

} // namespace qorvan::payroll
