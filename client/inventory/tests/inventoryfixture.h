#pragma once
// What the inventory window tests share: the area registered over the test
// database, and a bill window opened on a bill.
#include "formregistry.h"
#include "inventory.h"
#include "mtrbillforms.h"
#include "windowfixture.h"

#include <QLineEdit>

namespace qorvan::test {

inline void startInventory(WindowFixture &m)
{
    m.start([] {
        inventory::registerForms();
        inventory::registerProcedures();
    });
}

// The window of formClass, shown on the bill of this code: the stored one,
// or a new bill that has taken the code. Null when no such window is registered.
inline inventory::TMtrBillForm *openBill(const QString &formClass, const QString &code)
{
    auto *f = qobject_cast<inventory::TMtrBillForm *>(CreateFormByClassName(formClass));
    if (!f)
        return nullptr;
    f->show();
    f->resize(1100, 600);   // after the placement the window restores on show
    f->Edit_BillCode->setText(code);
    emit f->Edit_BillCode->editingFinished();
    return f;
}

// The window of formClass shown, with code typed into its code box and the
// box left, as a clerk opens a record.
template <class Form> Form *openOn(const QString &formClass, QLineEdit *Form::*codeBox, const QString &code)
{
    auto *f = qobject_cast<Form *>(CreateFormByClassName(formClass));
    if (!f)
        return nullptr;
    f->show();
    (f->*codeBox)->setText(code);
    emit (f->*codeBox)->editingFinished();
    return f;
}

} // namespace qorvan::test
