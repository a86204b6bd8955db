/*
 * Shows the account books of either side: a per-partner summary of a period and one partner's
 * detailed account. Both forms put a begin/end date pair at the head of the tool bar and check the
 * period before any query. The summary form fills its grid from PReceivableSum or PPayableSum, and
 * a double click on a row opens the matching detail form through showPartner with the partner and
 * the same period. The detail form calls three procedures (opening, movements, closing) and
 * splices the opening row before and the closing row after the movements in one data set.
 */
#include "bookforms.h"
#include "db/procedures.h"
#include "dm.h"
#include "fieldbinder.h"
#include "messages.h"
#include "namedcontrols.h"
#include "showform.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>

namespace qorvan::sales {

namespace {

// marksSaleOrders tells the two sides apart in this file: set means receivables, which picks
// captions, procedure names and form class names.
bool isReceivable(const AccountSide &side) { return side.marksSaleOrders; }

// "起始日期" and "终止日期" at the head of the tool bar, both today.
void addPeriod(QToolBar *bar, TDateEdit *&begin, TDateEdit *&end, QWidget *owner)
{
    // value(0) is null on a bar with no actions, and the inserts below then append at the end
    // instead of going ahead of the existing actions.
    QAction *first = bar->actions().value(0);
    auto add = [&](const char *name, const QString &caption) {
        auto *d = new TDateEdit(owner);
        d->setObjectName(QString::fromLatin1(name));
        d->setDate(QDate::currentDate());
        // Label then date edit, both ahead of first, so the bar reads label, begin, label, end,
        // separator, then whatever was there before.
        bar->insertWidget(first, new QLabel(caption, owner));
        bar->insertWidget(first, d);
        return d;
    };
    begin = add("DateTimePicker_Begin", QStringLiteral(" 起始日期 "));
    end = add("DateTimePicker_End", QStringLiteral(" 终止日期 "));
    bar->insertSeparator(first);
}

// Money columns share width 110 and show two decimals.
db::ColumnDef money(const char *field, const char *caption)
{
    db::ColumnDef c = Column(field, caption, 110, true);
    c.decimals = 2;
    return c;
}

// An invalid date is refused too; end equal to begin passes as a one-day period.
void requirePeriod(const QDate &begin, const QDate &end)
{
    if (!begin.isValid() || !end.isValid() || end < begin)
        throw db::DbError(QStringLiteral("终止日期不能早于起始日期！"));
}

} // namespace

// ------------------------------------------------------------ TAccountBookForm

TAccountBookForm::TAccountBookForm(const AccountSide &side, QWidget *parent) : TBaseStatForm(parent), Side(side)
{
    addPeriod(ToolBar, DateTimePicker_Begin, DateTimePicker_End, this);
    DBGridH->setEditable(false);
    // The clicked row index picks the partner in openPartner.
    connect(DBGridH->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { RunGuarded([this, i] { openPartner(i.row()); }); });
    resize(860, 520);
}

void TAccountBookForm::InitDataSets()
{
    // Columns and sum fields are named after the side, e.g. "Receivable" gives
    // BeginReceivableAmount and EndReceivableAmount, so they must match the field names the sum
    // procedure returns.
    const bool r = isReceivable(Side);
    DataSourceH->setColumns(
        r ? QList<db::ColumnDef>{Column("CompanyCode", "客户编号", 90, true), Column("CompanyName", "客户名称", 200, true),
                                 money("BeginReceivableAmount", "期初应收款"), money("IncReceivableAmount", "本期增加应收款"),
                                 money("DecReceivableAmount", "本期承收应收款"), money("EndReceivableAmount", "期末应收款")}
          : QList<db::ColumnDef>{Column("CompanyCode", "供应商编号", 90, true), Column("CompanyName", "供应商名称", 200, true),
                                 money("BeginPayableAmount", "期初应付款"), money("IncPayableAmount", "本期增加应付款"),
                                 money("DecPayableAmount", "本期承付应付款"), money("EndPayableAmount", "期末应付款")});
    const QString p = r ? QStringLiteral("Receivable") : QStringLiteral("Payable");
    DBGridH->setCountField(QStringLiteral("CompanyCode"));
    DBGridH->setSumFields({QStringLiteral("CompanyCode"), QStringLiteral("Begin%1Amount").arg(p), QStringLiteral("Inc%1Amount").arg(p),
                           QStringLiteral("Dec%1Amount").arg(p), QStringLiteral("End%1Amount").arg(p)});
}

void TAccountBookForm::QueryData()
{
    const QDate begin = DateTimePicker_Begin->date(), end = DateTimePicker_End->date();
    // Checked before ShowBusyInfo, so a refused period never leaves the busy indicator up.
    requirePeriod(begin, end);
    ShowBusyInfo();
    // Closed first so the procedure fills the set anew rather than adding to the last query.
    ClientDataSetH->close();
    db::callProcedure(TDM::connection(), isReceivable(Side) ? QStringLiteral("PReceivableSum") : QStringLiteral("PPayableSum"),
                      {begin, end}, *ClientDataSetH);
    DBGridH->setModel(DataSourceH);
    HideBusyInfo();
}

void TAccountBookForm::openPartner(int row)
{
    // Ignores clicks before the first query or outside the rows.
    if (!ClientDataSetH->isOpen() || row < 0 || row >= ClientDataSetH->rowCount())
        return;
    const QString cls = isReceivable(Side) ? QStringLiteral("TReceivableDetailForm") : QStringLiteral("TPayableDetailForm");
    // The detail form is found by its object name; when no TAccountDetailForm comes back the cast
    // gives null and nothing opens.
    if (auto *w = qobject_cast<TAccountDetailForm *>(ShowFormByName(cls)))
        w->showPartner(ClientDataSetH->valueAt(row, QStringLiteral("CompanyCode")).toString(),
                       ClientDataSetH->valueAt(row, QStringLiteral("CompanyName")).toString(), DateTimePicker_Begin->date(),
                       DateTimePicker_End->date());
}

// ---------------------------------------------------------- TAccountDetailForm

TAccountDetailForm::TAccountDetailForm(const AccountSide &side, QWidget *parent) : TBaseStatForm(parent), Side(side)
{
    addPeriod(ToolBar, DateTimePicker_Begin, DateTimePicker_End, this);
    Edit_CompanyCode = NamedLineEdit("Edit_CompanyCode", this);
    Edit_CompanyName = NamedLineEdit("Edit_CompanyName", this);
    Edit_CompanyName->setReadOnly(true);
    Edit_CompanyCode->setFixedWidth(90);
    Edit_CompanyName->setFixedWidth(200);
    // Taken again after addPeriod, so first is now the begin label: the partner label, code, name
    // and separator land ahead of the period on the bar.
    QAction *first = ToolBar->actions().value(0);
    ToolBar->insertWidget(first, new QLabel(isReceivable(side) ? QStringLiteral(" 客    户 ") : QStringLiteral(" 供 应 商 "), this));
    ToolBar->insertWidget(first, Edit_CompanyCode);
    ToolBar->insertWidget(first, Edit_CompanyName);
    ToolBar->insertSeparator(first);
    // Typing a code and leaving the box sets PartnerCode and shows the name looked up in the
    // side's partner table.
    connect(Edit_CompanyCode, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            PartnerCode = Edit_CompanyCode->text().trimmed();
            Edit_CompanyName->setText(TDM::connection()
                                          .scalar(QStringLiteral("SELECT CompanyName FROM %1 WHERE CompanyCode = ?")
                                                      .arg(QString::fromLatin1(Side.partnerTable)),
                                                  {PartnerCode})
                                          .toString());
        });
    });
    DBGridH->setEditable(false);
    resize(860, 520);
}

