/*
 * Windows for entering leave records (TAtdLeave) and overtime plans (TAtdOverTimePlan with its
 * employee lines in TAtdOverTimePlanD), built on the base list and edit forms. Each edit form
 * binds its plain fields through Fields. It carries the begin and end times by hand: ShowRecord
 * shows them as text, and StoreRecord parses them back and writes them in one fixed format.
 * SaveRecord runs the checks before the base save and takes a serial for an empty key. On the plan
 * form, employees move from a read-only list of all employees, which can be filtered by work
 * class, into the plan's detail set. Lines added before the plan has a code get that code during
 * the save.
 */
#include "leave.h"
#include "db/query.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "rosters.h"
#include "seldialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::attendance {

namespace {

// The format StoreRecord writes and the first one ParseDateTime tries, so a stored time reads back
// unchanged.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QString shownTime(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A date-only value is shown with a midnight time so the edit still parses with the seconds
    // format. Any other type falls back to its string form, which ParseDateTime may reject on the
    // next save.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(kDateTimeFormat);
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    return v.toString();
}

// Both times of a span, checked: each a time, the end after the begin.
std::pair<QDateTime, QDateTime> checkedSpan(const QLineEdit *begin, const QLineEdit *end)
{
    // ParseDateTime gives an invalid value for empty text, so a blank field gets the "invalid"
    // message rather than a separate one.
    const QDateTime b = ParseDateTime(begin->text()), e = ParseDateTime(end->text());
    if (!b.isValid())
        throw db::DbError(QStringLiteral("开始时间无效，格式为 YYYY-MM-DD HH:NN:SS！"));
    if (!e.isValid())
        throw db::DbError(QStringLiteral("结束时间无效，格式为 YYYY-MM-DD HH:NN:SS！"));
    // Equal times are refused as well, so every stored span has a positive length.
    if (e <= b)
        throw db::DbError(QStringLiteral("结束时间必须晚于开始时间！"));
    return {b, e};
}

// Puts the caption in column col and the edit in col + 1. The label is made the edit's buddy, so
// its mnemonic moves focus there. The object name makes the edit findable by name.
QLineEdit *labelled(QGridLayout *g, QWidget *parent, int row, int col, const char *name, const char *caption)
{
    auto *l = new QLabel(QString::fromUtf8(caption), parent);
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    l->setBuddy(e);
    g->addWidget(l, row, col);
    g->addWidget(e, row, col + 1);
    return e;
}

// The codes match the leave types the attendance rules read ("0" private, "1" public). The list is
// built once and shared by the list grid and the edit combo.
const QList<Choice> &leaveTypes()
{
    static const QList<Choice> types{{QStringLiteral("0"), QStringLiteral("私假"), {}},
                                     {QStringLiteral("1"), QStringLiteral("公假"), {}}};
    return types;
}

// The lookup over TEmployee keyed on EmployeeCode and giving EmployeeName, under the given field
// name. Both the leave list and the plan's employee grid use it.
LookupDef employeeNames(const char *field)
{
    return {QString::fromLatin1(field), QStringLiteral("EmployeeCode"),
            QStringLiteral("Select EmployeeCode , EmployeeName From TEmployee"), QStringLiteral("EmployeeCode"),
            QStringLiteral("EmployeeName")};
}

} // namespace

