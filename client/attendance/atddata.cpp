/*
 * Turns raw attendance punches into one row per employee and day, then computes each day's totals
 * from the rostered shift, holidays, rest days, leaves and overtime plans. RangeWork loads the day
 * rows, shifts and roster of a half-open date range into memory. Its post step places punches into
 * the shift's clock windows, compute fills totals through ComputeDay, and write inserts new rows
 * and updates changed ones. PostPunches, ComputeRange and PostAndCompute run these steps inside
 * one transaction and commit only after write; a progress callback that returns false stops the
 * run before write and leaves the transaction uncommitted. CalcAttendanceDay computes a single day
 * from its own queries, and registerProcedures installs the two named procedures.
 */
#include "atddata.h"
#include "attendance.h"
#include "db/dataset.h"
#include "db/drivererror.h"
#include "db/procedures.h"
#include "db/query.h"
#include "restdays.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QSet>
#include "db/values.h"
#include <algorithm>
#include <cmath>

namespace qorvan::attendance {

namespace {

// Message tails appended to an employee and day, or to a shift code, in the errors list.
const QString kNoRoster = QStringLiteral("没有排班！");
const QString kNoShift = QStringLiteral("班次不存在！");

// Accepts a date-time, a date (taken at midnight) or ISO text; null, unparsable or invalid input
// gives an invalid QDateTime. Results pass through OnDay, so every instant compares as UTC
// wall-clock time.
QDateTime instantOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    QDateTime t;
    if (v.typeId() == QMetaType::QDateTime)
        t = v.toDateTime();
    else if (v.typeId() == QMetaType::QDate)
        t = QDateTime(v.toDate(), QTime(0, 0));
    else {
        QDate d;
        QTime tm;
        if (!db::parseIsoDateTime(v.toString(), &d, &tm))
            return {};
        t = QDateTime(d, tm);
    }
    return t.isValid() ? OnDay(t.date(), t.time()) : QDateTime();
}

QDate dateOf(const QVariant &v) { return instantOf(v).date(); }

// Shift times are text with or without seconds, as "08:30:00" or "08:30"; blank or unreadable text
// gives an invalid time, which later means that time is not set.
QTime timeOf(const QVariant &v)
{
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return {};
    QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(s, QStringLiteral("HH:mm"));
    return t;
}

// Key for one employee's day; the unit-separator character keeps the employee code and the ISO
// date apart, so two different codes can never produce the same key.
QString dayKey(const QString &employee, const QDate &day)
{
    return employee + QChar(u'\x1f') + day.toString(Qt::ISODate);
}

// Format used for slot values written back to the day table.
QString slotText(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// An unset slot binds as a null string-typed value, so the column is written as null.
QVariant slotValue(const QDateTime &t)
{
    return t.isValid() ? QVariant(slotText(t)) : QVariant(QMetaType::fromType<QString>());
}

// Reads four periods from the columns Period1… to Period4…, each holding in and out times, the
// begin and end of its in and out clock windows, and whether in and out are attended (nonzero).
Shift shiftFrom(const db::Query &q)
{
    Shift s;
    s.code = q.value(QStringLiteral("ClassOrderCode")).toString();
    for (int n = 1; n <= 4; ++n) {
        auto col = [n](const char *what) { return QStringLiteral("Period%1%2").arg(n).arg(QLatin1String(what)); };
        ShiftPeriod &p = s.periods[size_t(n - 1)];
        p.in = timeOf(q.value(col("ClockInTime")));
        p.out = timeOf(q.value(col("ClockOutTime")));
        p.inBegin = timeOf(q.value(col("ClockInBeginTime")));
        p.inEnd = timeOf(q.value(col("ClockInEndTime")));
        p.outBegin = timeOf(q.value(col("ClockOutBeginTime")));
        p.outEnd = timeOf(q.value(col("ClockOutEndTime")));
        p.inAttended = q.value(col("InAttended")).toInt() != 0;
        p.outAttended = q.value(col("OutAttended")).toInt() != 0;
    }
    return s;
}

// Begin, end and type come from three consecutive columns starting at first; callers pass 1 when
// column 0 holds the employee code.
TimeSpan spanFrom(const db::Query &q, int first)
{
    return {instantOf(q.value(first)), instantOf(q.value(first + 1)), q.value(first + 2).toString()};
}

// The roster line "员工E D没有排班！" or the shift line, in the words of the
// windows; resolves the shift of a day. A day rostered without a shift is a
// rest day: nothing to count, nothing to report.
bool resolveShift(const std::optional<QString> &rostered, const Shifts &shifts, const AtdDay &day, DayContext &cx,
                  QStringList &errors)
{
    // Cleared first so that a failed lookup leaves no shift, and ComputeDay then returns zero
    // totals.
    cx.shift = nullptr;
    if (!rostered) {
        errors << QStringLiteral("员工") + day.employee + QLatin1Char(' ') + day.date.toString(Qt::ISODate) + kNoRoster;
        return false;
    }
    // An empty rostered code succeeds with no shift.
    if (rostered->isEmpty())
        return true;
    const auto it = shifts.constFind(*rostered);
    if (it == shifts.cend()) {
        errors << *rostered + kNoShift;
        return false;
    }
    // Points into shifts, so that hash must outlive cx and must not change while cx is in use.
    cx.shift = &*it;
    return true;
}

// Dates are a half-open range [from, to); callers append their own conditions and ordering.
const QString kSelectDays = QStringLiteral("Select * From TAtdData Where AtdDate>=? And AtdDate<?");

// Where the columns of a day row stand in a query, found once per query.
struct DayColumns {
    // Column positions are looked up once per query, so read can fetch values by index for every
    // row.
    explicit DayColumns(const db::Query &q)
    {
        item = q.columnIndex(QStringLiteral("ItemCode"));
        employee = q.columnIndex(QStringLiteral("EmployeeCode"));
        workClass = q.columnIndex(QStringLiteral("WorkClassCode"));
        date = q.columnIndex(QStringLiteral("AtdDate"));
        for (int k = 0; k < kSlots; ++k) {
            slot[size_t(k)] = q.columnIndex(SlotColumn(k));
            type[size_t(k)] = q.columnIndex(SlotTypeColumn(k));
        }
        for (const QString &c : TotalColumns())
            totals << q.columnIndex(c);
    }
    // Slot times are moved onto the row's own date and keep only their time of day.
    AtdDay read(const db::Query &q) const
    {
        AtdDay d;
        d.itemCode = q.value(item).toString();
        d.employee = q.value(employee).toString();
        d.workClass = q.value(workClass).toString();
        d.date = dateOf(q.value(date));
        for (int k = 0; k < kSlots; ++k) {
            const QDateTime t = instantOf(q.value(slot[size_t(k)]));
            d.times[size_t(k)] = t.isValid() ? OnDay(d.date, t.time()) : QDateTime();
            d.types[size_t(k)] = q.value(type[size_t(k)]).toString();
        }
        QVariantList values;
        for (int i : totals)
            values << q.value(i);
        // Total values are gathered in TotalColumns order, which TotalsFrom reads by position.
        d.totals = TotalsFrom(values);
        return d;
    }
    int item, employee, workClass, date;
    std::array<int, kSlots> slot, type;
    QList<int> totals;
};

// A statement prepared once and run for many rows.
class Prepared {
public:
    // Preparing in the constructor makes a bad statement throw before any row is processed.
    Prepared(db::Database &db, const QString &sql) : m_db(db), m_q(db.sql()), m_sql(sql)
    {
        if (!m_q.prepare(sql))
            throw db::driverError(m_q.lastError(), db.engine(), sql);
    }
    // Reuses the prepared statement; binds are positional.
    void run(const QVariantList &binds) { exec(m_db, m_q, m_sql, binds, false); }
    // Prepares (unless told it is) q with sql, binds and runs it; throws on failure.
    static void exec(db::Database &db, QSqlQuery &q, const QString &sql, const QVariantList &binds, bool prepare = true)
    {
        // Bind values go through db::toBindValue one by one, and the driver error carries the
        // binds when execution fails.
        if (prepare && !q.prepare(sql))
            throw db::driverError(q.lastError(), db.engine(), sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, db::toBindValue(binds[i]));
        if (!q.exec())
            throw db::driverError(q.lastError(), db.engine(), sql, binds);
    }

private:
    db::Database &m_db;
    QSqlQuery m_q;
    QString m_sql;
};

// The windows of a shift as seconds of the day, -1 where a window is not set.
using Windows = std::array<std::pair<int, int>, kSlots>;
// Slot k uses period k/2, with its in window for even k and its out window for odd k; slot 3, for
// example, is the out window of the second period. A window needs both ends, otherwise it is (-1,
// -1) and slotAt skips it.
Windows windowsOf(const Shift &shift)
{
    Windows w;
    for (int k = 0; k < kSlots; ++k) {
        const ShiftPeriod &p = shift.periods[size_t(k / 2)];
        const QTime b = k % 2 ? p.outBegin : p.inBegin, e = k % 2 ? p.outEnd : p.inEnd;
        w[size_t(k)] = b.isValid() && e.isValid() ? std::make_pair(b.msecsSinceStartOfDay() / 1000, e.msecsSinceStartOfDay() / 1000)
                                                  : std::make_pair(-1, -1);
    }
    return w;
}
// Returns the first slot whose window contains secs, both ends inclusive, so overlapping windows
// go to the lower slot; a window whose begin is after its end never matches.
int slotAt(const Windows &w, int secs)
{
    for (int k = 0; k < kSlots; ++k)
        if (w[size_t(k)].first >= 0 && w[size_t(k)].first <= secs && secs <= w[size_t(k)].second)
            return k;
    return -1;
}

// The day and the second of the day of a stored instant: a date-time, or the
// text 'YYYY-MM-DD HH:MM:SS' SQLite keeps.
bool wallClock(const QVariant &v, QDate &day, int &secs)
{
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        day = t.date();
        secs = t.time().msecsSinceStartOfDay() / 1000;
        return day.isValid();
    }
    const QString s = v.toString();
    // digits returns -1 for a string that is too short or for a non-digit character, which makes
    // the date invalid or fails the range checks below.
    auto digits = [&s](int at, int n) {
        int x = 0;
        for (int i = at; i < at + n; ++i) {
            if (i >= s.size() || !s[i].isDigit())
                return -1;
            x = x * 10 + s[i].digitValue();
        }
        return x;
    };
    day = QDate(digits(0, 4), digits(5, 2), digits(8, 2));
    // Date-only text reads as midnight, and text without seconds reads them as 0. A time part of
    // 07:58:30 gives 7*3600 + 58*60 + 30 = 28710.
    const int h = s.size() > 10 ? digits(11, 2) : 0, m = s.size() > 10 ? digits(14, 2) : 0, sec = s.size() > 16 ? digits(17, 2) : 0;
    if (!day.isValid() || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59)
        return false;
    secs = h * 3600 + m * 60 + sec;
    return true;
}

// The day rows of a range in memory, with what changed since they were read.
class RangeWork {
public:
    // Existing day rows are read first, so each has an index entry and a loaded copy before any
    // new row is added.
    RangeWork(db::Database &db, const QDate &from, const QDate &to) : m_db(db), m_from(from), m_to(to)
    {
        db::Query q(db);
        q.exec(kSelectDays, {from, to});
        const DayColumns columns(q);
        while (q.next())
            addRow(columns.read(q), false);
        m_shifts = LoadShifts(db);
        // Rows are ordered by ItemCode and only the first entry per employee and day is kept, so a
        // day rostered twice uses the first in that order. Codes are trimmed, and an empty code
        // means a rostered day with no shift.
        q.exec(QStringLiteral("Select EmployeeCode, ArrangeDate, ClassOrderCode From TAtdEmployeeArrange"
                              " Where ArrangeDate>=? And ArrangeDate<? Order By ItemCode"),
               {from, to});
        while (q.next()) {
            const QString key = dayKey(q.value(0).toString(), dateOf(q.value(1)));
            if (!m_roster.contains(key))
                m_roster.insert(key, q.value(2).toString().trimmed());
        }
    }

