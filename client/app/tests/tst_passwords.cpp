/*
 * Tests the password helpers: the legacy reversible encoding under a three-part key, the hash
 * form, and checkPassword, which accepts each stored form. For the legacy encoding the tests check
 * packed lengths, the output alphabet, round trips, fixed known answers and rejection of malformed
 * stored text. initTestCase points the settings at a temporary folder once, so a setting written
 * by one test function is still there for every later one. QtTest runs the slots in declaration
 * order, and checkAllForms relies on that: it must see the key missing before it writes it itself.
 */
#include "passwords.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

class TstPasswords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Used for every encode here; checkAllForms and later tests write the same three numbers as
    // settings text so that checkPassword can decode with this key.
    const LegacyKey m_key{0x3C5A, 0x9E37, 0x1D2B};

private slots:
    // Settings go to the temporary directory, which is deleted with m_dir, and all later tests
    // share that one folder.
    void initTestCase() { setSettingsFolder(m_dir.path()); }

    void legacyRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        // Lengths follow groups of three bytes packed into four characters with no padding: the
        // nine bytes of "PassWord1" make three groups and 12 characters, and a leftover one or two
        // bytes adds two or three characters, so four bytes give 4+2 = 6.
        QTest::addColumn<int>("packedLength");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one byte") << "a" << 2;
        QTest::newRow("two bytes") << "ab" << 3;
        QTest::newRow("three bytes") << "abc" << 4;
        QTest::newRow("four bytes") << "abcd" << 6;
        QTest::newRow("Chinese") << "密码" << 6;   // four GBK bytes
        QTest::newRow("case matters") << "PassWord1" << 12;
    }
    void legacyRoundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(int, packedLength);
        const QString stored = EncodePassword(plain, m_key);
        QCOMPARE(stored.size(), packedLength);
        // An empty password encodes to empty text, so inequality is checked only for non-empty
        // input.
        QVERIFY(stored.isEmpty() || stored != plain);
        // Every stored character must be a letter, digit, '+' or '/'; no padding character may
        // appear.
        for (const QChar c : stored)
            QVERIFY(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/'));
        // value_or turns a failed decode into a marker that equals no row's plain text, so a
        // failure shows up as a mismatch.
        QCOMPARE(DecodePassword(stored, m_key).value_or(QStringLiteral("<undecodable>")), plain);
        // another key reads something else
        if (!plain.isEmpty())
            QVERIFY(DecodePassword(stored, LegacyKey{1, 2, 3}) != plain);
    }

    // Checks that the first output character depends only on the first input byte, while a
    // different second byte still changes the result.
    void keyStreamChainsOnScrambledBytes()
    {
        // the same letter twice scrambles to two different bytes
        const QString s = EncodePassword(QStringLiteral("aa"), m_key);
        const QString one = EncodePassword(QStringLiteral("a"), m_key);
        // "a" and "aa" share their first scrambled byte, so they share the first packed character.
        QCOMPARE(s.left(1), one.left(1));
        QVERIFY(s != EncodePassword(QStringLiteral("ab"), m_key));
    }

    // Covers every stored form: an empty stored value accepts only an empty typed password, a hash
    // matches only its exact text, and a legacy value matches only once the key is in the
    // settings, which then gives YesLegacy rather than Yes.
    void checkAllForms()
    {
        QCOMPARE(checkPassword(QString(), QString()), PasswordMatch::Yes);
        QCOMPARE(checkPassword(QString(), QStringLiteral("x")), PasswordMatch::No);
        const QString hash = hashPassword(QStringLiteral("秘密 1"));
        QVERIFY(isPasswordHash(hash));
        // The hash must not carry the plain text.
        QVERIFY(!hash.contains(QStringLiteral("秘密")));
        QCOMPARE(checkPassword(hash, QStringLiteral("秘密 1")), PasswordMatch::Yes);
        QCOMPARE(checkPassword(hash, QStringLiteral("秘密 2")), PasswordMatch::No);
        const QString legacy = EncodePassword(QStringLiteral("old"), m_key);
        // without the constants in the settings, a legacy value is never accepted
        QCOMPARE(checkPassword(legacy, QStringLiteral("old")), PasswordMatch::No);
        // From here on the key setting stays written for every later test function, because they
        // all share the one settings folder.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"),
                     QStringLiteral("0x3C5A,0x9E37,0x1D2B"));
        QCOMPARE(checkPassword(legacy, QStringLiteral("old")), PasswordMatch::YesLegacy);
        // The legacy comparison is case-sensitive.
        QCOMPARE(checkPassword(legacy, QStringLiteral("Old")), PasswordMatch::No);
    }

    // Worked out with pencil from the key stream and the packing, key
    // 0x3C5A/0x9E37/0x1D2B. "a": 0x61 ^ (0x3C5A >> 8) = 0x5D; 0x5D packs as
    // 29 ("d") then 1 ("B"). Chinese text is scrambled as its GBK bytes.
    void knownAnswers_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("stored");
        QTest::newRow("one byte") << "a" << "dB";
        QTest::newRow("one group") << "abc" << "dhHH";
        QTest::newRow("three groups") << "PassWord1" << "s5zxpp0CDb0S";
        QTest::newRow("GBK C3DC C2EB") << "密码" << "/XeXtA";
        QTest::newRow("GBK BEC9 C3DC C2EB") << "旧密码" << "CGDhGcLo";
    }
    void knownAnswers()
    {
        QFETCH(QString, plain);
        QFETCH(QString, stored);
        // Checks both directions against fixed text, so any change to the key stream or the
        // packing order fails here.
        QCOMPARE(EncodePassword(plain, m_key), stored);
        QCOMPARE(DecodePassword(stored, m_key).value_or(QStringLiteral("<undecodable>")), plain);
    }

    void undecodableNeverMatches_data()
    {
        // Each row breaks the stored form differently: a character outside the alphabet, a blank
        // inside, a length that leaves one lone character (5 and 1, both 1 mod 4), or a multibyte
        // lead byte left without its trail.
        QTest::addColumn<QString>("stored");
        QTest::newRow("character outside the alphabet") << "dB!";
        QTest::newRow("blank inside") << "dh HH";
        QTest::newRow("lone last character") << "dhHHd";
        QTest::newRow("lone character") << "d";
        QTest::newRow("GBK lead byte without its trail") << "9C";   // 0x81 ^ 0x3C = 0xBD
    }
    void undecodableNeverMatches()
    {
        QFETCH(QString, stored);
        // The key is written so that checkPassword does try the legacy decode, and the rejection
        // comes from the malformed text rather than from a missing key.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"),
                     QStringLiteral("0x3C5A,0x9E37,0x1D2B"));
        QVERIFY(!DecodePassword(stored, m_key).has_value());
        // Even an empty typed password must not match an undecodable stored value.
        QCOMPARE(checkPassword(stored, QString()), PasswordMatch::No);
        QCOMPARE(checkPassword(stored, QStringLiteral("a")), PasswordMatch::No);
        QCOMPARE(checkPassword(stored, QStringLiteral("abc")), PasswordMatch::No);
    }

    // An empty typed password must fail against both a legacy value and a hash of a non-empty
    // password.
    void emptyTypedNeverMatchesAStoredValue()
    {
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"),
                     QStringLiteral("0x3C5A,0x9E37,0x1D2B"));
        QCOMPARE(checkPassword(EncodePassword(QStringLiteral("x"), m_key), QString()), PasswordMatch::No);
        QCOMPARE(checkPassword(hashPassword(QStringLiteral("x")), QString()), PasswordMatch::No);
        // An emoji cannot be encoded, so EncodePassword throws std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, EncodePassword(QStringLiteral("😀"), m_key));
    }
};

// Runs with no GUI application object.
QTEST_GUILESS_MAIN(TstPasswords)
#include "tst_passwords.moc"
