#pragma once
// Posting punches into daily attendance rows and computing those rows.
// The rules live in pure functions over plain values (ComputeDay and its
// helpers); the database functions only load their inputs and write their
// outputs, so that computing a month from preloaded data and
// computing one row with its own queries cannot differ.
#include "db/database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QList>
#include <QStringList>
#include <QTime>
#include <array>
#include <functional>
#include <optional>

namespace qorvan::db {
class DataSet;
}

namespace qorvan::attendance {

// ---- shifts -------------------------------------------------------------

struct ShiftPeriod {
    QTime in, out;                 // scheduled start and end
    QTime inBegin, inEnd;          // clock-in window, both ends inclusive
    QTime outBegin, outEnd;        // clock-out window
    bool inAttended = false, outAttended = false;
};
struct Shift {
    QString code;
    std::array<ShiftPeriod, 4> periods;
};
using Shifts = QHash<QString, Shift>;
Shifts LoadShifts(db::Database &db);

// ---- the day row ----------------------------------------------------------

// Slot k (0..7): period k/2 + 1, clock-in when k is even.
constexpr int kSlots = 8;
QString SlotColumn(int slot);        // AtdTime1In … AtdTime4Out
QString SlotTypeColumn(int slot);    // AtdTime1InType …

struct AtdTotals {
    int beLateTime = 0, beLateCount = 0;
    int leaveEarlyTime = 0, leaveEarlyCount = 0;
    double privateLeaveTime = 0, publicLeaveTime = 0;
    double absentTime = 0;
    int absentCount = 0;
    double totalWorkTime = 0, normalWorkTime = 0;
    double totalOverTime = 0, normalOverTime = 0;
    double saturdayOverTime = 0, sunDayOverTime = 0;
    double legalHolidayOverTime = 0, publicHolidayOverTime = 0;
    double attendDays = 0;
    bool operator==(const AtdTotals &) const = default;
};
// The computed columns in table order, and their values.
const QStringList &TotalColumns();
QVariantList TotalValues(const AtdTotals &t);
AtdTotals TotalsFrom(const QVariantList &values);   // in the order of TotalColumns

struct AtdDay {
    QString itemCode;                  // empty until stored
    QString employee, workClass;
    QDate date;
    std::array<QDateTime, kSlots> times;   // null: empty slot
    std::array<QString, kSlots> types;
    AtdTotals totals;
};

// ---- the rules ------------------------------------------------------------

// A time of day on a date (UTC, so that no clock change falls between two).
QDateTime OnDay(const QDate &day, const QTime &time);
// Whole minutes between two instants, halves to even.
int MinutesBetween(const QDateTime &a, const QDateTime &b);
// Minutes cut down to whole half hours, as hours.
double MinutesToHours(int minutes);

// A leave (type "0" private, "1" public) or an overtime plan line.
struct TimeSpan {
    QDateTime begin, end;
    QString type;
};
bool IsOnLeaveAt(const QList<TimeSpan> &leaves, const QDateTime &t);
int LeaveMinutesInPeriod(const QList<TimeSpan> &leaves, const QString &type, const QDateTime &start, const QDateTime &end);
int PlannedOvertimeMinutes(const QList<TimeSpan> &plans, const QDateTime &in, const QDateTime &out);

// Everything the computation of one row reads besides the row.
struct DayContext {
    const Shift *shift = nullptr;      // null: no shift that day (rest day)
    QString holidayType;               // "0" legal, "1" public, empty: none
    QList<TimeSpan> leaves;            // the employee's, ordered by begin, end, key
    QList<TimeSpan> plans;
    // ISO weekdays the factory rests (company parameter); a rest day other
    // than Saturday counts with Sunday
    QSet<int> restDays{6, 7};
};
AtdTotals ComputeDay(const AtdDay &day, const DayContext &cx);

// ---- database ---------------------------------------------------------------

// Asked after each step; answering false stops the run, which then writes
// nothing.
using RunProgress = std::function<bool(int done, int total)>;

struct RunResult {
    int punches = 0;          // read
    int placed = 0;           // put into a slot
    int inserted = 0;         // day rows
    int updated = 0;
    int computed = 0;
    bool stopped = false;
    QStringList errors;       // one list, shown at the end
};

// Posts the punches of [from, to): every punch of an employee's day that has
// a shift is placed afresh, so a range can be posted again after a roster is
// corrected; placed punches are marked Posted, the others stay unposted.
// One transaction.
RunResult PostPunches(db::Database &db, const QDate &from, const QDate &to, const RunProgress &progress = {});

// Computes every day row of [from, to) for the employees given (all that
// PGetEmployee lists for the month of from when empty), first adding a row
// for each of their rostered working days that has none. Preloads rosters,
// shifts, holidays, leave and plans with one query each. One transaction.
RunResult ComputeRange(db::Database &db, const QDate &from, const QDate &to, const QStringList &employees = {},
                       const RunProgress &progress = {});

// Both in one transaction: what the day rows are after posting, then
// computing the range.
RunResult PostAndCompute(db::Database &db, const QDate &from, const QDate &to, const RunProgress &progress = {});

// One row with its own queries: roster, shift, holiday, leave, plans. False,
// with a line in errors and the totals zeroed, when the day has no roster.
bool CalcAttendanceDay(db::Database &db, AtdDay &day, QStringList &errors);
// The current record of a data set over TAtdData: computes it and posts the
// computed columns into the data set (not to the database).
bool CalcAttendanceDay(db::Database &db, db::DataSet &rows, QStringList &errors);

// The stored rows of [from, to), by employee and date.
QList<AtdDay> LoadAtdDays(db::Database &db, const QDate &from, const QDate &to, const QString &employee = {});

} // namespace qorvan::attendance
