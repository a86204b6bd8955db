/*
 * Builds two bill windows: shipment and invoice in one class, with a flag fixed at construction
 * choosing between them, and the packing list. Both lay their header boxes out with HeaderGrid,
 * show the creator and approval fields in an info strip, and print by reading the stored bill back
 * into a Report. Shipment and invoice lines hold a style, quantity and price, with the amount
 * worked out before each post, and can be copied from a sale order of the same customer. Packing
 * lines are cartons by colour and size. Picking a production order fills the style and customer,
 * relabels the size columns and adds a line for each colour of the style not yet on the list.
 * Saving first runs the window's own checks and then the base save, which writes the header and
 * then the lines.
 */
#include "shipforms.h"
#include "accounts.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/query.h"
#include "db/saveunit.h"
#include "dm.h"
#include "fieldbinder.h"
#include "lookupmodel.h"
#include "messages.h"
#include "namedcontrols.h"
#include "rights.h"
#include "seldialogs.h"
#include "sizecolumns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::sales {

namespace {

const QString kStyleCode = QStringLiteral("StyleCode");
const QString kColorCode = QStringLiteral("ColorCode");
const QString kStyleAmount = QStringLiteral("StyleAmount");

// Label and box pairs, three to a row, on a grid layout.
class HeaderGrid {
public:
    // Boxes sit in columns 1, 3 and 5 and labels in 0, 2 and 4, so only the box columns take extra
    // width.
    explicit HeaderGrid(QWidget *panel) : m_panel(panel), m_g(new QGridLayout(panel))
    {
        m_g->setContentsMargins(6, 6, 6, 4);
        for (int c : {1, 3, 5})
            m_g->setColumnStretch(c, 1);
    }
    // m_slot counts cells in reading order, three to a row. A box spanning several cells also
    // covers the label columns between them, because it takes span × 2 − 1 grid columns: span 3 at
    // column 0 puts the label in column 0 and the box across columns 1 to 5.
    void place(const QString &label, QWidget *box, int span = 1)
    {
        // A span that would run past the row end moves to the next row. With m_slot 5 and span 3,
        // 5 % 3 + 3 = 5 > 3, so m_slot becomes 6 and the box starts row 2 at column 0.
        if (m_slot % 3 + span > 3)
            m_slot += 3 - m_slot % 3;
        const int row = m_slot / 3, col = (m_slot % 3) * 2;
        m_g->addWidget(new QLabel(label, m_panel), row, col);
        m_g->addWidget(box, row, col + 1, 1, span * 2 - 1);
        m_slot += span;
    }
    // a code box with its pick button and, when given, a name box beside
    QWidget *picker(QLineEdit *edit, QToolButton *button, QLineEdit *name = nullptr)
    {
        auto *w = new QWidget(m_panel);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        // Reparenting moves the edit and button into the wrapper, so the caller places only the
        // wrapper. The edit takes the spare width and the button keeps its own size.
        for (QWidget *x : {static_cast<QWidget *>(edit), static_cast<QWidget *>(button)}) {
            x->setParent(w);
            h->addWidget(x, x == edit ? 1 : 0);
        }
        if (name) {
            name->setParent(w);
            // The name box is read-only because its text follows the code rather than being typed.
            name->setReadOnly(true);
            h->addWidget(name, 2);
        }
        return w;
    }
    // Includes any cells skipped at a row end, so slot() % 3 is the column of the next free cell
    // and slot() / 3 its row.
    int slot() const { return m_slot; }

private:
    QWidget *m_panel;
    QGridLayout *m_g;
    int m_slot = 0;
};

QDoubleSpinBox *numberBox(const char *name, QWidget *parent, int decimals)
{
    auto *b = new QDoubleSpinBox(parent);
    b->setObjectName(QString::fromLatin1(name));
    // The range starts at 0, so these boxes take no negative values. There are no step buttons, so
    // the box reads as a plain number field.
    b->setRange(0, 1e12);
    b->setDecimals(decimals);
    b->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return b;
}

// 制单, a disabled 审核 tick, checker and date, in the information strip.
void buildInfo(QFrame *panel, QLineEdit *&creater, QCheckBox *&checked, QLineEdit *&checker, QLineEdit *&checkDate)
{
    auto *h = new QHBoxLayout(panel);
    h->setContentsMargins(6, 2, 6, 2);
    creater = NamedLineEdit("Edit_Creater", panel);
    checker = NamedLineEdit("Edit_Checker", panel);
    checkDate = NamedLineEdit("Edit_CheckDate", panel);
    checked = new QCheckBox(QStringLiteral("审    核"), panel);
    checked->setObjectName(QStringLiteral("CheckBox_Checked"));
    // The tick can't be changed here; showInfo sets it from the stored header row.
    checked->setEnabled(false);
    h->addWidget(new QLabel(QStringLiteral("制    单"), panel));
    h->addWidget(creater);
    h->addWidget(checked);
    h->addWidget(new QLabel(QStringLiteral("审核人"), panel));
    h->addWidget(checker);
    h->addWidget(new QLabel(QStringLiteral("审核日期"), panel));
    h->addWidget(checkDate);
    h->addStretch();
    // All three come from the stored header, so the user can't type into them.
    for (QLineEdit *e : {creater, checker, checkDate})
        e->setReadOnly(true);
}

// Reads the current header row. A null CheckDate gives an invalid QDate, whose ISO text is empty.
// Any non-zero Checked shows as ticked.
void showInfo(const db::DataSet &h, QLineEdit *creater, QCheckBox *checked, QLineEdit *checker, QLineEdit *checkDate)
{
    creater->setText(h.value(QStringLiteral("Creater")).toString());
    checker->setText(h.value(QStringLiteral("Checker")).toString());
    checkDate->setText(h.value(QStringLiteral("CheckDate")).toDate().toString(Qt::ISODate));
    checked->setChecked(h.value(QStringLiteral("Checked")).toInt() != 0);
}

// The default of −1 decimals marks a text column. Any other value makes a right-aligned number
// column with that many decimals.
ReportColumn col(const char *caption, qreal weight, int decimals = -1, bool total = false)
{
    // numbers to the right, texts to the left
    return ReportColumn{QString::fromUtf8(caption), 0, weight, decimals < 0 ? Qt::Alignment(Qt::AlignLeft) : Qt::AlignRight, decimals,
                        total};
}

// 预览 and 打印 show the stored bill as its report.
void printsBill(TBillFormCore *form, const std::function<Report()> &report)
{
    // Both actions share one handler. The Print right is checked first, and a bill not yet stored
    // gets a message instead of a report. report is called on each click, so it shows what the
    // database holds at that moment, not unsaved edits.
    for (QAction *a : {form->Action_Preview, form->Action_Print})
        QObject::connect(a, &QAction::triggered, form, [form, report] {
            RunGuarded([&] {
                RequireRight(form, Right::Print, QStringLiteral("打印"));
                if (form->isStoredBill())
                    PreviewReport(report(), form);
                else
                    ShowInfo(QStringLiteral("请先保存单据！"));
            });
        });
}

// The first column of a query's rows, read before any of them is acted on.
QStringList firstColumn(db::Database &db, const QString &sql, const QVariantList &binds)
{
    QStringList out;
    db::Query q(db);
    q.exec(sql, binds);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

// --------------------------------------------------------------- TSaleBillForm

TSaleBillForm::TSaleBillForm(bool invoice, QWidget *parent) : TBaseMasterDetailDBForm(parent), Invoice(invoice)
{
    // The flag decides the object name and title here, and later the tables, the extra header
    // boxes, the picker used and the report's fields.
    setObjectName(invoice ? QStringLiteral("TInvoiceForm") : QStringLiteral("TShipmentForm"));
    setWindowTitle(invoice ? QStringLiteral("销售发票") : QStringLiteral("销售出货单"));
    // Lines wraps the detail set and serves as the detail source. InitDataSets gives it its
    // columns and the style-name and unit lookups.
    Lines = new LookupModel(ClientDataSetD, this);
    DataSourceD = Lines;
    ClientDataSetD->addField(kStyleAmount, QMetaType::Double);
    // StyleAmount is an added field, filled as quantity × price whenever a line is posted. For
    // example, 3 pieces at 12.5 give 37.5. Lines loaded from the database get it only because
    // afterLocate posts each one again.
    ClientDataSetD->beforePost = [](db::DataSet &d) {
        d.setValue(kStyleAmount, d.value(QStringLiteral("StyleQty")).toDouble() * d.value(QStringLiteral("StylePrice")).toDouble());
    };
    buildHeader();
    buildInfo(PanelInfo, Edit_Creater, CheckBox_Checked, Edit_Checker, Edit_CheckDate);
    // The inherited save handler is removed, so Save goes through save(), which runs its checks
    // before saveBill.
    disconnect(Action_Save, &QAction::triggered, this, nullptr);
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    printsBill(this, [this] { return report(); });
    ToolBar->insertAction(Action_Prior, Action_InsertLine);
    ToolBar->insertAction(Action_Prior, Action_DeleteLine);
}

void TSaleBillForm::buildHeader()
{
    HeaderGrid g(PanelH);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", PanelH);
    SpeedButton_SelBill = NamedPickButton("SpeedButton_SelBill", PanelH);
    DateTimePicker_BillDate = new TDateEdit(PanelH);
    DateTimePicker_BillDate->setObjectName(QStringLiteral("DateTimePicker_BillDate"));
    Edit_CompanyCode = NamedLineEdit("Edit_CompanyCode", PanelH);
    SpeedButton_SelCompany = NamedPickButton("SpeedButton_SelCompany", PanelH);
    Edit_CompanyName = NamedLineEdit("Edit_CompanyName", PanelH);
    ComboBox_EmployeeCode = new QComboBox(PanelH);
    ComboBox_EmployeeCode->setObjectName(QStringLiteral("ComboBox_EmployeeCode"));
    ComboBox_EmployeeCode->setEditable(true);
    ComboBox_EmployeeCode->setInsertPolicy(QComboBox::NoInsert);
    Edit_Remark = NamedLineEdit("Edit_Remark", PanelH);
    BitBtn_SelBill = new QPushButton(QStringLiteral("选择采购单"), PanelH);
    BitBtn_SelBill->setObjectName(QStringLiteral("BitBtn_SelBill"));

    // HeaderGrid slots for the shipment: bill code, date and employee take 0 to 2, and the
    // customer takes 3 and 4.
    g.place(QStringLiteral("单    号"), g.picker(Edit_BillCode, SpeedButton_SelBill));
    g.place(QStringLiteral("日    期"), DateTimePicker_BillDate);
    g.place(QStringLiteral("业务员"), ComboBox_EmployeeCode);
    g.place(QStringLiteral("客    户"), g.picker(Edit_CompanyCode, SpeedButton_SelCompany, Edit_CompanyName), 2);
    if (Invoice) {
        ComboBox_CurrencyCode = new QComboBox(PanelH);
        ComboBox_CurrencyCode->setObjectName(QStringLiteral("ComboBox_CurrencyCode"));
        Edit_CurrencyExchangeRate = numberBox("Edit_CurrencyExchangeRate", PanelH, 4);
        DateTimePicker_Prompt = new TDateEdit(PanelH);
        DateTimePicker_Prompt->setObjectName(QStringLiteral("DateTimePicker_Prompt"));
        g.place(QStringLiteral("币    种"), ComboBox_CurrencyCode);
        g.place(QStringLiteral("汇    率"), Edit_CurrencyExchangeRate);
        g.place(QStringLiteral("付款期限"), DateTimePicker_Prompt);
    } else {
        Edit_DeliveryAddress = NamedLineEdit("Edit_DeliveryAddress", PanelH);
        // At slot 5 a span of 3 no longer fits the row, so the address moves to slot 6 and fills
        // row 2.
        g.place(QStringLiteral("交货地址"), Edit_DeliveryAddress, 3);
    }
    // Remark takes what is left of its row, or two cells when it starts a new row. For the
    // shipment the slot is 9 and 3 − 0 = 3, so the span is 2. For the invoice, currency, rate and
    // due date take slots 5 to 7, leaving 3 − 8 % 3 = 1 cell.
    g.place(QStringLiteral("备    注"), Edit_Remark, 3 - g.slot() % 3 == 3 ? 2 : 3 - g.slot() % 3);
    // Goes in the last box column, one row below the row of the next free slot. For the shipment,
    // slot 11 gives row 4.
    static_cast<QGridLayout *>(PanelH->layout())->addWidget(BitBtn_SelBill, g.slot() / 3 + 1, 5, Qt::AlignRight);

    connect(SpeedButton_SelBill, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            Edit_BillCode->setFocus();
            QString code = Edit_BillCode->text();
            // The typed code seeds the picker. Only an accepted, non-empty pick is written back,
            // and keyEditExit then runs with it in the box.
            if ((Invoice ? SelectInvoice(code) : SelectShipment(code)) && !code.isEmpty()) {
                Edit_BillCode->setText(code);
                keyEditExit();
            }
        });
    });
    connect(SpeedButton_SelCompany, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            QString c, n;
            if (SelectCustomer(c, n)) {
                Edit_CompanyCode->setText(c);
                Edit_CompanyName->setText(n);
            }
        });
    });
    // The name is looked up again once editing the code ends, so a typed code shows its customer
    // without using the picker.
    connect(Edit_CompanyCode, &QLineEdit::editingFinished, this, [this] { RunGuarded([this] { showCustomerName(); }); });
    connect(BitBtn_SelBill, &QPushButton::clicked, this, [this] { RunGuarded([this] { selectOrderCommand(); }); });
}

