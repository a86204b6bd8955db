/*
 * Keeps monthly shift rosters in two forms: per work class, one stored row holding a day column
 * per day, and per employee, one stored row per employee and day. Free functions read and write
 * both tables inside transactions, RosterModel shows the rows as a grid of fixed columns followed
 * by day columns, and two forms built on TAtdRosterForm drive loading, editing, quick fill, auto
 * arrange, delete and save. A month must be loaded first: loading sets the shift codes, the month
 * and the rows in that order, then records m_month. Save, delete and cancel act on m_month, not on
 * the month box text.
 */
#include "rosters.h"
#include "db/procedures.h"
#include "db/query.h"
#include "dm.h"
#include "frozencolumns.h"
#include "messages.h"
#include "rights.h"
#include "screentexts.h"

#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::attendance {

namespace {

// These two table names are the only ones DeleteRosterMonth accepts, because the name is pasted
// into its SQL.
const QString kEmployeeArrange = QStringLiteral("TAtdEmployeeArrange");
const QString kWorkClassArrange = QStringLiteral("TAtdWorkClassArrange");
// Shown ahead of the database error text when a save fails.
const QString kSaveFailed = QStringLiteral("保存失败！\r错误提示是：");
const QString kAskDeleteMonth = QStringLiteral("确定删除此月轮班纪录吗? ");

// Name of the work-class roster column that holds day d of the month.
QString dayColumn(int d) { return QStringLiteral("ClassOrderCode%1").arg(d); }

// The prepared statement of sql, bound and run; throws on failure.
void run(QSqlQuery &q, const QVariantList &binds)
{
    // Values bind by position, so their order must match the ? marks of the prepared statement.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        throw db::DbError(q.lastError().text());
}

// Prepared once per save and reused for every row; a failed prepare throws before any row is
// written.
QSqlQuery prepared(db::Database &db, const QString &sql)
{
    QSqlQuery q(db.sql());
    if (!q.prepare(sql))
        throw db::DbError(q.lastError().text());
    return q;
}

} // namespace

// dayOfWeek runs 1 for Monday to 7 for Sunday, so subtracting 1 indexes the seven names; an
// invalid date gives an empty string.
QString WeekdayName(const QDate &day)
{
    static const char *const names[] = {"一", "二", "三", "四", "五", "六", "日"};
    return day.isValid() ? QString::fromUtf8(names[day.dayOfWeek() - 1]) : QString();
}

// The month is read as four year digits followed by two month digits; anything IsValidPeriod
// rejects yields an invalid date, which callers treat as 'no month'.
QDate FirstDayOf(const QString &month)
{
    if (!IsValidPeriod(month))
        return {};
    // Day 1 of that month, the anchor for the month's date range and for the weekday headers.
    return QDate(month.left(4).toInt(), month.mid(4, 2).toInt(), 1);
}

// Every defined shift code; setData and quickFill accept a code only if it is in this set.
QSet<QString> ShiftCodes(db::Database &db)
{
    QSet<QString> codes;
    db::Query q(db);
    q.exec(QStringLiteral("Select ClassOrderCode From TAtdClassOrder"));
    while (q.next())
        codes.insert(q.value(0).toString());
    return codes;
}

// Sets days from..to to code and reports whether any slot actually changed. The range is clamped
// to the month. For example, from "0" and to "40" in a 30-day month fill days 1 to 30, provided
// kMaxDays is at least 30. A blank code or a non-numeric bound returns false and changes nothing.
bool QuickFill(DayCodes &days, const QString &from, const QString &to, const QString &code, int daysInMonth)
{
    const QString c = code.trimmed();
    bool okFrom = false, okTo = false;
    const int first = std::max(1, from.trimmed().toInt(&okFrom));
    const int last = std::min({daysInMonth, kMaxDays, to.trimmed().toInt(&okTo)});
    // from > last skips the loop and returns false.
    if (c.isEmpty() || !okFrom || !okTo)
        return false;
    bool changed = false;
    for (int d = first; d <= last; ++d) {
        // The comparison is made before the write, so refilling a range with the code it already
        // holds returns false and the row is not marked modified.
        changed = changed || days[size_t(d - 1)] != c;
        days[size_t(d - 1)] = c;
    }
    return changed;
}

