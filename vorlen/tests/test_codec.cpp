/*
 * Checks the library's codec, crypto and config routines against fixed values. It covers packed
 * date-time and sign-magnitude decoding, packing short codes into 32 bits and back, BCD numbers
 * and versions, DES known answers, GB2312 and Big5 name conversion, and the config parser. Each
 * data-driven slot takes its cases from the matching _data table, so a new case needs only a new
 * row. The helpers bytes and qbytes convert between hex text, QByteArray and the library's Bytes.
 */
#include "codec.h"
#include "config.h"
#include "crypto.h"

#include <QtTest>

using namespace vorlen;

namespace {

Bytes bytes(const char* hex)
{
    const QByteArray b = QByteArray::fromHex(hex);
    return Bytes(b.begin(), b.end());
}

QByteArray qbytes(const Bytes& b)
{
    return QByteArray(reinterpret_cast<const char*>(b.data()), qsizetype(b.size()));
}

} // namespace

class TestCodec : public QObject {
    Q_OBJECT
private slots:
    void packedTime_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<QList<int>>("fields"); // year month day hour minute second A B
        QTest::newRow("ordinary") << QByteArray::fromHex("18531C8260") << QList<int>{2024, 5, 6, 7, 8, 9, 1, 0};
        QTest::newRow("every field at its top, spare bits set")
            << QByteArray::fromHex("63CFDFBEDF") << QList<int>{2099, 12, 31, 23, 59, 59, 0, 1};
        // All-zero bytes give year 2000 with every other field zero, so the year is stored as an
        // offset from 2000.
        QTest::newRow("zero") << QByteArray(5, '\0') << QList<int>{2000, 0, 0, 0, 0, 0, 0, 0};
    }

    void packedTime()
    {
        QFETCH(QByteArray, packed);
        const PackedTime t = unpack_time(reinterpret_cast<const std::uint8_t*>(packed.constData()));
        QTEST((QList<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.flag_a, t.flag_b}), "fields");
    }

    void signMagnitude_data()
    {
        QTest::addColumn<uint>("raw");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("value");
        // The top bit of the given width is the sign and the rest is the magnitude: 0x800123 in 24
        // bits is -0x123.
        QTest::newRow("24-bit positive") << 0x000123u << 24 << 0x123;
        QTest::newRow("24-bit negative") << 0x800123u << 24 << -0x123;
        // A set sign bit with zero magnitude yields plain 0.
        QTest::newRow("24-bit negative zero") << 0x800000u << 24 << 0;
        QTest::newRow("32-bit largest") << 0x7FFFFFFFu << 32 << 0x7FFFFFFF;
        QTest::newRow("32-bit smallest") << 0xFFFFFFFFu << 32 << -0x7FFFFFFF;
    }

    void signMagnitude()
    {
        QFETCH(uint, raw);
        QFETCH(int, bits);
        QTEST(sign_magnitude(raw, bits), "value");
    }

    void codes_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("packed"); // hex, empty when refused
        QTest::addColumn<QString>("read");
        // Blanks are dropped and the rest is left-aligned; reading back always gives seven
        // characters, padded with blanks.
        QTest::newRow("blanks removed, left-aligned") << "AB 12" << "2CC23000" << "AB12   ";
        QTest::newRow("lower case and underscore first") << "x_09E" << "F651AF00" << "x_09E  ";
        QTest::newRow("full length") << "zAABCDE" << "FCBBCDEF" << "zAABCDE";
        QTest::newRow("empty") << "" << "00000000" << "       ";
        // Some places hold only 4 bits, where E fits but F is refused. More than seven characters,
        // or a character such as '-', is refused too.
        QTest::newRow("letter past E in a 4-bit place") << "AB1F" << "" << "";
        QTest::newRow("eight characters") << "ABCDEFGH" << "" << "";
        QTest::newRow("character outside the set") << "A-1" << "" << "";
    }

    void codes()
    {
        QFETCH(QString, written);
        QFETCH(QString, packed);
        QFETCH(QString, read);
        const auto v = pack_code(written.toStdString());
        if (packed.isEmpty()) {
            QVERIFY(!v);
            return;
        }
        QVERIFY(v);
        // The packed value is printed as eight upper-case hex digits, and the same digits become
        // the bytes given to unpack_code, so unpack_code reads the most significant byte first.
        QCOMPARE(QString::number(*v, 16).toUpper().rightJustified(8, '0'), packed);
        const Bytes raw = bytes(packed.toLatin1().constData());
        QCOMPARE(QString::fromStdString(unpack_code(raw.data())), read);
    }

    void bcd()
    {
        QCOMPARE(QString::fromStdString(bcd_version(bytes("04100523").data())), QString("04.10.0523"));
        // Ten BCD digits span five bytes; 4294967295 still fits.
        QCOMPARE(bcd_number(bytes("4294967295").data()).value_or(0), 4294967295ull);
        QCOMPARE(bcd_number(bytes("0000000017").data()).value_or(0), 17ull);
        // A nibble above 9 gives an empty result rather than a number.
        QVERIFY(!bcd_number(bytes("000000001A").data()));
    }

    void desKnownAnswers_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        QTest::newRow("classic vector") << QByteArray::fromHex("133457799BBCDFF1")
                                        << QByteArray::fromHex("0123456789ABCDEF")
                                        << QByteArray::fromHex("85E813540F0AB405");
        QTest::newRow("two blocks under the shipped key")
            << QByteArray::fromHex("3B8E1D07C462A9F5") << QByteArray::fromHex("00112233445566778899AABBCCDDEEFF")
            << QByteArray::fromHex("d6b0f4405c4a52b1d7f9274b5b2b8beb");
    }

    void desKnownAnswers()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        Key8 k;
        std::copy(key.begin(), key.end(), k.begin());
        Bytes out;
        QVERIFY(des_encrypt_blocks(k, Bytes(plain.begin(), plain.end()), out));
        QTEST(qbytes(out), "cipher");
        // Input that is not a whole number of 8-byte blocks is refused.
        QVERIFY(!des_encrypt_blocks(k, Bytes(7, 0), out));
    }

    void names()
    {
        const std::string gb = QByteArray::fromHex("d6d0cec4").toStdString() + "AB  ";
        const std::string big5 = gb2312_to_big5(gb);
        QCOMPARE(QByteArray::fromStdString(big5), QByteArray::fromHex("a4a4a4e5") + "AB  ");
        // Converting back restores the GB2312 bytes, and ASCII passes through unchanged both ways.
        QCOMPARE(QByteArray::fromStdString(big5_to_gb2312(big5)), QByteArray::fromStdString(gb));
        // A character Big5 cannot hold keeps its width as blanks.
        QCOMPARE(QByteArray::fromStdString(gb2312_to_big5(QByteArray::fromHex("a8a2").toStdString())),
                 QByteArray("  "));
    }

    void config_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // empty when accepted
        // The three keys every accepted config needs. Dropping des_key, as "key missing" does,
        // fails with "required".
        const QString keys = "scramble = 5A A5 3C C3 69 96 0F F0\ncomm_key = 88888888\ndes_key = 3B8E1D07C462A9F5\n";
        QTest::newRow("minimal") << keys << "";
        QTest::newRow("everything") << keys + "# note\nwait_ms = 250\nlog_dir = /tmp\nrs485 = rts\nCOM3 = /dev/ttyUSB0\n"
                                    << "";
        QTest::newRow("key missing") << "scramble = 5A A5 3C C3 69 96 0F F0\ncomm_key = 88888888\n" << "required";
        QTest::newRow("short scramble") << "scramble = 5A A5\ncomm_key = 88888888\ndes_key = 3B8E1D07C462A9F5\n"
                                        << "line 1";
        QTest::newRow("short comm key") << keys + "comm_key = 1234\n" << "line 4";
        QTest::newRow("weak DES key") << keys + "des_key = 0101010101010101\n" << "weak";
        QTest::newRow("unknown key") << keys + "colour = blue\n" << "unknown";
        QTest::newRow("bad direction") << keys + "rs485 = sideways\n" << "rs485";
    }

    void config()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        std::string why;
        const auto c = parse_config(text.toStdString(), why);
        QCOMPARE(bool(c), error.isEmpty());
        // An empty error string matches any message, so accepted rows check only that parsing
        // succeeded.
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
        // Only the "everything" row contains wait_ms; it also shows a port alias such as COM3
        // mapped to a device path.
        if (c && text.contains("wait_ms")) {
            QCOMPARE(c->wait_ms, 250);
            QCOMPARE(c->direction, Direction::Rts);
            QCOMPARE(c->ports.at("COM3"), std::string("/dev/ttyUSB0"));
            QCOMPARE(c->scramble[7], std::uint8_t(0xF0));
        }
    }
};

QTEST_APPLESS_MAIN(TestCodec)
#include "test_codec.moc"
