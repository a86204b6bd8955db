/*
 * Edits the four clock periods of the shift under a data set's cursor as a four-row grid, turns
 * typed times into one stored form, and sets up the shift and holiday forms. PeriodModel maps each
 * cell to a Period<n><field> column of the shift data set's current row. Column 0 shows the period
 * number, columns 1 to 6 are times edited as text, and columns 7 and 8 are attended flags shown as
 * check boxes. The model redraws the whole grid whenever the data set moves, changes, resets or
 * loses a row. TAtdClassOrderForm puts this grid under its main grid, and TAtdHolidayForm adds a
 * type lookup to a code table.
 */
#include "shifts.h"
#include "messages.h"
#include "screentexts.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace qorvan::attendance {

namespace {

// Field suffixes in grid column order 1 to 8; fieldOf prefixes them with "Period<n>". The first
// six are times and the last two are flags, which kTimeColumns relies on.
const char *const kPeriodFields[] = {"ClockInTime",       "ClockOutTime",     "ClockInBeginTime", "ClockInEndTime",
                                     "ClockOutBeginTime", "ClockOutEndTime",  "InAttended",       "OutAttended"};
// Titles in the same order as kPeriodFields. The "\n" gives two-line titles, which is why the
// constructor raises the header's minimum height.
const char *const kPeriodTitles[] = {"上班时间",
                                     "下班时间",
                                     "上班打卡时间\n开始时间",
                                     "上班打卡时间\n结束时间",
                                     "下班打卡时间\n开始时间",
                                     "下班打卡时间\n结束时间",
                                     "是否考勤\n上班",
                                     "是否考勤\n下班"};
// Columns 1 to 6 hold times edited as text; any column above this one is a 0/1 check box.
// Reordering kPeriodFields means keeping this split in step.
constexpr int kTimeColumns = 6;

} // namespace

// Tries the formats in order and the first valid parse wins. "8:00" fails "H:m:s", matches "H:m"
// and gives "08:00:00". "0800" has no colon, is too short for "HHmmss", matches "HHmm" and gives
// "08:00:00". "25:00" parses under no format, so ok is false.
QString NormalizeTime(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    // Blank input counts as a valid cleared time: ok stays true and an empty string is returned,
    // which setData then stores.
    if (t.isEmpty())
        return {};
    for (const char *format : {"H:m:s", "H:m", "HHmmss", "HHmm"}) {
        const QTime time = QTime::fromString(t, QString::fromLatin1(format));
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm:ss"));
    }
    *ok = false;
    return {};
}

// ------------------------------------------------------------ PeriodModel

PeriodModel::PeriodModel(db::DataSet *shifts, QObject *parent)
    : QAbstractTableModel(parent), m_shifts(shifts), m_language(ScreenLanguage())
{
    // Every cell depends on the current row, so a cursor move, a row edit, a reset and a removal
    // all redraw the full grid.
    for (auto signal : {&db::DataSet::currentChanged, &db::DataSet::rowChanged})
        connect(shifts, signal, this, [this] { refresh(); });
    connect(shifts, &db::DataSet::reset, this, [this] { refresh(); });
    connect(shifts, &db::DataSet::rowRemoved, this, [this] { refresh(); });
}

// Covers all four rows and every column, from (0,0) to (3,8).
void PeriodModel::refresh() { emit dataChanged(index(0, 0), index(3, columnCount() - 1)); }

QString PeriodModel::fieldOf(int period, int column)
{
    // Column 0 and anything above 8 have no field. This keeps the kPeriodFields index inside its
    // eight entries.
    if (column < 1 || column > 8)
        return {};
    return QStringLiteral("Period%1").arg(period) + QString::fromLatin1(kPeriodFields[column - 1]);
}

// False when the data set is closed, empty or has no current record. Cells then show nothing but
// the period number and cannot be edited.
bool PeriodModel::hasShift() const { return m_shifts->isOpen() && !m_shifts->isEmpty() && m_shifts->recNo() >= 0; }

int PeriodModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

int PeriodModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 9; }

QVariant PeriodModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row() + 1)) : QVariant();
    if (!hasShift())
        return {};
    const QVariant v = m_shifts->value(fieldOf(index.row() + 1, index.column()));
    // Flag columns answer only the check-state role. Any non-zero stored value shows as checked,
    // and no text is drawn.
    if (index.column() > kTimeColumns)
        return role == Qt::CheckStateRole ? QVariant(v.toInt() ? Qt::Checked : Qt::Unchecked) : QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return v.toString();
    return {};
}

