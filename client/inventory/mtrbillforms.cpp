/*
 * Implements one material-bill window shared by several bill kinds; the BillKind passed in chooses
 * the tables, header boxes, line columns, unit conversion, pricing and approval. buildHeader and
 * setUpLines lay out the widgets from Kind. InitDataSets binds them to header fields through
 * Fields, while ShowRecord and StoreRecord move the employee and refund type by hand. Editing a
 * line's material fills its units and rates from TMaterial. For converting kinds, editing the
 * quantity, rate or waste recalculates the converted quantity. Saving checks required boxes and
 * lines, then saveBill runs with a guard against a bill approved elsewhere. Receipt and
 * purchase-order windows can pull lines from open purchase-order lines or from the MRP sums.
 */
#include "mtrbillforms.h"
#include "billposting.h"
#include "currentuser.h"
#include "db/dataset.h"
#include "db/saveunit.h"
#include "dm.h"
#include "fieldbinder.h"
#include "lookupmodel.h"
#include "messages.h"
#include "namedcontrols.h"
#include "notifyingmodel.h"
#include "rights.h"
#include "seldialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace qorvan::inventory {

namespace {

const QString kMaterialCode = QStringLiteral("MaterialCode");
// The material columns used both for the line lookups and for readMaterial.
const QString kMaterialSql =
    QStringLiteral("Select MaterialCode,MaterialName,MaterialSpec,PackUnit,MaterialUnit,UnitRate,WasteRate From TMaterial");
// The refund types. A bill stores the position of its choice plus one.
const QStringList kRefundTypes{QStringLiteral("退款冲减应付款"), QStringLiteral("供应商退现款")};

// field() reads Latin-1 table and field names; caption() reads UTF-8 screen texts.
QString field(const char *s) { return QString::fromLatin1(s); }
QString caption(const char *s) { return QString::fromUtf8(s); }
// "供 应 商" → "供应商", as messages name a box
QString plain(const char *s) { return caption(s).remove(QLatin1Char(' ')); }

// The material's own columns, read once per window.
struct MaterialRow {
    QString name, spec, packUnit, unit;
    // An unknown material leaves empty units, a rate of 1 and a waste rate of 0.
    double unitRate = 1, wasteRate = 0;
};

MaterialRow readMaterial(const QString &code)
{
    // A new query runs on every call.
    db::DataSet m;
    m.open(TDM::connection(), kMaterialSql + QStringLiteral(" Where MaterialCode=?"), {code});
    if (m.isEmpty())
        return {};
    return {m.value(QStringLiteral("MaterialName")).toString(), m.value(QStringLiteral("MaterialSpec")).toString(),
            m.value(QStringLiteral("PackUnit")).toString(), m.value(QStringLiteral("MaterialUnit")).toString(),
            m.value(QStringLiteral("UnitRate")).toDouble(), m.value(QStringLiteral("WasteRate")).toDouble()};
}

} // namespace

TMtrBillForm::TMtrBillForm(const BillKind &kind, QWidget *parent) : TBaseMasterDetailDBForm(parent), Kind(kind)
{
    setObjectName(field(kind.formClass));
    setWindowTitle(caption(kind.caption));
    // grid lines whose material columns are looked up, and whose edits of the
    // material and of the conversion's numbers are passed on
    auto *lines = new NotifyingLookupModel(ClientDataSetD, this);
    lines->setObjectName(QStringLiteral("DataSourceD"));
    // Field names are compared without regard to case. A new material refills the line's units.
    // For converting kinds, a changed before-quantity, rate or waste recalculates the
    // after-quantity.
    lines->changed = [this](int row, const QString &f) {
        RunGuarded([&] {
            if (f.compare(kMaterialCode, Qt::CaseInsensitive) == 0)
                setMaterial(row, ClientDataSetD->valueAt(row, kMaterialCode).toString());
            else if (Kind.convert && QStringList{QStringLiteral("MaterialQtyBefore"), QStringLiteral("UnitRate"),
                                                 QStringLiteral("WasteRate")}.contains(f, Qt::CaseInsensitive))
                recompute(row);
        });
    };
    Lines = lines;
    DataSourceD = Lines;
    // The amount column is added to the dataset only. It is worked out from quantity and price and
    // never stored.
    if (Kind.priced)
        ClientDataSetD->addField(QStringLiteral("MaterialAmount"), QMetaType::Double);
    buildHeader();
    buildInfo();

    PopupMenu = new QMenu(this);
    // Only receipts (taking purchase-order lines) and purchase orders (taking MRP lines) get the
    // popup menu.
    if (QLatin1String(Kind.formClass) == QLatin1String("TMtrPurchaseReceiveForm"))
        N1 = PopupMenu->addAction(QStringLiteral("选择采购单"));
    else if (QLatin1String(Kind.formClass) == QLatin1String("TMtrPurchaseOrderForm"))
        N1 = PopupMenu->addAction(QStringLiteral("选择需求单"));
    if (N1) {
        N1->setObjectName(QStringLiteral("N1"));
        connect(N1, &QAction::triggered, this, [this] { RunGuarded([this] { takeLinesCommand(); }); });
        DBGridH->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGridH->view(), &QWidget::customContextMenuRequested, this,
                [this](const QPoint &p) { PopupMenu->popup(DBGridH->view()->viewport()->mapToGlobal(p)); });
    }
    // Save goes to this class's save(), which checks the boxes and lines before saveBill.
    disconnect(Action_Save, &QAction::triggered, this, nullptr);
    connect(Action_Save, &QAction::triggered, this, [this] { RunGuarded([this] { save(); }); });
    // An unsaved bill has nothing to report on yet.
    for (QAction *a : {Action_Preview, Action_Print})
        connect(a, &QAction::triggered, this, [this] {
            RunGuarded([this] {
                if (!isStoredBill())
                    ShowInfo(QStringLiteral("请先保存单据！"));
                else
                    PreviewReport(report(), this);
            });
        });
    // lines are added and removed from the tool bar as well as the grid's keys
    ToolBar->insertAction(Action_Prior, Action_InsertLine);
    ToolBar->insertAction(Action_Prior, Action_DeleteLine);
}