    // Returns false when progress asks to stop; day rows may then be partly updated in memory,
    // while Posted flags are not yet touched.
    bool post(RunResult &r, const RunProgress &progress, int total)
    {
        struct Punch {
            QString itemCode, employee, workClass;
            QDate day;
            int secs;          // time of day
            bool overnight;    // type "1": not placed
            bool posted;
        };
        std::vector<Punch> punches;
        {
            // many rows: read with a bare forward-only query, times taken apart by hand
            QSqlQuery q(m_db.sql());
            q.setForwardOnly(true);
            Prepared::exec(m_db, q,
                           QStringLiteral("Select ItemCode, EmployeeCode, WorkClassCode, AtdTime, AtdType, Posted From TAtdOriginalData"
                                          " Where AtdTime>=? And AtdTime<? Order By EmployeeCode, AtdTime"),
                           {m_from, m_to});
            while (q.next()) {
                Punch p{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), {}, 0,
                        q.value(4).toString() == QLatin1String("1"), q.value(5).toInt() != 0};
                // Punches whose time cannot be read are dropped: they are neither counted nor
                // marked here.
                if (wallClock(q.value(3), p.day, p.secs))
                    punches.push_back(std::move(p));
            }
        }
        r.punches = int(punches.size());
        std::vector<char> placed(punches.size(), 0);
        QHash<QString, Windows> windows;
        // Punches arrive sorted by employee and then by time, so one employee's day forms a
        // contiguous run [i, next).
        for (size_t i = 0, next = 0; i < punches.size(); i = next) {
            const Punch &first = punches[i];
            next = i + 1;
            while (next < punches.size() && punches[next].day == first.day && punches[next].employee == first.employee)
                ++next;
            // one employee's day: its punches are placed afresh, so that
            // posting again after a roster change puts them right
            const auto rostered = m_roster.constFind(dayKey(first.employee, first.day));
            // Without a non-empty roster code the punches of that day stay unplaced, so further
            // down they end up with Posted 0.
            if (rostered == m_roster.cend() || rostered->isEmpty()) {
                r.errors << first.employee + QLatin1Char(' ') + first.day.toString(Qt::ISODate) + QLatin1Char(' ') + kNoRoster;
                continue;
            }
            const auto shift = m_shifts.constFind(*rostered);
            if (shift == m_shifts.cend()) {
                r.errors << *rostered + kNoShift;
                continue;
            }
            // Clock windows are built once per shift code per run and then reused.
            auto w = windows.find(*rostered);
            if (w == windows.end())
                w = windows.insert(*rostered, windowsOf(*shift));
            // best keeps one time per slot: the earliest for in slots (even) and the latest for
            // out slots (odd). For example, in-window punches at 07:55 and 08:02 keep 07:55, and
            // out-window punches at 17:01 and 17:30 keep 17:30.
            std::array<int, kSlots> best;
            best.fill(-1);
            for (size_t k = i; k < next; ++k) {
                const Punch &p = punches[k];
                const int slot = p.overnight ? -1 : slotAt(*w, p.secs);
                if (slot < 0)
                    continue;
                int &b = best[size_t(slot)];
                // first clock-in, last clock-out
                if (b < 0 || (slot % 2 == 0 ? p.secs < b : p.secs > b))
                    b = p.secs;
                // Every punch inside a window counts as placed, even when another punch wins its
                // slot.
                placed[k] = 1;
                ++r.placed;
            }
            // The day row is created if missing, and every slot time is overwritten, so a slot
            // with no punch is cleared.
            AtdDay &row = rowFor(first.employee, first.workClass, first.day);
            for (int k = 0; k < kSlots; ++k)
                row.times[size_t(k)] = best[size_t(k)] < 0
                    ? QDateTime()
                    : OnDay(first.day, QTime::fromMSecsSinceStartOfDay(best[size_t(k)] * 1000));
            // Reports only when next crosses a multiple of 2000 from i: i = 1999 and next = 2003
            // give 0 and 1, so 2003 is reported.
            if (progress && next / 2000 != i / 2000 && !progress(int(next), total))
                return false;
        }
        // Posted follows placement; most punches of a first posting change,
        // so those go in one statement and the exceptions one by one.
        std::vector<size_t> changed;
        // Only punches whose placement disagrees with their stored Posted flag need a write.
        for (size_t i = 0; i < punches.size(); ++i)
            if (bool(placed[i]) != punches[i].posted)
                changed.push_back(i);
        Prepared mark(m_db, QStringLiteral("Update TAtdOriginalData Set Posted=? Where ItemCode=?"));
        // The bulk path runs when more than 200 punches change and they are over a quarter of all
        // punches. For example, 1000 punches with 300 changed gives 300 > 200 and 1200 > 1000, so
        // one statement sets Posted=1 on every unposted punch in the range.
        if (changed.size() > 200 && changed.size() * 4 > punches.size()) {
            m_db.exec(QStringLiteral("Update TAtdOriginalData Set Posted=1 Where AtdTime>=? And AtdTime<? And Posted=0"),
                      {m_from, m_to});
            // After the bulk update each unplaced punch is set back to 0, whether or not it
            // changed, since that update may have just set it to 1.
            for (size_t i = 0; i < punches.size(); ++i)
                if (!placed[i])
                    mark.run({0, punches[i].itemCode});
        } else {
            for (size_t i : changed)
                mark.run({int(placed[i]), punches[i].itemCode});
        }
        return true;
    }

