/*
 * Edits settlement bills of either side: a header of partner, amounts and settlement fields, and
 * lines that each name a source bill with its amount, what others settled, what is open and what
 * this bill takes. A new bill gets its code from nextSettleCode; F6 on the grid offers the
 * partner's open source bills in TBillSelectForm, and the ticked ones replace the lines. Saving
 * writes the header and then all lines through writeSettleLines in one save unit; deletion and
 * approval go to the accounts functions, each in its own transaction, and the form reloads the
 * bill afterwards. m_loading keeps programmatic fills from counting as clerk edits, while
 * m_headerChanged and m_linesChanged mark unsaved work.
 */
#include "finforms.h"
#include "currentuser.h"
#include "db/saveunit.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "print/preview.h"
#include "rights.h"
#include "sales.h"
#include "showform.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>

namespace qorvan::sales {

namespace {

// Shown when unsaved changes block a new bill, an approval or closing the form.
const QString kChanged = QStringLiteral("数据已被更改，请先保存数据！");
const QString kApprovedNoChange = QStringLiteral("已审核单据不能修改！");

// Typed amounts only: no spin buttons, two decimals, negatives allowed down to -1e12.
QDoubleSpinBox *moneyBox(const char *name, QWidget *parent)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setRange(-1e12, 1e12);
    b->setDecimals(2);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    b->setAlignment(Qt::AlignRight);
    return b;
}

QComboBox *choiceBox(const char *name, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

} // namespace

TFinSettleForm::TFinSettleForm(const AccountSide &side, const QString &caption, QWidget *parent)
    : TBaseMasterDetailDBForm(parent), Side(side)
{
    setWindowTitle(caption);
    buildHeader();
    // only 关闭 新增 删除 保存 取消 刷新 打印 and the navigator belong here
    for (QAction *a : {Action_DoCheck, Action_Preview, Action_Query})
        a->setVisible(false);
    // Drops the handlers connected to this form for these four actions, so only the handlers below
    // run; without it both the inherited and these would fire.
    for (QAction *a : {Action_Insert, Action_Save, Action_Delete, Action_Print})
        disconnect(a, &QAction::triggered, this, nullptr);
    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { newSettlement(); }); });
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteSettlement(); }); });
    connect(Action_Print, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // Printing needs the print right; the preview is titled with the window title and the
            // bill code.
            RequireRight(this, Right::Print, QStringLiteral("打印"));
            PreviewGrid(DBGridH->view(), windowTitle() + QLatin1Char(' ') + CurrentCode, this);
        });
    });
    // Lines are never typed in: they come only from F6 selection and auto settle, and the filter
    // installed next catches F6.
    DBGridH->setEditable(false);
    DBGridH->view()->setToolTip(QStringLiteral("按[F6]选择单据！"));
    DBGridH->view()->installEventFilter(this);
    // A double click opens the source bill of that line.
    connect(DBGridH->view(), &QTableView::doubleClicked, this,
            [this](const QModelIndex &i) { RunGuarded([this, i] { openLine(i.row()); }); });
}

