/*
 * Registers employees' daily piecework and time work in windows that list employees on the left
 * and the chosen employee's rows for one date on the right. TMfrWorkRegForm holds the shared flow.
 * Choosing an employee or changing the date first settles unsaved rows, then loads that employee's
 * rows into a cached data set. A save orders the new rows, numbers them and writes them in a
 * transaction, retrying after dropping tickets another workstation stored first. Subclasses supply
 * the entry boxes and the way a row is made: by scanning a ticket code, or by typing the bill and
 * process, with or without a price. The free functions parse ticket codes and look tickets, prices
 * and registered work up in the database.
 */
#include "piecework.h"
#include "common.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/procedures.h"
#include "db/query.h"
#include "dbforms.h"
#include "dbgrid.h"
#include "dm.h"
#include "messages.h"
#include "rights.h"
#include "scaninput.h"
#include "seldialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace qorvan::production {

namespace {

// Field names shared by the forms when rows are built, searched and saved; ItemCode is also the
// key the work table is updated by.
const QString kItemCode = QStringLiteral("ItemCode");
const QString kSysBundleNo = QStringLiteral("SysBundleNo");
const QString kProcessCode = QStringLiteral("ProcessCode");
const QString kAmount = QStringLiteral("Amount");
// The message for a refused scan and for any entry made before an employee's list is open.
const QString kNoEmployee = QStringLiteral("请先选择员工！");

// Builds the key for one ticket from its bundle and process numbers; m_listed and dropTakenRows
// compare keys made here, e.g. "000000012" and "345" give "000000012|345".
QString ticketKey(const QString &sys, const QString &process)
{
    return sys + QLatin1Char('|') + process;
}

// A one-line label whose new text never lays the window out again: it sits
// in a strip of fixed height that places it itself. A scan changes two such
// lines, and a relayout of the window costs more than the scan's queries.
class LineStrip : public QWidget {
public:
    // The label fills the strip through resizeEvent, not a layout, and the height is fixed to the
    // taller of the normal and bold line plus six pixels, so a notice turning bold never changes
    // the strip's height.
    explicit LineStrip(QWidget *parent) : QWidget(parent)
    {
        label = new QLabel(this);
        QFont bold = font();
        bold.setBold(true);
        setFixedHeight(std::max(fontMetrics().height(), QFontMetrics(bold).height()) + 6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // A zero width hint keeps a long text from widening the row it sits in; the strip takes
    // whatever width the layout gives it.
    QSize sizeHint() const override { return {0, height()}; }
    QSize minimumSizeHint() const override { return {0, height()}; }
    QLabel *label;

protected:
    void resizeEvent(QResizeEvent *) override { label->setGeometry(rect()); }
};

} // namespace

// Short input is left-padded with zeros to twelve characters, e.g. "12345" becomes "000000012345",
// bundle "000000012" and process "345". Input of twelve or more characters is kept as typed, so
// thirteen digits stay thirteen and are invalid instead of cut. valid also needs every character
// to be a digit: "AB12X" pads to "0000000AB12X" and is invalid. The bundle and process parts are
// filled either way.
TicketCode ParseTicketCode(const QString &text)
{
    TicketCode t;
    const QString trimmed = text.trimmed();
    t.code = trimmed.size() > 11 ? trimmed : (QStringLiteral("000000000000") + trimmed).right(12);
    t.sysBundleNo = t.code.left(9);
    t.processCode = t.code.mid(9, 3);
    t.valid = t.code.size() == 12 && std::all_of(t.code.begin(), t.code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return t;
}

std::optional<TicketInfo> LookUpTicket(db::Database &db, const QString &sysBundleNo, const QString &processCode)
{
    db::Query q(db);
    // The binds follow the placeholders: the process number for the join on the order's processes,
    // then the bundle number. A bundle whose order lacks that process gives no row, and so no
    // ticket.
    q.exec(QStringLiteral("Select B.BillCode, B.StyleCode, D.Qty, P.UnitPrice From TMfrCutBedDetail D"
                          " Join TMfrCutBed C On C.BillCode = D.BillCode"
                          " Join TMfrManufacture B On B.BillCode = C.MfrBillCode"
                          " Join TMfrManufactureProc P On P.BillCode = B.BillCode And P.ProcessCode = ?"
                          " Where D.SysBundleNo = ?"),
           {processCode, sysBundleNo});
    // Only the first row is read.
    if (!q.next())
        return std::nullopt;
    TicketInfo info;
    info.billCode = q.value(0).toString();
    info.styleCode = q.value(1).toString();
    info.qty = q.value(2).toInt();
    // A process without a price gives 0 rather than null, so the amount computed from it stays a
    // number.
    info.unitPrice = q.value(3).isNull() ? QVariant(0) : q.value(3);
    return info;
}

// Only tells whether a row exists; scalar gives an invalid value when none does.
bool TicketRegistered(db::Database &db, const QString &sysBundleNo, const QString &processCode)
{
    // the literal condition lets both engines use the partial unique index
    return db.scalar(QStringLiteral("Select 1 From TMfrPieceWork Where SysBundleNo = ? And ProcessCode = ?"
                                    " And SysBundleNo <> '-1'"),
                     {sysBundleNo, processCode})
        .isValid();
}

QVariant GetProcessPrice(db::Database &db, const QString &billCode, const QString &processCode, bool perDozen)
{
    const QVariant v = db.scalar(perDozen ? QStringLiteral("Select DozenPrice From TMfrManufactureProc Where BillCode = ? And ProcessCode = ?")
                                          : QStringLiteral("Select UnitPrice From TMfrManufactureProc Where BillCode = ? And ProcessCode = ?"),
                                 {billCode, processCode});
    // A missing process row and a null price both give 0.
    return v.isValid() && !v.isNull() ? v : QVariant(0);
}

// True when any bundle cut on the given bed already has piecework registered; manual rows, with
// bundle '-1', never count.
bool BedHasRegisteredWork(db::Database &db, const QString &bedCode)
{
    return db.scalar(QStringLiteral("Select 1 From TMfrCutBedDetail D Join TMfrPieceWork P On P.SysBundleNo = D.SysBundleNo"
                                    " Where D.BillCode = ? And P.SysBundleNo <> '-1'"),
                     {bedCode})
        .isValid();
}

// ------------------------------------------------------------ TMfrWorkRegForm

TMfrWorkRegForm::TMfrWorkRegForm(QWidget *parent) : TBaseForm(parent)
{
    // The form deletes itself when closed, so each opening builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    top->addWidget(ToolBar);
    auto action = [this](const char *name, const char *text) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QString::fromLatin1(name));
        ToolBar->addAction(a);
        return a;
    };
    Action_Close = action("Action_Close", "关闭");
    Action_Save = action("Action_Save", "保存");
    Action_Cancel = action("Action_Cancel", "取消");
    Action_DeleteLine = action("Action_DeleteLine", "删除行");

