#pragma once
// What the window tests of the sales area share.
#include "formfixture.h"
#include "masterdata.h"
#include "sales.h"

#include <QLineEdit>
#include <memory>

namespace qorvan::test {

// A window shown for a test, owned by the test rather than freed on close.
template <class F> std::unique_ptr<F> shownWindow()
{
    auto w = std::make_unique<F>();
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->show();
    return w;
}

// Text typed into a box that is then left, as a clerk would.
inline void typeInto(QLineEdit *box, const QString &text)
{
    box->setText(text);
    emit box->editingFinished();
}

// A fresh database with the windows and procedures of master data and sales.
inline void startSales(FormFixture &m)
{
    m.start();
    masterdata::registerForms();
    masterdata::registerProcedures();
    sales::registerForms();
    sales::registerProcedures();
}

} // namespace qorvan::test