void TFinSettleForm::buildHeader()
{
    auto *g = new QGridLayout(PanelH);
    g->setContentsMargins(6, 6, 6, 4);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", PanelH);
    Edit_BillCode->setReadOnly(true);
    DateTimePicker_BillDate = new TDateEdit(PanelH);
    DateTimePicker_BillDate->setObjectName(QStringLiteral("DateTimePicker_BillDate"));
    DateTimePicker_BillDate->setEnabled(false);
    Edit_UserCode = NamedLineEdit("Edit_UserCode", PanelH);
    Edit_UserCode->setReadOnly(true);
    ComboBox_CompanyCode = choiceBox("ComboBox_CompanyCode", PanelH);
    ComboBox_ReceivableType = choiceBox("ComboBox_ReceivableType", PanelH);
    Edit_Agio = moneyBox("Edit_Agio", PanelH);
    Edit_ChequeNo = NamedLineEdit("Edit_ChequeNo", PanelH);
    Edit_SettleAmount = moneyBox("Edit_SettleAmount", PanelH);
    Edit_PaiclSum = moneyBox("Edit_PaiclSum", PanelH);
    Edit_Credence = NamedLineEdit("Edit_Credence", PanelH);
    ComboBox_BalanceFashion = choiceBox("ComboBox_BalanceFashion", PanelH);
    ComboBox_BalanceAccount = choiceBox("ComboBox_BalanceAccount", PanelH);
    Edit_Branck = NamedLineEdit("Edit_Branck", PanelH);
    Edit_Remark = NamedLineEdit("Edit_Remark", PanelH);
    const std::pair<const char *, QWidget *> boxes[] = {
        {"单号：", Edit_BillCode},          {"日期：", DateTimePicker_BillDate},      {"制单人：", Edit_UserCode},
        {"来往单位：", ComboBox_CompanyCode}, {"应收类型：", ComboBox_ReceivableType}, {"整单折扣：", Edit_Agio},
        {"支 票 号：", Edit_ChequeNo},        {"收款金额：", Edit_SettleAmount},       {"实收金额：", Edit_PaiclSum},
        {"凭 证 号：", Edit_Credence},        {"结算方式：", ComboBox_BalanceFashion}, {"结算帐户：", ComboBox_BalanceAccount},
        {"部门：", Edit_Branck},              {"摘要：", Edit_Remark}};
    int i = 0;
    for (const auto &[label, box] : boxes) {
        // Three label/box pairs per row: entry i goes to row i/3 and grid column (i%3)*2, e.g. 摘要,
        // index 13, lands at row 4, column 2.
        const int row = i / 3, col = (i % 3) * 2;
        auto *l = new QLabel(QString::fromUtf8(label), PanelH);
        // The label is named after the part after the last underscore, e.g. Edit_ChequeNo gives
        // Label_ChequeNo.
        l->setObjectName(QStringLiteral("Label_") + box->objectName().section(QLatin1Char('_'), -1));
        g->addWidget(l, row, col);
        // the remark takes the rest of its row
        g->addWidget(box, row, col + 1, 1, box == Edit_Remark ? 3 : 1);
        ++i;
    }
    // Only the box columns stretch; the label columns keep their size.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    ComboBox_CompanyCode->setMinimumContentsLength(16);

    auto *h = new QHBoxLayout(PanelInfo);
    h->setContentsMargins(6, 2, 6, 2);
    Label_Checked = NamedLabel("Label_Checked", QStringLiteral("已审核"), PanelInfo);
    Label_Checked->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    Edit_Auditing = NamedLineEdit("Edit_Auditing", PanelInfo);
    Edit_CheckDate = NamedLineEdit("Edit_CheckDate", PanelInfo);
    for (QLineEdit *e : {Edit_Auditing, Edit_CheckDate})
        e->setReadOnly(true);
    h->addWidget(Label_Checked);
    h->addWidget(new QLabel(QStringLiteral("审核人："), PanelInfo));
    h->addWidget(Edit_Auditing);
    h->addWidget(new QLabel(QStringLiteral("审核日期："), PanelInfo));
    h->addWidget(Edit_CheckDate);
    h->addStretch();
    bt_AutoSum = new QPushButton(QStringLiteral("自动收款(&E)"), PanelInfo);
    bt_AutoSum->setObjectName(QStringLiteral("bt_AutoSum"));
    bt_Checked = new QPushButton(QStringLiteral("审核(&O)"), PanelInfo);
    bt_Checked->setObjectName(QStringLiteral("bt_Checked"));
    h->addWidget(bt_AutoSum);
    h->addWidget(bt_Checked);
    connect(bt_AutoSum, &QPushButton::clicked, this, [this] { RunGuarded([this] { autoSum(); }); });
    connect(bt_Checked, &QPushButton::clicked, this, [this] { RunGuarded([this] { toggleApproval(); }); });

    // any edit of the header by the clerk makes the bill changed
    auto touched = [this] {
        // Combo and spin box signals also fire on programmatic changes, so fills done under
        // m_loading do not mark the bill changed.
        if (!m_loading)
            m_headerChanged = true;
    };
    // Covers every line edit in the header panel; textEdited fires only on user edits, so
    // read-only boxes never trigger it.
    for (QLineEdit *e : PanelH->findChildren<QLineEdit *>())
        connect(e, &QLineEdit::textEdited, this, touched);
    for (QComboBox *c : {ComboBox_CompanyCode, ComboBox_ReceivableType, ComboBox_BalanceFashion, ComboBox_BalanceAccount})
        connect(c, &QComboBox::currentIndexChanged, this, touched);
    for (QDoubleSpinBox *b : {Edit_Agio, Edit_SettleAmount, Edit_PaiclSum})
        connect(b, &QDoubleSpinBox::valueChanged, this, touched);
}

