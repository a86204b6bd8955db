// End to end: the library on one end of a pseudo-terminal, a simulated bus
// of terminals on the other.
#include "api_fixture.h"
#include "bus_sim.h"

#include <QProcess>
#include <QtTest>

#include <ctime>
#include <thread>

using namespace fixture;
using sim::Fault;

namespace {

// Packs each value as four bytes in host byte order to build the parameter blocks passed to s.run;
// ints({0, 1}) yields 8 bytes.
QByteArray ints(std::initializer_list<qint32> values)
{
    QByteArray out;
    for (qint32 v : values)
        out.append(reinterpret_cast<const char*>(&v), 4);
    return out;
}

// Reads whole 4-byte values back out of a result and drops any trailing bytes short of four, so a
// 9-byte input gives two values.
QList<qint32> as_ints(const QByteArray& data)
{
    QList<qint32> out;
    for (qsizetype at = 0; at + 4 <= data.size(); at += 4)
        out.append(*reinterpret_cast<const qint32*>(data.constData() + at));
    return out;
}

// Gives the CPU time used by the whole process, in milliseconds. Tests compare it before and after
// a wait to show that the wait blocks rather than polls, which elapsed time alone cannot show.
double cpu_ms()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}

// Three terminals: 2, 5 and 9; terminal 5 holds two punches.
struct Line {
    // Built from the fixture's scramble and comm keys, so requests pass the terminals' key check
    // unless a test changes the library's key.
    sim::Bus bus{kScramble, kCommKey};
    Line()
    {
        for (std::uint16_t a : {2, 5, 9}) {
            sim::Terminal t;
            t.address = a;
            if (a == 5)
                t.punches = {sim::Bus::punch(123, 2024, 5, 6, 7, 8, 9, 1, 0),
                             sim::Bus::punch(0xFFFFFFFF, 2099, 12, 31, 23, 59, 59, 0, 1)};
            bus.add(t);
        }
        // A late answer arrives after 700 ms, longer than the 500 given to Session in the fault
        // tests, so Fault::Late ends in the same result as silence.
        bus.set_late_ms(700);
        bus.start();
    }
};

// What the terminals answer to command 22, as eight 32-bit values.
const QList<qint32> kStatus{2024, 5, 6, 7, 8, 9, 2, 12345678};
// Terminal 5's punches as result records.
const QList<qint32> kPunchesOf5{123, 2024, 5, 6, 7, 8, 9, 1, 0, 5,  //
                                -1,  2099, 12, 31, 23, 59, 59, 0, 1, 5};

} // namespace

