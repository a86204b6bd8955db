/*
 * Records attendance punches and prepares attendance day rows for the database behind
 * TDM::connection(). A card scan flows from a hidden line edit through TCardInput's queue to the
 * kiosk form, which calls AppendCardPunch to insert a TAtdOriginalData row stamped with the
 * server's time and then shows that employee's details. The punch editor loads punches for a date
 * range, narrows them to the employee selected on the left, and changes rows through the time and
 * type controls until save or cancel. The batch-entry form builds PreparedDay rows from ticked
 * employees, ticked slots and each employee's arranged shift, then SavePreparedDays writes them in
 * one transaction. ItemCodes come from separately counted serial groups through nextItemCode.
 */
#include "punchforms.h"
#include "atddata.h"
#include "atdwidgets.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/procedures.h"
#include "db/query.h"
#include "dbgrid.h"
#include "dm.h"
#include "messages.h"
#include "pictures.h"
#include "rights.h"
#include "rosters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan::attendance {

namespace {

// Prefix of the message shown when TAtdDataInputForm::save catches a db::DbError from
// SavePreparedDays.
const QString kSaveFailed = QStringLiteral("保存失败！\r错误提示是：");
// The attendance types. typeList gives entry i the data QString::number(i), so the stored AtdType
// is "0" to "4" and not the caption text.
const QStringList kTypes{QStringLiteral("0：正常班"), QStringLiteral("1：通宵班"), QStringLiteral("2：允许迟到"),
                         QStringLiteral("3：允许早退"), QStringLiteral("4：直落班")};

// Each combo built here carries the index as text for its item data. A stored AtdType of "2" is
// therefore found by findData at index 2, and currentData() gives back the string that gets
// written to AtdType.
QComboBox *typeList(QWidget *parent, const char *name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    for (int i = 0; i < kTypes.size(); ++i)
        c->addItem(kTypes[i], QString::number(i));
    return c;
}

// Turns the next number of a named serial group into the text used as an ItemCode.
// TAtdOriginalDataItemCode and TAtdDataItemCode are separate groups.
QString nextItemCode(db::Database &db, const QString &group) { return QString::number(db::nextSerial(db, group)); }

} // namespace

// ------------------------------------------------------------ data

std::optional<CardPunch> AppendCardPunch(db::Database &db, const QString &code, const QString &atdType)
{
    // When no VEmployee row matches the code, the function returns nullopt before the transaction
    // starts, so an unknown code writes nothing.
    db::Query q(db);
    q.exec(QStringLiteral("Select * From VEmployee Where EmployeeCode=?"), {code});
    if (!q.next())
        return std::nullopt;
    CardPunch p;
    // Column names are lowercased as keys, so callers look up "workclasscode" or "picture" however
    // the database cases its column names.
    for (int i = 0; i < q.columnCount(); ++i)
        p.employee.insert(q.columnName(i).toLower(), q.value(i));
    // The lookup ends here, so only the serial draw, the insert and the read-back run inside the
    // transaction committed below.
    q.close();
    const QString workClass = p.employee.value(QStringLiteral("workclasscode")).toString();
    db::Transaction t(db);
    p.itemCode = nextItemCode(db, QStringLiteral("TAtdOriginalDataItemCode"));
    // the server's clock, not the workstation's; a card punch is source '0'
    const QString now = db.dialect().now();
    // The dialect's current-time expression is spliced into the SQL text rather than bound, so the
    // server evaluates it; OriginalTime and AtdTime get the same value. WorkClassCode is cut to
    // its first 10 characters.
    db.exec(QStringLiteral("Insert Into TAtdOriginalData (ItemCode, EmployeeCode, WorkClassCode, OriginalTime, AtdTime,"
                           " DataSource, AtdType) Values (?, ?, ?, ")
                + now + QStringLiteral(", ") + now + QStringLiteral(", ?, ?)"),
            {p.itemCode, code, workClass.left(10), QStringLiteral("0"), atdType});
    // The stored AtdTime is read back by ItemCode, so the kiosk shows the time the server wrote
    // rather than a workstation time.
    p.time = db.scalar(QStringLiteral("Select AtdTime From TAtdOriginalData Where ItemCode=?"), {p.itemCode}).toDateTime();
    t.commit();
    return p;
}

