/*
 * Builds the payroll item screens: the list of live tables a data source may sum, the grid of
 * payroll items, the modal editor for one item and the data-source code table. The item grid keeps
 * an upper-cased code → name map, rebuilt on every dataset reset, so the read-only panel can
 * explain the current row's formula. Editing goes through EditPayrollItem, which loads one row
 * into TPrItemEditForm; afterwards the grid reopens and returns to the same code. The editor
 * parses the formula against the known item codes, then runs an UPDATE, or an INSERT when no row
 * changed, inside one transaction. The data-source form offers only tables and fields from
 * dataSourceTables, and its beforePost hook checks each pair again with checkDataSource.
 */
#include "pritems.h"
#include "db/query.h"
#include "dm.h"
#include "formregistry.h"
#include "formula.h"
#include "messages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableView>
#include <QTextBlock>
#include <QToolBar>

namespace qorvan::payroll {

namespace {

QString u8(const char *text)
{
    // Wraps a UTF-8 source literal, which is how every Chinese caption and message in this file
    // reaches Qt.
    return QString::fromUtf8(text);
}

bool isNumberType(const QString &type)
{
    // A case-sensitive substring test against the column's declared type, so "bigint" and
    // "integer" match through "int", and "decimal(10,2)" matches through "decimal".
    static const char *const kinds[] = {"int", "numeric", "decimal", "real", "double", "float", "money"};
    for (const char *k : kinds)
        if (type.contains(QLatin1String(k)))
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------- data sources

QList<SourceTable> dataSourceTables(db::Database &db)
{
    // Table names are sorted case-insensitively, so the choice lists built from this result come
    // in a stable alphabetical order.
    QList<SourceTable> out;
    QStringList tables = db.sql().tables(QSql::Tables);
    tables.sort(Qt::CaseInsensitive);
    for (const QString &t : tables) {
        // Both payroll tables and SQLite's own internal tables are skipped, whatever the case of
        // their names.
        if (t.compare(QLatin1String("TPrPayroll"), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String("TLeavePrPayroll"), Qt::CaseInsensitive) == 0 || t.startsWith(QLatin1String("sqlite_")))
            continue;
        const db::TableInfo &ti = db.tableInfo(t);
        // A table missing either key column cannot be summed per employee and month, so it is not
        // offered.
        if (ti.indexOf(QStringLiteral("YearMonth")) < 0 || ti.indexOf(QStringLiteral("EmployeeCode")) < 0)
            continue;
        SourceTable s{t, {}};
        for (const db::ColumnInfo &c : ti.columns)
            if (isNumberType(c.type) && c.name.compare(QLatin1String("ItemCode"), Qt::CaseInsensitive) != 0)
                s.fields.append(c.name);
        // A table that has both key columns but no numeric field left is not listed at all.
        if (!s.fields.isEmpty())
            out.append(s);
    }
    return out;
}

void checkDataSource(db::Database &db, const QString &table, const QString &field)
{
    // Works on the same live list, with case-insensitive names. Example: ("tattend", "days")
    // passes when TAttend lists "Days". A table that is listed without that field gets the field
    // message; a table that is not listed at all gets the table message.
    for (const SourceTable &s : dataSourceTables(db)) {
        if (s.table.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &f : s.fields)
            if (f.compare(field, Qt::CaseInsensitive) == 0)
                return;
        throw db::DbError(u8("“%1”不是表 %2 中可汇总的数字字段。").arg(field, table));
    }
    throw db::DbError(u8("“%1”不是可作数据源的表（要有 YearMonth、EmployeeCode 和数字字段）。").arg(table));
}

// ------------------------------------------------------------------- items

const QStringList &itemTypeNames()
{
    // The index is the stored ItemType, so the order here must match the stored values "0" to "3",
    // the grid lookup and the editor's combo index.
    static const QStringList names = {u8("录入"), u8("取数"), u8("计算"), u8("基本工资项")};
    return names;
}

QHash<QString, QString> itemNames(db::Database &db)
{
    QHash<QString, QString> names;
    db::Query q(db);
    q.exec(QStringLiteral("SELECT ItemCode, ItemName FROM TPrItem"));
    while (q.next())
        names.insert(q.value(0).toString().trimmed().toUpper(), q.value(1).toString());
    return names;
}

TPrItemForm::TPrItemForm(QWidget *parent) : TBaseGridDBForm(parent, MakeLookupModel)
{
    setWindowTitle(u8("工资项目"));
    Action_Edit = addAction(nullptr, "Action_Edit", u8("编辑"));
    // 关闭 | 编辑 | 刷新 | 打印: the fifty items always exist, none is added or deleted
    ToolBar->addAction(Action_Close);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Edit);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Refresh);
    ToolBar->addSeparator();
    ToolBar->addAction(Action_Print);
    auto *panel = new QWidget(this);
    auto *form = new QFormLayout(panel);
    Edit_Expression = new QLineEdit(panel);
    Edit_Expression->setObjectName(QStringLiteral("Edit_Expression"));
    Edit_Expression->setReadOnly(true);
    Edit_Explain = new QLineEdit(panel);
    Edit_Explain->setObjectName(QStringLiteral("Edit_Explain"));
    Edit_Explain->setReadOnly(true);
    form->addRow(u8("公式定义"), Edit_Expression);
    form->addRow(u8("公式说明"), Edit_Explain);
    layout()->addWidget(panel);
    // Double-clicking the grid triggers this same action, so both ways into the editor run through
    // RunGuarded.
    connect(Action_Edit, &QAction::triggered, this, [this] { RunGuarded([this] { editCurrent(); }); });
    connect(DBGridH, &TDBGrid::doubleClicked, Action_Edit, &QAction::trigger);
    connect(ClientDataSetH, &db::DataSet::currentChanged, this, [this] { showFormula(); });
    // On every reset the name map is rebuilt from the loaded rows, with the same normalization as
    // itemNames, so no extra query is needed. The formula panel is then refreshed because the
    // current row may have changed.
    connect(ClientDataSetH, &db::DataSet::reset, this, [this] {
        m_names.clear();
        for (int r = 0; r < ClientDataSetH->rowCount(); ++r)
            m_names.insert(ClientDataSetH->valueAt(r, QStringLiteral("ItemCode")).toString().trimmed().toUpper(),
                           ClientDataSetH->valueAt(r, QStringLiteral("ItemName")).toString());
        showFormula();
    });
}

void TPrItemForm::InitDataSets()
{
    TBaseGridDBForm::InitDataSets();
    TableName = QStringLiteral("TPrItem");
    KeyField = QStringLiteral("ItemCode");
    WhereClause.orderBy = QStringLiteral("ItemOrder, ItemCode");
    // DataSourceH is taken as a LookupModel, the kind asked for by passing MakeLookupModel to the
    // base constructor.
    auto *m = static_cast<LookupModel *>(DataSourceH);
    db::ColumnDef used = Column("Used", "启用", 40, true);
    used.checkBox = true;
    m->setColumns({used, Column("ItemOrder", "顺序", 50, true), Column("ItemCode", "项目编号", 70, true),
                   Column("CountGrade", "计算优先级", 80, true), Column("ItemName", "项目名称", 140, true),
                   Column("ItemTypeName", "项目类型", 90, true), Column("DefaultValue", "默认值", 80, true),
                   Column("DecimalNum", "小数点位数", 80, true), Column("DataSourceName", "数据源", 140, true)});
    // Maps the stored ItemType "0" to "3" onto the four names shown in the ItemTypeName column.
    QList<Choice> kinds;
    for (int i = 0; i < itemTypeNames().size(); ++i)
        kinds.append({QString::number(i), itemTypeNames()[i], {}});
    m->addLookup(QStringLiteral("ItemTypeName"), QStringLiteral("ItemType"), kinds);
    m->addLookup(QStringLiteral("DataSourceName"), QStringLiteral("DataSourceCode"),
                 readChoices(TDM::connection(), QStringLiteral("SELECT ItemCode, ItemName FROM TPrDataSource"),
                             QStringLiteral("ItemCode"), QStringLiteral("ItemName")));
}

void TPrItemForm::openData()
{
    TBaseGridDBForm::openData();
    setUpGrid(DBGridH->view(), {});
    // titles sort on a click; until then the items stand in their order
    DBGridH->view()->horizontalHeader()->setSortIndicator(DataSourceH->columnOfField(QStringLiteral("ItemOrder")),
                                                          Qt::AscendingOrder);
    DBGridH->view()->setSortingEnabled(true);
    showFormula();
}

void TPrItemForm::showFormula()
{
    // With a closed or empty dataset, or no current row, the panel shows an empty formula and the
    // explanation of an empty string.
    const bool any = ClientDataSetH->isOpen() && !ClientDataSetH->isEmpty() && ClientDataSetH->recNo() >= 0;
    const QString expr = any ? ClientDataSetH->value(QStringLiteral("Expression")).toString() : QString();
    Edit_Expression->setText(expr);
    Edit_Explain->setText(explainFormula(expr, m_names));
}

void TPrItemForm::editCurrent()
{
    if (!ClientDataSetH->isOpen() || ClientDataSetH->isEmpty())
        return;
    // The code is read before reopen, which reloads the rows. locate then brings the cursor back
    // to the same item whether or not the dialog stored anything.
    const QString code = ClientDataSetH->value(KeyField).toString();
    EditPayrollItem(code, this);
    reopen();
    ClientDataSetH->locate(KeyField, code);
}

// ------------------------------------------------------------- item editor

TPrItemEditForm::TPrItemEditForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(u8("工资项目"));
    setModal(true);
    auto *g = new QGridLayout(PanelD);
    int row = 0;
    // row is captured by reference: each call puts a caption in column 0 and the widget in column
    // 1, then moves down one row.
    auto add = [&](const char *caption, QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        g->addWidget(new QLabel(u8(caption), PanelD), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("项目编号", Edit_ItemCode = new QLineEdit(PanelD), "Edit_ItemCode");
    Edit_ItemCode->setReadOnly(true);
    add("项目名称", Edit_ItemName = new QLineEdit(PanelD), "Edit_ItemName");
    Edit_ItemName->setMaxLength(50);
    add("项目类型", ComboBox_ItemType = new QComboBox(PanelD), "ComboBox_ItemType");
    ComboBox_ItemType->addItems(itemTypeNames());
    add("数据源", ComboBox_DataSource = new QComboBox(PanelD), "ComboBox_DataSource");
    add("默认值", Edit_DefaultValue = new QDoubleSpinBox(PanelD), "Edit_DefaultValue");
    Edit_DefaultValue->setRange(-1e9, 1e9);
    Edit_DefaultValue->setDecimals(4);
    add("小数点位数", Edit_DecimalNum = new QSpinBox(PanelD), "Edit_DecimalNum");
    // Decimal places are limited to 0 to 6.
    Edit_DecimalNum->setRange(0, 6);
    // whole numbers only: the box takes no other
    add("计算优先级", Edit_CountGrade = new QSpinBox(PanelD), "Edit_CountGrade");
    Edit_CountGrade->setRange(0, 32767);
    add("公式定义", Memo_Expression = new QPlainTextEdit(PanelD), "Memo_Expression");
    Memo_Expression->setTabChangesFocus(true);
    Memo_Expression->setMinimumHeight(60);
    add("公式说明", Edit_Explain = new QLineEdit(PanelD), "Edit_Explain");
    Edit_Explain->setReadOnly(true);
    add("项目顺序", Edit_ItemOrder = new QSpinBox(PanelD), "Edit_ItemOrder");
    Edit_ItemOrder->setRange(0, 9999);
    CheckBox_Used = new QCheckBox(u8("启用"), PanelD);
    CheckBox_Used->setObjectName(QStringLiteral("CheckBox_Used"));
    g->addWidget(CheckBox_Used, row++, 1);
    resize(460, 420);
    // Takes away the base dialog's link from OK to accept, so a refused save leaves the dialog
    // open with the clerk's input intact.
    disconnect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (saveItem())
            accept();
    });
    // The explanation follows every keystroke, using the names loaded by loadItem.
    connect(Memo_Expression, &QPlainTextEdit::textChanged, this, &TPrItemEditForm::explain);
}