void TMtrBillForm::buildHeader()
{
    auto *g = new QGridLayout(PanelH);
    g->setContentsMargins(6, 6, 6, 4);
    Edit_BillCode = NamedLineEdit("Edit_BillCode", PanelH);
    SpeedButton_SelBill = NamedPickButton("SpeedButton_SelBill", PanelH);
    DateTimePicker_BillDate = new TDateEdit(PanelH);
    DateTimePicker_BillDate->setObjectName(QStringLiteral("DateTimePicker_BillDate"));
    ComboBox_EmployeeCode = new QComboBox(PanelH);
    ComboBox_EmployeeCode->setObjectName(QStringLiteral("ComboBox_EmployeeCode"));
    ComboBox_EmployeeCode->setEditable(true);
    ComboBox_EmployeeCode->setInsertPolicy(QComboBox::NoInsert);
    Edit_Remark = NamedLineEdit("Edit_Remark", PanelH);
    connect(SpeedButton_SelBill, &QToolButton::clicked, this, [this] { RunGuarded([this] { pickBill(); }); });

    // label and box pairs, three to a row
    int slot = 0;
    // slot counts label-and-box cells, three per row; each cell takes two grid columns, so a box
    // of span 2 covers three. For example, at slot 2 a span-2 box does not fit (2 + 2 > 3), so
    // slot jumps to 3: row 1, label in column 0, box across columns 1 to 3. slot then ends at 5.
    auto place = [&](const QString &label, QWidget *box, int span = 1) {
        if (slot % 3 + span > 3)
            slot += 3 - slot % 3;   // a wide box starts the next row
        const int row = slot / 3, col = (slot % 3) * 2;
        auto *l = new QLabel(label, PanelH);
        // "Edit_BillCode_Box" → "Label_BillCode": screen texts go by this name
        l->setObjectName(QStringLiteral("Label_") + box->objectName().section(QLatin1Char('_'), 1, 1));
        g->addWidget(l, row, col);
        g->addWidget(box, row, col + 1, 1, span * 2 - 1);
        slot += span;
    };
    // Puts the edit and its pick button in one widget named after the edit plus "_Box".
    // SetCheckedState later enables the bill code's wrapper through parentWidget().
    auto withButton = [this](QLineEdit *edit, QToolButton *button) {
        auto *w = new QWidget(PanelH);
        w->setObjectName(edit->objectName() + QStringLiteral("_Box"));
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        edit->setParent(w);
        button->setParent(w);
        h->addWidget(edit, 1);
        h->addWidget(button);
        return w;
    };
    // The bill code always comes first and the date second; the kind's boxes follow in Kind.boxes
    // order.
    place(QStringLiteral("单    号"), withButton(Edit_BillCode, SpeedButton_SelBill));
    place(caption(Kind.dateCaption), DateTimePicker_BillDate);
    QList<QCheckBox *> ticks;
    for (const HeaderBox &b : Kind.boxes) {
        // An entry without a field gets no box.
        if (!b.field)
            continue;
        const QString name = field(b.field);
        QWidget *box = nullptr;
        switch (b.box) {
        case Box::Supplier: {
            auto *code = NamedLineEdit("Edit_CompanyCode", PanelH);
            auto *pick = NamedPickButton("SpeedButton_SelSupplier", PanelH);
            Edit_CompanyName = NamedLineEdit("Edit_CompanyName", PanelH);
            Edit_CompanyName->setReadOnly(true);
            connect(pick, &QToolButton::clicked, this, [this, code] {
                RunGuarded([this, code] {
                    QString c, n;
                    if (SelectSupplier(c, n)) {
                        code->setText(c);
                        Edit_CompanyName->setText(n);
                    }
                });
            });
            // Leaving the code box looks up the supplier's name for the code as typed.
            connect(code, &QLineEdit::editingFinished, this, [this, code] {
                RunGuarded([this, code] {
                    Edit_CompanyName->setText(TDM::connection()
                                                  .scalar(QStringLiteral("Select CompanyName From TSupplier Where CompanyCode=?"),
                                                          {code->text().trimmed()})
                                                  .toString());
                });
            });
            // Boxes maps each field name to its widget; InitDataSets, boxText, save and the record
            // methods all find boxes through it.
            Boxes.insert(name, code);
            // code, pick button and the supplier's name in one box across two columns
            QWidget *w = withButton(code, pick);
            Edit_CompanyName->setParent(w);
            static_cast<QHBoxLayout *>(w->layout())->addWidget(Edit_CompanyName, 3);
            place(caption(b.caption), w, 2);
            continue;
        }
        case Box::MfrBill: {
            auto *code = NamedLineEdit("Edit_MfrBillCode", PanelH);
            auto *pick = NamedPickButton("SpeedButton_SelManufacture", PanelH);
            // A picked production order is only written into the box; nothing else is loaded.
            connect(pick, &QToolButton::clicked, this, [code] {
                RunGuarded([code] {
                    QString c = code->text();
                    if (SelectManufacture(c))
                        code->setText(c);
                });
            });
            Boxes.insert(name, code);
            place(caption(b.caption), withButton(code, pick));
            continue;
        }
        case Box::WareHouse:
        case Box::WorkClass:
        case Box::Refund: {
            auto *list = new QComboBox(PanelH);
            list->setObjectName(QStringLiteral("ComboBox_") + name);
            box = list;
            break;
        }
        case Box::Date: {
            auto *d = new TDateEdit(PanelH);
            d->setObjectName(QStringLiteral("DateTimePicker_") + name);
            box = d;
            break;
        }
        // Check boxes are not placed in the grid; they go into one row of flags below it.
        case Box::Flag:
        case Box::Stop: {
            auto *c = new QCheckBox(caption(b.caption), PanelH);
            c->setObjectName(QStringLiteral("CheckBox_") + name);
            Boxes.insert(name, c);
            ticks << c;
            continue;
        }
        case Box::Text:
            // The edit is renamed after the field straight away.
            box = NamedLineEdit("Edit_", PanelH);
            box->setObjectName(QStringLiteral("Edit_") + name);
            break;
        }
        Boxes.insert(name, box);
        place(caption(b.caption), box);
    }
    place(QStringLiteral("业务员"), ComboBox_EmployeeCode);
    // The remark fills the rest of its row: at slot 4 it spans 2 cells, and at slot 6 a whole row
    // of 3.
    place(QStringLiteral("备    注"), Edit_Remark, 3 - slot % 3);
    if (!ticks.isEmpty()) {
        auto *w = new QWidget(PanelH);
        w->setObjectName(QStringLiteral("Panel_Flags"));
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        for (QCheckBox *c : ticks)
            h->addWidget(c);
        h->addStretch();
        // The flags row starts at grid column 1, under the first box column, and spans the
        // remaining five columns.
        g->addWidget(w, slot / 3 + 1, 1, 1, 5);
    }
    // Only the box columns stretch; the label columns keep their width.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
}

