/*
 * Builds the attendance processing screens: posting raw punches over a date range, and viewing,
 * editing and computing the per-day attendance rows of a month. Long runs take the RunProgress
 * callback from TRunPanel::start, which moves the bar, pumps events and returns false once 停止 is
 * clicked; finish hides the panel, and ShowRunResult reports the RunResult. In the computation
 * form, query loads the month's TAtdData rows with a computed weekday column and the month's
 * employees from PGetEmployee. Picking an employee filters the day rows, and edits mark rows
 * Modified through beforePost so that calc recomputes only those rows. calcAll runs ComputeRange
 * over the whole month and then re-queries. AtdRowsModel shows slot times as "HH:mm" and turns
 * typed times back into full date-times on the row's date.
 */
#include "postforms.h"
#include "common.h"
#include "atdwidgets.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/procedures.h"
#include "dbgrid.h"
#include "dm.h"
#include "messages.h"
#include "rights.h"
#include "rosters.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::attendance {

namespace {

// Shown when the month text fails IsValidPeriod; query then puts the last good month back into the
// edit.
const QString kInvalidMonth = QStringLiteral("月份无效！");

QLabel *label(const QString &text, QWidget *parent) { return new QLabel(text, parent); }

// "星期" of a row, named in SQL from the engine's weekday number (0 Sunday).
QString weekdayColumn(const db::Dialect &d, QVariantList &binds)
{
    // d.weekday wraps AtdDate in the engine's weekday expression. Each name goes in as a bound
    // parameter rather than a literal, so binds gains seven values, in weekday order, before any
    // the caller adds. The caller must append its own binds after these, because the Case comes
    // before the Where in the SQL.
    QString sql = QStringLiteral("Case ") + d.weekday(QStringLiteral("AtdDate"));
    const QStringList names{QStringLiteral("日"), QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                            QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
    for (int i = 0; i < 7; ++i) {
        // For example, i = 6 gives " When 6 Then ?", bound to names[6]; AtdRowsModel greys rows
        // whose Weekday equals names[6] or names[0], so the two lists must stay in step.
        sql += QStringLiteral(" When %1 Then ?").arg(i);
        binds << names[i];
    }
    return sql + QStringLiteral(" End As Weekday");
}

// The day rows: slots shown and typed as "HH:NN" on the row's date; an
// edited row red, Saturdays and Sundays grey.
class AtdRowsModel : public db::DataSetModel {
public:
    using db::DataSetModel::DataSetModel;
    // For a slot column, Display and Edit return only the time part of the stored date-time, so
    // 08:05:30 shows as "08:05" and null shows as an empty string.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int slot = slotOf(index);
        if (slot >= 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QVariant v = dataSet()->valueAt(index.row(), fieldOfColumn(index.column()));
            return v.isNull() ? QString() : v.toDateTime().toString(QStringLiteral("HH:mm"));
        }
        // A modified row wins over a weekend row. Both get white text, on red when modified or on
        // grey for Saturday and Sunday; every other row keeps the base colours.
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            const bool modified = dataSet()->valueAt(index.row(), QStringLiteral("Modified")).toInt() == 1;
            const QString day = dataSet()->valueAt(index.row(), QStringLiteral("Weekday")).toString();
            if (modified || day == QLatin1String("六") || day == QLatin1String("日")) {
                if (role == Qt::ForegroundRole)
                    return QColor(Qt::white);
                return modified ? QColor(Qt::red) : QColor(Qt::gray);
            }
        }
        return db::DataSetModel::data(index, role);
    }
    // Only the Edit role on slot columns is converted here; every other column and role goes to
    // the base model unchanged.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const int slot = slotOf(index);
        if (slot < 0 || role != Qt::EditRole)
            return db::DataSetModel::setData(index, value, role);
        const QString text = value.toString().trimmed();
        // Clearing the text stores null, which data() then shows as an empty cell.
        if (text.isEmpty())
            return db::DataSetModel::setData(index, QVariant(), role);
        // "H:mm" is tried first, then "H:mm:ss", so "8:05" becomes 08:05:00. Text such as "25:00"
        // fails both and returns false, leaving the stored value as it was.
        QTime t = QTime::fromString(text, QStringLiteral("H:mm"));
        if (!t.isValid())
            t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
        if (!t.isValid())
            return false;
        const QDate day = dataSet()->valueAt(index.row(), QStringLiteral("AtdDate")).toDate();
        // The typed time is joined to the row's own AtdDate and stored as "yyyy-MM-dd HH:mm:ss"
        // text, so a slot always lands on that row's day.
        return db::DataSetModel::setData(index, QDateTime(day, t).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), role);
    }

