/*
 * Tests apply_settings_text and resolve_port. apply_settings_text updates a LineSettings from a
 * port name, optionally followed by a colon and comma-separated items. resolve_port turns a port
 * name into a device path using a name map. Every parse row starts from the same preset, so a row
 * shows which fields its text changes and which it leaves alone.
 */
#include "line_settings.h"

#include <QtTest>

using namespace vorlen;

class TestLineSettings : public QObject {
    Q_OBJECT
private slots:
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("parity");
        QTest::addColumn<int>("dataBits");
        QTest::addColumn<int>("stop");
        QTest::addColumn<int>("handshake");
        QTest::addColumn<QString>("direction");

        // Starting point of every row: 4800, odd, 7 bits, 2 stop bits, RTS direction.
        QTest::newRow("documented example")
            << "COM2:baud=19200,parity=N,data=8,stop=2" << "COM2" << 19200 << 0 << 8 << 2 << 0 << "rts";
        // Empty text does not keep the preset. It yields COM1 at 9600, even parity (2), 8 data
        // bits and stop code 0, the same codes the stop=1 rows get.
        QTest::newRow("empty text is the default")
            << "" << "COM1" << 9600 << 2 << 8 << 0 << 0 << "rts";
        // Unnamed items are taken in order: baud, parity, data bits, stop. "1.5" gives stop code
        // 1, between 0 for one stop bit and 2 for two.
        QTest::newRow("items by position")
            << "COM3:38400,M,7,1.5" << "COM3" << 38400 << 3 << 7 << 1 << 0 << "rts";
        QTest::newRow("digits for parity") << "COM1:baud=9600,parity=4,data=8,stop=1"
                                           << "COM1" << 9600 << 4 << 8 << 0 << 0 << "rts";
        QTest::newRow("lower-case parity") << "COM1:baud=9600,parity=e,data=8,stop=1"
                                           << "COM1" << 9600 << 2 << 8 << 0 << 0 << "rts";
        // A baud rate that is not a number, parity X, 9 data bits and 3 stop bits are each
        // ignored, so those fields keep the preset values.
        QTest::newRow("unknown values keep the previous ones")
            << "COM4:baud=fast,parity=X,data=9,stop=3" << "COM4" << 4800 << 1 << 7 << 2 << 0 << "rts";
        QTest::newRow("terminal's odd rate") << "/dev/ttyUSB0:baud=31250,parity=N,data=8,stop=1"
                                             << "/dev/ttyUSB0" << 31250 << 0 << 8 << 0 << 0 << "rts";
        QTest::newRow("named extras") << "COM1:baud=9600,parity=E,data=8,stop=1,handshake=6,rs485=kernel"
                                      << "COM1" << 9600 << 2 << 8 << 0 << 6 << "kernel";
        // Unlike empty text, a port name with no items changes only the port and keeps every
        // preset value.
        QTest::newRow("port name alone") << "COM12" << "COM12" << 4800 << 1 << 7 << 2 << 0 << "rts";
        QTest::newRow("direction off") << "COM1:rs485=none" << "COM1" << 4800 << 1 << 7 << 2 << 0 << "none";
    }

    void parses()
    {
        QFETCH(QString, text);
        LineSettings s;
        s.baud = 4800;
        s.parity = kParityOdd;
        s.data_bits = 7;
        s.stop_bits = kStop2;
        s.direction = Direction::Rts;
        apply_settings_text(text.toStdString(), s);
        QTEST(QString::fromStdString(s.port), "port");
        QTEST(s.baud, "baud");
        QTEST(s.parity, "parity");
        QTEST(s.data_bits, "dataBits");
        QTEST(s.stop_bits, "stop");
        QTEST(s.handshake, "handshake");
        QTEST(QString(direction_name(s.direction)), "direction");
    }

    // COMn maps to /dev/ttyS(n-1), ignoring case, unless the name map has an entry. An absolute
    // path passes through. COM0, unknown names and relative paths give no value, which the compare
    // turns into "".
    void resolvesPorts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path");
        QTest::newRow("COM1") << "COM1" << "/dev/ttyS0";
        QTest::newRow("com4 ignores case") << "com4" << "/dev/ttyS3";
        QTest::newRow("mapped") << "COM2" << "/dev/ttyUSB0";
        QTest::newRow("mapped, other case") << "Com2" << "/dev/ttyUSB0";
        QTest::newRow("path") << "/dev/ttyAMA0" << "/dev/ttyAMA0";
        QTest::newRow("COM0 is no port") << "COM0" << "";
        QTest::newRow("unknown name") << "LPT1" << "";
        QTest::newRow("relative path") << "ttyS0" << "";
    }

    void resolvesPorts()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        // The key is upper case, yet "Com2" still resolves through it, so map lookup ignores case
        // too.
        const std::map<std::string, std::string> names{{"COM2", "/dev/ttyUSB0"}};
        const auto got = resolve_port(name.toStdString(), names);
        QCOMPARE(QString::fromStdString(got.value_or("")), path);
    }
};

// Generates a main without an application object that runs the slots above.
QTEST_APPLESS_MAIN(TestLineSettings)
#include "test_line_settings.moc"