void TMtrBillForm::buildInfo()
{
    auto *h = new QHBoxLayout(PanelInfo);
    h->setContentsMargins(6, 2, 6, 2);
    CheckBox_Checked = new QCheckBox(QStringLiteral("审核"), PanelInfo);
    CheckBox_Checked->setObjectName(QStringLiteral("CheckBox_Checked"));
    // The approval tick only shows the stored state; the user cannot toggle it.
    CheckBox_Checked->setEnabled(false);
    const std::pair<const char *, QLineEdit **> info[] = {
        {"制单", &Edit_Creater}, {"审核人", &Edit_Checker}, {"审核日期", &Edit_CheckDate}};
    const char *names[] = {"Edit_Creater", "Edit_Checker", "Edit_CheckDate"};
    // names runs parallel to info, giving each read-only box its object name.
    for (int i = 0; i < 3; ++i) {
        *info[i].second = NamedLineEdit(names[i], PanelInfo);
        (*info[i].second)->setReadOnly(true);
        h->addWidget(new QLabel(caption(info[i].first), PanelInfo));
        h->addWidget(*info[i].second);
        if (i == 0)
            h->addWidget(CheckBox_Checked);
    }
    h->addStretch();
}

void TMtrBillForm::InitDataSets()
{
    // The base setup runs first; the header and detail tables come from Kind.
    TBaseMasterDetailDBForm::InitDataSets();
    TableName = field(Kind.headerTable);
    KeyField = QStringLiteral("BillCode");
    DetailTable = field(Kind.detailTable);
    BindKeyEdit(Edit_BillCode);
    Fields.text(Edit_BillCode, KeyField);
    Fields.date(DateTimePicker_BillDate, QStringLiteral("BillDate"));
    Fields.text(Edit_Remark, QStringLiteral("Remark"));
    db::Database &conn = TDM::connection();
    for (const HeaderBox &b : Kind.boxes) {
        if (!b.field)
            continue;
        const QString name = field(b.field);
        QWidget *w = Boxes.value(name);
        switch (b.box) {
        case Box::Supplier:
        case Box::MfrBill:
        case Box::Text:
            Fields.text(static_cast<QLineEdit *>(w), name);
            break;
        case Box::WareHouse:
            FillCodeNameList(static_cast<QComboBox *>(w), QStringLiteral("TWareHouse"), QStringLiteral("WareHouseCode"), Where(),
                             QStringLiteral("WareHouseName"));
            Fields.code(static_cast<QComboBox *>(w), name);
            break;
        case Box::WorkClass:
            FillCodeNameList(static_cast<QComboBox *>(w), QStringLiteral("TWorkClass"), QStringLiteral("WorkClassCode"), Where(),
                             QStringLiteral("WorkClassName"));
            Fields.code(static_cast<QComboBox *>(w), name);
            break;
        case Box::Refund:
            static_cast<QComboBox *>(w)->addItems(kRefundTypes);
            // The refund list is filled but not bound.
            break;   // stored as its position + 1 by ShowRecord / StoreRecord
        case Box::Date:
            Fields.date(static_cast<TDateEdit *>(w), name);
            break;
        case Box::Flag:
        case Box::Stop:
            Fields.check(static_cast<QCheckBox *>(w), name);
            break;
        }
    }
    // Text boxes are limited to the widths of their columns in the header table.
    Fields.limitWidths(conn, TableName);
    LimitToColumn(ComboBox_EmployeeCode->lineEdit(), conn, TableName, QStringLiteral("EmployeeCode"));
    // The employee list offers the codes already used in this kind of bill.
    FillDistinctValues(ComboBox_EmployeeCode, TableName, QStringLiteral("EmployeeCode"));
    setUpLines();
}

