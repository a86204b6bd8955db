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