void TPrItemEditForm::explain()
{
    Edit_Explain->setText(explainFormula(Memo_Expression->toPlainText(), m_names));
}

void TPrItemEditForm::loadItem(const QString &code)
{
    db::Database &conn = TDM::connection();
    // The code is normalized the same way as the keys in m_names.
    m_code = code.trimmed().toUpper();
    m_names = itemNames(conn);
    ComboBox_DataSource->clear();
    // The first entry, with empty text and empty data, means "no data source". It is also the
    // fallback when a stored code is not found.
    ComboBox_DataSource->addItem(QString(), QString());
    {
        db::Query q(conn);
        q.exec(QStringLiteral("SELECT ItemCode, ItemName FROM TPrDataSource ORDER BY ItemCode"));
        while (q.next())
            ComboBox_DataSource->addItem(q.value(1).toString(), q.value(0).toString());
    }
    Edit_ItemCode->setText(m_code);
    db::Query q(conn);
    q.exec(QStringLiteral("SELECT * FROM TPrItem WHERE ItemCode = ?"), {m_code});
    if (!q.next()) {
        Edit_ItemName->clear();
        ComboBox_ItemType->setCurrentIndex(0);
        ComboBox_DataSource->setCurrentIndex(0);
        Edit_DefaultValue->setValue(0);
        Edit_DecimalNum->setValue(2);
        Edit_CountGrade->setValue(0);
        Memo_Expression->clear();
        // An item with no row yet starts with its order taken from the digits after the first
        // character, for example "F07" → mid(1) "07" → 7.
        Edit_ItemOrder->setValue(m_code.mid(1).toInt());
        CheckBox_Used->setChecked(false);
        return;
    }
    Edit_ItemName->setText(q.value(QStringLiteral("ItemName")).toString());
    const int type = q.value(QStringLiteral("ItemType")).toInt();
    // A stored type outside 0 to 3 shows as the first kind.
    ComboBox_ItemType->setCurrentIndex(type >= 0 && type < itemTypeNames().size() ? type : 0);
    // findData returns -1 for a stored code that has no TPrDataSource row; max turns that into 0,
    // the blank entry.
    ComboBox_DataSource->setCurrentIndex(
        std::max(0, ComboBox_DataSource->findData(q.value(QStringLiteral("DataSourceCode")).toString())));
    Edit_DefaultValue->setValue(q.value(QStringLiteral("DefaultValue")).toDouble());
    Edit_DecimalNum->setValue(q.value(QStringLiteral("DecimalNum")).toInt());
    Edit_CountGrade->setValue(q.value(QStringLiteral("CountGrade")).toInt());
    Memo_Expression->setPlainText(q.value(QStringLiteral("Expression")).toString());
    Edit_ItemOrder->setValue(q.value(QStringLiteral("ItemOrder")).toInt());
    CheckBox_Used->setChecked(q.value(QStringLiteral("Used")).toInt() != 0);
}

