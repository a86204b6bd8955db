#include "codetables.h"
#include "dm.h"
#include "formregistry.h"
#include "messages.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QHash>
#include <QSet>

namespace qorvan::masterdata {

namespace {

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

db::ColumnDef col(const char *field, const char *caption, int width, bool readOnly = false)
{
    db::ColumnDef c;
    c.field = QString::fromLatin1(field);
    c.caption = u8(caption);
    c.width = width;
    c.readOnly = readOnly;
    return c;
}

// A table of a code and a name only.
CodeTableDesc pair(const char *cls, const char *caption, const char *table, const char *key, const char *keyCaption,
                   const char *name, const char *nameCaption, const char *orderBy = "")
{
    return {QString::fromLatin1(cls), u8(caption), QString::fromLatin1(table), QString::fromLatin1(key),
            {col(key, keyCaption, 120), col(name, nameCaption, 180)}, QString::fromLatin1(orderBy), {}, {}, {}};
}

// A class tree: code, name and the parent's code.
CodeTableDesc tree(const char *cls, const char *caption, const char *table, const char *key, const char *name,
                   const char *parent)
{
    return {QString::fromLatin1(cls),
            u8(caption),
            QString::fromLatin1(table),
            QString::fromLatin1(key),
            {col(key, "分类编号", 120), col(name, "分类名称", 180), col(parent, "上级分类编号", 120)},
            {},
            {},
            {},
            QString::fromLatin1(parent)};
}

QList<CodeTableDesc> buildDescs()
{
    const auto lookup = [](const char *field, const char *codeField, const char *table, const char *nameColumn) {
        return LookupDef{QString::fromLatin1(field), QString::fromLatin1(codeField),
                          QStringLiteral("Select * from ") + QString::fromLatin1(table), QString::fromLatin1(codeField),
                          QString::fromLatin1(nameColumn)};
    };
    return {
        {QStringLiteral("TColorForm"), u8("颜色"), QStringLiteral("TColor"), QStringLiteral("ColorCode"),
         {col("ColorCode", "颜色编号", 120), col("ColorName", "颜色名称", 160), col("ColorValue", "颜色值", 150)},
         QStringLiteral("ColorCode"), {}, {}, {}},
        {QStringLiteral("TDepartmentForm"), u8("部门"), QStringLiteral("TDepartment"), QStringLiteral("DepartmentCode"),
         {col("DepartmentCode", "部门编号", 120), col("DepartmentName", "部门名称", 160), col("Manager", "部门主管", 120)},
         {}, {}, {}, {}},
        {QStringLiteral("TWorkClassForm"), u8("班组"), QStringLiteral("TWorkClass"), QStringLiteral("WorkClassCode"),
         {col("WorkClassCode", "班组编号", 120), col("WorkClassName", "班组名称", 160),
          col("DepartmentName", "所属部门", 160), col("Manager", "班组主管", 120)},
         {}, {lookup("DepartmentName", "DepartmentCode", "TDepartment", "DepartmentName")}, {}, {}},
        {QStringLiteral("TWareHouseForm"), u8("仓库"), QStringLiteral("TWareHouse"), QStringLiteral("WareHouseCode"),
         {col("WareHouseCode", "仓库编号", 120), col("WareHouseName", "仓库名称", 160),
          col("WareHousePlace", "仓库位置", 260)},
         {}, {}, {}, {}},
        {QStringLiteral("TFactoryForm"), u8("工厂"), QStringLiteral("TFactory"), QStringLiteral("FactoryCode"),
         {col("FactoryCode", "工厂编号", 70), col("FactoryName", "工厂名称", 150), col("Tel", "联系电话", 110),
          col("Linkman", "联系人", 70), col("Address", "地址", 170)},
         {}, {}, {}, {}},
        pair("TProcessClassForm", "工序类别", "TProcessClass", "ProcessClassCode", "工序类别编号", "ProcessClassName",
             "工序类别名称", "ProcessClassCode"),
        {QStringLiteral("TProcessForm"), u8("工序"), QStringLiteral("TProcess"), QStringLiteral("ProcessCode"),
         {col("ProcessCode", "编号", 70), col("ProcessName", "工序名称", 200),
          col("ProcessClassCode", "工序类别编号", 110), col("ProcessClassName", "工序类别名称", 160)},
         QStringLiteral("ProcessCode"),
         {lookup("ProcessClassName", "ProcessClassCode", "TProcessClass", "ProcessClassName")},
         {QStringLiteral("ProcessClassCode")}, {}},
        tree("TStyleClassForm", "款式分类", "TStyleClass", "StyleClassCode", "StyleClassName", "ParentStyleClassCode"),
        tree("TMaterialClassForm", "物料分类", "TMaterialClass", "MaterialClassCode", "MaterialClassName",
             "ParentMaterialClassCode"),
        pair("TTemplateClassForm", "办单类别", "TTemplateClass", "TemplateClassCode", "办单代码编号 ",
             "TemplateClassName", "办单类别名称"),
        pair("TCurrencyForm", "货币", "TCurrency", "CurrencyCode", "货币编号", "CurrencyName", "货币名称"),
        pair("TSettleModeForm", "结算方式", "TSettleMode", "SettleModeCode", "结算方式编号", "SettleModeName",
             "结算方式名称"),
        pair("TDeliveryTypeForm", "运输方式", "TDeliveryType", "DeliveryTypeCode", "运输方式编号", "DeliveryTypeName",
             "运输方式名称"),
    };
}

} // namespace

const QList<CodeTableDesc> &codeTableDescs()
{
    static const QList<CodeTableDesc> descs = buildDescs();
    return descs;
}

const CodeTableDesc &codeTableDesc(const QString &className)
{
    for (const CodeTableDesc &s : codeTableDescs())
        if (s.className == className)
            return s;
    throw db::DbError(QStringLiteral("窗体类 %1 不是代码表。").arg(className));
}

// -------------------------------------------------------------- TCodeTableForm

TCodeTableForm::TCodeTableForm(const CodeTableDesc &desc, QWidget *parent) : TBaseMainDBForm(parent), m_desc(desc)
{
    setObjectName(desc.className);
    setWindowTitle(desc.caption);
    // the grid shows look-up names and colours: our model takes the base's place
    m_model = replaceModel(DataSourceH, ClientDataSetH, this);
    if (!desc.parentField.isEmpty()) {
        disconnect(Action_Save, &QAction::triggered, this, &TBaseMainDBForm::save);
        connect(Action_Save, &QAction::triggered, this, &TCodeTableForm::saveTree);
    }
}

void TCodeTableForm::InitDataSets()
{
    TBaseMainDBForm::InitDataSets();
    TableName = m_desc.table;
    KeyField = m_desc.key;
    WhereClause.orderBy = m_desc.orderBy;
    m_model->setColumns(m_desc.columns);
    for (const LookupDef &l : m_desc.lookups)
        m_model->addLookup(l.field, l.codeField,
                           readChoices(TDM::connection(), l.sql, l.codeColumn, l.nameColumn));
}

void TCodeTableForm::openData()
{
    TBaseMainDBForm::openData();
    setUpGrid(DBGridH->view(), m_desc.hidden);
}

QString TCodeTableForm::classInCycle() const
{
    QHash<QString, QString> parentOf;
    for (int r = 0; r < ClientDataSetH->rowCount(); ++r)
        parentOf.insert(ClientDataSetH->valueAt(r, m_desc.key).toString(),
                        ClientDataSetH->valueAt(r, m_desc.parentField).toString());
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        QSet<QString> seen{it.key()};
        for (QString p = it.value(); parentOf.contains(p); p = parentOf.value(p)) {
            if (p == it.key())
                return it.key();
            if (seen.contains(p))
                break;   // a loop above this class, reported for its own members
            seen.insert(p);
        }
    }
    return {};
}