    // done offsets the progress count so that it carries on after posting; returns false when
    // asked to stop, before anything is written.
    bool compute(RunResult &r, const QStringList &only, const RunProgress &progress, int done, int total)
    {
        // the employees to compute, with their work class for new rows
        QHash<QString, QString> employees;
        {
            db::DataSet listed;
            // With no list, PGetEmployee gives the employees in service during the month of
            // m_from; with a list, every employee is read and then filtered to that list.
            if (only.isEmpty())
                db::callProcedure(m_db, QStringLiteral("PGetEmployee"), {m_from.toString(QStringLiteral("yyyyMM"))}, listed);
            else
                listed.open(m_db, QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee"));
            const QSet<QString> wanted(only.cbegin(), only.cend());
            for (int i = 0; i < listed.rowCount(); ++i) {
                const QString code = listed.valueAt(i, QStringLiteral("EmployeeCode")).toString();
                if (only.isEmpty() || wanted.contains(code))
                    employees.insert(code, listed.valueAt(i, QStringLiteral("WorkClassCode")).toString());
            }
        }
        // Sorted so that new rows are appended by employee and then by date.
        QStringList codes = employees.keys();
        std::sort(codes.begin(), codes.end());
        // A row is created only for days with a non-empty roster code; other days get a row only
        // if one already exists.
        for (const QString &e : codes)
            for (QDate d = m_from; d < m_to; d = d.addDays(1))
                if (!m_roster.value(dayKey(e, d)).isEmpty())
                    rowFor(e, employees.value(e), d);

        QHash<QDate, QString> holidays;
        QHash<QString, QList<TimeSpan>> leaves, plans;
        const QSet<int> restDays = ReadRestDays(m_db);
        db::Query q(m_db);
        // Only one holiday type is kept per date; a later row for the same date replaces an
        // earlier one.
        q.exec(QStringLiteral("Select Holiday, HolidayType From TAtdHoliday Where Holiday>=? And Holiday<?"), {m_from, m_to});
        while (q.next())
            holidays.insert(dateOf(q.value(0)), q.value(1).toString());
        // Takes leaves and plans that start before to and end on or after from, kept per employee
        // in begin order; coveredMinutes takes the first matching span in that order.
        q.exec(QStringLiteral("Select EmployeeCode, BeginTime, EndTime, LeaveType From TAtdLeave Where BeginTime<? And EndTime>=?"
                              " Order By EmployeeCode, BeginTime, EndTime, ItemCode"),
               {m_to, m_from});
        while (q.next())
            leaves[q.value(0).toString()] << spanFrom(q, 1);
        q.exec(QStringLiteral("Select EmployeeCode, BeginTime, EndTime From VAtdOverTimePlanD Where BeginTime<? And EndTime>=?"
                              " Order By EmployeeCode, BeginTime, EndTime, ItemCode"),
               {m_to, m_from});
        while (q.next())
            plans[q.value(0).toString()] << TimeSpan{instantOf(q.value(1)), instantOf(q.value(2)), QString()};

        for (size_t i = 0; i < m_rows.size(); ++i) {
            AtdDay &row = m_rows[i];
            // With a list, rows of other employees keep their loaded totals.
            if (!only.isEmpty() && !employees.contains(row.employee))
                continue;
            DayContext cx;
            const auto rostered = m_roster.constFind(dayKey(row.employee, row.date));
            // Errors from resolveShift are reported, but the day is still computed, which gives
            // zero totals when there is no shift.
            resolveShift(rostered == m_roster.cend() ? std::nullopt : std::optional<QString>(*rostered), m_shifts, row, cx,
                         r.errors);
            cx.holidayType = holidays.value(row.date);
            cx.restDays = restDays;
            cx.leaves = leaves.value(row.employee);
            cx.plans = plans.value(row.employee);
            row.totals = ComputeDay(row, cx);
            ++r.computed;
            // Reports every 500 rows; i counts skipped rows too.
            if (progress && (i % 500 == 499) && !progress(done + int(i) + 1, total))
                return false;
        }
        return true;
    }

    // New rows are numbered from one block of serial numbers reserved up front, sized by the count
    // of rows that have no ItemCode.
    void write(RunResult &r)
    {
        int fresh = 0;
        for (const AtdDay &d : m_rows)
            if (d.itemCode.isEmpty())
                ++fresh;
        // next goes up by one per inserted row, so new rows get consecutive codes.
        qint64 next = fresh ? db::takeSerialBlock(m_db, QStringLiteral("TAtdDataItemCode"), fresh) : 0;
        QStringList cols{QStringLiteral("EmployeeCode"), QStringLiteral("WorkClassCode"), QStringLiteral("AtdDate")};
        QStringList sets;
        for (int k = 0; k < kSlots; ++k)
            sets << SlotColumn(k);
        sets << TotalColumns();
        // The insert has one placeholder for ItemCode and one for each other column: "?" followed
        // by ", ?" repeated once per key, slot and total column.
        Prepared insert(m_db, QStringLiteral("Insert Into TAtdData (ItemCode, ") + (cols + sets).join(QStringLiteral(", "))
                                  + QStringLiteral(") Values (?") + QStringLiteral(", ?").repeated(int(cols.size() + sets.size()))
                                  + QStringLiteral(")"));
        // Joining with "=?, " and adding a trailing "=?" gives "A=?, B=?, …", followed by the
        // ItemCode condition.
        Prepared update(m_db, QStringLiteral("Update TAtdData Set ") + sets.join(QStringLiteral("=?, "))
                                  + QStringLiteral("=? Where ItemCode=?"));
        for (size_t i = 0; i < m_rows.size(); ++i) {
            AtdDay &d = m_rows[i];
            QVariantList values;
            for (int k = 0; k < kSlots; ++k)
                values << slotValue(d.times[size_t(k)]);
            values << TotalValues(d.totals);
            if (d.itemCode.isEmpty()) {
                d.itemCode = QString::number(next++);
                insert.run(QVariantList{d.itemCode, d.employee, d.workClass, d.date} + values);
                ++r.inserted;
            } else if (d.times != m_loaded[i].times || !(d.totals == m_loaded[i].totals)) {
                update.run(values + QVariantList{d.itemCode});
                ++r.updated;
            }
        }
    }

    int rowCount() const { return int(m_rows.size()); }

private:
    // Returns the existing row for the employee's day, or appends a new one without an ItemCode,
    // which write later inserts.
    AtdDay &rowFor(const QString &employee, const QString &workClass, const QDate &day)
    {
        const QString key = dayKey(employee, day);
        if (const auto it = m_index.constFind(key); it != m_index.cend())
            return m_rows[size_t(*it)];
        AtdDay d;
        d.employee = employee;
        d.workClass = workClass.left(10);   // the day row keeps ten characters
        d.date = day;
        return addRow(d, true);
    }
    // m_loaded gets an empty day for new rows, so positions in m_rows and m_loaded stay paired.
    // The returned reference points into m_rows and becomes invalid at the next push_back.
    AtdDay &addRow(const AtdDay &d, bool fresh)
    {
        m_index.insert(dayKey(d.employee, d.date), int(m_rows.size()));
        m_rows.push_back(d);
        m_loaded.push_back(fresh ? AtdDay() : d);
        return m_rows.back();
    }

    db::Database &m_db;
    QDate m_from, m_to;
    std::vector<AtdDay> m_rows, m_loaded;
    // m_index maps a day key to its position in m_rows; m_roster maps a day key to its trimmed
    // shift code.
    QHash<QString, int> m_index;
    QHash<QString, QString> m_roster;
    Shifts m_shifts;
};

// Counts rows whose column lies in [from, to); the counts serve as progress totals.
int countIn(db::Database &db, const QString &table, const QString &column, const QDate &from, const QDate &to)
{
    return db.scalar(QStringLiteral("Select Count(*) From ") + table + QStringLiteral(" Where ") + column
                         + QStringLiteral(">=? And ") + column + QStringLiteral("<?"),
                     {from, to})
        .toInt();
}

} // namespace