    // Left pane holds the employee list, right pane the entry boxes, notices and the work rows.
    auto *split = new QSplitter(Qt::Horizontal, this);
    top->addWidget(split, 1);
    // the employee panel
    auto *left = new QWidget(split);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(new QLabel(QStringLiteral("员工编号"), left));
    Edit_EmployeeCode = new QLineEdit(left);
    Edit_EmployeeCode->setObjectName(QStringLiteral("Edit_EmployeeCode"));
    codeRow->addWidget(Edit_EmployeeCode, 1);
    Button_Employee = new QToolButton(left);
    Button_Employee->setObjectName(QStringLiteral("Button_Employee"));
    Button_Employee->setText(QStringLiteral("…"));
    codeRow->addWidget(Button_Employee);
    lv->addLayout(codeRow);
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("智能查询"), left));
    Edit_Search = new QLineEdit(left);
    Edit_Search->setObjectName(QStringLiteral("Edit_Search"));
    searchRow->addWidget(Edit_Search, 1);
    lv->addLayout(searchRow);
    // The employee list is opened on the first show, not here.
    Query_Employee = new db::DataSet(this);
    Query_Employee->setObjectName(QStringLiteral("Query_Employee"));
    DataSource_Employee = new db::DataSetModel(Query_Employee, this);
    DataSource_Employee->setColumns({Column("EmployeeCode", "工号", 60, true), Column("EmployeeName", "姓名", 70, true),
                                     Column("WorkClassCode", "班组号", 50, true), Column("WorkClassName", "班组名", 80, true)});
    DBGrid_Employee = new TDBGrid(left);
    DBGrid_Employee->setObjectName(QStringLiteral("DBGrid_Employee"));
    DBGrid_Employee->setModel(DataSource_Employee);
    DBGrid_Employee->setEditable(false);
    lv->addWidget(DBGrid_Employee, 1);

    // the entry panel and the rows
    auto *right = new QWidget(split);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto *entry = new QGroupBox(right);
    entry->setObjectName(QStringLiteral("Panel_Entry"));
    // Kept so subclasses can add their entry rows to this group box through entryLayout.
    m_entry = new QVBoxLayout(entry);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(new QLabel(QStringLiteral("登记日期"), entry));
    Date_Register = new QDateEdit(QDate::currentDate(), entry);
    Date_Register->setObjectName(QStringLiteral("Date_Register"));
    Date_Register->setCalendarPopup(true);
    Date_Register->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dateRow->addWidget(Date_Register);
    dateRow->addStretch(1);
    m_entry->addLayout(dateRow);
    Edit_Qty = new QLineEdit(entry);
    Edit_Qty->setObjectName(QStringLiteral("Edit_Qty"));
    // only what a whole number may hold; the bounds are checked on Enter
    Edit_Qty->setValidator(new QIntValidator(0, 999999, Edit_Qty));
    Edit_Qty->setMaximumWidth(90);
    rv->addWidget(entry);
    // The notice sits in a LineStrip, so each scan's new text does not lay out the window again.
    auto *noticeStrip = new LineStrip(right);
    Label_Notice = noticeStrip->label;
    Label_Notice->setObjectName(QStringLiteral("Label_Notice"));
    rv->addWidget(noticeStrip);
    ClientDataSet_Work = new db::DataSet(this);
    ClientDataSet_Work->setObjectName(QStringLiteral("ClientDataSet_Work"));
    DataSource_Work = new db::DataSetModel(ClientDataSet_Work, this);
    DBGrid_Work = new TDBGrid(right);
    DBGrid_Work->setObjectName(QStringLiteral("DBGrid_Work"));
    DBGrid_Work->setModel(DataSource_Work);
    DBGrid_Work->setEditable(false);
    // scans coming faster than the window paints select and scroll once
    DBGrid_Work->setFollowLater(true);
    // no row numbers: measuring them anew for each scanned row costs more than the scan
    DBGrid_Work->view()->verticalHeader()->hide();
    rv->addWidget(DBGrid_Work, 1);
    split->setStretchFactor(1, 3);
    split->setSizes({300, 700});   // the rows with their amounts want the room
    resize(1000, 620);

    // Every toolbar action runs its work inside RunGuarded, as do the other slots below; the work
    // function is copied into the connection.
    auto guarded = [this](QAction *a, std::function<void()> work) {
        connect(a, &QAction::triggered, this, [work] { RunGuarded(work); });
    };
    guarded(Action_Close, [this] { close(); });
    guarded(Action_Save, [this] { saveRows(); });
    guarded(Action_Cancel, [this] { cancelRows(); });
    guarded(Action_DeleteLine, [this] { deleteLine(); });
    connect(Button_Employee, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString code = Edit_EmployeeCode->text().trimmed(), name;
            if (SelectEmployee(code, name)) {
                Edit_EmployeeCode->setText(code);
                employeeEntered();
            }
        });
    });
    connect(Edit_Search, &QLineEdit::textChanged, this, [this](const QString &t) { RunGuarded([&] { searchChanged(t); }); });
    connect(Date_Register, &QDateEdit::dateChanged, this, [this] { RunGuarded([this] { dateChanged(); }); });
    // Moving in the employee grid chooses that employee, except while the form moves the row
    // itself (m_switching) or when there is no current row; otherwise chooseEmployee would call
    // itself again.
    connect(Query_Employee, &db::DataSet::currentChanged, this, [this](int row) {
        if (m_switching || row < 0)
            return;
        RunGuarded([this] { chooseEmployee(Query_Employee->value(QStringLiteral("EmployeeCode")).toString()); });
    });
}

