/*
 * Runs the sales order form: a header row in TSaleOrderH, style lines in TSaleOrderD, and three
 * child sets (quantities per colour and size, size requirements, patterns) tied to a line through
 * DetailItemCode. afterLocate opens every detail set for the order being shown. Cursor moves and
 * edits on the lines set call syncLine, which filters the child sets to the current line, loads
 * that line's memos, and lays out the style's size run, adding any missing style colours. Before
 * the base save, SaveDetails restamps each detail row with the current bill code. Once approved,
 * the order is locked against changes until it is reloaded.
 */
#include "saleorders.h"
#include "accounts.h"
#include "db/query.h"
#include "db/saveunit.h"
#include "db/values.h"
#include "currentuser.h"
#include "dm.h"
#include "messages.h"
#include "namedcontrols.h"
#include "pictures.h"
#include "sizecolumns.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qorvan::sales {

namespace {

// This class name is the key MayUse checks in mayChange, so every rights check on this form goes
// through it.
const QString kFormClass = QStringLiteral("TSaleOrderForm");
const QString kBillCode = QStringLiteral("BillCode");
const QString kItemCode = QStringLiteral("ItemCode");
const QString kItemOrder = QStringLiteral("ItemOrder");
const QString kDetailItemCode = QStringLiteral("DetailItemCode");
const QString kStyleCode = QStringLiteral("StyleCode");
const QString kColorCode = QStringLiteral("ColorCode");
const QString kSumBySize = QStringLiteral("SumBySize");
const QString kStyleAmount = QStringLiteral("StyleAmount");

// The notes of a line: its memo field and page caption.
const std::pair<const char *, const char *> kLineMemos[] = {
    {"FactureDesc", "&5 制作说明"}, {"PackageDesc", "&6 包装说明"}, {"AssistantMaterial", "&7 辅料"},
    {"CustomerRequire", "&8 客人要求"}, {"Remark", "&9 备注"}};

// Adds size positions 1 through kSizeCount; for example, 10 in size 1 and 5 in size 3 gives 15,
// returned as a qint64 to match the LongLong column declared for it.
QVariant sumOfSizes(const db::DataSet &ds)
{
    // every size position counts, shown or not: the total is what is stored
    qint64 sum = 0;
    for (int i = 1; i <= kSizeCount; ++i)
        sum += ds.value(sizeField(i)).toLongLong();
    return sum;
}

// Qty times price as doubles; for example, 12 at 3.5 gives 42. A null quantity or price converts
// to 0, so the amount is then 0.
QVariant amountOf(const db::DataSet &ds)
{
    return ds.value(QStringLiteral("StyleQty")).toDouble() * ds.value(QStringLiteral("StylePrice")).toDouble();
}

// A column worked out from the row: kept in step on every post, and filled
// for the rows as loaded without leaving anything to write.
void calculated(db::DataSet *ds, const QString &field, QMetaType::Type type, QVariant (*calc)(const db::DataSet &))
{
    // The hook is assigned rather than added, so a set can carry only one calculated column this
    // way.
    ds->addField(field, type);
    // Each post runs the hook first, so the stored value always reflects the row's other fields at
    // the moment of posting.
    ds->beforePost = [field, calc](db::DataSet &d) { d.setValue(field, calc(d)); };
}

// Walking the rows moves the cursor, so the set is put back on its first row at the end. Each post
// here also runs the beforePost hook, which writes the same value again.
void calculateLoaded(db::DataSet &ds, const QString &field, QVariant (*calc)(const db::DataSet &))
{
    for (int r = 0; r < ds.rowCount(); ++r) {
        ds.moveTo(r);
        ds.setValue(field, calc(ds));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
}

// Doubles any embedded single quotes and wraps the text in quotes; for example, O'Neil becomes
// 'O''Neil', ready for a filter expression.
QString quoted(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

// -------------------------------------------------------------- TSaleOrderForm

TSaleOrderForm::TSaleOrderForm(QWidget *parent) : TBaseBillDBForm(parent)
{
    setWindowTitle(QStringLiteral("销售订单"));
    // Each set is parented to the form, so the sets are deleted along with it.
    auto dataSet = [this](const char *name) {
        auto *ds = new db::DataSet(this);
        ds->setObjectName(QString::fromLatin1(name));
        return ds;
    };
    ClientDataSetD = dataSet("ClientDataSetD");
    ClientDataSetCSQty = dataSet("ClientDataSetCSQty");
    ClientDataSetSizeRequire = dataSet("ClientDataSetSizeRequire");
    ClientDataSetPattern = dataSet("ClientDataSetPattern");
    calculated(ClientDataSetD, kStyleAmount, QMetaType::Double, amountOf);
    calculated(ClientDataSetCSQty, kSumBySize, QMetaType::LongLong, sumOfSizes);
    // saved after the header, lines before the rows that point to them
    for (db::DataSet *ds : {ClientDataSetD, ClientDataSetCSQty, ClientDataSetSizeRequire, ClientDataSetPattern})
        addDetailSet(ds);

    (new QVBoxLayout(PanelH))->addWidget(buildHeader());
    PanelH->layout()->setContentsMargins(4, 4, 4, 0);
    auto *info = new QHBoxLayout(PanelInfo);
    info->setContentsMargins(4, 2, 4, 2);
    info->addWidget(buildInfo());
    auto *body = new QVBoxLayout(PanelD);
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(buildBody());

    // Moving to another line, editing a line (such as changing its style) and reopening the set
    // all lead to syncLine. Its m_syncing guard stops the signals its own work raises from running
    // it again.
    connect(ClientDataSetD, &db::DataSet::currentChanged, this, [this] { RunGuarded([this] { syncLine(); }); });
    connect(ClientDataSetD, &db::DataSet::rowChanged, this, [this] { RunGuarded([this] { syncLine(); }); });
    connect(ClientDataSetD, &db::DataSet::reset, this, [this] { RunGuarded([this] { syncLine(); }); });

    // Drops the connections from triggered to this form, so the delete action reaches deleteOrder
    // and its checks.
    disconnect(Action_Delete, &QAction::triggered, this, nullptr);
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deleteOrder(); }); });
}

