// The production order window and a process window over 5,000 orders of 30
// processes each: opening them on one order, and stepping to the next,
// against the bare keyed queries that order needs. On a generated factory:
// its orders, read only.
#include "windowbench.h"
#include "db/schema.h"
#include "manufacture.h"
#include "manufactureproc.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace qorvan;

namespace {

// 5,000 orders, each with 20 workshop and 10 finishing processes.
const int kOrders = 5000;
const int kWorkshop = 20, kFinishing = 10;

// billCode(42) gives "SC000042", so code order is numeric order.
QString billCode(int i) { return QStringLiteral("SC%1").arg(i, 6, 10, QLatin1Char('0')); }

void makeOrders(db::Database &db)
{
    // All fixture rows are written in one transaction, committed at the end.
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, BillDate, CompanyCode, StyleCode, ManufactureDate,"
                             " DeliveryDate, Qty, ScheduleCode, FactureMain) VALUES (?, ?, 'C1', 'ST1', ?, ?, 1200, 'S1', ?)"));
    const QDate base(2026, 1, 1);
    for (int i = 0; i < kOrders; ++i) {
        q.addBindValue(billCode(i));
        // Dates cycle over 365 days. Order 400 gets day 35, 2026-02-05, with manufacture two days
        // later and delivery thirty days later.
        q.addBindValue(base.addDays(i % 365).toString(Qt::ISODate));
        q.addBindValue(base.addDays(i % 365 + 2).toString(Qt::ISODate));
        q.addBindValue(base.addDays(i % 365 + 30).toString(Qt::ISODate));
        // The text is repeated four times, so every header carries a long field to read.
        q.addBindValue(QStringLiteral("门襟六粒扣，领座内贴衬，袖口双针。").repeated(4));
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    // the processes of one order, then copied to every other
    q.prepare(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType, DozenPrice,"
                             " UnitPrice) VALUES (?, ?, ?, ?, ?, ?)"));
    for (int p = 0; p < kWorkshop + kFinishing; ++p) {
        const bool finishing = p >= kWorkshop;
        // Workshop steps p = 0 to 19 get codes 001 to 020 and type '0'. Finishing steps p = 20 to
        // 29 get codes 101 to 110 and type '1' (p = 20 gives 101).
        const int n = finishing ? 101 + p - kWorkshop : 1 + p;
        q.addBindValue(billCode(0));
        q.addBindValue(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("工序%1").arg(n));
        q.addBindValue(finishing ? QStringLiteral("1") : QStringLiteral("0"));
        // Prices rise with p: p = 0 has a dozen price of 1.2 and a unit price of 0.1, p = 29 has
        // 4.68 and 0.39.
        q.addBindValue(1.2 + p * 0.12);
        q.addBindValue(0.1 + p * 0.01);
        if (!q.exec())
            throw db::DbError(q.lastError().text());
    }
    // Order 0's 30 processes are copied to the other 4,999 orders in one statement, for 150,000
    // process rows in all.
    db.exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType, DozenPrice, UnitPrice)"
                           " SELECT m.BillCode, p.ProcessCode, p.ProcessName, p.ProcessType, p.DozenPrice, p.UnitPrice"
                           " FROM TMfrManufacture m CROSS JOIN TMfrManufactureProc p WHERE p.BillCode = ? AND m.BillCode <> ?"),
            {billCode(0), billCode(0)});
    // One colour row per order, whose ItemCode is the order's own code.
    db.exec(QStringLiteral("INSERT INTO TMfrManufactureCSQty (ItemCode, BillCode, ItemOrder, ColorCode, Size1, Size2, Size3)"
                           " SELECT BillCode, BillCode, 1, '01', 10, 20, 30 FROM TMfrManufacture"));
    t.commit();
}

