#pragma once
// What the many-clients test and its workers agree on: who is who, which
// tickets and bill each client takes in a round, and the beat of the rounds.
#include <QString>
#include <QStringList>
#include <algorithm>

namespace qorvan::test::conc {

inline constexpr int kRoundMs = 1000;
inline constexpr int kShared = 3;       // tickets every client scans in a round
inline constexpr int kOwn = 3;          // tickets only this client scans in a round
inline constexpr int kProcesses = 10;   // processes of the order: tickets per bundle
inline const QString kSerialGroup = QStringLiteral("ConcurrencyTest");
inline const QString kOrder = QStringLiteral("CM1");

inline QString userCode(int client) { return QStringLiteral("w%1").arg(client, 2, 10, QLatin1Char('0')); }
inline QString employeeCode(int client) { return QStringLiteral("E%1").arg(client, 3, 10, QLatin1Char('0')); }
inline QString processCode(int p) { return QStringLiteral("%1").arg(p + 1, 3, 10, QLatin1Char('0')); }
inline QString bundleNo(int b) { return QStringLiteral("%1").arg(b + 1, 9, 10, QLatin1Char('0')); }
// Ticket n: bundle n / kProcesses, process n % kProcesses.
inline QString ticket(int n) { return bundleNo(n / kProcesses) + processCode(n % kProcesses); }
inline int ticketCount(int clients, int rounds) { return rounds * (kShared + clients * kOwn); }
inline int bundleCount(int clients, int rounds) { return (ticketCount(clients, rounds) + kProcesses - 1) / kProcesses; }

// The round's tickets of a client: the shared ones of the round, rotated by
// the client, taken turn about with its own.
inline QStringList roundTickets(int client, int round, int rounds)
{
    QStringList shared, own, all;
    for (int k = 0; k < kShared; ++k)
        shared << ticket(round * kShared + (k + client) % kShared);
    for (int k = 0; k < kOwn; ++k)
        own << ticket(rounds * kShared + (client * rounds + round) * kOwn + k);
    const bool sharedFirst = client % 2 == 0;
    for (int k = 0; k < std::max(kShared, kOwn); ++k) {
        if (sharedFirst && k < kShared)
            all << shared[k];
        if (k < kOwn)
            all << own[k];
        if (!sharedFirst && k < kShared)
            all << shared[k];
    }
    return all;
}

// The material receipt every client tries to approve in a round.
inline QString roundBill(int round) { return QStringLiteral("CR%1").arg(round, 4, 10, QLatin1Char('0')); }

} // namespace qorvan::test::conc
