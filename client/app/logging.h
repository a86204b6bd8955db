#pragma once
#include <QString>

namespace qorvan {

// The log file of a program in the user's state folder:
// $XDG_STATE_HOME/qorvan/<program>.log, else ~/.local/state/qorvan/<program>.log.
QString LogFilePath(const QString &program);

// Routes Qt's warnings, errors and fatal messages (and info messages) to the
// program's log file as well as to the terminal, secrets masked in both.
// The file is kept under a megabyte: when it grows past that it becomes
// <program>.log.1 and a new one starts.
void InstallLogHandler(const QString &program);

// The text with the values of password-like keys (Password=, Pwd=,
// PGPASSWORD=, password in a connection URI) replaced by "***".
QString MaskSecrets(QString text);

} // namespace qorvan