void TAccountDetailForm::InitDataSets()
{
    const bool r = isReceivable(Side);
    DataSourceH->setColumns({Column("BillDate", "日期", 135, true), Column("BillTypeDesc", "业务类别", 90, true),
                             Column("BillCode", "单号", 130, true), money("PrePayAmount", r ? "预收金额" : "预付金额"),
                             money(Side.amountField, r ? "应收金额" : "应付金额"), money("PaidAmount", r ? "已收金额" : "已付金额"),
                             money("Balance", "结存金额")});
    // Only the receivable title carries the partner code; at this point PartnerCode may still be
    // empty, giving "应收款明细帐[]".
    if (r)
        setWindowTitle(QStringLiteral("应收款明细帐[%1]").arg(PartnerCode));
}

void TAccountDetailForm::showPartner(const QString &code, const QString &name, const QDate &begin, const QDate &end)
{
    // Set directly, since setText does not emit editingFinished, and then the query runs at once
    // for the given period.
    PartnerCode = code;
    Edit_CompanyCode->setText(code);
    Edit_CompanyName->setText(name);
    if (isReceivable(Side))
        setWindowTitle(QStringLiteral("应收款明细帐[%1]").arg(code));
    DateTimePicker_Begin->setDate(begin);
    DateTimePicker_End->setDate(end);
    RunGuarded([this] { QueryData(); });
}

