/*
 * Holds one process-wide rights predicate and answers every rights question through it; until
 * SetRightsCheck installs one, the empty function lets everything through. The widget functions
 * first work out the class name a window's rights follow, then ask MayUse. The answer is used to
 * throw DbError with the refusal text, or to disable standard actions and their matching buttons.
 */
#include "rights.h"

namespace qorvan {

namespace {
RightsCheck &check()
{
    // A function-local static, so the check exists on first use whatever order statics are set up
    // in.
    static RightsCheck c;
    return c;
}
} // namespace

bool MayUse(const QString &formClass, Right right)
{
    return !check() || check()(formClass, right);
}

void SetRightsCheck(RightsCheck c)
{
    check() = std::move(c);
}

QString RefusedText(const QString &what)
{
    return QStringLiteral("对不起，您没有使用“%1”的权限！").arg(what);
}

} // namespace qorvan

#include "db/error.h"
#include "formregistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QWidget>

namespace qorvan {

QString RightsClassOf(const QWidget *form)
{
    if (!form)
        return QString();
    // A "rightsClass" property on the window takes precedence; an empty one is ignored.
    const QVariant lent = form->property("rightsClass");
    if (lent.isValid() && !lent.toString().isEmpty())
        return lent.toString();
    if (IsFormClassRegistered(form->objectName()))
        return form->objectName();
    // Last fallback: the C++ class name without namespaces, e.g. qorvan::OrderForm becomes
    // OrderForm.
    return QString::fromLatin1(form->metaObject()->className()).section(QLatin1String("::"), -1);
}

bool MayUseHere(const QWidget *form, Right right)
{
    return MayUse(RightsClassOf(form), right);
}

void RequireRight(const QWidget *form, Right right, const QString &what)
{
    if (!MayUseHere(form, right))
        throw db::DbError(RefusedText(what));
}

void DisableRefusedActions(QWidget *form)
{
    // 保存 and the line commands serve both new and changed rows
    const bool writes = MayUseHere(form, Right::AddNew) || MayUseHere(form, Right::Alter);
    const struct {
        const char *name;
        bool allowed;
    } actions[] = {
        {"Action_Insert", MayUseHere(form, Right::AddNew)}, {"Action_Delete", MayUseHere(form, Right::Delete)},
        {"Action_Print", MayUseHere(form, Right::Print)},   {"Action_Preview", MayUseHere(form, Right::Print)},
        {"Action_DoCheck", MayUseHere(form, Right::Check)}, {"Action_Save", writes},
        {"Action_InsertLine", writes},                      {"Action_DeleteLine", writes},
    };
    for (const auto &a : actions) {
        // Allowed commands are left as they are, which is why this never enables one.
        if (a.allowed)
            continue;
        const QString name = QString::fromLatin1(a.name);
        for (QAction *action : form->findChildren<QAction *>(name))
            action->setEnabled(false);
        // an editor's push buttons carry the same names
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>(QStringLiteral("BitBtn_") + name.mid(7)))
            b->setEnabled(false);
    }
}

} // namespace qorvan
