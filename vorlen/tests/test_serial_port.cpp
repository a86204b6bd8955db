// The serial port on pseudo-terminals: a port without modem control or
// RS-485 support works with direction control off.
#include "frame_link.h"
#include "pty_pair.h"
#include "serial_port.h"

#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace vorlen;

namespace {

struct Pty : PtyPair {
    QByteArray read_master()
    {
        QByteArray out;
        char buffer[256];
        for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 200) > 0;) {
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
};

LineSettings settings(Direction d)
{
    LineSettings s;
    s.baud = 31250;
    s.direction = d;
    return s;
}

// Pumps until the transmission is reported done, at most a second.
bool wait_done(SerialPort& port)
{
    for (int i = 0; i < 1000; ++i) {
        if (port.take_transmission_done())
            return true;
        usleep(1000);
    }
    return false;
}

class Listener final : public LinkListener {
public:
    QList<QByteArray> frames;
    void on_raw(const std::uint8_t*, std::size_t) override {}
    void on_frame(const Frame& f) override
    {
        frames.append(QByteArray(reinterpret_cast<const char*>(f.payload.data()), qsizetype(f.payload.size())));
    }
};

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void directionFallsBackToNone_data()
    {
        QTest::addColumn<int>("wanted");
        QTest::newRow("auto") << int(Direction::Auto);
        QTest::newRow("kernel") << int(Direction::Kernel);
        QTest::newRow("rts") << int(Direction::Rts);
        QTest::newRow("none") << int(Direction::None);
    }

    void directionFallsBackToNone()
    {
        QFETCH(int, wanted);
        Pty pty;
        SerialPort port;
        std::string error;
        QVERIFY2(port.open(pty.path, settings(Direction(wanted)), error), error.c_str());
        QCOMPARE(port.direction(), Direction::None);
        QVERIFY(port.link_fault()); // until a transmission completes
        QVERIFY(port.start_write(Bytes{1, 2, 3}));
        QVERIFY(!port.start_write(Bytes{4})); // one at a time
        QVERIFY(wait_done(port));
        QVERIFY(!port.link_fault());
        QVERIFY(port.ready());
        QCOMPARE(pty.read_master(), QByteArray::fromHex("010203"));
    }

    void openIsExclusiveAndChecked()
    {
        Pty pty;
        SerialPort first, second;
        std::string error;
        QVERIFY(first.open(pty.path, settings(Direction::Auto), error));
        QVERIFY(!second.open(pty.path, settings(Direction::Auto), error));
        QVERIFY(!error.empty());
        QVERIFY(first.close());
        QVERIFY(!first.close());
        QVERIFY(!second.open("/dev/null", settings(Direction::Auto), error));
        QVERIFY(QString::fromStdString(error).contains("not a serial port"));
        QVERIFY(!second.open("/nonexistent", settings(Direction::Auto), error));
    }

    // The far end goes while the last request is still leaving the port:
    // that transmission never completes, so the link fault stays.
    void hangUpWhileDrainingIsALinkFault()
    {
        Pty pty;
        SerialPort port;
        std::string error;
        QVERIFY(port.open(pty.path, settings(Direction::Auto), error));
        QVERIFY(port.start_write(Bytes{1, 2, 3}));
        QVERIFY(wait_done(port));
        QVERIFY(!port.link_fault());
        QVERIFY(port.start_write(Bytes{4, 5, 6})); // handed to the driver, not yet reported done
        close(pty.master);
        pty.master = -1;
        port.mark_hung_up(); // as the poll loop does on POLLHUP
        QVERIFY(!port.take_transmission_done());
        QVERIFY(port.link_fault());
        QVERIFY(!port.ready());
        QCOMPARE(port.poll_events(), short(0)); // nothing left to wait for
        port.purge();
        QVERIFY(!port.start_write(Bytes{7})); // until the port is opened again
        QVERIFY(port.link_fault());
    }

    void farEndClosingStopsInput()
    {
        Pty pty;
        Listener listener;
        FrameLink link(listener);
        std::string error;
        QVERIFY(link.connect(pty.path, settings(Direction::Auto), error));
        link.set_own_address(1);
        QVERIFY(link.send(Bytes{0, 7, 0, 1, 0x16}));
        for (int i = 0; i < 10 && !link.ready(); ++i)
            link.pump(3);
        QCOMPARE(link.status(), int(kStatusSent));
        write(pty.master, QByteArray::fromHex("ABAB00010007000116" "11").constData(), 10);
        link.pump(50);
        QCOMPARE(listener.frames, QList<QByteArray>{QByteArray::fromHex("16")});
        QCOMPARE(link.status(), int(kStatusGood));
        close(pty.master);
        pty.master = -1;
        link.pump(50);
        QCOMPARE(link.status(), int(kStatusInitial)); // link fault
        QElapsedTimer t;
        t.start();
        link.pump(30); // a dead line does not wake the poll at once
        QVERIFY(t.elapsed() >= 25);
    }
};

QTEST_APPLESS_MAIN(TestSerialPort)
#include "test_serial_port.moc"
