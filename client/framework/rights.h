#pragma once
#include <QString>
#include <functional>

namespace qorvan {

// What a user may do in a window.
enum class Right { Browse, AddNew, Alter, Delete, Print, Check };

// Whether the current user may do this in the window of this class (for a
// plug-in module: its file name). Every window that opens and every command
// that writes asks here, so that one place decides. Until a check is set,
// everyone may.
bool MayUse(const QString &formClass, Right right = Right::Browse);
using RightsCheck = std::function<bool(const QString &formClass, Right right)>;
void SetRightsCheck(RightsCheck check);

// The word a refused user reads.
QString RefusedText(const QString &what);

} // namespace qorvan

class QWidget;

namespace qorvan {

// The class whose rights a window follows: the name it was opened under, or
// for an editor the window that opened it (its "rightsClass" property).
QString RightsClassOf(const QWidget *form);
bool MayUseHere(const QWidget *form, Right right);
// Throws db::DbError with the refusal when the window's user lacks the right:
// commands that write ask here, whatever state their buttons are in.
void RequireRight(const QWidget *form, Right right, const QString &what);
// Disables the standard actions (by object name) the window's user may not
// use; never enables one.
void DisableRefusedActions(QWidget *form);

} // namespace qorvan