// ------------------------------------------------------------ TCardInput

TCardInput::TCardInput(QLineEdit *edit, std::function<void(const QString &)> handle, QObject *parent)
    : QObject(parent), m_edit(edit), m_handle(std::move(handle))
{
    // Enter in the box hands the whole text to take().
    connect(edit, &QLineEdit::returnPressed, this, &TCardInput::take);
    // A reader that ends its code with the m_end character instead of Enter is handled here. Once
    // the text ends with it, the box is cleared and the text minus its final character is queued.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_end.isNull() && text.endsWith(m_end)) {
            m_edit->clear();
            enqueue(text.chopped(1));
        }
    });
}

// The box is cleared before the handler runs, so the next scan starts in an empty box. If take()
// runs twice for one Enter, the second call finds no text, and enqueue drops the empty code.
void TCardInput::take()
{
    const QString code = m_edit->text();
    m_edit->clear();
    enqueue(code);
}

// Blank codes are dropped and codes are trimmed. While a handler is running, m_busy makes a new
// code only join the queue, and the outer loop drains it later in arrival order.
void TCardInput::enqueue(const QString &code)
{
    if (code.trimmed().isEmpty())
        return;
    m_queue.enqueue(code.trimmed());
    if (m_busy)
        return;   // the running handler takes it next
    // Raised before the drain so that a code arriving during m_handle, for example while a message
    // box runs its own event loop, does not start a second nested drain.
    m_busy = true;
    while (!m_queue.isEmpty()) {
        const QString next = m_queue.dequeue();
        RunGuarded([&] { m_handle(next); });
    }
    m_busy = false;
}

// ------------------------------------------------------------ kiosk

TAtdReceiveOriginalDataForm::TAtdReceiveOriginalDataForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("收集考勤原始数据"));
    resize(760, 520);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    Label_Date = new QLabel(this);
    Label_Date->setObjectName(QStringLiteral("Label_Date"));
    Label_Time = new QLabel(this);
    Label_Time->setObjectName(QStringLiteral("Label_Time"));
    QFont big = Label_Time->font();
    // The clock label uses three times the default point size, in bold.
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    Label_Time->setFont(big);
    Label_Time->setAlignment(Qt::AlignCenter);
    Label_Date->setAlignment(Qt::AlignCenter);
    Image_Picture = new PictureBox(this);
    Image_Picture->setObjectName(QStringLiteral("Image_Picture"));
    Image_Picture->setMinimumSize(200, 240);
    Image_Picture->setFrameShape(QFrame::Box);
    left->addWidget(Label_Date);
    left->addWidget(Label_Time);
    left->addWidget(Image_Picture, 1);
    layout->addLayout(left);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    Label_PunchTime = new QLabel(this);
    Label_PunchTime->setObjectName(QStringLiteral("Label_PunchTime"));
    form->addRow(QStringLiteral("打卡时间："), Label_PunchTime);
    // Each key is a VEmployee column name. identify() lowercases it to match the keys that
    // AppendCardPunch stores, and the caption becomes the row label.
    const QList<std::pair<QString, QString>> fields{
        {QStringLiteral("EmployeeCode"), QStringLiteral("工号")},   {QStringLiteral("EmployeeName"), QStringLiteral("姓名")},
        {QStringLiteral("Sex"), QStringLiteral("性别")},            {QStringLiteral("Headship"), QStringLiteral("职务")},
        {QStringLiteral("Birthday"), QStringLiteral("生日")},       {QStringLiteral("NativePlace"), QStringLiteral("籍贯")},
        {QStringLiteral("JoinDay"), QStringLiteral("入厂日期")},    {QStringLiteral("CardNo"), QStringLiteral("卡号")},
        {QStringLiteral("Address"), QStringLiteral("家庭地址")},    {QStringLiteral("RoomNo"), QStringLiteral("寝室号")},
        {QStringLiteral("BedNo"), QStringLiteral("床号")}};
    for (const auto &[field, caption] : fields) {
        auto *l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label_") + field);
        FieldLabels.insert(field, l);
        form->addRow(caption + QStringLiteral("："), l);
    }
    ComboBox_AtdType = typeList(this, "ComboBox_AtdType");
    // With NoFocus, clicking the type combo leaves keyboard focus on the hidden Edit_Code box,
    // where the reader's keystrokes must land.
    ComboBox_AtdType->setFocusPolicy(Qt::NoFocus);
    form->addRow(QStringLiteral("考勤状态："), ComboBox_AtdType);
    right->addLayout(form);
    auto *legend = new QLabel(kTypes.join(QStringLiteral("  ")), this);
    legend->setWordWrap(true);
    right->addWidget(legend);
    Label_Status = new QLabel(this);
    Label_Status->setObjectName(QStringLiteral("Label_Status"));
    right->addWidget(Label_Status);
    right->addStretch(1);
    layout->addLayout(right, 1);

    // the box the reader types into stays out of sight
    Edit_Code = new QLineEdit(this);
    Edit_Code->setObjectName(QStringLiteral("Edit_Code"));
    // Placed outside the visible area, the box can still hold focus and receive reader input
    // without being seen.
    Edit_Code->setGeometry(-400, -400, 120, 24);
    // Every code taken from the box goes to identify(), one at a time through the TCardInput
    // queue.
    CardInput = new TCardInput(Edit_Code, [this](const QString &code) { identify(code); }, this);
    m_clock = new QTimer(this);
    connect(m_clock, &QTimer::timeout, this, [this] { tick(); });
    // The clock refreshes every second. The direct tick() fills the labels at once instead of
    // leaving them blank for the first second.
    m_clock->start(1000);
    tick();
}

