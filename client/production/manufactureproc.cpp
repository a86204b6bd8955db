/*
 * Edits the process list and piece rates of one production order, for one kind of process. The
 * free functions hold the rules for numbering codes and for keeping the dozen and unit prices in
 * step. The form loads the order header and only the process rows whose ProcessType matches its
 * kind. Every value typed in the grid is passed by ProcModel to setCell, which applies those
 * rules. Changes stay in the data set until one SaveUnit writes them. Changing the order,
 * refreshing or closing asks first whether to drop unsaved changes. Three subclasses fix the kind
 * and whether the price columns are shown.
 */
#include "manufactureproc.h"
#include "namedcontrols.h"
#include "manufacture.h"
#include "db/saveunit.h"
#include "dm.h"
#include "fieldbinder.h"
#include "messages.h"
#include "seldialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qorvan::production {

namespace {

const QString kTable = QStringLiteral("TMfrManufactureProc");
const QString kBillCode = QStringLiteral("BillCode");
const QString kProcessCode = QStringLiteral("ProcessCode");
const QString kProcessName = QStringLiteral("ProcessName");
const QString kProcessType = QStringLiteral("ProcessType");
const QString kDozenPrice = QStringLiteral("DozenPrice");
const QString kUnitPrice = QStringLiteral("UnitPrice");
const QString kIsEnd = QStringLiteral("IsEnd");
// Two prices that differ by at most this amount are treated as agreeing.
const double kTolerance = 0.0001;

// Workshop codes run from 1 to 99 and finishing codes from 101 to 199; lastCode gives the top of
// each range.
int firstCode(ProcessKind kind) { return kind == ProcessKind::Finishing ? 101 : 1; }
int lastCode(ProcessKind kind) { return kind == ProcessKind::Finishing ? 199 : 99; }
// The ProcessType value stored for each kind: "0" for workshop, "1" for finishing.
QString typeText(ProcessKind kind) { return kind == ProcessKind::Finishing ? QStringLiteral("1") : QStringLiteral("0"); }
// Pads to three digits, so 7 gives "007" and 105 gives "105".
QString codeText(int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

// The grid hands every typed value to the window's rules.
class ProcModel : public db::DataSetModel {
public:
    using db::DataSetModel::DataSetModel;
    // Set by the form. While it is empty, every edit goes to the base model unchanged.
    std::function<bool(int, const QString &, const QVariant &)> rule;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // Cells with no field and read-only columns bypass the rule and go to the base model.
        if (!rule || !index.isValid() || fieldOfColumn(index.column()) < 0 || columns()[index.column()].readOnly)
            return db::DataSetModel::setData(index, value, role);
        QVariant v = value;
        // A check box click arrives as a check state and is turned into 1 for checked and 0
        // otherwise. Any role other than check state or edit is refused.
        if (role == Qt::CheckStateRole)
            v = value.toInt() == Qt::Checked ? 1 : 0;
        else if (role != Qt::EditRole)
            return false;
        // The model does not write the value itself; the rule writes it or refuses it, and its
        // answer is returned.
        return rule(index.row(), columns()[index.column()].field, v);
    }
};

QLineEdit *headerEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    return e;
}

} // namespace

QString NextProcessCode(ProcessKind kind, const QStringList &used)
{
    QSet<int> taken;
    // Starts one below the range, so an empty list gives the first code, "001" or "101".
    int top = firstCode(kind) - 1;
    // Texts that are not numbers, and numbers outside this kind's range, are skipped. Codes of the
    // other kind therefore never block one of this kind.
    for (const QString &c : used) {
        bool ok = false;
        const int n = c.trimmed().toInt(&ok);
        if (!ok || n < firstCode(kind) || n > lastCode(kind))
            continue;
        taken.insert(n);
        top = std::max(top, n);
    }
    // Example: used codes 001, 002 and 005 give a top of 5, so the next code is "006". If 099 is
    // taken, the top equals the last code and the scan below runs instead.
    if (top < lastCode(kind))
        return codeText(top + 1);
    // Only reached when the top code is taken; for example, 001 and 099 used gives "002".
    for (int n = firstCode(kind); n <= lastCode(kind); ++n)
        if (!taken.contains(n))
            return codeText(n);
    return {};
}