void TSaleBillForm::InitDataSets()
{
    // The base set-up runs first. The table, key and detail names are set after it, then the boxes
    // are bound to their columns.
    TBaseMasterDetailDBForm::InitDataSets();
    TableName = Invoice ? QStringLiteral("TInvoiceH") : QStringLiteral("TShipmentH");
    KeyField = QStringLiteral("BillCode");
    DetailTable = Invoice ? QStringLiteral("TInvoiceD") : QStringLiteral("TShipmentD");
    BindKeyEdit(Edit_BillCode);
    db::Database &conn = TDM::connection();
    Fields.text(Edit_BillCode, KeyField);
    Fields.date(DateTimePicker_BillDate, QStringLiteral("BillDate"));
    Fields.text(Edit_CompanyCode, QStringLiteral("CompanyCode"));
    Fields.text(Edit_Remark, QStringLiteral("Remark"));
    if (Invoice) {
        FillCodeNameList(ComboBox_CurrencyCode, QStringLiteral("TCurrency"), QStringLiteral("CurrencyCode"), Where(),
                         QStringLiteral("CurrencyName"));
        Fields.code(ComboBox_CurrencyCode, QStringLiteral("CurrencyCode"));
        Fields.number(Edit_CurrencyExchangeRate, QStringLiteral("CurrencyExchangeRate"));
        Fields.date(DateTimePicker_Prompt, QStringLiteral("Prompt"));
    } else {
        Fields.text(Edit_DeliveryAddress, QStringLiteral("DeliveryAddress"));
    }
    Fields.limitWidths(conn, TableName);
    // EmployeeCode isn't bound through Fields. Its edit is limited to the column and its list is
    // filled from values already used in the table. ShowRecord and StoreRecord move it by hand.
    LimitToColumn(ComboBox_EmployeeCode->lineEdit(), conn, TableName, QStringLiteral("EmployeeCode"));
    FillDistinctValues(ComboBox_EmployeeCode, TableName, QStringLiteral("EmployeeCode"));

    QList<db::ColumnDef> cols{Column("StyleCode", "款式编号", 100), Column("StyleName", "款式名称", 150, true),
                              Column("Unit", "单位", 50, true),      Column("StyleQty", "数量", 80),
                              Column("StylePrice", "单价", 80),      Column("StyleAmount", "金额", 100, true)};
    // Only the amount column gets a fixed decimal count, 2.
    cols.last().decimals = 2;
    Lines->setColumns(cols);
    const QString styleSql = QStringLiteral("Select StyleCode,StyleName,Unit From TStyle");
    // Both lookups read the same TStyle query keyed by StyleCode, one taking the name and one the
    // unit. Both columns follow the code typed on each line. The choices are read once, here.
    Lines->addLookup(QStringLiteral("StyleName"), kStyleCode, readChoices(conn, styleSql, kStyleCode, QStringLiteral("StyleName")));
    Lines->addLookup(QStringLiteral("Unit"), kStyleCode, readChoices(conn, styleSql, kStyleCode, QStringLiteral("Unit")));
    DBGridH->setCountField(kStyleCode);
    DBGridH->setSumFields({kStyleCode, QStringLiteral("StyleQty"), kStyleAmount});
    auto *style = new EllipsisDelegate(DBGridH->view());
    DBGridH->view()->setItemDelegateForColumn(Lines->columnOfField(kStyleCode), style);
    // The style button does nothing before the bill has a code or once it is approved. The current
    // line's code seeds the picker. On an empty list a line is inserted first, so the picked style
    // has a row to go to.
    connect(style, &EllipsisDelegate::buttonClicked, this, [this] {
        RunGuarded([this] {
            if (CurrentCode.isEmpty() || isCheckedBill())
                return;
            QString code = ClientDataSetD->isEmpty() ? QString() : ClientDataSetD->value(kStyleCode).toString(), name;
            if (!SelectStyle(code, name))
                return;
            if (ClientDataSetD->isEmpty())
                insertLine();
            setLineStyle(ClientDataSetD->recNo(), code);
        });
    });
}

