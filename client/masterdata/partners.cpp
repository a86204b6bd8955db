/*
 * Customer and supplier windows built from one list form and one edit form, each driven by a
 * PartnerKind that supplies the table, the edit form class and the captions. The list form's
 * delete action first asks partnerUses for bill headers that still name the partner's CompanyCode.
 * With none, it deletes normally; otherwise it lists up to kListedBills of them and offers to set
 * Stopped instead. The edit form lays its edits out two label/edit pairs per row, binds each one
 * to a column of the kind's table in InitDataSets, and refuses to save a blank code.
 */
#include "partners.h"
#include "db/query.h"
#include "dm.h"
#include "messages.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace qorvan::masterdata {

namespace {

// Key column of both partner tables, and also the bill column that partnerUses matches on.
const QString kCompanyCode = QStringLiteral("CompanyCode");

// Bill headers that name a partner in CompanyCode, keyed by BillCode.
struct BillUse {
    const char *table;
    const char *caption;
};
// Only tables that exist and have both CompanyCode and BillCode are queried, so a bill type added
// to either array is checked by delete with no other change.
const BillUse kCustomerBills[] = {
    {"TSaleOrderH", "销售订单"}, {"TTemplate", "办单"}, {"TMfrManufacture", "生产制单"},
    {"TShipmentH", "销售出货单"}, {"TInvoiceH", "销售发票"},
};
const BillUse kSupplierBills[] = {
    {"TMtrPurchaseOrderH", "采购单"}, {"TMtrPurchaseReceiveH", "收料单"}, {"TMtrPurchaseReturnH", "退料单"},
};

// Bills named in a message at most; the rest are counted.
constexpr int kListedBills = 10;

} // namespace

// Function-local static, built once on first call. Its address is what partnerUses compares to
// tell customers from suppliers, so callers must pass this reference, not a copy of the struct.
const PartnerKind &customerKind()
{
    static const PartnerKind k{"TCustomer", "TCustomerEditForm", "客户资料", "客户", "客户编号", "客户名称",
                               "客户简称", "客户地址", "暂停使用", "客户"};
    return k;
}

// Same field order as customerKind. Any kind whose address is not customerKind's object is treated
// as a supplier by partnerUses.
const PartnerKind &supplierKind()
{
    static const PartnerKind k{"TSupplier", "TSupplierEditForm", "供应商", "供应商", "供应商编号", "供应商名称",
                               "供应商简称", "供应商地址", "暂停", "供应商"};
    return k;
}

QStringList partnerUses(db::Database &db, const PartnerKind &kind, const QString &code)
{
    const bool customers = &kind == &customerKind();
    QStringList uses;
    // ask queries one bill table and appends one "caption code" text per matching bill in BillCode
    // order. Tables are visited in array order, so the result is grouped by bill type.
    auto ask = [&](const BillUse &b) {
        const QString table = QString::fromLatin1(b.table);
        if (!db.hasTable(table))
            return;   // that kind of bill is not kept in this database
        const db::TableInfo &ti = db.tableInfo(table);
        // A table lacking either column is skipped rather than letting the query fail.
        if (!ti.column(kCompanyCode) || !ti.column(QStringLiteral("BillCode")))
            return;
        db::Query q(db);
        // The table name is spliced into the SQL from the fixed arrays, while the partner code
        // goes in as a bound parameter.
        q.exec(QStringLiteral("Select BillCode From %1 Where CompanyCode=? Order By BillCode").arg(table), {code});
        while (q.next())
            uses << QString::fromUtf8(b.caption) + QLatin1Char(' ') + q.value(0).toString();
    };
    if (customers)
        for (const BillUse &b : kCustomerBills)
            ask(b);
    else
        for (const BillUse &b : kSupplierBills)
            ask(b);
    return uses;
}

// ----------------------------------------------------------- TPartnerListForm

TPartnerListForm::TPartnerListForm(const PartnerKind &kind, QWidget *parent)
    : TBaseListDBForm(parent), m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(kind.listCaption));
    // Drops every connection from the delete action's triggered signal to this form, so the base
    // delete cannot run before or beside the usage check; deletePartner is then connected under
    // RunGuarded.
    disconnect(Action_Delete, &QAction::triggered, this, nullptr);
    connect(Action_Delete, &QAction::triggered, this, [this] { RunGuarded([this] { deletePartner(); }); });
}

