/*
 * Builds the payroll windows: a dialog that collects employee selections, a subclass of it that
 * also asks for a month before a salary run, and the payroll entry window. The entry window loads
 * one month's rows into an editable grid, then saves, deletes, previews, or starts computePayroll.
 * countSalary opens the month dialog and merges its lines into one EmployeeSelection. Together
 * with the month and kind, that selection forms a PayrollRun. The run's log goes to Memo_Info and
 * the month is reloaded. m_month holds the loaded month. query, refresh and countSalary go through
 * mayDropChanges first, so unsaved grid edits are saved, dropped or kept before anything reloads.
 */
#include "payrollforms.h"
#include "common.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/query.h"
#include "dbgrid.h"
#include "dm.h"
#include "formparts.h"
#include "frozencolumns.h"
#include "messages.h"
#include "monthsums.h"
#include "print/reportprinter.h"
#include "rights.h"
#include "splashform.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qorvan::payroll {

namespace {

// Name of an extra field added to QueryEmployee, not a column of the employee tables; the grid's
// tick column, tickAll and choose all read it.
const QString kSelected = QStringLiteral("Selected");

// Text of the DbError thrown whenever mayUsePayroll refuses the current user.
QString refused()
{
    return RefusedText(QStringLiteral("工资"));
}

// Read-only item columns light green, the frozen code and name in the
// button face colour, rows edited since loading red.
class PayrollModel : public db::DataSetModel {
public:
    using db::DataSetModel::DataSetModel;
    // Codes of the shown item columns that are not typed by hand; load clears and refills it each
    // time.
    QSet<QString> readOnly;
    // Only the background and foreground roles are changed. An edited row takes precedence over
    // the column colours, so a changed frozen cell still shows red with Base-coloured text.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::BackgroundRole && role != Qt::ForegroundRole)
            return db::DataSetModel::data(index, role);
        const QString field = index.column() < columns().size() ? columns()[index.column()].field : QString();
        // Any status other than Unchanged counts, so inserted and modified rows are both marked.
        const bool edited = dataSet()->rowStatus(index.row()) != db::DataSet::RowStatus::Unchanged;
        if (role == Qt::ForegroundRole)
            return edited ? QVariant(QApplication::palette().color(QPalette::Base)) : QVariant();
        if (edited)
            return QColor(Qt::red);
        // Columns 0 and 1 are the frozen employee code and name set up by load.
        if (index.column() < 2)
            return QApplication::palette().color(QPalette::Button);
        if (readOnly.contains(field))
            return QColor(192, 220, 192);
        return {};
    }
};

} // namespace

// ------------------------------------------------------------ 选择员工