// ---- shifts and columns -----------------------------------------------------

Shifts LoadShifts(db::Database &db)
{
    // Keyed by shift code; when a code appears twice, the row read last is kept.
    Shifts shifts;
    db::Query q(db);
    q.exec(QStringLiteral("Select * From TAtdClassOrder"));
    while (q.next()) {
        Shift s = shiftFrom(q);
        shifts.insert(s.code, s);
    }
    return shifts;
}

// Slot 0 gives AtdTime1In, slot 1 AtdTime1Out, and slot 5 AtdTime3Out.
QString SlotColumn(int slot)
{
    return QStringLiteral("AtdTime%1%2").arg(slot / 2 + 1).arg(slot % 2 ? QStringLiteral("Out") : QStringLiteral("In"));
}

QString SlotTypeColumn(int slot) { return SlotColumn(slot) + QStringLiteral("Type"); }

// This order must match TotalValues and TotalsFrom position by position.
const QStringList &TotalColumns()
{
    static const QStringList columns{
        QStringLiteral("BeLateTime"),         QStringLiteral("BeLateCount"),          QStringLiteral("LeaveEarlyTime"),
        QStringLiteral("LeaveEarlyCount"),    QStringLiteral("PrivateLeaveTime"),     QStringLiteral("PublicLeaveTime"),
        QStringLiteral("AbsentTime"),         QStringLiteral("AbsentCount"),          QStringLiteral("TotalWorkTime"),
        QStringLiteral("NormalWorkTime"),     QStringLiteral("TotalOverTime"),        QStringLiteral("NormalOverTime"),
        QStringLiteral("SaturdayOverTime"),   QStringLiteral("SunDayOverTime"),       QStringLiteral("LegalHolidayOverTime"),
        QStringLiteral("PublicHolidayOverTime"), QStringLiteral("AttendDays")};
    return columns;
}

