// The command state machine on a fake clock and a fake frame layer.
#include "engine.h"

#include <QtTest>

using namespace vorlen;

namespace {

// The clock starts at 1000 ms and moves only when a test adds to `ms`; local_now() gives a fixed
// date with every other field zero.
class FakeClock final : public Clock {
public:
    std::int64_t ms = 1000;
    std::int64_t now_ms() override { return ms; }
    LocalTime local_now() override
    {
        LocalTime t;
        t.tm.tm_year = 124;
        t.tm.tm_mon = 4;
        t.tm.tm_mday = 6;
        return t;
    }
};

// Stands in for the port: `accept` decides whether send() takes a request, `transmitted` is what
// ready() reports, and tests change `link_status` midway to make the engine see a link fault.
class FakeLink final : public Link {
public:
    std::vector<Bytes> sent;
    int purges = 0;
    bool accept = true;      // the port takes the request
    bool transmitted = true; // ...and finishes it at once
    int link_status = kStatusSent;

    void purge() override { ++purges; }
    // Only accepted requests are recorded, so `sent.size()` counts what actually went out.
    bool send(const Bytes& request) override
    {
        if (accept)
            sent.push_back(request);
        return accept;
    }
    bool ready() const override { return transmitted; }
    int status() const override { return link_status; }
};

class NoLog final : public StepLog {
public:
    int records = 0;
    void log(int, int, int) override { ++records; }
};

Config config()
{
    Config c;
    c.scramble = {1, 2, 3, 4, 5, 6, 7, 8};
    c.comm_key = "88888888";
    c.des_key = {0x3B, 0x8E, 0x1D, 0x07, 0xC4, 0x62, 0xA9, 0xF5};
    return c;
}

// A file holding `content`; its name stays valid while `file` lives.
QByteArray file_with(QTemporaryFile& file, const QByteArray& content)
{
    if (!file.open())
        qFatal("no temporary file");
    file.write(content);
    file.close();
    return file.fileName().toLocal8Bit();
}

// Members are constructed in declaration order, so cfg, clock, link and log already exist when
// `engine` is built from them.
struct Bench {
    Config cfg = config();
    FakeClock clock;
    FakeLink link;
    NoLog log;
    Engine engine{link, clock, log, cfg};
    std::uint64_t next_id = 1;

    // The own address 0001 fills bytes 2 and 3 of every request.
    Bench() { engine.set_own_address(0x0001); }