void TMtrBillForm::setUpLines()
{
    db::Database &conn = TDM::connection();
    QList<db::ColumnDef> cols{Column("MaterialCode", "物料编号", 90), Column("MaterialName", "物料名称", 110, true),
                              Column("MaterialSpec", "物料规格", 110, true), Column("ColorCode", "色号", 50),
                              Column("ColorName", "颜色", 70)};
    // Footer sums. MaterialCode is counted rather than summed (see setCountField below).
    QStringList sums{kMaterialCode};
    // Converting kinds show the quantity before and after conversion with rate and waste. The
    // others show one unit and quantity, plus price and amount when priced.
    if (Kind.convert) {
        cols << Column("UnitBefore", "单位|转换前", 85, true) << Column("MaterialQtyBefore", "转换前数量", 80)
             << Column("UnitAfter", "单位|转换后", 85, true) << Column("UnitRate", "转换系数", 70)
             << Column("WasteRate", "损耗率", 60) << Column("MaterialQtyAfter", "转换后数量", 80, true);
        sums << QStringLiteral("MaterialQtyBefore") << QStringLiteral("MaterialQtyAfter");
    } else {
        cols << Column("Unit", "单位", 50, true) << Column("MaterialQty", "数量", 80);
        sums << QStringLiteral("MaterialQty");
        if (Kind.priced) {
            cols << Column("MaterialPrice", "单价", 70) << Column("MaterialAmount", "金额", 90, true);
            // Only the amount is fixed to two decimals.
            cols.last().decimals = 2;
            sums << QStringLiteral("MaterialAmount");
        }
    }
    Lines->setColumns(cols);
    const QList<Choice> names = readChoices(conn, kMaterialSql, kMaterialCode, QStringLiteral("MaterialName"));
    const QList<Choice> specs = readChoices(conn, kMaterialSql, kMaterialCode, QStringLiteral("MaterialSpec"));
    Lines->addLookup(QStringLiteral("MaterialName"), kMaterialCode, names);
    Lines->addLookup(QStringLiteral("MaterialSpec"), kMaterialCode, specs);
    Lines->addLookup(QStringLiteral("ColorName"), QStringLiteral("ColorCode"),
                     readChoices(conn, QStringLiteral("Select ColorCode,ColorName,ColorValue From TColor"),
                                 QStringLiteral("ColorCode"), QStringLiteral("ColorName"), QStringLiteral("ColorValue")));
    DBGridH->setCountField(kMaterialCode);   // the number of lines
    DBGridH->setSumFields(sums);
    auto *material = new EllipsisDelegate(DBGridH->view());
    DBGridH->view()->setItemDelegateForColumn(Lines->columnOfField(kMaterialCode), material);
    connect(material, &EllipsisDelegate::buttonClicked, this, [this] { RunGuarded([this] { pickMaterial(); }); });
    // Each unit column present gets a button that switches the line between the material's own
    // unit and its pack unit. Columns missing from this kind give -1 and are skipped.
    for (const char *unitField : {"Unit", "UnitBefore", "UnitAfter"}) {
        const int c = Lines->columnOfField(field(unitField));
        if (c < 0)
            continue;
        auto *unit = new EllipsisDelegate(DBGridH->view());
        DBGridH->view()->setItemDelegateForColumn(c, unit);
        connect(unit, &EllipsisDelegate::buttonClicked, this, [this](const QModelIndex &i) {
            RunGuarded([this, i] { switchUnit(i.row()); });
        });
    }
    // 金额 is worked out from the line, never stored
    if (Kind.priced) {
        // Runs on every post of a line, so the amount follows quantity and price; for example, 3
        // at 2.5 gives 7.5.
        ClientDataSetD->beforePost = [](db::DataSet &d) {
            d.setValue(QStringLiteral("MaterialAmount"),
                       d.value(QStringLiteral("MaterialQty")).toDouble() * d.value(QStringLiteral("MaterialPrice")).toDouble());
        };
    }
}

