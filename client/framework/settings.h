#pragma once
#include <QString>

namespace qorvan {

// The settings folder holds the ".onf" files (INI, UTF-8). In order: the
// folder set by the command line, $QORVAN_SETTINGS, the user's configuration
// folder + "qorvan/lib".
QString settingsFolder();
void setSettingsFolder(const QString &folder);
// ".\lib\VedEv.onf", ".\LIB\VedEv.onf" and "VedEv.onf" all name the same file:
// only the file name counts, inside the settings folder.
QString settingsPath(const QString &file);

QString ReadSetting(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
void WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value);
int ReadTimerInterval();

} // namespace qorvan