TSelMutlEmployeeForm::TSelMutlEmployeeForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(QStringLiteral("选择员工"));
    resize(640, 480);
    auto *layout = new QHBoxLayout(PanelD);
    auto *left = new QVBoxLayout;
    auto *type = new QGroupBox(QStringLiteral("员工类型"), PanelD);
    type->setObjectName(QStringLiteral("RadioGroup_EmployeeType"));
    auto *typeLayout = new QHBoxLayout(type);
    RadioButton_InService = new QRadioButton(QStringLiteral("在职"), type);
    RadioButton_Left = new QRadioButton(QStringLiteral("离职"), type);
    RadioButton_InService->setObjectName(QStringLiteral("RadioButton_InService"));
    RadioButton_Left->setObjectName(QStringLiteral("RadioButton_Left"));
    RadioButton_InService->setChecked(true);
    typeLayout->addWidget(RadioButton_InService);
    typeLayout->addWidget(RadioButton_Left);
    left->addWidget(type);
    auto *classRow = new QHBoxLayout;
    classRow->addWidget(NamedLabel("Label_WorkClass", QStringLiteral("部门组别"), PanelD));
    ComboBox_WorkClass = new QComboBox(PanelD);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    classRow->addWidget(ComboBox_WorkClass, 1);
    left->addLayout(classRow);
    QueryEmployee = new db::DataSet(this);
    QueryEmployee->setObjectName(QStringLiteral("QueryEmployee"));
    // The tick field exists before the query opens, so each loaded employee row carries a value
    // that tickAll and choose can set and read.
    QueryEmployee->addField(kSelected, QMetaType::Int);
    m_model = new db::DataSetModel(QueryEmployee, this);
    // The fifth value marks a column read-only, so the tick column is the only one the user can
    // edit.
    m_model->setColumns({{kSelected, QStringLiteral("选中"), 40, -1, false, true},
                         {QStringLiteral("EmployeeCode"), QStringLiteral("工号"), 80, -1, true},
                         {QStringLiteral("EmployeeName"), QStringLiteral("姓名"), 90, -1, true},
                         {QStringLiteral("WorkClassCode"), QStringLiteral("班组"), 70, -1, true}});
    DBGrid = new TDBGrid(PanelD);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    left->addWidget(DBGrid, 1);
    layout->addLayout(left, 3);

    auto *middle = new QVBoxLayout;
    BitBtn_SelectAll = new QPushButton(QStringLiteral("全选"), PanelD);
    BitBtn_SelectNone = new QPushButton(QStringLiteral("全不选"), PanelD);
    BitBtn_Select = new QPushButton(QStringLiteral("选择"), PanelD);
    BitBtn_Delete = new QPushButton(QStringLiteral("删除"), PanelD);
    BitBtn_SelectAll->setObjectName(QStringLiteral("BitBtn_SelectAll"));
    BitBtn_SelectNone->setObjectName(QStringLiteral("BitBtn_SelectNone"));
    BitBtn_Select->setObjectName(QStringLiteral("BitBtn_Select"));
    BitBtn_Delete->setObjectName(QStringLiteral("BitBtn_Delete"));
    middle->addStretch(1);
    for (QPushButton *b : {BitBtn_SelectAll, BitBtn_SelectNone, BitBtn_Select, BitBtn_Delete})
        middle->addWidget(b);
    middle->addStretch(1);
    layout->addLayout(middle);
    ListBox_SelectEmployeeDisplay = new QListWidget(PanelD);
    ListBox_SelectEmployeeDisplay->setObjectName(QStringLiteral("ListBox_SelectEmployeeDisplay"));
    layout->addWidget(ListBox_SelectEmployeeDisplay, 2);

    // Only the in-service button is connected: the two buttons are exclusive in one group box, so
    // checking either one toggles this button. Each switch reloads the list and drops the lines
    // chosen so far.
    connect(RadioButton_InService, &QRadioButton::toggled, this, [this] { RunGuarded([this] { loadEmployees(); }); });
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { filterWorkClass(); }); });
    connect(BitBtn_SelectAll, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(BitBtn_SelectNone, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(BitBtn_Select, &QPushButton::clicked, this, [this] { choose(); });
    // A double-click adds whatever is ticked, the same as 选择; the clicked row itself plays no
    // part.
    connect(DBGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { removeLine(); });
    connect(ListBox_SelectEmployeeDisplay, &QListWidget::itemDoubleClicked, this, [this] { removeLine(); });
    // The work-class filter is filled before the first load, because loadEmployees ends by
    // applying the combo's current code as a filter.
    RunGuarded([this] {
        FillWorkClassFilter(ComboBox_WorkClass);
        loadEmployees();
    });
}

EmployeeKind TSelMutlEmployeeForm::employeeKind() const
{
    // Anything but an explicit tick on 离职 counts as in service.
    return RadioButton_Left->isChecked() ? EmployeeKind::Left : EmployeeKind::InService;
}

void TSelMutlEmployeeForm::setEmployeeKind(EmployeeKind kind)
{
    (kind == EmployeeKind::Left ? RadioButton_Left : RadioButton_InService)->setChecked(true);
}

// Reads from TEmployee or TLeaveEmployee, depending on the radio buttons.
void TSelMutlEmployeeForm::loadEmployees()
{
    QueryEmployee->open(TDM::connection(), QStringLiteral("SELECT EmployeeCode, EmployeeName, WorkClassCode FROM ")
                                               + employeeTable(employeeKind()) + QStringLiteral(" ORDER BY EmployeeCode"));
    // Selections and the list widget are cleared together, so that line i of the list still
    // describes Selections[i]. Lines chosen for the other kind would name the wrong table's
    // employees.
    Selections.clear();
    ListBox_SelectEmployeeDisplay->clear();
    filterWorkClass();
}

void TSelMutlEmployeeForm::filterWorkClass()
{
    const QString code = ChosenCode(ComboBox_WorkClass);
    // An empty code, the combo's "all" choice, removes the filter instead of filtering on an empty
    // work class.
    QueryEmployee->setFilter(code.isEmpty() ? QString() : EqualsFilter(QStringLiteral("WorkClassCode"), code));
}

void TSelMutlEmployeeForm::tickAll(bool on)
{
    // Commits an open cell editor first, so a half-typed tick is not written over by the loop.
    DBGrid->commitEdit();
    for (int i = 0; i < QueryEmployee->rowCount(); ++i) {
        QueryEmployee->moveTo(i);
        QueryEmployee->setValue(kSelected, on ? 1 : 0);
        QueryEmployee->post();
    }
    // Leaves the current row on the first record after the loop has moved through every row.
    QueryEmployee->first();
}

// Adds one line built from the ticked rows. Ticks stay in place afterwards, so choosing twice adds
// a second identical line; selection() merges the duplicates.
void TSelMutlEmployeeForm::choose()
{
    DBGrid->commitEdit();
    QueryEmployee->checkBrowseMode();
    QStringList ticked;
    for (int i = 0; i < QueryEmployee->rowCount(); ++i)
        if (QueryEmployee->valueAt(i, kSelected).toInt() != 0)
            ticked << QueryEmployee->valueAt(i, QStringLiteral("EmployeeCode")).toString();
    // Nothing ticked adds no line and no selection.
    if (ticked.isEmpty())
        return;
    const TCodeName cls = CodeNameAt(ComboBox_WorkClass, ComboBox_WorkClass->currentIndex());
    // For example, with class A filtered to 12 rows: ticking all 12 stores the class code and
    // shows "<A's name>全部员工". Ticking 5 of them stores those 5 codes and shows "<A's name>部分员工".
    const bool whole = ticked.size() == QueryEmployee->rowCount();
    EmployeeSelection s;
    QString line;
    // Only when every row is ticked is the selection stored as a class or as everybody; otherwise
    // the individual codes are kept.
    if (whole && !cls.Code.isEmpty()) {
        s.workClasses << cls.Code;
        line = cls.Name + QStringLiteral("全部员工");
    } else if (whole) {
        s.all = true;
        line = QStringLiteral("全部员工");
    } else {
        s.employees = ticked;
        line = cls.Code.isEmpty() ? QStringLiteral("部份员工") : cls.Name + QStringLiteral("部分员工");
    }
    Selections << s;
    // The line is translated into the current user's language; Selections keeps the untranslated
    // meaning.
    ListBox_SelectEmployeeDisplay->addItem(LocalizeText(line, CurrentUser().LanguageId));
}

void TSelMutlEmployeeForm::removeLine()
{
    const int row = ListBox_SelectEmployeeDisplay->currentRow();
    // The guard covers no current row (-1) and also a list that is somehow longer than Selections.
    if (row < 0 || row >= Selections.size())
        return;
    // takeItem hands the item back to the caller without deleting it, so it is deleted here.
    delete ListBox_SelectEmployeeDisplay->takeItem(row);
    Selections.removeAt(row);
}

// Merges every line with EmployeeSelection::add. For example, "A全部员工" plus a line of employees x
// and y gives workClasses {A} and employees {x, y}; the SQL condition then joins these with OR.
EmployeeSelection TSelMutlEmployeeForm::selection() const
{
    EmployeeSelection all;
    for (const EmployeeSelection &s : Selections)
        all.add(s);
    return all;
}

TPrCountSalaryGetEmployeeForm::TPrCountSalaryGetEmployeeForm(QWidget *parent) : TSelMutlEmployeeForm(parent)
{
    setWindowTitle(QStringLiteral("选择要计算工资的员工"));
    Edit_YearMonth = MonthEdit(PanelH);
    // The month field goes at the front of the bottom panel, but only when that panel's layout is
    // a box layout; otherwise Edit_YearMonth is created without being placed.
    if (auto *bottom = qobject_cast<QBoxLayout *>(PanelH->layout())) {
        bottom->insertWidget(0, NamedLabel("Label_YearMonth", QStringLiteral("工资年月"), PanelH));
        bottom->insertWidget(1, Edit_YearMonth);
    }
    // The type group is disabled, so the kind set by countSalary through setEmployeeKind cannot be
    // changed here.
    RadioButton_InService->parentWidget()->setEnabled(false);   // the caller's type
}

void TPrCountSalaryGetEmployeeForm::done(int r)
{
    // Checks run only on OK: an empty month, then a month isValidYearMonth rejects, then no lines
    // chosen. Returning without calling the base keeps the dialog open. A cancel goes straight to
    // the base.
    if (r == QDialog::Accepted) {
        const QString month = Edit_YearMonth->text().trimmed();
        if (month.isEmpty()) {
            ShowInfo(QStringLiteral("没有选择要计算的月份，请重新输入！"));
            Edit_YearMonth->setFocus();
            return;
        }
        if (!isValidYearMonth(month)) {
            ShowInfo(QStringLiteral("月份无效！"));
            Edit_YearMonth->setFocus();
            return;
        }
        if (Selections.isEmpty()) {
            ShowInfo(QStringLiteral("没有要计算工资的人员，请选择！"));
            return;
        }
    }
    // Reached on cancel, or on OK once all three checks have passed.
    TSelMutlEmployeeForm::done(r);
}

// ------------------------------------------------------------ 工资录入

TPrPayrollForm::TPrPayrollForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("工资录入"));
    resize(1180, 640);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Action_Close = addAction(bar, "Action_Close", QStringLiteral("关闭"));
    bar->addSeparator();
    Action_Query = addAction(bar, "Action_Query", QStringLiteral("查询"));
    Action_Save = addAction(bar, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(bar, "Action_Cancel", QStringLiteral("取消"));
    Action_Refresh = addAction(bar, "Action_Refresh", QStringLiteral("刷新"));
    Action_Delete = addAction(bar, "Action_Delete", QStringLiteral("删除"));
    bar->addSeparator();
    ToolButton_Count = new QToolButton(bar);
    ToolButton_Count->setObjectName(QStringLiteral("ToolButton_Count"));
    ToolButton_Count->setText(QStringLiteral("计算工资"));
    // InstantPopup opens the in-service / left menu on a plain click; the button has no action of
    // its own.
    ToolButton_Count->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(ToolButton_Count);
    Action_CountInService = menu->addAction(QStringLiteral("在职员工"));
    Action_CountInService->setObjectName(QStringLiteral("Action_CountInService"));
    Action_CountLeft = menu->addAction(QStringLiteral("离职员工"));
    Action_CountLeft->setObjectName(QStringLiteral("Action_CountLeft"));
    ToolButton_Count->setMenu(menu);
    bar->addWidget(ToolButton_Count);
    bar->addSeparator();
    Action_Preview = addAction(bar, "Action_Preview", QStringLiteral("预览"));
    Action_Print = addAction(bar, "Action_Print", QStringLiteral("打印"));
    layout->addWidget(bar);

    auto *header = new QHBoxLayout;
    Edit_YearMonth = MonthEdit(this);
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    ComboBox_WorkClass->setMinimumWidth(140);
    ComboBox_EmployeeType = new QComboBox(this);
    ComboBox_EmployeeType->setObjectName(QStringLiteral("ComboBox_EmployeeType"));
    ComboBox_EmployeeType->addItems({QStringLiteral("在职"), QStringLiteral("离职")});
    header->addWidget(NamedLabel("Label_YearMonth", QStringLiteral("工资年月"), this));
    header->addWidget(Edit_YearMonth);
    header->addSpacing(12);
    header->addWidget(NamedLabel("Label_WorkClass", QStringLiteral("班组"), this));
    header->addWidget(ComboBox_WorkClass);
    header->addSpacing(12);
    header->addWidget(NamedLabel("Label_EmployeeType", QStringLiteral("员工类型"), this));
    header->addWidget(ComboBox_EmployeeType);
    header->addStretch(1);
    layout->addLayout(header);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    QueryPayroll = new db::DataSet(this);
    QueryPayroll->setObjectName(QStringLiteral("QueryPayroll"));
    m_model = new PayrollModel(QueryPayroll, this);
    DBGrid = new TDBGrid(PageControl);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setModel(m_model);
    Memo_Info = new QPlainTextEdit(PageControl);
    Memo_Info->setObjectName(QStringLiteral("Memo_Info"));
    Memo_Info->setReadOnly(true);
    PageControl->addTab(DBGrid, QStringLiteral("工资数据"));
    PageControl->addTab(Memo_Info, QStringLiteral("反馈信息"));
    layout->addWidget(PageControl, 1);
    // Keeps the two leading columns, employee code and name, in view while the item columns
    // scroll.
    FreezeColumns(DBGrid->view(), 2);

    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Edit_YearMonth, &QLineEdit::returnPressed, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { refresh(); }); });
    // Changing the type or the work class reloads through refresh. refresh does nothing before the
    // first query and asks about unsaved edits before reloading.
    connect(ComboBox_EmployeeType, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refresh(); }); });
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { refresh(); }); });
    connect(Action_CountInService, &QAction::triggered, this,
            [this] { RunGuarded([this] { countSalary(EmployeeKind::InService); }); });
    connect(Action_CountLeft, &QAction::triggered, this, [this] { RunGuarded([this] { countSalary(EmployeeKind::Left); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteMonth(); }); });
    // both through the report's preview, which prints, prints to PDF and sets up the page
    connect(Action_Preview, &QAction::triggered, this, [this] { RunGuarded([this] { preview(); }); });
    connect(Action_Print, &QAction::triggered, this, [this] { RunGuarded([this] { preview(); }); });
}