// Each loaded line is edited and posted again only so beforePost fills StyleAmount. mergeChangeLog
// then folds these edits in, so they are not left as pending changes, and the set returns to the
// first row.
void TSaleBillForm::afterLocate(const QString &code)
{
    TBaseMasterDetailDBForm::afterLocate(code);
    db::DataSet &d = *ClientDataSetD;
    for (int r = 0; r < d.rowCount(); ++r) {
        d.moveTo(r);
        d.edit();
        d.post();   // the amount, worked out before posting
    }
    d.mergeChangeLog();
    d.first();
}

void TSaleBillForm::setLineStyle(int row, const QString &styleCode)
{
    db::DataSet &d = *ClientDataSetD;
    // Any edit in progress is settled before the move, so the line left behind is not held open.
    d.checkBrowseMode();
    d.moveTo(row);
    d.edit();
    d.setValue(kStyleCode, styleCode);
    d.post();
}

void TSaleBillForm::showCustomerName()
{
    const QString code = Edit_CompanyCode->text().trimmed();
    // An empty code clears the name without a query.
    Edit_CompanyName->setText(code.isEmpty() ? QString()
                                             : TDM::connection()
                                                   .scalar(QStringLiteral("Select CompanyName From TCustomer Where CompanyCode=?"), {code})
                                                   .toString());
}