void TFinSettleForm::InitDataSets()
{
    TBaseMasterDetailDBForm::InitDataSets();
    TableName = QString::fromLatin1(Side.headerTable);
    KeyField = QStringLiteral("BillCode");
    DetailTable = QString::fromLatin1(Side.lineTable);
    BindKeyEdit(Edit_BillCode);
    // Filling the combos moves their current index, which would otherwise count as an edit.
    m_loading = true;
    FillCodeNameList(ComboBox_CompanyCode, QStringLiteral("TCompany"), QStringLiteral("CompanyCode"), Where(),
                     QStringLiteral("CompanyName"));
    FillCodeNameList(ComboBox_ReceivableType, QStringLiteral("TReceivableType"), QStringLiteral("Item"), Where(),
                     QStringLiteral("ReceivableType"));
    FillCodeNameList(ComboBox_BalanceFashion, QStringLiteral("TBalanceFashion"), QStringLiteral("Item"), Where(),
                     QStringLiteral("TBalanceFashion"));
    FillCodeNameList(ComboBox_BalanceAccount, QStringLiteral("TBalanceAccount"), QStringLiteral("Item"), Where(),
                     QStringLiteral("AccountType"));
    m_loading = false;
    Fields.text(Edit_BillCode, KeyField);
    Fields.date(DateTimePicker_BillDate, QStringLiteral("BillDate"));
    Fields.text(Edit_UserCode, QStringLiteral("UserCode"));
    Fields.code(ComboBox_CompanyCode, QStringLiteral("CompanyCode"));
    Fields.code(ComboBox_ReceivableType, QStringLiteral("ReceivableType"));
    Fields.number(Edit_Agio, QStringLiteral("Agio"));
    Fields.text(Edit_ChequeNo, QStringLiteral("ChequeNo"));
    Fields.number(Edit_SettleAmount, QStringLiteral("SettleAmount"));
    Fields.number(Edit_PaiclSum, QStringLiteral("PaiclSum"));
    Fields.text(Edit_Credence, QStringLiteral("Credence"));
    Fields.code(ComboBox_BalanceFashion, QStringLiteral("BalanceFashion"));
    Fields.code(ComboBox_BalanceAccount, QStringLiteral("BalanceAccount"));
    Fields.text(Edit_Branck, QStringLiteral("Branck"));
    Fields.text(Edit_Remark, QStringLiteral("Remark"));
    Fields.limitWidths(TDM::connection(), TableName);
    QList<db::ColumnDef> cols{Column("ItemCode", "单据编号", 120),    Column("BillDate", "单据日期", 90),
                              Column("BillMoney", "开单金额", 100),   Column("AlreadyFoot", "已结算金额", 100),
                              Column("NotFoot", "未结算金额", 100),   Column("Gathering", "本次收款", 100)};
    // Columns from BillMoney onward show two decimals; the code and date columns do not.
    for (int c = 2; c < cols.size(); ++c)
        cols[c].decimals = 2;
    DataSourceD->setColumns(cols);
    DBGridH->setCountField(QStringLiteral("ItemCode"));
    DBGridH->setSumFields({QStringLiteral("ItemCode"), QStringLiteral("BillMoney"), QStringLiteral("AlreadyFoot"),
                           QStringLiteral("NotFoot"), QStringLiteral("Gathering")});
}