void TPrPayrollForm::InitDataSets()
{
    // TableName and KeyField are set for the base form; rows are keyed by their ItemCode.
    TableName = QStringLiteral("TPrPayroll");
    KeyField = QStringLiteral("ItemCode");
    FillWorkClassFilter(ComboBox_WorkClass);
    // Only fills the month field in year-then-month digits; nothing is loaded until 查询.
    Edit_YearMonth->setText(QDate::currentDate().toString(QStringLiteral("yyyyMM")));
}

EmployeeKind TPrPayrollForm::employeeKind() const
{
    // Index 1 is 离职, the second entry added in the constructor.
    return ComboBox_EmployeeType->currentIndex() == 1 ? EmployeeKind::Left : EmployeeKind::InService;
}

void TPrPayrollForm::load(const QString &month, const QString &workClass)
{
    // The right is checked here as well, so every path that loads a month is covered, not only the
    // actions.
    if (!mayUsePayroll())
        throw db::DbError(refused());
    db::Database &db = TDM::connection();
    const QString P = payrollTable(employeeKind()), E = employeeTable(employeeKind());
    QStringList fields;
    QList<db::ColumnDef> cols{{QStringLiteral("EmployeeCode"), QStringLiteral("工号"), 70, -1, true},
                              {QStringLiteral("EmployeeName"), QStringLiteral("姓名"), 70, -1, true}};
    QStringList sums;
    // m_model is created as a PayrollModel in the constructor, which makes this cast hold.
    auto *model = static_cast<PayrollModel *>(m_model);
    model->readOnly.clear();
    db::Query q(db);
    q.exec(QStringLiteral("SELECT ItemCode, ItemName, ItemType, Used, DecimalNum FROM TPrItem ORDER BY ItemOrder, ItemCode"));
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed().toUpper();
        // Every item, used or not, is selected, so hidden items are loaded with the row as well.
        fields << QStringLiteral("P.") + code;
        if (q.value(3).toInt() == 0)
            continue;   // unused items stay hidden
        // ItemType "0" marks an item typed by hand, which stays editable. Every other shown item
        // is read-only and coloured.
        const bool typed = q.value(2).toString().trimmed() == QLatin1String("0");
        // For example, F01 typed, F02 from a data source and F03 unused give the columns code,
        // name, F01, F02; readOnly {F02}; sums {F01, F02}; and all three fields in the SELECT.
        cols << db::ColumnDef{code, q.value(1).toString(), 80, q.value(4).toInt(), !typed};
        if (!typed)
            model->readOnly.insert(code);
        sums << code;
    }
    // The month is always the first bind; the work class is bound second, and only when one is
    // chosen.
    QVariantList binds{month};
    QString sql = QStringLiteral("SELECT P.ItemCode, P.EmployeeCode, E.EmployeeName, P.YearMonth, ") + fields.join(QStringLiteral(", "))
        + QStringLiteral(" FROM ") + P + QStringLiteral(" P JOIN ") + E
        + QStringLiteral(" E ON P.EmployeeCode = E.EmployeeCode WHERE P.YearMonth = ?");
    if (!workClass.isEmpty()) {
        sql += QStringLiteral(" AND E.WorkClassCode = ?");
        binds << workClass;
    }
    // The columns are set before the open, so the model's column list matches the query it is
    // about to show.
    m_model->setColumns(cols);
    QueryPayroll->open(db, sql + QStringLiteral(" ORDER BY P.EmployeeCode"), binds);
    // Edits are written back to the kind's payroll table, with rows keyed by their ItemCode.
    QueryPayroll->setUpdateTable(P, {QStringLiteral("ItemCode")});
    DBGrid->setSumFields(sums);
    // Set only after the open has succeeded, so a failing load leaves m_month naming the previous
    // month.
    m_month = month;
}

