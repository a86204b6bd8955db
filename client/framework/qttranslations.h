#pragma once
#include <QString>

namespace qorvan {

// Qt's own texts — standard buttons, colour, file and printer dialogs — in
// the client's language: "1" simplified (zh_CN), "2" traditional (zh_TW).
// False when the translation files are not installed; the texts then stay
// as Qt has them.
bool InstallQtTranslations(const QString &languageId);

} // namespace qorvan
