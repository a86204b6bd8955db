#pragma once
#include <QString>

namespace qorvan {

// The log-in record of the database: Landing marks a user on line, and one
// TSysOperationLog row per log-in gets its ExitTime at log-out.
void RecordLogin(const QString &userCode);
void RecordLogout(const QString &userCode);

} // namespace qorvan
