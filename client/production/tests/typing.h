#pragma once
#include "common.h"
#include "detailpanel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

// What a clerk's typing does to a window's boxes and grids.
namespace qorvan::test {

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