void TCodeTableForm::saveTree()
{
    // as save does: an open editor hands over its text first
    if (QWidget *w = QApplication::focusWidget(); w && DBGridH->view()->isAncestorOf(w))
        DBGridH->view()->setFocus();
    if (!RunGuarded([this] { ClientDataSetH->checkBrowseMode(); }))
        return;
    const QString looped = classInCycle();
    if (!looped.isEmpty()) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："),
                  QStringLiteral("分类 %1 的上级分类编号指向它自己或它的下级分类。").arg(looped));
        return;
    }
    save();
}

// ------------------------------------------------------------------ TColorForm

TColorForm::TColorForm(QWidget *parent) : TCodeTableForm(codeTableDesc(QStringLiteral("TColorForm")), parent)
{
    model()->setColourField(QStringLiteral("ColorValue"));
}

void TColorForm::openData()
{
    TCodeTableForm::openData();
    auto *button = new EllipsisDelegate(DBGridH->view());
    DBGridH->view()->setItemDelegateForColumn(model()->columnOfField(QStringLiteral("ColorValue")), button);
    connect(button, &EllipsisDelegate::buttonClicked, this, [this] { pickColour(); });
}

void TColorForm::pickColour()
{
    db::DataSet &ds = *ClientDataSetH;
    const bool any = ds.isOpen() && !ds.isEmpty();
    const QColor preset = colourFromValue(any ? ds.value(QStringLiteral("ColorValue")).toInt() : 0);
    QColorDialog dialog(preset, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    RunGuarded([&] {
        if (ds.isEmpty())
            ds.append();
        else
            ds.edit();
        ds.setValue(QStringLiteral("ColorValue"), valueFromColour(dialog.selectedColor()));
    });
}

// ---------------------------------------------------------------- TProcessForm

QString proposeProcessCode(int rowsBefore)
{
    return cutProcessCode(QString::number(rowsBefore + 1).rightJustified(3, QLatin1Char('0')));
}

QString cutProcessCode(const QString &code)
{
    return code.left(3);
}

TProcessForm::TProcessForm(QWidget *parent) : TCodeTableForm(codeTableDesc(QStringLiteral("TProcessForm")), parent)
{
    onNewRecord(ClientDataSetH, this, [](db::DataSet &ds) {
        ds.setValue(QStringLiteral("ProcessCode"), proposeProcessCode(ds.rowCount() - 1));
    });
    ClientDataSetH->beforePost = [](db::DataSet &ds) {
        const QVariant code = ds.value(QStringLiteral("ProcessCode"));
        if (!code.isNull() && code.toString().size() > 3)
            ds.setValue(QStringLiteral("ProcessCode"), cutProcessCode(code.toString()));
    };
}

void registerCodeTableForms()
{
    for (const CodeTableDesc &s : codeTableDescs()) {
        if (s.className == QLatin1String("TColorForm") || s.className == QLatin1String("TProcessForm"))
            continue;
        const CodeTableDesc *desc = &s;
        RegisterFormClass(s.className, [desc](QWidget *parent) -> QWidget * { return new TCodeTableForm(*desc, parent); });
    }
    RegisterForm<TColorForm>(QStringLiteral("TColorForm"));
    RegisterForm<TProcessForm>(QStringLiteral("TProcessForm"));
}

} // namespace qorvan::masterdata