private:
    // Gives the slot index 0..kSlots-1 whose SlotColumn(k) name matches the column's field name,
    // ignoring case. Columns with no field, or with any other name, give -1.
    int slotOf(const QModelIndex &index) const
    {
        const int field = fieldOfColumn(index.column());
        if (field < 0)
            return -1;
        const QString name = dataSet()->field(field).name;
        for (int k = 0; k < kSlots; ++k)
            if (name.compare(SlotColumn(k), Qt::CaseInsensitive) == 0)
                return k;
        return -1;
    }
};

} // namespace

// ------------------------------------------------------------ TRunPanel

TRunPanel::TRunPanel(QWidget *parent) : QWidget(parent)
{
    // The panel stays hidden until start. The stop button only sets m_stop, which the run sees at
    // its next progress call.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    BitBtn_Stop = new QPushButton(QStringLiteral("停止"), this);
    BitBtn_Stop->setObjectName(QStringLiteral("BitBtn_Stop"));
    row->addWidget(ProgressBar, 1);
    row->addWidget(BitBtn_Stop);
    connect(BitBtn_Stop, &QPushButton::clicked, this, [this] { m_stop = true; });
    setVisible(false);
}

RunProgress TRunPanel::start()
{
    // m_stop is reset here rather than in finish, so each run begins unstopped. A range of 0..1 at
    // value 0 shows an empty bar before the first callback.
    m_stop = false;
    ProgressBar->setRange(0, 1);
    ProgressBar->setValue(0);
    setVisible(true);
    return [this](int done, int total) {
        // The max(total, 1) keeps the range from becoming 0..0. With total 0, the bar is 0..1 at
        // value 0; done 5 of total 3 is clamped to 3.
        ProgressBar->setRange(0, std::max(total, 1));
        ProgressBar->setValue(std::min(done, std::max(total, 1)));
        // The first pass, without user input, lets the bar repaint; posted events are then
        // delivered before the full pass lets a click on 停止 through.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QApplication::sendPostedEvents();
        // the stop button is the one input taken while the run goes on
        QApplication::processEvents();
        // The caller must stop looping once this returns false; calc checks it before every row.
        return !m_stop;
    };
}

void TRunPanel::finish() { setVisible(false); }

void ShowRunResult(const QString &what, const RunResult &r)
{
    // A stopped run gets the stopped message only, and none of the counts are reported.
    if (r.stopped) {
        ShowInfo(what + QStringLiteral("已停止，没有保存任何数据。"));
        return;
    }
    QString text = what + QStringLiteral("完毕：考勤记录新增 %1 条，修改 %2 条").arg(r.inserted).arg(r.updated);
    // The punch counts and the computed count are each added only when nonzero. For example,
    // inserted 3, updated 0 and computed 5 give "…新增 3 条，修改 0 条；计算 5 条。".
    if (r.punches)
        text += QStringLiteral("；原始数据 %1 条，登帐 %2 条").arg(r.punches).arg(r.placed);
    if (r.computed)
        text += QStringLiteral("；计算 %1 条").arg(r.computed);
    text += QStringLiteral("。");
    // Errors are only counted in the main text; the full list, one per line, goes to ShowInfo as
    // details.
    if (!r.errors.isEmpty())
        text += QStringLiteral("\n有 %1 条提示，见详细信息。").arg(r.errors.size());
    ShowInfo(text, r.errors.join(QLatin1Char('\n')));
}

// ------------------------------------------------------------ posting