void TSaleBillForm::ClearRecord(bool empty)
{
    TBaseMasterDetailDBForm::ClearRecord(empty);
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    Edit_CompanyName->clear();
    ComboBox_EmployeeCode->setCurrentText(QString());
    if (Invoice) {
        // No currency is chosen by default (index −1), which save() refuses. The rate starts at 1.
        ComboBox_CurrencyCode->setCurrentIndex(-1);
        Edit_CurrencyExchangeRate->setValue(1);
        DateTimePicker_Prompt->setDate(QDate::currentDate());
    }
    for (QLineEdit *e : {Edit_Creater, Edit_Checker, Edit_CheckDate})
        e->clear();
    CheckBox_Checked->setChecked(false);
}

void TSaleBillForm::ShowRecord()
{
    TBaseMasterDetailDBForm::ShowRecord();
    ComboBox_EmployeeCode->setCurrentText(QueryH->value(QStringLiteral("EmployeeCode")).toString());
    showCustomerName();
    showInfo(*QueryH, Edit_Creater, CheckBox_Checked, Edit_Checker, Edit_CheckDate);
}

void TSaleBillForm::StoreRecord()
{
    TBaseMasterDetailDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("EmployeeCode"), ComboBox_EmployeeCode->currentText().trimmed());
}

bool TSaleBillForm::save()
{
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再修改！"));
        return false;
    }
    if (Edit_CompanyCode->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("客户不可以为空！"));
        Edit_CompanyCode->setFocus();
        return false;
    }
    if (Invoice && ComboBox_CurrencyCode->currentIndex() < 0) {
        ShowInfo(QStringLiteral("币种不可以为空，请选择币种！"));
        ComboBox_CurrencyCode->setFocus();
        return false;
    }
    // A line still being edited is posted first, so valueAt sees what was typed.
    ClientDataSetD->checkBrowseMode();
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
        if (ClientDataSetD->valueAt(r, kStyleCode).toString().trimmed().isEmpty()) {
            ShowInfo(QStringLiteral("第 %1 行的款式编号不可以为空！").arg(r + 1));
            return false;
        }
    }
    return saveBill();
}

void TSaleBillForm::SaveDetails(db::SaveUnit &unit)
{
    // approved by another client since it was shown: its lines stay as posted
    unit.add([this] {
        // This step is queued before the base class adds its detail writes, so it runs ahead of
        // them in the unit.
        holdUnapproved(TDM::connection(), TableName, QStringLiteral("Checked"), CurrentCode, QStringLiteral("单据已经审核，不能再修改！"));
    });
    TBaseMasterDetailDBForm::SaveDetails(unit);
}

void TSaleBillForm::CheckBill()
{
    // Approval goes through approveInvoice or approveShipment with the current user's code. A
    // database error is shown rather than passed on. Either way the headers are reopened and the
    // same code is located again, so the window shows what is stored.
    try {
        if (Invoice)
            approveInvoice(TDM::connection(), CurrentCode, CurrentUser().UserCode);
        else
            approveShipment(TDM::connection(), CurrentCode, CurrentUser().UserCode);
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("单据审核失败！\r错误信息是"), e);
    }
    const QString code = CurrentCode;
    reopenHeader(code);
    LocateRecord(code);
}

void TSaleBillForm::SetCheckedState(bool checked)
{
    // After the base locking, the bill code box and its picker are turned back on, so another bill
    // can still be opened while an approved one is shown. The customer name stays read-only in
    // both states.
    TBaseMasterDetailDBForm::SetCheckedState(checked);
    Edit_CompanyName->setReadOnly(true);
    Edit_BillCode->parentWidget()->setEnabled(true);
    SpeedButton_SelBill->setEnabled(true);
    SpeedButton_SelCompany->setEnabled(!checked);
    ComboBox_EmployeeCode->setEnabled(!checked);
    BitBtn_SelBill->setEnabled(!checked);
    // Combos, dates and number boxes are found by type inside the header panel. This also covers
    // the invoice-only currency, rate and due-date boxes without naming them.
    for (QComboBox *c : PanelH->findChildren<QComboBox *>())
        c->setEnabled(!checked);
    for (TDateEdit *d : PanelH->findChildren<TDateEdit *>())
        d->setEnabled(!checked);
    for (QDoubleSpinBox *b : PanelH->findChildren<QDoubleSpinBox *>())
        b->setReadOnly(checked);
    DisableRefusedActions(this);
}

void TSaleBillForm::selectOrderCommand()
{
    // A code is needed before lines can be added, and a customer because takeSaleOrder compares
    // the order's customer with it.
    if (Edit_BillCode->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请先输入单号！"));
        Edit_BillCode->setFocus();
        return;
    }
    if (Edit_CompanyCode->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请先输入客户！"));
        Edit_CompanyCode->setFocus();
        return;
    }
    // takeTypedCode must accept the typed code and leave a current bill that is not approved
    // before an order is offered.
    if (!takeTypedCode() || CurrentCode.isEmpty() || isCheckedBill())
        return;
    QString order;
    if (SelectSaleOrder(order) && !order.isEmpty())
        takeSaleOrder(order);
}

void TSaleBillForm::takeSaleOrder(const QString &orderCode)
{
    db::Database &db = TDM::connection();
    const QString customer = db.scalar(QStringLiteral("Select CompanyCode From TSaleOrderH Where BillCode=?"), {orderCode}).toString();
    // An order of any other customer is refused as a whole, and no lines are added.
    if (customer != Edit_CompanyCode->text().trimmed()) {
        ShowInfo(QStringLiteral("销售订单 %1 不是此客户的订单！").arg(orderCode));
        return;
    }
    db::DataSet o;
    o.open(db, QStringLiteral("Select ItemCode, StyleCode, StyleQty, StylePrice From TSaleOrderD Where BillCode=? Order By ItemCode"),
           {orderCode});
    // a line already taken from the order is not taken twice
    QSet<QString> held;
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r)
        held.insert(ClientDataSetD->valueAt(r, QStringLiteral("POItemCode")).toString());
    // New lines follow the order's ItemCode order and copy its style, quantity and price.
    for (int r = 0; r < o.rowCount(); ++r) {
        const QString item = o.valueAt(r, QStringLiteral("ItemCode")).toString();
        if (held.contains(item))
            continue;
        insertLine();
        ClientDataSetD->setValue(QStringLiteral("POItemCode"), item);
        ClientDataSetD->setValue(kStyleCode, o.valueAt(r, kStyleCode));
        ClientDataSetD->setValue(QStringLiteral("StyleQty"), o.valueAt(r, QStringLiteral("StyleQty")));
        ClientDataSetD->setValue(QStringLiteral("StylePrice"), o.valueAt(r, QStringLiteral("StylePrice")));
        // Posting each line runs beforePost, so it gets its amount.
        ClientDataSetD->post();
    }
}