bool TFinSettleForm::isApproved() const
{
    // An unsaved bill is never approved; a stored one is approved when CheckedYN is nonzero.
    return isStoredBill() && QueryH->value(QStringLiteral("CheckedYN")).toInt() != 0;
}

QString TFinSettleForm::partnerCode() const
{
    const int i = ComboBox_CompanyCode->currentIndex();
    // No choice gives an empty code, which save and selectBills refuse.
    return i < 0 ? QString() : CodeNameAt(ComboBox_CompanyCode, i).Code;
}

void TFinSettleForm::beginHeaderRow()
{
    TBaseMasterDetailDBForm::beginHeaderRow();
    // A new header row is stamped with the current user.
    QueryH->setValue(QStringLiteral("UserCode"), CurrentUser().UserCode);
}

void TFinSettleForm::ClearRecord(bool empty)
{
    // The screen now matches the stored or empty state, so the changed flag is cleared after the
    // fill.
    m_loading = true;
    TBaseMasterDetailDBForm::ClearRecord(empty);
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    for (QLineEdit *e : {Edit_Auditing, Edit_CheckDate})
        e->clear();
    m_loading = false;
    m_headerChanged = false;
}

void TFinSettleForm::ShowRecord()
{
    m_loading = true;
    TBaseMasterDetailDBForm::ShowRecord();
    Edit_Auditing->setText(QueryH->value(QStringLiteral("Auditing")).toString());
    // The check date is shown as an ISO date; a missing date shows empty.
    Edit_CheckDate->setText(QueryH->value(QStringLiteral("CheckDate")).toDate().toString(Qt::ISODate));
    m_loading = false;
    m_headerChanged = false;
}

void TFinSettleForm::afterLocate(const QString &code)
{
    TBaseMasterDetailDBForm::afterLocate(code);
    // Lines were just reloaded with the bill, so they are no longer changed; read-only state
    // follows the approval.
    m_linesChanged = false;
    SetCheckedState(isApproved());
}

void TFinSettleForm::SetCheckedState(bool checked)
{
    Fields.setReadOnly(checked);
    // Code, user and date stay locked in either state.
    Edit_BillCode->setReadOnly(true);
    Edit_UserCode->setReadOnly(true);
    DateTimePicker_BillDate->setEnabled(false);
    for (QComboBox *c : {ComboBox_ReceivableType, ComboBox_BalanceFashion, ComboBox_BalanceAccount})
        c->setEnabled(!checked);
    // the partner is chosen once: for a new bill, before it takes any source bill
    ComboBox_CompanyCode->setEnabled(!checked && !isStoredBill() && !Edit_BillCode->text().isEmpty()
                                     && (!ClientDataSetD->isOpen() || ClientDataSetD->isEmpty()));
    for (QDoubleSpinBox *b : {Edit_Agio, Edit_SettleAmount, Edit_PaiclSum})
        b->setReadOnly(checked);
    Label_Checked->setVisible(checked);
    bt_Checked->setText(checked ? QStringLiteral("反审核(&O)") : QStringLiteral("审核(&O)"));
    bt_AutoSum->setEnabled(!checked);
    // Deletion needs a stored, unapproved bill.
    Action_Delete->setEnabled(!checked && isStoredBill());
    Action_Save->setEnabled(!checked);
    DBGridH->setEditable(false);
    DisableRefusedActions(this);
}

void TFinSettleForm::newSettlement()
{
    // Refused while unsaved changes exist, so they are not lost.
    if (isModified()) {
        ShowInfo(kChanged);
        return;
    }
    newBill();
    // Code, date, user and an empty partner are filled under m_loading, so a fresh bill does not
    // count as changed; the partner is left blank to force a choice.
    m_loading = true;
    Edit_BillCode->setText(nextSettleCode(TDM::connection(), Side, QDate::currentDate()));
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    Edit_UserCode->setText(CurrentUser().UserCode);
    ComboBox_CompanyCode->setCurrentIndex(-1);
    m_loading = false;
    SetCheckedState(false);
}

