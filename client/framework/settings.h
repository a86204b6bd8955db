#pragma once
#include <QHash>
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

// The files are read and written as the old ones were: sections and keys
// match ignoring case, a value runs to the end of its line (';' included),
// and writing one key changes that line only (or adds it to its section, or
// adds the section), so comments and other keys stay as they are. A file is
// parsed once per change and replaced atomically when written.
QString ReadSetting(const QString &file, const QString &section, const QString &key, const QString &defaultValue);
// Every key of one section, by its lower-case name.
QHash<QString, QString> ReadSection(const QString &file, const QString &section);
// The same for a file given by its full path (the screen texts shipped with the program).
QHash<QString, QString> ReadSectionAt(const QString &path, const QString &section);
void WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value);
int ReadTimerInterval();

} // namespace qorvan