// Copies each employee's work-class roster into their days; overwrite decides whether days that
// already hold a code are replaced.
void AutoArrange(QList<RosterRow> &rows, const QHash<QString, DayCodes> &classRosters, int daysInMonth, bool overwrite)
{
    // An employee whose work class has no roster this month draws from this all-empty set, so
    // overwrite clears their days.
    static const DayCodes none{};
    const int days = std::min(daysInMonth, kMaxDays);
    for (RosterRow &r : rows) {
        const auto it = classRosters.constFind(r.workClass);
        const DayCodes &source = it == classRosters.cend() ? none : *it;
        // Days past daysInMonth are left as they are.
        for (int d = 0; d < days; ++d)
            if (overwrite || r.days[size_t(d)].isEmpty())
                r.days[size_t(d)] = source[size_t(d)];
    }
}

// One roster row per employee with empty days, ordered by code; LoadEmployeeMonth fills in the
// days afterwards.
QList<RosterRow> ListedEmployees(db::Database &db, const QString &month)
{
    const QDate first = FirstDayOf(month);
    if (!first.isValid())
        throw db::DbError(QStringLiteral("月份无效！"));
    QList<RosterRow> rows;
    db::Query q(db);
    // who left before the month has no day in it
    q.exec(QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee"
                          " Where Leaved=0 Or (Leaved=1 And LeaveDay>=?) Order By EmployeeCode"),
           {first.toString(Qt::ISODate)});
    while (q.next()) {
        RosterRow r;
        r.code = q.value(0).toString();
        r.name = q.value(1).toString();
        r.workClass = q.value(2).toString();
        rows.append(r);
    }
    return rows;
}

// Fills rows' days from the stored per-day records of the month and leaves every other day as it
// was. Records of employees who are not in rows are skipped.
void LoadEmployeeMonth(db::Database &db, const QString &month, QList<RosterRow> &rows, const Progress &progress)
{
    const QDate first = FirstDayOf(month);
    if (!first.isValid())
        throw db::DbError(QStringLiteral("月份无效！"));
    QHash<QString, int> rowOf;
    rowOf.reserve(rows.size());
    // Maps employee code to row index so each record finds its row without a scan.
    for (int i = 0; i < rows.size(); ++i)
        rowOf.insert(rows[i].code, i);
    db::Query q(db);
    // Half-open range: from the month's first day up to, but not including, the next month's first
    // day.
    q.exec(QStringLiteral("Select EmployeeCode, ArrangeDate, ClassOrderCode From TAtdEmployeeArrange"
                          " Where ArrangeDate>=? And ArrangeDate<? Order By EmployeeCode"),
           {first.toString(Qt::ISODate), first.addMonths(1).toString(Qt::ISODate)});
    int seen = 0;
    QString last;
    while (q.next()) {
        const QString code = q.value(0).toString();
        const auto it = rowOf.constFind(code);
        if (it == rowOf.cend())
            continue;
        const QVariant v = q.value(1);
        // The driver may return the date column as a date-time or as a date; either way only the
        // date part is used.
        const QDate day = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        if (!day.isValid() || day.day() > kMaxDays)
            continue;
        rows[*it].days[size_t(day.day() - 1)] = q.value(2).toString();
        // Records arrive sorted by employee, so a code change means a new employee. Progress
        // therefore counts employees that have stored records, and can stop short of the total.
        if (code != last && progress)
            progress(++seen, int(rows.size()));
        last = code;
    }
}

