/*
 * Shows one month's sums per employee in two read-only grids: a list computed by the subclass's
 * compute() that lives in memory only, and the rows stored in the table for that month. query()
 * loads both lists and names each employee from the map that InitDataSets fills. post() copies
 * every computed row over the stored list, save() hands the stored list to the subclass's store()
 * and reloads it, and cancel() drops unsaved edits. A work class chosen in the combo filters both
 * lists through filterWorkClass, which each loading step reapplies.
 */
#include "sumforms.h"
#include "common.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/query.h"
#include "dbgrid.h"
#include "dm.h"
#include "formparts.h"
#include "messages.h"
#include "rights.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::payroll {

namespace {

const QString kName = QStringLiteral("Name");   // client-only: the employee's name

} // namespace

TPrDataSumForm::TPrDataSumForm(QWidget *parent, const QString &title, const QString &table, const QString &computedPage,
                               const QString &storedPage, const QList<Column> &columns)
    : TBaseDBForm(parent), m_table(table)
{
    setWindowTitle(title);
    resize(1100, 600);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Action_Close = addAction(bar, "Action_Close", QStringLiteral("关闭"));
    bar->addSeparator();
    Action_Query = addAction(bar, "Action_Query", QStringLiteral("查询"));
    Action_Post = addAction(bar, "Action_Post", QStringLiteral("过帐"));
    Action_Save = addAction(bar, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(bar, "Action_Cancel", QStringLiteral("取消"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(bar);

    auto *header = new QHBoxLayout;
    Edit_YearMonth = MonthEdit(this);
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    ComboBox_WorkClass->setMinimumWidth(160);
    header->addWidget(NamedLabel("Label_YearMonth", QStringLiteral("排班年月"), this));
    header->addWidget(Edit_YearMonth);
    header->addSpacing(16);
    header->addWidget(NamedLabel("Label_WorkClass", QStringLiteral("班    组"), this));
    header->addWidget(ComboBox_WorkClass);
    header->addStretch(1);
    layout->addLayout(header);

    // Both models share these definitions: the two fixed columns, then one per Column. A negative
    // decimals marks a text column, which gets 70 instead of 90 and is left out of m_sumColumns.
    // In the work-done form, for example, WorkClassCode (-1) is shown but not totalled, while
    // TotalAmount (2) is summed by the grids.
    QList<db::ColumnDef> defs{{QStringLiteral("EmployeeCode"), QStringLiteral("工号"), 80, -1, true},
                              {kName, QStringLiteral("姓名"), 80, -1, true}};
    for (const Column &c : columns) {
        const QString f = QString::fromLatin1(c.field);
        defs << db::ColumnDef{f, QString::fromUtf8(c.caption), c.decimals < 0 ? 70 : 90, c.decimals, true};
        if (c.decimals >= 0)
            m_sumColumns << f;
    }
    QueryComputed = new db::DataSet(this);
    QueryComputed->setObjectName(QStringLiteral("QueryComputed"));
    QueryStored = new db::DataSet(this);
    QueryStored->setObjectName(QStringLiteral("QueryStored"));
    // Name is a client-side field on both datasets. filterWorkClass filters on WorkClassCode, so
    // the attendance table, whose rows take the class from the employee in fillNames, needs that
    // field added too; the work-done table has it among its own columns.
    for (db::DataSet *ds : {QueryComputed, QueryStored}) {
        ds->addField(kName, QMetaType::QString);
        // attendance sums follow the employee's present work class
        if (table == QLatin1String("TPrAtdDataSum"))
            ds->addField(QStringLiteral("WorkClassCode"), QMetaType::QString);
    }
    m_computedModel = new db::DataSetModel(QueryComputed, this);
    m_storedModel = new db::DataSetModel(QueryStored, this);
    m_computedModel->setColumns(defs);
    m_storedModel->setColumns(defs);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    DBGridComputed = new TDBGrid(PageControl);
    DBGridComputed->setObjectName(QStringLiteral("DBGridComputed"));
    DBGridStored = new TDBGrid(PageControl);
    DBGridStored->setObjectName(QStringLiteral("DBGridStored"));
    for (TDBGrid *g : {DBGridComputed, DBGridStored}) {
        g->setEditable(false);
        g->setSumFields(m_sumColumns);
        g->setCountField(QStringLiteral("EmployeeCode"));
    }
    DBGridComputed->setModel(m_computedModel);
    DBGridStored->setModel(m_storedModel);
    PageControl->addTab(DBGridComputed, computedPage);
    PageControl->addTab(DBGridStored, storedPage);
    layout->addWidget(PageControl, 1);

    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    // Every handler runs inside RunGuarded. Enter in the month edit queries just like the action
    // does, and a combo change only refilters what is already loaded.
    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Edit_YearMonth, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Post, &QAction::triggered, this, [this] { RunGuarded([this] { post(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { filterWorkClass(); }); });
}

void TPrDataSumForm::InitDataSets()
{
    TableName = m_table;
    KeyField = QStringLiteral("ItemCode");
    db::Database &db = TDM::connection();
    // Rebuilt on each call, so employees gone from TEmployee drop out; it maps code to name and
    // present work class.
    m_employees.clear();
    db::Query q(db);
    q.exec(QStringLiteral("SELECT EmployeeCode, EmployeeName, WorkClassCode FROM TEmployee"));
    while (q.next())
        m_employees.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString()});
    FillWorkClassFilter(ComboBox_WorkClass);
    // the month of the last finished work: this month until its last day
    Edit_YearMonth->setText(QDate::currentDate().toString(QStringLiteral("yyyyMM")));
}

// Writes the name and, for attendance sums, the present work class into every row. A code missing
// from m_employees yields an empty pair from QHash::value, so that row shows no name and no class.
// Ends on the first row.
void TPrDataSumForm::fillNames(db::DataSet &ds)
{
    const bool ownClass = m_table == QLatin1String("TPrAtdDataSum");
    for (int i = 0; i < ds.rowCount(); ++i) {
        ds.moveTo(i);
        const auto e = m_employees.value(ds.value(QStringLiteral("EmployeeCode")).toString());
        ds.setValue(kName, e.first);
        if (ownClass)
            ds.setValue(QStringLiteral("WorkClassCode"), e.second);
        ds.post();
    }
    ds.first();
}

void TPrDataSumForm::query()
{
    // An empty result from CheckedMonth stops here, before either list is touched.
    const QString text = CheckedMonth(Edit_YearMonth, m_month);
    if (text.isEmpty())
        return;
    // Unsaved stored edits are checked before anything is reopened, because reopening QueryStored
    // would replace them. Cancel keeps everything, Yes goes on only if save() succeeds, and No
    // goes on and loses the edits.
    if (PendingChanges(DBGridStored, QueryStored)) {
        const auto answer = AskYesNoCancel(QStringLiteral("数据已经修改，是否保存？"));
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Yes && !save()))
            return;
    }
    db::Database &db = TDM::connection();
    const QList<SumRow> rows = compute(text);
    // the computed list has the stored list's fields and lives in memory only
    QueryComputed->open(db, QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE 1 = 0"));
    // Only EmployeeCode and the keys present in r.values are set on each appended row.
    for (const SumRow &r : rows) {
        QueryComputed->append();
        QueryComputed->setValue(QStringLiteral("EmployeeCode"), r.employeeCode);
        for (auto v = r.values.cbegin(); v != r.values.cend(); ++v)
            QueryComputed->setValue(v.key(), v.value());
        QueryComputed->post();
    }
    QueryStored->open(db, QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE YearMonth = ? ORDER BY EmployeeCode"),
                      {text});
    QueryStored->setUpdateTable(m_table, {QStringLiteral("ItemCode")});
    // Filters are lifted first so fillNames reaches every row, not just the visible class;
    // mergeChangeLog then keeps the appended and filled-in values from standing as pending edits.
    for (db::DataSet *ds : {QueryComputed, QueryStored}) {
        ds->setFilter(QString());
        fillNames(*ds);
        ds->mergeChangeLog();
    }
    // Set only after both lists are loaded, so post() and save() use the month the lists show
    // rather than whatever is typed in the edit.
    m_month = text;
    filterWorkClass();
}

void TPrDataSumForm::filterWorkClass()
{
    // An empty code means no filter; closed datasets are skipped, so a combo change before the
    // first query does nothing.
    const QString code = ChosenCode(ComboBox_WorkClass);
    for (db::DataSet *ds : {QueryComputed, QueryStored})
        if (ds->isOpen())
            ds->setFilter(code.isEmpty() ? QString() : EqualsFilter(QStringLiteral("WorkClassCode"), code));
}

void TPrDataSumForm::post()
{
    if (m_month.isEmpty() || !QueryComputed->isOpen()) {
        ShowInfo(QStringLiteral("请先查询！"));
        return;
    }
    RequireRight(this, Right::AddNew, QStringLiteral("过帐"));
    // The blocker keeps the combo reset from firing filterWorkClass; both filters are cleared by
    // hand, so every computed row is copied and every stored row removed, not only those of the
    // chosen class.
    const QSignalBlocker block(ComboBox_WorkClass);
    ComboBox_WorkClass->setCurrentIndex(0);
    QueryComputed->setFilter(QString());
    QueryStored->setFilter(QString());
    QueryStored->first();
    while (!QueryStored->isEmpty())
        QueryStored->remove();
    const QStringList fields = QueryComputed->fieldNames();
    // Every field but ItemCode, the stored key, is copied; YearMonth comes from m_month since
    // computed rows never get one. The database is untouched until save().
    for (int i = 0; i < QueryComputed->rowCount(); ++i) {
        QueryStored->append();
        for (const QString &f : fields)
            if (f.compare(QLatin1String("ItemCode"), Qt::CaseInsensitive) != 0)
                QueryStored->setValue(f, QueryComputed->valueAt(i, f));
        QueryStored->setValue(QStringLiteral("YearMonth"), m_month);
        QueryStored->post();
    }
    QueryStored->first();
    PageControl->setCurrentIndex(1);
}

bool TPrDataSumForm::save()
{
    // A closed or unchanged list counts as success, which lets query() go on.
    if (!QueryStored->isOpen() || !QueryStored->hasChanges())
        return true;
    RequireRight(this, Right::AddNew, QStringLiteral("保存"));
    QueryStored->checkBrowseMode();
    // The filter is lifted so the whole month is collected; it is restored only on failure, since
    // after a successful reload filterWorkClass sets it again.
    const QString filter = QueryStored->filterText();
    QueryStored->setFilter(QString());
    QList<SumRow> rows;
    // by the columns' own spelling: PostgreSQL gives the fields in lower case
    const QStringList fields = m_table == QLatin1String("TPrAtdDataSum") ? atdSumColumns() : mfrSumColumns();
    for (int i = 0; i < QueryStored->rowCount(); ++i) {
        SumRow r{QueryStored->valueAt(i, QStringLiteral("EmployeeCode")).toString(), {}};
        for (const QString &f : fields)
            r.values.insert(f, QueryStored->valueAt(i, f));
        rows << r;
    }
    // A db::DbError leaves the stored list with its edits and filter and returns false, so a
    // query() that asked to save stops.
    try {
        store(m_month, rows);
    } catch (const db::DbError &e) {
        QueryStored->setFilter(filter);
        ShowError(QString(), e);   // the list keeps its changes
        return false;
    }
    const QString month = m_month;
    // The month is reread from the table, so the grid shows the rows as stored, with names
    // refilled.
    QueryStored->open(TDM::connection(), QStringLiteral("SELECT * FROM ") + m_table + QStringLiteral(" WHERE YearMonth = ? ORDER BY EmployeeCode"),
                      {month});
    fillNames(*QueryStored);
    QueryStored->mergeChangeLog();
    filterWorkClass();
    return true;
}

void TPrDataSumForm::cancel()
{
    if (!QueryStored->isOpen())
        return;
    // Drops every unsaved change, including rows put there by post(); the filter that post()
    // cleared is then set again from the combo.
    QueryStored->cancelUpdates();
    filterWorkClass();
}

// ---------------------------------------------------------------- the two

TPrAtdDataSumForm::TPrAtdDataSumForm(QWidget *parent)
    : TPrDataSumForm(parent, QStringLiteral("考勤数据汇总过帐"), QStringLiteral("TPrAtdDataSum"), QStringLiteral("考勤数据汇总"),
                     QStringLiteral("工资系统考勤系统"),
                     {{"AttendDays", "出勤天数", 1},          {"TotalWorkTime", "总工作时间", 2},
                      {"NormalWorkTime", "平时工作时间", 2},  {"TotalOverTime", "总加班", 2},
                      {"NormalOverTime", "平时加班", 2},      {"SaturdayOverTime", "周六加班", 2},
                      {"SundayOverTime", "周日加班", 2},      {"LegalHolidayOverTime", "法定假日加班", 2},
                      {"PublicHolidayOverTime", "公众假日加班", 2}, {"PrivateLeaveTime", "事假", 2},
                      {"PublicLeaveTime", "公假", 2},         {"BeLateTime", "迟到分钟", 0},
                      {"BeLateCount", "迟到次数", 0},         {"LeaveEarlyTime", "早退分钟", 0},
                      {"LeaveEarlyCount", "早退次数", 0},     {"AbsentTime", "旷工时间", 2},
                      {"AbsentCount", "旷工次数", 0}})
{
}

// The attendance form only forwards to computeAtdSums and saveAtdSums on the shared connection;
// table and columns come from its constructor.
QList<SumRow> TPrAtdDataSumForm::compute(const QString &month)
{
    return computeAtdSums(TDM::connection(), month);
}

void TPrAtdDataSumForm::store(const QString &month, const QList<SumRow> &rows)
{
    saveAtdSums(TDM::connection(), month, rows);
}

TPrMfrDataSumForm::TPrMfrDataSumForm(QWidget *parent)
    : TPrDataSumForm(parent, QStringLiteral("做工数据汇总过帐"), QStringLiteral("TPrMfrDataSum"), QStringLiteral("做工数据汇总"),
                     QStringLiteral("工资系统做工数据"),
                     {{"WorkClassCode", "班组", -1},          {"TotalAmount", "计件金额", 2},
                      {"NormalAmount", "平时", 2},           {"SaturdayAmount", "周六", 2},
                      {"SundayAmount", "周日", 2},           {"LegalHolidayAmount", "法定假日", 2},
                      {"PublicHolidayAmount", "公众假日", 2}, {"WorkClassAmount", "班组金额", 2},
                      {"DepartmentAmount", "部门金额", 2}})
{
}

QList<SumRow> TPrMfrDataSumForm::compute(const QString &month)
{
    return computeMfrSums(TDM::connection(), month);
}

void TPrMfrDataSumForm::store(const QString &month, const QList<SumRow> &rows)
{
    saveMfrSums(TDM::connection(), month, rows);
}

} // namespace qorvan::payroll
