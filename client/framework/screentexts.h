#pragma once
#include <QString>

class QWidget;

namespace qorvan {

// Replaces a window's captions, hints and column titles by those of the
// language ("1" simplified, "2" traditional) in "<window>.onf", section
// "LG<id>", keys "<component>.C" / ".H". A missing key gives back the text
// the window was built with.
void ApplyScreenTexts(QWidget *window, const QString &languageId);

// Writes the window's texts to TExpInfo for translators, only when
// [SYSTEM] EXP in VedEv.onf is "Y".
void ExportScreenTexts(QWidget *window);

} // namespace qorvan