// Writes the month for all rows in one transaction. Every (employee, day) pair that has no stored
// record is inserted, including pairs with an empty shift; a stored record is updated only when
// its shift differs. Returns the number of inserts and updates.
SaveCounts SaveEmployeeMonth(db::Database &db, const QString &month, const QList<RosterRow> &rows, const Progress &progress)
{
    const QDate first = FirstDayOf(month);
    if (!first.isValid())
        throw db::DbError(QStringLiteral("月份无效！"));
    // Uses the month's real length, so day columns past the month's end are never written.
    const int days = first.daysInMonth();
    db::Transaction t(db);
    // what is stored, by (employee, day), read inside the transaction
    struct Stored {
        QString itemCode;
        QString shift;
    };
    QHash<QString, Stored> stored;
    // The unit separator keeps keys apart: employee "A1" on day 1 and employee "A" on day 11 give
    // different keys.
    auto key = [](const QString &employee, int day) { return employee + QChar(u'\x1f') + QString::number(day); };
    {
        db::Query q(db);
        q.exec(QStringLiteral("Select ItemCode, EmployeeCode, ArrangeDate, ClassOrderCode From TAtdEmployeeArrange"
                              " Where ArrangeDate>=? And ArrangeDate<?"),
               {first.toString(Qt::ISODate), first.addMonths(1).toString(Qt::ISODate)});
        while (q.next()) {
            const QVariant v = q.value(2);
            const QDate day = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
            stored.insert(key(q.value(1).toString(), day.day()), {q.value(0).toString(), q.value(3).toString()});
        }
    }
    // Counted first so the serial numbers for all inserts come from one block. For example, two
    // employees in a 30-day month, one fully stored and one with nothing stored, reserve 30
    // numbers and insert 30 records.
    int missing = 0;
    for (const RosterRow &r : rows)
        for (int d = 1; d <= days; ++d)
            if (!stored.contains(key(r.code, d)))
                ++missing;
    qint64 next = missing ? db::takeSerialBlock(db, QStringLiteral("TAtdEmployeeArrangeItemCode"), missing) : 0;
    QSqlQuery insert = prepared(db, QStringLiteral("Insert Into TAtdEmployeeArrange (ItemCode, ArrangeMonth, WorkClassCode,"
                                                   " EmployeeCode, ArrangeDate, ClassOrderCode) Values (?, ?, ?, ?, ?, ?)"));
    QSqlQuery update = prepared(db, QStringLiteral("Update TAtdEmployeeArrange Set ClassOrderCode=? Where ItemCode=?"));
    // ISO date strings for each day, built once instead of once per employee.
    QStringList dates;
    for (int d = 1; d <= days; ++d)
        dates << first.addDays(d - 1).toString(Qt::ISODate);
    SaveCounts n;
    for (int i = 0; i < rows.size(); ++i) {
        const RosterRow &r = rows[i];
        for (int d = 1; d <= days; ++d) {
            const QString shift = r.days[size_t(d - 1)];
            const auto it = stored.constFind(key(r.code, d));
            if (it == stored.cend()) {
                run(insert, {QString::number(next++), month, r.workClass, r.code, dates[d - 1], shift});
                ++n.inserted;
            } else if (it->shift != shift) {
                run(update, {shift, it->itemCode});
                ++n.updated;
            }
        }
        if (progress)
            progress(i + 1, int(rows.size()));
    }
    // A throw from any run() leaves this commit unreached.
    t.commit();
    return n;
}

// Deletes every roster record of the month from one of the two roster tables and returns db.exec's
// result.
int DeleteRosterMonth(db::Database &db, const QString &table, const QString &month)
{
    if (table != kEmployeeArrange && table != kWorkClassArrange)
        throw db::DbError(QStringLiteral("不是排班表：") + table);
    return db.exec(QStringLiteral("Delete From ") + table + QStringLiteral(" Where ArrangeMonth=?"), {month});
}

// Each work class's stored day codes for the month, keyed by work class code; AutoArrange reads
// them.
QHash<QString, DayCodes> WorkClassRosters(db::Database &db, const QString &month)
{
    QHash<QString, DayCodes> rosters;
    db::Query q(db);
    q.exec(QStringLiteral("Select * From TAtdWorkClassArrange Where ArrangeMonth=?"), {month});
    const int cls = q.columnIndex(QStringLiteral("WorkClassCode"));
    while (q.next()) {
        DayCodes days;
        // Columns are looked up by name, so the result does not depend on the column order of
        // Select *.
        for (int d = 1; d <= kMaxDays; ++d)
            days[size_t(d - 1)] = q.value(dayColumn(d)).toString();
        rosters.insert(q.value(cls).toString(), days);
    }
    return rosters;
}

// The month's stored work-class rows, each carrying its ItemCode. A month with no stored rows
// instead gives one blank row per work class with an empty itemCode, which SaveWorkClassMonth
// inserts.
QList<RosterRow> LoadWorkClassMonth(db::Database &db, const QString &month)
{
    QList<RosterRow> rows;
    db::Query q(db);
    q.exec(QStringLiteral("Select a.*, w.WorkClassName From TAtdWorkClassArrange a"
                          " Left Join TWorkClass w On w.WorkClassCode=a.WorkClassCode"
                          " Where a.ArrangeMonth=? Order By a.WorkClassCode"),
           {month});
    while (q.next()) {
        RosterRow r;
        r.itemCode = q.value(QStringLiteral("ItemCode")).toString();
        r.code = q.value(QStringLiteral("WorkClassCode")).toString();
        r.name = q.value(QStringLiteral("WorkClassName")).toString();
        for (int d = 1; d <= kMaxDays; ++d)
            r.days[size_t(d - 1)] = q.value(dayColumn(d)).toString();
        rows.append(r);
    }
    // A month with stored rows never gets the blank work-class list.
    if (!rows.isEmpty())
        return rows;
    q.exec(QStringLiteral("Select WorkClassCode, WorkClassName From TWorkClass Order By WorkClassCode"));
    while (q.next()) {
        RosterRow r;
        r.code = q.value(0).toString();
        r.name = q.value(1).toString();
        rows.append(r);
    }
    return rows;
}

