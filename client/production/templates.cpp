/*
 * Binds the template kind of style order to its own tables and serial groups, and adds the
 * template-only controls to the shared style-order window. templateTables supplies the table names
 * the base window reads and writes. The constructor adds a class picker and four memo pages.
 * InitDataSets binds and fills the class list after the base binding. selectBill sends the bill
 * picker to the template chooser.
 */
#include "templates.h"
#include "dm.h"
#include "seldialogs.h"

#include <QAction>
#include <QComboBox>

namespace qorvan::production {

const StyleOrderTables &templateTables()
{
    // Built once on the first call and shared by every template window. The initialisers follow
    // the field order of StyleOrderTables: header, then the three detail tables, then the three
    // serial groups.
    static const StyleOrderTables t{QStringLiteral("TTemplate"),
                                    QStringLiteral("TTemplateCSQty"),
                                    QStringLiteral("TTemplateSizeRequire"),
                                    QStringLiteral("TTemplatePattern"),
                                    QStringLiteral("TTempletCSQtyItemCode"),
                                    QStringLiteral("TMfrManufactureSizeRequireItemCode"),
                                    QStringLiteral("TMfrManufacturePatternItemCode")};
    return t;
}

TTemplateForm::TTemplateForm(QWidget *parent) : TStyleOrderForm(templateTables(), parent)
{
    setWindowTitle(QStringLiteral("办单"));
    // a template has no printed form
    Action_Preview->setVisible(false);
    Action_Print->setVisible(false);
    // Created with PanelH as parent. addHeaderField then places it in the header's next free
    // place, after the base window's own fields.
    ComboBox_TemplateClass = new QComboBox(PanelH);
    ComboBox_TemplateClass->setObjectName(QStringLiteral("ComboBox_TemplateClass"));
    addHeaderField(QStringLiteral("办单类别"), ComboBox_TemplateClass);
    Memo_FactureDesc = addMemoPage("Memo_FactureDesc", QStringLiteral("制作说明"), QStringLiteral("FactureDesc"));
    Memo_PackageDesc = addMemoPage("Memo_PackageDesc", QStringLiteral("包装说明"), QStringLiteral("PackageDesc"));
    Memo_AssistantMaterial = addMemoPage("Memo_AssistantMaterial", QStringLiteral("辅料"), QStringLiteral("AssistantMaterial"));
    Memo_CustomerRemark = addMemoPage("Memo_CustomerRemark", QStringLiteral("客户评语"), QStringLiteral("CustomerRemark"));
}

void TTemplateForm::InitDataSets()
{
    TStyleOrderForm::InitDataSets();
    // Runs after the base binding so the class code joins the same field set. The list is cleared
    // first so that calling InitDataSets again does not add the names twice.
    Fields.code(ComboBox_TemplateClass, QStringLiteral("TemplateClassCode"));
    ComboBox_TemplateClass->clear();
    FillCodeNameList(ComboBox_TemplateClass, QStringLiteral("TTemplateClass"), QStringLiteral("TemplateClassCode"), Where(),
                     QStringLiteral("TemplateClassName"));
    // an empty first item: the class can be cleared again
    ComboBox_TemplateClass->insertItem(0, QString());
}

bool TTemplateForm::selectBill(QString &code)
{
    return SelectTemplate(code);
}

} // namespace qorvan::production