Report TSaleBillForm::report()
{
    db::Database &db = TDM::connection();
    db::DataSet h;
    // Header and lines are read back from the tables for CurrentCode rather than from the window,
    // with the customer's name joined in.
    h.open(db,
           QStringLiteral("Select h.*, c.CompanyName From %1 h Left Join TCustomer c On c.CompanyCode = h.CompanyCode Where h.BillCode=?")
               .arg(TableName),
           {CurrentCode});
    Report r;
    r.title = windowTitle();
    QList<ReportField> head{{QStringLiteral("单号"), CurrentCode},
                            {QStringLiteral("日期"), h.value(QStringLiteral("BillDate")).toDate().toString(Qt::ISODate)},
                            {QStringLiteral("客户"), h.value(QStringLiteral("CompanyCode")).toString() + QLatin1Char(' ')
                                                         + h.value(QStringLiteral("CompanyName")).toString()},
                            {QStringLiteral("业务员"), h.value(QStringLiteral("EmployeeCode")).toString()}};
    // The invoice prints currency, rate and due date, and the shipment prints the delivery
    // address. Remark comes last for both.
    if (Invoice)
        head << ReportField{QStringLiteral("币种"), h.value(QStringLiteral("CurrencyCode")).toString()}
             << ReportField{QStringLiteral("汇率"), h.value(QStringLiteral("CurrencyExchangeRate")).toString()}
             << ReportField{QStringLiteral("付款期限"), h.value(QStringLiteral("Prompt")).toDate().toString(Qt::ISODate)};
    else
        head << ReportField{QStringLiteral("交货地址"), h.value(QStringLiteral("DeliveryAddress")).toString()};
    head << ReportField{QStringLiteral("备注"), h.value(QStringLiteral("Remark")).toString()};
    // Quantity and amount carry totals. Price shows 4 decimals, and the first three columns are
    // text.
    r.columns = {col("款式编号", 1.2), col("款式名称", 2), col("单位", 0.6), col("数量", 1, 2, true), col("单价", 1, 4),
                 col("金额", 1.2, 2, true)};
    db::DataSet d;
    // The amount is worked out in SQL as quantity × price. The field list passed to ReportRows
    // follows the column order above.
    d.open(db,
           QStringLiteral("Select d.StyleCode, s.StyleName, s.Unit, d.StyleQty, d.StylePrice, d.StyleQty * d.StylePrice AS Amount"
                          " From %1 d Left Join TStyle s On s.StyleCode = d.StyleCode Where d.BillCode=? Order By d.ItemCode")
               .arg(DetailTable),
           {CurrentCode});
    r.addSection(head).rows = ReportRows(d, {kStyleCode, QStringLiteral("StyleName"), QStringLiteral("Unit"), QStringLiteral("StyleQty"),
                                              QStringLiteral("StylePrice"), QStringLiteral("Amount")});
    r.footerFields = {{QStringLiteral("制单"), h.value(QStringLiteral("Creater")).toString()},
                      {QStringLiteral("审核"), h.value(QStringLiteral("Checker")).toString()}};
    return r;
}

// ---------------------------------------------------------------- TPackingForm

TPackingForm::TPackingForm(QWidget *parent) : TBaseBillDBForm(parent)
{
    setObjectName(QStringLiteral("TPackingForm"));
    setWindowTitle(QStringLiteral("装箱单"));
    buildHeader();
    buildInfo(PanelInfo, Edit_Creater, CheckBox_Checked, Edit_Checker, Edit_CheckDate);
    auto *tabs = new QTabWidget(PanelD);
    tabs->setObjectName(QStringLiteral("PageControl"));
    auto *body = new QVBoxLayout(PanelD);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(tabs);
    auto *page = new QWidget(tabs);
    page->setObjectName(QStringLiteral("TabSheet_Detail"));   // named, so that its caption follows the language
    auto *pl = new QVBoxLayout(page);
    pl->setContentsMargins(0, 0, 0, 0);
    DBGridD = new TDBGrid(page);
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    DBGridD->setEditable(true);
    pl->addWidget(DBGridD);
    // The page is named so its caption can be set by name, as the comment above notes. The remark
    // memo takes the second tab.
    tabs->addTab(page, QStringLiteral("明细数量"));
    Memo_Remark = new QPlainTextEdit(tabs);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    tabs->addTab(Memo_Remark, QStringLiteral("备注"));
    ClientDataSetD = new db::DataSet(this);
    ClientDataSetD->setObjectName(QStringLiteral("ClientDataSetD"));
    // SumBySize totals the kSizeCount size fields whenever a line is posted, with empty sizes
    // counting as 0. For example, sizes of 10, 20 and 5 give 35.
    ClientDataSetD->addField(QStringLiteral("SumBySize"), QMetaType::LongLong);
    ClientDataSetD->beforePost = [](db::DataSet &d) {
        qlonglong sum = 0;
        for (int i = 1; i <= kSizeCount; ++i)
            sum += d.value(sizeField(i)).toLongLong();
        d.setValue(QStringLiteral("SumBySize"), sum);
    };
    DataSourceD = new LookupModel(ClientDataSetD, this);
    // the carton size follows its three measurements as they are typed
    connect(ClientDataSetD, &db::DataSet::rowChanged, this, [this](int row) { RunGuarded([this, row] { lineChanged(row); }); });
    addDetailSet(ClientDataSetD);
    ToolBar->insertAction(Action_Prior, Action_InsertLine);
    ToolBar->insertAction(Action_Prior, Action_DeleteLine);
    connect(Action_InsertLine, &QAction::triggered, this, [this] { RunGuarded([this] { insertLine(); }); });
    connect(Action_DeleteLine, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // A line is removed only when the set is open, has rows and the list is not approved.
            if (ClientDataSetD->isOpen() && !ClientDataSetD->isEmpty() && !isCheckedBill())
                ClientDataSetD->remove();
        });
    });
    // The inherited delete is replaced by deletePacking, which removes the carton lines along with
    // the header.
    disconnect(Action_Delete, &QAction::triggered, this, nullptr);
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deletePacking(); }); });
    printsBill(this, [this] { return report(); });
}