// Inserts rows with an empty itemCode and updates the rest by itemCode, in one transaction; new
// keys are written back into rows.
void SaveWorkClassMonth(db::Database &db, const QString &month, QList<RosterRow> &rows)
{
    if (!IsValidPeriod(month))
        throw db::DbError(QStringLiteral("月份无效！"));
    // Column names, placeholders and set clauses are built in the same day order, so the bound day
    // values line up with them.
    QStringList cols, marks, sets;
    for (int d = 1; d <= kMaxDays; ++d) {
        cols << dayColumn(d);
        marks << QStringLiteral("?");
        sets << dayColumn(d) + QStringLiteral("=?");
    }
    db::Transaction t(db);
    QSqlQuery insert = prepared(db, QStringLiteral("Insert Into TAtdWorkClassArrange (ItemCode, ArrangeMonth, WorkClassCode, ")
                                        + cols.join(QStringLiteral(", ")) + QStringLiteral(") Values (?, ?, ?, ")
                                        + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // The day values are bound first and itemCode last, matching the final ? of the Where clause.
    QSqlQuery update = prepared(db, QStringLiteral("Update TAtdWorkClassArrange Set ") + sets.join(QStringLiteral(", "))
                                        + QStringLiteral(" Where ItemCode=?"));
    QHash<int, QString> newKeys;
    for (int i = 0; i < rows.size(); ++i) {
        const RosterRow &r = rows[i];
        QVariantList days;
        for (const QString &s : r.days)
            days << s;
        // An empty itemCode marks a row never stored; it gets a fresh serial as its key.
        if (r.itemCode.isEmpty()) {
            const QString key = QString::number(db::nextSerial(db, QStringLiteral("TAtdClassArrangeItemCode")));
            run(insert, QVariantList{key, month, r.code} + days);
            newKeys.insert(i, key);
        } else {
            run(update, days + QVariantList{r.itemCode});
        }
    }
    t.commit();
    // Keys are written back only after the commit, so after a failed save the rows still have no
    // key and the next save inserts them again.
    for (auto it = newKeys.cbegin(); it != newKeys.cend(); ++it)
        rows[it.key()].itemCode = it.value();
}

// ------------------------------------------------------------ RosterModel

RosterModel::RosterModel(Kind kind, QObject *parent) : QAbstractTableModel(parent), m_kind(kind), m_language(ScreenLanguage()) {}

// Changing the month changes the day count and the weekday labels, so the whole horizontal header
// is refreshed.
void RosterModel::setMonth(const QString &month)
{
    m_month = month;
    m_first = FirstDayOf(month);
    // With no valid month, all kMaxDays day columns count as usable.
    m_days = m_first.isValid() ? m_first.daysInMonth() : kMaxDays;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void RosterModel::setRows(QList<RosterRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_modified = false;
    endResetModel();
}

// Needed after code edits rows() directly (quick fill, auto arrange), which bypasses setData; it
// marks the model modified and repaints the row.
void RosterModel::rowChanged(int row)
{
    m_modified = true;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RosterModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// Every day column up to kMaxDays always exists; showDays hides the ones past the month's end.
int RosterModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : fixedColumns() + kMaxDays; }

QString RosterModel::fixedValue(const RosterRow &r, int column) const
{
    if (m_kind == Kind::Employees)
        return column == 0 ? r.code : column == 1 ? r.name : r.workClass;
    return column == 0 ? m_month : column == 1 ? r.code : r.name;
}

QVariant RosterModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const RosterRow &r = m_rows[index.row()];
    // Day columns give day >= 1; fixed columns give 0 or less and show fixedValue instead.
    const int day = index.column() - fixedColumns() + 1;
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return day >= 1 ? r.days[size_t(day - 1)] : fixedValue(r, index.column());
    if (role == Qt::TextAlignmentRole && day >= 1)
        return int(Qt::AlignCenter);
    // dayOfWeek 6 and 7 are Saturday and Sunday; those columns are drawn grey with light text.
    if (day >= 1 && m_first.isValid() && day <= m_days && m_first.addDays(day - 1).dayOfWeek() >= 6) {
        if (role == Qt::BackgroundRole)
            return QBrush(QColor(128, 128, 128));
        if (role == Qt::ForegroundRole)
            return QBrush(QColor(254, 251, 239));
    }
    return {};
}

bool RosterModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int day = index.column() - fixedColumns() + 1;
    // Only day columns within the month can be edited; anything else is refused.
    if (role != Qt::EditRole || !index.isValid() || day < 1 || day > m_days)
        return false;
    const QString code = value.toString().trimmed();
    // An empty code clears the day. An unknown code shows a message and keeps the old value, so
    // setShiftCodes must run before editing.
    if (!code.isEmpty() && !m_shifts.contains(code)) {
        ShowInfo(code + QStringLiteral("班次不存在！"));
        return false;
    }
    m_rows[index.row()].days[size_t(day - 1)] = code;
    m_modified = true;
    emit dataChanged(index, index);
    return true;
}