QWidget *TSaleOrderForm::buildHeader()
{
    // The header widgets are created on PanelH. The holder returned below takes the grid and is
    // what the constructor adds to PanelH's layout.
    QWidget *w = PanelH;
    auto *g = new QGridLayout;
    g->setContentsMargins(0, 0, 0, 0);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", w);
    SpeedButton_SelSaleOrderH = NamedPickButton("SpeedButton_SelSaleOrderH", w);
    DateTimePicker_BillDate = new TDateEdit(w);
    DateTimePicker_BillDate->setObjectName(QStringLiteral("DateTimePicker_BillDate"));
    Edit_CompanyCode = NamedLineEdit("Edit_CompanyCode", w);
    SpeedButton_SelCustomer = NamedPickButton("SpeedButton_SelCustomer", w);
    Edit_CompanyName = NamedLineEdit("Edit_CompanyName", w);
    Edit_CompanyName->setReadOnly(true);
    ComboBox_State = new QComboBox(w);
    ComboBox_State->setObjectName(QStringLiteral("ComboBox_State"));
    ComboBox_State->setEditable(true);
    ComboBox_State->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_SettleMode = new QComboBox(w);
    ComboBox_SettleMode->setObjectName(QStringLiteral("ComboBox_SettleMode"));
    ComboBox_DeliveryType = new QComboBox(w);
    ComboBox_DeliveryType->setObjectName(QStringLiteral("ComboBox_DeliveryType"));
    Edit_DeliveryAddress = NamedLineEdit("Edit_DeliveryAddress", w);

    // The field takes the spare width and the button keeps its natural size.
    auto pair = [w](QWidget *a, QWidget *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(a, 1);
        h->addWidget(b);
        Q_UNUSED(w);
        return h;
    };
    g->addWidget(NamedLabel("Label_BillCode", QStringLiteral("单    号"), w), 0, 0);
    g->addLayout(pair(Edit_BillCode, SpeedButton_SelSaleOrderH), 0, 1);
    g->addWidget(NamedLabel("Label_BillDate", QStringLiteral("日    期"), w), 0, 2);
    g->addWidget(DateTimePicker_BillDate, 0, 3);
    g->addWidget(NamedLabel("Label_State", QStringLiteral("订单状态"), w), 0, 4);
    g->addWidget(ComboBox_State, 0, 5);
    g->addWidget(NamedLabel("Label_Company", QStringLiteral("客    户"), w), 1, 0);
    g->addLayout(pair(Edit_CompanyCode, SpeedButton_SelCustomer), 1, 1);
    g->addWidget(Edit_CompanyName, 1, 2, 1, 2);
    g->addWidget(NamedLabel("Label_SettleMode", QStringLiteral("结算方式"), w), 1, 4);
    g->addWidget(ComboBox_SettleMode, 1, 5);
    g->addWidget(NamedLabel("Label_DeliveryAddress", QStringLiteral("交货地址"), w), 2, 0);
    g->addWidget(Edit_DeliveryAddress, 2, 1, 1, 3);
    g->addWidget(NamedLabel("Label_DeliveryType", QStringLiteral("运输方式"), w), 2, 4);
    g->addWidget(ComboBox_DeliveryType, 2, 5);
    // Only the field columns stretch, so the labels keep their width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);

    connect(SpeedButton_SelCustomer, &QToolButton::clicked, this, [this] { RunGuarded([this] { pickCustomer(); }); });
    connect(SpeedButton_SelSaleOrderH, &QToolButton::clicked, this, [this] { RunGuarded([this] { pickOrder(); }); });
    // The customer name is looked up in TCustomer each time editing of the code finishes, so it
    // follows whatever was typed.
    connect(Edit_CompanyCode, &QLineEdit::editingFinished, this, [this] {
        RunGuarded([this] {
            Edit_CompanyName->setText(TDM::connection()
                                          .scalar(QStringLiteral("Select CompanyName From TCustomer Where CompanyCode=?"),
                                                  {Edit_CompanyCode->text().trimmed()})
                                          .toString());
        });
    });
    auto *holder = new QWidget(w);
    holder->setLayout(g);
    return holder;
}

