#pragma once

// A pseudo-terminal pair: the library opens `path`, the test holds `master`.

#include <QtGlobal>

#include <pty.h>
#include <string>
#include <unistd.h>

struct PtyPair {
    int master = -1, slave = -1;
    std::string path;

    PtyPair()
    {
        char name[128];
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            qFatal("openpty failed");
        path = name;
    }
    ~PtyPair()
    {
        if (master >= 0)
            close(master);
        close(slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;
};