// Returns whether the caller may go on. Yes saves and goes on only if the save succeeds. No drops
// the edits. Cancel or closing the question returns false and keeps the edits.
bool TPrPayrollForm::mayDropChanges()
{
    if (!PendingChanges(DBGrid, QueryPayroll))
        return true;
    const auto answer = AskYesNoCancel(QStringLiteral("数据已经修改，是否保存？"));
    if (answer == QMessageBox::Yes)
        return save();
    if (answer == QMessageBox::No) {
        QueryPayroll->cancelUpdates();
        return true;
    }
    return false;
}

void TPrPayrollForm::query()
{
    // An empty result means there is no usable month, and the query stops.
    const QString month = CheckedMonth(Edit_YearMonth, m_month);
    if (month.isEmpty())
        return;
    // A different month asks about unsaved edits before loading. The same month goes through
    // refresh, which asks the same question itself.
    if (month != m_month) {
        if (!mayDropChanges())
            return;
        load(month, ChosenCode(ComboBox_WorkClass));
        return;
    }
    refresh();
}

void TPrPayrollForm::refresh()
{
    // Before any month is loaded there is nothing to refresh.
    if (m_month.isEmpty() || !mayDropChanges())
        return;
    load(m_month, ChosenCode(ComboBox_WorkClass));
}