void TMtrBillForm::afterLocate(const QString &code)
{
    TBaseMasterDetailDBForm::afterLocate(code);
    // Loaded lines carry no amount, so it is worked out for each row.
    if (Kind.priced) {
        for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
            ClientDataSetD->moveTo(r);
            ClientDataSetD->setValue(QStringLiteral("MaterialAmount"),
                                     ClientDataSetD->value(QStringLiteral("MaterialQty")).toDouble()
                                         * ClientDataSetD->value(QStringLiteral("MaterialPrice")).toDouble());
            ClientDataSetD->post();
        }
        // Merging the change log stops these computed amounts from counting as pending edits.
        ClientDataSetD->mergeChangeLog();
        // The computation moved the current row; it goes back to the first line.
        ClientDataSetD->first();
    }
}

QString TMtrBillForm::boxText(const QString &name) const
{
    // Edits give their trimmed text, a combo box gives its text only when something is chosen, and
    // any other widget gives an empty string.
    QWidget *w = Boxes.value(name);
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text().trimmed();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentIndex() < 0 ? QString() : c->currentText();
    return {};
}

void TMtrBillForm::ClearRecord(bool empty)
{
    TBaseMasterDetailDBForm::ClearRecord(empty);
    // A cleared bill starts dated today, with no employee, supplier name, refund type or approval
    // details.
    DateTimePicker_BillDate->setDate(QDate::currentDate());
    ComboBox_EmployeeCode->setCurrentText(QString());
    if (Edit_CompanyName)
        Edit_CompanyName->clear();
    if (auto *d = qobject_cast<TDateEdit *>(Boxes.value(QStringLiteral("DeliveryDate"))))
        d->setDate(QDate::currentDate());
    if (auto *r = qobject_cast<QComboBox *>(Boxes.value(QStringLiteral("RefundmentType"))))
        r->setCurrentIndex(-1);
    for (QLineEdit *e : {Edit_Creater, Edit_Checker, Edit_CheckDate})
        e->clear();
    CheckBox_Checked->setChecked(false);
}

void TMtrBillForm::ShowRecord()
{
    TBaseMasterDetailDBForm::ShowRecord();
    ComboBox_EmployeeCode->setCurrentText(QueryH->value(QStringLiteral("EmployeeCode")).toString());
    if (Edit_CompanyName)
        Edit_CompanyName->setText(TDM::connection()
                                      .scalar(QStringLiteral("Select CompanyName From TSupplier Where CompanyCode=?"),
                                              {QueryH->value(QStringLiteral("CompanyCode")).toString()})
                                      .toString());
    if (auto *r = qobject_cast<QComboBox *>(Boxes.value(QStringLiteral("RefundmentType"))))
        r->setCurrentIndex(QueryH->value(QStringLiteral("RefundmentType")).toString().trimmed().toInt() - 1);
    Edit_Creater->setText(QueryH->value(QStringLiteral("Creater")).toString());
    Edit_Checker->setText(QueryH->value(QStringLiteral("Checker")).toString());
    Edit_CheckDate->setText(QueryH->value(QStringLiteral("CheckDate")).toDate().toString(Qt::ISODate));
    CheckBox_Checked->setChecked(QueryH->value(QStringLiteral("Checked")).toInt() != 0);
}

void TMtrBillForm::StoreRecord()
{
    TBaseMasterDetailDBForm::StoreRecord();
    QueryH->setValue(QStringLiteral("EmployeeCode"), ComboBox_EmployeeCode->currentText().trimmed());
    if (auto *r = qobject_cast<QComboBox *>(Boxes.value(QStringLiteral("RefundmentType"))))
        QueryH->setValue(QStringLiteral("RefundmentType"), QString::number(r->currentIndex() + 1));
}