QWidget *TSaleOrderForm::buildInfo()
{
    auto *w = new QWidget(PanelInfo);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    Edit_Creater = NamedLineEdit("Edit_Creater", w);
    Edit_Checker = NamedLineEdit("Edit_Checker", w);
    Edit_CheckDate = NamedLineEdit("Edit_CheckDate", w);
    for (QLineEdit *e : {Edit_Creater, Edit_Checker, Edit_CheckDate})
        e->setReadOnly(true);
    // The box only displays approval; ShowRecord sets it from the Checked column, and the user
    // cannot toggle it.
    CheckBox_Checked = new QCheckBox(QStringLiteral("审核"), w);
    CheckBox_Checked->setObjectName(QStringLiteral("CheckBox_Checked"));
    CheckBox_Checked->setEnabled(false);
    h->addWidget(NamedLabel("Label_Creater", QStringLiteral("制单"), w));
    h->addWidget(Edit_Creater);
    h->addWidget(CheckBox_Checked);
    h->addWidget(NamedLabel("Label_Checker", QStringLiteral("审核人"), w));
    h->addWidget(Edit_Checker);
    h->addWidget(NamedLabel("Label_CheckDate", QStringLiteral("审核日期"), w));
    h->addWidget(Edit_CheckDate);
    h->addStretch();
    return w;
}

// Common setup for the three child panels of a line: rows are ordered by ItemOrder and cannot be
// moved up or down.
TDetailGridPanel *TSaleOrderForm::linePanel(db::DataSet *ds, const char *role, QWidget *page)
{
    auto *p = new TDetailGridPanel(ds, QString::fromLatin1(role), QString(), page);
    p->setOrderField(kItemOrder);
    p->BitBtn_Up->hide();
    p->BitBtn_Down->hide();
    // rows belong to a line: none before the order has a code and a line
    disconnect(p->BitBtn_Insert, &QPushButton::clicked, nullptr, nullptr);
    connect(p->BitBtn_Insert, &QPushButton::clicked, this, [this, p] {
        RunGuarded([this, p] {
            // If there is no code or no line, or the order is approved, this throws before addRow
            // runs.
            requireLine();
            p->addRow();
        });
    });
    // With role "CSQty" the group is TSaleOrderCSQtyItemCode, so each child table takes its
    // ItemCode values from its own serial.
    const QString group = QStringLiteral("TSaleOrder%1ItemCode").arg(QString::fromLatin1(role));
    p->onNewRow([this, group](db::DataSet &d) {
        // ItemOrder takes the set's row count at the moment the row is created. The bill code and
        // the current line's ItemCode are stamped on too; filterToLine selects rows by that line
        // code.
        d.setValue(kItemOrder, d.rowCount());
        d.setValue(kBillCode, CurrentCode);
        d.setValue(kDetailItemCode, currentLine());
        d.setValue(kItemCode, GetSerial(group));
    });
    return p;
}

