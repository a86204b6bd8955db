// The receivable book over 100,000 ledger rows of 800 customers, and one
// customer's detailed account, through their windows, against the bare
// queries that answer them: one grouped read for the book, the opening sum
// and the period's rows for the account. On a generated factory: its
// customers, with as many receivables rows as its stock ledger has.
#include "bookforms.h"
#include "sales.h"
#include "windowbench.h"
#include "db/query.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>

using namespace qorvan;

namespace {

const int kRows = 100000, kPartners = 800, kDays = 730;

using bench::insertRows;

// What the ledger is spread over: the fixture's customers and two years, or
// a factory's customers and its year.
struct Spread {
    QStringList partners;
    QDate firstDay;
    int days = 0, rows = 0;
};

// Customers and days as small tables; the ledger from them in one statement.
// temp: on a factory the helper tables go with its connection.
void makeLedger(db::Database &db, const Spread &s, bool temp)
{
    const QString create = temp ? QStringLiteral("CREATE TEMP TABLE") : QStringLiteral("CREATE TABLE");
    db.exec(create + QStringLiteral(" BenchPartner (k INTEGER PRIMARY KEY, Code VARCHAR(50))"));
    db.exec(create + QStringLiteral(" BenchDay (k INTEGER PRIMARY KEY, Day DATE)"));
    insertRows(db, QStringLiteral("INSERT INTO BenchPartner (k, Code) VALUES (?, ?)"), int(s.partners.size()),
               [&](int i) { return QVariantList{i, s.partners[i]}; });
    insertRows(db, QStringLiteral("INSERT INTO BenchDay (k, Day) VALUES (?, ?)"), s.days,
               [&](int i) { return QVariantList{i, s.firstDay.addDays(i)}; });
    // every fourth row a receipt, the others shipments; dates spread over the days
    db.exec(QStringLiteral("INSERT INTO TReceivableDetail (BillType, BillCode, BillDate, CompanyCode, PrePayAmount, ReceivableAmount, PaidAmount)"
                           " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                           " SELECT CASE WHEN n.i % 4 = 0 THEN '3' ELSE '2' END, 'B' || n.i, d.Day, p.Code, 0,"
                           " CASE WHEN n.i % 4 = 0 THEN 0 ELSE 100 + n.i % 97 END, CASE WHEN n.i % 4 = 0 THEN 150 + n.i % 53 ELSE 0 END"
                           " FROM n JOIN BenchPartner p ON p.k = n.i % ? JOIN BenchDay d ON d.k = (n.i * 7) % ?"),
            {s.rows, int(s.partners.size()), s.days});
}

Spread fixtureSpread(db::Database &db)
{
    Spread s{{}, QDate(2025, 1, 1), kDays, kRows};
    for (int i = 0; i < kPartners; ++i)
        s.partners << QStringLiteral("0%1").arg(i, 4, 10, QLatin1Char('0'));
    insertRows(db, QStringLiteral("INSERT INTO TCustomer (CompanyCode, CompanyName) VALUES (?, ?)"), kPartners,
               [&](int i) { return QVariantList{s.partners[i], QStringLiteral("客户%1").arg(i)}; });
    return s;
}

// A factory has customers and a stock ledger but no receivables: its
// customers get as many rows as its ledger has, over its year.
Spread factorySpread(db::Database &db)
{
    Spread s;
    db::Query q(db);
    q.exec(QStringLiteral("SELECT CompanyCode FROM TCustomer ORDER BY CompanyCode"));
    while (q.next())
        s.partners << q.value(0).toString();
    const int year = db.scalar(QStringLiteral("SELECT MIN(BillDate) FROM TStorageDetail")).toString().left(4).toInt();
    s.firstDay = QDate(year, 1, 1);
    s.days = s.firstDay.daysInYear();
    s.rows = int(std::min<qint64>(kRows, db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStorageDetail")).toLongLong()));
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bench::WindowBench b;
    if (!b.start(true))
        return 1;
    db::Database &db = b.db();
    sales::registerForms();
    sales::registerProcedures();
    const bool factory = bench::onFactory();
    bool added = false;
    Spread spread;
    if (factory) {
        spread = factorySpread(db);
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TReceivableDetail")).toLongLong() == 0) {
            // the rows added live in a transaction rolled back at the end
            db.begin();
            makeLedger(db, spread, true);
            added = true;
        }
    } else {
        spread = fixtureSpread(db);
        makeLedger(db, spread, false);
    }
    const int rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TReceivableDetail")).toInt();
    const int partners = db.scalar(QStringLiteral("SELECT COUNT(DISTINCT CompanyCode) FROM TReceivableDetail")).toInt();
    // the month of June of the ledger's last year, the account from its first day
    const QDate kFirstDay = spread.firstDay, end(spread.firstDay.addDays(spread.days - 1).year(), 6, 30);
    const QDate begin(end.year(), 6, 1), after = end.addDays(1);
    const QString partner = factory ? spread.partners.value(spread.partners.size() / 2) : QStringLiteral("00123");

    sales::TReceivableSumForm book;
    book.show();
    book.DateTimePicker_Begin->setDate(begin);
    book.DateTimePicker_End->setDate(end);
    const double ours = bench::bestMs(5, [&] { book.QueryData(); });
    if (book.ClientDataSetH->rowCount() != partners)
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
    bench::printRatio(QStringLiteral("the receivable book of a month over %1 ledger rows and %2 customers").arg(rows).arg(partners), ours,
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
    if (added)
        db.rollback();
    return 0;
}