QString NormalizedProcessCode(ProcessKind kind, const QString &typed, QString *reason)
{
    const QString t = typed.trimmed();
    const QString range = kind == ProcessKind::Finishing ? QStringLiteral("尾部工序号只能是101到199！")
                                                         : QStringLiteral("车间工序号只能是001到099！");
    // Accepts one to three ASCII digits only. "0099" is too long, and a non-ASCII digit fails the
    // code-point test; both give n = -1 and are refused.
    bool digits = !t.isEmpty() && t.size() <= 3;
    for (QChar ch : t)
        digits = digits && ch.isDigit() && ch.unicode() < 128;
    const int n = digits ? t.toInt() : -1;
    // The range test also rejects short numbers of the finishing kind: "5" becomes 5, which is
    // below 101.
    if (n < firstCode(kind) || n > lastCode(kind)) {
        if (reason)
            *reason = range;
        return {};
    }
    // Pads only when needed: "7" gives "007", while "105" is returned as typed.
    return t.rightJustified(3, QLatin1Char('0'));
}

PiecePrices CoupledPrices(const QString &changedField, const PiecePrices &p)
{
    PiecePrices out = p;
    const double dozen = p.dozen.toDouble(), unit = p.unit.toDouble();
    // A pair that already agrees is left alone. For example, 12.5 and 1.0417 differ by about
    // 0.00003, so the rounded unit price does not push the dozen price to 12.5004.
    if (std::fabs(dozen / 12 - unit) <= kTolerance)
        return out;
    // The field name is compared without regard to case. A null changed value leaves both prices
    // as they were.
    if (changedField.compare(kDozenPrice, Qt::CaseInsensitive) == 0 && !p.dozen.isNull())
        out.unit = std::round(dozen / 12 * 10000) / 10000;
    else if (changedField.compare(kUnitPrice, Qt::CaseInsensitive) == 0 && !p.unit.isNull())
        out.dozen = unit * 12;
    return out;
}

TMfrManufactureProcForm::TMfrManufactureProcForm(ProcessKind kind, bool withPrices, QWidget *parent)
    : TBaseDBForm(parent), m_kind(kind), m_prices(withPrices)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // The grid's model is a ProcModel whose rule calls setCell under RunGuarded. Since ok starts
    // false, an edit is refused unless setCell runs and returns true.
    const GridParts p = BuildGridParts(this, true, [this](db::DataSet *ds, QObject *owner) {
        auto *m = new ProcModel(ds, owner);
        m->rule = [this](int row, const QString &field, const QVariant &v) {
            bool ok = false;
            RunGuarded([&] { ok = setCell(row, field, v); });
            return ok;
        };
        return m;
    });
    ToolBar = p.toolBar;
    DBGridD = p.grid;
    ClientDataSet_Proc = p.data;
    DataSource_Proc = p.model;
    DBGridD->setEditable(true);
    Action_Close = addAction(ToolBar, "Action_Close", QStringLiteral("关闭"));
    Action_Add = addAction(ToolBar, "Action_Add", QStringLiteral("添加"));
    Action_Delete = addAction(ToolBar, "Action_Delete", QStringLiteral("删除"));
    Action_Save = addAction(ToolBar, "Action_Save", QStringLiteral("保存"));
    Action_Cancel = addAction(ToolBar, "Action_Cancel", QStringLiteral("取消"));
    Action_Prior = addAction(ToolBar, "Action_Prior", QStringLiteral("上移"));
    Action_Next = addAction(ToolBar, "Action_Next", QStringLiteral("下移"));
    Action_Refresh = addAction(ToolBar, "Action_Refresh", QStringLiteral("刷新"));
    Action_Copy = addAction(ToolBar, "Action_Copy", QStringLiteral("复制"));
    Action_Print = addAction(ToolBar, "Action_Print", QStringLiteral("打印"));
    // these two have nothing to do here
    Action_Copy->setEnabled(false);
    Action_Print->setEnabled(false);

    auto *header = new QWidget(this);
    auto *g = new QGridLayout(header);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", header);
    Button_BillCode = NamedPickButton("Button_BillCode", header);
    Edit_CompanyCode = headerEdit("Edit_CompanyCode", header);
    Edit_CompanyName = headerEdit("Edit_CompanyName", header);
    Edit_StyleCode = headerEdit("Edit_StyleCode", header);
    Edit_StyleName = headerEdit("Edit_StyleName", header);
    Date_Manufacture = new TDateEdit(header);
    Date_Manufacture->setObjectName(QStringLiteral("Date_Manufacture"));
    Date_Manufacture->setReadOnly(true);
    auto *code = new QHBoxLayout;
    code->setSpacing(2);
    code->addWidget(Edit_BillCode, 1);
    code->addWidget(Button_BillCode);
    g->addWidget(new QLabel(QStringLiteral("生产单号"), header), 0, 0);
    g->addLayout(code, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("客    户"), header), 0, 2);
    g->addWidget(Edit_CompanyCode, 0, 3);
    g->addWidget(Edit_CompanyName, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("日    期"), header), 1, 0);
    g->addWidget(Date_Manufacture, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("款    式"), header), 1, 2);
    g->addWidget(Edit_StyleCode, 1, 3);
    g->addWidget(Edit_StyleName, 1, 4);
    g->setColumnStretch(4, 1);
    p.layout->insertWidget(1, header);

    connect(Action_Close, &QAction::triggered, this, &QWidget::close);
    connect(Action_Add, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            QStringList chosen;
            if (SelectProcesses(chosen))
                addProcesses(chosen);
        });
    });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteProcess(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { save(); });
    connect(Action_Cancel, &QAction::triggered, this, [this] { RunGuarded([this] { cancel(); }); });
    connect(Action_Prior, &QAction::triggered, this, [this] { RunGuarded([this] { moveOrder(false); }); });
    connect(Action_Next, &QAction::triggered, this, [this] { RunGuarded([this] { moveOrder(true); }); });
    connect(Action_Refresh, &QAction::triggered, this, [this] { RunGuarded([this] { refresh(); }); });
    connect(Button_BillCode, &QToolButton::clicked, this, [this] { RunGuarded([this] { chooseOrder(); }); });
    // editingFinished also fires when focus leaves the field. Only a code that differs from the
    // loaded one triggers a reload.
    connect(Edit_BillCode, &QLineEdit::editingFinished, this, [this] {
        const QString typed = Edit_BillCode->text().trimmed();
        if (typed != m_code)
            RunGuarded([this, typed] { Load(typed); });
    });
}