QVariantList TotalValues(const AtdTotals &t)
{
    return {t.beLateTime,       t.beLateCount,    t.leaveEarlyTime,   t.leaveEarlyCount,      t.privateLeaveTime,
            t.publicLeaveTime,  t.absentTime,     t.absentCount,      t.totalWorkTime,        t.normalWorkTime,
            t.totalOverTime,    t.normalOverTime, t.saturdayOverTime, t.sunDayOverTime,       t.legalHolidayOverTime,
            t.publicHolidayOverTime, t.attendDays};
}

// Missing positions read as 0; counts and the late and early minutes are ints, and the remaining
// totals are doubles in hours.
AtdTotals TotalsFrom(const QVariantList &values)
{
    auto i = [&](int n) { return values.value(n).toInt(); };
    auto f = [&](int n) { return values.value(n).toDouble(); };
    AtdTotals t;
    t.beLateTime = i(0);
    t.beLateCount = i(1);
    t.leaveEarlyTime = i(2);
    t.leaveEarlyCount = i(3);
    t.privateLeaveTime = f(4);
    t.publicLeaveTime = f(5);
    t.absentTime = f(6);
    t.absentCount = i(7);
    t.totalWorkTime = f(8);
    t.normalWorkTime = f(9);
    t.totalOverTime = f(10);
    t.normalOverTime = f(11);
    t.saturdayOverTime = f(12);
    t.sunDayOverTime = f(13);
    t.legalHolidayOverTime = f(14);
    t.publicHolidayOverTime = f(15);
    t.attendDays = f(16);
    return t;
}

// ---- the rules ----------------------------------------------------------------

QDateTime OnDay(const QDate &day, const QTime &time)
{
    // Every instant is built in UTC, so comparisons and secsTo ignore daylight-saving changes.
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::UTC);
}

// The absolute difference is rounded to whole minutes, with a half minute going to the even count:
// 90 s gives 2, 30 s gives 0, 150 s gives 2 and 31 s gives 1.
int MinutesBetween(const QDateTime &a, const QDateTime &b)
{
    const qint64 s = std::llabs(a.secsTo(b));
    qint64 m = s / 60;
    const qint64 rest = s % 60;
    if (rest > 30 || (rest == 30 && m % 2 == 1))
        ++m;
    return int(m);
}

// The remainder below a half hour is dropped: 95 minutes gives 90, then 1.5; 29 minutes gives 0.
double MinutesToHours(int minutes)
{
    // whole half hours only; the result is a multiple of 0.5 already
    return std::round(double(minutes - minutes % 30) / 60.0 * 10.0) / 10.0;
}

// Both ends are inclusive, and a leave of any type counts.
bool IsOnLeaveAt(const QList<TimeSpan> &leaves, const QDateTime &t)
{
    return std::any_of(leaves.cbegin(), leaves.cend(), [&](const TimeSpan &l) { return l.begin <= t && l.end >= t; });
}

