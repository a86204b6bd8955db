/*
 * Provides the code-table forms for modules, menus and query items. Each form is described by a
 * static CodeTableDesc and built on TCheckedTableForm, which runs a RowCheck on every changed row
 * before TCodeTableForm::save writes anything. Module rows must name a form class or a bare file
 * name. Query items must name existing tables and columns. Menu rows need a code and store an
 * empty parent as null. The menu and query-item forms add a strip of controls above the grid that
 * sets the dataset filter, and RegisterSysTableForms registers the three forms under their class
 * names.
 */
#include "systables.h"
#include "common.h"
#include "db/procedures.h"
#include "dm.h"
#include "formregistry.h"
#include "messages.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace qorvan {

namespace {

QString text(const db::DataSet &rows, int row, const char *field)
{
    // Returns the field as trimmed text; a null value gives an empty string, which the checks
    // treat as missing.
    return rows.valueAt(row, QString::fromLatin1(field)).toString().trimmed();
}

bool hasColumn(db::Database &db, const QString &table, const QString &column)
{
    // The table is checked first, so tableInfo is only asked about a table that exists.
    return db.hasTable(table) && db.tableInfo(table).column(column);
}

const CodeTableDesc &moduleDesc()
{
    // Function-local statics are built once, so each reference handed to a form stays valid for as
    // long as the program runs.
    static const CodeTableDesc d{QStringLiteral("TSysModuleForm"),
                                 QStringLiteral("模块定义"),
                                 QStringLiteral("TSysModule"),
                                 QStringLiteral("ModuleID"),
                                 {Column("ModuleID", "模块ID", 70), Column("ModuleName", "模块名称", 160),
                                  Column("ModuleType", "模块类型", 80), Column("UnitName", "单元名称", 220)},
                                 QStringLiteral("ModuleID"),
                                 {},
                                 {},
                                 {}};
    return d;
}

const CodeTableDesc &menuDesc()
{
    static const CodeTableDesc d{
        QStringLiteral("TSysMenuForm"),
        QStringLiteral("菜单定义"),
        QStringLiteral("TSysMenu"),
        QStringLiteral("MenuCode"),
        {Column("MenuCode", "菜单编号", 80), Column("MenuCaption", "菜单名称", 140), Column("ModuleID", "模块ID", 70),
         Column("ModuleName", "模块名称", 140), Column("ParentMenuCode", "上级菜单编号", 100),
         [] {
             // Stopped is edited as a check box rather than as text.
             db::ColumnDef c = Column("Stopped", "暂停使用", 70);
             c.checkBox = true;
             return c;
         }(),
         Column("MenuCaption1", "模块树名称", 160)},
        QStringLiteral("MenuCode"),
        {LookupDef{QStringLiteral("ModuleName"), QStringLiteral("ModuleID"),
                   QStringLiteral("Select ModuleId , ModuleName From TSysModule"), QStringLiteral("ModuleId"),
                   QStringLiteral("ModuleName")}},
        {},
        {}};
    return d;
}

const CodeTableDesc &queryItemDesc()
{
    static const CodeTableDesc d{
        QStringLiteral("TSysQueryItemForm"),
        QStringLiteral("查询项目定义"),
        QStringLiteral("TQueryItem"),
        QStringLiteral("ItemCode"),
        {Column("ItemCode", "明细编号", 90), Column("GroupName", "组名称", 90), Column("FieldName", "字段名", 110),
         Column("FieldDescName", "字段中文名", 110), Column("FieldType", "字段类型", 80),
         Column("ReferTable", "参照表名", 100), Column("ReferFieldName", "参照字段名", 100),
         Column("ReferFieldDescName", "参照字段中文名", 110), Column("ReferFilterStr", "参照过滤字符串", 140)},
        QStringLiteral("ItemCode"),
        {},
        {QStringLiteral("GroupName")},
        {}};
    return d;
}

class TSysModuleForm : public TCheckedTableForm {
public:
    explicit TSysModuleForm(QWidget *parent)
        : TCheckedTableForm(moduleDesc(),
                            [](db::Database &, const db::DataSet &rows, int row) {
                                // The module check needs no database; it judges only the type and
                                // unit text of the row.
                                return ModuleUnitProblem(text(rows, row, "ModuleType"), text(rows, row, "UnitName"));
                            },
                            parent)
    {
    }

protected:
    void InitDataSets() override
    {
        TCheckedTableForm::InitDataSets();
        // Shows ModuleType values 0 and 1 by name. These are the only two values ModuleUnitProblem
        // accepts.
        model()->addLookup(QStringLiteral("ModuleType"), QStringLiteral("ModuleType"),
                           {{QStringLiteral("0"), QStringLiteral("窗体"), {}}, {QStringLiteral("1"), QStringLiteral("DLL"), {}}});
    }
};

} // namespace

// --------------------------------------------------------- TCheckedTableForm