QDateTime ParseDateTime(const QString &text)
{
    // The text is trimmed first, then tried with seconds and then without. For example, an entry
    // with surrounding spaces and no seconds still parses, with seconds zero. A date alone matches
    // neither format and gives an invalid value.
    const QString t = text.trimmed();
    for (const QString &f : {kDateTimeFormat, QStringLiteral("yyyy-MM-dd HH:mm")}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return {};
}

// ------------------------------------------------------------ leave

TAtdLeaveListForm::TAtdLeaveListForm(QWidget *parent) : TBaseListDBForm(parent, MakeLookupModel)
{
    setWindowTitle(QStringLiteral("请假资料"));
    resize(860, 480);
}

void TAtdLeaveListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdLeave");
    KeyField = QStringLiteral("ItemCode");
    EditFormClass = QStringLiteral("TAtdLeaveEditForm");
    // Newest leave first.
    WhereClause.orderBy = QStringLiteral("BeginTime Desc");
    // The cast holds because the constructor passes MakeLookupModel, which makes DataSourceH a
    // LookupModel.
    auto *m = static_cast<LookupModel *>(DataSourceH);
    m->setColumns({Column("ItemCode", "编号", 80), Column("EmployeeCode", "员工编号", 80), Column("EmployeeName", "员工名称", 80),
                   Column("Title", "请假主题", 140), Column("BeginTime", "开始时间", 140), Column("EndTime", "结束时间", 140),
                   Column("LeaveTypeName", "请假类型", 70)});
    m->addLookup(TDM::connection(), employeeNames("EmployeeName"));
    // The type column shows the name for the LeaveType code, taken from the same two choices the
    // edit form offers.
    m->addLookup(QStringLiteral("LeaveTypeName"), QStringLiteral("LeaveType"), leaveTypes());
}

TAtdLeaveEditForm::TAtdLeaveEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(QStringLiteral("请假登记"));
    auto *g = new QGridLayout(PanelD);
    Edit_ItemCode = labelled(g, PanelD, 0, 0, "Edit_ItemCode", "编    号");
    Edit_EmployeeCode = labelled(g, PanelD, 1, 0, "Edit_EmployeeCode", "员工编号");
    auto *who = new QHBoxLayout;
    Button_Employee = new QToolButton(PanelD);
    Button_Employee->setObjectName(QStringLiteral("Button_Employee"));
    Button_Employee->setText(QStringLiteral("..."));
    ComboBox_EmployeeName = new QComboBox(PanelD);
    ComboBox_EmployeeName->setObjectName(QStringLiteral("ComboBox_EmployeeName"));
    // The name combo only displays. The employee is chosen through the code edit or the ...
    // button.
    ComboBox_EmployeeName->setEnabled(false);
    who->addWidget(Button_Employee);
    who->addWidget(ComboBox_EmployeeName, 1);
    g->addLayout(who, 1, 2, 1, 2);
    Edit_Title = labelled(g, PanelD, 2, 0, "Edit_Title", "请假主题");
    Edit_BeginTime = labelled(g, PanelD, 3, 0, "Edit_BeginTime", "开始时间");
    Edit_EndTime = labelled(g, PanelD, 3, 2, "Edit_EndTime", "结束时间");
    for (QLineEdit *e : {Edit_BeginTime, Edit_EndTime})
        e->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:NN:SS"));
    g->addWidget(new QLabel(QStringLiteral("请假类型"), PanelD), 4, 0);
    ComboBox_LeaveType = new QComboBox(PanelD);
    ComboBox_LeaveType->setObjectName(QStringLiteral("ComboBox_LeaveType"));
    for (const Choice &c : leaveTypes())
        ComboBox_LeaveType->addItem(c.name, c.code);
    g->addWidget(ComboBox_LeaveType, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("备    注"), PanelD), 5, 0, Qt::AlignTop);
    Memo_Remark = new QPlainTextEdit(PanelD);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    g->addWidget(Memo_Remark, 5, 1, 1, 3);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Every change to the code reselects the name. A code not in the list leaves the combo without
    // a selection.
    connect(Edit_EmployeeCode, &QLineEdit::textChanged, this, [this] { showEmployeeName(); });
    connect(Button_Employee, &QToolButton::clicked, this, [this] { RunGuarded([this] { pickEmployee(); }); });
}

void TAtdLeaveEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdLeave");
    KeyField = QStringLiteral("ItemCode");
    BindKeyEdit(Edit_ItemCode);
    Fields.text(Edit_ItemCode, KeyField);
    Fields.text(Edit_EmployeeCode, QStringLiteral("EmployeeCode"));
    Fields.text(Edit_Title, QStringLiteral("Title"));
    // BeginTime, EndTime and LeaveType are not bound here. ShowRecord and StoreRecord carry them,
    // because the times are parsed and reformatted and the type travels as the combo's item data.
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    Fields.limitWidths(TDM::connection(), TableName);
    // This list is also the one SaveRecord checks the employee against, so a code missing from it
    // at save time is reported as not existing.
    FillCodeNameList(ComboBox_EmployeeName, QStringLiteral("TEmployee"), QStringLiteral("EmployeeCode"), Where{},
                     QStringLiteral("EmployeeName"));
}

void TAtdLeaveEditForm::showEmployeeName()
{
    ComboBox_EmployeeName->setCurrentIndex(IndexOfCode(ComboBox_EmployeeName, Edit_EmployeeCode->text().trimmed()));
}

void TAtdLeaveEditForm::pickEmployee()
{
    QString code, name;
    if (SelectEmployee(code, name))
        Edit_EmployeeCode->setText(code);
}

void TAtdLeaveEditForm::ClearRecord(bool empty)
{
    TBaseEditDBForm::ClearRecord(empty);
    Edit_BeginTime->clear();
    Edit_EndTime->clear();
    // Index -1 means no type is chosen, which SaveRecord refuses.
    ComboBox_LeaveType->setCurrentIndex(-1);
}

void TAtdLeaveEditForm::ShowRecord()
{
    TBaseEditDBForm::ShowRecord();
    Edit_BeginTime->setText(shownTime(QueryH->value(QStringLiteral("BeginTime"))));
    Edit_EndTime->setText(shownTime(QueryH->value(QStringLiteral("EndTime"))));
    // A stored code that is not "0" or "1", or a null one, gives -1 and shows no type.
    ComboBox_LeaveType->setCurrentIndex(ComboBox_LeaveType->findData(QueryH->value(QStringLiteral("LeaveType")).toString()));
}

void TAtdLeaveEditForm::StoreRecord()
{
    // The span is checked before the base stores anything, so a bad time throws before any field
    // of QueryH changes.
    const auto [begin, end] = checkedSpan(Edit_BeginTime, Edit_EndTime);
    TBaseEditDBForm::StoreRecord();
    // The times are written as text in kDateTimeFormat whatever form was typed, so an entry
    // without seconds is stored with ":00".
    QueryH->setValue(QStringLiteral("BeginTime"), begin.toString(kDateTimeFormat));
    QueryH->setValue(QStringLiteral("EndTime"), end.toString(kDateTimeFormat));
    QueryH->setValue(QStringLiteral("LeaveType"), ComboBox_LeaveType->currentData().toString());
}

void TAtdLeaveEditForm::SaveRecord()
{
    const QString employee = Edit_EmployeeCode->text().trimmed();
    if (employee.isEmpty())
        throw db::DbError(QStringLiteral("员工编号不能为空！"));
    if (IndexOfCode(ComboBox_EmployeeName, employee) < 0)
        throw db::DbError(QStringLiteral("员工") + employee + QStringLiteral("不存在！"));
    // Called only for its exceptions; the values are read again in StoreRecord.
    checkedSpan(Edit_BeginTime, Edit_EndTime);
    if (ComboBox_LeaveType->currentIndex() < 0)
        throw db::DbError(QStringLiteral("请选择请假类型！"));
    // The key is filled only after every check has passed, and only when it is empty, so an
    // existing record keeps its code.
    if (Edit_ItemCode->text().trimmed().isEmpty())
        Edit_ItemCode->setText(GetSerial(QStringLiteral("TAtdLeaveItemCode")));
    TBaseEditDBForm::SaveRecord();
}

// ------------------------------------------------------------ overtime plans

TAtdOverTimePlanListForm::TAtdOverTimePlanListForm(QWidget *parent) : TBaseListDBForm(parent)
{
    setWindowTitle(QStringLiteral("加班计划"));
    resize(700, 420);
}

void TAtdOverTimePlanListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdOverTimePlan");
    KeyField = QStringLiteral("BillCode");
    EditFormClass = QStringLiteral("TAtdOverTimePlanEditForm");
    WhereClause.orderBy = QStringLiteral("BeginTime Desc");
    // This list uses the plain model; there are no lookup columns.
    DataSourceH->setColumns({Column("BillCode", "编号", 110), Column("Title", "加班主题", 200),
                             Column("BeginTime", "开始时间", 140), Column("EndTime", "结束时间", 140)});
}

TAtdOverTimePlanEditForm::TAtdOverTimePlanEditForm(QWidget *parent) : TBaseEditDBForm(parent)
{
    setWindowTitle(QStringLiteral("加班计划"));
    resize(820, 560);
    auto *outer = new QVBoxLayout(PanelD);
    auto *g = new QGridLayout;
    Edit_BillCode = labelled(g, PanelD, 0, 0, "Edit_BillCode", "编    号");
    Edit_Title = labelled(g, PanelD, 0, 2, "Edit_Title", "加班主题");
    Edit_BeginTime = labelled(g, PanelD, 1, 0, "Edit_BeginTime", "开始时间");
    Edit_EndTime = labelled(g, PanelD, 1, 2, "Edit_EndTime", "结束时间");
    for (QLineEdit *e : {Edit_BeginTime, Edit_EndTime})
        e->setPlaceholderText(QStringLiteral("YYYY-MM-DD HH:NN:SS"));
    outer->addLayout(g);
    auto *tabs = new QTabWidget(PanelD);
    outer->addWidget(tabs, 1);

    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabSheet_Employee"));
    auto *row = new QHBoxLayout(page);
    // The plan's employee lines, shown in DBGridD. Their EmployeeName comes from the lookup added
    // in InitDataSets.
    ClientDataSet_Employee = new db::DataSet(this);
    ClientDataSet_Employee->setObjectName(QStringLiteral("ClientDataSet_Employee"));
    auto *planModel = new LookupModel(ClientDataSet_Employee, this);
    planModel->setColumns({Column("EmployeeCode", "员工编号", 70, true), Column("EmployeeName", "员工名称", 70, true),
                           Column("WorkClassCode", "班组编号", 70, true)});
    DBGridD = new QTableView(page);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    DBGridD->setModel(planModel);
    DBGridD->setSelectionBehavior(QAbstractItemView::SelectRows);
    row->addWidget(DBGridD, 1);

    auto *buttons = new QVBoxLayout;
    auto button = [&](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), page);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    // The arrows point at the plan grid on the left: < and << add, > and >> remove.
    Button_Add = button("Button_Add", "<");
    Button_AddAll = button("Button_AddAll", "<<");
    Button_Remove = button("Button_Remove", ">");
    Button_RemoveAll = button("Button_RemoveAll", ">>");
    buttons->addStretch();
    row->addLayout(buttons);

    auto *right = new QVBoxLayout;
    auto *filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("班组"), page));
    ComboBox_WorkClass = new QComboBox(page);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    filter->addWidget(ComboBox_WorkClass, 1);
    right->addLayout(filter);
    // All employees, read only, shown in DBGridEmployee. Its row numbers are the grid's row
    // numbers, which addEmployee and filterWorkClass rely on.
    Query_Employee = new db::DataSet(this);
    Query_Employee->setObjectName(QStringLiteral("Query_Employee"));
    auto *allModel = new db::DataSetModel(Query_Employee, this);
    allModel->setColumns({Column("EmployeeCode", "员工编号", 70, true), Column("EmployeeName", "员工名称", 70, true),
                          Column("WorkClassCode", "班组编号", 70, true)});
    DBGridEmployee = new QTableView(page);
    DBGridEmployee->setObjectName(QStringLiteral("DBGridEmployee"));
    DBGridEmployee->setModel(allModel);
    DBGridEmployee->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEmployee->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Neither grid is edited in place; lines change only through the buttons and double-clicks.
    DBGridD->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (QTableView *v : {DBGridD, DBGridEmployee}) {
        v->verticalHeader()->hide();
        v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
        for (int c = 0; c < 3; ++c)
            v->setColumnWidth(c, 70);
    }
    right->addWidget(DBGridEmployee, 1);
    row->addLayout(right, 1);
    tabs->addTab(page, QStringLiteral("加班员工"));

    Memo_Remark = new QPlainTextEdit(tabs);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    tabs->addTab(Memo_Remark, QStringLiteral("备注"));

    // The current row is read when a button is clicked, not when the connection is made.
    const auto current = [this] { return DBGridEmployee->currentIndex().row(); };
    connect(Button_Add, &QPushButton::clicked, this, [this, current] { RunGuarded([&] { addEmployee(current()); }); });
    connect(DBGridEmployee, &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { RunGuarded([&] { addEmployee(i.row()); }); });
    connect(Button_AddAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { addShown(); }); });
    connect(Button_Remove, &QPushButton::clicked, this, [this] { RunGuarded([this] { removeCurrent(); }); });
    connect(DBGridD, &QTableView::doubleClicked, this, [this] { RunGuarded([this] { removeCurrent(); }); });
    connect(Button_RemoveAll, &QPushButton::clicked, this, [this] { RunGuarded([this] { removeAll(); }); });
    // The filter is applied again on every change of work class.
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { filterWorkClass(); });
}

void TAtdOverTimePlanEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdOverTimePlan");
    KeyField = QStringLiteral("BillCode");
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, KeyField);
    Fields.text(Edit_Title, QStringLiteral("Title"));
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    Fields.limitWidths(TDM::connection(), TableName);
    db::Database &db = TDM::connection();
    // The cast holds because the constructor gave DBGridD a LookupModel.
    static_cast<LookupModel *>(DBGridD->model())->addLookup(db, employeeNames("EmployeeName"));
    Query_Employee->open(db, QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee Order By EmployeeCode"));
    FillWorkClassFilter(ComboBox_WorkClass);
    // Registered with the base form as a detail of the plan.
    addDetailSet(ClientDataSet_Employee);
}

void TAtdOverTimePlanEditForm::LocateRecord(const QString &code)
{
    TBaseEditDBForm::LocateRecord(code);
    // Reopened for each located plan, so the set holds only that plan's lines in employee order.
    // The update table is set after opening, so changes go to TAtdOverTimePlanD keyed by ItemCode.
    ClientDataSet_Employee->open(TDM::connection(),
                                 QStringLiteral("Select * From TAtdOverTimePlanD Where BillCode=? Order By EmployeeCode"),
                                 {code.trimmed()});
    ClientDataSet_Employee->setUpdateTable(QStringLiteral("TAtdOverTimePlanD"), {QStringLiteral("ItemCode")});
}

void TAtdOverTimePlanEditForm::ClearRecord(bool empty)
{
    TBaseEditDBForm::ClearRecord(empty);
    Edit_BeginTime->clear();
    Edit_EndTime->clear();
}

void TAtdOverTimePlanEditForm::ShowRecord()
{
    TBaseEditDBForm::ShowRecord();
    Edit_BeginTime->setText(shownTime(QueryH->value(QStringLiteral("BeginTime"))));
    Edit_EndTime->setText(shownTime(QueryH->value(QStringLiteral("EndTime"))));
}

void TAtdOverTimePlanEditForm::StoreRecord()
{
    const auto [begin, end] = checkedSpan(Edit_BeginTime, Edit_EndTime);
    TBaseEditDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("BeginTime"), begin.toString(kDateTimeFormat));
    QueryH->setValue(QStringLiteral("EndTime"), end.toString(kDateTimeFormat));
}