TAtdOriginalDataPostForm::TAtdOriginalDataPostForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("考勤原始数据登帐"));
    resize(900, 560);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Action_Query = ToolAction(bar, this, "Action_Query", QStringLiteral("查询"));
    Action_Post = ToolAction(bar, this, "Action_Post", QStringLiteral("登帐"));
    Action_Close = ToolAction(bar, this, "Action_Close", QStringLiteral("关闭"));
    layout->addWidget(bar);
    auto *header = new QHBoxLayout;
    DateEdit_From = new QDateEdit(QDate::currentDate(), this);
    DateEdit_From->setObjectName(QStringLiteral("DateEdit_From"));
    DateEdit_To = new QDateEdit(QDate::currentDate(), this);
    DateEdit_To->setObjectName(QStringLiteral("DateEdit_To"));
    for (QDateEdit *e : {DateEdit_From, DateEdit_To}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    header->addWidget(label(QStringLiteral("考勤日期从"), this));
    header->addWidget(DateEdit_From);
    header->addWidget(label(QStringLiteral("到"), this));
    header->addWidget(DateEdit_To);
    header->addStretch(1);
    layout->addLayout(header);
    QueryH = new db::DataSet(this);
    m_model = new db::DataSetModel(QueryH, this);
    m_model->setColumns({{QStringLiteral("EmployeeCode"), QStringLiteral("员工编号"), 90, -1, true},
                         {QStringLiteral("EmployeeName"), QStringLiteral("员工姓名"), 90, -1, true},
                         {QStringLiteral("WorkClassCode"), QStringLiteral("班组编号"), 80, -1, true},
                         {QStringLiteral("AtdTime"), QStringLiteral("考勤时间"), 150, -1, true},
                         {QStringLiteral("SourceName"), QStringLiteral("数据来源"), 80, -1, true},
                         {QStringLiteral("AtdType"), QStringLiteral("考勤类型"), 70, -1, true},
                         {QStringLiteral("Posted"), QStringLiteral("已登帐"), 60, -1, true, true}});
    DBGridH = new TDBGrid(this);
    DBGridH->setObjectName(QStringLiteral("DBGridH"));
    DBGridH->setModel(m_model);
    // The grid is read-only; this form only queries and posts.
    DBGridH->setEditable(false);
    layout->addWidget(DBGridH, 1);
    RunPanel = new TRunPanel(this);
    layout->addWidget(RunPanel);
    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Post, &QAction::triggered, this, [this] { RunGuarded([this] { post(); }); });
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
}

void TAtdOriginalDataPostForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdOriginalData");
    KeyField = QStringLiteral("ItemCode");
}

void TAtdOriginalDataPostForm::query()
{
    // The range is half-open and m_to is the day after the To date, so the whole last day is
    // included. With From equal to To, it covers that day's midnight up to the next midnight.
    m_from = DateEdit_From->date();
    m_to = DateEdit_To->date().addDays(1);
    // DataSource "1" maps to the first label and any other value to the second. The range is kept
    // in m_from and m_to, so post uses the range last queried, not what the date edits show now.
    QueryH->open(TDM::connection(),
                 QStringLiteral("Select o.ItemCode, o.EmployeeCode, e.EmployeeName, o.WorkClassCode, o.AtdTime,"
                                " Case When o.DataSource=? Then ? Else ? End As SourceName, o.AtdType, o.Posted"
                                " From TAtdOriginalData o Left Join TEmployee e On e.EmployeeCode=o.EmployeeCode"
                                " Where o.AtdTime>=? And o.AtdTime<? Order By o.AtdTime, o.ItemCode"),
                 {QStringLiteral("1"), QStringLiteral("手工录入"), QStringLiteral("刷卡"), m_from, m_to});
}

void TAtdOriginalDataPostForm::post()
{
    RequireRight(this, Right::Alter, QStringLiteral("登帐"));
    // Post does nothing until a query has returned rows.
    if (!QueryH->isOpen() || QueryH->isEmpty())
        return;
    // Disabled for the run because the progress callback pumps events, so a second click could
    // otherwise start a nested run.
    Action_Post->setEnabled(false);
    RunResult r;
    try {
        r = PostPunches(TDM::connection(), m_from, m_to, RunPanel->start());
    } catch (...) {
        RunPanel->finish();
        Action_Post->setEnabled(true);
        throw;
    }
    RunPanel->finish();
    Action_Post->setEnabled(true);
    // Refreshed so the Posted column shows what this run changed.
    QueryH->refresh();
    ShowRunResult(QStringLiteral("登帐"), r);
}

// ------------------------------------------------------------ computation