bool TFinSettleForm::save()
{
    // Checks run in order: approved, no bill started, no partner; each refusal writes nothing.
    if (isApproved()) {
        ShowInfo(kApprovedNoChange);
        return false;
    }
    if (Edit_BillCode->text().isEmpty()) {
        ShowInfo(QStringLiteral("请先按“新增”开始一张单据！"));
        return false;
    }
    if (partnerCode().isEmpty()) {
        ShowInfo(QStringLiteral("请选择来往单位！"));
        return false;
    }
    try {
        if (!takeTypedCode() || CurrentCode.isEmpty())
            return false;
        storeHeader(CurrentCode);
        saveHeaderAndDetails();
    } catch (const db::DbError &e) {
        // nothing was written: what was typed and taken stays on the screen
        ShowError(QStringLiteral("保存失败！"), e);
        return false;
    }
    // Copied before the reload so the locate targets the saved code; the reload also brings back
    // the stored state and clears the changed flags.
    const QString code = CurrentCode;
    reopenHeader(code);
    LocateRecord(code);
    ShowInfo(QStringLiteral("保存成功！"));
    return true;
}

void TFinSettleForm::SaveDetails(db::SaveUnit &unit)
{
    // the lines are keyed by the source bill, which other settlements share:
    // they are written as a whole, with the marks of the orders they take
    unit.add([this] { writeSettleLines(TDM::connection(), Side, CurrentCode, lines()); });
}