void TMfrWorkRegForm::showEvent(QShowEvent *e)
{
    // Only the first show builds the list; later shows find the data set open and keep the chosen
    // employee. entryBoxes is a virtual call made after the subclass is fully built, and the boxes
    // stay disabled until afterLoad opens a list.
    if (!Query_Employee->isOpen()) {
        RunGuarded([this] {
            buildEmployeeList();
            DBGrid_Work->setSumFields({kAmount});
            for (QWidget *w : entryBoxes())
                w->setEnabled(false);
        });
    }
    TBaseForm::showEvent(e);
}

void TMfrWorkRegForm::buildEmployeeList()
{
    // a work class removed since keeps its employees in the list
    QString sql = QStringLiteral("Select m.EmployeeCode, m.EmployeeName, m.WorkClassCode, w.WorkClassName From TEmployee m"
                                 " Left Join TWorkClass w On w.WorkClassCode = m.WorkClassCode");
    // Without the AllEmployees right only employees neither stopped nor left are listed; with it
    // everyone is.
    if (!CurrentUser().AllEmployees)
        sql += QStringLiteral(" Where m.Stopped = 0 And m.Leaved = 0");
    // Opening moves the current row and emits currentChanged; the flag keeps that from choosing
    // the first employee.
    m_switching = true;
    Query_Employee->open(TDM::connection(), sql + QStringLiteral(" Order By m.EmployeeCode"));
    m_switching = false;
}

QDate TMfrWorkRegForm::registerDate() const
{
    return Date_Register->date();
}

bool TMfrWorkRegForm::hasUnsavedRows() const
{
    if (!ClientDataSet_Work->isOpen())
        return false;
    // A row still being edited or inserted counts as unsaved, as do posted changes not yet
    // applied.
    return ClientDataSet_Work->state() != db::DataSet::State::Browse || ClientDataSet_Work->hasChanges();
}

// Returns true when the caller may drop the current list: nothing pending, the user saved and the
// save succeeded, or the user discarded. Cancel or a failed save returns false and leaves the list
// as it is. saveRows(false) keeps the employee and list open instead of resetting the form.
bool TMfrWorkRegForm::settleUnsaved()
{
    if (!hasUnsavedRows())
        return true;
    switch (AskYesNoCancel(QStringLiteral("员工") + m_employee + QStringLiteral("有尚未保存的登记，要保存吗？"))) {
    case QMessageBox::Yes:
        return saveRows(false);
    case QMessageBox::No:
        // cancel drops a pending edit, then cancelUpdates drops every posted change.
        ClientDataSet_Work->cancel();
        ClientDataSet_Work->cancelUpdates();
        return true;
    default:
        return false;
    }
}

void TMfrWorkRegForm::employeeEntered()
{
    const QString code = Edit_EmployeeCode->text().trimmed();
    // An emptied code box closes the list only when pending rows are settled; otherwise the old
    // list stays open.
    if (code.isEmpty()) {
        if (settleUnsaved()) {
            m_employee.clear();
            ClientDataSet_Work->close();
            afterLoad();
        }
        return;
    }
    if (!Query_Employee->isOpen())
        buildEmployeeList();
    int row = -1;
    // Linear search that stops at the first row with the code.
    for (int r = 0; r < Query_Employee->rowCount() && row < 0; ++r)
        if (Query_Employee->valueAt(r, QStringLiteral("EmployeeCode")).toString() == code)
            row = r;
    // An unknown code puts the current employee back into the box, or empties it when none is
    // chosen.
    if (row < 0) {
        ShowInfo(QStringLiteral("员工编号") + code + QStringLiteral("不存在！"));
        Edit_EmployeeCode->setText(m_employee);
        return;
    }
    chooseEmployee(code);
}

bool TMfrWorkRegForm::chooseEmployee(const QString &code)
{
    // Re-entering the current employee only restores the box's text and keeps the unsaved rows.
    if (ClientDataSet_Work->isOpen() && code == m_employee) {
        Edit_EmployeeCode->setText(code);
        return true;
    }
    const bool ok = settleUnsaved();
    // When the user keeps the current rows, the grid goes back to the current employee instead,
    // e.g. clicking B while A's unsaved list is kept puts the current row on A again.
    const QString target = ok ? code : m_employee;
    // moveTo emits currentChanged; the flag stops that from calling this method again.
    m_switching = true;
    for (int r = 0; r < Query_Employee->rowCount(); ++r)
        if (Query_Employee->valueAt(r, QStringLiteral("EmployeeCode")).toString() == target) {
            Query_Employee->moveTo(r);
            break;
        }
    m_switching = false;
    if (!ok)
        return false;
    m_employee = code;
    // The work class comes from the grid when its current row is the chosen employee; if the code
    // was not found in the list the current row is someone else's, so the class is read from
    // TEmployee.
    m_workClass = Query_Employee->value(QStringLiteral("EmployeeCode")).toString() == code
                      ? Query_Employee->value(QStringLiteral("WorkClassCode")).toString()
                      : TDM::connection()
                            .scalar(QStringLiteral("Select WorkClassCode From TEmployee Where EmployeeCode = ?"), {code})
                            .toString();
    Edit_EmployeeCode->setText(code);
    // Loading uses the new m_employee, so it must follow the assignment above.
    loadEmployeeWork();
    return true;
}

