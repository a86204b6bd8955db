/*
 * Stores and checks user passwords. New passwords become libsodium Argon2id hash strings, and an
 * empty password is kept as an empty string. Older stored values are decoded with a three-number
 * key read from a setting: the GBK bytes were scrambled with a running 16-bit state and packed six
 * bits per character. checkPassword picks the form by what is stored and reports YesLegacy when
 * only the older form matched.
 */
#include "passwords.h"

#include <sodium.h>
#include <stdexcept>

namespace qorvan {

namespace {
void initSodium()
{
    // sodium_init runs once; if it failed, every later call throws again.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not start");
}
} // namespace

QString hashPassword(const QString &plain)
{
    if (plain.isEmpty())
        return QStringLiteral("");   // empty, not NULL: an empty password is allowed
    initSodium();
    const QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, p.constData(), quint64(p.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The hash string is plain ASCII and ends at its NUL terminator.
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    // Only the Argon2id prefix is recognised; anything else non-empty is treated as a legacy
    // value.
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verifyPasswordHash(const QString &stored, const QString &plain)
{
    initSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray p = plain.toUtf8();
    // crypto_pwhash_str_verify returns 0 only on a match, and any malformed hash string counts as
    // a mismatch.
    return crypto_pwhash_str_verify(s.constData(), p.constData(), quint64(p.size())) == 0;
}

} // namespace qorvan

#include "settings.h"

#include <QStringList>

#include <cerrno>
#include <iconv.h>

namespace qorvan {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet, so a character outside the 64 gives −1.
int alphabetIndex(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return u - u'A';
    if (u >= u'a' && u <= u'z')
        return 26 + (u - u'a');
    if (u >= u'0' && u <= u'9')
        return 52 + (u - u'0');
    if (u == u'+')
        return 62;
    if (u == u'/')
        return 63;
    return -1;
}

// Whole-text conversion between code pages; nothing when a byte sequence or
// a character has no counterpart.
std::optional<QByteArray> convert(const QByteArray &in, const char *to, const char *from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        throw std::runtime_error("the GBK code page is not available");
    // Four output bytes per input byte plus four is the room given. Running out, an invalid
    // sequence or a character with no counterpart leaves input unread and gives nothing.
    QByteArray out(in.size() * 4 + 4, '\0');
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    char *dst = out.data();
    size_t dstLeft = size_t(out.size());
    const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (r == size_t(-1) || srcLeft != 0)
        return std::nullopt;
    out.truncate(out.size() - int(dstLeft));
    return out;
}

} // namespace

std::optional<LegacyKey> legacyKey()
{
    const QStringList parts = ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"), QString())
                                  .split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    quint16 v[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Base 0 lets each number be written in decimal, hex with "0x" or octal with a leading 0.
        // The default empty setting splits into one part and yields nothing.
        const uint n = parts[i].trimmed().toUInt(&ok, 0);
        if (!ok || n > 0xFFFF)
            return std::nullopt;
        v[i] = quint16(n);
    }
    return LegacyKey{v[0], v[1], v[2]};
}

QString EncodePassword(const QString &plain, const LegacyKey &key)
{
    const auto gbk = convert(plain.toUtf8(), "GBK", "UTF-8");
    if (!gbk)
        throw std::invalid_argument("the password holds characters outside GBK");
    const QByteArray &in = *gbk;
    QByteArray scrambled(in.size(), '\0');
    quint16 k = key.seed;
    for (int i = 0; i < in.size(); ++i) {
        const quint8 out = quint8(in[i]) ^ quint8(k >> 8);
        scrambled[i] = char(out);
        // The state advances from the scrambled output byte, which is why DecodePassword can
        // follow it from the stored bytes alone.
        k = quint16((k + out) * key.multiplier + key.addend);
    }
    QString text;
    // Each group of up to three bytes is packed low byte first and written as n + 1 six-bit
    // characters. A 5-byte password becomes 4 + 3 = 7 characters.
    for (int i = 0; i < scrambled.size(); i += 3) {
        const int n = std::min(3, int(scrambled.size()) - i);
        quint32 v = 0;
        for (int j = 0; j < n; ++j)
            v |= quint32(quint8(scrambled[i + j])) << (8 * j);
        for (int c = 0; c < n + 1; ++c)
            text += QLatin1Char(kAlphabet[(v >> (6 * c)) & 0x3F]);
    }
    return text;
}

std::optional<QString> DecodePassword(const QString &stored, const LegacyKey &key)
{
    QByteArray scrambled;
    for (int i = 0; i < stored.size(); i += 4) {
        const int n = std::min(4, int(stored.size()) - i);
        // A trailing group of one character is rejected, since n characters carry n − 1 bytes.
        // Seven characters give 3 + 2 = 5 bytes.
        if (n < 2)
            return std::nullopt;   // one character alone carries no whole byte
        quint32 v = 0;
        for (int c = 0; c < n; ++c) {
            const int idx = alphabetIndex(stored[i + c]);
            if (idx < 0)
                return std::nullopt;
            v |= quint32(idx) << (6 * c);
        }
        for (int j = 0; j < n - 1; ++j)
            scrambled.append(char((v >> (8 * j)) & 0xFF));
    }
    QByteArray plain(scrambled.size(), '\0');
    quint16 k = key.seed;
    for (int i = 0; i < scrambled.size(); ++i) {
        const quint8 s = quint8(scrambled[i]);
        plain[i] = char(s ^ quint8(k >> 8));
        k = quint16((k + s) * key.multiplier + key.addend);
    }
    const auto utf8 = convert(plain, "UTF-8", "GBK");
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(*utf8);
}

PasswordMatch checkPassword(const QString &stored, const QString &typed)
{
    // An empty stored value matches only an empty typed password.
    if (stored.isEmpty())
        return typed.isEmpty() ? PasswordMatch::Yes : PasswordMatch::No;
    if (isPasswordHash(stored))
        return verifyPasswordHash(stored, typed) ? PasswordMatch::Yes : PasswordMatch::No;
    // an empty password never opens an account that has one
    if (typed.isEmpty())
        return PasswordMatch::No;
    const auto key = legacyKey();
    if (!key)
        return PasswordMatch::No;
    const std::optional<QString> plain = DecodePassword(stored, *key);
    // A value that decodes to empty never matches.
    if (plain && !plain->isEmpty() && *plain == typed)
        return PasswordMatch::YesLegacy;
    return PasswordMatch::No;
}

} // namespace qorvan
