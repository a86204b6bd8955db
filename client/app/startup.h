#pragma once
#include "dm.h"

#include <QString>
#include <memory>

namespace qorvan {

// Opens the data module from Connection.udl. A missing, malformed or
// unreachable connection is reported with the system's texts and the
// connection dialog is offered; nullptr when the user gives up or the
// database's version does not fit this program.
std::unique_ptr<TDM> ConnectDataModule(const QString &udlPath);

// The whole client: connection, log-in, main window, log-out.
int RunClient(const QString &udlPath);

} // namespace qorvan
