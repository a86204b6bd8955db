#pragma once
// Reading punches from the terminals of TAtdDevice through the terminal
// library, loaded at run time so that the client works without it.
#include "db/database.h"

#include <QLibrary>
#include <QStringList>
#include <functional>

namespace qorvan::attendance {

// The exported functions the collection needs, resolved from libvorlen.
class TerminalLibrary {
public:
    // path empty: $QORVAN_VORLEN_LIBRARY, else libvorlen.so.4 on the usual
    // search path.
    explicit TerminalLibrary(const QString &path = {});
    bool loaded() const { return m_loaded; }
    QString errorText() const { return m_error; }

    void *(*OpenDevice)(int, void *) = nullptr;
    int (*CloseDevice)(void *) = nullptr;
    int (*ConnectPort)(void *, const char *) = nullptr;
    void *(*StartVorlenCommand)(void *, int, int, void *, int) = nullptr;
    int (*GetCmdResult)(void *) = nullptr;
    int (*GetSizeOfData)(void *) = nullptr;
    int (*GetData)(void *, void *, int) = nullptr;
    int (*EndVorlenCommand)(void *) = nullptr;

private:
    QLibrary m_lib;
    bool m_loaded = false;
    QString m_error;
};

struct CollectResult {
    int devices = 0;          // used devices tried
    int read = 0;             // records read
    int stored = 0;           // new raw punches
    QStringList errors;       // one list, shown at the end
};

// Called after each batch of a device is committed and before the terminal
// is told to delete it.
using CollectStep = std::function<void(const QString &deviceCode)>;

// For every used device: reads its records (command 28), stores them as
// raw punches (DataSource '0') in one transaction per batch, and only then
// confirms them (29) so that the terminal deletes them. A record of a card
// no employee holds keeps its batch on the terminal. A device that fails is
// listed in errors; the others go on.
CollectResult CollectPunches(db::Database &db, TerminalLibrary &lib, const CollectStep &afterCommit = {});

} // namespace qorvan::attendance