void TMfrManufactureProcForm::InitDataSets()
{
    TBaseDBForm::InitDataSets();
    TableName = kTable;
    KeyField = kProcessCode;
    // The four flag columns are shown as check boxes, so their clicks reach ProcModel as check
    // states.
    db::ColumnDef main = Column("IsMain", "主工序", 60), out = Column("IsOut", "外发工序", 70),
                  noPrint = Column("IsNotPrint", "不打印工票", 80), end = Column("IsEnd", "完工工序", 70);
    for (db::ColumnDef *c : {&main, &out, &noPrint, &end})
        c->checkBox = true;
    QList<db::ColumnDef> cols{Column("ProcessCode", "工序号", 60), Column("ProcessName", "工序名称", 160), main, out,
                              noPrint, end};
    // The two price columns are added only for forms built with prices, and show four decimals.
    if (m_prices) {
        db::ColumnDef dozen = Column("DozenPrice", "每打单价", 80), unit = Column("UnitPrice", "每件单价", 80);
        dozen.decimals = unit.decimals = 4;
        cols << dozen << unit;
    }
    DataSource_Proc->setColumns(cols);
    DBGridD->setModel(DataSource_Proc);
}

void TMfrManufactureProcForm::clearHeader()
{
    for (QLineEdit *e : {Edit_CompanyCode, Edit_CompanyName, Edit_StyleCode, Edit_StyleName})
        e->clear();
    Date_Manufacture->clearDate();
}

void TMfrManufactureProcForm::Load(const QString &code)
{
    // Asks only when a different order is about to replace an open set. Any row edit is ended
    // before the changes are checked. If the user declines, the code edit is set back to the order
    // still shown.
    if (ClientDataSet_Proc->isOpen() && code != m_code) {
        ClientDataSet_Proc->checkBrowseMode();
        if (ClientDataSet_Proc->hasChanges() && !AskYesNo(QStringLiteral("工序已经修改，是否放弃修改？"))) {
            Edit_BillCode->setText(m_code);
            return;
        }
    }
    // m_code takes the new code even when no such order exists. m_loaded stays false until the
    // order is found.
    m_code = code;
    Edit_BillCode->setText(code);
    ClientDataSet_Proc->close();
    m_loaded = false;
    db::Database &conn = TDM::connection();
    db::DataSet order;
    if (!code.isEmpty())
        order.open(conn,
                   QStringLiteral("Select m.BillCode, m.CompanyCode, c.CompanyName, m.ManufactureDate, m.StyleCode, s.StyleName"
                                  " From TMfrManufacture m Left Join TCustomer c On c.CompanyCode = m.CompanyCode"
                                  " Left Join TStyle s On s.StyleCode = m.StyleCode Where m.BillCode = ?"),
                   {code});
    // An empty code or a missing order clears the header and leaves the process set closed, so
    // adding processes is refused.
    if (code.isEmpty() || order.isEmpty()) {
        clearHeader();
        return;
    }
    m_loaded = true;
    Edit_CompanyCode->setText(order.value(QStringLiteral("CompanyCode")).toString());
    Edit_CompanyName->setText(order.value(QStringLiteral("CompanyName")).toString());
    Edit_StyleCode->setText(order.value(QStringLiteral("StyleCode")).toString());
    Edit_StyleName->setText(order.value(QStringLiteral("StyleName")).toString());
    Date_Manufacture->setValue(order.value(QStringLiteral("ManufactureDate")));
    // Loads only this kind's rows, sorted by code.
    ClientDataSet_Proc->open(conn,
                             QStringLiteral("Select * From TMfrManufactureProc Where BillCode = ? And ProcessType = ?"
                                            " Order By ProcessCode"),
                             {code, typeText(m_kind)});
    // Changes are written back to the table, keyed by bill code and process code.
    ClientDataSet_Proc->setUpdateTable(kTable, {kBillCode, kProcessCode});
}