TAtdDataEditForm::TAtdDataEditForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("考勤数据计算"));
    resize(1180, 620);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Action_Query = ToolAction(bar, this, "Action_Query", QStringLiteral("查询"));
    Action_Calc = ToolAction(bar, this, "Action_Calc", QStringLiteral("计算"));
    Action_CalcAll = ToolAction(bar, this, "Action_CalcAll", QStringLiteral("计算全部"));
    Action_Save = ToolAction(bar, this, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = ToolAction(bar, this, "Action_Cancel", QStringLiteral("取消"));
    Action_Sum = ToolAction(bar, this, "Action_Sum", QStringLiteral("汇总考勤"));
    Action_Close = ToolAction(bar, this, "Action_Close", QStringLiteral("关闭"));
    layout->addWidget(bar);
    auto *header = new QHBoxLayout;
    Edit_Month = new QLineEdit(this);
    Edit_Month->setObjectName(QStringLiteral("Edit_Month"));
    // Six characters matches the month text that sum requires and that is split into four year and
    // two month characters.
    Edit_Month->setMaxLength(6);
    Edit_Month->setFixedWidth(80);
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    ComboBox_WorkClass->setMinimumWidth(140);
    header->addWidget(label(QStringLiteral("考勤月份"), this));
    header->addWidget(Edit_Month);
    header->addWidget(label(QStringLiteral("班组"), this));
    header->addWidget(ComboBox_WorkClass);
    header->addStretch(1);
    layout->addLayout(header);

    QueryEmployee = new db::DataSet(this);
    m_employees = new db::DataSetModel(QueryEmployee, this);
    m_employees->setColumns({{QStringLiteral("EmployeeCode"), QStringLiteral("员工编号"), 70, -1, true},
                             {QStringLiteral("EmployeeName"), QStringLiteral("员工姓名"), 70, -1, true},
                             {QStringLiteral("WorkClassCode"), QStringLiteral("班组"), 50, -1, true}});
    QueryH = new db::DataSet(this);
    // Modified is the field that beforePost sets and that calc filters on.
    QueryH->addField(QStringLiteral("Modified"), QMetaType::Int);
    m_rows = new AtdRowsModel(QueryH, this);
    QList<db::ColumnDef> cols{{QStringLiteral("AtdDate"), QStringLiteral("考勤日期"), 90, -1, true},
                              {QStringLiteral("Weekday"), QStringLiteral("星期"), 40, -1, true}};
    const QStringList periods{QStringLiteral("时段一"), QStringLiteral("时段二"), QStringLiteral("时段三"), QStringLiteral("时段四")};
    for (int k = 0; k < kSlots; ++k) {
        // k / 2 picks the period and odd k is 下班: k = 0 gives periods[0]|上班, and k = 3 gives
        // periods[1]|下班. periods has four entries, so this holds for kSlots up to 8.
        const QString title = periods[k / 2] + (k % 2 ? QStringLiteral("|下班") : QStringLiteral("|上班"));
        cols << db::ColumnDef{SlotColumn(k), title + QStringLiteral("|时间"), 60};
        cols << db::ColumnDef{SlotTypeColumn(k), title + QStringLiteral("|类型"), 36};
    }
    const QStringList titles{QStringLiteral("迟到|时间|分钟"),   QStringLiteral("迟到|次数|次"),     QStringLiteral("早退|时间|分钟"),
                             QStringLiteral("早退|次数|次"),     QStringLiteral("请假时间|私假|小时"), QStringLiteral("请假时间|公假|小时"),
                             QStringLiteral("旷工|时间|小时"),   QStringLiteral("旷工|次数|次"),     QStringLiteral("总工作时间|小时"),
                             QStringLiteral("平时工作时间|小时"), QStringLiteral("加班时间|总|小时"),  QStringLiteral("加班时间|平时|小时"),
                             QStringLiteral("加班时间|周六|小时"), QStringLiteral("加班时间|周日|小时"), QStringLiteral("加班时间|法假|小时"),
                             QStringLiteral("加班时间|公假|小时"), QStringLiteral("出勤天数|天")};
    // titles is indexed in step with TotalColumns(), so it needs at least as many entries, and in
    // the same order.
    for (int i = 0; i < TotalColumns().size(); ++i)
        cols << db::ColumnDef{TotalColumns()[i], titles[i], 70, -1, true};
    for (db::ColumnDef &c : cols)
        c.caption.replace(QLatin1Char('|'), QLatin1Char('\n'));   // titles of several lines
    m_rows->setColumns(cols);

    auto *split = new QSplitter(this);
    DBGridEmployee = new TDBGrid(split);
    DBGridEmployee->setObjectName(QStringLiteral("DBGridEmployee"));
    DBGridEmployee->setModel(m_employees);
    DBGridEmployee->setEditable(false);
    DBGridH = new TDBGrid(split);
    DBGridH->setObjectName(QStringLiteral("DBGridH"));
    DBGridH->setModel(m_rows);
    DBGridH->setSumFields(TotalColumns());
    split->setStretchFactor(1, 1);
    split->setSizes({230, 900});
    layout->addWidget(split, 1);
    RunPanel = new TRunPanel(this);
    layout->addWidget(RunPanel);

    // an edited row is marked, so that 计算 knows what to compute
    QueryH->beforePost = [this](db::DataSet &ds) {
        // Without this check, calc's own post of Modified = 0 would be set back to 1, and the
        // Modified=1 filter would never empty.
        if (!m_calculating)
            ds.setValue(QStringLiteral("Modified"), 1);
    };
    // Moving to another employee re-filters the day rows to that employee.
    connect(QueryEmployee, &db::DataSet::currentChanged, this, [this] { showEmployee(); });
    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Edit_Month, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Calc, &QAction::triggered, this, [this] { RunGuarded([this] { calc(); }); });
    connect(Action_CalcAll, &QAction::triggered, this, [this] { RunGuarded([this] { calcAll(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Sum, &QAction::triggered, this, [this] { RunGuarded([this] { sum(); }); });
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { filterWorkClass(); }); });
}

void TAtdDataEditForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdData");
    KeyField = QStringLiteral("ItemCode");
    // Fills the work class choices used by filterWorkClass.
    FillWorkClassFilter(ComboBox_WorkClass);
}

void TAtdDataEditForm::query()
{
    const QString month = Edit_Month->text().trimmed();
    // On an invalid month the loaded data stays as it was; only the edit's text is reset.
    if (!IsValidPeriod(month)) {
        ShowInfo(kInvalidMonth);
        Edit_Month->setText(m_shownMonth);
        Edit_Month->setFocus();
        return;
    }
    m_shownMonth = month;
    m_month = month;
    db::Database &db = TDM::connection();
    const QDate first = FirstDayOf(month);
    QVariantList binds;
    // The weekday binds come first, and the date range is appended after them to match the
    // placeholder order.
    const QString weekday = weekdayColumn(db.dialect(), binds);
    binds << first << first.addMonths(1);
    QueryH->open(db, QStringLiteral("Select TAtdData.*, ") + weekday
                         + QStringLiteral(" From TAtdData Where AtdDate>=? And AtdDate<? Order By EmployeeCode, AtdDate"),
                 binds);
    // Edits to the joined query are written back to TAtdData, keyed by ItemCode.
    QueryH->setUpdateTable(TableName, {KeyField});
    // The employee list comes from PGetEmployee for the month entered, then the work class and
    // employee filters are applied in turn.
    db::callProcedure(db, QStringLiteral("PGetEmployee"), {month}, *QueryEmployee);
    filterWorkClass();
    showEmployee();
}

void TAtdDataEditForm::filterWorkClass()
{
    // Changing the combo before any query does nothing.
    if (!QueryEmployee->isOpen())
        return;
    // Empty item data clears the filter, so all employees show; otherwise only that work class
    // shows.
    const QString code = ComboBox_WorkClass->currentData().toString();
    QueryEmployee->setFilter(code.isEmpty() ? QString() : CodeFilter(QStringLiteral("WorkClassCode"), code));
    showEmployee();
}

void TAtdDataEditForm::showEmployee()
{
    // Skipped during calc, which sets its own Modified=1 filter that must not be replaced when the
    // current employee row changes.
    if (!QueryH->isOpen() || m_calculating)
        return;
    // Any pending edit is settled before the filter changes.
    QueryH->checkBrowseMode();
    const QString code = QueryEmployee->isEmpty() ? QString() : QueryEmployee->value(QStringLiteral("EmployeeCode")).toString();
    QueryH->setFilter(CodeFilter(QStringLiteral("EmployeeCode"), code));
}

