/*
 * Test helpers for the exported device functions. Settings writes a configuration file into a
 * temporary folder and points VORLEN_CONFIG at it, and Session wraps one device from OpenDevice to
 * CloseDevice. Session::run performs one command: it starts it, reads its result and data into an
 * Outcome, and always ends it.
 */
#pragma once

// Settings file and device handling shared by the tests that go through the
// exported functions.

#include "vorlen.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

namespace fixture {

inline const QByteArray kScramble = QByteArray::fromHex("5AA53CC369960FF0");
inline const QByteArray kCommKey = "88888888";

// A settings file in its own folder, which is also the log folder.
class Settings {
public:
    Settings()
    {
        QFile f(dir.filePath("vorlen.conf"));
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the settings file");
        // log_dir points into the same temporary folder, so log files disappear together with the
        // settings file.
        f.write("scramble = " + kScramble.toHex(' ') + "\ncomm_key = " + kCommKey +
                "\ndes_key = 3B8E1D07C462A9F5\nwait_ms = 1000\nlog_dir = " + dir.path().toLocal8Bit() + "\n");
        f.close();
        // The last argument 1 makes setenv replace any VORLEN_CONFIG already in the environment.
        setenv("VORLEN_CONFIG", f.fileName().toLocal8Bit().constData(), 1);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

struct Outcome {
    int result = -100; // -100: refused
    QByteArray data;
};

// One opened and connected device.
class Session {
public:
    explicit Session(const std::string& device, int wait_ms = 1000, int own = 1)
    {
        handle = OpenDevice(own, nullptr);
        SetWaitTime(handle, wait_ms);
        // The serial settings are fixed at 19200 baud, no parity, 8 data bits, 1 stop bit.
        // connected is true only when ConnectPort returns 1.
        connected = ConnectPort(handle, (device + ":baud=19200,parity=N,data=8,stop=1").c_str()) == 1;
    }
    ~Session() { CloseDevice(handle); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Outcome run(int terminal, int code, const void* parameters = nullptr)
    {
        Outcome out;
        // The parameter block is passed without its const; callers that pass none send a null
        // pointer.
        void* command = StartVorlenCommand(handle, terminal, code, const_cast<void*>(parameters), 0);
        if (!command)
            return out;
        out.result = GetCmdResult(command);
        out.data.resize(GetSizeOfData(command));
        // A failed GetData replaces the command's result with -200, but the data buffer keeps the
        // size that was asked for.
        if (!GetData(command, out.data.data(), int(out.data.size())))
            out.result = -200;
        // Reached for every command that started, so each StartVorlenCommand gets a matching
        // EndVorlenCommand.
        EndVorlenCommand(command);
        return out;
    }

    void* handle = nullptr;
    bool connected = false;
};

} // namespace fixture
