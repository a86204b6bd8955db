// The receivable book over 100,000 ledger rows of 800 customers, and one
// customer's detailed account, through their windows, against the bare
// queries that answer them: one grouped read for the book, the opening sum
// and the period's rows for the account.
#include "bookforms.h"
#include "sales.h"
#include "windowbench.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

using namespace qorvan;

namespace {

const int kRows = 100000, kPartners = 800, kDays = 730;
const QDate kFirstDay(2025, 1, 1);

using bench::insertRows;

// Customers and days as small tables; the ledger from them in one statement.
void makeLedger(db::Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE BenchPartner (k INTEGER PRIMARY KEY, Code VARCHAR(20))"));
    db.exec(QStringLiteral("CREATE TABLE BenchDay (k INTEGER PRIMARY KEY, Day DATE)"));
    insertRows(db, QStringLiteral("INSERT INTO BenchPartner (k, Code) VALUES (?, ?)"), kPartners,
               [](int i) { return QVariantList{i, QStringLiteral("0%1").arg(i, 4, 10, QLatin1Char('0'))}; });
    insertRows(db, QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES (?, ?)"), kPartners,
               [](int i) { return QVariantList{QStringLiteral("0%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(i)}; });
    insertRows(db, QStringLiteral("INSERT INTO BenchDay (k, Day) VALUES (?, ?)"), kDays,
               [](int i) { return QVariantList{i, kFirstDay.addDays(i)}; });
    // every fourth row a receipt, the others shipments; dates spread over two years
    db.exec(QStringLiteral("INSERT INTO TReceivableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, ReceivableAmount, PaidAmount)"
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " SELECT CASE WHEN n.i % 4 = 0 THEN '3' ELSE '2' END, 'B' || n.i, d.Day, p.Code, 0,"
                           " CASE WHEN n.i % 4 = 0 THEN 0 ELSE 100 + n.i % 97 END, CASE WHEN n.i % 4 = 0 THEN 150 + n.i % 53 ELSE 0 END"
                           " FROM n JOIN BenchPartner p ON p.k = n.i % ? JOIN BenchDay d ON d.k = (n.i * 7) % ?"),
            {kRows, kPartners, kDays});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::WindowBench b;
    if (!b.start())
        return 1;
    db::Database &db = b.db();
    sales::registerForms();
    sales::registerProcedures();
    makeLedger(db);
    const QDate begin(2026, 6, 1), end(2026, 6, 30), after = end.addDays(1);
    const QString partner = QStringLiteral("00123");

    sales::TReceivableSumForm book;
    book.show();
    book.DateTimePicker_Begin->setDate(begin);
    book.DateTimePicker_End->setDate(end);
    const double ours = bench::bestMs(5, [&] { book.QueryData(); });
    if (book.ClientDataSetH->rowCount() != kPartners)
        qFatal("the book shows %d partners", book.ClientDataSetH->rowCount());
    const double bare = bench::bestMs(5, [&] {
        bench::bareRead(db,
                        QStringLiteral("SELECT CompanyCode,"
                                       " SUM(CASE WHEN BillDate < ? THEN ReceivableAmount - PrePayAmount - PaidAmount ELSE 0 END),"
                                       " SUM(CASE WHEN BillDate >= ? AND BillDate < ? THEN ReceivableAmount ELSE 0 END),"
                                       " SUM(CASE WHEN BillDate >= ? AND BillDate < ? THEN PrePayAmount + PaidAmount ELSE 0 END),"
                                       " SUM(CASE WHEN BillDate < ? THEN ReceivableAmount - PrePayAmount - PaidAmount ELSE 0 END)"
                                       " FROM TReceivableDetail GROUP BY CompanyCode"),
                        {begin, begin, after, begin, after, after});
    });
    bench::printRatio(QStringLiteral("the receivable book of a month over %1 ledger rows and %2 customers").arg(kRows).arg(kPartners), ours,
                      bare);

    sales::TReceivableDetailForm detail;
    detail.show();
    const double oursDetail = bench::bestMs(5, [&] { detail.showPartner(partner, QString(), kFirstDay, end); });
    const int shown = detail.ClientDataSetH->rowCount();
    const double bareDetail = bench::bestMs(5, [&] {
        bench::bareRead(db,
                        QStringLiteral("SELECT SUM(ReceivableAmount - PrePayAmount - PaidAmount) FROM TReceivableDetail"
                                       " WHERE CompanyCode = ? AND BillDate < ?"),
                        {partner, kFirstDay});
        bench::bareRead(db,
                        QStringLiteral("SELECT BillType, BillCode, BillDate, PrePayAmount, ReceivableAmount, PaidAmount FROM TReceivableDetail"
                                       " WHERE CompanyCode = ? AND BillDate >= ? AND BillDate < ? ORDER BY BillDate, BillType, BillCode"),
                        {partner, kFirstDay, after});
    });
    bench::printRatio(QStringLiteral("one customer's detailed account of %1 rows with its running balance").arg(shown - 2), oursDetail,
                      bareDetail);
    return 0;
}