bool TPrPayrollForm::save()
{
    // With nothing pending this succeeds without needing the payroll right, so mayDropChanges can
    // call it freely.
    if (!PendingChanges(DBGrid, QueryPayroll))
        return true;
    if (!mayUsePayroll())
        throw db::DbError(refused());
    try {
        QueryPayroll->applyUpdates();
    } catch (const db::DbError &e) {
        // The error is shown against the model, and false is returned so mayDropChanges does not
        // go on and the edits stay in place.
        ShowError(QString(), e, m_model);
        return false;
    }
    ShowInfo(QStringLiteral("保存完存！"));
    return true;
}

void TPrPayrollForm::cancel()
{
    // Does nothing before the first query.
    if (QueryPayroll->isOpen())
        QueryPayroll->cancelUpdates();
}

// Runs the whole calculation for one kind. The result log goes to the 反馈信息 tab, and the computed
// month is reloaded.
void TPrPayrollForm::countSalary(EmployeeKind kind)
{
    if (!mayUsePayroll())
        throw db::DbError(refused());
    {
        // The blocker keeps the index change from firing refresh. Unsaved edits of the current
        // kind are settled first, and only then is the combo moved to the run's kind.
        const QSignalBlocker block(ComboBox_EmployeeType);
        if (!mayDropChanges())
            return;
        ComboBox_EmployeeType->setCurrentIndex(kind == EmployeeKind::Left ? 1 : 0);
    }
    // Declining here leaves the combo already switched to the run's kind.
    if (!AskYesNo(QStringLiteral("真的要重新计算吗？")))
        return;
    TPrCountSalaryGetEmployeeForm dialog(this);
    dialog.setEmployeeKind(kind);
    // The dialog starts with the loaded month, or with the typed text when nothing is loaded yet.
    dialog.Edit_YearMonth->setText(m_month.isEmpty() ? Edit_YearMonth->text().trimmed() : m_month);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PayrollRun run;
    run.month = dialog.Edit_YearMonth->text().trimmed();
    run.kind = kind;
    run.selection = dialog.selection();
    Memo_Info->clear();

    TSplashForm splash(this);
    splash.Label1->setText(QStringLiteral("系统正在进行工资计算, 请稍候..."));
    // The stop button only sets a flag; the calculation itself checks it through run.progress.
    auto *stop = new QPushButton(QStringLiteral("停止"), &splash);
    stop->setObjectName(QStringLiteral("BitBtn_Stop"));
    splash.layout()->addWidget(stop);
    bool stopped = false;
    connect(stop, &QPushButton::clicked, &splash, [&stopped] { stopped = true; });
    splash.show();
    // computePayroll calls this once per step. Step 1 resets the bar to the total, each call moves
    // it one step, and returning false asks the run to stop.
    run.progress = [&](int step, int steps) {
        if (step == 1)
            splash.ProgressReset(steps);
        splash.ProgressStep();
        QCoreApplication::processEvents();   // lets 停止 be clicked
        return !stopped;
    };
    // Runs synchronously on this thread; the splash stays responsive only through the
    // processEvents in the progress callback.
    const PayrollResult res = computePayroll(TDM::connection(), run);
    splash.close();
    Memo_Info->setPlainText(res.log.join(QLatin1Char('\n')));
    // A stopped run reports its partial log, and that note is added under it.
    if (res.stopped)
        Memo_Info->appendPlainText(QStringLiteral("计算已停止，本次计算没有保存。"));
    Edit_YearMonth->setText(run.month);
    // The run's month is reloaded even when the run stopped, so the grid matches the tables.
    load(run.month, ChosenCode(ComboBox_WorkClass));
    // Page 1 is the 反馈信息 log tab.
    PageControl->setCurrentIndex(1);
}