void TMfrWorkRegForm::searchChanged(const QString &text)
{
    // An empty search does nothing, so clearing the box keeps the chosen employee.
    if (text.isEmpty() || !Query_Employee->isOpen())
        return;
    // the first column with a match wins
    for (const char *field : {"EmployeeCode", "EmployeeName", "WorkClassCode", "WorkClassName"}) {
        const QString f = QString::fromLatin1(field);
        for (int r = 0; r < Query_Employee->rowCount(); ++r) {
            // A case-insensitive prefix match, e.g. "zh" picks the first employee whose code
            // starts with it before any name does; each keystroke can switch employees and so ask
            // about unsaved rows.
            if (Query_Employee->valueAt(r, f).toString().startsWith(text, Qt::CaseInsensitive)) {
                chooseEmployee(Query_Employee->valueAt(r, QStringLiteral("EmployeeCode")).toString());
                return;
            }
        }
    }
}

void TMfrWorkRegForm::dateChanged()
{
    // With no list open, or the same date, only the remembered date is updated; m_date is what a
    // refused switch returns to.
    if (m_date == Date_Register->date() || !ClientDataSet_Work->isOpen()) {
        m_date = Date_Register->date();
        return;
    }
    if (!settleUnsaved()) {
        // The blocker keeps setDate from emitting dateChanged and asking again.
        const QSignalBlocker block(Date_Register);
        Date_Register->setDate(m_date);
        return;
    }
    loadEmployeeWork();
}

void TMfrWorkRegForm::loadEmployeeWork()
{
    // m_date is set before opening, so rows appended later carry this date.
    m_date = Date_Register->date();
    ClientDataSet_Work->close();
    if (m_employee.isEmpty()) {
        afterLoad();
        return;
    }
    // The query computes Amount as the qtyField column times UnitPrice, the same field appendRow
    // fills; listCondition keeps ticket rows and manual rows in separate windows.
    ClientDataSet_Work->open(TDM::connection(),
                             QStringLiteral("Select w.*, w.") + qtyField() + QStringLiteral(" * w.UnitPrice As Amount From ")
                                 + workTable() + QStringLiteral(" w Where w.EmployeeCode = ? And w.RegisterDate = ?")
                                 + listCondition() + QStringLiteral(" Order By w.BillCode, w.ProcessCode, w.ItemCode"),
                             {m_employee, m_date});
    // Writes go to the work table keyed by ItemCode, which is why new rows need real numbers
    // before applyUpdates.
    ClientDataSet_Work->setUpdateTable(workTable(), {kItemCode});
    afterLoad();
}

void TMfrWorkRegForm::requireEmployee()
{
    if (m_employee.isEmpty() || !ClientDataSet_Work->isOpen())
        throw db::DbError(kNoEmployee);
}

void TMfrWorkRegForm::appendRow(const QVariantMap &values)
{
    // the row goes in whole: one change for the grid and its sums, not one a value
    QList<std::pair<QString, QVariant>> row;
    row.reserve(values.size() + 5);
    // A new row gets a temporary code, "*" plus a counter over the form's life, e.g. "*7";
    // numberNewRows replaces it before the write.
    row.append({kItemCode, QString(QLatin1Char('*') + QString::number(++m_tempNo))});
    for (auto v = values.begin(); v != values.end(); ++v)
        row.append({v.key(), v.value()});
    row.append({QStringLiteral("EmployeeCode"), m_employee});
    row.append({QStringLiteral("WorkClassCode"), m_workClass});
    row.append({QStringLiteral("RegisterDate"), m_date});
    // Computed as loaded rows get it from the query, e.g. 12 pieces at 0.5 give 6.
    row.append({kAmount, values.value(qtyField()).toDouble() * values.value(QStringLiteral("UnitPrice")).toDouble()});
    ClientDataSet_Work->appendRecord(row);
}

// most below zero means no upper bound. With most 20: "25" throws the 0-to-20 message, "abc" or an
// empty box throws the not-valid message, "15" returns 15.
int TMfrWorkRegForm::quantityTyped(int most) const
{
    bool ok = false;
    const int qty = Edit_Qty->text().trimmed().toInt(&ok);
    if (!ok)
        throw db::DbError(QStringLiteral("“") + Edit_Qty->text() + QStringLiteral("”不是有效的登记数量！"));
    if (qty < 0 || (most >= 0 && qty > most))
        throw db::DbError(most >= 0 ? QStringLiteral("登记数量必须在0到%1之间！").arg(most)
                                    : QStringLiteral("登记数量不能为负数！"));
    return qty;
}

void TMfrWorkRegForm::notice(const QString &text, bool refused)
{
    Label_Notice->setText(text);
    // restyling is costly: only when the kind of notice changes
    if (Label_Notice->property("refused").toBool() != refused) {
        Label_Notice->setProperty("refused", refused);
        Label_Notice->setStyleSheet(refused ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    }
}

// Only rows inserted since the last load get numbers; loaded rows keep theirs.
void TMfrWorkRegForm::numberNewRows()
{
    db::DataSet &ds = *ClientDataSet_Work;
    QList<int> rows;
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.rowStatus(r) == db::DataSet::RowStatus::Inserted)
            rows << r;
    if (rows.isEmpty())
        return;
    // one block of numbers for the whole save
    const qint64 first = db::takeSerialBlock(TDM::connection(), QStringLiteral("TMfrPieceWorkItemCode"), int(rows.size()));
    // in place: moving the grid's current row to each one would scroll it 200 times
    const int item = ds.fieldIndex(kItemCode);
    for (int i = 0; i < rows.size(); ++i)
        ds.setValueAt(rows[i], item, QString::number(first + i));
}