QWidget *TSaleOrderForm::buildBody()
{
    PageControl = new QTabWidget(PanelD);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    TabSheet_Style = new QWidget(PageControl);
    TabSheet_Style->setObjectName(QStringLiteral("TabSheet_Style"));
    auto *split = new QSplitter(Qt::Vertical, TabSheet_Style);
    (new QVBoxLayout(TabSheet_Style))->addWidget(split);

    // The lines grid. Its insert and delete are replaced below so that both go through the
    // approval and bill code checks, and so that deleting a line also takes its child rows.
    Panel_D = new TDetailGridPanel(ClientDataSetD, QStringLiteral("D"), QStringLiteral("款式"), split);
    DBGridD = Panel_D->Grid;
    DBGridD->setObjectName(QStringLiteral("DBGridD"));
    disconnect(Panel_D->BitBtn_Insert, &QPushButton::clicked, nullptr, nullptr);
    disconnect(Panel_D->BitBtn_Delete, &QPushButton::clicked, nullptr, nullptr);
    connect(Panel_D->BitBtn_Insert, &QPushButton::clicked, this, [this] { RunGuarded([this] { addLine(); }); });
    connect(Panel_D->BitBtn_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { deleteLine(); }); });
    Panel_D->onNewRow([this](db::DataSet &d) {
        d.setValue(kBillCode, CurrentCode);
        // A new line starts at an exchange rate of 1.
        d.setValue(QStringLiteral("CurrencyExchangeRate"), 1);
        d.setValue(kItemCode, GetSerial(QStringLiteral("TSaleOrderDItemCode")));
    });
    split->addWidget(Panel_D);

    PageControl_Line = new QTabWidget(split);
    PageControl_Line->setObjectName(QStringLiteral("PageControl_Line"));
    split->addWidget(PageControl_Line);
    // The splitter gives the lines grid and the line pages a 2:3 share of the height.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);

    auto page = [this](const char *name, const QString &caption) {
        auto *w = new QWidget(PageControl_Line);
        w->setObjectName(QString::fromLatin1(name));
        PageControl_Line->addTab(w, caption);
        return w;
    };
    TabSheet_CSQty = page("TabSheet_CSQty", QStringLiteral("&1 明细数量"));
    Panel_CSQty = linePanel(ClientDataSetCSQty, "CSQty", TabSheet_CSQty);
    (new QVBoxLayout(TabSheet_CSQty))->addWidget(Panel_CSQty);
    DBGridCSQty = Panel_CSQty->Grid;
    DBGridCSQty->setObjectName(QStringLiteral("DBGridCSQty"));

    TabSheet_SizeRequire = page("TabSheet_SizeRequire", QStringLiteral("&2 尺寸要求"));
    Panel_SizeRequire = linePanel(ClientDataSetSizeRequire, "SizeRequire", TabSheet_SizeRequire);
    (new QVBoxLayout(TabSheet_SizeRequire))->addWidget(Panel_SizeRequire);
    DBGridSizeRequire = Panel_SizeRequire->Grid;
    DBGridSizeRequire->setObjectName(QStringLiteral("DBGridSizeRequire"));

    TabSheet_Pattern = page("TabSheet_Pattern", QStringLiteral("&3 图样"));
    Panel_Pattern = linePanel(ClientDataSetPattern, "Pattern", TabSheet_Pattern);
    DBGridPattern = Panel_Pattern->Grid;
    DBGridPattern->setObjectName(QStringLiteral("DBGridPattern"));
    // The picture panel works on the same pattern set as the pattern grid beside it, so it follows
    // the selected pattern row.
    Panel_Picture = new TPicturePanel(ClientDataSetPattern, QStringLiteral("Pattern"), TabSheet_Pattern);
    Panel_Picture->Button_Import->setText(QStringLiteral("导入图片..."));
    Panel_Picture->Button_SaveAs->setText(QStringLiteral("图片另存为..."));
    // a picture needs its line, like any row of the line
    disconnect(Panel_Picture->Button_Import, &QPushButton::clicked, nullptr, nullptr);
    connect(Panel_Picture->Button_Import, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            requireLine();
            const QString path = QFileDialog::getOpenFileName(
                this, QStringLiteral("导入图片..."), QString(),
                QStringLiteral("All (*.bmp *.gif *.jpg *.jpeg);;JPEG (*.jpg *.jpeg);;位图 (*.bmp);;GIF (*.gif)"));
            if (!path.isEmpty() && !Panel_Picture->importFile(path))
                ShowInfo(QStringLiteral("无法读取图片文件：%1").arg(path));
        });
    });
    auto *patternLayout = new QHBoxLayout(TabSheet_Pattern);
    patternLayout->addWidget(Panel_Pattern, 2);
    patternLayout->addWidget(Panel_Picture, 3);

    TabSheet_Shipping = page("TabSheet_Shipping", QStringLiteral("&4 船期计划"));
    // One tab per kLineMemos entry. Memos are appended in table order, so Memo_Line[i] and
    // kLineMemos[i] always refer to the same field; showLineMemos and storeLineMemo rely on that.
    for (int i = 0; i < int(std::size(kLineMemos)); ++i) {
        QWidget *w = page(QStringLiteral("TabSheet_%1").arg(QString::fromLatin1(kLineMemos[i].first)).toLatin1().constData(),
                          QString::fromUtf8(kLineMemos[i].second));
        auto *memo = new QPlainTextEdit(w);
        memo->setObjectName(QStringLiteral("Memo_") + QString::fromLatin1(kLineMemos[i].first));
        (new QVBoxLayout(w))->addWidget(memo);
        Memo_Line << memo;
        // textChanged also fires when the text is set from code, which is why showLineMemos raises
        // m_syncing while it fills the memos.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, i] { RunGuarded([this, i] { storeLineMemo(i); }); });
    }

    // The header's Content memo sits on its own top-level tab, apart from the per-line pages.
    TabSheet_Content = new QWidget(PageControl);
    TabSheet_Content->setObjectName(QStringLiteral("TabSheet_Content"));
    Memo_Content = new QPlainTextEdit(TabSheet_Content);
    Memo_Content->setObjectName(QStringLiteral("Memo_Content"));
    (new QVBoxLayout(TabSheet_Content))->addWidget(Memo_Content);
    PageControl->addTab(TabSheet_Style, QStringLiteral("款式列表"));
    PageControl->addTab(TabSheet_Content, QStringLiteral("合同条款及附加说明"));
    return PageControl;
}

