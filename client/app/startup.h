#pragma once
#include "dm.h"

#include <QString>
#include <memory>

namespace qorvan {

// The Connection.udl the client uses when none is named: the one beside the
// program if it exists, else the one in the user's configuration folder if
// that exists, else a new one beside the program where the program's folder
// is writable (a build tree), else in the user's configuration folder (an
// installed program).
QString ChooseUdlPath(const QString &programDir, const QString &userConfigDir);

// Opens the data module from Connection.udl. A missing, malformed or
// unreachable connection is reported with the system's texts and the
// connection dialog is offered; nullptr when the user gives up or the
// database's version does not fit this program.
std::unique_ptr<TDM> ConnectDataModule(const QString &udlPath);

// The whole client: connection, log-in, main window, log-out.
int RunClient(const QString &udlPath);

} // namespace qorvan