// The base write; the ticket form rebuilds its ticket map first.
void TMfrWorkRegForm::writeRows()
{
    ClientDataSet_Work->applyUpdates();
}

bool TMfrWorkRegForm::saveRows(bool startOver)
{
    // Saving needs the AddNew right, checked before anything else, even with nothing to save.
    RequireRight(this, Right::AddNew, QStringLiteral("保存"));
    if (!ClientDataSet_Work->isOpen()) {
        if (startOver)
            reset();
        return true;
    }
    // Posts a row still being edited so it is saved with the rest.
    ClientDataSet_Work->checkBrowseMode();
    // no look beforehand: the unique ticket index refuses a ticket stored
    // meanwhile, and only then are the taken ones found and left out
    QStringList taken;
    // Runs once, before the attempts; rows dropped later leave the rest in order.
    orderNewRows();
    // Up to four attempts. A failure in attempts one to three calls dropTakenRows: if it removes
    // rows the loop tries again with the rest; if it removes none the error is shown and nothing
    // is saved. A failure in attempt four is always shown. E.g. a ticket stored meanwhile fails
    // attempt one, its row is dropped, attempt two succeeds and the ticket is reported.
    for (int attempt = 1;; ++attempt) {
        try {
            // the numbers on their own first: the counter's row is then locked
            // for one statement, not for the whole save, and the workstations
            // of a floor saving at once do not queue behind each other
            numberNewRows();
            db::Transaction t(TDM::connection());
            writeRows();
            t.commit();
            break;
        } catch (const db::DbError &e) {
            // another workstation may have stored one of ours since the check
            const QStringList more = attempt < 4 ? dropTakenRows() : QStringList();
            if (more.isEmpty()) {
                ShowError(QStringLiteral("保存失败！提示信息是："), e);
                return false;
            }
            taken += more;
        }
    }
    // startOver clears the form for the next employee; otherwise the same list stays open and
    // afterLoad refreshes what depends on its rows.
    if (startOver)
        reset();
    else
        afterLoad();
    // Dropped tickets are reported only after a successful save.
    if (!taken.isEmpty())
        ShowInfo(taken.join(QLatin1Char('\n')));
    return true;
}

void TMfrWorkRegForm::cancelRows()
{
    // Pending rows are discarded without asking, then the form starts over.
    if (ClientDataSet_Work->isOpen()) {
        ClientDataSet_Work->cancel();
        ClientDataSet_Work->cancelUpdates();
    }
    reset();
}

// Leaves no employee and no open list, so afterLoad disables the entry boxes; the cursor returns
// to the employee code.
void TMfrWorkRegForm::reset()
{
    m_employee.clear();
    Edit_EmployeeCode->clear();
    Edit_Qty->clear();
    ClientDataSet_Work->close();
    resetEntry();
    afterLoad();
    Edit_EmployeeCode->setFocus();
}

// Hook for subclasses to clear their own entry boxes; the base has none.
void TMfrWorkRegForm::resetEntry() {}

void TMfrWorkRegForm::deleteLine()
{
    RequireRight(this, Right::Delete, QStringLiteral("删除行"));
    if (!ClientDataSet_Work->isOpen() || ClientDataSet_Work->isEmpty())
        return;
    if (!AskYesNo(QStringLiteral("真的要删除吗？")))
        return;
    // Posts a pending edit before the current row is removed.
    ClientDataSet_Work->checkBrowseMode();
    ClientDataSet_Work->remove();
    // afterLoad rebuilds what depends on the rows, so in the ticket form a removed ticket can be
    // scanned again.
    afterLoad();
}

void TMfrWorkRegForm::closeEvent(QCloseEvent *e)
{
    bool stay = false;
    // The window stays open only when settleUnsaved returns false: the user cancelled or the save
    // failed.
    RunGuarded([&] { stay = !settleUnsaved(); });
    if (stay) {
        e->ignore();
        return;
    }
    TBaseForm::closeEvent(e);
}

// Returns true when Enter was handled here; other boxes go to the base handler.
bool TMfrWorkRegForm::enterPressed(QWidget *focus)
{
    if (TScanInput::handles(focus))
        return false;   // the scan box takes its own Enter
    if (focus == Edit_EmployeeCode) {
        RunGuarded([this] { employeeEntered(); });
        return true;
    }
    if (focus == Edit_Qty) {
        RunGuarded([this] { quantityEntered(); });
        return true;
    }
    return TBaseForm::enterPressed(focus);
}

// ------------------------------------------------ TMfrPieceWorkRegByTicketForm

