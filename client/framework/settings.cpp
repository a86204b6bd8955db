#include "settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace qorvan {

namespace {
QString g_folder;
}

QString settingsFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString env = qEnvironmentVariable("QORVAN_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qorvan/lib");
}

void setSettingsFolder(const QString &folder)
{
    g_folder = folder;
}

QString settingsPath(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // a window or file name never carries a folder of its own
    name = name.section(QLatin1Char('/'), -1);
    return QDir(settingsFolder()).filePath(name);
}

QString ReadSetting(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    QSettings s(settingsPath(file), QSettings::IniFormat);
    const QVariant v = s.value(section + QLatin1Char('/') + key);
    if (!v.isValid())
        return defaultValue;
    // a value with commas reads back as a list
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // errors are swallowed: a read-only settings folder must not stop the work
    QDir().mkpath(settingsFolder());
    QSettings s(settingsPath(file), QSettings::IniFormat);
    s.setValue(section + QLatin1Char('/') + key, value);
    s.sync();
}

int ReadTimerInterval()
{
    bool ok = false;
    const int ms = ReadSetting(QStringLiteral(".\\LIB\\VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"),
                               QStringLiteral("1000"))
                       .toInt(&ok);
    return ok && ms > 0 ? ms : 1000;
}

} // namespace qorvan
