/*
 * Holds the descriptions that drive the generic TCodeTableForm and registers a form for each one.
 * buildDescs builds the list, codeTableDescs keeps it in a function-local static, and
 * codeTableDesc finds an entry by form class name. Colours and processes get subclasses: the
 * colour form puts a colour-dialog button on the ColorValue column, and the process form proposes
 * and trims three-character codes. registerCodeTableForms passes the plain descriptions to the
 * generic registration and registers the two subclasses by name.
 */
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

QList<CodeTableDesc> buildDescs()
{
    // Each look-up reads the whole named table, keyed on codeField and shown through nameColumn.
    // For example, the work-class form shows DepartmentName from TDepartment by DepartmentCode.
    const auto lookup = [](const char *field, const char *codeField, const char *table, const char *nameColumn) {
        return LookupDef{QString::fromLatin1(field), QString::fromLatin1(codeField),
                          QStringLiteral("Select * from ") + QString::fromLatin1(table), QString::fromLatin1(codeField),
                          QString::fromLatin1(nameColumn)};
    };
    return {
        {QStringLiteral("TColorForm"), u8("颜色"), QStringLiteral("TColor"), QStringLiteral("ColorCode"),
         {Column("ColorCode", "颜色编号", 120), Column("ColorName", "颜色名称", 160), Column("ColorValue", "颜色值", 150)},
         QStringLiteral("ColorCode"), {}, {}, {}},
        {QStringLiteral("TDepartmentForm"), u8("部门"), QStringLiteral("TDepartment"), QStringLiteral("DepartmentCode"),
         {Column("DepartmentCode", "部门编号", 120), Column("DepartmentName", "部门名称", 160), Column("Manager", "部门主管", 120)},
         {}, {}, {}, {}},
        {QStringLiteral("TWorkClassForm"), u8("班组"), QStringLiteral("TWorkClass"), QStringLiteral("WorkClassCode"),
         {Column("WorkClassCode", "班组编号", 120), Column("WorkClassName", "班组名称", 160),
          Column("DepartmentName", "所属部门", 160), Column("Manager", "班组主管", 120)},
         {}, {lookup("DepartmentName", "DepartmentCode", "TDepartment", "DepartmentName")}, {}, {}},
        {QStringLiteral("TWareHouseForm"), u8("仓库"), QStringLiteral("TWareHouse"), QStringLiteral("WareHouseCode"),
         {Column("WareHouseCode", "仓库编号", 120), Column("WareHouseName", "仓库名称", 160),
          Column("WareHousePlace", "仓库位置", 260)},
         {}, {}, {}, {}},
        {QStringLiteral("TFactoryForm"), u8("工厂"), QStringLiteral("TFactory"), QStringLiteral("FactoryCode"),
         {Column("FactoryCode", "工厂编号", 70), Column("FactoryName", "工厂名称", 150), Column("Tel", "联系电话", 110),
          Column("Linkman", "联系人", 70), Column("Address", "地址", 170)},
         {}, {}, {}, {}},
        CodeNameTable("TProcessClassForm", "工序类别", "TProcessClass", "ProcessClassCode", "工序类别编号", "ProcessClassName",
             "工序类别名称", "ProcessClassCode"),
        {QStringLiteral("TProcessForm"), u8("工序"), QStringLiteral("TProcess"), QStringLiteral("ProcessCode"),
         {Column("ProcessCode", "编号", 70), Column("ProcessName", "工序名称", 200),
          Column("ProcessClassCode", "工序类别编号", 110), Column("ProcessClassName", "工序类别名称", 160)},
         QStringLiteral("ProcessCode"),
         {lookup("ProcessClassName", "ProcessClassCode", "TProcessClass", "ProcessClassName")},
         {QStringLiteral("ProcessClassCode")}, {}},
        ClassTreeTable("TStyleClassForm", "款式分类", "TStyleClass", "StyleClassCode", "StyleClassName", "ParentStyleClassCode"),
        ClassTreeTable("TMaterialClassForm", "物料分类", "TMaterialClass", "MaterialClassCode", "MaterialClassName",
             "ParentMaterialClassCode"),
        CodeNameTable("TTemplateClassForm", "办单类别", "TTemplateClass", "TemplateClassCode", "办单代码编号 ",
             "TemplateClassName", "办单类别名称"),
        CodeNameTable("TCurrencyForm", "货币", "TCurrency", "CurrencyCode", "货币编号", "CurrencyName", "货币名称"),
        CodeNameTable("TSettleModeForm", "结算方式", "TSettleMode", "SettleModeCode", "结算方式编号", "SettleModeName",
             "结算方式名称"),
        CodeNameTable("TDeliveryTypeForm", "运输方式", "TDeliveryType", "DeliveryTypeCode", "运输方式编号", "DeliveryTypeName",
             "运输方式名称"),
    };
}

} // namespace

