// The client filter over 100,000 rows against the same test written by hand.
// On a generated factory the rows are 100,000 of its piece-work rows, the
// test a quantity, a date and a part of the employee code.
#include "benchutil.h"
#include "dataset.h"
#include "values.h"

#include <QCoreApplication>
#include <QDate>
#include <algorithm>
#include <cmath>
#include <vector>

using namespace qorvan;

namespace {

// What the filter tests, by field: a number at least, a date from, a text with.
struct Test {
    QString qty, date, text;
    double atLeast;
    QDate from;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (!bench::databaseReachable())
        return 1;
    bench::BenchDb t(true);
    db::Database &db = t.db();
    db::DataSet ds;
    Test test{QStringLiteral("Qty"), QStringLiteral("BillDate"), QStringLiteral("Name"), 50, QDate(2026, 3, 1)};
    if (bench::onFactory()) {
        const QVariant last = db.scalar(QStringLiteral("SELECT ItemCode FROM TMfrPieceWork ORDER BY ItemCode LIMIT 1 OFFSET 99999"));
        ds.open(db, QStringLiteral("SELECT * FROM TMfrPieceWork WHERE ItemCode <= ?"),
                {last.isNull() ? db.scalar(QStringLiteral("SELECT MAX(ItemCode) FROM TMfrPieceWork")) : last});
        test = {QStringLiteral("ReceiveQty"), QStringLiteral("RegisterDate"), QStringLiteral("EmployeeCode"), 0, {}};
        // thresholds from the rows themselves, so that each test keeps part of them
        // (the date a third of the way through the rows' own dates: the first
        // rows of a factory crowd into its first weeks, with a few stragglers)
        double qtySum = 0;
        std::vector<QDate> dates;
        const int qty = ds.fieldIndex(test.qty), date = ds.fieldIndex(test.date);
        for (int r = 0; r < ds.rowCount(); ++r) {
            qtySum += ds.valueAt(r, qty).toDouble();
            dates.push_back(ds.valueAt(r, date).toDate());
        }
        test.atLeast = std::floor(qtySum / std::max(1, ds.rowCount()));
        if (!dates.empty()) {
            const auto third = dates.begin() + std::ptrdiff_t(dates.size() / 3);
            std::nth_element(dates.begin(), third, dates.end());
            test.from = *third;
        }
    } else {
        bench::makeBenchTable(db, 100000);
        ds.open(db, QStringLiteral("SELECT * FROM TBench"));
    }
    const int n = ds.rowCount();
    const int qty = ds.fieldIndex(test.qty);
    const int date = ds.fieldIndex(test.date);
    const int name = ds.fieldIndex(test.text);

    int bareCount = 0;
    const double bare = bench::bestMs(3, [&] {
        bareCount = 0;
        for (int r = 0; r < ds.rowCount(); ++r) {
            const double q = ds.valueAt(r, qty).toDouble();
            const QDate d = ds.valueAt(r, date).toDate();
            if (q >= test.atLeast && d >= test.from && ds.valueAt(r, name).toString().contains(QLatin1Char('7')))
                ++bareCount;
        }
    });
    const QString filter = QStringLiteral("%1 >= %2 And %3 >= '%4' And %5 Like '%7%'")
                               .arg(test.qty, QString::number(test.atLeast), test.date, test.from.toString(Qt::ISODate), test.text);
    int count = 0;
    const double ours = bench::bestMs(3, [&] {
        ds.setFilter(filter);
        count = ds.rowCount();
        ds.setFilter(QString());
    });
    if (count == 0) {
        qWarning("the filter %s keeps no row", qPrintable(filter));
        return 1;
    }
    if (count != bareCount) {
        qWarning("filter found %d rows, the hand-written test %d", count, bareCount);
        return 1;
    }
    bench::printRatio(QStringLiteral("filter over %1 rows").arg(n), ours, bare,
                      QStringLiteral("%1 rows/s").arg(qRound(n / (ours / 1000.0))));
    return 0;
}