bool TMtrBillForm::save()
{
    // An approved bill can only change its stop flag; nothing else of it is saved.
    if (isCheckedBill()) {
        saveStop();
        return true;
    }
    for (const HeaderBox &b : Kind.boxes) {
        // Required boxes are checked in Kind order; the first empty one is named in the message
        // and focused.
        if (b.field && b.required && boxText(field(b.field)).isEmpty()) {
            ShowInfo(plain(b.caption) + QStringLiteral("不可以为空！"));
            if (QWidget *w = Boxes.value(field(b.field)))
                w->setFocus();
            return false;
        }
    }
    // Posts a line still being edited, so the checks below see its values.
    ClientDataSetD->checkBrowseMode();
    for (int r = 0; r < ClientDataSetD->rowCount(); ++r) {
        if (ClientDataSetD->valueAt(r, kMaterialCode).toString().trimmed().isEmpty()) {
            // Lines are numbered from 1 in the messages.
            ShowInfo(QStringLiteral("第 %1 行的物料编号不可以为空！").arg(r + 1));
            return false;
        }
        // The rate must be positive for every line, converting or not.
        if (ClientDataSetD->valueAt(r, QStringLiteral("UnitRate")).toDouble() <= 0) {
            ShowInfo(QStringLiteral("第 %1 行的单位换算率必须大于零！").arg(r + 1));
            return false;
        }
    }
    return saveBill();
}

void TMtrBillForm::SaveDetails(db::SaveUnit &unit)
{
    // another client may have approved the bill since it was shown: its
    // lines are then what was posted and stay as they are. The no-op update
    // also holds the row until the save commits.
    unit.add([this] {
        // Exactly one row must match; any other count stops the save.
        if (TDM::connection().exec(QStringLiteral("Update %1 Set Checked=Checked Where BillCode=? And Checked=0").arg(TableName),
                                   {CurrentCode})
            != 1)
            throw db::DbError(QStringLiteral("单据已经审核，不能再修改！"));
    });
    TBaseMasterDetailDBForm::SaveDetails(unit);
}

void TMtrBillForm::saveStop()
{
    // an approved order can still be stopped; nothing else of it changes
    auto *stop = qobject_cast<QCheckBox *>(Boxes.value(QStringLiteral("Stopped")));
    if (!stop)
        return;
    const bool on = stop->isChecked();
    // Clearing the stop also clears the stopper and the stop date.
    TDM::connection().exec(QStringLiteral("Update %1 Set Stopped=?, Stopper=?, StopDate=? Where BillCode=?").arg(TableName),
                           {on ? 1 : 0, on ? CurrentUser().UserCode : QString(), on ? QVariant(QDate::currentDate()) : QVariant(),
                            CurrentCode});
    const QString code = CurrentCode;
    // The header is read again before locating, so the new stop state is shown.
    reopenHeader(code);
    LocateRecord(code);
    ShowInfo(QStringLiteral("单据保存成功！"));
}

void TMtrBillForm::CheckBill()
{
    // an order is only marked; every other kind posts as well
    try {
        // Errors are only shown; the bill is reloaded whether approval succeeded or not.
        approveBill(TDM::connection(), Kind, CurrentCode, CurrentUser().UserCode);
    } catch (const PostingRefused &e) {
        ShowError(QStringLiteral("单据审核失败！\r错误信息是"), e.text());
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("单据审核失败！\r错误信息是"), e);
    }
    // shown as stored, approved or not
    const QString code = CurrentCode;
    reopenHeader(code);
    LocateRecord(code);
}

void TMtrBillForm::SetCheckedState(bool checked)
{
    // The base sets the general state first; the lines below override it for this window.
    TBaseMasterDetailDBForm::SetCheckedState(checked);
    if (Edit_CompanyName)
        Edit_CompanyName->setReadOnly(true);
    ComboBox_EmployeeCode->setEnabled(!checked);
    // the bill code box stays open, to step to another bill
    Edit_BillCode->parentWidget()->setEnabled(true);
    SpeedButton_SelBill->setEnabled(true);
    if (QWidget *flag = Boxes.value(QStringLiteral("Completed")))
        flag->setEnabled(false);
    if (QWidget *stop = Boxes.value(QStringLiteral("Stopped"))) {
        // an approved order can still be stopped and saved
        stop->parentWidget()->setEnabled(true);
        stop->setEnabled(true);
        Action_Save->setEnabled(true);
    }
    // Pick buttons, lists and dates in the header follow the approval state; only the bill pick
    // stays usable.
    for (QWidget *w : PanelH->findChildren<QToolButton *>())
        if (w != SpeedButton_SelBill)
            w->setEnabled(!checked);
    for (QWidget *w : PanelH->findChildren<QComboBox *>())
        w->setEnabled(!checked);
    for (auto *d : PanelH->findChildren<TDateEdit *>())
        d->setEnabled(!checked);
    // Taking lines into an approved bill is not offered.
    if (N1)
        N1->setEnabled(!checked);
    DisableRefusedActions(this);
}

void TMtrBillForm::pickBill()
{
    Edit_BillCode->setFocus();
    QString code = Edit_BillCode->text();
    // The kind's own pick dialog; a picked code is loaded as if typed, and an empty pick is
    // ignored.
    if (Kind.pick(code) && !code.isEmpty()) {
        Edit_BillCode->setText(code);
        keyEditExit();
    }
}