    // The defaults send to terminal 7 and wait 100 ms; each call takes a new id, and a refused
    // start returns null and logs the reason.
    Action* start(int code, const void* params = nullptr, int terminal = 7, int wait = 100)
    {
        std::string why;
        Action* a = engine.start(next_id++, terminal, code, params, 0, wait, why);
        if (!a)
            qWarning("refused: %s", why.c_str());
        return a;
    }
    // Advances the clock in 3 ms ticks.
    void run(int ms)
    {
        // Ticks at t = 0, 3, 6 and so on, then once more, so run(100) makes 35 ticks and moves the
        // clock 102 ms, while run(0) makes one tick and leaves the clock alone.
        for (int t = 0; t < ms; t += 3) {
            engine.tick();
            clock.ms += 3;
        }
        engine.tick();
    }
    void reply(const char* hex, std::uint16_t source = 7)
    {
        // The default source 7 matches start()'s default terminal, so a reply is taken as coming
        // from the addressed terminal.
        const QByteArray b = QByteArray::fromHex(hex);
        engine.on_frame(Frame{source, Bytes(b.begin(), b.end())});
    }
};

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
private slots:
    void requestCarriesAddressesKeyAndCode()
    {
        Bench b;
        b.engine.set_key({0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88});
        QVERIFY(b.start(30, nullptr, 0x0203));
        b.run(0);
        QCOMPARE(b.link.sent.size(), std::size_t(1));
        // The request begins with the destination 0203, the own address 0001, the 8-byte key and
        // then the code 1E (30), so the command byte sits at offset 13.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.link.sent[0].data()), 13),
                 QByteArray::fromHex("0203" "0001" "1122334455667788" "1E"));
        // The link is purged once before the request goes out.
        QCOMPARE(b.link.purges, 1);
    }

    void timesOutAfterTheWaitThenPauses()
    {
        Bench b;
        Action* a = b.start(22);
        // After 96 ms the 100 ms wait has not run out; 6 ms more gives result 5, and then the 50
        // ms pause must pass before `done` is set.
        b.run(96);
        QCOMPARE(a->state, int(kWaitReply));
        QCOMPARE(a->result, 0);
        b.run(6);
        QCOMPARE(a->result, 5);
        QVERIFY(!a->done);
        b.run(45);
        QVERIFY(!a->done);
        b.run(9);
        QVERIFY(a->done);
        QCOMPARE(b.engine.result_of(*a), 5);
        QCOMPARE(b.link.sent.size(), std::size_t(1)); // one try only
    }

    void replyEndsAfterThePause()
    {
        Bench b;
        Action* a = b.start(30);
        b.run(30);
        // A reply sets the result as soon as it arrives, but the action is done only after the 50
        // ms pause that follows it.
        b.reply("1E00000102");
        QCOMPARE(a->result, 13);
        b.run(45);
        QVERIFY(!a->done);
        b.run(9);
        QVERIFY(a->done);
        QCOMPARE(a->data.size(), std::size_t(4));
    }

    void commandsWithoutReply_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("pause");
        QTest::newRow("29 has no pause") << 29 << 0;
        QTest::newRow("1 pauses") << 1 << 50;
    }

    void commandsWithoutReply()
    {
        QFETCH(int, code);
        QFETCH(int, pause);
        Bench b;
        Action* a = b.start(code);
        // The first tick sends and the second sees the link report the request transmitted; after
        // that only the pause (0 ms for 29, 50 ms for 1) is left.
        b.engine.tick(); // send
        b.engine.tick(); // transmitted
        QCOMPARE(a->result, 0);
        b.clock.ms += pause;
        b.engine.tick();
        b.engine.tick();
        QVERIFY(a->done);
        QCOMPARE(b.engine.result_of(*a), 0);
    }

    void neverTransmittedIsATimeOut()
    {
        Bench b;
        // The link refuses every send and stays in its initial status, so the request never
        // leaves.
        b.link.accept = false;
        b.link.link_status = kStatusInitial;
        Action* a = b.start(22);
        b.run(200);
        QVERIFY(a->done);
        QCOMPARE(a->result, 5);
        QCOMPARE(b.engine.result_of(*a), 1); // the link fault tells why
    }

    void linkStatusExplainsATimeOut()
    {
        Bench b;
        Action* a = b.start(22);
        b.link.link_status = kStatusBadCheck;
        // The status changes after start, and result_of reports 4 for kStatusBadCheck at the
        // time-out.
        b.run(200);
        QCOMPARE(b.engine.result_of(*a), 4);
    }

    void decodedReplyIsNotOverriddenByLaterNoise()
    {
        Bench b;
        Action* a = b.start(27, "\x01");
        b.run(10);
        // The status reply is decoded first, so the later wrong-address status does not replace
        // its 8.
        b.reply("1B08");
        b.link.link_status = kStatusWrongAddress;
        b.run(60);
        QVERIFY(a->done);
        QCOMPARE(b.engine.result_of(*a), 8);
    }

    void frameDuringACommandWithoutReply()
    {
        Bench b;
        Action* a = b.start(1);
        b.engine.tick();
        // A frame arriving during a command that expects no reply sets result 2.
        b.reply("0108");
        b.run(60);
        QCOMPARE(a->result, 2);
    }

    void repliesFromElsewhereAreIgnored()
    {
        Bench b;
        Action* a = b.start(30);
        b.run(10);
        b.reply("1E00000102", 8); // another terminal
        QCOMPARE(a->state, int(kWaitReply));
        b.reply("1E00000103", 7);
        QCOMPARE(a->result, 13);
        // The first decoded reply's data is kept: data[0] is 3, the low byte of 0x103 in host
        // order, not 4.
        b.reply("1E00000104", 7); // during the pause
        b.run(60);
        QCOMPARE(a->data[0], std::uint8_t(3));
    }

    void replyToEveryTerminalComesFromOne()
    {
        Bench b;
        Action* a = b.start(30, nullptr, 0xAAAA);
        b.run(10);
        // A request to 0xAAAA is answered by a single terminal, so a reply from source 8 is
        // accepted.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.link.sent[0].data()), 2), QByteArray("\xAA\xAA"));
        b.reply("1E00000105", 8);
        QCOMPARE(a->result, 13);
        QCOMPARE(a->data[0], std::uint8_t(5));
    }

    void secondCommandWhileOneIsListed()
    {
        Bench b;
        Action* a = b.start(30);
        b.run(200);
        QVERIFY(a->done);
        std::string why;
        // A finished action that is still listed keeps the engine busy; once `abort` is set, a
        // tick releases it.
        QVERIFY(!b.engine.start(99, 7, 30, nullptr, 0, 100, why));
        a->abort = true;
        b.run(6);
        QVERIFY(!b.engine.busy());
        QVERIFY(b.start(30));
    }

    void searchCollectsUntilTheWait()
    {
        Bench b;
        // Terminal 0 is passed, yet the request goes to AAAA, as the last check shows.
        Action* a = b.start(4, nullptr, 0, 300);
        b.run(10);
        b.reply("050003", 3);
        b.reply("050009", 9);
        b.reply("0600", 11); // not a search answer
        b.run(150);
        QCOMPARE(a->state, int(kWaitReply));
        b.run(250);
        QVERIFY(a->done);
        QCOMPARE(b.engine.result_of(*a), 5);
        // 1028 bytes are a count int and 256 address ints: count 2, then 3 and 9, with the 0600
        // frame left out.
        QCOMPARE(a->data.size(), std::size_t(1028));
        const auto* ints = reinterpret_cast<const qint32*>(a->data.data());
        QCOMPARE((QList<qint32>{ints[0], ints[1], ints[2], ints[3]}), (QList<qint32>{2, 3, 9, 0}));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(b.link.sent[0].data()), 2), QByteArray("\xAA\xAA"));
    }

    void transferRetriesEachBlockThreeTimes_data()
    {
        QTest::addColumn<QString>("script"); // per send: s = silence, o = ack, f = finished, x = refused
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("lastBlock");
        QTest::newRow("both blocks at once") << "oo" << 2 << 8 << 1;
        QTest::newRow("first block on the third try") << "ssoo" << 4 << 8 << 1;
        QTest::newRow("first block never answered") << "sss" << 3 << 5 << 0;
        QTest::newRow("second block never answered") << "osss" << 4 << 5 << 1;
        QTest::newRow("terminal finishes early") << "f" << 1 << 8 << 0;
        QTest::newRow("terminal refuses") << "x" << 1 << 0x21 << 0;
    }

    void transferRetriesEachBlockThreeTimes()
    {
        QFETCH(QString, script);
        QTemporaryFile file;
        // 300 bytes go out in two blocks, so "oo" means two sends.
        const QByteArray name = file_with(file, QByteArray(300, 'z'));
        Bench b;
        Action* a = b.start(197, name.constData());
        QVERIFY(a);
        for (QChar step : script) {
            const std::size_t before = b.link.sent.size();
            // Runs the engine until a new request appears, so each script letter answers exactly
            // one send, whether first try or retry.
            while (b.link.sent.size() == before && !a->done)
                b.run(3);
            if (step == 'o')
                b.reply("C608");
            else if (step == 'f')
                b.reply("C680");
            else if (step == 'x')
                b.reply("C621");
        }
        b.run(1000);
        QVERIFY(a->done);
        QTEST(int(b.link.sent.size()), "sends");
        QTEST(b.engine.result_of(*a), "result");
        // Every try of a block is the same frame; blocks count up.
        const Bytes& last = b.link.sent.back();
        QCOMPARE(int(last[13]), 198);
        // Byte 15 carries the block number, so it shows how far the transfer got before it ended.
        QTEST(int(last[15]), "lastBlock");
    }

    void abortStopsATransferAtTheNextStep()
    {
        QTemporaryFile file;
        const QByteArray name = file_with(file, QByteArray(2000, 'z'));
        Bench b;
        Action* a = b.start(197, name.constData());
        b.run(10);
        b.reply("C608");
        a->abort = true;
        b.run(100);
        // After the acknowledged first block no further block goes out.
        QCOMPARE(b.link.sent.size(), std::size_t(1));
        QVERIFY(!b.engine.busy()); // released
    }

    // A stop asked for while the command runs (EndVorlenCommand from another
    // thread) ends it at its next step.
    void stopWhileRunning_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("fileSize");     // command 197
        QTest::addColumn<QByteArray>("reply"); // answer to the first request, if any
        QTest::addColumn<int>("stopIn");       // state at the stop
        QTest::addColumn<int>("sends");
        QTest::addColumn<int>("result");
        QTest::newRow("before the request went out") << 22 << 0 << QByteArray() << int(kSend) << 0 << 10;
        QTest::newRow("waiting for the reply") << 22 << 0 << QByteArray() << int(kWaitReply) << 1 << 5;
        QTest::newRow("search collecting answers") << 4 << 0 << QByteArray("050003") << int(kWaitReply) << 1 << 5;
        QTest::newRow("transfer pausing after a block") << 197 << 2000 << QByteArray("C608") << int(kPause) << 1 << 5;
        QTest::newRow("transfer before its next block") << 197 << 2000 << QByteArray("C608") << int(kSend) << 1 << 5;
        QTest::newRow("transfer after its last block") << 197 << 200 << QByteArray("C608") << int(kPause) << 1 << 8;
    }

    void stopWhileRunning()
    {
        QFETCH(int, code);
        QFETCH(int, fileSize);
        QFETCH(QByteArray, reply);
        QFETCH(int, stopIn);
        QTemporaryFile file;
        const QByteArray name = file_with(file, QByteArray(fileSize, 'z'));
        Bench b;
        Action* a = b.start(code, code == 197 ? name.constData() : nullptr, 7, 10000);
        QVERIFY(a);
        // Ticks at most 1000 times, 3 ms apart, and reports whether the action reached `state`.
        const auto tick_until = [&](int state) {
            for (int i = 0; i < 1000 && a->state != state; ++i, b.clock.ms += 3)
                b.engine.tick();
            return a->state == state;
        };
        if (!reply.isEmpty()) {
            QVERIFY(tick_until(kWaitReply));
            b.reply(reply.constData());
        }
        QVERIFY(tick_until(stopIn));
        a->abort = true;
        const std::int64_t stopped = b.clock.ms;
        // After the stop the action must finish within 60 ms, at most one pause.
        for (; !a->done && b.clock.ms - stopped < 10000; b.clock.ms += 3)
            b.engine.tick();
        QVERIFY(a->done);
        QVERIFY2(b.clock.ms - stopped <= 60, qPrintable(QString::number(b.clock.ms - stopped))); // the pause at most
        QTEST(int(b.link.sent.size()), "sends");
        QTEST(b.engine.result_of(*a), "result");
        b.engine.tick();
        QVERIFY(!b.engine.busy()); // released
    }

    void firmwareSteps()
    {
        QTemporaryFile file;
        // One data record of 01020304, an extended-address record and the end record; only the
        // data record's bytes reach the terminal, in the C3 step.
        const QByteArray name = file_with(file, ":0400000001020304F2\n:020000040000FA\n:00000001FF\n");
        Bench b;
        b.engine.set_inner_cmd(true);
        Action* a = b.start(192, name.constData(), 7, 1000);
        QVERIFY(a);
        b.run(100);
        // The reply code C1 at 100 ms does not end or change the run.
        b.reply("C108"); // chatter during a silent step is ignored
        b.run(400); // 193 and 194 go without replies, 200 ms apart
        QCOMPARE(b.link.sent.size(), std::size_t(3));
        // After the reply to C3, only the C4 step is left, and it takes no reply.
        b.reply("C308");
        b.run(1000);
        QVERIFY(a->done);
        QCOMPARE(b.link.sent.size(), std::size_t(4));
        QCOMPARE(b.engine.result_of(*a), 8);
        const auto tail = [&](std::size_t i) {
            const Bytes& s = b.link.sent[i];
            return QByteArray(reinterpret_cast<const char*>(s.data()) + 13, qsizetype(s.size() - 13));
        };
        QCOMPARE(tail(0), QByteArray::fromHex("C1"));
        QCOMPARE(tail(1), QByteArray::fromHex("C200"));
        QCOMPARE(tail(2), QByteArray::fromHex("C301020304"));
        QCOMPARE(tail(3), QByteArray::fromHex("C4"));
    }
};

QTEST_APPLESS_MAIN(TestEngine)
#include "test_engine.moc"