void TMfrManufactureProcForm::moveOrder(bool forward)
{
    // At either end the current order stays. The second lookup returns the first order of the
    // table; an empty result means the table has no orders, and the form is cleared.
    if (const QString next = NeighbourManufacture(m_code, forward); !next.isEmpty())
        Load(next);
    else if (NeighbourManufacture(QString(), true).isEmpty())
        Load(QString());
}

void TMfrManufactureProcForm::refresh()
{
    const QString code = m_code;
    if (ClientDataSet_Proc->isOpen() && ClientDataSet_Proc->hasChanges()) {
        ClientDataSet_Proc->checkBrowseMode();
        if (!AskYesNo(QStringLiteral("工序已经修改，是否放弃修改？")))
            return;
        ClientDataSet_Proc->cancelUpdates();
    }
    // Clearing m_code and closing the set makes Load skip its own question, because this method
    // has already asked.
    m_code.clear();
    ClientDataSet_Proc->close();
    Load(code);
}

bool TMfrManufactureProcForm::save()
{
    return RunGuarded([this] {
        // With no order loaded there is nothing to save.
        if (!ClientDataSet_Proc->isOpen())
            return;
        ClientDataSet_Proc->checkBrowseMode();
        db::SaveUnit unit(TDM::connection());
        unit.add(ClientDataSet_Proc);
        unit.run();
    });
}

void TMfrManufactureProcForm::cancel()
{
    if (!ClientDataSet_Proc->isOpen())
        return;
    // The row edit is cancelled first, then every pending change. m_code is cleared so the reload
    // does not ask again.
    ClientDataSet_Proc->cancel();
    ClientDataSet_Proc->cancelUpdates();
    const QString code = m_code;
    m_code.clear();
    Load(code);
}

QStringList TMfrManufactureProcForm::usedCodes() const
{
    QStringList used;
    const db::DataSet &ds = *ClientDataSet_Proc;
    // Includes rows appended but not yet saved, so a batch of new processes does not reuse a code.
    for (int r = 0; r < ds.rowCount(); ++r)
        used << ds.valueAt(r, kProcessCode).toString();
    return used;
}

void TMfrManufactureProcForm::addProcesses(const QStringList &processCodes)
{
    // Processes can only be added to an order that exists and is loaded.
    if (!m_loaded || !ClientDataSet_Proc->isOpen()) {
        ShowInfo(QStringLiteral("请先输入生产单号！"));
        return;
    }
    db::DataSet &ds = *ClientDataSet_Proc;
    ds.checkBrowseMode();
    db::Database &conn = TDM::connection();
    for (const QString &process : processCodes) {
        // Recomputed for each process, so rows just appended are counted. For example, with 001
        // and 002 used, two chosen processes get 003 and 004.
        const QString code = NextProcessCode(m_kind, usedCodes());
        if (code.isEmpty()) {
            // Stops at the first process that cannot get a code; rows already appended in this
            // batch stay.
            ShowInfo(m_kind == ProcessKind::Finishing ? QStringLiteral("尾部工序号101到199已用完，不能再添加工序！")
                                                      : QStringLiteral("车间工序号001到099已用完，不能再添加工序！"));
            return;
        }
        ds.append();
        ds.setValue(kBillCode, m_code);
        ds.setValue(kProcessCode, code);
        // The name is looked up in the process table by the chosen code.
        ds.setValue(kProcessName,
                    conn.scalar(QStringLiteral("Select ProcessName From TProcess Where ProcessCode = ?"), {process}));
        ds.setValue(kProcessType, typeText(m_kind));
        // New rows start with all four flags cleared.
        for (const char *flag : {"IsMain", "IsOut", "IsNotPrint", "IsEnd"})
            ds.setValue(QString::fromLatin1(flag), 0);
        ds.post();
    }
}