void TSaleOrderForm::InitDataSets()
{
    // The base runs first; the header table, key and field bindings are set after it.
    TBaseBillDBForm::InitDataSets();
    TableName = QStringLiteral("TSaleOrderH");
    KeyField = kBillCode;
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, kBillCode);
    Fields.date(DateTimePicker_BillDate, QStringLiteral("BillDate"));
    Fields.text(Edit_CompanyCode, QStringLiteral("CompanyCode"));
    Fields.code(ComboBox_SettleMode, QStringLiteral("SettleModeCode"));
    Fields.code(ComboBox_DeliveryType, QStringLiteral("DeliveryTypeCode"));
    Fields.text(Edit_DeliveryAddress, QStringLiteral("DeliveryAddress"));
    Fields.memo(Memo_Content, QStringLiteral("Content"));
    db::Database &conn = TDM::connection();
    // Input widths come from the TSaleOrderH column sizes.
    Fields.limitWidths(conn, TableName);
    // State is free text, limited to the column's width. Its drop-down offers the distinct values
    // already stored.
    LimitToColumn(ComboBox_State->lineEdit(), conn, TableName, QStringLiteral("State"));
    FillDistinctValues(ComboBox_State, TableName, QStringLiteral("State"));
    FillCodeNameList(ComboBox_SettleMode, QStringLiteral("TSettleMode"), QStringLiteral("SettleModeCode"), Where(),
                     QStringLiteral("SettleModeName"));
    FillCodeNameList(ComboBox_DeliveryType, QStringLiteral("TDeliveryType"), QStringLiteral("DeliveryTypeCode"), Where(),
                     QStringLiteral("DeliveryTypeName"));

    LookupModel *lines = Panel_D->Model;
    lines->setColumns({Column("StyleCode", "款号", 100), Column("Unit", "单位", 50, true), Column("StyleQty", "数量", 70),
                       Column("StylePrice", "单价", 70), Column("StyleAmount", "金额", 90, true),
                       Column("CurrencyCode", "货币编号", 70), Column("CurrencyName", "货币名称", 80),
                       Column("CurrencyExchangeRate", "汇率", 60), Column("DeliveryDate", "货期", 100)});
    // Unit is looked up from the line's StyleCode and CurrencyName from its CurrencyCode, both
    // read once here.
    lines->addLookup(QStringLiteral("Unit"), kStyleCode,
                     readChoices(conn, QStringLiteral("Select StyleCode,Unit From TStyle"), kStyleCode, QStringLiteral("Unit")));
    lines->addLookup(QStringLiteral("CurrencyName"), QStringLiteral("CurrencyCode"),
                     readChoices(conn, QStringLiteral("Select CurrencyCode,CurrencyName From TCurrency"),
                                 QStringLiteral("CurrencyCode"), QStringLiteral("CurrencyName")));
    // The grid footer totals quantity and amount.
    DBGridD->setSumFields({QStringLiteral("StyleQty"), kStyleAmount});
    // The ellipsis button on the StyleCode column opens the style picker for the current line.
    auto *ellipsis = new EllipsisDelegate(DBGridD->view());
    DBGridD->view()->setItemDelegateForColumn(lines->columnOfField(kStyleCode), ellipsis);
    connect(ellipsis, &EllipsisDelegate::buttonClicked, this, [this] { RunGuarded([this] { pickLineStyle(); }); });

    QList<db::ColumnDef> cs{Column("ItemOrder", "序号", 40, true), Column("ColorCode", "色号", 70), Column("ColorName", "颜色", 80)};
    // Quantity rows: sequence, colour, every size position, then the row total.
    cs << SizeColumnDefs() << Column("SumBySize", "小计", 60, true);
    Panel_CSQty->Model->setColumns(cs);
    Panel_CSQty->Model->addLookup(QStringLiteral("ColorName"), kColorCode,
                                  readChoices(conn, QStringLiteral("Select * from TColor"), kColorCode,
                                              QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    QStringList sums;
    for (int i = 1; i <= kSizeCount; ++i)
        sums << sizeField(i);
    // The footer sums every size position and SumBySize.
    DBGridCSQty->setSumFields(sums << kSumBySize);

    QList<db::ColumnDef> sr{Column("ItemOrder", "序号", 40, true), Column("PartName", "部位名称", 100)};
    Panel_SizeRequire->Model->setColumns(sr << SizeColumnDefs());
    Panel_Pattern->Model->setColumns({Column("ItemOrder", "序号", 40, true), Column("PatternName", "图样名称", 140)});
    // Both size grids start with a blank size run; loadLineStyle applies the real one once a line
    // with a style is current.
    for (TDBGrid *g : {DBGridCSQty, DBGridSizeRequire})
        applySizeColumns(g, QStringList(kSizeCount, QString()));
    PageControl->setCurrentIndex(0);
    PageControl_Line->setCurrentIndex(0);
}

void TSaleOrderForm::ClearRecord(bool empty)
{
    TBaseBillDBForm::ClearRecord(empty);
    // A cleared order defaults to today's date, with no state, customer name, creator or approval.
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    ComboBox_State->setCurrentText(QString());
    Edit_CompanyName->clear();
    for (QLineEdit *e : {Edit_Creater, Edit_Checker, Edit_CheckDate})
        e->clear();
    CheckBox_Checked->setChecked(false);
}

void TSaleOrderForm::ShowRecord()
{
    TBaseBillDBForm::ShowRecord();
    ComboBox_State->setCurrentText(QueryH->value(QStringLiteral("State")).toString());
    Edit_CompanyName->setText(TDM::connection()
                                  .scalar(QStringLiteral("Select CompanyName From TCustomer Where CompanyCode=?"),
                                          {QueryH->value(QStringLiteral("CompanyCode")).toString()})
                                  .toString());
    Edit_Creater->setText(QueryH->value(QStringLiteral("Creater")).toString());
    Edit_Checker->setText(QueryH->value(QStringLiteral("Checker")).toString());
    const QVariant checkDate = QueryH->value(QStringLiteral("CheckDate"));
    // A null CheckDate shows as empty; otherwise the date is shown in ISO yyyy-MM-dd form.
    Edit_CheckDate->setText(checkDate.isNull() ? QString() : checkDate.toDate().toString(Qt::ISODate));
    CheckBox_Checked->setChecked(QueryH->value(QStringLiteral("Checked")).toInt() != 0);
}

void TSaleOrderForm::StoreRecord()
{
    // a mistyped customer would leave the order nobody's
    const QString customer = Edit_CompanyCode->text().trimmed();
    // An empty customer code passes. A non-empty one must exist in TCustomer, and the error is
    // thrown before the base writes any fields.
    if (!customer.isEmpty()
        && TDM::connection().scalar(QStringLiteral("Select Count(*) From TCustomer Where CompanyCode=?"), {customer}).toInt() == 0)
        throw db::DbError(QStringLiteral("客户编号“%1”不存在！").arg(customer));
    TBaseBillDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("State"), ComboBox_State->currentText().trimmed());
    // no settlement mode or delivery type chosen: NULL, not a code
    for (const char *f : {"SettleModeCode", "DeliveryTypeCode"}) {
        const QString field = QString::fromLatin1(f);
        if (QueryH->value(field).toString().isEmpty())
            QueryH->setValue(field, QVariant(QMetaType::fromType<QString>()));
    }
}

