#include "passwords.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

class TstPasswords : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    const LegacyKey m_key{0x3C5A, 0x9E37, 0x1D2B};

private slots:
    void initTestCase() { setSettingsFolder(m_dir.path()); }

    void legacyRoundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("packedLength");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one byte") << "a" << 2;
        QTest::newRow("two bytes") << "ab" << 3;
        QTest::newRow("three bytes") << "abc" << 4;
        QTest::newRow("four bytes") << "abcd" << 6;
        QTest::newRow("Chinese") << "密码" << 8;   // six UTF-8 bytes
        QTest::newRow("case matters") << "PassWord1" << 12;
    }
    void legacyRoundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(int, packedLength);
        const QString stored = EncodePassword(plain, m_key);
        QCOMPARE(stored.size(), packedLength);
        QVERIFY(stored.isEmpty() || stored != plain);
        for (const QChar c : stored)
            QVERIFY(c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('/'));
        QCOMPARE(DecodePassword(stored, m_key), plain);
        // another key reads something else
        if (!plain.isEmpty())
            QVERIFY(DecodePassword(stored, LegacyKey{1, 2, 3}) != plain);
    }

    void keyStreamChainsOnScrambledBytes()
    {
        // the same letter twice scrambles to two different bytes
        const QString s = EncodePassword(QStringLiteral("aa"), m_key);
        const QString one = EncodePassword(QStringLiteral("a"), m_key);
        QCOMPARE(s.left(1), one.left(1));
        QVERIFY(s != EncodePassword(QStringLiteral("ab"), m_key));
    }

    void checkAllForms()
    {
        QCOMPARE(checkPassword(QString(), QString()), PasswordMatch::Yes);
        QCOMPARE(checkPassword(QString(), QStringLiteral("x")), PasswordMatch::No);
        const QString hash = hashPassword(QStringLiteral("秘密 1"));
        QVERIFY(isPasswordHash(hash));
        QVERIFY(!hash.contains(QStringLiteral("秘密")));
        QCOMPARE(checkPassword(hash, QStringLiteral("秘密 1")), PasswordMatch::Yes);
        QCOMPARE(checkPassword(hash, QStringLiteral("秘密 2")), PasswordMatch::No);
        const QString legacy = EncodePassword(QStringLiteral("old"), m_key);
        // without the constants in the settings, a legacy value is never accepted
        QCOMPARE(checkPassword(legacy, QStringLiteral("old")), PasswordMatch::No);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"),
                     QStringLiteral("0x3C5A,0x9E37,0x1D2B"));
        QCOMPARE(checkPassword(legacy, QStringLiteral("old")), PasswordMatch::YesLegacy);
        QCOMPARE(checkPassword(legacy, QStringLiteral("Old")), PasswordMatch::No);
    }
};

QTEST_GUILESS_MAIN(TstPasswords)
#include "tst_passwords.moc"