void TAtdOverTimePlanEditForm::SaveRecord()
{
    checkedSpan(Edit_BeginTime, Edit_EndTime);
    if (Edit_BillCode->text().trimmed().isEmpty())
        Edit_BillCode->setText(GetSerial(QStringLiteral("TAtdOverTimePlanBillCode")));
    TBaseEditDBForm::SaveRecord();
}

void TAtdOverTimePlanEditForm::SaveDetails(db::SaveUnit &unit)
{
    // lines added before the plan had its code take it now, in the same save
    unit.add([this] {
        const QString code = Edit_BillCode->text().trimmed();
        for (int r = 0; r < ClientDataSet_Employee->rowCount(); ++r) {
            // Lines already carrying the code are skipped, so unchanged lines are not put into
            // edit.
            if (ClientDataSet_Employee->valueAt(r, QStringLiteral("BillCode")).toString() == code)
                continue;
            ClientDataSet_Employee->moveTo(r);
            ClientDataSet_Employee->edit();
            ClientDataSet_Employee->setValue(QStringLiteral("BillCode"), code);
            ClientDataSet_Employee->post();
        }
    });
    TBaseEditDBForm::SaveDetails(unit);
}

bool TAtdOverTimePlanEditForm::addEmployee(int row)
{
    // Nothing is added for a row out of range or before a plan is located, when the detail set is
    // not open.
    if (row < 0 || row >= Query_Employee->rowCount() || !ClientDataSet_Employee->isOpen())
        return false;
    const QString code = Query_Employee->valueAt(row, QStringLiteral("EmployeeCode")).toString();
    // An employee can appear only once in a plan. A duplicate returns false, so addShown counts
    // only new lines.
    for (int r = 0; r < ClientDataSet_Employee->rowCount(); ++r)
        if (ClientDataSet_Employee->valueAt(r, QStringLiteral("EmployeeCode")).toString() == code)
            return false;
    ClientDataSet_Employee->append();
    // Each line gets its own serial ItemCode, the key its updates are written by.
    ClientDataSet_Employee->setValue(QStringLiteral("ItemCode"), GetSerial(QStringLiteral("TAtdOverTimePlanDItemCode")));
    // Empty while a new plan has no code; SaveDetails sets the code during the save.
    ClientDataSet_Employee->setValue(QStringLiteral("BillCode"), Edit_BillCode->text().trimmed());
    ClientDataSet_Employee->setValue(QStringLiteral("EmployeeCode"), code);
    ClientDataSet_Employee->setValue(QStringLiteral("WorkClassCode"), Query_Employee->valueAt(row, QStringLiteral("WorkClassCode")));
    ClientDataSet_Employee->post();
    return true;
}

int TAtdOverTimePlanEditForm::addShown()
{
    int added = 0;
    for (int r = 0; r < Query_Employee->rowCount(); ++r)
        if (!DBGridEmployee->isRowHidden(r) && addEmployee(r))
            ++added;
    return added;
}

void TAtdOverTimePlanEditForm::removeCurrent()
{
    const int row = DBGridD->currentIndex().row();
    // With no current row the index is -1 and nothing is removed.
    if (row < 0 || row >= ClientDataSet_Employee->rowCount())
        return;
    ClientDataSet_Employee->moveTo(row);
    ClientDataSet_Employee->remove();
}

void TAtdOverTimePlanEditForm::removeAll()
{
    // Removes the first line until none is left. The isOpen check ends the loop at once when no
    // plan is located.
    while (ClientDataSet_Employee->isOpen() && !ClientDataSet_Employee->isEmpty()) {
        ClientDataSet_Employee->first();
        ClientDataSet_Employee->remove();
    }
}

void TAtdOverTimePlanEditForm::filterWorkClass()
{
    const QString cls = ComboBox_WorkClass->currentData().toString();
    for (int r = 0; r < Query_Employee->rowCount(); ++r)
        DBGridEmployee->setRowHidden(r, !cls.isEmpty() && Query_Employee->valueAt(r, QStringLiteral("WorkClassCode")).toString() != cls);
}

} // namespace qorvan::attendance