bool TSaleOrderForm::mayChange(Right right) const
{
    // If the user lacks the right, the refusal is shown here, so callers only need to return.
    if (MayUse(kFormClass, right))
        return true;
    ShowInfo(RefusedText(windowTitle()));
    return false;
}

void TSaleOrderForm::SaveRecord()
{
    // The checks run in this order: approved, then empty code, then the right to add (new order)
    // or alter (stored order).
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再修改！"));
        return;
    }
    if (Edit_BillCode->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("单号不能为空！"));
        Edit_BillCode->setFocus();
        return;
    }
    if (!mayChange(isStoredBill() ? Right::Alter : Right::AddNew))
        return;
    TBaseBillDBForm::SaveRecord();
}

void TSaleOrderForm::SaveDetails(db::SaveUnit &unit)
{
    // every row belongs to the order saved, whatever code it was begun under
    bool refilter = false;
    for (db::DataSet *ds : detailSets()) {
        if (!ds->isOpen())
            continue;
        ds->checkBrowseMode();
        if (!ds->filterText().isEmpty()) {
            ds->setFilter(QString());
            refilter = true;
        }
        for (int r = 0; r < ds->rowCount(); ++r) {
            if (ds->valueAt(r, kBillCode).toString() != CurrentCode) {
                ds->moveTo(r);
                ds->setValue(kBillCode, CurrentCode);
                ds->post();
            }
        }
    }
    // The filter goes back to the line that was current, so the grids show the same rows after the
    // save.
    if (refilter)
        filterToLine(m_line);
    TBaseBillDBForm::SaveDetails(unit);
}

void TSaleOrderForm::afterLocate(const QString &code)
{
    // m_fresh makes syncLine refilter and reload the memos even when the new line code equals the
    // old one; this happens, for example, when two orders both have no lines and the code is empty
    // for each.
    m_fresh = true;
    m_style.clear();
    // All detail sets are closed before any reopen, so nothing from the previous order remains
    // while the new one loads.
    for (db::DataSet *ds : detailSets())
        ds->close();
    db::Database &conn = TDM::connection();
    // only the order shown; the lines last, so that their rows are there to filter
    const std::pair<db::DataSet *, const char *> sets[] = {
        {ClientDataSetCSQty, "TSaleOrderCSQty"}, {ClientDataSetSizeRequire, "TSaleOrderSizeRequire"},
        {ClientDataSetPattern, "TSaleOrderPattern"}};
    for (const auto &[ds, table] : sets) {
        ds->open(conn, QStringLiteral("Select * From %1 Where BillCode=? Order By ItemOrder").arg(QString::fromLatin1(table)), {code});
        ds->setUpdateTable(QString::fromLatin1(table), {kItemCode});
        ds->setFilter(QString());   // a reload keeps the last order's line filter
    }
    // SumBySize is filled before the lines set opens, so the totals are already there when
    // syncLine runs.
    calculateLoaded(*ClientDataSetCSQty, kSumBySize, sumOfSizes);
    ClientDataSetD->open(conn, QStringLiteral("Select * From TSaleOrderD Where BillCode=? Order By ItemCode"), {code});
    ClientDataSetD->setUpdateTable(QStringLiteral("TSaleOrderD"), {kItemCode});
    calculateLoaded(*ClientDataSetD, kStyleAmount, amountOf);
    // Called explicitly so that the filter, memos and size run are set even if opening the lines
    // raised no signal.
    syncLine();
}

// An empty result means "no line"; every line-dependent action tests this.
QString TSaleOrderForm::currentLine() const
{
    const db::DataSet &d = *ClientDataSetD;
    return d.isOpen() && !d.isEmpty() ? d.value(kItemCode).toString() : QString();
}

void TSaleOrderForm::requireLine() const
{
    // Approval is tested first, so an approved order reports that before a missing code or line.
    if (isCheckedBill())
        throw db::DbError(QStringLiteral("单据已经审核，不能再修改！"));
    if (CurrentCode.isEmpty())
        throw db::DbError(QStringLiteral("请先输入单号！"));
    if (currentLine().isEmpty())
        throw db::DbError(QStringLiteral("请先增加款式！"));
}

