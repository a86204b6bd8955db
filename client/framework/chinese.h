#pragma once
#include <QString>

namespace qorvan {

// Simplified to traditional characters (OpenCC); the text unchanged when the
// conversion tables are missing.
QString toTraditional(const QString &text);

} // namespace qorvan
