#pragma once
#include "common.h"

#include <QStringList>

namespace qorvan {

// A list of codes as a clerk types it or a selection dialog fills it:
// 'A','B' or A, B (commas, also full-width ones, or semicolons between),
// a quote inside a quoted code doubled. Throws db::DbError naming the text
// when a quote is left open or a code carries one unquoted, so that nothing
// of the text ever reaches SQL but the codes themselves, each bound.
QStringList SplitCodeList(const QString &text);
// The codes quoted and joined, as the selection dialogs fill a box.
QString JoinCodeList(const QStringList &codes);
// "column IN (?, ?, …)" of the codes of a typed list; an empty text gives
// an empty condition (no filter).
Where InCodeList(const QString &column, const QString &text);

} // namespace qorvan
