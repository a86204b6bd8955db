/*
 * Builds code-table windows from descriptions. Helpers fill a CodeTableDesc for the two usual
 * shapes, and TCodeTableForm applies the description's table, key, order, columns and lookups when
 * its datasets are set up. Registration ties each class name to a factory that builds the window
 * from its description. For class trees, a save is refused when any parent chain leads back to a
 * class.
 */
#include "codetableform.h"
#include "dm.h"
#include "formregistry.h"
#include "messages.h"

#include <QAction>
#include <QApplication>
#include <QHash>
#include <QSet>

namespace qorvan {

CodeTableDesc CodeNameTable(const char *cls, const char *caption, const char *table, const char *key,
                            const char *keyCaption, const char *name, const char *nameCaption, const char *orderBy)
{
    // The key column is 120 wide and the name column 180. The empty braces at the end leave
    // lookups, hidden fields and the parent field empty, so this table is never checked for loops.
    return {QString::fromLatin1(cls), QString::fromUtf8(caption), QString::fromLatin1(table), QString::fromLatin1(key),
            {Column(key, keyCaption, 120), Column(name, nameCaption, 180)}, QString::fromLatin1(orderBy), {}, {}, {}};
}

CodeTableDesc ClassTreeTable(const char *cls, const char *caption, const char *table, const char *key,
                             const char *name, const char *parent)
{
    return {QString::fromLatin1(cls),
            QString::fromUtf8(caption),
            QString::fromLatin1(table),
            QString::fromLatin1(key),
            {Column(key, "分类编号", 120), Column(name, "分类名称", 180), Column(parent, "上级分类编号", 120)},
            {},
            {},
            {},
            QString::fromLatin1(parent)};
}

// -------------------------------------------------------------- TCodeTableForm

TCodeTableForm::TCodeTableForm(const CodeTableDesc &desc, QWidget *parent)
    : TBaseMainDBForm(parent, MakeLookupModel), m_desc(desc)
{
    setObjectName(desc.className);
    setWindowTitle(desc.caption);
}

void TCodeTableForm::InitDataSets()
{
    // The base setup runs first, and the description's values are then set over it.
    TBaseMainDBForm::InitDataSets();
    TableName = m_desc.table;
    KeyField = m_desc.key;
    WhereClause.orderBy = m_desc.orderBy;
    model()->setColumns(m_desc.columns);
    for (const LookupDef &l : m_desc.lookups)
        model()->addLookup(TDM::connection(), l);
}

void TCodeTableForm::openData()
{
    TBaseMainDBForm::openData();
    setUpGrid(DBGridH->view(), m_desc.hidden);
}

QString TCodeTableForm::classInCycle() const
{
    // The map is built from the rows now in the dataset, so the check sees what is about to be
    // saved.
    QHash<QString, QString> parentOf;
    for (int r = 0; r < ClientDataSetH->rowCount(); ++r)
        parentOf.insert(ClientDataSetH->valueAt(r, m_desc.key).toString(),
                        ClientDataSetH->valueAt(r, m_desc.parentField).toString());
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        QSet<QString> seen{it.key()};
        // Example: A's parent is B and B's parent is A. The walk from A reaches B, then A, and A
        // is returned. A parent code that has no row of its own ends the walk.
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

bool TCodeTableForm::save()
{
    if (m_desc.parentField.isEmpty())
        return TBaseMainDBForm::save();
    // as save does: an open editor hands over its text first
    if (QWidget *w = QApplication::focusWidget(); w && DBGridH->view()->isAncestorOf(w))
        DBGridH->view()->setFocus();
    // If the current row cannot be posted, nothing is saved.
    if (!RunGuarded([this] { ClientDataSetH->checkBrowseMode(); }))
        return false;
    const QString looped = classInCycle();
    if (!looped.isEmpty()) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："),
                  QStringLiteral("分类 %1 的上级分类编号指向它自己或它的下级分类。").arg(looped));
        return false;
    }
    return TBaseMainDBForm::save();
}

void RegisterCodeTableForms(const QList<CodeTableDesc> &descs)
{
    for (const CodeTableDesc &s : descs) {
        const CodeTableDesc *desc = &s;
        RegisterFormClass(s.className, [desc](QWidget *parent) -> QWidget * { return new TCodeTableForm(*desc, parent); });
    }
}

} // namespace qorvan