class TestBus : public QObject {
    Q_OBJECT
    Settings settings;

private slots:
    void faults_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("result");
        // Result 13 comes with data, as the CLI's "result: 13 (data)" line shows. Only these rows
        // check the returned values; every other row must return no data.
        QTest::newRow("clean") << int(Fault::None) << 13;
        // Silence and a late answer both end in 5, the time-out the CLI reports. A bad check byte
        // and a foreign host address each get their own result, while split or noisy replies are
        // still reassembled into 13.
        QTest::newRow("silence") << int(Fault::Silence) << 5;
        QTest::newRow("late reply") << int(Fault::Late) << 5;
        QTest::newRow("bad check") << int(Fault::BadCheck) << 4;
        QTest::newRow("wrong address") << int(Fault::WrongAddress) << 2;
        QTest::newRow("split reply") << int(Fault::Split) << 13;
        QTest::newRow("noise around the reply") << int(Fault::Noise) << 13;
    }

    void faults()
    {
        QFETCH(int, fault);
        QFETCH(int, result);
        Line line;
        // Only terminal 9 is faulty and only it is asked, so each row sees just the one fault.
        line.bus.set_fault(9, Fault(fault));
        Session s(line.bus.device(), 500);
        QVERIFY(s.connected);
        const Outcome out = s.run(9, 22);
        QCOMPARE(out.result, result);
        if (result == 13)
            QCOMPARE(as_ints(out.data), kStatus);
        else
            QVERIFY(out.data.isEmpty());
    }

    void recordsFromOneTerminalOfThree()
    {
        Line line;
        Session s(line.bus.device());
        // The block {0, 1} goes out as the three bytes 00 00 01 checked below, not as the eight
        // bytes of the two ints.
        const Outcome out = s.run(5, 16, ints({0, 1}).constData());
        QCOMPARE(out.result, 13);
        QCOMPARE(as_ints(out.data), kPunchesOf5);
        // Terminal 2 holds no punches, so the same request gets 14 instead of 13 with data.
        QCOMPARE(s.run(2, 16, ints({0, 1}).constData()).result, 14);
        const auto requests = line.bus.requests();
        // The bus records requests in call order; the host sends from address 1.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].dest, std::uint16_t(5));
        QCOMPARE(requests[0].source, std::uint16_t(1));
        QCOMPARE(requests[0].data, QByteArray::fromHex("000001"));
    }

    // Any command may go to every terminal; the one that answers is heard.
    void commandToEveryTerminal_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<qint32>>("data");
        QTest::newRow("records") << 16 << ints({0, 1}) << 13 << kPunchesOf5;
        QTest::newRow("status") << 22 << QByteArray() << 13 << kStatus;
        // Beep carries one byte and returns 8 with no data, as the other commands here without a
        // data reply (97, 128, 197) also do.
        QTest::newRow("beep") << 27 << QByteArray("\x01") << 8 << QList<qint32>{};
    }

    void commandToEveryTerminal()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, block);
        Line line;
        line.bus.set_fault(2, Fault::Silence);
        line.bus.set_fault(9, Fault::Silence);
        Session s(line.bus.device(), 500);
        // Terminal 0xAAAA sends to every terminal. Terminals 2 and 9 are silenced, so only
        // terminal 5 answers, and its records or status come back as if it had been asked alone.
        const Outcome out = s.run(0xAAAA, code, block.isNull() ? nullptr : block.constData());
        QTEST(out.result, "result");
        QTEST(as_ints(out.data), "data");
        QCOMPARE(line.bus.requests().value(0).dest, std::uint16_t(0xAAAA));
    }

    // 228 punch records make a reply of 2,053 bytes.
    void longRecordList()
    {
        Line line;
        sim::Terminal t;
        t.address = 2;
        QList<qint32> expected;
        for (int i = 0; i < 228; ++i) {
            // Minute, second and flag A vary with i, so a dropped or reordered record changes the
            // comparison.
            t.punches.append(sim::Bus::punch(std::uint32_t(1000 + i), 2024, 5, 6, 7, i % 60, 59 - i % 60, i & 1, 0));
            expected += {1000 + i, 2024, 5, 6, 7, i % 60, 59 - i % 60, i & 1, 0, 2};
        }
        line.bus.add(t);
        Session s(line.bus.device());
        const Outcome out = s.run(2, 16, ints({0, 1}).constData());
        QCOMPARE(out.result, 13);
        // Each record is ten 4-byte values, so 228 × 40 = 9120 bytes of result, against 2,053
        // bytes on the line.
        QCOMPARE(out.data.size(), 228 * 40);
        QCOMPARE(as_ints(out.data), expected);
    }

    void searchFindsEveryTerminal()
    {
        Line line;
        Session s(line.bus.device(), 300);
        // Search (code 4) with terminal 0 goes out to 0xAAAA; its result 5 still carries data.
        const Outcome out = s.run(0, 4);
        QCOMPARE(out.result, 5);
        // The search data is a count of 3, then the addresses 2, 5 and 9 in ascending order, then
        // 0.
        QCOMPARE(as_ints(out.data).mid(0, 5), (QList<qint32>{3, 2, 5, 9, 0}));
        QCOMPARE(line.bus.requests().value(0).dest, std::uint16_t(0xAAAA));
    }

    void cardWrittenThenRead()
    {
        Line line;
        Session s(line.bus.device());
        QByteArray name("WANG    ");
        // The block is two ints, an 8-byte code field, two ints, four digits, an 8-byte name and
        // three date ints: 48 bytes in all.
        const QByteArray block = ints({1, 77001}) + QByteArray("E0042\0\0\0", 8) + ints({3, 4}) + "0815" + name +
                                 ints({2025, 12, 31});
        QCOMPARE(s.run(2, 97, block.constData()).result, 8);
        const QByteArray stored = line.bus.terminal(2).card;
        // The terminal keeps 29 bytes: the digits at 11..12, the name at 13..20 with its trailing
        // blanks turned to zeros, and a fixed 5-byte tail.
        QCOMPARE(stored.size(), 29);
        // The four digits travel XORed with the first two scramble bytes.
        const unsigned digits = (unsigned(std::uint8_t(stored[11])) << 8 | std::uint8_t(stored[12])) ^ 0x5AA5;
        QCOMPARE(digits, 815u);
        QCOMPARE(stored.mid(13, 8), QByteArray("WANG\0\0\0\0", 8));
        QCOMPARE(stored.right(5), QByteArray::fromHex("01000003AA"));
        const Outcome out = s.run(2, 96, ints({1}).constData());
        QCOMPARE(out.result, 13);
        QByteArray expected = block;
        // The code comes back blank-padded to seven characters plus a zero, the form unpack_code
        // gives; every other field returns as written.
        expected.replace(8, 8, QByteArray("E0042  \0", 8));
        QCOMPARE(out.data, expected);
    }

    void fileInBlocks()
    {
        Line line;
        QTemporaryFile file;
        QVERIFY(file.open());
        QByteArray content;
        for (int i = 0; i < 700; ++i)
            content.append(char(i * 7));
        file.write(content);
        file.close();
        Session s(line.bus.device());
        QCOMPARE(s.run(9, 197, file.fileName().toLocal8Bit().constData()).result, 8);
        const QByteArray received = line.bus.terminal(9).file;
        // 700 bytes travel in 256-byte blocks: three blocks make 768, with the last 68 bytes
        // padded with 0xFF.
        QCOMPARE(received.size(), 768);
        QCOMPARE(received.left(700), content);
        QCOMPARE(received.mid(700), QByteArray(68, '\xFF'));
    }

    void wrongKeyGetsNoAnswer()
    {
        Line line;
        Session s(line.bus.device(), 200);
        QCOMPARE(s.run(2, 27, "\x01").result, 8);
        // The library now uses a comm key the terminals don't hold, so they ignore the request and
        // the same beep times out with 5.
        QCOMPARE(SetCommKey(s.handle, "12345678"), 1);
        QCOMPARE(s.run(2, 27, "\x01").result, 5);
    }

    void farEndClosing()
    {
        Line line;
        line.bus.set_fault(2, Fault::Close);
        Session s(line.bus.device(), 500);
        const double before = cpu_ms();
        const Outcome out = s.run(2, 22);
        // The command gets result 1 when the far end closes the line.
        QCOMPARE(out.result, 1);
        // Waiting on a dead line must not spin.
        QVERIFY2(cpu_ms() - before < 250, qPrintable(QString::number(cpu_ms() - before)));
    }

    void testBytesAndNoReplyCommands()
    {
        Line line;
        Session s(line.bus.device());
        QCOMPARE(s.run(9, 128, ints({200}).constData()).result, 8);
        // Command 1 to terminal 0 returns 0; the bus sees it as an 8-byte request to 0xAAAA.
        QCOMPARE(s.run(0, 1).result, 0);
        const auto requests = line.bus.requests();
        QCOMPARE(requests.last().code, 1);
        QCOMPARE(requests.last().dest, std::uint16_t(0xAAAA));
        QCOMPARE(requests.last().data.size(), 8);
    }

    // The owner thread waits in StartVorlenCommand; a second thread ends the
    // command through the device handle, the only one it can know by then.
    void endFromAnotherThread_data()
    {
        QTest::addColumn<int>("terminal");
        QTest::addColumn<int>("code");
        QTest::newRow("reply that never comes") << 2 << 22;
        QTest::newRow("search") << 0 << 4;
        QTest::newRow("file transfer") << 9 << 197;
    }

    void endFromAnotherThread()
    {
        QFETCH(int, terminal);
        QFETCH(int, code);
        Line line;
        line.bus.set_fault(2, Fault::Silence);
        QTemporaryFile file; // 64 blocks take seconds
        QVERIFY(file.open());
        file.write(QByteArray(64 * 256, '\x3C'));
        file.close();
        QByteArray name = file.fileName().toLocal8Bit();
        Session s(line.bus.device(), 5000);
        QElapsedTimer clock;
        clock.start();
        const double cpu_before = cpu_ms();
        int ended = 0;
        // This thread ends the command through the device handle while the owner is still inside
        // StartVorlenCommand. EndVorlenCommand returns 0 while it has nothing to end yet, hence
        // the retry loop.
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Retried in case the owner is not waiting yet.
            while ((ended = EndVorlenCommand(s.handle)) == 0 && clock.elapsed() < 3000)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        // Blocks until the command ends. With 5000 given to Session, a return within 1500 ms shows
        // the other thread cut the command short.
        void* command = StartVorlenCommand(s.handle, terminal, code, code == 197 ? name.data() : nullptr, 0);
        const qint64 took = clock.elapsed();
        const double cpu = cpu_ms() - cpu_before;
        other.join();
        QVERIFY(command);
        QCOMPARE(ended, 1);
        QVERIFY2(took < 1500, qPrintable(QString::number(took)));
        QVERIFY2(cpu < 250, qPrintable(QString::number(cpu))); // the wait does not spin
        // The command handle stays valid after the cut and is still released with
        // EndVorlenCommand, which returns 1.
        QCOMPARE(GetCmdResult(command), 5); // cut short
        QCOMPARE(EndVorlenCommand(command), 1);
        if (code == 197)
            QVERIFY(line.bus.terminal(9).file.size() < 64 * 256); // no block after the stop
        // The same session still serves a normal request afterwards.
        QCOMPARE(s.run(9, 22).result, 13); // the device goes on
    }

    void traceExports()
    {
        Line line;
        Session s(line.bus.device());
        QCOMPARE(s.run(9, 22).result, 13);
        QByteArray text(VORLEN_TRACE_TEXT_SIZE, '\0');
        // RecvStream gives the bytes seen on the line since its last call as hex text. It returns
        // 1 when there is something new and 0 otherwise.
        QCOMPARE(RecvStream(s.handle, text.data()), 1);
        QVERIFY(text.startsWith("ab ab 00 01 00 09 00 0d 16 18 05 06 "));
        QCOMPARE(RecvStream(s.handle, text.data()), 0); // nothing new
        // RecvHDLC gives only a shorter inner part of the reply, which RecvStream's text also
        // contains.
        QCOMPARE(RecvHDLC(s.handle, text.data()), 1);
        QCOMPARE(QByteArray(text.constData()), QByteArray("16 18 05 06 07 08 09 02 00 bc 61 4e 00 "));
        // After ClearRecvStr, RecvStream has nothing to give.
        QCOMPARE(ClearRecvStr(s.handle), 1);
        QCOMPARE(RecvStream(s.handle, text.data()), 0);
    }

    void rawFrame()
    {
        Line line;
        Session s(line.bus.device());
        QByteArray key;
        // The key bytes as they travel on the line: comm key XOR scramble, byte by byte.
        for (int i = 0; i < 8; ++i)
            key.append(char(kCommKey[i] ^ kScramble[i]));
        // The hex text holds destination 5, source 1, the 8 key bytes, code 0x1b (27) and one data
        // byte; spaces between bytes are allowed.
        const QByteArray hex = "0005 0001 " + key.toHex() + " 1b 01";
        QCOMPARE(SendFrame(s.handle, hex.constData()), 1);
        // A frame cut short, or text with non-hex characters, is refused with 0 and sends nothing,
        // as the single recorded request below shows.
        QCOMPARE(SendFrame(s.handle, "0005 00"), 0);
        QCOMPARE(SendFrame(s.handle, "0005 0001 zz"), 0);
        QTRY_COMPARE(line.bus.requests().size(), 1);
        QCOMPARE(line.bus.requests()[0].code, 27);
        QByteArray text(VORLEN_TRACE_TEXT_SIZE, '\0');
        // The reply is read whenever the owner thread asks.
        bool got = false;
        // Polls for up to about five seconds, in 10 ms steps.
        for (int i = 0; i < 500 && !got; ++i, QTest::qSleep(10))
            got = RecvHDLC(s.handle, text.data()) == 1;
        QVERIFY(got);
        QCOMPARE(QByteArray(text.constData()), QByteArray("1b 08 "));
    }

    void communicationLog()
    {
        Line line;
        // The old log is removed first so the size check counts only this session's records after
        // the header.
        QFile::remove(settings.path("CommLog.log"));
        {
            // The session ends before the file is read, because records can be held pending until
            // written (see test_comm_log).
            Session s(line.bus.device());
            QCOMPARE(SetAddLog(s.handle, 1), 1);
            QCOMPARE(s.run(9, 22).result, 13);
        }
        QFile log(settings.path("CommLog.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        // One 254-byte header plus three 89-byte records for one command: the request coded, the
        // frame received and the reply decoded. Within a record, offset 35 is the event name, 3
        // the command name and 25 the address.
        QCOMPARE(bytes.size(), 254 + 3 * 89);
        QCOMPARE(bytes.mid(254 + 35, 13), QByteArray("Code Down_Frm"));
        QCOMPARE(bytes.mid(254 + 89 + 35, 11), QByteArray("Recv Up_Frm"));
        QCOMPARE(bytes.mid(254 + 178 + 3, 16), QByteArray("\r\nRecv DM_Status"));
        QCOMPARE(bytes.mid(254 + 178 + 25, 6), QByteArray("0x0009"));
    }

    void commandLineHost()
    {
        Line line;
        QProcess cli;
        cli.start(VORLEN_CLI_PATH, {"-w", "500", QString::fromStdString(line.bus.device()) + ":baud=19200,parity=N",
                                    "5", "16", "-p", "0,1"});
        QVERIFY(cli.waitForFinished(10000));
        const QByteArray out = cli.readAllStandardOutput();
        QCOMPARE(cli.exitCode(), 0);
        // Terminal 5 with command 16 and "-p 0,1" gives the same 80 bytes as the library call: two
        // records of ten ints.
        QVERIFY2(out.contains("result: 13 (data)\nsize: 80\n"), out.constData());
        QVERIFY2(out.contains("int32: 123 2024 5 6 7 8 9 1 0 5 -1 2099"), out.constData());

        line.bus.set_fault(2, Fault::Silence);
        cli.start(VORLEN_CLI_PATH, {"-w", "100", QString::fromStdString(line.bus.device()), "2", "22"});
        QVERIFY(cli.waitForFinished(10000));
        // The CLI exits with 1 on a time-out, and also when it refuses a command (terminal 2,
        // command 5), giving the reason on standard error.
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(cli.readAllStandardOutput().contains("result: 5 (time-out)"));

        cli.start(VORLEN_CLI_PATH, {QString::fromStdString(line.bus.device()), "2", "5"});
        QVERIFY(cli.waitForFinished(10000));
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY(cli.readAllStandardError().contains("refused"));
    }
};

QTEST_GUILESS_MAIN(TestBus)
#include "test_bus.moc"