const QList<CodeTableDesc> &codeTableDescs()
{
    // The list is built on the first call only. References into it, such as those codeTableDesc
    // returns, stay valid for the rest of the program.
    static const QList<CodeTableDesc> descs = buildDescs();
    return descs;
}

const CodeTableDesc &codeTableDesc(const QString &className)
{
    // The search is linear, and the first entry with that class name wins. An unknown name throws
    // db::DbError instead of returning a reference.
    for (const CodeTableDesc &s : codeTableDescs())
        if (s.className == className)
            return s;
    throw db::DbError(QStringLiteral("窗体类 %1 不是代码表。").arg(className));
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
    // The delegate is added after the base opens the data. The column is found by field name, so
    // the delegate follows ColorValue wherever the columns place it.
    DBGridH->view()->setItemDelegateForColumn(model()->columnOfField(QStringLiteral("ColorValue")), button);
    connect(button, &EllipsisDelegate::buttonClicked, this, [this] { pickColour(); });
}

void TColorForm::pickColour()
{
    db::DataSet &ds = *ClientDataSetH;
    const bool any = ds.isOpen() && !ds.isEmpty();
    // With a closed or empty data set, the dialog starts from the colour value 0.
    const QColor preset = colourFromValue(any ? ds.value(QStringLiteral("ColorValue")).toInt() : 0);
    QColorDialog dialog(preset, this);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    // A cancelled dialog leaves the data untouched.
    if (dialog.exec() != QDialog::Accepted)
        return;
    RunGuarded([&] {
        // On an empty grid, the chosen colour starts a new row; otherwise it edits the current
        // row.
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
    // For example, rowsBefore 4 gives "5", which is filled to "005". rowsBefore 999 gives "1000",
    // which rightJustified does not shorten, so cutProcessCode cuts it to "100".
    return cutProcessCode(QString::number(rowsBefore + 1).rightJustified(3, QLatin1Char('0')));
}

QString cutProcessCode(const QString &code)
{
    return code.left(3);
}

TProcessForm::TProcessForm(QWidget *parent) : TCodeTableForm(codeTableDesc(QStringLiteral("TProcessForm")), parent)
{
    onNewRecord(ClientDataSetH, this, [](db::DataSet &ds) {
        // The new row is already counted, so rowCount() - 1 is passed as the number of rows before
        // it.
        ds.setValue(QStringLiteral("ProcessCode"), proposeProcessCode(ds.rowCount() - 1));
    });
    ClientDataSetH->beforePost = [](db::DataSet &ds) {
        const QVariant code = ds.value(QStringLiteral("ProcessCode"));
        // Only codes longer than three characters are cut, to their first three. A NULL code is
        // left as it is.
        if (!code.isNull() && code.toString().size() > 3)
            ds.setValue(QStringLiteral("ProcessCode"), cutProcessCode(code.toString()));
    };
}

void registerCodeTableForms()
{
    QList<CodeTableDesc> plain;
    // The two subclassed forms are left out here because they are registered with their own
    // classes below.
    for (const CodeTableDesc &s : codeTableDescs())
        if (s.className != QLatin1String("TColorForm") && s.className != QLatin1String("TProcessForm"))
            plain.append(s);
    // The list is initialised on the first call only, so any later call registers the list from
    // that first call again.
    static const QList<CodeTableDesc> kept = plain;   // the registry keeps pointers to them
    RegisterCodeTableForms(kept);
    RegisterForm<TColorForm>(QStringLiteral("TColorForm"));
    RegisterForm<TProcessForm>(QStringLiteral("TProcessForm"));
}

} // namespace qorvan::masterdata