TMfrPieceWorkRegByTicketForm::TMfrPieceWorkRegByTicketForm(QWidget *parent) : TMfrWorkRegForm(parent)
{
    setWindowTitle(QStringLiteral("计件工票登记"));
    QWidget *entry = Edit_Qty->parentWidget();
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("工票条码"), entry));
    Edit_Ticket = new QLineEdit(entry);
    Edit_Ticket->setObjectName(QStringLiteral("Edit_Ticket"));
    // longer than a code: a misread code is refused whole, never cut to twelve
    Edit_Ticket->setMaxLength(32);
    // Wide enough for thirteen digits, one more than a code.
    Edit_Ticket->setMinimumWidth(Edit_Ticket->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000")) + 16);
    row->addWidget(Edit_Ticket);
    row->addWidget(new QLabel(QStringLiteral("登记数量"), entry));
    // The shared quantity box moves from the base's layout into this row.
    row->addWidget(Edit_Qty);
    auto *lastCodeStrip = new LineStrip(entry);
    Label_LastCode = lastCodeStrip->label;
    Label_LastCode->setObjectName(QStringLiteral("Label_LastCode"));
    row->addWidget(lastCodeStrip, 1);
    entryLayout()->addLayout(row);
    // Refused scans collect here so an operator scanning quickly can read them afterwards.
    List_Refused = new QListWidget(entry);
    List_Refused->setObjectName(QStringLiteral("List_Refused"));
    List_Refused->setMaximumHeight(70);
    List_Refused->setToolTip(QStringLiteral("未登记的条码"));
    entryLayout()->addWidget(List_Refused);
    DataSource_Work->setColumns({Column("SysBundleNo", "系统扎号", 80, true), Column("ProcessCode", "工序号", 50, true),
                                 Column("BillCode", "生产单号", 90, true), Column("StyleCode", "款式编号", 80, true),
                                 Column("OriginalQty", "发出数量", 65, true), Column("ReceiveQty", "收回数量", 65, true),
                                 Column("UnitPrice", "单价", 65, true), Column("Amount", "金额", 75, true)});
    // scanner keystrokes reach the box even while a scan is looked up
    Scanner = new TScanInput(Edit_Ticket, [this](const QString &code) { RegisterTicket(code); });
}

QList<QWidget *> TMfrPieceWorkRegByTicketForm::entryBoxes() const
{
    return {Edit_Ticket, Edit_Qty};
}

QString TMfrPieceWorkRegByTicketForm::listCondition() const
{
    return QStringLiteral(" And w.SysBundleNo <> '-1'");
}

// Rebuilds the map from ticket key to ItemCode from every row, saved or not. It runs after loads,
// saves and deletes; RegisterTicket and dropTakenRows update the map themselves in between. Entry
// boxes are enabled only with an open list.
void TMfrPieceWorkRegByTicketForm::afterLoad()
{
    m_listed.clear();
    const db::DataSet &ds = *ClientDataSet_Work;
    for (int r = 0; ds.isOpen() && r < ds.rowCount(); ++r)
        m_listed.insert(ticketKey(ds.valueAt(r, kSysBundleNo).toString(), ds.valueAt(r, kProcessCode).toString()),
                        ds.valueAt(r, kItemCode).toString());
    const bool open = ds.isOpen();
    for (QWidget *w : entryBoxes())
        w->setEnabled(open);
    if (open)
        Edit_Ticket->setFocus();
}

void TMfrPieceWorkRegByTicketForm::resetEntry()
{
    Edit_Ticket->clear();
    List_Refused->clear();
    Label_LastCode->clear();
    notice({}, false);
}

void TMfrPieceWorkRegByTicketForm::refuse(const QString &text)
{
    // Beeps, shows the notice in red and puts the message at the top of the list with the time,
    // e.g. "09:15:02 " then the text.
    QApplication::beep();
    notice(text, true);
    List_Refused->insertItem(0, QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) + text);
}

// Checks go from cheapest to costliest: employee, digits, this list, then two queries. A ticket
// already in the list only reselects its row and shows its quantity, with no query.
void TMfrPieceWorkRegByTicketForm::RegisterTicket(const QString &text)
{
    const TicketCode t = ParseTicketCode(text);
    if (t.code.isEmpty())
        return;
    // The code is shown even when refused, so the operator sees what the scanner read.
    Label_LastCode->setText(t.code);
    if (m_employee.isEmpty() || !ClientDataSet_Work->isOpen()) {
        refuse(QStringLiteral("工票条码") + t.code + QStringLiteral("未登记：") + kNoEmployee);
        return;
    }
    if (!t.valid) {
        refuse(QStringLiteral("工票条码") + t.code + QStringLiteral("不存在！"));
        return;
    }
    db::DataSet &ds = *ClientDataSet_Work;
    // Posts any pending edit before locate moves the current row.
    ds.checkBrowseMode();
    const QString key = ticketKey(t.sysBundleNo, t.processCode);
    const auto found = m_listed.constFind(key);
    if (found != m_listed.constEnd()) {
        // already in this list: show its quantity, register nothing
        ds.locate(kItemCode, found.value());
        Edit_Qty->setText(ds.value(QStringLiteral("ReceiveQty")).toString());
        Edit_Qty->selectAll();
        notice(QStringLiteral("工票条码") + t.code + QStringLiteral("已在本次登记中。"), false);
        return;
    }
    db::Database &conn = TDM::connection();
    if (TicketRegistered(conn, t.sysBundleNo, t.processCode)) {
        refuse(QStringLiteral("工票条码") + t.code + QStringLiteral("已经被登记过！"));
        return;
    }
    const std::optional<TicketInfo> info = LookUpTicket(conn, t.sysBundleNo, t.processCode);
    if (!info) {
        refuse(QStringLiteral("工票条码") + t.code + QStringLiteral("不存在！"));
        return;
    }
    // ReceiveQty starts at the ticket's full quantity; quantityEntered can lower it.
    appendRow({{kSysBundleNo, t.sysBundleNo},
               {kProcessCode, t.processCode},
               {QStringLiteral("BillCode"), info->billCode},
               {QStringLiteral("StyleCode"), info->styleCode},
               {QStringLiteral("OriginalQty"), info->qty},
               {QStringLiteral("ReceiveQty"), info->qty},
               {QStringLiteral("UnitPrice"), info->unitPrice}});
    // The key maps to the temporary code appendRow gave, read from the current row; writeRows
    // later remaps it to the real number.
    m_listed.insert(key, ds.value(kItemCode).toString());
    // Prefilled and selected, so a typed number replaces it and the next scan simply keeps the
    // full quantity.
    Edit_Qty->setText(QString::number(info->qty));
    Edit_Qty->selectAll();
    notice(QStringLiteral("工票条码") + t.code + QStringLiteral("：%1件").arg(info->qty), false);
}