// Only day columns are editable; fixed columns stay read-only.
Qt::ItemFlags RosterModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() >= fixedColumns())
        f |= Qt::ItemIsEditable;
    return f;
}

// Each fixed column shows its localized name. Each day column shows the weekday above the day
// number, or only the number while no valid month is set or the day is past the month's end.
QVariant RosterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const employee[] = {"员工编号", "员工名称", "班组编号"};
    static const char *const workClass[] = {"月份", "班组编号", "班组名称"};
    if (section < fixedColumns())
        return LocalizeText(QString::fromUtf8(m_kind == Kind::Employees ? employee[section] : workClass[section]), m_language);
    const int day = section - fixedColumns() + 1;
    if (!m_first.isValid() || day > m_days)
        return QString::number(day);
    return WeekdayName(m_first.addDays(day - 1)) + QLatin1Char('\n') + QString::number(day);
}

// ------------------------------------------------------------ shared layout

namespace {

// Adds an optional label and a fixed-width line edit to row, and returns the edit.
QLineEdit *box(QWidget *parent, QHBoxLayout *row, const char *name, const char *label, int width)
{
    if (label)
        row->addWidget(new QLabel(QString::fromUtf8(label), parent));
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setFixedWidth(width);
    row->addWidget(e);
    return e;
}

// Day columns past the month's end hidden.
void showDays(QTableView *v, const RosterModel *m)
{
    // Day column d sits at fixedColumns() + d - 1.
    for (int d = 1; d <= kMaxDays; ++d)
        v->setColumnHidden(m->fixedColumns() + d - 1, d > m->days());
}

// "from" = 1 and "to" = the days of a six-character month.
void setRange(const QString &month, QLineEdit *from, QLineEdit *to)
{
    // Leaves the range as it is while the month text is incomplete or invalid, which happens on
    // every keystroke while typing.
    if (month.size() != 6 || DaysInPeriod(month) <= 0)
        return;
    from->setText(QStringLiteral("1"));
    to->setText(QString::number(DaysInPeriod(month)));
}

// Double-clicking the shift box fills as well.
class DoubleClickFill : public QObject {
public:
    DoubleClickFill(QObject *parent, std::function<void()> fill) : QObject(parent), m_fill(std::move(fill)) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick)
            RunGuarded(m_fill);
        // Returns the base result, so the line edit still receives the double-click itself.
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_fill;
};

} // namespace

// The first entry carries empty data, meaning all work classes; filterWorkClass tests for that
// empty value.
void FillWorkClassFilter(QComboBox *list)
{
    list->clear();
    list->addItem(QStringLiteral("<全部>"), QString());
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select WorkClassCode, WorkClassName From TWorkClass Order By WorkClassCode"));
    while (q.next())
        list->addItem(q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString(), q.value(0).toString());
}

// ------------------------------------------------------------ TAtdRosterForm

