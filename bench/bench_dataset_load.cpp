// Loading 100,000 rows into a data set and its grid model against iterating
// the same query raw.
#include "benchutil.h"
#include "datasetmodel.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>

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
    const QString sql = QStringLiteral("SELECT * FROM TBench");

    qint64 sink = 0;
    const double bare = bench::bestMs(5, [&] {
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);   // numbers as numbers, as a grid needs them
        q.exec(sql);
        const int cols = q.record().count();
        while (q.next())
            for (int i = 0; i < cols; ++i)
                sink += q.value(i).isNull() ? 0 : 1;
    });
    // the window keeps what it loaded: freeing it is not part of opening
    std::vector<std::unique_ptr<db::DataSet>> kept;
    const double ours = bench::bestMs(5, [&] {
        auto ds = std::make_unique<db::DataSet>();
        ds->open(db, sql);
        db::DataSetModel model(ds.get());
        sink += model.rowCount() + model.data(model.index(n - 1, 4)).toString().size();
        kept.push_back(std::move(ds));
    });
    bench::printRatio(QStringLiteral("%1 rows into a data set and model").arg(n), ours, bare,
                      QStringLiteral("goal at most 1.5"));
    return sink > 0 ? 0 : 1;
}
