// The exported surface: symbols, handle checks, thread checks and the
// calling rules, on a line where nobody answers.
#include "api_fixture.h"
#include "pty_pair.h"

#include <QProcess>
#include <QtTest>

#include <thread>
#include <unistd.h>

using namespace fixture;

// A pseudo-terminal nobody answers on.
using QuietLine = PtyPair;

// The Settings member lasts as long as the test object. openNeedsTheSettingsFile shows that
// OpenDevice fails without the file it points to and works again once a new Settings is made.
class TestExports : public QObject {
    Q_OBJECT
    Settings settings;

private slots:
    void onlyTheInterfaceIsExported()
    {
        // nm -D --defined-only lists only the dynamic symbols the library defines, so any extra
        // exported name makes the final comparison fail.
        QProcess nm;
        nm.start("nm", {"-D", "--defined-only", VORLEN_LIBRARY_PATH});
        // waitForFinished returns false if nm cannot be started or does not finish in time.
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        QStringList names;
        // simplified() collapses runs of whitespace, so a symbol line splits into address, type
        // letter and name; the empty last line has one field and is skipped.
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n'))
            if (const auto fields = line.simplified().split(' '); fields.size() == 3)
                names << QString(fields[2]);
        names.sort();
        QStringList expected{"ClearRecvStr",  "CloseDevice",   "ConnectPort",       "DisConnectPort",
                             "EndVorlenCommand", "GetCmdResult", "GetData",         "GetSizeOfData",
                             "IsConnect",     "OpenDevice",    "RecvEdition",       "RecvHDLC",
                             "RecvStream",    "SendFrame",     "SetAddLog",         "SetCommKey",
                             "SetInnerCmd",   "SetInnerCode",  "SetMyAddress",      "SetWaitTime",
                             "StartVorlenCommand"};
        // Both lists are sorted, so only the set of names matters, not the order nm prints them
        // in.
        expected.sort();
        QCOMPARE(names, expected);
    }

    void edition()
    {
        // The buffer is filled with 'X' first, so the check below shows RecvEdition writes exactly
        // the seven characters "<04.10>" and no terminator.
        char buffer[9];
        std::memset(buffer, 'X', sizeof buffer);
        QCOMPARE(RecvEdition(buffer), 1);
        QCOMPARE(QByteArray(buffer, 9), QByteArray("<04.10>XX"));
    }

    // On a line with no answer, these four commands return -100. They include command 16 without
    // its parameter block. After SetInnerCmd(handle, 1), commands 199 and 192 with a real hex file
    // return 5, the same result as the unanswered command 30.
    void refusedCommands()
    {
        QuietLine line;
        Session s(line.path, 20);
        QVERIFY(s.connected);
        QCOMPARE(s.run(7, 5).result, -100);
        QCOMPARE(s.run(7, 192, "no.hex").result, -100);
        const qint32 serial = 42;
        QCOMPARE(s.run(7, 199, &serial).result, -100);
        QCOMPARE(s.run(7, 16, nullptr).result, -100); // needs its parameter block
        QCOMPARE(SetInnerCmd(s.handle, 1), 1);
        QCOMPARE(s.run(7, 199, &serial).result, 5);
        QTemporaryFile hex;
        QVERIFY(hex.open());
        // A minimal Intel HEX image: one data record of four bytes at address 0 (checksum 0xF2 =
        // two's complement of 0x0E) and the end-of-file record.
        hex.write(":0400000001020304F2\n:00000001FF\n");
        hex.close();
        QCOMPARE(s.run(7, 192, hex.fileName().toLocal8Bit().constData()).result, 5);
    }

    void oneCommandAtATime()
    {
        QuietLine line;
        Session s(line.path, 20);
        // While this handle is not ended, a second start on the same device returns null; ending
        // it lets the next start succeed.
        void* first = StartVorlenCommand(s.handle, 7, 30, nullptr, 0);
        QVERIFY(first);
        QCOMPARE(GetCmdResult(first), 5);
        QVERIFY(!StartVorlenCommand(s.handle, 7, 30, nullptr, 0));
        QCOMPARE(EndVorlenCommand(first), 1);
        void* second = StartVorlenCommand(s.handle, 7, 30, nullptr, 0);
        QVERIFY(second);
        QCOMPARE(EndVorlenCommand(second), 1);
    }

    void getDataNeedsTheExactSize()
    {
        QuietLine line;
        Session s(line.path, 20);
        // GetData must be given exactly GetSizeOfData bytes. At 1027 it returns 0 and leaves the
        // buffer untouched, and at 1028 it fills it, here starting with four zero bytes.
        void* c = StartVorlenCommand(s.handle, 0, 4, nullptr, 0); // search: 1028 bytes even unanswered
        QVERIFY(c);
        QCOMPARE(GetSizeOfData(c), 1028);
        QByteArray buffer(1028, '\x77');
        QCOMPARE(GetData(c, buffer.data(), 1027), 0);
        QCOMPARE(buffer, QByteArray(1028, '\x77'));
        QCOMPARE(GetData(c, buffer.data(), 1028), 1);
        QCOMPARE(buffer.left(4), QByteArray(4, '\0'));
        EndVorlenCommand(c);
    }