TAtdRosterForm::TAtdRosterForm(RosterModel::Kind kind, QWidget *parent) : TBaseDBForm(parent)
{
    Layout = new QVBoxLayout(this);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Action_Delete = addAction(ToolBar, "Action_Delete", QStringLiteral("删除"));
    Action_Save = addAction(ToolBar, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(ToolBar, "Action_Cancel", QStringLiteral("取消"));
    Action_Close = addAction(ToolBar, "Action_Close", QStringLiteral("关闭"));
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    Layout->addWidget(ToolBar);
    HeaderRow = new QHBoxLayout;
    Edit_ArrangeMonth = box(this, HeaderRow, "Edit_ArrangeMonth", "排班年月", 70);
    Edit_ArrangeMonth->setMaxLength(6);
    Layout->addLayout(HeaderRow);
    Model = new RosterModel(kind, this);
    DBGridH = new QTableView(this);
    DBGridH->setObjectName(QStringLiteral("DBGridH"));
    DBGridH->setModel(Model);
    // Narrow day columns; the header is two text lines high because each day label shows the
    // weekday above the number.
    DBGridH->horizontalHeader()->setDefaultSectionSize(34);
    DBGridH->horizontalHeader()->setMinimumHeight(DBGridH->fontMetrics().height() * 2 + 8);
    DBGridH->verticalHeader()->setDefaultSectionSize(DBGridH->fontMetrics().height() + 6);
    DBGridH->setColumnWidth(0, 80);
    DBGridH->setColumnWidth(1, 80);
    DBGridH->setColumnWidth(2, 70);
    DBGridH->setSelectionMode(QAbstractItemView::SingleSelection);
    // Only key presses open a cell editor, so a double-click can trigger quick fill instead.
    DBGridH->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // The fixed columns stay in view while the day columns scroll.
    FreezeColumns(DBGridH, Model->fixedColumns());
}

// Subclasses add their own header widgets first and then call this, so those widgets come before
// the date range, the shift box and the grid.
void TAtdRosterForm::finishLayout()
{
    HeaderRow->addSpacing(24);
    Edit_DateFrom = box(this, HeaderRow, "Edit_DateFrom", "日期从", 36);
    Edit_DateTo = box(this, HeaderRow, "Edit_DateTo", "到", 36);
    Edit_WorkClassCode = box(this, HeaderRow, "Edit_WorkClassCode", "排", 36);
    HeaderRow->addWidget(new QLabel(QStringLiteral("班"), this));
    HeaderRow->addStretch();
    Layout->addWidget(DBGridH, 1);
    const auto fill = [this] { quickFill(); };
    // Quick fill runs on any change to the shift box, on a double-click in a row's fixed columns,
    // and on a double-click in the shift box.
    connect(Edit_WorkClassCode, &QLineEdit::textChanged, this, [fill] { RunGuarded(fill); });
    connect(DBGridH, &QTableView::doubleClicked, this, [this, fill](const QModelIndex &i) {
        if (i.column() < Model->fixedColumns())
            RunGuarded(fill);
    });
    Edit_WorkClassCode->installEventFilter(new DoubleClickFill(this, fill));
    connect(Edit_ArrangeMonth, &QLineEdit::textChanged, this,
            [this](const QString &t) { setRange(t.trimmed(), Edit_DateFrom, Edit_DateTo); });
}

// Fills the current row's days in the From..To range with the typed shift code. It does nothing
// while any of the three boxes is blank.
void TAtdRosterForm::quickFill()
{
    const QString code = Edit_WorkClassCode->text().trimmed();
    if (code.isEmpty() || Edit_DateFrom->text().trimmed().isEmpty() || Edit_DateTo->text().trimmed().isEmpty())
        return;
    // Checked against a fresh read of the shift table, not the model's cached set.
    if (!ShiftCodes(TDM::connection()).contains(code)) {
        ShowInfo(code + QStringLiteral("班次不存在！"));
        return;
    }
    const int row = DBGridH->currentIndex().row();
    if (row < 0 || row >= Model->rows().size())
        return;
    // rowChanged is called only when QuickFill reports a real change, so refilling with the same
    // code does not mark the form modified.
    if (QuickFill(Model->rows()[row].days, Edit_DateFrom->text(), Edit_DateTo->text(), code, Model->days()))
        Model->rowChanged(row);
}

// Pushes the text of a cell editor still open inside the grid into the model through setData, so
// the last typed cell is part of the save.
void TAtdRosterForm::commitEditor()
{
    QWidget *editor = QApplication::focusWidget();
    if (editor && editor != DBGridH && DBGridH->isAncestorOf(editor))
        emit DBGridH->itemDelegate()->commitData(editor);
}

// Enter in the month box raises returnPressed, which each subclass connects to its load; Enter
// elsewhere goes to the base form.
bool TAtdRosterForm::enterPressed(QWidget *focus)
{
    if (focus != Edit_ArrangeMonth)
        return TBaseDBForm::enterPressed(focus);
    emit Edit_ArrangeMonth->returnPressed();
    return true;
}

// Checks the delete right first, then asks for confirmation; gives false while no month is loaded.
bool TAtdRosterForm::askDeleteMonth() const
{
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    return !m_month.isEmpty() && AskYesNo(kAskDeleteMonth);
}

// ------------------------------------------------------------ work-class roster

TAtdWorkClassArrangeForm::TAtdWorkClassArrangeForm(QWidget *parent) : TAtdRosterForm(RosterModel::Kind::WorkClasses, parent)
{
    setWindowTitle(QStringLiteral("班组排班"));
    resize(1100, 520);
    BitBtn_OK = new QPushButton(QStringLiteral("确定"), this);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    HeaderRow->addWidget(BitBtn_OK);
    // The OK button is added before finishLayout, so it sits right after the month box.
    finishLayout();
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { RunGuarded([this] { loadMonth(); }); });
    connect(Edit_ArrangeMonth, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { loadMonth(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteMonth(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
}

void TAtdWorkClassArrangeForm::InitDataSets()
{
    TAtdRosterForm::InitDataSets();
    TableName = kWorkClassArrange;
    KeyField = QStringLiteral("ItemCode");
}

// An invalid month clears the box and refocuses it without touching the loaded data.
void TAtdWorkClassArrangeForm::loadMonth()
{
    const QString month = Edit_ArrangeMonth->text().trimmed();
    if (!IsValidPeriod(month)) {
        Edit_ArrangeMonth->clear();
        Edit_ArrangeMonth->setFocus();
        return;
    }
    db::Database &db = TDM::connection();
    // Shift codes and month are set before the rows, so setData checks and day count are ready
    // when the grid shows them.
    Model->setShiftCodes(ShiftCodes(db));
    Model->setMonth(month);
    Model->setRows(LoadWorkClassMonth(db, month));
    m_month = month;
    setRange(month, Edit_DateFrom, Edit_DateTo);
    showDays(DBGridH, Model);
    // Selects the first day cell so quick fill and typing have a current row.
    if (Model->rowCount() > 0)
        DBGridH->setCurrentIndex(Model->index(0, Model->fixedColumns()));
}

// Deletes the loaded month, then reloads it, which now shows one blank row per work class.
void TAtdWorkClassArrangeForm::deleteMonth()
{
    if (!askDeleteMonth())
        return;
    DeleteRosterMonth(TDM::connection(), kWorkClassArrange, m_month);
    Edit_ArrangeMonth->setText(m_month);
    loadMonth();
}

// Database errors are reported and give false; any other exception reaches the RunGuarded wrapper
// around the action.
bool TAtdWorkClassArrangeForm::save()
{
    RequireRight(this, Right::Alter, QStringLiteral("保存"));
    if (m_month.isEmpty())
        return false;
    // Must precede the save, or the value in an open cell editor is lost.
    commitEditor();
    try {
        SaveWorkClassMonth(TDM::connection(), m_month, Model->rows());
    } catch (const db::DbError &e) {
        ShowError(kSaveFailed, e);
        return false;
    }
    Model->setModified(false);
    ShowInfo(QStringLiteral("保存成功！"));
    return true;
}

// Discards unsaved edits by reloading the loaded month from the database.
void TAtdWorkClassArrangeForm::cancel()
{
    if (m_month.isEmpty())
        return;
    Edit_ArrangeMonth->setText(m_month);
    loadMonth();
}

// ------------------------------------------------------------ employee roster

TAtdEmployeeArrangeForm::TAtdEmployeeArrangeForm(QWidget *parent) : TAtdRosterForm(RosterModel::Kind::Employees, parent)
{
    setWindowTitle(QStringLiteral("员工排班"));
    resize(1180, 600);
    Action_Query = new QAction(QStringLiteral("查询"), this);
    Action_Query->setObjectName(QStringLiteral("Action_Query"));
    // Query goes before Delete and Auto before Close in the toolbar.
    ToolBar->insertAction(Action_Delete, Action_Query);
    Action_Auto = new QAction(QStringLiteral("自动排班"), this);
    Action_Auto->setObjectName(QStringLiteral("Action_Auto"));
    ToolBar->insertAction(Action_Close, Action_Auto);
    HeaderRow->addWidget(new QLabel(QStringLiteral("班    组"), this));
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    ComboBox_WorkClass->setMinimumWidth(120);
    HeaderRow->addWidget(ComboBox_WorkClass);
    CheckBox_Cover = new QCheckBox(QStringLiteral("覆盖已排班数据"), this);
    CheckBox_Cover->setObjectName(QStringLiteral("CheckBox_Cover"));
    HeaderRow->addWidget(CheckBox_Cover);
    finishLayout();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setVisible(false);
    Layout->addWidget(ProgressBar);

    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Edit_ArrangeMonth, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteMonth(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Auto, &QAction::triggered, this, [this] { RunGuarded([this] { autoArrange(); }); });
    // Changing the work class only hides or shows rows; nothing is reloaded.
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { filterWorkClass(); });
}

void TAtdEmployeeArrangeForm::InitDataSets()
{
    TAtdRosterForm::InitDataSets();
    TableName = kEmployeeArrange;
    KeyField = QStringLiteral("ItemCode");
    FillWorkClassFilter(ComboBox_WorkClass);
}

// Updates the bar only on every 50th step and on the last one, so a load of 120 employees repaints
// at 50, 100 and 120. processEvents excludes user input, so the bar repaints while clicks are not
// handled mid-load.
Progress TAtdEmployeeArrangeForm::progress()
{
    return [this](int done, int total) {
        if (done % 50 != 0 && done != total)
            return;
        ProgressBar->setMaximum(total);
        ProgressBar->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TAtdEmployeeArrangeForm::query()
{
    const QString month = Edit_ArrangeMonth->text().trimmed();
    if (!IsValidPeriod(month)) {
        ShowInfo(QStringLiteral("月份无效！"));
        // An invalid month puts back the last month that was shown.
        Edit_ArrangeMonth->setText(m_shownMonth);
        Edit_ArrangeMonth->setFocus();
        return;
    }
    db::Database &db = TDM::connection();
    Model->setShiftCodes(ShiftCodes(db));
    QList<RosterRow> rows = ListedEmployees(db, month);
    ProgressBar->setVisible(true);
    // Days are filled before the rows go to the model, so the grid is reset only once.
    LoadEmployeeMonth(db, month, rows, progress());
    ProgressBar->setVisible(false);
    Model->setMonth(month);
    Model->setRows(std::move(rows));
    m_month = m_shownMonth = month;
    setRange(month, Edit_DateFrom, Edit_DateTo);
    showDays(DBGridH, Model);
    // Applied again so the current filter covers the new rows.
    filterWorkClass();
    if (Model->rowCount() > 0)
        DBGridH->setCurrentIndex(Model->index(0, Model->fixedColumns()));
}

// Hides each row whose work class differs from the selected one; the all-classes entry shows every
// row.
void TAtdEmployeeArrangeForm::filterWorkClass()
{
    const QString cls = ComboBox_WorkClass->currentData().toString();
    const auto &rows = Model->rows();
    for (int i = 0; i < rows.size(); ++i)
        DBGridH->setRowHidden(i, !cls.isEmpty() && rows[i].workClass != cls);
}

void TAtdEmployeeArrangeForm::autoArrange()
{
    if (m_month.isEmpty())
        return;
    // Acts on all rows, including rows hidden by the work-class filter.
    AutoArrange(Model->rows(), WorkClassRosters(TDM::connection(), m_month), Model->days(), CheckBox_Cover->isChecked());
    for (int i = 0; i < Model->rowCount(); ++i)
        Model->rowChanged(i);
}

// Same order as the work-class save, but it shows no success message; the bar is hidden on both
// paths.
bool TAtdEmployeeArrangeForm::save()
{
    RequireRight(this, Right::Alter, QStringLiteral("保存"));
    if (m_month.isEmpty())
        return false;
    commitEditor();
    ProgressBar->setVisible(true);
    try {
        SaveEmployeeMonth(TDM::connection(), m_month, Model->rows(), progress());
    } catch (const db::DbError &e) {
        ProgressBar->setVisible(false);
        ShowError(kSaveFailed, e);
        return false;
    }
    ProgressBar->setVisible(false);
    Model->setModified(false);
    return true;
}

// After deleting the loaded month, the query shows its employees with empty days.
void TAtdEmployeeArrangeForm::deleteMonth()
{
    if (!askDeleteMonth())
        return;
    DeleteRosterMonth(TDM::connection(), kEmployeeArrange, m_month);
    Edit_ArrangeMonth->setText(m_month);
    query();
}

void TAtdEmployeeArrangeForm::cancel()
{
    if (m_month.isEmpty())
        return;
    // Any error while reloading is swallowed, so cancel never reports a failure.
    try {
        Edit_ArrangeMonth->setText(m_month);
        query();
    } catch (...) {
    }
}

} // namespace qorvan::attendance