namespace {

// The first span (in the order given) that covers both ends, else the start,
// else the end: minutes of the covered part as the rules count it.
int coveredMinutes(const QList<TimeSpan> &spans, const std::function<bool(const TimeSpan &)> &take, const QDateTime &start,
                   const QDateTime &end)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    for (const TimeSpan &s : spans)
        if (take(s) && s.begin <= start && s.end >= end)
            return MinutesBetween(start, end);
    // For a period from 08:00 to 12:00 and a leave from 10:00 to 15:00, no span covers both ends
    // or the start, so the third loop gives 10:00 to 12:00, which is 120 minutes.
    for (const TimeSpan &s : spans)
        if (take(s) && s.begin <= start && s.end >= start)
            return MinutesBetween(start, s.end);
    for (const TimeSpan &s : spans)
        if (take(s) && s.begin <= end && s.end >= end)
            return MinutesBetween(s.begin, end);
    return 0;
}

// Minutes of [a, b] inside [from, to]; zero when they do not meet.
int overlapMinutes(const QDateTime &a, const QDateTime &b, const QDateTime &from, const QDateTime &to)
{
    if (!a.isValid() || !b.isValid() || !from.isValid() || !to.isValid())
        return 0;
    // Punches from 07:50 to 12:10 against shift times 08:00 to 12:00 give 240 minutes.
    const QDateTime start = std::max(a, from), end = std::min(b, to);
    return start > end ? 0 : MinutesBetween(start, end);
}

} // namespace

// Only spans whose type text equals type exactly are counted.
int LeaveMinutesInPeriod(const QList<TimeSpan> &leaves, const QString &type, const QDateTime &start, const QDateTime &end)
{
    return coveredMinutes(leaves, [&type](const TimeSpan &s) { return s.type == type; }, start, end);
}

// Every plan counts, whatever its type.
int PlannedOvertimeMinutes(const QList<TimeSpan> &plans, const QDateTime &in, const QDateTime &out)
{
    return coveredMinutes(plans, [](const TimeSpan &) { return true; }, in, out);
}

// The first three periods produce lateness, early leaving, absence, leave and worked minutes; the
// fourth only adds to attendance and is treated as overtime.
AtdTotals ComputeDay(const AtdDay &day, const DayContext &cx)
{
    AtdTotals t;
    if (!cx.shift)
        return t;
    const QDate &d = day.date;
    // Slot times are re-anchored on the day's date.
    auto slot = [&](int k) { return day.times[size_t(k)].isValid() ? OnDay(d, day.times[size_t(k)].time()) : QDateTime(); };
    std::array<QDateTime, 4> in, out;
    for (int n = 0; n < 4; ++n) {
        in[size_t(n)] = OnDay(d, cx.shift->periods[size_t(n)].in);
        out[size_t(n)] = OnDay(d, cx.shift->periods[size_t(n)].out);
    }
    int absent = 0, privateLeave = 0, publicLeave = 0, worked = 0;
    bool anyPair = false, halfDay = false;
    for (int n = 0; n < 4; ++n) {
        const ShiftPeriod &p = cx.shift->periods[size_t(n)];
        const QDateTime punchIn = slot(2 * n), punchOut = slot(2 * n + 1);
        const QString &inType = day.types[size_t(2 * n)], &outType = day.types[size_t(2 * n + 1)];
        if (punchIn.isValid() && punchOut.isValid())
            anyPair = true;
        // The fourth period can still make anyPair true before the loop stops.
        if (n == 3)
            break;
        // lateness and early leaving, unless allowed or on leave at the punch
        if (p.inAttended && punchIn.isValid() && inType != QLatin1String("2") && in[size_t(n)].isValid()
            && punchIn > in[size_t(n)] && !IsOnLeaveAt(cx.leaves, punchIn)) {
            t.beLateTime += MinutesBetween(in[size_t(n)], punchIn);
            ++t.beLateCount;
        }
        if (p.outAttended && punchOut.isValid() && outType != QLatin1String("3") && out[size_t(n)].isValid()
            && punchOut < out[size_t(n)] && !IsOnLeaveAt(cx.leaves, punchOut)) {
            t.leaveEarlyTime += MinutesBetween(punchOut, out[size_t(n)]);
            ++t.leaveEarlyCount;
        }
        // An in slot of type "2" is never late, an out slot of type "3" is never early, and a
        // missing punch of type "5" is never absent.
        const bool inMissing = p.inAttended && !punchIn.isValid();
        const bool outMissing = p.outAttended && !punchOut.isValid();
        // Absence counts the whole period once, even when both ends are missing: 08:00 to 12:00
        // adds 240 minutes and one count.
        if ((inMissing && inType != QLatin1String("5") && !IsOnLeaveAt(cx.leaves, in[size_t(n)]))
            || (outMissing && outType != QLatin1String("5") && !IsOnLeaveAt(cx.leaves, out[size_t(n)]))) {
            absent += MinutesBetween(in[size_t(n)], out[size_t(n)]);
            ++t.absentCount;
        }
        // Leave minutes count only for periods with a missing punch: type "1" goes to public leave
        // and type "0" to private leave.
        if (inMissing || outMissing) {
            publicLeave += LeaveMinutesInPeriod(cx.leaves, QStringLiteral("1"), in[size_t(n)], out[size_t(n)]);
            privateLeave += LeaveMinutesInPeriod(cx.leaves, QStringLiteral("0"), in[size_t(n)], out[size_t(n)]);
        }
        // Once at least one full pair exists, any attended period missing a punch makes it a half
        // day.
        if (p.inAttended && (!punchIn.isValid() || !punchOut.isValid()))
            halfDay = true;
        if (punchIn.isValid() && punchOut.isValid())
            worked += overlapMinutes(punchIn, punchOut, in[size_t(n)], out[size_t(n)]);
    }
    t.absentTime = MinutesToHours(absent);
    t.privateLeaveTime = MinutesToHours(privateLeave);
    t.publicLeaveTime = MinutesToHours(publicLeave);
    // Two full pairs plus an attended period with no in punch give 0.5, and no pair at all gives
    // 0.
    t.attendDays = anyPair ? (halfDay ? 0.5 : 1.0) : 0.0;

    int overtime = 0;
    const QDateTime in4 = slot(6), out4 = slot(7);
    if (in4.isValid() && out4.isValid()) {
        // Planned overtime comes first; only when no plan covers the punches is their overlap with
        // the fourth period's shift times used.
        overtime = PlannedOvertimeMinutes(cx.plans, in4, out4);
        if (overtime == 0)
            overtime = overlapMinutes(in4, out4, in[3], out[3]);
    }
    // by day type: holidays first, then the company's rest days
    int legal = 0, publicHoliday = 0, saturday = 0, sunday = 0, normalWork = 0, normalOver = 0;
    // Holiday type "0" puts everything into legal holiday time and "1" into public holiday time; a
    // rest day that is a Saturday (day 6) goes to Saturday, any other rest day to Sunday, and
    // other days keep work and overtime apart.
    if (cx.holidayType == QLatin1String("0"))
        legal = worked + overtime;
    else if (cx.holidayType == QLatin1String("1"))
        publicHoliday = worked + overtime;
    else if (cx.restDays.contains(d.dayOfWeek()) && d.dayOfWeek() == 6)
        saturday = worked + overtime;
    else if (cx.restDays.contains(d.dayOfWeek()))
        sunday = worked + overtime;
    else {
        normalWork = worked;
        normalOver = overtime;
    }
    t.normalWorkTime = MinutesToHours(normalWork);
    t.normalOverTime = MinutesToHours(normalOver);
    t.saturdayOverTime = MinutesToHours(saturday);
    t.sunDayOverTime = MinutesToHours(sunday);
    t.legalHolidayOverTime = MinutesToHours(legal);
    t.publicHolidayOverTime = MinutesToHours(publicHoliday);
    // These are sums of hours that are already rounded, so total overtime is a multiple of 0.5.
    t.totalOverTime = t.normalOverTime + t.saturdayOverTime + t.sunDayOverTime + t.legalHolidayOverTime + t.publicHolidayOverTime;
    t.totalWorkTime = t.normalWorkTime + t.totalOverTime;
    return t;
}