void TSaleOrderForm::syncLine()
{
    if (m_syncing || !ClientDataSetD->isOpen())
        return;
    m_syncing = true;
    // Clears the flag on every exit from the function, including when an exception is thrown.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_syncing};
    const QString line = currentLine();
    const QString style = line.isEmpty() ? QString() : ClientDataSetD->value(kStyleCode).toString();
    // A style change on the same line (such as one picked via the ellipsis) only reloads the size
    // run and colours. The filter and memos change only when the line itself changes.
    const bool lineChanged = m_fresh || line != m_line;
    if (lineChanged) {
        m_fresh = false;
        m_line = line;
        filterToLine(line);
        showLineMemos();
    }
    if (lineChanged || style != m_style)
        loadLineStyle();
}

void TSaleOrderForm::filterToLine(const QString &line)
{
    // For example, DetailItemCode='57'. With no line the filter is DetailItemCode='', which
    // matches only rows with an empty line code.
    const QString filter = kDetailItemCode + QLatin1Char('=') + quoted(line);
    for (db::DataSet *ds : {ClientDataSetCSQty, ClientDataSetSizeRequire, ClientDataSetPattern})
        if (ds->isOpen())
            ds->setFilter(filter);
}

void TSaleOrderForm::loadLineStyle()
{
    const QString line = currentLine();
    m_style = line.isEmpty() ? QString() : ClientDataSetD->value(kStyleCode).toString();
    db::Database &conn = TDM::connection();
    // Without a style, every size position gets an empty name.
    const QStringList run = m_style.isEmpty() ? QStringList(kSizeCount, QString()) : readSizeRun(conn, m_style);
    applySizeColumns(DBGridCSQty, run);
    applySizeColumns(DBGridSizeRequire, run);
    db::DataSet &cs = *ClientDataSetCSQty;
    // Colours are added only for an order with a code and a style that is not yet approved.
    if (!m_style.isEmpty() && !CurrentCode.isEmpty() && cs.isOpen() && !isCheckedBill()) {
        QSet<QString> held;
        for (int r = 0; r < cs.rowCount(); ++r)
            held.insert(cs.valueAt(r, kColorCode).toString());
        // read first: each new row takes a serial number on the same connection
        QStringList colours;
        db::Query q(conn);
        q.exec(QStringLiteral("Select ColorCode From TStyleColor Where StyleCode=? Order By ItemOrder"), {m_style});
        while (q.next())
            colours << q.value(0).toString();
        q.close();
        for (const QString &colour : colours) {
            if (held.contains(colour))
                continue;
            // Marking the colour as held means a colour listed twice for the style still gets only
            // one row.
            held.insert(colour);
            cs.append();
            cs.setValue(kColorCode, colour);
            cs.post();
        }
        cs.first();
    }
    showFilledSizeColumns();
}

// Only unhides columns and never hides them. For example, if the style uses sizes 1–5 but a row
// holds 2 in size 7, column 7 is shown again.
void TSaleOrderForm::showFilledSizeColumns()
{
    // a quantity left in a position the style does not use stays in sight,
    // since the line's total counts it
    const db::DataSet &cs = *ClientDataSetCSQty;
    if (!cs.isOpen())
        return;
    for (int i = 1; i <= kSizeCount; ++i) {
        const int col = Panel_CSQty->Model->columnOfField(sizeField(i));
        if (col < 0 || !DBGridCSQty->view()->isColumnHidden(col))
            continue;
        for (int r = 0; r < cs.rowCount(); ++r) {
            if (cs.valueAt(r, sizeField(i)).toLongLong() != 0) {
                DBGridCSQty->view()->setColumnHidden(col, false);
                break;
            }
        }
    }
}

void TSaleOrderForm::showLineMemos()
{
    // The caller's flag is restored rather than cleared, because syncLine calls this with
    // m_syncing already set.
    const bool syncing = m_syncing;
    m_syncing = true;
    for (int i = 0; i < Memo_Line.size(); ++i) {
        const QString field = QString::fromLatin1(kLineMemos[i].first);
        Memo_Line[i]->setPlainText(currentLine().isEmpty() ? QString() : ClientDataSetD->value(field).toString());
    }
    m_syncing = syncing;
}

void TSaleOrderForm::storeLineMemo(int which)
{
    // Skipped while memos are being filled, when there is no line, or when the order is approved.
    if (m_syncing || currentLine().isEmpty() || isCheckedBill())
        return;
    const QString field = QString::fromLatin1(kLineMemos[which].first);
    const QString text = Memo_Line[which]->toPlainText();
    // An unchanged text is not posted. Any change is posted to the line at once, keystroke by
    // keystroke.
    if (ClientDataSetD->value(field).toString() == text)
        return;
    ClientDataSetD->setValue(field, text);
    ClientDataSetD->post();
}

void TSaleOrderForm::addLine()
{
    if (isCheckedBill())
        throw db::DbError(QStringLiteral("单据已经审核，不能再修改！"));
    if (CurrentCode.isEmpty())
        throw db::DbError(QStringLiteral("请先输入单号！"));
    // Unlike the child panels, adding a line needs only a bill code, not a current line.
    Panel_D->addRow();
}