void TAccountDetailForm::QueryData()
{
    const QDate begin = DateTimePicker_Begin->date(), end = DateTimePicker_End->date();
    requirePeriod(begin, end);
    // Falls back to the typed code when neither showPartner nor editingFinished has set one.
    if (PartnerCode.isEmpty())
        PartnerCode = Edit_CompanyCode->text().trimmed();
    if (PartnerCode.isEmpty()) {
        ShowInfo(isReceivable(Side) ? QStringLiteral("请先输入客户！") : QStringLiteral("请先输入供应商！"));
        return;
    }
    ShowBusyInfo();
    db::Database &db = TDM::connection();
    const QString p = isReceivable(Side) ? QStringLiteral("PReceivableDetail") : QStringLiteral("PPayableDetail");
    db::DataSet opening, closing;
    // Opening and closing rows are read into local sets before rows is closed and refilled; the
    // opening procedure needs only the begin date.
    db::callProcedure(db, p + QStringLiteral("Begin"), {begin, PartnerCode}, opening);
    db::callProcedure(db, p + QStringLiteral("End"), {begin, end, PartnerCode}, closing);
    db::DataSet &rows = *ClientDataSetH;
    rows.close();
    db::callProcedure(db, p + QStringLiteral("Detail"), {begin, end, PartnerCode}, rows);
    // the opening row first, the closing row last, as the three procedures give them
    const QStringList fields{QStringLiteral("BillType"),     QStringLiteral("BillTypeDesc"), QStringLiteral("BillCode"),
                             QStringLiteral("BillDate"),     QStringLiteral("PrePayAmount"), QString::fromLatin1(Side.amountField),
                             QStringLiteral("PaidAmount"),   QStringLiteral("Balance")};
    auto copy = [&](const db::DataSet &from) {
        for (const QString &f : fields)
            rows.setValue(f, from.value(f));
        rows.post();
    };
    // Inserting at the first row puts the opening row ahead of the movements; with no movements it
    // becomes the only row, and the closing row follows it.
    rows.first();
    rows.insert();
    copy(opening);
    rows.last();
    rows.append();
    copy(closing);
    rows.mergeChangeLog();
    rows.first();
    HideBusyInfo();
}

TReceivableSumForm::TReceivableSumForm(QWidget *parent) : TAccountBookForm(receivables(), parent)
{
    // The object name equals the class name, which openPartner relies on to find the detail form.
    setObjectName(QStringLiteral("TReceivableSumForm"));
    setWindowTitle(QStringLiteral("应收款帐薄"));
}
TPayableSumForm::TPayableSumForm(QWidget *parent) : TAccountBookForm(payables(), parent)
{
    setObjectName(QStringLiteral("TPayableSumForm"));
    setWindowTitle(QStringLiteral("应付款帐薄"));
}
TReceivableDetailForm::TReceivableDetailForm(QWidget *parent) : TAccountDetailForm(receivables(), parent)
{
    setObjectName(QStringLiteral("TReceivableDetailForm"));
    setWindowTitle(QStringLiteral("应收款明细帐[]"));
}
TPayableDetailForm::TPayableDetailForm(QWidget *parent) : TAccountDetailForm(payables(), parent)
{
    setObjectName(QStringLiteral("TPayableDetailForm"));
    // The payable title has no partner brackets, and showPartner never updates it.
    setWindowTitle(QStringLiteral("应付款明细帐"));
}

} // namespace qorvan::sales
