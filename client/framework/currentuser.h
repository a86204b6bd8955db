#pragma once
#include <QString>

namespace qorvan {

// Who is working: filled once after the log-in.
struct TCurrentUser {
    QString UserCode;
    QString UserName;
    QString CompanyName;
    bool IsAdmin = false;
    QString LanguageId = QStringLiteral("1");
    bool AllEmployees = true;
};

const TCurrentUser &CurrentUser();
// Reads the user's row, the company name and the screen language.
void LoadCurrentUser(const QString &userCode, bool allEmployees);

} // namespace qorvan