void TPackingForm::buildHeader()
{
    HeaderGrid g(PanelH);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", PanelH);
    SpeedButton_SelBill = NamedPickButton("SpeedButton_SelBill", PanelH);
    DateTimePicker_BillDate = new TDateEdit(PanelH);
    DateTimePicker_BillDate->setObjectName(QStringLiteral("DateTimePicker_BillDate"));
    Edit_MfrBillCode = NamedLineEdit("Edit_MfrBillCode", PanelH);
    SpeedButton_SelMfrBill = NamedPickButton("SpeedButton_SelMfrBillCode", PanelH);
    Edit_CustomerName = NamedLineEdit("Edit_CustomerName", PanelH);
    // Customer, style code and style name come from the production order, so none of them can be
    // typed.
    Edit_CustomerName->setReadOnly(true);
    Edit_StyleCode = NamedLineEdit("Edit_StyleCode", PanelH);
    Edit_StyleCode->setReadOnly(true);
    Edit_StyleName = NamedLineEdit("Edit_StyleName", PanelH);
    Edit_StyleName->setReadOnly(true);
    Edit_StyleQty = numberBox("Edit_StyleQty", PanelH, 0);
    Edit_BoxQty = numberBox("Edit_BoxQty", PanelH, 0);
    Edit_BoxLabel = NamedLineEdit("Edit_BoxLabel", PanelH);
    DateTimePicker_DeliveryDate = new TDateEdit(PanelH);
    DateTimePicker_DeliveryDate->setObjectName(QStringLiteral("DateTimePicker_DeliveryDate"));
    Edit_DeliveryAddress = NamedLineEdit("Edit_DeliveryAddress", PanelH);
    g.place(QStringLiteral("单    号"), g.picker(Edit_BillCode, SpeedButton_SelBill));
    g.place(QStringLiteral("日  期"), DateTimePicker_BillDate);
    g.place(QStringLiteral("生产单号"), g.picker(Edit_MfrBillCode, SpeedButton_SelMfrBill));
    g.place(QStringLiteral("客    户"), Edit_CustomerName);
    auto *style = new QWidget(PanelH);
    auto *sh = new QHBoxLayout(style);
    sh->setContentsMargins(0, 0, 0, 0);
    Edit_StyleCode->setParent(style);
    Edit_StyleName->setParent(style);
    sh->addWidget(Edit_StyleCode, 1);
    sh->addWidget(Edit_StyleName, 2);
    // Style code and name share one two-cell box, the name getting twice the width.
    g.place(QStringLiteral("款  式"), style, 2);
    g.place(QStringLiteral("款式数量"), Edit_StyleQty);
    g.place(QStringLiteral("装箱数量"), Edit_BoxQty);
    g.place(QStringLiteral("箱    唛"), Edit_BoxLabel);
    g.place(QStringLiteral("交货日期"), DateTimePicker_DeliveryDate);
    g.place(QStringLiteral("交货地址"), Edit_DeliveryAddress, 2);
    connect(SpeedButton_SelBill, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            Edit_BillCode->setFocus();
            QString code = Edit_BillCode->text();
            if (SelectPacking(code) && !code.isEmpty()) {
                Edit_BillCode->setText(code);
                keyEditExit();
            }
        });
    });
    connect(SpeedButton_SelMfrBill, &QToolButton::clicked, this, [this] {
        RunGuarded([this] {
            Edit_MfrBillCode->setFocus();
            QString code = Edit_MfrBillCode->text();
            // A production order picked here goes through setManufacture, which fills the style
            // and customer and may add colour lines.
            if (SelectManufacture(code) && !code.isEmpty())
                setManufacture(code);
        });
    });
}

void TPackingForm::InitDataSets()
{
    TBaseBillDBForm::InitDataSets();
    TableName = QStringLiteral("TPackingH");
    KeyField = QStringLiteral("BillCode");
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, KeyField);
    Fields.date(DateTimePicker_BillDate, QStringLiteral("BillDate"));
    Fields.text(Edit_MfrBillCode, QStringLiteral("MfrBillCode"));
    // The style code is stored in the header even though the user can't type it. setManufacture
    // fills it.
    Fields.text(Edit_StyleCode, kStyleCode);
    Fields.number(Edit_StyleQty, QStringLiteral("StyleQty"));
    Fields.number(Edit_BoxQty, QStringLiteral("BoxQty"));
    Fields.text(Edit_BoxLabel, QStringLiteral("BoxLabel"));
    Fields.date(DateTimePicker_DeliveryDate, QStringLiteral("DeliveryDate"));
    Fields.text(Edit_DeliveryAddress, QStringLiteral("DeliveryAddress"));
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    db::Database &conn = TDM::connection();
    Fields.limitWidths(conn, TableName);
    QList<db::ColumnDef> cols{Column("ItemOrder", "序号", 40, true), Column("BeginBoxNo", "箱号|从", 50),
                              Column("EndBoxNo", "箱号|到", 50),    Column("Spec", "规格", 110, true),
                              Column("ColorCode", "色号", 50),      Column("ColorName", "颜色", 70, true)};
    // The size columns come between the colour and the subtotal. SizeColumnDefs supplies them, and
    // their headers are set later by applySizeColumns.
    cols << SizeColumnDefs() << Column("SumBySize", "小计", 60, true) << Column("EstimateWeight", "毛重", 60)
         << Column("TrueWeight", "净重", 60) << Column("BoxLength", "长", 50) << Column("BoxWidth", "宽", 50)
         << Column("BoxHeight", "高", 50);
    DataSourceD->setColumns(cols);
    DataSourceD->addLookup(QStringLiteral("ColorName"), kColorCode,
                           readChoices(conn, QStringLiteral("Select ColorCode,ColorName,ColorValue From TColor"), kColorCode,
                                       QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    // The colour column carries the line count, and the subtotal and every size field carry column
    // sums.
    QStringList sums{kColorCode, QStringLiteral("SumBySize")};
    for (int i = 1; i <= kSizeCount; ++i)
        sums << sizeField(i);
    DBGridD->setCountField(kColorCode);
    DBGridD->setSumFields(sums);
    DBGridD->setModel(DataSourceD);
    // Starts with blank size captions. loadStyle relabels them once a style is known.
    applySizeColumns(DBGridD, QStringList(kSizeCount, QString()));
}

void TPackingForm::LocateRecord(const QString &code)
{
    TBaseBillDBForm::LocateRecord(code);
    ClientDataSetD->close();
    // Lines are loaded only when the header query is open. Each one is posted again so beforePost
    // fills SumBySize, then the change log is merged so these edits are not pending.
    if (QueryH->isOpen()) {
        ClientDataSetD->open(TDM::connection(), QStringLiteral("Select * From TPackingD Where BillCode=? Order By ItemOrder"), {code});
        ClientDataSetD->setUpdateTable(QStringLiteral("TPackingD"), {QStringLiteral("ItemCode")});
        for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
            ClientDataSetD->moveTo(r);
            ClientDataSetD->edit();
            ClientDataSetD->post();   // 小计
        }
        ClientDataSetD->mergeChangeLog();
        ClientDataSetD->first();
        // The model is set again after the set is reopened.
        DBGridD->setModel(DataSourceD);
    }
    // Clearing the loaded style makes loadStyle redo the size columns even when this list has the
    // same style as the last. It may also append lines for colours the list lacks.
    m_loadedStyle.clear();
    loadStyle(Edit_StyleCode->text().trimmed());
    DBGridD->setEditable(!isCheckedBill());
}

