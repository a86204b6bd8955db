#pragma once
#include <QString>

class QMdiArea;
class QWidget;

namespace qorvan {

// Where ShowFormByName opens child windows: the main window's area. Without
// one, windows open on their own.
void SetFormHost(QMdiArea *area);
QMdiArea *FormHost();

// The open window of that class name, or a new one of the registered class,
// brought to the front. An unregistered name is announced by the caption the
// clerk chose it by (a menu item, a button, a module's name); an empty name
// does nothing. Returns the window, or nullptr.
QWidget *ShowFormByName(const QString &className, const QString &caption = QString());
// The open window of that class name, or nullptr.
QWidget *FindFormByName(const QString &className);

extern const QString NotProvidedText;

} // namespace qorvan