void TMfrManufactureProcForm::deleteProcess()
{
    db::DataSet &ds = *ClientDataSet_Proc;
    if (!ds.isOpen() || ds.isEmpty())
        return;
    ds.checkBrowseMode();
    if (!AskYesNo(QStringLiteral("确定要删除工序“%1 %2”吗？")
                      .arg(ds.value(kProcessCode).toString(), ds.value(kProcessName).toString())))
        return;
    ds.remove();
}

bool TMfrManufactureProcForm::setCell(int row, const QString &field, const QVariant &value)
{
    db::DataSet &ds = *ClientDataSet_Proc;
    // Moves to the row first, because the set's value calls act on the current row.
    ds.moveTo(row);
    if (field.compare(kProcessCode, Qt::CaseInsensitive) == 0) {
        QString why;
        const QString code = NormalizedProcessCode(m_kind, value.toString(), &why);
        if (code.isEmpty()) {
            ShowInfo(why);
            return false;
        }
        // Refuses a code already held by another row; a row keeping its own code passes.
        for (int r = 0; r < ds.rowCount(); ++r)
            if (r != row && ds.valueAt(r, kProcessCode).toString() == code) {
                ShowInfo(QStringLiteral("工序号%1已经存在！").arg(code));
                return false;
            }
        ds.setValue(kProcessCode, code);
        return true;
    }
    ds.setValue(field, value);
    // After either price is written, the pair is recomputed, and only a value that actually
    // changed is written back.
    if (field.compare(kDozenPrice, Qt::CaseInsensitive) == 0 || field.compare(kUnitPrice, Qt::CaseInsensitive) == 0) {
        const PiecePrices p = CoupledPrices(field, {ds.value(kDozenPrice), ds.value(kUnitPrice)});
        if (p.dozen != ds.value(kDozenPrice))
            ds.setValue(kDozenPrice, p.dozen);
        if (p.unit != ds.value(kUnitPrice))
            ds.setValue(kUnitPrice, p.unit);
    } else if (field.compare(kIsEnd, Qt::CaseInsensitive) == 0 && value.toInt() != 0) {
        // one finishing mark per order and kind
        const QString mine = ds.value(kProcessCode).toString();
        // The row is posted before the cursor moves to other rows, so the new mark is kept.
        ds.post();
        // Clears the mark on every other row that has it. Unchecking a row leaves the others
        // alone.
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.valueAt(r, kProcessCode).toString() != mine && ds.valueAt(r, kIsEnd).toInt() != 0) {
                ds.moveTo(r);
                ds.setValue(kIsEnd, 0);
                ds.post();
            }
        // The loop moved the cursor, so the edited row is found again by its code.
        ds.locate(kProcessCode, mine);
    }
    return true;
}

void TMfrManufactureProcForm::chooseOrder()
{
    QString code;
    if (SelectManufacture(code))
        Load(code);
}

void TMfrManufactureProcForm::closeEvent(QCloseEvent *e)
{
    // Closing with unsaved changes asks first; declining ignores the event and keeps the window
    // open.
    if (ClientDataSet_Proc->isOpen()) {
        ClientDataSet_Proc->checkBrowseMode();
        if (ClientDataSet_Proc->hasChanges() && !AskYesNo(QStringLiteral("工序已经修改，是否放弃修改并关闭？"))) {
            e->ignore();
            return;
        }
    }
    TBaseDBForm::closeEvent(e);
}

// Each subclass fixes the kind and the price columns: finishing with prices, workshop with prices,
// and workshop without prices.
TMfrManufactureProc1Form::TMfrManufactureProc1Form(QWidget *parent)
    : TMfrManufactureProcForm(ProcessKind::Finishing, true, parent)
{
    setWindowTitle(QStringLiteral("尾部工序工价"));
}

TMfrManufactureProc00Form::TMfrManufactureProc00Form(QWidget *parent)
    : TMfrManufactureProcForm(ProcessKind::Workshop, true, parent)
{
    setWindowTitle(QStringLiteral("车间工序工价"));
}

TMfrManufactureProc0Form::TMfrManufactureProc0Form(QWidget *parent)
    : TMfrManufactureProcForm(ProcessKind::Workshop, false, parent)
{
    setWindowTitle(QStringLiteral("车间工序"));
}

} // namespace qorvan::production