void TMfrPieceWorkRegByTicketForm::quantityEntered()
{
    requireEmployee();
    db::DataSet &ds = *ClientDataSet_Work;
    ds.checkBrowseMode();
    if (ds.isEmpty())
        return;
    // The quantity may not exceed what the ticket sent out, e.g. OriginalQty 30 allows 0 to 30.
    const int qty = quantityTyped(ds.value(QStringLiteral("OriginalQty")).toInt());
    // Only a changed quantity edits the row, so Enter on the prefilled number adds no change.
    if (ds.value(QStringLiteral("ReceiveQty")).toInt() != qty) {
        ds.edit();
        ds.setValue(QStringLiteral("ReceiveQty"), qty);
        // E.g. 28 pieces at 0.35 give 9.8.
        ds.setValue(kAmount, qty * ds.value(QStringLiteral("UnitPrice")).toDouble());
        ds.post();
    }
    // Both boxes clear and the ticket box takes focus for the next scan.
    Edit_Qty->clear();
    Edit_Ticket->clear();
    Edit_Ticket->setFocus();
}

// Finds which unsaved tickets the table already holds, removes their rows and returns one message
// each; an empty result tells saveRows the failure had some other cause.
QStringList TMfrPieceWorkRegByTicketForm::dropTakenRows()
{
    db::DataSet &ds = *ClientDataSet_Work;
    QHash<QString, QString> fresh;   // ticket → ItemCode of the unsaved rows
    QStringList bundles;
    for (int r = 0; r < ds.rowCount(); ++r) {
        if (ds.rowStatus(r) != db::DataSet::RowStatus::Inserted)
            continue;
        const QString sys = ds.valueAt(r, kSysBundleNo).toString();
        fresh.insert(ticketKey(sys, ds.valueAt(r, kProcessCode).toString()), ds.valueAt(r, kItemCode).toString());
        bundles << sys;
    }
    QStringList taken;
    // Several processes of one bundle need one lookup, so bundles are deduplicated, then queried
    // 200 at a time to keep each IN list bounded.
    bundles.removeDuplicates();
    constexpr int kChunk = 200;
    for (int i = 0; i < bundles.size(); i += kChunk) {
        const Where in = InList(QStringLiteral("SysBundleNo"), bundles.mid(i, kChunk));
        db::Query q(TDM::connection());
        q.exec(QStringLiteral("Select SysBundleNo, ProcessCode From TMfrPieceWork Where SysBundleNo <> '-1' And ") + in.text,
               in.binds);
        while (q.next()) {
            const QString key = ticketKey(q.value(0).toString(), q.value(1).toString());
            const auto it = fresh.constFind(key);
            // Stored rows for other processes of the same bundle, or for rows already loaded, are
            // skipped.
            if (it == fresh.constEnd())
                continue;
            if (ds.locate(kItemCode, it.value()))
                ds.remove();
            m_listed.remove(key);
            // The bundle and process numbers together give the twelve-digit code as scanned.
            taken << QStringLiteral("工票条码") + q.value(0).toString() + q.value(1).toString() + QStringLiteral("已经被登记过！");
        }
    }
    return taken;
}

void TMfrPieceWorkRegByTicketForm::orderNewRows()
{
    // Saves that meet on a ticket wait for one another and never deadlock
    // when each writes its tickets in ticket order, whatever order they were
    // scanned in.
    db::DataSet &ds = *ClientDataSet_Work;
    // Each new row is copied whole, every field including its temporary ItemCode, so it can be put
    // back.
    struct Fresh {
        QString key;
        QVariantList values;
    };
    std::vector<Fresh> fresh;
    for (int r = 0; r < ds.rowCount(); ++r) {
        if (ds.rowStatus(r) != db::DataSet::RowStatus::Inserted)
            continue;
        Fresh f{ticketKey(ds.valueAt(r, kSysBundleNo).toString(), ds.valueAt(r, kProcessCode).toString()), {}};
        for (int i = 0; i < ds.fieldCount(); ++i)
            f.values << ds.valueAt(r, i);
        fresh.push_back(std::move(f));
    }
    const auto byTicket = [](const Fresh &a, const Fresh &b) { return a.key < b.key; };
    // Rows scanned in order leave the data set untouched.
    if (std::is_sorted(fresh.begin(), fresh.end(), byTicket))
        return;
    // Equal keys keep scan order. Keys compare as strings, which for the fixed nine- and
    // three-digit parts is numeric order.
    std::stable_sort(fresh.begin(), fresh.end(), byTicket);
    // New rows are removed from the bottom up so the indices still to visit stay valid; loaded
    // rows stay.
    for (int r = ds.rowCount() - 1; r >= 0; --r) {
        if (ds.rowStatus(r) != db::DataSet::RowStatus::Inserted)
            continue;
        ds.moveTo(r);
        ds.remove();
    }
    // Appended again in ticket order, after the loaded rows.
    for (const Fresh &f : fresh) {
        ds.append();
        for (int i = 0; i < ds.fieldCount(); ++i)
            ds.setValue(i, f.values[i]);
        ds.post();
    }
}

void TMfrPieceWorkRegByTicketForm::writeRows()
{
    // numberNewRows has just replaced the temporary codes, so the map is rebuilt before the write;
    // dropTakenRows then locates rows by their numbered codes.
    afterLoad();   // the list's codes as numbered
    ClientDataSet_Work->applyUpdates();
}

// ---------------------------------------------------------- TMfrTypedWorkForm