// ---- database ---------------------------------------------------------------

RunResult PostPunches(db::Database &db, const QDate &from, const QDate &to, const RunProgress &progress)
{
    // Places punches and writes the day rows but computes no totals; progress runs up to the
    // number of punches in the range.
    RunResult r;
    db::Transaction t(db);
    RangeWork work(db, from, to);
    const int total = countIn(db, QStringLiteral("TAtdOriginalData"), QStringLiteral("AtdTime"), from, to);
    // On a stop, r.stopped is set and nothing is written or committed.
    if (!work.post(r, progress, total)) {
        r.stopped = true;
        return r;
    }
    work.write(r);
    t.commit();
    return r;
}

RunResult ComputeRange(db::Database &db, const QDate &from, const QDate &to, const QStringList &employees,
                       const RunProgress &progress)
{
    RunResult r;
    db::Transaction t(db);
    RangeWork work(db, from, to);
    // The progress total is the row count at this point, before compute adds new rows.
    if (!work.compute(r, employees, progress, 0, work.rowCount())) {
        r.stopped = true;
        return r;
    }
    work.write(r);
    t.commit();
    return r;
}

RunResult PostAndCompute(db::Database &db, const QDate &from, const QDate &to, const RunProgress &progress)
{
    RunResult r;
    db::Transaction t(db);
    RangeWork work(db, from, to);
    const int punches = countIn(db, QStringLiteral("TAtdOriginalData"), QStringLiteral("AtdTime"), from, to);
    // The total covers posting the punches, computing the loaded rows, and a quarter of the
    // punches more: 8000 punches and 1000 rows give 8000 + 1000 + 2000 = 11000.
    const int total = punches + work.rowCount() + punches / 4;
    // compute starts counting at punches, after the posting share.
    if (!work.post(r, progress, total) || !work.compute(r, {}, progress, punches, total)) {
        r.stopped = true;
        return r;
    }
    work.write(r);
    t.commit();
    return r;
}

bool CalcAttendanceDay(db::Database &db, AtdDay &day, QStringList &errors)
{
    // Every query uses [date, date + 1), so stored date-times on that day match.
    const QDate next = day.date.addDays(1);
    db::Query q(db);
    q.exec(QStringLiteral("Select ClassOrderCode From TAtdEmployeeArrange Where EmployeeCode=? And ArrangeDate>=?"
                          " And ArrangeDate<? Order By ItemCode"),
           {day.employee, day.date, next});
    std::optional<QString> rostered;
    // Only the first roster entry in ItemCode order counts, as in RangeWork.
    if (q.next())
        rostered = q.value(0).toString().trimmed();
    Shifts shifts;
    // An empty or missing code loads no shift, and resolveShift then tells a rostered day without
    // a shift from a missing roster.
    if (rostered && !rostered->isEmpty()) {
        q.exec(QStringLiteral("Select * From TAtdClassOrder Where ClassOrderCode=?"), {*rostered});
        if (q.next())
            shifts.insert(*rostered, shiftFrom(q));
    }
    DayContext cx;
    cx.restDays = ReadRestDays(db);
    // Totals are computed even when resolution fails; without a shift they are zeros.
    const bool ok = resolveShift(rostered, shifts, day, cx, errors);
    q.exec(QStringLiteral("Select HolidayType From TAtdHoliday Where Holiday>=? And Holiday<?"), {day.date, next});
    if (q.next())
        cx.holidayType = q.value(0).toString();
    q.exec(QStringLiteral("Select BeginTime, EndTime, LeaveType From TAtdLeave Where EmployeeCode=? And BeginTime<?"
                          " And EndTime>=? Order By BeginTime, EndTime, ItemCode"),
           {day.employee, next, day.date});
    while (q.next())
        cx.leaves << spanFrom(q, 0);
    q.exec(QStringLiteral("Select BeginTime, EndTime From VAtdOverTimePlanD Where EmployeeCode=? And BeginTime<?"
                          " And EndTime>=? Order By BeginTime, EndTime, ItemCode"),
           {day.employee, next, day.date});
    while (q.next())
        cx.plans << TimeSpan{instantOf(q.value(0)), instantOf(q.value(1)), QString()};
    day.totals = ComputeDay(day, cx);
    return ok;
}