void TMtrBillForm::pickMaterial()
{
    // Lines can only be picked into a bill that has a code and is not approved.
    if (CurrentCode.isEmpty() || isCheckedBill())
        return;
    QString code = ClientDataSetD->isEmpty() ? QString() : ClientDataSetD->value(kMaterialCode).toString();
    const QString old = code;
    SelectMaterial(code);
    // With no lines, one is inserted to take the picked material.
    if (ClientDataSetD->isEmpty())
        insertLine();
    const int row = ClientDataSetD->recNo();
    // Applied when the material changed, or when the line has no Unit yet, so that a line never
    // filled gets its units.
    if (code != old || ClientDataSetD->value(QStringLiteral("Unit")).isNull()) {
        ClientDataSetD->edit();
        ClientDataSetD->setValue(kMaterialCode, code);
        ClientDataSetD->post();
        setMaterial(row, code);
    }
}

void TMtrBillForm::setMaterial(int row, const QString &code)
{
    // Moving to the row and posting are needed because the call can come from a grid edit while
    // the dataset sits on another row or in edit state.
    const MaterialRow m = readMaterial(code);
    ClientDataSetD->checkBrowseMode();
    ClientDataSetD->moveTo(row);
    ClientDataSetD->edit();
    // A converting line converts from the pack unit (type "1") to the material's own unit (type
    // "0"), with the material's rate and waste. A plain line counts in the own unit at rate 1.
    if (Kind.convert) {
        ClientDataSetD->setValue(QStringLiteral("UnitBefore"), m.packUnit);
        ClientDataSetD->setValue(QStringLiteral("UnitTypeBefore"), QStringLiteral("1"));
        ClientDataSetD->setValue(QStringLiteral("UnitAfter"), m.unit);
        ClientDataSetD->setValue(QStringLiteral("UnitTypeAfter"), QStringLiteral("0"));
        ClientDataSetD->setValue(QStringLiteral("UnitRate"), m.unitRate);
        ClientDataSetD->setValue(QStringLiteral("WasteRate"), m.wasteRate);
    } else {
        ClientDataSetD->setValue(QStringLiteral("Unit"), m.unit);
        ClientDataSetD->setValue(QStringLiteral("UnitType"), QStringLiteral("0"));
        ClientDataSetD->setValue(QStringLiteral("UnitRate"), 1);
    }
    ClientDataSetD->post();
    if (Kind.convert)
        recompute(row);
}

void TMtrBillForm::switchUnit(int row)
{
    // Nothing switches on an empty grid, an approved bill or a row of -1.
    if (ClientDataSetD->isEmpty() || isCheckedBill() || row < 0)
        return;
    ClientDataSetD->moveTo(row);
    const MaterialRow m = readMaterial(ClientDataSetD->value(kMaterialCode).toString());
    ClientDataSetD->edit();
    if (Kind.convert) {
        // A converting line swaps its before and after units and their types, and then
        // recalculates the after-quantity.
        const bool fromPacks = ClientDataSetD->value(QStringLiteral("UnitTypeBefore")).toString() == QLatin1String("1");
        ClientDataSetD->setValue(QStringLiteral("UnitBefore"), fromPacks ? m.unit : m.packUnit);
        ClientDataSetD->setValue(QStringLiteral("UnitTypeBefore"), fromPacks ? QStringLiteral("0") : QStringLiteral("1"));
        ClientDataSetD->setValue(QStringLiteral("UnitAfter"), fromPacks ? m.packUnit : m.unit);
        ClientDataSetD->setValue(QStringLiteral("UnitTypeAfter"), fromPacks ? QStringLiteral("1") : QStringLiteral("0"));
        ClientDataSetD->post();
        recompute(row);
        return;
    }
    // the quantity stays as typed: only the unit it is counted in changes
    const QString type = ClientDataSetD->value(QStringLiteral("UnitType")).toString();
    // Type "0" becomes the pack unit with the material's rate, and type "1" goes back to the own
    // unit at rate 1. Any other type is left unchanged, though the row is still posted.
    if (type == QLatin1String("0")) {
        ClientDataSetD->setValue(QStringLiteral("Unit"), m.packUnit);
        ClientDataSetD->setValue(QStringLiteral("UnitType"), QStringLiteral("1"));
        ClientDataSetD->setValue(QStringLiteral("UnitRate"), m.unitRate);
    } else if (type == QLatin1String("1")) {
        ClientDataSetD->setValue(QStringLiteral("Unit"), m.unit);
        ClientDataSetD->setValue(QStringLiteral("UnitType"), QStringLiteral("0"));
        ClientDataSetD->setValue(QStringLiteral("UnitRate"), 1);
    }
    ClientDataSetD->post();
}