void TAtdReceiveOriginalDataForm::InitDataSets()
{
    // TableName and KeyField are set after the base InitDataSets runs.
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdOriginalData");
    KeyField = QStringLiteral("ItemCode");
}

bool TAtdReceiveOriginalDataForm::enterPressed(QWidget *focus)
{
    // Only Enter inside the code box is consumed here; Enter elsewhere keeps the base form's
    // handling.
    if (focus != Edit_Code)
        return TBaseDBForm::enterPressed(focus);
    CardInput->take();
    return true;
}

void TAtdReceiveOriginalDataForm::showEvent(QShowEvent *e)
{
    TBaseDBForm::showEvent(e);
    // Focus returns to the code box whenever the form is shown, so scans work without a click.
    Edit_Code->setFocus();
}

void TAtdReceiveOriginalDataForm::tick()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Date and time come from the workstation clock. The punch time label shows the server-stored
    // time instead.
    Label_Date->setText(QLocale().toString(now.date(), QLocale::ShortFormat));
    Label_Time->setText(now.toString(QStringLiteral("HH:mm:ss")));
}

void TAtdReceiveOriginalDataForm::identify(const QString &code)
{
    // The right is checked on each scan, before any punch is written.
    RequireRight(this, Right::AddNew, QStringLiteral("打卡"));
    // The type currently chosen on the kiosk is stored with every punch until someone changes it.
    const auto punch = AppendCardPunch(TDM::connection(), code, ComboBox_AtdType->currentData().toString());
    // Focus goes back to the code box whether or not the employee was found.
    Edit_Code->setFocus();
    if (!punch) {
        // Only the status line changes for an unknown code. The previous employee's fields,
        // picture and punch time stay on screen.
        Label_Status->setText(QStringLiteral("无此员工：") + code);
        return;
    }
    Label_Status->clear();
    Label_PunchTime->setText(punch->time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    for (auto it = FieldLabels.cbegin(); it != FieldLabels.cend(); ++it) {
        // Date and datetime values show only the ISO date, so a datetime birthday appears as
        // yyyy-MM-dd with its time dropped.
        const QVariant v = punch->employee.value(it.key().toLower());
        it.value()->setText(v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate
                                ? v.toDate().toString(Qt::ISODate)
                                : v.toString());
    }
    // When setBytes reports false, the picture is cleared, so the previous employee's photo is not
    // left showing.
    if (!Image_Picture->setBytes(punch->employee.value(QStringLiteral("picture")).toByteArray()))
        Image_Picture->clearPicture();
}

// ------------------------------------------------------------ punch editor

TAtdOriginalDataEditForm::TAtdOriginalDataEditForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("考勤原始数据编辑"));
    resize(980, 560);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Action_Query = ToolAction(bar, this, "Action_Query", QStringLiteral("查询"));
    Action_Save = ToolAction(bar, this, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = ToolAction(bar, this, "Action_Cancel", QStringLiteral("取消"));
    Action_Close = ToolAction(bar, this, "Action_Close", QStringLiteral("关闭"));
    layout->addWidget(bar);
    auto *header = new QHBoxLayout;
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    ComboBox_WorkClass->setMinimumWidth(140);
    DateEdit_From = new QDateEdit(QDate::currentDate(), this);
    DateEdit_To = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *e : {DateEdit_From, DateEdit_To}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    header->addWidget(new QLabel(QStringLiteral("班组"), this));
    header->addWidget(ComboBox_WorkClass);
    header->addWidget(new QLabel(QStringLiteral("起始日期"), this));
    header->addWidget(DateEdit_From);
    header->addWidget(new QLabel(QStringLiteral("终止日期"), this));
    header->addWidget(DateEdit_To);
    header->addStretch(1);
    layout->addLayout(header);

    QueryEmployee = new db::DataSet(this);
    m_employees = new db::DataSetModel(QueryEmployee, this);
    m_employees->setColumns({Column("EmployeeCode", "员工编号", 70, true), Column("EmployeeName", "员工姓名", 70, true),
                             Column("WorkClassCode", "班组", 50, true)});
    QueryH = new db::DataSet(this);
    m_punches = new db::DataSetModel(QueryH, this);
    m_punches->setColumns({Column("EmployeeCode", "员工编号", 80, true), Column("OriginalTime", "考勤原始时间", 150, true),
                           Column("AtdTime", "编辑后考勤时间", 150, true), Column("DataSource", "数据来源", 60, true),
                           Column("AtdType", "考勤类型", 60, true), Column("Posted", "已登帐", 50, true)});
    auto *split = new QSplitter(this);
    DBGridEmployee = new TDBGrid(split);
    DBGridEmployee->setModel(m_employees);
    DBGridEmployee->setEditable(false);
    DBGridH = new TDBGrid(split);
    DBGridH->setModel(m_punches);
    // Both grids are read-only; punches change only through the time and type controls and the
    // edit actions.
    DBGridH->setEditable(false);
    split->setSizes({230, 700});
    layout->addWidget(split, 1);

    auto *edit = new QHBoxLayout;
    DateTimeEdit_AtdTime = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    DateTimeEdit_AtdTime->setObjectName(QStringLiteral("DateTimeEdit_AtdTime"));
    DateTimeEdit_AtdTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    ComboBox_AtdType = typeList(this, "ComboBox_AtdType");
    auto *edits = new QToolBar(this);
    Action_Edit = ToolAction(edits, this, "Action_Edit", QStringLiteral("修改(&E)"));
    Action_Insert = ToolAction(edits, this, "Action_Insert", QStringLiteral("插入(&I)"));
    Action_Delete = ToolAction(edits, this, "Action_Delete", QStringLiteral("删除(&D)"));
    edit->addWidget(new QLabel(QStringLiteral("考勤时间"), this));
    edit->addWidget(DateTimeEdit_AtdTime);
    edit->addWidget(new QLabel(QStringLiteral("考勤类型"), this));
    edit->addWidget(ComboBox_AtdType);
    edit->addWidget(edits);
    edit->addStretch(1);
    layout->addLayout(edit);

    // Moving to another employee refilters the punch set through showEmployee().
    connect(QueryEmployee, &db::DataSet::currentChanged, this, [this] { showEmployee(); });
    connect(QueryH, &db::DataSet::currentChanged, this, [this] { showPunch(); });
    // Changing the work class narrows only the employee list, and only once that set has been
    // opened in InitDataSets.
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] {
        if (QueryEmployee->isOpen())
            RunGuarded([this] { QueryEmployee->setFilter(employeeFilter()); });
    });
    connect(Action_Query, &QAction::triggered, this, [this] { RunGuarded([this] { query(); }); });
    connect(Action_Edit, &QAction::triggered, this, [this] { RunGuarded([this] { editPunch(); }); });
    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { insertPunch(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deletePunch(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
}

void TAtdOriginalDataEditForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdOriginalData");
    KeyField = QStringLiteral("ItemCode");
    // The employee set opens here. QueryH stays closed until query() runs, so showEmployee and
    // showPunch return early or show defaults before then.
    FillWorkClassFilter(ComboBox_WorkClass);
    QueryEmployee->open(TDM::connection(),
                        QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee Order By EmployeeCode"));
}

QString TAtdOriginalDataEditForm::employeeFilter() const
{
    // Empty item data means no work-class filter at all.
    const QString code = ComboBox_WorkClass->currentData().toString();
    return code.isEmpty() ? QString() : CodeFilter(QStringLiteral("WorkClassCode"), code);
}

void TAtdOriginalDataEditForm::query()
{
    // The end date is inclusive: with To on the 5th, the bound is midnight starting the 6th, so
    // every punch during the 5th is loaded.
    QueryH->open(TDM::connection(),
                 QStringLiteral("Select * From TAtdOriginalData Where AtdTime>=? And AtdTime<? Order By AtdTime, ItemCode"),
                 {DateEdit_From->date(), DateEdit_To->date().addDays(1)});
    // Lets changes made in QueryH be written back to TAtdOriginalData, matched by ItemCode.
    QueryH->setUpdateTable(TableName, {KeyField});
    // Applies the current employee's filter straight away, so the grid never shows the whole range
    // unfiltered.
    showEmployee();
}

void TAtdOriginalDataEditForm::showEmployee()
{
    if (!QueryH->isOpen())
        return;
    // QueryH is brought back to browse mode before its filter changes under it.
    QueryH->checkBrowseMode();
    const QString code = QueryEmployee->isEmpty() ? QString() : QueryEmployee->value(QStringLiteral("EmployeeCode")).toString();
    QueryH->setFilter(CodeFilter(QStringLiteral("EmployeeCode"), code));
    showPunch();
}

void TAtdOriginalDataEditForm::showPunch()
{
    if (!QueryH->isOpen() || QueryH->isEmpty()) {
        // With no punch to show, the controls default to 08:00 on the start date and type 0, ready
        // for insertPunch.
        DateTimeEdit_AtdTime->setDateTime(QDateTime(DateEdit_From->date(), QTime(8, 0)));
        ComboBox_AtdType->setCurrentIndex(0);
        return;
    }
    DateTimeEdit_AtdTime->setDateTime(QueryH->value(QStringLiteral("AtdTime")).toDateTime());
    // findData returns -1 for an AtdType not in the list; the max clamps that to the first entry.
    ComboBox_AtdType->setCurrentIndex(std::max(0, ComboBox_AtdType->findData(QueryH->value(QStringLiteral("AtdType")).toString())));
}

void TAtdOriginalDataEditForm::editPunch()
{
    // Only AtdTime, DataSource and AtdType change. OriginalTime keeps the time first recorded.
    RequireRight(this, Right::Alter, QStringLiteral("修改"));
    if (!QueryH->isOpen() || QueryH->isEmpty())
        return;
    // The values are read from the controls before edit(), which acts on the current punch row.
    const QDateTime at = DateTimeEdit_AtdTime->dateTime();
    const QString type = ComboBox_AtdType->currentData().toString();
    QueryH->edit();
    QueryH->setValue(QStringLiteral("AtdTime"), at);
    QueryH->setValue(QStringLiteral("DataSource"), QStringLiteral("1"));   // typed by hand
    QueryH->setValue(QStringLiteral("AtdType"), type);
    QueryH->post();
}

void TAtdOriginalDataEditForm::insertPunch()
{
    RequireRight(this, Right::AddNew, QStringLiteral("插入"));
    // A new punch needs both a loaded punch set and an employee to attach it to.
    if (!QueryH->isOpen() || QueryEmployee->isEmpty())
        return;
    // read before the new row moves the cursor, which shows that row's values
    const QDateTime at = DateTimeEdit_AtdTime->dateTime();
    const QString type = ComboBox_AtdType->currentData().toString();
    QueryH->append();
    // A fresh ItemCode is drawn from the punch serial group as soon as the row is appended.
    QueryH->setValue(QStringLiteral("ItemCode"), nextItemCode(TDM::connection(), QStringLiteral("TAtdOriginalDataItemCode")));
    QueryH->setValue(QStringLiteral("EmployeeCode"), QueryEmployee->value(QStringLiteral("EmployeeCode")));
    // Cut to 10 characters, the same as for card punches.
    QueryH->setValue(QStringLiteral("WorkClassCode"), QueryEmployee->value(QStringLiteral("WorkClassCode")).toString().left(10));
    // A hand-inserted punch has the same OriginalTime and AtdTime, and Posted starts at 0.
    QueryH->setValue(QStringLiteral("OriginalTime"), at);
    QueryH->setValue(QStringLiteral("AtdTime"), at);
    QueryH->setValue(QStringLiteral("DataSource"), QStringLiteral("1"));   // typed by hand
    QueryH->setValue(QStringLiteral("AtdType"), type);
    QueryH->setValue(QStringLiteral("Posted"), 0);
    QueryH->post();
}

void TAtdOriginalDataEditForm::deletePunch()
{
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    // Removes only the current punch row, and does nothing when the set is closed or empty.
    if (QueryH->isOpen() && !QueryH->isEmpty())
        QueryH->remove();
}

// Saving and cancelling go through the shared SaveRows and CancelRows helpers for QueryH.
bool TAtdOriginalDataEditForm::save() { return SaveRows(this, *QueryH, m_punches); }

void TAtdOriginalDataEditForm::cancel() { CancelRows(*QueryH); }

// ------------------------------------------------------------ batch entry

void AddPreparedDays(db::Database &db, QList<PreparedDay> &rows, const QList<QStringList> &employees, const QDate &date,
                     const std::array<bool, 8> &ticked)
{
    // Shifts are loaded once per call and shared by every employee in the loop.
    const Shifts shifts = LoadShifts(db);
    for (const QStringList &e : employees) {
        const QString code = e.value(0);
        // An employee already prepared for this date is skipped, so adding again with more slots
        // ticked does not change that employee's existing row.
        if (std::any_of(rows.cbegin(), rows.cend(), [&](const PreparedDay &r) { return r.employee == code && r.date == date; }))
            continue;
        PreparedDay row{code, e.value(1), e.value(2), date, {}};
        // The employee's arranged shift is the one whose ArrangeDate falls on this day.
        const QString shift = db.scalar(QStringLiteral("Select ClassOrderCode From TAtdEmployeeArrange Where EmployeeCode=?"
                                                       " And ArrangeDate>=? And ArrangeDate<?"),
                                        {code, date, date.addDays(1)})
                                  .toString();
        // Without an arrangement, or with a shift code not found in shifts, the row is still
        // added, with every time empty.
        if (const auto s = shifts.constFind(shift); !shift.isEmpty() && s != shifts.cend())
            for (int k = 0; k < kSlots; ++k) {
                // Even slots map to a period's start and odd slots to its end. Slot 5 takes
                // periods[2].out, the third period's end.
                const QTime t = k % 2 ? s->periods[size_t(k / 2)].out : s->periods[size_t(k / 2)].in;
                // A time is filled only when its slot is ticked and the shift has a valid time
                // there. It is stored as "yyyy-MM-dd HH:mm:ss" text.
                if (ticked[size_t(k)] && t.isValid())
                    row.times[size_t(k)] = date.toString(Qt::ISODate) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
            }
        rows << row;
    }
}

void SavePreparedDays(db::Database &db, const QList<PreparedDay> &rows)
{
    // All rows are written inside one transaction, committed only after the last row.
    db::Transaction t(db);
    for (const PreparedDay &r : rows) {
        // An employee-day that already has a TAtdData row is updated in place; otherwise a row is
        // inserted with a new serial ItemCode.
        QString item = db.scalar(QStringLiteral("Select ItemCode From TAtdData Where EmployeeCode=? And AtdDate>=? And AtdDate<?"),
                                 {r.employee, r.date, r.date.addDays(1)})
                           .toString();
        if (item.isEmpty()) {
            item = nextItemCode(db, QStringLiteral("TAtdDataItemCode"));
            db.exec(QStringLiteral("Insert Into TAtdData (ItemCode, EmployeeCode, WorkClassCode, AtdDate) Values (?, ?, ?, ?)"),
                    {item, r.employee, r.workClass.left(10), r.date});
        }
        // Only non-empty slots are written, so times already stored in unticked slots are kept.
        // SlotColumn(k) supplies the column name spliced into the SQL.
        for (int k = 0; k < kSlots; ++k)
            if (!r.times[size_t(k)].isEmpty())
                db.exec(QStringLiteral("Update TAtdData Set ") + SlotColumn(k) + QStringLiteral("=? Where ItemCode=?"),
                        {r.times[size_t(k)], item});
    }
    t.commit();
}

TAtdDataInputForm::TAtdDataInputForm(QWidget *parent) : TBaseDBForm(parent)
{
    setWindowTitle(QStringLiteral("考勤数据批量录入"));
    resize(1100, 560);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Action_Add = ToolAction(bar, this, "Action_Add", QStringLiteral("添加(&A)"));
    Action_Delete = ToolAction(bar, this, "Action_Delete", QStringLiteral("删除(&D)"));
    Action_Save = ToolAction(bar, this, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = ToolAction(bar, this, "Action_Cancel", QStringLiteral("取消"));
    Action_Close = ToolAction(bar, this, "Action_Close", QStringLiteral("关闭"));
    layout->addWidget(bar);
    auto *header = new QHBoxLayout;
    DateEdit_AtdDate = new QDateEdit(QDate::currentDate(), this);
    DateEdit_AtdDate->setObjectName(QStringLiteral("DateEdit_AtdDate"));
    DateEdit_AtdDate->setCalendarPopup(true);
    DateEdit_AtdDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    ComboBox_WorkClass = new QComboBox(this);
    ComboBox_WorkClass->setObjectName(QStringLiteral("ComboBox_WorkClass"));
    header->addWidget(new QLabel(QStringLiteral("班组"), this));
    header->addWidget(ComboBox_WorkClass);
    header->addWidget(new QLabel(QStringLiteral("考勤日期"), this));
    header->addWidget(DateEdit_AtdDate);
    const QStringList names{QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四")};
    for (int k = 0; k < kSlots; ++k) {
        // The caption joins the period number from k/2 with 上班 or 下班 from k's parity; k=3 gives
        // 时段二下班.
        auto *c = new QCheckBox(QStringLiteral("时段") + names[k / 2] + (k % 2 ? QStringLiteral("下班") : QStringLiteral("上班")), this);
        // Object names run from CheckBox_Slot1 upward, one per slot.
        c->setObjectName(QStringLiteral("CheckBox_Slot%1").arg(k + 1));
        CheckBox_Slots << c;
        header->addWidget(c);
    }
    header->addStretch(1);
    layout->addLayout(header);
    auto *split = new QSplitter(this);
    // The column order is tick, code, name, work class. add() and filterWorkClass() read cells by
    // these indexes.
    Grid_Employees = new QTableWidget(0, 4, split);
    Grid_Employees->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("班组")});
    // The twelve columns are the four fixed ones followed by one per slot, in the same order as
    // PreparedDay::times.
    Grid_Rows = new QTableWidget(0, 12, split);
    QStringList titles{QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("考勤日期"), QStringLiteral("星期")};
    for (int k = 0; k < kSlots; ++k)
        titles << QStringLiteral("时段") + names[k / 2] + (k % 2 ? QStringLiteral("\n下班") : QStringLiteral("\n上班"));
    Grid_Rows->setHorizontalHeaderLabels(titles);
    // Read-only: the prepared rows change only through add, delete, save and cancel.
    Grid_Rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (QTableWidget *g : {Grid_Employees, Grid_Rows})
        g->verticalHeader()->setDefaultSectionSize(22);
    split->setSizes({320, 760});
    layout->addWidget(split, 1);
    connect(Action_Add, &QAction::triggered, this, [this] { RunGuarded([this] { add(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { removeRow(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(ComboBox_WorkClass, &QComboBox::currentIndexChanged, this, [this] { filterWorkClass(); });
}

void TAtdDataInputForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = QStringLiteral("TAtdData");
    KeyField = QStringLiteral("ItemCode");
    FillWorkClassFilter(ComboBox_WorkClass);
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select EmployeeCode, EmployeeName, WorkClassCode From TEmployee Order By EmployeeCode"));
    // Every employee is loaded once, with an unticked box and read-only text cells.
    while (q.next()) {
        const int r = Grid_Employees->rowCount();
        Grid_Employees->insertRow(r);
        auto *tick = new QTableWidgetItem;
        tick->setCheckState(Qt::Unchecked);
        Grid_Employees->setItem(r, 0, tick);
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem(q.value(c).toString());
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            Grid_Employees->setItem(r, c + 1, item);
        }
    }
}

void TAtdDataInputForm::filterWorkClass()
{
    const QString code = ComboBox_WorkClass->currentData().toString();
    // Rows are only hidden, not unticked, so add() still picks up ticked employees whose rows are
    // hidden.
    for (int r = 0; r < Grid_Employees->rowCount(); ++r)
        Grid_Employees->setRowHidden(r, !code.isEmpty() && Grid_Employees->item(r, 3)->text() != code);
}

void TAtdDataInputForm::add()
{
    QList<QStringList> ticked;
    for (int r = 0; r < Grid_Employees->rowCount(); ++r)
        if (Grid_Employees->item(r, 0)->checkState() == Qt::Checked)
            ticked << QStringList{Grid_Employees->item(r, 1)->text(), Grid_Employees->item(r, 2)->text(), Grid_Employees->item(r, 3)->text()};
    // Sized to the array AddPreparedDays takes; slots past kSlots stay false.
    std::array<bool, 8> slotsTicked{};
    for (int k = 0; k < kSlots; ++k)
        slotsTicked[size_t(k)] = CheckBox_Slots[k]->isChecked();
    // New rows are appended to Rows, and the grid is redrawn from that list.
    AddPreparedDays(TDM::connection(), Rows, ticked, DateEdit_AtdDate->date(), slotsTicked);
    showRows();
}

void TAtdDataInputForm::removeRow()
{
    // A grid row index equals its index in Rows, because showRows writes Rows in order.
    const int r = Grid_Rows->currentRow();
    if (r >= 0 && r < Rows.size()) {
        Rows.removeAt(r);
        showRows();
    }
}

bool TAtdDataInputForm::save()
{
    // The right is checked before anything is written.
    RequireRight(this, Right::Alter, QStringLiteral("保存"));
    try {
        SavePreparedDays(TDM::connection(), Rows);
    } catch (const db::DbError &e) {
        ShowError(kSaveFailed, e);
        return false;   // nothing written; every prepared row stays
    }
    // Only a successful save clears the prepared rows.
    Rows.clear();
    showRows();
    return true;
}

void TAtdDataInputForm::cancel()
{
    Rows.clear();
    showRows();
}

void TAtdDataInputForm::showRows()
{
    // The row count is set to match Rows, then every cell is overwritten.
    Grid_Rows->setRowCount(int(Rows.size()));
    for (int r = 0; r < Rows.size(); ++r) {
        const PreparedDay &d = Rows[r];
        QStringList cells{d.employee, d.name, d.date.toString(Qt::ISODate), WeekdayName(d.date)};
        for (const QString &t : d.times)
            cells << t.mid(11, 5);
        for (int c = 0; c < cells.size(); ++c)
            Grid_Rows->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// ------------------------------------------------------------ devices

namespace {

const CodeTableDesc &deviceDesc()
{
    // Built once on first use and kept for the program's life, so the form can hold a reference to
    // it.
    static const CodeTableDesc desc{QStringLiteral("TAtdDeviceForm"),
                                    QStringLiteral("考勤设备"),
                                    QStringLiteral("TAtdDevice"),
                                    QStringLiteral("DeviceCode"),
                                    {Column("DeviceCode", "设备编号", 80), Column("DeviceName", "设备名称", 140),
                                     Column("DevicePort", "通讯端口", 80), Column("DeviceBaud", "通讯速率", 80),
                                     Column("DeviceAddress", "机具地址", 80), Column("DeviceLevel", "机具级别", 80),
                                     db::ColumnDef{QStringLiteral("Used"), QStringLiteral("启用"), 50, -1, false, true}},
                                    QStringLiteral("DeviceCode"),
                                    {},
                                    {},
                                    {}};
    return desc;
}

} // namespace

// The device form is the shared code-table form driven entirely by deviceDesc().
TAtdDeviceForm::TAtdDeviceForm(QWidget *parent) : TCodeTableForm(deviceDesc(), parent) {}

} // namespace qorvan::attendance
