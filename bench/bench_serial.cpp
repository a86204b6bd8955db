// Serial numbers through PGetSerial against the bare counter statement.
#include "benchutil.h"
#include "procedures.h"

#include <QCoreApplication>
#include <QSqlQuery>

using namespace qorvan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    bench::BenchDb t(true);
    db::Database &db = t.db();
    const int n = 3000;
    db::nextSerial(db, QStringLiteral("Bare"));
    db::nextSerial(db, QStringLiteral("Ours"));

    const double bare = bench::bestMs(3, [&] {
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("INSERT INTO TSysSerial (SerialGroup, SerialValue) VALUES (?, ?)"
                                 " ON CONFLICT (SerialGroup) DO UPDATE SET SerialValue = TSysSerial.SerialValue + excluded.SerialValue"
                                 " RETURNING SerialValue"));
        for (int i = 0; i < n; ++i) {
            q.addBindValue(QStringLiteral("Bare"));
            q.addBindValue(1);
            q.exec();
            q.next();
            q.value(0);
            q.finish();
        }
    });
    const double ours = bench::bestMs(3, [&] {
        for (int i = 0; i < n; ++i)
            db::nextSerial(db, QStringLiteral("Ours"));
    });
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