TCheckedTableForm::TCheckedTableForm(const CodeTableDesc &desc, RowCheck check, QWidget *parent)
    : TCodeTableForm(desc, parent), m_check(std::move(check))
{
}

bool TCheckedTableForm::save()
{
    // Moving focus off the grid's editor ends the edit, so the typed text reaches the dataset
    // before it is checked.
    if (QWidget *w = QApplication::focusWidget(); w && DBGridH->view()->isAncestorOf(w))
        DBGridH->view()->setFocus();
    // Posts the row being edited; if that fails, nothing is checked or saved.
    if (!RunGuarded([this] { ClientDataSetH->checkBrowseMode(); }))
        return false;
    QString problem;
    const bool checked = RunGuarded([&] {
        // Only changed rows are checked, and the loop stops at the first problem. The check runs
        // inside RunGuarded because it may query the database.
        for (int r = 0; r < ClientDataSetH->rowCount() && problem.isEmpty(); ++r)
            if (ClientDataSetH->rowStatus(r) != db::DataSet::RowStatus::Unchanged)
                problem = m_check(TDM::connection(), *ClientDataSetH, r);
    });
    if (!checked)
        return false;
    if (!problem.isEmpty()) {
        // The first problem found is shown and nothing is written.
        ShowError(QStringLiteral("保存失败！\r错误提示是："), problem);
        return false;
    }
    return TCodeTableForm::save();
}

QString ModuleUnitProblem(const QString &type, const QString &unit)
{
    // Only 0 (a form) and 1 (a library) are valid; any other type is refused before the unit is
    // looked at.
    if (type != QLatin1String("0") && type != QLatin1String("1"))
        return QStringLiteral("模块类型只能是“窗体”或“DLL”。");
    if (unit.isEmpty())
        return QStringLiteral("单元名称不能为空。");
    if (type == QLatin1String("0")) {
        // A form unit must be an identifier. Example: TStockForm passes, while T Stock or 1Form is
        // refused.
        static const QRegularExpression cls(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
        if (!cls.match(unit).hasMatch())
            return QStringLiteral("单元名称“%1”不是窗体类名。").arg(unit);
        return {};
    }
    // a library is loaded from the modules folder only
    if (unit.contains(QLatin1Char('/')) || unit.contains(QLatin1Char('\\')) || unit.contains(QLatin1Char(':'))
        || unit == QLatin1String(".") || unit == QLatin1String("..") || unit.startsWith(QLatin1Char('.')))
        return QStringLiteral("单元名称“%1”只能是模块文件夹里的文件名，不能带路径。").arg(unit);
    return {};
}

QString QueryItemProblem(db::Database &db, const db::DataSet &rows, int row)
{
    // The checks run in order and the first failure is returned. A row with no item code fails
    // before any table is looked up.
    const QString group = text(rows, row, "GroupName");
    const QString field = text(rows, row, "FieldName");
    const QString type = text(rows, row, "FieldType");
    if (text(rows, row, "ItemCode").isEmpty())
        return QStringLiteral("明细编号不能为空。");
    if (!db.hasTable(group))
        return QStringLiteral("组名称“%1”不是数据表。").arg(group);
    if (!hasColumn(db, group, field))
        return QStringLiteral("表 %1 没有字段“%2”。").arg(group, field);
    // The type must be a single character from 1 to 5. Only type 5 needs the reference table and
    // columns checked below.
    if (type.size() != 1 || !QStringLiteral("12345").contains(type))
        return QStringLiteral("字段类型只能是 1 到 5。");
    if (type != QLatin1String("5"))
        return {};
    const QString refer = text(rows, row, "ReferTable");
    if (!db.hasTable(refer))
        return QStringLiteral("参照表名“%1”不是数据表。").arg(refer);
    // For type 5, both reference columns must exist in ReferTable.
    for (const char *f : {"ReferFieldName", "ReferFieldDescName"}) {
        const QString column = text(rows, row, f);
        if (!hasColumn(db, refer, column))
            return QStringLiteral("参照表 %1 没有字段“%2”。").arg(refer, column);
    }
    return {};
}

// -------------------------------------------------------------- TSysMenuForm

TSysMenuForm::TSysMenuForm(QWidget *parent)
    : TCheckedTableForm(menuDesc(),
                        [](db::Database &, const db::DataSet &rows, int row) -> QString {
                            // A menu row needs only a code; the other columns are not checked.
                            if (text(rows, row, "MenuCode").isEmpty())
                                return QStringLiteral("菜单编号不能为空。");
                            return {};
                        },
                        parent)
{
    auto *box = new QWidget(this);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(4, 2, 4, 2);
    h->addWidget(new QLabel(QStringLiteral("模块分组"), box));
    RadioGroup1 = new QButtonGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    const char *groups[] = {"&0 全部",   "&1 系统管理", "&2 档案管理", "&3 物料管理", "&4 销售管理",
                            "&5 生产管理", "&6 人事考勤", "&7 工资核算", "&8 财务管理"};
    // Button ids 0 to 8 equal the digit in each caption, and filterGroup uses the id as the group
    // digit.
    for (int i = 0; i < 9; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(groups[i]), box);
        RadioGroup1->addButton(b, i);
        h->addWidget(b);
    }
    h->addStretch();
    RadioGroup1->button(0)->setChecked(true);
    // Puts the strip second in the form's vertical layout.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, [this](int i) { RunGuarded([this, i] { filterGroup(i); }); });
    // a top-level menu has no parent: stored as null, never as an empty text
    ClientDataSetH->beforePost = [](db::DataSet &ds) {
        // Runs before each post, so a blank parent typed or left empty is stored as null.
        if (ds.value(QStringLiteral("ParentMenuCode")).toString().trimmed().isEmpty())
            ds.setValue(QStringLiteral("ParentMenuCode"), QVariant());
    };
}

