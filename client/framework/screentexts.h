#pragma once
#include <QList>
#include <QString>

class QWidget;

namespace qorvan {

// The screen language of this workstation: "1" simplified, "2" traditional
// ([SYSTEM] LANGUAGEID of VedEv.onf).
QString ScreenLanguage();

// Replaces a window's captions, hints and column titles by those of the
// language ("1" simplified, "2" traditional) in "<window>.onf", section
// "LG<id>", keys "<component>.C" / ".H": the user's own file first, then the
// file shipped with the program. A missing key gives back the text the
// window was built with.
void ApplyScreenTexts(QWidget *window, const QString &languageId);

// The keys and texts a window was built with, exactly as ApplyScreenTexts
// reads them; the shipped screen-text files are made from these.
struct ScreenText {
    QString key;
    QString text;
};
QList<ScreenText> CollectScreenTexts(QWidget *window);

// The folder of the shipped screen-text files: "lib" beside the program, or
// share/qorvan/lib of an installation. An empty folder: none.
QString shippedTextsFolder();
void setShippedTextsFolder(const QString &folder);

// Writes the window's texts to TExpInfo for translators, only when
// [SYSTEM] EXP in VedEv.onf is "Y".
void ExportScreenTexts(QWidget *window);

} // namespace qorvan