void TPackingForm::ClearRecord(bool empty)
{
    TBaseBillDBForm::ClearRecord(empty);
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    DateTimePicker_DeliveryDate->setDate(QDate::currentDate());
    Edit_BoxQty->setValue(0);
    for (QLineEdit *e : {Edit_CustomerName, Edit_StyleName, Edit_Creater, Edit_Checker, Edit_CheckDate})
        e->clear();
    CheckBox_Checked->setChecked(false);
}

void TPackingForm::ShowRecord()
{
    TBaseBillDBForm::ShowRecord();
    db::Database &db = TDM::connection();
    // the production order's customer, through one join
    Edit_CustomerName->setText(db.scalar(QStringLiteral("Select U.CompanyName From TMfrManufacture M Join TCustomer U"
                                                        " On U.CompanyCode = M.CompanyCode Where M.BillCode = ?"),
                                         {QueryH->value(QStringLiteral("MfrBillCode")).toString()})
                                   .toString());
    Edit_StyleName->setText(
        db.scalar(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"), {QueryH->value(kStyleCode).toString()}).toString());
    showInfo(*QueryH, Edit_Creater, CheckBox_Checked, Edit_Checker, Edit_CheckDate);
}

void TPackingForm::SetCheckedState(bool checked)
{
    TBaseBillDBForm::SetCheckedState(checked);
    for (QLineEdit *e : {Edit_CustomerName, Edit_StyleCode, Edit_StyleName})
        e->setReadOnly(true);
    // The bill code box and its picker stay enabled when approved, so another list can still be
    // opened.
    Edit_BillCode->parentWidget()->setEnabled(true);
    SpeedButton_SelBill->setEnabled(true);
    SpeedButton_SelMfrBill->setEnabled(!checked);
    for (QDoubleSpinBox *b : {Edit_StyleQty, Edit_BoxQty})
        b->setReadOnly(checked);
    for (TDateEdit *d : {DateTimePicker_BillDate, DateTimePicker_DeliveryDate})
        d->setEnabled(!checked);
    Memo_Remark->setReadOnly(checked);
    DBGridD->setEditable(!checked);
}

// Style and customer are read from the production order, not from the header. The code is settled
// before loadStyle, because loadStyle adds colour lines only when CurrentCode is set.
void TPackingForm::setManufacture(const QString &mfrBillCode)
{
    Edit_MfrBillCode->setText(mfrBillCode);
    db::Database &db = TDM::connection();
    const QString style = db.scalar(QStringLiteral("Select StyleCode From TMfrManufacture Where BillCode=?"), {mfrBillCode}).toString();
    Edit_StyleCode->setText(style);
    Edit_StyleName->setText(db.scalar(QStringLiteral("Select StyleName From TStyle Where StyleCode=?"), {style}).toString());
    Edit_CustomerName->setText(db.scalar(QStringLiteral("Select U.CompanyName From TMfrManufacture M Join TCustomer U"
                                                        " On U.CompanyCode = M.CompanyCode Where M.BillCode = ?"),
                                         {mfrBillCode})
                                   .toString());
    // the list takes its code first, so that the carton lines can be keyed to it
    if (CurrentCode.isEmpty())
        takeTypedCode();
    loadStyle(style);
}

void TPackingForm::loadStyle(const QString &styleCode)
{
    // The same style twice in a row does nothing, so picking the same production order again adds
    // no lines.
    if (styleCode == m_loadedStyle)
        return;
    m_loadedStyle = styleCode;
    db::Database &db = TDM::connection();
    // The size columns follow the style even when no lines can be added.
    applySizeColumns(DBGridD, db, styleCode);
    // Lines are added only with a style, a current code, an open line set and an unapproved list.
    if (styleCode.isEmpty() || CurrentCode.isEmpty() || !ClientDataSetD->isOpen() || isCheckedBill())
        return;
    QSet<QString> held;
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r)
        held.insert(ClientDataSetD->valueAt(r, kColorCode).toString());
    // TStyleColor's ItemOrder sets the order of the new lines. A colour already on any line is
    // skipped, and adding each new colour to held also stops a colour listed twice from being
    // added twice.
    const QStringList colours =
        firstColumn(db, QStringLiteral("Select ColorCode From TStyleColor Where StyleCode=? Order By ItemOrder"), {styleCode});
    for (const QString &c : colours) {
        if (held.contains(c))
            continue;
        held.insert(c);
        insertLine();
        ClientDataSetD->setValue(kColorCode, c);
        ClientDataSetD->post();
    }
    ClientDataSetD->first();
}

void TPackingForm::insertLine()
{
    if (CurrentCode.isEmpty() || isCheckedBill())
        return;
    // On a new list the line set is first opened for the current code, so lines can be added
    // before anything is saved.
    if (!ClientDataSetD->isOpen()) {
        ClientDataSetD->open(TDM::connection(), QStringLiteral("Select * From TPackingD Where BillCode=?"), {CurrentCode});
        ClientDataSetD->setUpdateTable(QStringLiteral("TPackingD"), {QStringLiteral("ItemCode")});
        DBGridD->setModel(DataSourceD);
    }
    // ItemOrder is the row count plus one: with 3 lines, the new one gets 4. ItemCode is a serial
    // number from GetSerial. The new row is left for the caller to fill and post.
    const int held = ClientDataSetD->rowCount();
    ClientDataSetD->append();
    ClientDataSetD->setValue(QStringLiteral("ItemCode"), GetSerial(QStringLiteral("TPackingDItemCode")));
    ClientDataSetD->setValue(QStringLiteral("BillCode"), CurrentCode);
    ClientDataSetD->setValue(QStringLiteral("ItemOrder"), held + 1);
}

void TPackingForm::lineChanged(int row)
{
    db::DataSet &d = *ClientDataSetD;
    // Only the current row is handled, because the values are read and set on the current record.
    if (row < 0 || row >= d.rowCount() || row != d.recNo())
        return;
    // cartonSpec builds the size text from length, width and height.
    const QString spec = cartonSpec(d.value(QStringLiteral("BoxLength")), d.value(QStringLiteral("BoxWidth")),
                                    d.value(QStringLiteral("BoxHeight")));
    // set only when it differs: the change comes back through this signal
    if (d.value(QStringLiteral("Spec")).toString() != spec)
        d.setValue(QStringLiteral("Spec"), spec);
}

void TPackingForm::SaveRecord()
{
    // An approved list is refused before anything else. The line being edited is then posted, and
    // takeTypedCode must leave a non-empty code.
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再修改！"));
        return;
    }
    ClientDataSetD->checkBrowseMode();
    if (!takeTypedCode() || CurrentCode.isEmpty())
        return;
    // lines begun before the code was final belong to the list shown
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
        if (ClientDataSetD->valueAt(r, QStringLiteral("BillCode")).toString() != CurrentCode) {
            ClientDataSetD->moveTo(r);
            ClientDataSetD->edit();
            ClientDataSetD->setValue(QStringLiteral("BillCode"), CurrentCode);
            ClientDataSetD->post();
        }
    }
    // header first, then the carton lines, in one transaction
    TBaseBillDBForm::SaveRecord();
}