// Every value of every row of the keyed queries, as a raw client reads them.
qint64 bare(db::Database &db, const QStringList &sql, const QVariantList &binds)
{
    qint64 n = 0;
    for (const QString &s : sql)
        n += bench::bareRead(db, s, binds.mid(0, s.count(QLatin1Char('?'))));
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    int orders = kOrders, processes = kWorkshop + kFinishing;
    // On the fixture these are SC002500 and SC002501.
    QString code = billCode(kOrders / 2), next = billCode(kOrders / 2 + 1);
    if (bench::onFactory()) {
        // the middle order and the one after it, as the fixture takes them
        orders = t.db().scalar(QStringLiteral("Select Count(*) From TMfrManufacture")).toInt();
        code = t.db().scalar(QStringLiteral("Select BillCode From TMfrManufacture Order By BillCode Limit 1 Offset ?"), {orders / 2})
                   .toString();
        // The next order comes from NeighbourManufacture. When it returns nothing, as past the
        // last order, the same order is loaded again.
        next = production::NeighbourManufacture(code, true);
        if (next.isEmpty())
            next = code;
        // This count includes finishing processes, although procSql and the process window read
        // only type '0'.
        processes = t.db().scalar(QStringLiteral("Select Count(*) From TMfrManufactureProc Where BillCode = ?"), {code}).toInt();
    } else {
        makeOrders(t.db());
    }
    qint64 sink = 0;

    // The order window's four keyed reads and the process window's two. The bare times below are
    // the sum of the four, or of the two.
    const QStringList orderSql{QStringLiteral("Select * From TMfrManufacture Where BillCode = ?"),
                               QStringLiteral("Select * From TMfrManufactureCSQty Where BillCode = ?"),
                               QStringLiteral("Select * From TMfrManufactureSizeRequire Where BillCode = ?"),
                               QStringLiteral("Select * From TMfrManufacturePattern Where BillCode = ?")};
    const QStringList procSql{QStringLiteral("Select * From TMfrManufacture Where BillCode = ?"),
                              QStringLiteral("Select * From TMfrManufactureProc Where BillCode = ? And ProcessType = '0'")};
    const double bareOrder = bench::bestMs(5, [&] { sink += bare(t.db(), orderSql, {code}); });
    const double bareProc = bench::bestMs(5, [&] { sink += bare(t.db(), procSql, {code}); });

    // The vector keeps every opened window alive, so order and proc below point to the last one of
    // each.
    std::vector<std::unique_ptr<QWidget>> kept;   // closing a window is not part of opening it
    production::TMfrManufactureForm *order = nullptr;
    const double openOrder = bench::bestMs(3, [&] {
        auto f = std::make_unique<production::TMfrManufactureForm>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->Edit_BillCode->setText(code);
        // The code is set and then editingFinished is emitted by hand, because setText doesn't
        // emit it.
        emit f->Edit_BillCode->editingFinished();
        // Pending events are processed before counting, so work the window queued on show is
        // included in the timing.
        QCoreApplication::processEvents();
        sink += f->ClientDataSet_Qty->rowCount() + f->QueryH->rowCount();
        order = f.get();
        kept.push_back(std::move(f));
    });
    production::TMfrManufactureProc00Form *proc = nullptr;
    const double openProc = bench::bestMs(3, [&] {
        auto f = std::make_unique<production::TMfrManufactureProc00Form>();
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        f->Load(code);
        QCoreApplication::processEvents();
        sink += f->ClientDataSet_Proc->rowCount();
        proc = f.get();
        kept.push_back(std::move(f));
    });
    bench::printRatio(QStringLiteral("opening the order window on one of %1 orders").arg(orders), openOrder, bareOrder,
                      QStringLiteral("%1 header rows held").arg(order->QueryH->rowCount()));
    bench::printRatio(QStringLiteral("opening the process window on one of %1 orders of %2 processes")
                          .arg(orders)
                          .arg(processes),
                      openProc, bareProc, QStringLiteral("%1 process rows held").arg(proc->ClientDataSet_Proc->rowCount()));

    bool forward = true;
    // Each run flips the direction, so the five runs step back and forth between neighbours
    // instead of walking off the list.
    const double stepOrder = bench::bestMs(5, [&] {
        order->stepOrder(forward);
        forward = !forward;
        sink += order->ClientDataSet_Qty->rowCount();
    });
    bench::printRatio(QStringLiteral("stepping the order window to the next order"), stepOrder, bareOrder);
    const double stepProc = bench::bestMs(5, [&] {
        // forward carries over from the stepping above, so this alternates between the two codes
        // starting from whichever it left.
        proc->Load(forward ? next : code);
        forward = !forward;
        sink += proc->ClientDataSet_Proc->rowCount();
    });
    bench::printRatio(QStringLiteral("loading another order into the process window"), stepProc, bareProc);
    // The windows are destroyed here, while the application still exists.
    kept.clear();
    return sink > 0 ? 0 : 1;
}