bool TPrPayrollForm::monthLoadedFor(Right right, const QString &what)
{
    if (!mayUsePayroll())
        throw db::DbError(refused());
    RequireRight(this, right, what);
    // Both a month and an open data set are required, so a failed load or a form that was never
    // queried is reported instead of acted on.
    if (!m_month.isEmpty() && QueryPayroll->isOpen())
        return true;
    ShowInfo(QStringLiteral("请先查询！"));
    return false;
}

void TPrPayrollForm::deleteMonth()
{
    if (!monthLoadedFor(Right::Delete, QStringLiteral("删除")))
        return;
    // The delete covers the same rows the window shows: this kind and, if chosen, this work class.
    const QString workClass = ChosenCode(ComboBox_WorkClass);
    // For example, a class shown as "A组" with type 在职 gives "A组 在职员工"; with no class chosen it
    // gives "在职员工".
    const QString whom = (workClass.isEmpty() ? QString() : ComboBox_WorkClass->currentText() + QLatin1Char(' '))
        + ComboBox_EmployeeType->currentText() + QStringLiteral("员工");
    if (!AskYesNo(QStringLiteral("真的要删除%1月份%2的工资数据吗？").arg(m_month, whom)))
        return;
    // unsaved edits of the rows go with them
    QueryPayroll->cancelUpdates();
    // Deletes m_month, the loaded month, not the month currently typed into the field.
    deletePayrollMonth(TDM::connection(), employeeKind(), m_month, workClass);
    load(m_month, workClass);
}