void TPartnerListForm::InitDataSets()
{
    TBaseListDBForm::InitDataSets();
    TableName = QString::fromLatin1(m_kind.table);
    KeyField = kCompanyCode;
    EditFormClass = QString::fromLatin1(m_kind.editClass);
    auto col = [](const char *field, const char *caption, int width) { return Column(field, caption, width); };
    QList<db::ColumnDef> cols{col("CompanyCode", m_kind.codeCaption, 90), col("CompanyName", m_kind.nameCaption, 200),
                              col("AbbrName", "名称缩写", 80),         col("Zip", "邮    编", 70),
                              col("City", "城    市", 70),             col("Tel", "电话", 110),
                              col("Fax", "传真", 110),                  col("ContactMan", "联 系 人", 70),
                              col("BankName", "开户银行", 140),          col("BankNo", "银行帐号", 140),
                              col("TaxNo", "纳税号", 130),               col("Address", "地址", 200),
                              col("Remark", "备    注", 120),           col("Stopped", "暂停使用", 60)};
    // Stopped is the last entry of cols, so last() is what marks it as a check-box column.
    cols.last().checkBox = true;
    DataSourceH->setColumns(cols);
}

void TPartnerListForm::openData()
{
    TBaseListDBForm::openData();
    // Remark stays in the data set but its grid column is hidden. The column is found by field
    // name, after the base has opened the data.
    DBGridH->view()->setColumnHidden(DataSourceH->columnOfField(QStringLiteral("Remark")), true);
}

void TPartnerListForm::deletePartner()
{
    // A closed or empty set has no current row to delete.
    if (!ClientDataSetH->isOpen() || ClientDataSetH->isEmpty()) {
        ShowSystemInfo(QStringLiteral("没有数据可删除！"));
        return;
    }
    const QString code = ClientDataSetH->value(kCompanyCode).toString();
    db::Database &db = TDM::connection();
    const QStringList uses = partnerUses(db, m_kind, code);
    // No bill names the partner, so the ordinary delete runs without asking.
    if (uses.isEmpty()) {
        deleteRecord();
        return;
    }
    // Example: 13 uses shows the first 10 lines plus a line giving the total, 13.
    QStringList shown = uses.mid(0, kListedBills);
    if (uses.size() > kListedBills)
        shown << QStringLiteral("……共 %1 张单据").arg(uses.size());
    const QString noun = QString::fromUtf8(m_kind.noun);
    if (!AskYesNo(QStringLiteral("%1“%2”仍被以下单据使用，不能删除：\n%3\n\n是否改为暂停使用？")
                      .arg(noun, code, shown.join(QLatin1Char('\n')))))
        return;
    // The stop is written straight to the table rather than through an edit form. reopen reloads
    // the grid, and locate puts the cursor back on the same partner.
    db.exec(QStringLiteral("Update %1 Set Stopped=1 Where CompanyCode=?").arg(TableName), {code});
    reopen();
    ClientDataSetH->locate(kCompanyCode, code);
}

// ----------------------------------------------------------- TPartnerEditForm

