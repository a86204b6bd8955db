#pragma once
#include "common.h"
#include "detailpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <memory>

// What a clerk's typing does to a window's boxes and grids.
namespace qorvan::test {

// A window shown as a clerk opens it, kept alive by the test when closed.
template <class F> std::unique_ptr<F> showWindow()
{
    auto f = std::make_unique<F>();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    f->show();
    return f;
}

// The values of one field of every visible row.
inline QStringList column(const db::DataSet &ds, const QString &field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.valueAt(r, field).toString();
    return out;
}

inline void typeCode(QLineEdit *e, const QString &code)
{
    e->setText(code);
    emit e->editingFinished();
}

inline void pick(QComboBox *box, const QString &code)
{
    box->setCurrentIndex(IndexOfCode(box, code));
}

// Sets a cell of a detail grid as typing would.
inline void setCell(TDetailGridPanel *p, int row, const QString &field, const QVariant &v)
{
    QVERIFY(p->Model->setData(p->Model->index(row, p->Model->columnOfField(field)), v));
}

} // namespace qorvan::test