void TSaleOrderForm::deleteLine()
{
    if (isCheckedBill())
        throw db::DbError(QStringLiteral("单据已经审核，不能再修改！"));
    if (currentLine().isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (!AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    // Running syncLine first ensures the child sets are filtered to this line, so the loop below
    // removes only its rows.
    syncLine();
    // the line's own rows go with it
    for (db::DataSet *ds : {ClientDataSetCSQty, ClientDataSetSizeRequire, ClientDataSetPattern})
        while (ds->isOpen() && !ds->isEmpty())
            ds->remove();
    // The line is removed after its child rows, while it is still current and its filter still
    // applies.
    ClientDataSetD->remove();
}

void TSaleOrderForm::setLineStyle(const QString &styleCode)
{
    if (currentLine().isEmpty() || isCheckedBill())
        return;
    // The new StyleCode differs from m_style, so the next syncLine reloads the size run and
    // colours for it.
    ClientDataSetD->setValue(kStyleCode, styleCode);
    ClientDataSetD->post();
}

void TSaleOrderForm::pickLineStyle()
{
    if (currentLine().isEmpty() || isCheckedBill())
        return;
    QString code, name;
    if (SelectStyle(code, name))
        setLineStyle(code);
}

void TSaleOrderForm::pickCustomer()
{
    if (isCheckedBill())
        return;
    QString code, name;
    if (SelectCustomer(code, name)) {
        // The name is set directly with the code, so no TCustomer lookup is needed.
        Edit_CompanyCode->setText(code);
        Edit_CompanyName->setText(name);
    }
}

void TSaleOrderForm::pickOrder()
{
    // Focus moves to the code field first; keyEditExit then loads the chosen code as though it had
    // been typed there.
    Edit_BillCode->setFocus();
    QString code;
    if (SelectSaleOrder(code)) {
        Edit_BillCode->setText(code);
        keyEditExit();
    }
}

void TSaleOrderForm::showOrder(const QString &billCode)
{
    initialize();
    // If the header is closed or does not hold the code, it is reopened for that code before being
    // located.
    if (!QueryH->isOpen() || !QueryH->locate(KeyField, billCode))
        reopenHeader(billCode);
    LocateRecord(billCode);
}

void TSaleOrderForm::deleteOrder()
{
    if (!isStoredBill()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    if (isCheckedBill()) {
        ShowInfo(QStringLiteral("单据已经审核，不能再删除！"));
        return;
    }
    if (!mayChange(Right::Delete) || !AskYesNo(QStringLiteral("你确定要删除数据吗？")))
        return;
    // every row of the order, so that a later order of the same code starts empty
    deleteUnapprovedBill(TDM::connection(), TableName, QStringLiteral("Checked"),
                         {QStringLiteral("TSaleOrderPattern"), QStringLiteral("TSaleOrderSizeRequire"), QStringLiteral("TSaleOrderCSQty"),
                          QStringLiteral("TSaleOrderD")},
                         CurrentCode);
    // After deletion the header is reopened without a code. An empty result starts a new order;
    // otherwise its first row is shown.
    reopenHeader(QVariant());
    if (QueryH->isEmpty())
        newBill();
    else
        LocateRecord(QueryH->value(KeyField).toString());
}

void TSaleOrderForm::CheckBill()
{
    if (!isStoredBill() || isCheckedBill() || !mayChange(Right::Check))
        return;
    // Approval is refused while any detail set holds unsaved changes.
    for (db::DataSet *ds : detailSets()) {
        if (ds->isOpen() && ds->hasChanges()) {
            ShowInfo(QStringLiteral("单据已经修改，请先保存再审核！"));
            return;
        }
    }
    const QString code = CurrentCode;
    // The Checked=0 condition means that an order already approved by someone else updates no row,
    // so n is 0 and the message shows.
    const int n = TDM::connection().exec(
        QStringLiteral("Update TSaleOrderH Set Checked=1, Checker=?, CheckDate=? Where BillCode=? And Checked=0"),
        {CurrentUser().UserCode, QDate::currentDate(), code});
    if (n == 0)
        ShowInfo(QStringLiteral("单据已经审核！"));
    // Reloading the header reapplies the approved state to the form through LocateRecord.
    reopenHeader(code);
    LocateRecord(code);
}

void TSaleOrderForm::SetCheckedState(bool checked)
{
    TBaseBillDBForm::SetCheckedState(checked);
    // Whatever the approval state, the company name stays read-only and the order picker stays
    // enabled, so other orders can still be opened.
    Edit_CompanyName->setReadOnly(true);
    SpeedButton_SelSaleOrderH->setEnabled(true);
    for (TDetailGridPanel *p : {Panel_D, Panel_CSQty, Panel_SizeRequire, Panel_Pattern})
        p->setReadOnly(checked);
    Panel_Picture->setReadOnly(checked);
    for (QPlainTextEdit *m : Memo_Line)
        m->setReadOnly(checked);
    Memo_Content->setReadOnly(checked);
}

} // namespace qorvan::sales
