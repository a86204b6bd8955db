// Serial numbers through PGetSerial against the bare counter statement.
#include "benchutil.h"
#include "procedures.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <algorithm>

using namespace qorvan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    bench::BenchDb t(true);
    db::Database &db = t.db();
    const int n = 3000;
    // Every number leaves a dead row version. While another session holds a
    // snapshot (an open transaction, an autovacuum ANALYZE of a large table
    // on a factory) none is pruned and each upsert walks a longer chain: start
    // from a clean table, and interleave the two sides so that such a spell
    // falls on both alike instead of on whichever ran second.
    if (!db.dialect().isSQLite())
        db.exec(QStringLiteral("VACUUM TSysSerial"));
    db::nextSerial(db, QStringLiteral("Bare"));
    db::nextSerial(db, QStringLiteral("Ours"));

    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES (?, ?)"
                             " ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue = TSysSerial.SerialValue + excluded.SerialValue"
                             " RETURNING SerialValue"));
    const auto bareBatch = [&] {
        for (int i = 0; i < n; ++i) {
            q.addBindValue(QStringLiteral("Bare"));
            q.addBindValue(1);
            q.exec();
            q.next();
            q.value(0);
            q.finish();
        }
    };
    const auto oursBatch = [&] {
        for (int i = 0; i < n; ++i)
            db::nextSerial(db, QStringLiteral("Ours"));
    };
    double bare = 1e300, ours = 1e300;
    for (int round = 0; round < 6; ++round) {
        // the side that goes first alternates too
        if (round % 2 == 0)
            bare = std::min(bare, bench::bestMs(1, bareBatch));
        ours = std::min(ours, bench::bestMs(1, oursBatch));
        if (round % 2 == 1)
            bare = std::min(bare, bench::bestMs(1, bareBatch));
    }
    bench::printRatio(QStringLiteral("%1 serial numbers").arg(n), ours, bare,
                      QStringLiteral("%1 numbers/s").arg(qRound(n / (ours / 1000.0))));
    const double block = bench::bestMs(3, [&] {
        for (int i = 0; i < n / 100; ++i)
            db::takeSerialBlock(db, QStringLiteral("Block"), 100);
    });
    bench::printRatio(QStringLiteral("%1 numbers in blocks of 100").arg(n), block, bare,
                      QStringLiteral("%1 numbers/s").arg(qRound(n / (block / 1000.0))));
    // a factory keeps only its own counters
    db.exec(QStringLiteral("DELETE FROM TSysSerial WHERE SerialGroup IN ('Bare', 'Ours', 'Block')"));
    return 0;
}