Report TPrPayrollForm::report() const
{
    Report r;
    r.title = QStringLiteral("工资表");
    const QString workClass = ChosenCode(ComboBox_WorkClass);
    // The header states what is being printed: month, work class (or <全部>) and employee type.
    r.addSection({{QStringLiteral("工资年月"), m_month},
                  {QStringLiteral("班组"), workClass.isEmpty() ? QStringLiteral("<全部>") : ComboBox_WorkClass->currentText()},
                  {QStringLiteral("员工类型"), ComboBox_EmployeeType->currentText()}});
    const QList<db::ColumnDef> &cols = m_model->columns();
    // Columns follow the grid's current column list. Item columns are right-aligned, with two
    // decimals when the item has none set (negative), and are flagged for totals.
    for (int c = 0; c < cols.size(); ++c) {
        if (c < 2)   // code and name
            r.columns << ReportColumn{cols[c].caption, 15};
        else
            r.columns << ReportColumn{cols[c].caption, 0, 1, Qt::AlignRight, cols[c].decimals < 0 ? 2 : cols[c].decimals, true};
    }
    // a month of many items: wider paper and a smaller type, so that figures are not cut
    if (r.columns.size() > 8)
        r.orientation = QPageLayout::Landscape;
    // For example, 22 columns (code, name and 20 items) print landscape on A3 at the default size.
    // Past 24 columns, the type also drops to 6 point.
    if (r.columns.size() > 16)
        r.pageSize = QPageSize(QPageSize::A3);
    if (r.columns.size() > 24)
        r.pointSize = 6;
    // The rows are taken from the model, so the report shows exactly the rows and unsaved values
    // on screen.
    r.section().rows = ReportRows(*m_model);
    // The footer names the current user as the maker of the table.
    r.footerFields = {{QStringLiteral("制表人"), CurrentUser().UserName}};
    return r;
}

void TPrPayrollForm::preview()
{
    // Both the payroll right and the print right are required, as well as a loaded month.
    if (!monthLoadedFor(Right::Print, QStringLiteral("打印")))
        return;
    PreviewReport(report(), this);
}

} // namespace qorvan::payroll
