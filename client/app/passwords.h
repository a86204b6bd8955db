#pragma once
#include <QString>
#include <optional>

namespace qorvan {

// TSysUser.Pwd holds an Argon2id hash (or nothing for an empty password).
QString hashPassword(const QString &plain);
bool isPasswordHash(const QString &stored);
bool verifyPasswordHash(const QString &stored, const QString &plain);

// The older scrambling of stored passwords, kept only to accept a stored
// legacy value once and replace it by a hash. Its three 16-bit constants
// are a setting: [SYSTEM] PwdKey = "seed,multiplier,addend" in VedEv.onf.
struct LegacyKey {
    quint16 seed;
    quint16 multiplier;
    quint16 addend;
};
std::optional<LegacyKey> legacyKey();
// Old installations scrambled the GBK bytes of the password. EncodePassword
// throws std::invalid_argument for text GBK cannot hold; DecodePassword gives
// nothing for a value that is not a whole packing or not GBK text.
QString EncodePassword(const QString &plain, const LegacyKey &key);
std::optional<QString> DecodePassword(const QString &stored, const LegacyKey &key);

// Whether a typed password matches a stored value of any form.
enum class PasswordMatch { No, Yes, YesLegacy };
PasswordMatch checkPassword(const QString &stored, const QString &typed);

} // namespace qorvan
