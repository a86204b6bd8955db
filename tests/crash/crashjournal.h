#pragma once
// What the crash driver and the test that kills it agree on: the journal of
// saves, the shapes of the saves, and how a save's keys follow from its number.
#include "db/database.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qorvan::crash {

// The kinds of save, taken in turn by save number.
enum class Kind { Bill, Style, Bed, Scans, Punches, Payroll, Approve };
constexpr int kKinds = 7;
// What an approval approves: the bill saved earlier in the same turn.
inline int approvedBill(int n) { return n - int(Kind::Approve); }
inline Kind kindOf(int n) { return Kind(n % kKinds); }

constexpr int kColours = 4;           // colours of a style and layers of a bed
constexpr int kBedSizes = 6;
constexpr int kBedModulus = 5;        // 6 × 4 × 5 = 120 bundles a bed
constexpr int kProcesses = 20;        // of the order the bundles belong to
constexpr int kBundlesPerScan = 10;   // × 20 processes = 200 tickets a save
constexpr int kScansPerSave = kBundlesPerScan * kProcesses;
constexpr int kScanBundles = 20000;   // bundles cut for the scans beforehand
constexpr int kPunchEmployees = 12;
constexpr int kPayrollEmployees = 6;  // of the payroll fixture's work classes
inline const QString kPayrollMonth = QStringLiteral("202612");

inline int scanRound(int n) { return n / kKinds; }
// Nine digits, well above the numbers the serial counter hands the beds.
inline QString scanBundle(int i) { return QString::number(900000000 + i); }
inline QString punchEmployee(int e) { return QStringLiteral("PE%1").arg(e, 2, 10, QLatin1Char('0')); }
inline QDate punchDay(int n) { return QDate(2027, 1, 1).addDays(n / kKinds); }

// A payroll month as it stands: its rows, and the net pay in cents.
struct PayrollState {
    int rows = 0;
    qint64 netCents = 0;
    int stale = 0;   // rows still holding the fixture's stale daily rate
};
PayrollState payrollState(db::Database &db);

struct Entry {
    bool committed = false;   // a "C" line; else "I"
    int number = 0;
    QString kind, key;
    QList<qint64> values;
};

// An append-only file of lines, each synced before the call returns.
class Journal {
public:
    explicit Journal(const QString &path);
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;
    int nextNumber() const;
    void intent(int n, const QString &kind, const QString &key, const QList<qint64> &values);
    void committed(int n, const QString &kind, const QString &key, const QList<qint64> &values);
    // The lines of a journal file; a torn last line is left out.
    static QList<Entry> read(const QString &path);

private:
    void append(const QString &line);
    QString m_path;
    int m_fd = -1;
};

} // namespace qorvan::crash
