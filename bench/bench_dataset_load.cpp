// Loading 100,000 rows into a data set and its grid model against iterating
// the same query raw. On a generated factory the rows are 100,000 of its
// piece-work rows, read from among all of them.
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
    bench::BenchDb t(true);
    db::Database &db = t.db();
    int n = 100000;
    QString sql = QStringLiteral("SELECT * FROM TBench");
    QVariantList binds;
    if (bench::onFactory()) {
        // the first n by item code: an index range, the same rows each run
        const QVariant last = db.scalar(QStringLiteral("SELECT ItemCode FROM TMfrPieceWork ORDER BY ItemCode LIMIT 1 OFFSET ?"), {n - 1});
        sql = QStringLiteral("SELECT * FROM TMfrPieceWork");
        if (!last.isNull()) {
            sql += QStringLiteral(" WHERE ItemCode <= ?");
            binds = {last};
        }
        n = int(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (") + sql + QStringLiteral(") s"), binds).toLongLong());
    } else {
        bench::makeBenchTable(db, n);
    }

    qint64 sink = 0;
    const double bare = bench::bestMs(5, [&] {
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);   // numbers as numbers, as a grid needs them
        if (binds.isEmpty()) {
            q.exec(sql);
        } else {   // as the data set runs it: prepared when there are values
            q.prepare(sql);
            for (const QVariant &v : binds)
                q.addBindValue(v);
            q.exec();
        }
        const int cols = q.record().count();
        while (q.next())
            for (int i = 0; i < cols; ++i)
                sink += q.value(i).isNull() ? 0 : 1;
    });
    // the window keeps what it loaded: freeing it is not part of opening
    std::vector<std::unique_ptr<db::DataSet>> kept;
    const double ours = bench::bestMs(5, [&] {
        auto ds = std::make_unique<db::DataSet>();
        ds->open(db, sql, binds);
        db::DataSetModel model(ds.get());
        sink += model.rowCount() + model.data(model.index(n - 1, 4)).toString().size();
        kept.push_back(std::move(ds));
    });
    bench::printRatio(QStringLiteral("%1 rows into a data set and model").arg(n), ours, bare,
                      QStringLiteral("goal at most 1.5"));
    return sink > 0 ? 0 : 1;
}
