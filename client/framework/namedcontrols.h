#pragma once
#include "db/database.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qorvan {

// Controls laid out in code get their component names, which the screen
// texts and the tests find them by.
inline QLabel *NamedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

inline QLineEdit *NamedLineEdit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The "…" button beside a code box that opens its pick list.
inline QToolButton *NamedPickButton(const char *name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("…"));
    return b;
}

// Typing stops at the column's width (an editable combo box's line edit,
// a box the field binder does not know).
inline void LimitToColumn(QLineEdit *edit, db::Database &db, const QString &table, const QString &field)
{
    if (const db::ColumnInfo *c = db.tableInfo(table).column(field); c && c->width > 0)
        edit->setMaxLength(c->width);
}

} // namespace qorvan
