// A list window over 100,000 rows: opening it against iterating the same
// query raw; then a filter and an export of every row.
#include "windowbench.h"
#include "dbforms.h"
#include "dm.h"
#include "gridexport.h"
#include "settings.h"

#include <QApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace qorvan;

// The bench table of the fixture, or on a generated factory its stock
// ledger, the list of about as many rows that the factory has.
QString g_table = QStringLiteral("TBench"), g_key = QStringLiteral("Code"),
        g_filter = QStringLiteral("Qty >= 50 And Name Like '%7%'");

class TBenchListForm : public TBaseListDBForm {
public:
    using TBaseListDBForm::TBaseListDBForm;

protected:
    void InitDataSets() override
    {
        TBaseListDBForm::InitDataSets();
        TableName = g_table;
        KeyField = g_key;
    }
};

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    int n = 100000;
    if (bench::onFactory()) {
        g_table = QStringLiteral("TStorageDetail");
        g_key = QStringLiteral("ItemCode");
        g_filter = QStringLiteral("MaterialQty >= 50 And MaterialCode Like '%7%'");
        n = t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail")).toInt();
    } else {
        bench::makeBenchTable(t.db(), n);
    }

    qint64 sink = 0;
    const double bare = bench::bestMs(3, [&] {
        QSqlQuery q(t.db().sql());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        q.exec(QStringLiteral("Select * From ") + g_table);   // a name from the code above
        const int cols = q.record().count();
        while (q.next())
            for (int i = 0; i < cols; ++i)
                sink += q.value(i).isNull() ? 0 : 1;
    });
    std::vector<std::unique_ptr<TBenchListForm>> kept;   // closing a window is not part of opening it
    const double open = bench::bestMs(3, [&] {
        auto f = std::make_unique<TBenchListForm>();
        f->show();
        QCoreApplication::processEvents();
        sink += f->ClientDataSetH->rowCount();
        kept.push_back(std::move(f));
    });
    bench::printRatio(QStringLiteral("opening a list window of %1 rows").arg(n), open, bare, QStringLiteral("goal at most 2"));

    TBenchListForm &f = *kept.back();
    const double filter = bench::bestMs(3, [&] {
        f.applyFilterText(g_filter);
        sink += f.ClientDataSetH->rowCount();
        f.applyFilterText(QString());
    });
    bench::printRatio(QStringLiteral("filtering the window's %1 rows").arg(n), filter, bare,
                      QStringLiteral("%1 rows/s").arg(qRound(n / (filter / 1000.0))));
    const double exported = bench::bestMs(3, [&] {
        sink += exportGrid(f.DBGridH->view(), t.dir.filePath(QStringLiteral("all.xls")), ExportKind::Xls);
    });
    bench::printRatio(QStringLiteral("exporting all %1 rows").arg(n), exported, bare,
                      QStringLiteral("%1 rows/s").arg(qRound(n / (exported / 1000.0))));
    kept.clear();
    return sink > 0 ? 0 : 1;
}