void TPackingForm::deletePacking()
{
    // The Delete right is checked first, then a stored bill, then an unapproved one, and only then
    // does it ask. A no leaves everything as it was.
    RequireRight(this, Right::Delete, QStringLiteral("删除"));
    if (!isStoredBill()) {
        ShowInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    // The header and its TPackingD rows are removed for this code while it is still unapproved.
    deleteUnapprovedBill(TDM::connection(), TableName, QStringLiteral("Checked"), {QStringLiteral("TPackingD")}, CurrentCode);
    // After the header list is reopened, an empty list starts a new bill. Otherwise the window
    // shows the record the reopened list is on.
    reopenHeader(QVariant());
    if (QueryH->isEmpty())
        newBill();
    else
        LocateRecord(QueryH->value(KeyField).toString());
}

Report TPackingForm::report()
{
    db::Database &db = TDM::connection();
    db::DataSet h;
    h.open(db,
           QStringLiteral("Select h.*, s.StyleName, U.CompanyName From TPackingH h Left Join TStyle s On s.StyleCode = h.StyleCode"
                          " Left Join TMfrManufacture M On M.BillCode = h.MfrBillCode Left Join TCustomer U On U.CompanyCode = M.CompanyCode"
                          " Where h.BillCode=?"),
           {CurrentCode});
    Report r;
    r.title = windowTitle();
    // The page is landscape to fit the size columns.
    r.orientation = QPageLayout::Landscape;
    const QStringList run = readSizeRun(db, h.value(kStyleCode).toString());
    // Only the sizes the style's size run shows become columns, so the report has fewer columns
    // than the grid when the run is short.
    const QStringList sizes = shownSizeFields(run);
    r.columns = {col("箱号从", 0.6), col("箱号到", 0.6), col("规格", 1.4), col("颜色", 1)};
    QString select = QStringLiteral("Select d.BeginBoxNo, d.EndBoxNo, d.Spec, c.ColorName");
    QStringList fields{QStringLiteral("BeginBoxNo"), QStringLiteral("EndBoxNo"), QStringLiteral("Spec"), QStringLiteral("ColorName")};
    fields << sizes << QStringLiteral("EstimateWeight") << QStringLiteral("TrueWeight");
    // Each size column's caption is a size name from the run. The number after the first four
    // characters of the field name, less one, is the index: a field with 3 there takes run entry
    // 2, and an index past the end gives an empty caption.
    for (const QString &f : sizes) {
        ReportColumn c = col("", 0.5, 0, true);
        c.caption = run.value(f.mid(4).toInt() - 1);
        r.columns << c;
        select += QStringLiteral(", d.") + f;
    }
    // Both weights carry totals, gross with one decimal and net with none.
    r.columns << col("毛重", 0.6, 1, true) << col("净重", 0.6, 0, true);
    // The select is built column by column alongside the report columns, so the field list given
    // to ReportRows matches them one for one.
    select += QStringLiteral(", d.EstimateWeight, d.TrueWeight From TPackingD d Left Join TColor c On c.ColorCode = d.ColorCode"
                             " Where d.BillCode=? Order By d.ItemOrder");
    db::DataSet d;
    d.open(db, select, {CurrentCode});
    r.addSection({{QStringLiteral("单号"), CurrentCode},
                  {QStringLiteral("日期"), h.value(QStringLiteral("BillDate")).toDate().toString(Qt::ISODate)},
                  {QStringLiteral("生产单号"), h.value(QStringLiteral("MfrBillCode")).toString()},
                  {QStringLiteral("客户"), h.value(QStringLiteral("CompanyName")).toString()},
                  {QStringLiteral("款式"), h.value(kStyleCode).toString() + QLatin1Char(' ') + h.value(QStringLiteral("StyleName")).toString()},
                  {QStringLiteral("装箱数量"), h.value(QStringLiteral("BoxQty")).toString()},
                  {QStringLiteral("箱唛"), h.value(QStringLiteral("BoxLabel")).toString()},
                  {QStringLiteral("交货日期"), h.value(QStringLiteral("DeliveryDate")).toDate().toString(Qt::ISODate)},
                  {QStringLiteral("交货地址"), h.value(QStringLiteral("DeliveryAddress")).toString()}})
        .rows = ReportRows(d, fields);
    return r;
}

} // namespace qorvan::sales
