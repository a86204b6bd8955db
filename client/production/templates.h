#pragma once
#include "styleorderform.h"

namespace qorvan::production {

// "办单": an order template, the bill a customer's style is first sampled from.
class TTemplateForm : public TStyleOrderForm {
    Q_OBJECT
public:
    explicit TTemplateForm(QWidget *parent = nullptr);

    QComboBox *ComboBox_TemplateClass;
    QPlainTextEdit *Memo_FactureDesc, *Memo_PackageDesc, *Memo_AssistantMaterial, *Memo_CustomerRemark;

protected:
    void InitDataSets() override;
    bool selectBill(QString &code) override;
};

// The tables and serial groups of templates.
const StyleOrderTables &templateTables();

} // namespace qorvan::production
