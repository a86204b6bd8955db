#pragma once
#include <QString>

namespace qorvan {

// TSysUser.Pwd holds an Argon2id hash (or nothing for an empty password).
QString hashPassword(const QString &plain);
bool isPasswordHash(const QString &stored);
bool verifyPasswordHash(const QString &stored, const QString &plain);

} // namespace qorvan