TPartnerEditForm::TPartnerEditForm(const PartnerKind &kind, QWidget *parent) : TBaseEditDBForm(parent), m_kind(kind)
{
    setWindowTitle(QString::fromUtf8(kind.editCaption));
    auto *g = new QGridLayout(PanelD);
    // at counts placed edits. Edit number at goes to row at/2: even ones in columns 0-1, odd ones
    // in columns 2-3.
    int at = 0;
    auto edit = [&](const char *name, const QString &caption) {
        auto *l = new QLabel(caption, PanelD);
        // "Edit_" is five characters, so "Edit_Zip" gives the label name "Label_Zip".
        l->setObjectName(QStringLiteral("Label_") + QString::fromLatin1(name).mid(5));
        auto *e = new QLineEdit(PanelD);
        e->setObjectName(QString::fromLatin1(name));
        l->setBuddy(e);
        g->addWidget(l, at / 2, (at % 2) * 2);
        g->addWidget(e, at / 2, (at % 2) * 2 + 1);
        ++at;
        return e;
    };
    Edit_CompanyCode = edit("Edit_CompanyCode", QString::fromUtf8(kind.codeCaption));
    Edit_CompanyName = edit("Edit_CompanyName", QString::fromUtf8(kind.nameCaption));
    Edit_AbbrName = edit("Edit_AbbrName", QString::fromUtf8(kind.abbrCaption));
    Edit_ContactMan = edit("Edit_ContactMan", QStringLiteral("联 系 人"));
    Edit_Zip = edit("Edit_Zip", QStringLiteral("邮    编"));
    Edit_City = edit("Edit_City", QStringLiteral("城    市"));
    Edit_Tel = edit("Edit_Tel", QStringLiteral("联系电话"));
    Edit_Fax = edit("Edit_Fax", QStringLiteral("传真号码"));
    Edit_Email = edit("Edit_Email", QStringLiteral("Email地址"));
    Edit_TaxNo = edit("Edit_TaxNo", QStringLiteral("税    号"));
    Edit_BankName = edit("Edit_BankName", QStringLiteral("银行名称"));
    Edit_BankNo = edit("Edit_BankNo", QStringLiteral("银行帐号"));
    // 12 edits fill rows 0-5, so row is 6: address on row 6, remark on 7, check box on 8. The +1
    // rounds up when an odd count leaves a half-filled row.
    const int row = (at + 1) / 2;
    auto *addressLabel = new QLabel(QString::fromUtf8(kind.addressCaption), PanelD);
    addressLabel->setObjectName(QStringLiteral("Label_Address"));
    Edit_Address = new QLineEdit(PanelD);
    Edit_Address->setObjectName(QStringLiteral("Edit_Address"));
    g->addWidget(addressLabel, row, 0);
    // Address and remark span columns 1-3, the width of two pairs.
    g->addWidget(Edit_Address, row, 1, 1, 3);
    auto *remarkLabel = new QLabel(QStringLiteral("备    注"), PanelD);
    remarkLabel->setObjectName(QStringLiteral("Label_Remark"));
    Memo_Remark = new QPlainTextEdit(PanelD);
    Memo_Remark->setObjectName(QStringLiteral("Memo_Remark"));
    g->addWidget(remarkLabel, row + 1, 0, Qt::AlignTop);
    g->addWidget(Memo_Remark, row + 1, 1, 1, 3);
    CheckBox_Stopped = new QCheckBox(QString::fromUtf8(kind.stoppedCaption), PanelD);
    CheckBox_Stopped->setObjectName(QStringLiteral("CheckBox_Stopped"));
    g->addWidget(CheckBox_Stopped, row + 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

void TPartnerEditForm::InitDataSets()
{
    TBaseEditDBForm::InitDataSets();
    TableName = QString::fromLatin1(m_kind.table);
    KeyField = kCompanyCode;
    BindKeyEdit(Edit_CompanyCode);
    // Pairs each edit with its column of the kind's table; the key edit is bound here as well.
    const std::pair<QLineEdit *, const char *> texts[] = {
        {Edit_CompanyCode, "CompanyCode"}, {Edit_CompanyName, "CompanyName"}, {Edit_AbbrName, "AbbrName"},
        {Edit_ContactMan, "ContactMan"},   {Edit_Zip, "Zip"},                 {Edit_City, "City"},
        {Edit_Address, "Address"},         {Edit_Tel, "Tel"},                 {Edit_Fax, "Fax"},
        {Edit_Email, "Email"},             {Edit_BankName, "BankName"},       {Edit_BankNo, "BankNo"},
        {Edit_TaxNo, "TaxNo"}};
    for (const auto &[box, field] : texts)
        Fields.text(box, QString::fromLatin1(field));
    Fields.memo(Memo_Remark, QStringLiteral("Remark"));
    Fields.check(CheckBox_Stopped, QStringLiteral("Stopped"));
    Fields.limitWidths(TDM::connection(), TableName);
}

void TPartnerEditForm::SaveRecord()
{
    // A code of only spaces counts as blank, and the throw stops the save before the base writes
    // anything.
    if (Edit_CompanyCode->text().trimmed().isEmpty())
        throw db::DbError(QString::fromUtf8(m_kind.codeCaption) + QStringLiteral("不能为空！"));
    TBaseEditDBForm::SaveRecord();
}

} // namespace qorvan::masterdata