void TMtrBillForm::recompute(int row)
{
    ClientDataSetD->moveTo(row);
    const double rate = ClientDataSetD->value(QStringLiteral("UnitRate")).toDouble();
    double after = 0;
    // A rate of zero is refused only when converting from the material's own unit (type "0").
    if (ClientDataSetD->value(QStringLiteral("UnitTypeBefore")).toString() == QLatin1String("0") && rate == 0.0) {
        ShowInfo(QStringLiteral("转换系数不能为零！"));
        return;
    }
    // When convertedQty reports failure, the after-quantity stays as it was.
    if (!convertedQty(ClientDataSetD->value(QStringLiteral("UnitTypeBefore")).toString(),
                      ClientDataSetD->value(QStringLiteral("MaterialQtyBefore")).toDouble(), rate,
                      ClientDataSetD->value(QStringLiteral("WasteRate")).toDouble(), after))
        return;
    ClientDataSetD->edit();
    ClientDataSetD->setValue(QStringLiteral("MaterialQtyAfter"), after);
    ClientDataSetD->post();
}

void TMtrBillForm::takeLinesCommand()
{
    // Lines are taken into the bill whose code is shown, so a code is needed first.
    if (Edit_BillCode->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请先输入单号！"));
        Edit_BillCode->setFocus();
        return;
    }
    QStringList codes;
    // Edit_CompanyName exists only for kinds with a supplier box. A receipt takes the open
    // purchase-order lines of its supplier, with the code trimmed and cut to 255 characters; other
    // kinds fall through to the MRP lines.
    if (Edit_CompanyName) {
        auto *supplier = static_cast<QLineEdit *>(Boxes.value(QStringLiteral("CompanyCode")));
        if (QLatin1String(Kind.formClass) == QLatin1String("TMtrPurchaseReceiveForm")) {
            if (supplier->text().trimmed().isEmpty()) {
                ShowInfo(QStringLiteral("请先输入供应商！"));
                supplier->setFocus();
                return;
            }
            if (!CurrentCode.isEmpty() && !isCheckedBill() && SelectPurchaseOrderLines(supplier->text().trimmed().left(255), codes))
                takeOrderLines(codes);
            return;
        }
    }
    // The MRP sums table is written when an MRP is approved, so there is nothing to choose from
    // before the first approval.
    if (!TDM::connection().hasTable(QStringLiteral("TMRPSumH"))) {
        ShowInfo(QStringLiteral("还没有物料需求计划！"));
        return;
    }
    if (!CurrentCode.isEmpty() && !isCheckedBill() && SelectMRPLines(codes))
        takeMrpLines(codes);
}

// Appends one line from field-and-value pairs. A trailing field without a value is ignored. Each
// line gets a new serial and the current bill code.
void TMtrBillForm::appendLine(const QVariantList &fieldsAndValues)
{
    ClientDataSetD->append();
    ClientDataSetD->setValue(DetailItemField, GetSerial(DetailItemField));
    ClientDataSetD->setValue(DetailKeyField, CurrentCode);
    for (int i = 0; i + 1 < fieldsAndValues.size(); i += 2)
        ClientDataSetD->setValue(fieldsAndValues[i].toString(), fieldsAndValues[i + 1]);
    ClientDataSetD->post();
}

void TMtrBillForm::takeOrderLines(const QStringList &orderItemCodes)
{
    for (const ReceiptLine &l : openOrderLines(TDM::connection(), orderItemCodes))
        appendLine({QStringLiteral("POItemCode"), l.poItemCode, kMaterialCode, l.materialCode, QStringLiteral("ColorCode"),
                    l.colorCode, QStringLiteral("Unit"), l.unit, QStringLiteral("UnitType"), l.unitType,
                    QStringLiteral("UnitRate"), l.unitRate, QStringLiteral("MaterialQty"), l.qty,
                    QStringLiteral("MaterialPrice"), l.price});
}

// Item codes no longer in VMRPSum are skipped. The quantity is what is still to order, never below
// zero: a net requirement of 120 with 50 ordered gives 70, and with 130 ordered gives 0. The line
// uses the material's own unit at rate 1 and price 0.
void TMtrBillForm::takeMrpLines(const QStringList &mrpItemCodes)
{
    for (const QString &code : mrpItemCodes) {
        db::DataSet m;
        m.open(TDM::connection(), QStringLiteral("Select * From VMRPSum Where ItemCode=?"), {code});
        if (m.isEmpty())
            continue;
        const double net = m.value(QStringLiteral("NetRequirement")).toDouble();
        const double ordered = m.value(QStringLiteral("OrderQty")).toDouble();
        const QString material = m.value(kMaterialCode).toString();
        appendLine({QStringLiteral("ROItemCode"), code, kMaterialCode, material, QStringLiteral("ColorCode"),
                    m.value(QStringLiteral("MaterialColorCode")), QStringLiteral("Unit"), readMaterial(material).unit,
                    QStringLiteral("UnitType"), QStringLiteral("0"), QStringLiteral("UnitRate"), 1,
                    QStringLiteral("MaterialQty"), ordered < net ? net - ordered : 0.0, QStringLiteral("MaterialPrice"), 0});
    }
}

Report TMtrBillForm::report()
{
    return BillReport(TDM::connection(), Kind, CurrentCode);
}

} // namespace qorvan::inventory
