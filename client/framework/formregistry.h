#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

namespace qorvan {

// Window classes that can be opened by name: menus, the navigator, module
// records and EditRecordDialog look them up here. Each area registers its
// windows once, explicitly, when the program starts.
using FormFactory = std::function<QWidget *(QWidget *parent)>;

void RegisterFormClass(const QString &className, FormFactory factory);
bool IsFormClassRegistered(const QString &className);
QStringList RegisteredFormClasses();
// A new window of the class, named after it (its component name), so that a
// second request can find it; nullptr for an unknown name.
QWidget *CreateFormByClassName(const QString &className, QWidget *parent = nullptr);

template <class T> void RegisterForm(const QString &className)
{
    RegisterFormClass(className, [](QWidget *parent) -> QWidget * { return new T(parent); });
}

} // namespace qorvan