// Builds a day from the current record of rows, computes it, and writes only the totals back,
// switching the data set to edit state when it is browsing.
bool CalcAttendanceDay(db::Database &db, db::DataSet &rows, QStringList &errors)
{
    AtdDay day;
    day.employee = rows.value(QStringLiteral("EmployeeCode")).toString();
    day.date = dateOf(rows.value(QStringLiteral("AtdDate")));
    for (int k = 0; k < kSlots; ++k) {
        const QDateTime t = instantOf(rows.value(SlotColumn(k)));
        day.times[size_t(k)] = t.isValid() ? OnDay(day.date, t.time()) : QDateTime();
        day.types[size_t(k)] = rows.value(SlotTypeColumn(k)).toString().trimmed();
    }
    const bool ok = CalcAttendanceDay(db, day, errors);
    if (rows.state() == db::DataSet::State::Browse)
        rows.edit();
    const QVariantList values = TotalValues(day.totals);
    for (int i = 0; i < values.size(); ++i)
        rows.setValue(TotalColumns()[i], values[i]);
    rows.post();
    return ok;
}

QList<AtdDay> LoadAtdDays(db::Database &db, const QDate &from, const QDate &to, const QString &employee)
{
    QList<AtdDay> days;
    db::Query q(db);
    // Without an employee code, the days of everyone are returned, ordered by employee and then by
    // date.
    if (employee.isEmpty())
        q.exec(kSelectDays + QStringLiteral(" Order By EmployeeCode, AtdDate"), {from, to});
    else
        q.exec(kSelectDays + QStringLiteral(" And EmployeeCode=? Order By AtdDate"), {from, to, employee});
    const DayColumns columns(q);
    while (q.next())
        days << columns.read(q);
    return days;
}

// ---- procedures -----------------------------------------------------------------

namespace {

// PGetEmployee 'YYYYMM': the employees in service at some time of the month.
void getEmployee(db::Database &db, const QVariantList &args, db::DataSet &result)
{
    // In service means not left or left on or after the month's first day, and either no join day
    // or joined before the next month's first day.
    const QString month = args.value(0).toString().trimmed();
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (month.size() != 6 || !first.isValid())
        throw db::DbError(QStringLiteral("月份无效！"));
    result.open(db,
                QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee"
                               " Where (Leaved=0 Or LeaveDay>=?) And (JoinDay Is Null Or JoinDay<?) Order By EmployeeCode"),
                {first, first.addMonths(1)});
}

const QString kSumSelect = QStringLiteral(
    "Select EmployeeCode, Sum(TotalWorkTime) As TotalWorkTime, Sum(NormalWorkTime) As NormalWorkTime,"
    " Sum(TotalOverTime) As TotalOverTime, Sum(NormalOverTime) As NormalOverTime,"
    " Sum(SaturdayOverTime) As SaturdayOverTime, Sum(SunDayOverTime) As SundayOverTime,"
    " Sum(LegalHolidayOverTime) As LegalHolidayOverTime, Sum(PublicHolidayOverTime) As PublicHolidayOverTime,"
    " Sum(PrivateLeaveTime) As PrivateLeaveTime, Sum(PublicLeaveTime) As PublicLeaveTime,"
    " Sum(BeLateTime) As BeLateTime, Sum(BeLateCount) As BeLateCount, Sum(LeaveEarlyTime) As LeaveEarlyTime,"
    " Sum(LeaveEarlyCount) As LeaveEarlyCount, Sum(AbsentTime) As AbsentTime, Sum(AbsentCount) As AbsentCount,"
    " Sum(AttendDays) As AttendDays From TAtdData Where AtdDate>=? And AtdDate<? Group By EmployeeCode Order By EmployeeCode");

// PAtdDataSumByEmployee @Year, @Month: the month's sums per employee; where
// the payroll's TPrAtdDataSum exists, they replace its month in one
// transaction.
void sumByEmployee(db::Database &db, const QVariantList &args, db::DataSet &result)
{
    // Year and month arrive as two arguments and are joined, so a one-digit month gives five
    // characters and is rejected.
    const QString month = args.value(0).toString().trimmed() + args.value(1).toString().trimmed();
    const QDate first = QDate::fromString(month + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
    if (month.size() != 6 || !first.isValid())
        throw db::DbError(QStringLiteral("月份无效！"));
    db::Transaction t(db);
    result.open(db, kSumSelect, {first, first.addMonths(1)});
    // Without the payroll table only the sums are returned; with it, that month's rows are
    // replaced before commit.
    if (db.hasTable(QStringLiteral("TPrAtdDataSum"))) {
        db.exec(QStringLiteral("Delete From TPrAtdDataSum Where YearMonth=?"), {month});
        // The result's field names become the insert columns, so the aliases in kSumSelect must
        // match TPrAtdDataSum's column names.
        const QStringList fields = result.fieldNames();
        qint64 next = result.rowCount() ? db::takeSerialBlock(db, QStringLiteral("TPrAtdDataSumItemCode"), result.rowCount()) : 0;
        const QString insert = QStringLiteral("Insert Into TPrAtdDataSum (ItemCode, YearMonth, ") + fields.join(QStringLiteral(", "))
            + QStringLiteral(") Values (?, ?") + QStringLiteral(", ?").repeated(int(fields.size())) + QStringLiteral(")");
        for (int i = 0; i < result.rowCount(); ++i) {
            QVariantList values{QString::number(next++), month};
            for (int f = 0; f < fields.size(); ++f) {
                const QVariant v = result.valueAt(i, f);
                // Null sums are stored as 0, while the first field, the employee code, is kept as
                // it is.
                values << (f == 0 || !v.isNull() ? v : QVariant(0));
            }
            db.exec(insert, values);
        }
    }
    t.commit();
}

} // namespace

// compute with no employee list reaches getEmployee through the name registered here.
void registerProcedures()
{
    db::registerProcedure(QStringLiteral("PGetEmployee"), getEmployee);
    db::registerProcedure(QStringLiteral("PAtdDataSumByEmployee"), sumByEmployee);
}

} // namespace qorvan::attendance