void TSysMenuForm::filterGroup(int index)
{
    // The filter is cleared first; id 0 (all groups) leaves it cleared.
    ClientDataSetH->setFilter(QString());
    if (index <= 0)
        return;
    const QString n = QString::number(index);
    // the digit comes from the radio button, not from typing
    ClientDataSetH->setFilter(QStringLiteral("(MenuCode='%1') Or (ParentMenuCode Like '%1%')").arg(n));
}

// --------------------------------------------------------- TSysQueryItemForm

TSysQueryItemForm::TSysQueryItemForm(QWidget *parent)
    : TCheckedTableForm(queryItemDesc(), QueryItemProblem, parent)
{
    auto *box = new QWidget(this);
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(4, 2, 4, 2);
    h->addWidget(new QLabel(QStringLiteral("组名称"), box));
    ComboBox_GroupName = new QComboBox(box);
    ComboBox_GroupName->setObjectName(QStringLiteral("ComboBox_GroupName"));
    ComboBox_GroupName->setEditable(true);
    ComboBox_GroupName->setMinimumWidth(180);
    h->addWidget(ComboBox_GroupName);
    h->addStretch();
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, box);
    // 新增 of this window fills the group and a code of its own
    disconnect(Action_Insert, nullptr, this, nullptr);
    connect(Action_Insert, &QAction::triggered, this, [this] { RunGuarded([this] { addItem(); }); });
    connect(ComboBox_GroupName, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { RunGuarded([this, t] { groupChanged(t); }); });
}

void TSysQueryItemForm::InitDataSets()
{
    TCheckedTableForm::InitDataSets();
}

void TSysQueryItemForm::openData()
{
    TCheckedTableForm::openData();
    // The signal is blocked while the combo box is filled, so groupChanged runs once, below,
    // rather than for every value added.
    const QSignalBlocker quiet(ComboBox_GroupName);
    FillDistinctValues(ComboBox_GroupName, QStringLiteral("TQueryItem"), QStringLiteral("GroupName"));
    if (ComboBox_GroupName->count() > 0)
        ComboBox_GroupName->setCurrentIndex(0);
    // Runs even when the list is empty; an empty group clears the filter and shows every row.
    groupChanged(ComboBox_GroupName->currentText());
}

void TSysQueryItemForm::groupChanged(const QString &group)
{
    ClientDataSetH->setFilter(QString());
    if (group.isEmpty())
        return;
    // the group is a bound-free literal of our own parser: quotes doubled
    QString quoted = group;
    // Example: the group O'Brien becomes the filter GroupName='O''Brien'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    ClientDataSetH->setFilter(QStringLiteral("GroupName='%1'").arg(quoted));
}

void TSysQueryItemForm::addItem()
{
    const QString group = ComboBox_GroupName->currentText().trimmed();
    // Without a group name no row is added, because the code and group could not be filled in.
    if (group.isEmpty())
        return;
    insertRow();
    db::Database &db = TDM::connection();
    QString code;
    do
        code = QStringLiteral("%1_%2").arg(group.left(40)).arg(db::nextSerial(db, QStringLiteral("TQueryItem")));
    while (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TQueryItem WHERE ItemCode = ?"), {code}).toInt() > 0);
    ClientDataSetH->setValue(QStringLiteral("ItemCode"), code);
    ClientDataSetH->setValue(QStringLiteral("GroupName"), group);
    // New items start at type 1, which needs no reference table.
    ClientDataSetH->setValue(QStringLiteral("FieldType"), QStringLiteral("1"));
}

void RegisterSysTableForms()
{
    // Each form is registered under its own class name.
    RegisterForm<TSysModuleForm>(QStringLiteral("TSysModuleForm"));
    RegisterForm<TSysMenuForm>(QStringLiteral("TSysMenuForm"));
    RegisterForm<TSysQueryItemForm>(QStringLiteral("TSysQueryItemForm"));
}

} // namespace qorvan
