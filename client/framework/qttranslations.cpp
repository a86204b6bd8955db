/*
 * Switches Qt's built-in texts to Simplified or Traditional Chinese: removes the translator this
 * function installed last time, sets the default QLocale, then loads the qtbase translation from
 * Qt's translations folder and installs it.
 */
#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace qorvan {

bool InstallQtTranslations(const QString &languageId)
{
    static std::unique_ptr<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    const QLocale locale(QLocale::Chinese, languageId == QLatin1String("2") ? QLocale::Taiwan : QLocale::China);
    QLocale::setDefault(locale);
    auto translator = std::make_unique<QTranslator>();
    // On failure the earlier translator is already removed and the default locale already changed.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
    return true;
}

} // namespace qorvan