bool TPrItemEditForm::saveItem()
{
    // Checked first, so a refused code shows the F01 to F50 message and nothing is written.
    if (!isItemCode(m_code)) {
        ShowInfo(u8("项目编号只能是 F01 到 F50！"));
        return false;
    }
    const QString expr = Memo_Expression->toPlainText().trimmed();
    // An empty formula is stored as it is. Otherwise it must parse against the current item codes,
    // so a syntax error or an unknown code is caught before anything is written.
    if (!expr.isEmpty()) {
        try {
            Formula::parse(expr, m_names.keys());
        } catch (const FormulaError &e) {
            ShowInfo(e.text());
            // the cursor goes where the fault starts
            QTextCursor c(Memo_Expression->document());
            // The error position is shifted back by one and clamped to [0, length]. Example:
            // position 5 puts the cursor at offset 4, and position 0 puts it at 0.
            c.setPosition(std::min(int(expr.size()), std::max(0, e.position() - 1)));
            Memo_Expression->setTextCursor(c);
            Memo_Expression->setFocus();
            return false;
        }
    }
    // When no type is selected (index -1), type "0" is stored.
    const QString type = QString::number(std::max(0, ComboBox_ItemType->currentIndex()));
    const QString source = ComboBox_DataSource->currentData().toString();
    // ItemCode comes last, so the same list binds both the UPDATE, where it feeds the WHERE, and
    // the INSERT, whose column list is ordered to match.
    const QVariantList values = {Edit_ItemName->text(), type, source, expr, Edit_DefaultValue->value(),
                                 Edit_DecimalNum->value(), Edit_CountGrade->value(), Edit_ItemOrder->value(),
                                 CheckBox_Used->isChecked() ? 1 : 0, m_code};
    // The result is RunGuarded's. The UPDATE and the possible INSERT share one transaction, which
    // is committed only after both have run.
    return RunGuarded([&] {
        db::Database &conn = TDM::connection();
        db::Transaction t(conn);
        const int n = conn.exec(QStringLiteral("UPDATE TPrItem SET ItemName = ?, ItemType = ?, DataSourceCode = ?,"
                                               " Expression = ?, DefaultValue = ?, DecimalNum = ?, CountGrade = ?,"
                                               " ItemOrder = ?, Used = ? WHERE ItemCode = ?"),
                                values);
        // No row updated means the code has no row yet, so it is inserted with the same values.
        if (n == 0)
            conn.exec(QStringLiteral("INSERT INTO TPrItem (ItemName, ItemType, DataSourceCode, Expression, DefaultValue,"
                                     " DecimalNum, CountGrade, ItemOrder, Used, ItemCode)"
                                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      values);
        t.commit();
    });
}

bool EditPayrollItem(const QString &code, QWidget *parent)
{
    TPrItemEditForm form(parent);
    // If loading fails, the dialog is never shown and the caller gets false.
    if (!RunGuarded([&] { form.loadItem(code); }))
        return false;
    return form.exec() == QDialog::Accepted;
}

// ------------------------------------------------------------- code tables

namespace {

const CodeTableDesc &dataSourceDesc()
{
    // TableChoice and FieldChoice are display columns; InitDataSets ties them by lookup to the
    // stored TableName and FieldName.
    static const CodeTableDesc d{QStringLiteral("TPrDataSourceForm"),
                                 u8("工资项目数据源"),
                                 QStringLiteral("TPrDataSource"),
                                 QStringLiteral("ItemCode"),
                                 {Column("ItemCode", "编号", 80), Column("ItemName", "名称", 160),
                                  Column("TableChoice", "表名", 160), Column("FieldChoice", "字段名", 160)},
                                 QStringLiteral("ItemCode"),
                                 {},
                                 {},
                                 {}};
    return d;
}

} // namespace

TPrDataSourceForm::TPrDataSourceForm(QWidget *parent) : TCodeTableForm(dataSourceDesc(), parent)
{
    // a table and field reach the payroll's SQL only from the live schema's list
    ClientDataSetH->beforePost = [](db::DataSet &ds) {
        // Throws for any table and field pair that is not on the live list at the moment of
        // posting.
        checkDataSource(*ds.database(), ds.value(QStringLiteral("TableName")).toString(),
                        ds.value(QStringLiteral("FieldName")).toString());
    };
}

void TPrDataSourceForm::InitDataSets()
{
    TCodeTableForm::InitDataSets();
    // Fields are pooled across all tables and deduplicated, so choosing a field does not prove it
    // belongs to the chosen table; the beforePost check covers that.
    QList<Choice> tables, fields;
    QSet<QString> seenFields;
    for (const SourceTable &s : dataSourceTables(TDM::connection())) {
        tables.append({s.table, s.table, {}});
        for (const QString &f : s.fields)
            if (!seenFields.contains(f)) {
                seenFields.insert(f);
                fields.append({f, f, {}});
            }
    }
    // stored names that the schema lacks stay visible, marked, and cannot be chosen again
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("SELECT DISTINCT TableName, FieldName FROM TPrDataSource"));
    // Seeded from the live list, so only stored names the schema lacks get the "does not exist"
    // label.
    QSet<QString> seenTables;
    for (const Choice &c : tables)
        seenTables.insert(c.code);
    while (q.next()) {
        const QString t = q.value(0).toString(), f = q.value(1).toString();
        if (!t.isEmpty() && !seenTables.contains(t)) {
            seenTables.insert(t);
            tables.append({t, u8("%1（表不存在）").arg(t), {}});
        }
        if (!f.isEmpty() && !seenFields.contains(f)) {
            seenFields.insert(f);
            fields.append({f, u8("%1（字段不存在）").arg(f), {}});
        }
    }
    model()->addLookup(QStringLiteral("TableChoice"), QStringLiteral("TableName"), tables);
    model()->addLookup(QStringLiteral("FieldChoice"), QStringLiteral("FieldName"), fields);
}

void TPrDataSourceForm::openData()
{
    TCodeTableForm::openData();
    // Installs LookupDelegate on the grid view, so the lookup columns are edited through it.
    DBGridH->view()->setItemDelegate(new LookupDelegate(DBGridH->view()));
}

void registerPayrollCodeTables()
{
    // The payroll type table is a plain code/name table, registered through the generic helper.
    // The data-source form has its own class and is registered under its name.
    static const QList<CodeTableDesc> plain = {CodeNameTable("TPrPayrollTypeForm", "工资计算方法", "TPrPayrollType",
                                                             "PayrollTypeCode", "编号", "PayrollTypeName", "名称")};
    RegisterCodeTableForms(plain);
    RegisterForm<TPrDataSourceForm>(QStringLiteral("TPrDataSourceForm"));
}

} // namespace qorvan::payroll
