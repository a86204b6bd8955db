// The client filter over 100,000 rows against the same test written by hand.
#include "benchutil.h"
#include "dataset.h"
#include "values.h"

#include <QCoreApplication>
#include <QDate>

using namespace qorvan;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    test::TestDb t;
    db::Database &db = t.db();
    const int n = 100000;
    bench::makeBenchTable(db, n);
    db::DataSet ds;
    ds.open(db, QStringLiteral("SELECT * FROM TBench"));
    const int qty = ds.fieldIndex(QStringLiteral("Qty"));
    const int date = ds.fieldIndex(QStringLiteral("BillDate"));
    const int name = ds.fieldIndex(QStringLiteral("Name"));

    int bareCount = 0;
    const QDate from(2026, 3, 1);
    const double bare = bench::bestMs(3, [&] {
        bareCount = 0;
        for (int r = 0; r < ds.rowCount(); ++r) {
            const double q = ds.valueAt(r, qty).toDouble();
            const QDate d = ds.valueAt(r, date).toDate();
            if (q >= 50 && d >= from && ds.valueAt(r, name).toString().contains(QLatin1Char('7')))
                ++bareCount;
        }
    });
    int count = 0;
    const double ours = bench::bestMs(3, [&] {
        ds.setFilter(QStringLiteral("Qty >= 50 And BillDate >= '2026-03-01' And Name Like '%7%'"));
        count = ds.rowCount();
        ds.setFilter(QString());
    });
    if (count != bareCount) {
        qWarning("filter found %d rows, the hand-written test %d", count, bareCount);
        return 1;
    }
    bench::printRatio(QStringLiteral("filter over %1 rows").arg(n), ours, bare,
                      QStringLiteral("%1 rows/s").arg(qRound(n / (ours / 1000.0))));
    return 0;
}