void TAtdDataEditForm::calc()
{
    if (!QueryH->isOpen())
        return;
    QueryH->checkBrowseMode();
    // The current filter is kept so the employee view comes back after the run, whether it ends
    // normally or by exception.
    const QString shown = QueryH->filterText();
    Action_Calc->setEnabled(false);
    Action_CalcAll->setEnabled(false);
    m_calculating = true;
    QStringList errors;
    const RunProgress progress = RunPanel->start();
    try {
        // This covers marked rows of every employee, not just the one shown.
        QueryH->setFilter(QStringLiteral("Modified=1"));
        // each computed row leaves the filter; the next is then the first
        int done = 0;
        // total is taken once, before any row leaves the filter. With three marked rows the calls
        // are progress(0,3), (1,3) and (2,3), and the loop then ends on an empty set.
        const int total = QueryH->rowCount();
        // If 停止 is clicked, the rows not reached keep Modified = 1, so a later calc picks them up.
        while (!QueryH->isEmpty() && progress(done, total)) {
            QueryH->first();
            CalcAttendanceDay(TDM::connection(), *QueryH, errors);
            QueryH->edit();
            QueryH->setValue(QStringLiteral("Modified"), 0);
            QueryH->post();
            ++done;
        }
    } catch (...) {
        // m_calculating is cleared before the filter is restored, so later edits are marked again.
        m_calculating = false;
        QueryH->setFilter(shown);
        RunPanel->finish();
        Action_Calc->setEnabled(true);
        Action_CalcAll->setEnabled(true);
        throw;
    }
    m_calculating = false;
    QueryH->setFilter(shown);
    RunPanel->finish();
    Action_Calc->setEnabled(true);
    Action_CalcAll->setEnabled(true);
    // Errors from all rows are collected and shown once at the end.
    if (!errors.isEmpty())
        ShowInfo(QStringLiteral("计算完毕，有 %1 条提示，见详细信息。").arg(errors.size()), errors.join(QLatin1Char('\n')));
}

void TAtdDataEditForm::calcAll()
{
    RequireRight(this, Right::Alter, QStringLiteral("计算全部"));
    // Nothing runs until a month has been queried and its employee list is open.
    if (m_month.isEmpty() || !QueryEmployee->isOpen())
        return;
    QueryH->checkBrowseMode();
    // query() reopens the rows after the run, so unsaved edits would be lost; the user is asked
    // first.
    if (QueryH->hasChanges() && !AskYesNo(QStringLiteral("计算全部会先放弃未保存的修改，继续吗？")))
        return;
    QStringList employees;
    for (int i = 0; i < QueryEmployee->rowCount(); ++i)
        employees << QueryEmployee->valueAt(i, QStringLiteral("EmployeeCode")).toString();
    const QDate first = FirstDayOf(m_month);
    Action_Calc->setEnabled(false);
    Action_CalcAll->setEnabled(false);
    RunResult r;
    try {
        // The range runs from the month's first day to the first day of the next month.
        r = ComputeRange(TDM::connection(), first, first.addMonths(1), employees, RunPanel->start());
    } catch (...) {
        RunPanel->finish();
        Action_Calc->setEnabled(true);
        Action_CalcAll->setEnabled(true);
        throw;
    }
    RunPanel->finish();
    Action_Calc->setEnabled(true);
    Action_CalcAll->setEnabled(true);
    // The current employee is remembered so the cursor can return to them after query() reopens
    // the list.
    const QString employee = QueryEmployee->isEmpty() ? QString() : QueryEmployee->value(QStringLiteral("EmployeeCode")).toString();
    // query() reads the edit, so the computed month is put back in case the user typed another
    // month during the run.
    Edit_Month->setText(m_month);
    query();
    QueryEmployee->locate(QStringLiteral("EmployeeCode"), employee);
    ShowRunResult(QStringLiteral("计算"), r);
}

bool TAtdDataEditForm::save() { return SaveRows(this, *QueryH, m_rows); }

void TAtdDataEditForm::cancel() { CancelRows(*QueryH); }

void TAtdDataEditForm::sum()
{
    // Only the length is checked here, and the month is taken from the edit's text rather than
    // m_month, so it need not be the month shown.
    if (Edit_Month->text().trimmed().size() != 6 || !AskYesNo(QStringLiteral("是否真的要进行考勤汇总？")))
        return;
    const QString month = Edit_Month->text().trimmed();
    db::DataSet sums;
    // The text is split into its first four characters and the next two and passed as separate
    // arguments.
    db::callProcedure(TDM::connection(), QStringLiteral("PAtdDataSumByEmployee"), {month.left(4), month.mid(4, 2)}, sums);
    ShowInfo(QStringLiteral("汇总数据完毕！"));
}

} // namespace qorvan::attendance
