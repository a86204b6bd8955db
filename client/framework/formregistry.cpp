/*
 * Keeps a process-wide map from class name to factory, created on first use; the register
 * functions fill it and CreateFormByClassName reads it.
 */
#include "formregistry.h"

#include <QHash>

namespace qorvan {

namespace {
QHash<QString, FormFactory> &registry()
{
    static QHash<QString, FormFactory> r;
    return r;
}
} // namespace

void RegisterFormClass(const QString &className, FormFactory factory)
{
    // insert replaces any earlier factory registered under the same name.
    registry().insert(className, std::move(factory));
}

bool IsFormClassRegistered(const QString &className)
{
    return registry().contains(className);
}

QStringList RegisteredFormClasses()
{
    // Sorted, because QHash keys come in no fixed order.
    QStringList names = registry().keys();
    names.sort();
    return names;
}

QWidget *CreateFormByClassName(const QString &className, QWidget *parent)
{
    const auto it = registry().constFind(className);
    if (it == registry().constEnd())
        return nullptr;
    QWidget *w = (*it)(parent);
    w->setObjectName(className);
    return w;
}

} // namespace qorvan
