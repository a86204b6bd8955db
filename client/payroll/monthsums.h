#pragma once
// The month's attendance and piece-work sums per employee, as the payroll's
// data sources read them from TPrAtdDataSum and TPrMfrDataSum.
#include "db/database.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariant>

namespace qorvan::payroll {

// "YYYYMM" of a real month (year 1900–9999).
bool isValidYearMonth(const QString &month);
// The first day of the month; throws DbError "月份无效！" for a bad month.
QDate firstDayOfMonth(const QString &month);

// Where a day's work is counted. Holidays come first; then the rest days
// (ISO weekdays, 6 = Saturday, 7 = Sunday); every other day is ordinary.
enum class DayBucket { Normal, Saturday, Sunday, LegalHoliday, PublicHoliday };
// holidays: date → HolidayType ("0" legal, "1" public). A rest day other
// than Saturday or Sunday counts with the Sunday work. The rest days are the
// company parameter of restdays.h.
DayBucket dayBucket(const QDate &day, const QHash<QDate, QString> &holidays, const QSet<int> &restDays);
QHash<QDate, QString> monthHolidays(db::Database &db, const QString &month);

// One row of either sum table, by column name (ItemCode and YearMonth left
// out).
struct SumRow {
    QString employeeCode;
    QVariantHash values;
};

// The sum columns of TPrAtdDataSum, as summed from TAtdData.
const QStringList &atdSumColumns();
const QStringList &mfrSumColumns();

// The month's attendance rows summed per employee, ordered by code.
QList<SumRow> computeAtdSums(db::Database &db, const QString &month);
// The month's registered work (VMfrWork) per employee and day type, with
// the totals of the work class it was registered under and of that class's
// department. All from one GROUP BY; an employee who worked in two classes
// is counted under the one with the larger amount. Without restDays, the
// company's rest days.
QList<SumRow> computeMfrSums(db::Database &db, const QString &month);
QList<SumRow> computeMfrSums(db::Database &db, const QString &month, const QSet<int> &restDays);

// Replaces the month of TPrAtdDataSum / TPrMfrDataSum by rows, in one
// transaction.
void saveAtdSums(db::Database &db, const QString &month, const QList<SumRow> &rows);
void saveMfrSums(db::Database &db, const QString &month, const QList<SumRow> &rows);

} // namespace qorvan::payroll