TMfrTypedWorkForm::TMfrTypedWorkForm(bool withPrice, QWidget *parent) : TMfrWorkRegForm(parent)
{
    QWidget *entry = Edit_Qty->parentWidget();
    auto *row = new QHBoxLayout;
    auto box = [&](const char *name, const char *caption, int chars) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), entry));
        auto *e = new QLineEdit(entry);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(chars);
        // as wide as what the column holds, no wider
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QString(std::min(chars, 14), QLatin1Char('W'))) + 16);
        row->addWidget(e);
        return e;
    };
    Edit_BillCode = box("Edit_BillCode", "生产单号", 15);
    Edit_StyleCode = box("Edit_StyleCode", "款式号", 50);
    Edit_ProcessCode = box("Edit_ProcessCode", "工序号", 3);
    // Null when built without a price; entryBoxes checks for it.
    Edit_UnitPrice = nullptr;
    if (withPrice) {
        Edit_UnitPrice = box("Edit_UnitPrice", "单价", 12);
        // Up to 99999999 with four decimals.
        Edit_UnitPrice->setValidator(new QDoubleValidator(0, 99999999, 4, Edit_UnitPrice));
    }
    row->addWidget(new QLabel(QStringLiteral("登记数量"), entry));
    row->addWidget(Edit_Qty);
    row->addStretch(1);
    entryLayout()->addLayout(row);
}

QList<QWidget *> TMfrTypedWorkForm::entryBoxes() const
{
    QList<QWidget *> out{Edit_BillCode, Edit_StyleCode, Edit_ProcessCode, Edit_Qty};
    if (Edit_UnitPrice)
        out << Edit_UnitPrice;
    return out;
}

// No ticket map to rebuild; only enables the boxes and focuses the bill code.
void TMfrTypedWorkForm::afterLoad()
{
    const bool open = ClientDataSet_Work->isOpen();
    for (QWidget *w : entryBoxes())
        w->setEnabled(open);
    if (open)
        Edit_BillCode->setFocus();
}

// Throws when bill or process is empty. An order on file overrides the typed style and shows it in
// the box; an unknown bill keeps the typed style.
void TMfrTypedWorkForm::typed(QString &bill, QString &style, QString &process) const
{
    bill = Edit_BillCode->text().trimmed();
    style = Edit_StyleCode->text().trimmed();
    process = Edit_ProcessCode->text().trimmed();
    if (bill.isEmpty() || process.isEmpty())
        throw db::DbError(QStringLiteral("请输入生产单号和工序号！"));
    // an order on file gives its style; work on anything else keeps what was typed
    const QVariant ordered =
        TDM::connection().scalar(QStringLiteral("Select StyleCode From TMfrManufacture Where BillCode = ?"), {bill});
    if (ordered.isValid() && !ordered.toString().isEmpty()) {
        style = ordered.toString();
        Edit_StyleCode->setText(style);
    }
}

// ------------------------------------------------ TMfrPieceWorkRegByManualForm

TMfrPieceWorkRegByManualForm::TMfrPieceWorkRegByManualForm(QWidget *parent) : TMfrTypedWorkForm(false, parent)
{
    setWindowTitle(QStringLiteral("计件手工登记"));
    DataSource_Work->setColumns({Column("BillCode", "生产单号", 90, true), Column("StyleCode", "款式编号", 80, true),
                                 Column("ProcessCode", "工序号", 50, true), Column("ReceiveQty", "收回数量", 65, true),
                                 Column("UnitPrice", "单价", 65, true), Column("Amount", "金额", 75, true)});
}

QString TMfrPieceWorkRegByManualForm::listCondition() const
{
    // Only manual rows, with bundle '-1', show here; the ticket form shows the rest.
    return QStringLiteral(" And w.SysBundleNo = '-1'");
}

// Each Enter appends a new row; bill, style and process stay in their boxes, so more quantities
// for the same work go in with one Enter each.
void TMfrPieceWorkRegByManualForm::quantityEntered()
{
    requireEmployee();
    QString bill, style, process;
    typed(bill, style, process);
    // No upper bound for typed work.
    const int qty = quantityTyped(-1);
    appendRow({{kSysBundleNo, kManualBundle},
               {kProcessCode, process},
               {QStringLiteral("BillCode"), bill},
               {QStringLiteral("StyleCode"), style},
               {QStringLiteral("OriginalQty"), qty},
               {QStringLiteral("ReceiveQty"), qty},
               {QStringLiteral("UnitPrice"), GetProcessPrice(TDM::connection(), bill, process)}});
    Edit_Qty->clear();
    Edit_Qty->setFocus();
}

// --------------------------------------------------------- TMfrTimeWorkRegForm

TMfrTimeWorkRegForm::TMfrTimeWorkRegForm(QWidget *parent) : TMfrTypedWorkForm(true, parent)
{
    setWindowTitle(QStringLiteral("计时登记"));
    DataSource_Work->setColumns({Column("BillCode", "生产单号", 90, true), Column("StyleCode", "款式编号", 80, true),
                                 Column("ProcessCode", "工序号", 50, true), Column("Qty", "数量", 65, true),
                                 Column("UnitPrice", "单价", 65, true), Column("Amount", "金额", 75, true)});
}

void TMfrTimeWorkRegForm::quantityEntered()
{
    requireEmployee();
    QString bill, style, process;
    typed(bill, style, process);
    bool ok = false;
    // The price must parse and not be negative; the validator lets incomplete text through, so
    // this check refuses an empty box.
    const double price = Edit_UnitPrice->text().trimmed().toDouble(&ok);
    if (!ok || price < 0)
        throw db::DbError(QStringLiteral("请输入单价！"));
    const int qty = quantityTyped(-1);
    appendRow({{kProcessCode, process},
               {QStringLiteral("BillCode"), bill},
               {QStringLiteral("StyleCode"), style},
               {QStringLiteral("Qty"), qty},
               {QStringLiteral("UnitPrice"), Edit_UnitPrice->text().trimmed()}});
    Edit_Qty->clear();
    Edit_Qty->setFocus();
}

} // namespace qorvan::production