void TFinSettleForm::deleteSettlement()
{
    // The delete right is checked before anything else.
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    if (!isStoredBill()) {
        ShowInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (isApproved()) {
        ShowInfo(QStringLiteral("已审核单据不能删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("确定要删除该记录吗？")))
        return;
    try {
        // Qualified so the accounts function is called rather than this member of the same name.
        sales::deleteSettlement(TDM::connection(), Side, CurrentCode);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("删除记录失败！"), e);
        return;
    }
    m_headerChanged = m_linesChanged = false;
    reopenHeader(QVariant());
    // Shows whatever bill the reopened header set stands on, or an empty form when none is left.
    LocateRecord(QueryH->isEmpty() ? QString() : QueryH->value(KeyField).toString());
    ShowInfo(QStringLiteral("记录成功删除！"));
}

QList<SettleLine> TFinSettleForm::lines() const
{
    QList<SettleLine> out;
    const db::DataSet &d = *ClientDataSetD;
    // Every row of the detail set, in order; a missing value reads as 0, an empty code or a null
    // date.
    for (int r = 0; r < d.rowCount(); ++r) {
        SettleLine l;
        l.itemCode = d.valueAt(r, QStringLiteral("ItemCode")).toString();
        l.date = d.valueAt(r, QStringLiteral("BillDate")).toDate();
        l.billMoney = d.valueAt(r, QStringLiteral("BillMoney")).toDouble();
        l.alreadyFoot = d.valueAt(r, QStringLiteral("AlreadyFoot")).toDouble();
        l.notFoot = d.valueAt(r, QStringLiteral("NotFoot")).toDouble();
        l.gathering = d.valueAt(r, QStringLiteral("Gathering")).toDouble();
        out << l;
    }
    return out;
}

void TFinSettleForm::setLines(const QList<SettleLine> &lines)
{
    db::DataSet &d = *ClientDataSetD;
    // Ends any pending edit before rows are removed.
    d.checkBrowseMode();
    // All rows go, one at a time from the first, before the new ones come.
    while (!d.isEmpty()) {
        d.first();
        d.remove();
    }
    for (const SettleLine &l : lines) {
        d.append();
        // Each row carries this bill's code as BillCode, so it belongs to the bill being edited.
        d.setValue(QStringLiteral("BillCode"), Edit_BillCode->text());
        d.setValue(QStringLiteral("ItemCode"), l.itemCode);
        d.setValue(QStringLiteral("BillDate"), l.date);
        d.setValue(QStringLiteral("BillMoney"), l.billMoney);
        d.setValue(QStringLiteral("AlreadyFoot"), l.alreadyFoot);
        d.setValue(QStringLiteral("NotFoot"), l.notFoot);
        d.setValue(QStringLiteral("Gathering"), l.gathering);
        d.post();
    }
    d.first();
    // Marks the lines unsaved even when the new lines equal the old.
    m_linesChanged = true;
}

void TFinSettleForm::selectBills()
{
    if (isApproved()) {
        ShowInfo(kApprovedNoChange);
        return;
    }
    // Nothing to do before 新增 has given the bill a code.
    if (Edit_BillCode->text().isEmpty())
        return;
    if (partnerCode().isEmpty()) {
        ShowInfo(QStringLiteral("请选择来往单位！"));
        return;
    }
    // The offer includes bills already on this settlement, so reselecting keeps them.
    TBillSelectForm dlg(openSourceBills(TDM::connection(), Side, partnerCode(), Edit_BillCode->text()), this);
    if (dlg.exec() == QDialog::Accepted)
        takeBills(dlg.selected());
}

void TFinSettleForm::takeBills(const QList<SourceBill> &bills)
{
    // the selection replaces the lines; the orders are marked when the bill is saved
    QList<SettleLine> out;
    for (const SourceBill &b : bills) {
        SettleLine l;
        l.itemCode = b.code;
        l.date = b.date;
        l.billMoney = b.amount;
        l.alreadyFoot = b.settled;
        // Open amount is amount minus settled, e.g. 1000 with 300 settled elsewhere gives 700;
        // Gathering starts at 0.
        l.notFoot = b.amount - b.settled;
        out << l;
    }
    setLines(out);
    // Re-evaluates the locks now that lines exist, which locks the partner combo.
    SetCheckedState(false);
}

void TFinSettleForm::autoSum()
{
    // Nothing happens on an approved bill or one without lines.
    if (isApproved() || ClientDataSetD->isEmpty())
        return;
    QList<SettleLine> l = lines();
    autoSettle(TDM::connection(), Side, Edit_BillCode->text(), l);
    setLines(l);
    double total = 0;
    for (const SettleLine &x : l)
        total += x.gathering;
    // Both amount boxes take the sum of Gathering, e.g. lines of 700 and 250 give 950.
    Edit_SettleAmount->setValue(total);
    Edit_PaiclSum->setValue(total);
    // Set explicitly because valueChanged does not fire when the total equals the value already
    // shown.
    m_headerChanged = true;
}

void TFinSettleForm::toggleApproval()
{
    // Needs the approval right, a saved bill and no unsaved changes; approves an unapproved bill
    // and un-approves an approved one.
    RequireRight(this, Right::Check, QStringLiteral("审核"));
    if (!isStoredBill()) {
        ShowInfo(QStringLiteral("请先保存单据！"));
        return;
    }
    if (isModified()) {
        ShowInfo(kChanged);
        return;
    }
    const QString code = CurrentCode;
    try {
        setSettlementApproved(TDM::connection(), Side, code, !isApproved(), CurrentUser().UserCode);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("单据审核失败！\r错误信息是"), e);
    }
    // Reloads after success or failure alike, so the screen shows the stored state.
    reopenHeader(code);
    LocateRecord(code);
}

void TFinSettleForm::openLine(int row)
{
    if (row < 0 || row >= ClientDataSetD->rowCount())
        return;
    const QString code = ClientDataSetD->valueAt(row, QStringLiteral("ItemCode")).toString();
    // Receivable lines name sale orders and open them directly.
    if (Side.marksSaleOrders) {
        OpenSaleOrder(code);
        return;
    }
    // a purchase receipt or return, as its payables row names it
    const QString type = TDM::connection()
                             .scalar(QStringLiteral("SELECT BillType FROM TPayableDetail WHERE BillCode = ? AND BillType IN (?, ?)"),
                                     {code, QStringLiteral("1"), QStringLiteral("2")})
                             .toString();
    // No matching payables row means no form is opened.
    if (type.isEmpty())
        return;
    auto *w = qobject_cast<TBaseRecordDBForm *>(ShowFormByName(
        type == QLatin1String("1") ? QStringLiteral("TMtrPurchaseReceiveForm") : QStringLiteral("TMtrPurchaseReturnForm")));
    if (w) {
        // The form is initialized before the locate so it can find the bill.
        w->initialize();
        w->LocateRecord(code);
    }
}

void TFinSettleForm::closeEvent(QCloseEvent *e)
{
    if (isModified()) {
        ShowInfo(kChanged);
        // Ignoring the event keeps the form open until the changes are saved or cancelled.
        e->ignore();
        return;
    }
    TBaseMasterDetailDBForm::closeEvent(e);
}

bool TFinSettleForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only F6 on the line grid opens the selection; the key is consumed, and every other event
    // goes to the base filter.
    if (watched == DBGridH->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F6) {
        RunGuarded([this] { selectBills(); });
        return true;
    }
    return TBaseMasterDetailDBForm::eventFilter(watched, event);
}

// Receivable side with its caption; the payable form below differs only in side and caption.
TFinReceivableForm::TFinReceivableForm(QWidget *parent) : TFinSettleForm(receivables(), QStringLiteral("应收款单"), parent)
{
    setObjectName(QStringLiteral("TFinReceivableForm"));
}

TFinPayableForm::TFinPayableForm(QWidget *parent) : TFinSettleForm(payables(), QStringLiteral("应付款单"), parent)
{
    setObjectName(QStringLiteral("TFinPayableForm"));
}

// ------------------------------------------------------------- TBillSelectForm

TBillSelectForm::TBillSelectForm(const QList<SourceBill> &bills, QWidget *parent) : TBaseDialogForm(parent), Bills(bills)
{
    setObjectName(QStringLiteral("TBillSelectForm"));
    setWindowTitle(QStringLiteral("请选择单据"));
    setModal(true);
    resize(560, 380);
    auto *l = new QVBoxLayout(PanelD);
    // One row per bill in the order given, so a row index maps straight back to Bills.
    Grid = new QTableWidget(int(bills.size()), 4, PanelD);
    Grid->setObjectName(QStringLiteral("DBGridH"));
    Grid->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("单据编号"), QStringLiteral("单据日期"), QStringLiteral("总金额")});
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < bills.size(); ++r) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        Grid->setItem(r, 0, tick);
        Grid->setItem(r, 1, new QTableWidgetItem(bills[r].code));
        Grid->setItem(r, 2, new QTableWidgetItem(bills[r].date.toString(Qt::ISODate)));
        auto *amount = new QTableWidgetItem(QString::number(bills[r].amount, 'f', 2));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Grid->setItem(r, 3, amount);
    }
    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 150);
    Grid->setColumnWidth(2, 110);
    // A double click anywhere on a row toggles its tick, as the cells themselves are not editable.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        setChecked(row, Grid->item(row, 0)->checkState() != Qt::Checked);
    });
    l->addWidget(Grid);
    BitBtn_All = new QPushButton(QStringLiteral("全选"), PanelH);
    BitBtn_All->setObjectName(QStringLiteral("BitBtn_All"));
    BitBtn_None = new QPushButton(QStringLiteral("全清"), PanelH);
    BitBtn_None->setObjectName(QStringLiteral("BitBtn_None"));
    auto *bar = static_cast<QHBoxLayout *>(PanelH->layout());
    // Both go in at position 0, None first, so 全选 ends up ahead of 全清.
    bar->insertWidget(0, BitBtn_None);
    bar->insertWidget(0, BitBtn_All);
    connect(BitBtn_All, &QPushButton::clicked, this, [this] { setAllChecked(true); });
    connect(BitBtn_None, &QPushButton::clicked, this, [this] { setAllChecked(false); });
}

void TBillSelectForm::setAllChecked(bool checked)
{
    for (int r = 0; r < Grid->rowCount(); ++r)
        setChecked(r, checked);
}

void TBillSelectForm::setChecked(int row, bool checked)
{
    Grid->item(row, 0)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Returns ticked bills in list order, not tick order; none ticked gives an empty list, and
// takeBills then clears every line.
QList<SourceBill> TBillSelectForm::selected() const
{
    QList<SourceBill> out;
    for (int r = 0; r < Grid->rowCount(); ++r)
        if (Grid->item(r, 0)->checkState() == Qt::Checked)
            out << Bills[r];
    return out;
}

} // namespace qorvan::sales