    // Ended commands, closed devices, handles of the wrong kind, a pointer to a stack variable and
    // null are all refused. Each call returns 0, null or VORLEN_BAD_HANDLE.
    void staleAndForeignHandlesAreRefused()
    {
        QuietLine line;
        void* device = nullptr;
        void* command = nullptr;
        {
            Session s(line.path, 20);
            device = s.handle;
            command = StartVorlenCommand(device, 7, 30, nullptr, 0);
            QVERIFY(command);
            QCOMPARE(EndVorlenCommand(command), 1);
            QCOMPARE(GetCmdResult(command), VORLEN_BAD_HANDLE);
            QCOMPARE(EndVorlenCommand(command), 0);
            QCOMPARE(GetCmdResult(device), VORLEN_BAD_HANDLE); // a device is no command
            QCOMPARE(IsConnect(command), 0);                  // and a command no device
            // Started again and left running on purpose, so the device closes with this command
            // still open.
            command = StartVorlenCommand(device, 7, 30, nullptr, 0);
        } // closed with the command still listed
        QCOMPARE(GetCmdResult(command), VORLEN_BAD_HANDLE);
        QCOMPARE(IsConnect(device), 0);
        QCOMPARE(CloseDevice(device), 0);
        int local = 0;
        QCOMPARE(IsConnect(&local), 0);
        QCOMPARE(EndVorlenCommand(nullptr), 0);
        QCOMPARE(GetSizeOfData(&local), 0);
        QVERIFY(!StartVorlenCommand(&local, 7, 30, nullptr, 0));
    }

    // From a thread other than the owner, IsConnect and SetWaitTime return 0 and EndVorlenCommand
    // refuses. ClearRecvStr still returns 1, and the owner afterwards still sees the port
    // connected.
    void otherThreadsOnlyTrace()
    {
        QuietLine line;
        Session s(line.path, 20);
        int connected = -1, wait = -1, cleared = -1, ended = -1;
        std::thread([&] {
            connected = IsConnect(s.handle);
            wait = SetWaitTime(s.handle, 500);
            cleared = ClearRecvStr(s.handle);
            ended = EndVorlenCommand(s.handle); // no command is running
        }).join();
        QCOMPARE(connected, 0);
        QCOMPARE(wait, 0);
        QCOMPARE(cleared, 1);
        QCOMPARE(ended, 0);
        QCOMPARE(EndVorlenCommand(s.handle), 0); // and the owner ends commands by their own handle
        QCOMPARE(IsConnect(s.handle), 1);
    }

    void portSettings()
    {
        // Declared first, so the pseudo-terminal is destroyed after every device below.
        QuietLine line;
        void* d = OpenDevice(0, nullptr);
        QVERIFY(d);
        QCOMPARE(ConnectPort(d, "COM0:baud=9600"), 0);
        QCOMPARE(ConnectPort(d, "/nonexistent/tty:baud=9600"), 0);
        QCOMPARE(IsConnect(d), 0);
        // The pseudo-terminal accepts 31250 baud, mark parity, 7 data bits and 2 stop bits, so
        // ConnectPort returns 1.
        QCOMPARE(ConnectPort(d, (line.path + ":baud=31250,parity=M,data=7,stop=2").c_str()), 1);
        QCOMPARE(IsConnect(d), 1);
        void* other = OpenDevice(0, nullptr);
        QCOMPARE(ConnectPort(other, line.path.c_str()), 0); // exclusive
        CloseDevice(other);
        QCOMPARE(DisConnectPort(d), 1);
        QCOMPARE(IsConnect(d), 0);
        // A second disconnect returns 0; the device itself stays valid, so CloseDevice still
        // returns 1.
        QCOMPARE(DisConnectPort(d), 0);
        QCOMPARE(CloseDevice(d), 1);
    }

    void settersReturnTheirValue()
    {
        void* d = OpenDevice(0, nullptr);
        QCOMPARE(SetMyAddress(d, 0x1234), 0x1234);
        QCOMPARE(SetWaitTime(d, 250), 250);
        QCOMPARE(SetInnerCode(d, 1), 1);
        // Eight characters are accepted; three characters or null are refused with 0.
        QCOMPARE(SetCommKey(d, "ABCDEFGH"), 1);
        QCOMPARE(SetCommKey(d, "ABC"), 0);
        QCOMPARE(SetCommKey(d, nullptr), 0);
        // SetAddLog returns 1 for both 0 and 1, not the value passed.
        QCOMPARE(SetAddLog(d, 1), 1);
        QCOMPARE(SetAddLog(d, 0), 1);
        CloseDevice(d);
    }

    void openNeedsTheSettingsFile()
    {
        // The third argument 1 overwrites any existing value, so OpenDevice sees the missing file
        // and returns null.
        setenv("VORLEN_CONFIG", "/nonexistent/vorlen.conf", 1);
        QVERIFY(!OpenDevice(0, nullptr));
        Settings again;
        void* d = OpenDevice(0, nullptr);
        QVERIFY(d);
        CloseDevice(d);
    }
};

// Generates a main without an application object that runs the slots in declaration order.
QTEST_APPLESS_MAIN(TestExports)
#include "test_exports.moc"