bool PeriodModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() == 0 || !hasShift())
        return false;
    QVariant stored;
    // A flag accepts only a check-state change and is stored as 1 or 0. A time accepts only an
    // edit, and only after NormalizeTime succeeds.
    if (index.column() > kTimeColumns) {
        if (role != Qt::CheckStateRole)
            return false;
        stored = value.toInt() == Qt::Checked ? 1 : 0;
    } else {
        if (role != Qt::EditRole)
            return false;
        bool ok = false;
        stored = NormalizeTime(value.toString(), &ok);
        // A bad time is refused with a message and nothing is written, so the cell keeps its old
        // value.
        if (!ok) {
            ShowInfo(QStringLiteral("时间格式应为 HH:MM:SS！"));
            return false;
        }
    }
    // If the data set is already inserting or editing, the value joins that pending change and is
    // posted with it. From browse, the model wraps this one change in edit and post itself.
    const bool editing = m_shifts->state() != db::DataSet::State::Browse;
    if (!editing)
        m_shifts->edit();
    m_shifts->setValue(fieldOf(index.row() + 1, index.column()), stored);
    if (!editing)
        m_shifts->post();
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags PeriodModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Period numbers, and every cell while there is no shift, keep only the default flags, so they
    // cannot be changed.
    if (index.column() == 0 || !hasShift())
        return f;
    return index.column() > kTimeColumns ? f | Qt::ItemIsUserCheckable : f | Qt::ItemIsEditable;
}

QVariant PeriodModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles are translated into the language captured at construction, not the current one.
    return LocalizeText(section == 0 ? QStringLiteral("时段") : QString::fromUtf8(kPeriodTitles[section - 1]), m_language);
}

// ------------------------------------------------------------ TAtdClassOrderForm

TAtdClassOrderForm::TAtdClassOrderForm(QWidget *parent) : TBaseMainDBForm(parent)
{
    setWindowTitle(QStringLiteral("班次"));
    resize(900, 560);
    auto *label = new QLabel(QStringLiteral("上班时段"), this);
    DBGridPeriod = new QTableView(this);
    DBGridPeriod->setObjectName(QStringLiteral("DBGridPeriod"));
    PeriodSource = new PeriodModel(ClientDataSetH, this);
    DBGridPeriod->setModel(PeriodSource);
    DBGridPeriod->verticalHeader()->hide();
    DBGridPeriod->horizontalHeader()->setMinimumHeight(DBGridPeriod->fontMetrics().height() * 2 + 8);
    DBGridPeriod->setColumnWidth(0, 40);
    for (int c = 1; c < 9; ++c)
        DBGridPeriod->setColumnWidth(c, c > kTimeColumns ? 56 : 84);
    // the four rows always in sight, under their two-line titles
    DBGridPeriod->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The height fits the header, exactly four rows, a horizontal scroll bar, both frame borders
    // and 2 spare pixels, so all periods stay visible with vertical scrolling off.
    DBGridPeriod->setFixedHeight(DBGridPeriod->horizontalHeader()->sizeHint().height()
                                 + 4 * DBGridPeriod->verticalHeader()->defaultSectionSize()
                                 + DBGridPeriod->horizontalScrollBar()->sizeHint().height() + 2 * DBGridPeriod->frameWidth() + 2);
    // The label and period grid are placed only when the main grid's parent uses a QVBoxLayout;
    // otherwise they are created but never laid out.
    auto *layout = qobject_cast<QVBoxLayout *>(DBGridH->parentWidget()->layout());
    if (layout) {
        layout->addWidget(label);
        layout->addWidget(DBGridPeriod);
    }
}

void TAtdClassOrderForm::InitDataSets()
{
    // The base set-up runs first so that the table, key and column list set here replace its own.
    TBaseMainDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdClassOrder");
    KeyField = QStringLiteral("ClassOrderCode");
    WhereClause.orderBy = KeyField;
    DataSourceH->setColumns({Column("ClassOrderCode", "班次编号", 90), Column("ClassOrderName", "班次名称", 200)});
}

// ------------------------------------------------------------ TAtdHolidayForm

namespace {

const CodeTableDesc &holidayDesc()
{
    // Built once as a static and shared by every holiday form; the last three members are left
    // empty.
    static const CodeTableDesc desc{QStringLiteral("TAtdHolidayForm"),
                                    QStringLiteral("假期档案"),
                                    QStringLiteral("TAtdHoliday"),
                                    QStringLiteral("Holiday"),
                                    {Column("Holiday", "假日", 100), Column("HolidayName", "假期名称", 140),
                                     Column("HolidayTypeName", "假期类别", 80), Column("Remark", "备注", 260)},
                                    QStringLiteral("Holiday"),
                                    {},
                                    {},
                                    {}};
    return desc;
}

} // namespace

TAtdHolidayForm::TAtdHolidayForm(QWidget *parent) : TCodeTableForm(holidayDesc(), parent) {}

void TAtdHolidayForm::InitDataSets()
{
    TCodeTableForm::InitDataSets();
    // The HolidayTypeName column shows 法假 for a stored HolidayType of "0" and 公假 for "1".
    model()->addLookup(QStringLiteral("HolidayTypeName"), QStringLiteral("HolidayType"),
                       {{QStringLiteral("0"), QStringLiteral("法假"), {}}, {QStringLiteral("1"), QStringLiteral("公假"), {}}});
}

} // namespace qorvan::attendance
