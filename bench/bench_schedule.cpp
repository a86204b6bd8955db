// The progress board over 2,000 production orders of 20 steps: showing one
// order (its progress rows ensured, its steps, materials and tracking rows
// read) against the bare statements that needs; and the workbook export of
// 200 orders, in rows per second and against bare reads of the same rows.
// On a generated factory: its orders, given the steps and tracking rows
// a factory lacks in a transaction rolled back at the end.
#include "windowbench.h"
#include "board.h"
#include "currentuser.h"
#include "fieldbinder.h"
#include "scheduleform.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qorvan;
using namespace qorvan::schedule;

namespace {

// Times the progress board against bare SQL. makeBoard writes, in one transaction, the steps, the
// orders (or, on a factory, assigns its orders with no schedule to the benchmark's own), a
// completion row for each order and step, and three material, sack and assist rows an order. main
// opens the board offscreen over a date span covering every order. It times moving the cursor
// between two middle orders against the six statements that showing one order issues, then times
// ExportSchedule of the first kExported orders against bare runs of its four read statements an
// order. sink sums the row counts read, and the exit code needs it positive.
const int kOrders = 2000, kSteps = 20, kExported = 200;

// Six zero-padded digits, so 7 gives "SC000007" and the text ORDER BY BillCode in makeBoard
// returns the orders in numeric order.
QString billCode(int i) { return QStringLiteral("SC%1").arg(i, 6, 10, QLatin1Char('0')); }

// Throws db::DbError with the driver's message, so a failed step aborts the run, and inside
// makeBoard it leaves the transaction uncommitted.
void exec(QSqlQuery &q)
{
    if (!q.exec())
        throw db::DbError(q.lastError().text());
}

// The fixture's schedule, or on a factory one whose name its own lack.
QString g_schedule = QStringLiteral("S1");

// The steps, the orders' rows of them and three of each tracking row an
// order; on a factory its orders are given the steps. The orders' codes, in
// the board's order.
QStringList makeBoard(db::Database &db, bool factory)
{
    // Everything up to t.commit() is one transaction; a throw from any insert leaves it
    // uncommitted.
    db::Transaction t(db);
    QSqlQuery q(db.sql());
    q.prepare(QStringLiteral("INSERT INTO TScheduleItem (ScheduleCode, ItemCode, ItemClass, ItemName, Visible) VALUES (?, ?, ?, ?, 1)"));
    for (int s = 1; s <= kSteps; ++s) {
        q.addBindValue(g_schedule);
        // Step codes run "001" to "020"; main builds the same list for the export.
        q.addBindValue(QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0')));
        // The first four steps, the next four and the remaining twelve get three different item
        // classes.
        q.addBindValue(s <= 4 ? QStringLiteral("物料") : s <= 8 ? QStringLiteral("裁床") : QStringLiteral("车缝"));
        q.addBindValue(QStringLiteral("进度%1").arg(s));
        exec(q);
    }
    if (factory) {
        // COALESCE makes NULL and an empty ScheduleCode alike, so only orders without a schedule
        // are given the benchmark's, and no order keeps two.
        db.exec(QStringLiteral("UPDATE TMfrManufacture SET ScheduleCode = ? WHERE COALESCE(ScheduleCode, '') = ''"), {g_schedule});
    } else {
        q.prepare(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, BillDate, CompanyCode, StyleCode, DeliveryDate, Qty,"
                                 " ScheduleCode, Remark) VALUES (?, ?, 'C1', 'ST1', ?, 1200, 'S1', '分两批出货')"));
        // BillDate cycles over 300 days from base and delivery falls 30 days later: order 305 is
        // billed on base + 5 and delivered on base + 35.
        const QDate base(2026, 1, 1);
        for (int i = 0; i < kOrders; ++i) {
            q.addBindValue(billCode(i));
            q.addBindValue(base.addDays(i % 300));
            q.addBindValue(base.addDays(i % 300 + 30));
            exec(q);
        }
    }
    QStringList bills;
    // Collects every order on this schedule, sorted by code, which is the list returned and the
    // count main checks against the board.
    q.prepare(QStringLiteral("SELECT BillCode FROM TMfrManufacture WHERE ScheduleCode = ? ORDER BY BillCode"));
    q.addBindValue(g_schedule);
    exec(q);
    while (q.next())
        bills << q.value(0).toString();
    // every order was shown before: its rows exist and carry dates
    db.exec(QStringLiteral("INSERT INTO TBillCompleteDate (BillKind, BillCode, ItemCode, PlanDate, CompleteDate, EmployeeCode, Remark)"
                           " SELECT 1, M.BillCode, S.ItemCode, M.BillDate, M.DeliveryDate, 'admin', '按计划'"
                           " FROM TMfrManufacture M, TScheduleItem S WHERE S.ScheduleCode = M.ScheduleCode AND S.ScheduleCode = ?"),
            {g_schedule});
    // numbered after whatever tracking rows are there
    int item = factory ? db.scalar(QStringLiteral("SELECT MAX(n) FROM (SELECT COALESCE(MAX(ItemCode), 0) AS n FROM TmfrSack"
                                                  " UNION ALL SELECT COALESCE(MAX(ItemCode), 0) FROM TmfrAssist) x"))
                             .toInt()
                       : 0;
    // On a factory, the text-keyed material codes get this prefix on top of the shared counter.
    const QString textPrefix = factory ? QStringLiteral("BENCH-") : QString();
    // materials are keyed by text, tracking rows by number
    const std::pair<const char *, bool> details[] = {
        {"INSERT INTO TMfrManufactureMaterial (ItemCode, BillKind, BillCode, MaterialCode, OrderDate, OrderQty)"
         " VALUES (?, 1, ?, 'M0101', '2026-02-01', 1500)",
         true},
        {"INSERT INTO TmfrSack (ItemCode, BillCode, ItemName, Arrive, ReceiveDate, ReceiveAmount)"
         " VALUES (?, ?, '物料', '府绸', '2026-02-03', 1480)",
         false},
        {"INSERT INTO TmfrAssist (ItemCode, BillCode, ProjName, OrderData, ReturnData)"
         " VALUES (?, ?, '纽扣', '2026-02-01', '2026-02-02')",
         false}};
    // One counter numbers all three tables, three rows an order in turn. On the fixture, 2,000
    // orders take item from 1 to 18,000, so no two rows share a number.
    for (const auto &[sql, textKey] : details) {
        q.prepare(QString::fromUtf8(sql));
        for (const QString &bill : std::as_const(bills))
            for (int n = 0; n < 3; ++n) {
                ++item;
                // Material rows take the text key and the sack and assist rows the bare number, as
                // the flag in details says.
                q.addBindValue(textKey ? QVariant(textPrefix + QString::number(item)) : QVariant(item));
                q.addBindValue(bill);
                exec(q);
            }
    }
    t.commit();
    return bills;
}

// Adds up the rows bench::bareRead reports for each statement, run in list order.
qint64 bare(db::Database &db, const QList<std::pair<QString, QVariantList>> &statements)
{
    qint64 n = 0;
    for (const auto &[sql, binds] : statements)
        n += bench::bareRead(db, sql, binds);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QApplication is built, so that the board can be shown without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::WindowBench t;
    if (!t.start(true))
        return 1;
    const bool factory = bench::onFactory();
    QDate from(2025, 1, 1), to(2028, 1, 1);
    if (factory) {
        // what the board needs besides its orders goes with this transaction
        t.db().begin();
        g_schedule = QStringLiteral("BENCH");
        // Keeps the first ten characters of the scalar, so a stored date-time still parses as an
        // ISO date.
        auto day = [&](const char *sql) { return QDate::fromString(t.db().scalar(QString::fromLatin1(sql)).toString().left(10), Qt::ISODate); };
        from = day("SELECT MIN(DeliveryDate) FROM TMfrManufacture");
        to = day("SELECT MAX(DeliveryDate) FROM TMfrManufacture");
    }
    const QStringList codes = makeBoard(t.db(), factory);
    const int orders = int(codes.size());
    qint64 sink = 0;

    TScheduleForm board;
    board.setAttribute(Qt::WA_DeleteOnClose, false);
    board.show();
    board.QueryM.Date_From->setDate(from);
    board.QueryM.Date_To->setDate(to);
    board.query(BillKind::Order);
    // Needs every order on the board and at least three of them, so that a and b below are
    // distinct valid rows.
    if (orders < 3 || board.ClientDataSetM->rowCount() != orders)
        return 1;

    // Two adjacent middle rows, 1,000 and 1,001 for 2,000 orders. Flipping between them means each
    // timed pass lands on a different order, so the board reloads every time.
    const int a = orders / 2, b = orders / 2 + 1;
    // The insert ensures an order's progress rows and skips existing ones through On Conflict; the
    // five reads fetch steps, materials, assist rows, sack rows and the remark.
    auto statements = [](const QString &code) -> QList<std::pair<QString, QVariantList>> {
        return {{QStringLiteral("Insert Into TBillCompleteDate (BillKind, BillCode, ItemCode) Select ?, M.BillCode, S.ItemCode"
                                " From TMfrManufacture M, TScheduleItem S Where M.ScheduleCode = S.ScheduleCode And M.BillCode = ?"
                                " And S.Visible = 1 On Conflict (BillKind, BillCode, ItemCode) Do Nothing"),
                 {1, code}},
                {QStringLiteral("Select S.ItemCode, S.ItemClass, S.ItemName, B.PlanDate, B.CompleteDate, B.EmployeeCode, B.Remark"
                                " From TMfrManufacture M, TScheduleItem S, TBillCompleteDate B Where M.BillCode = ?"
                                " And S.ScheduleCode = M.ScheduleCode And S.Visible = 1 And B.BillKind = ? And B.BillCode = M.BillCode"
                                " And B.ItemCode = S.ItemCode"),
                 {code, 1}},
                {QStringLiteral("Select * From TMfrManufactureMaterial Where BillKind = ? And BillCode = ?"), {1, code}},
                {QStringLiteral("Select * From TmfrAssist Where BillCode = ?"), {code}},
                {QStringLiteral("Select * From TmfrSack Where BillCode = ? And ItemName = ?"), {code, QStringLiteral("物料")}},
                {QStringLiteral("Select Remark From TMfrManufacture Where BillCode = ?"), {code}}};
    };
    bool toA = true;
    const double bareShow = bench::bestMs(7, [&] {
        sink += bare(t.db(), statements(codes[toA ? a : b]));
        toA = !toA;
    });
    const double show = bench::bestMs(7, [&] {
        board.ClientDataSetM->moveTo(toA ? a : b);   // the board follows the order the cursor is on
        toA = !toA;
        QCoreApplication::processEvents();
        sink += board.ClientDataSetProgress->rowCount() + board.ClientDataSetMaterial->rowCount();
    });
    // After the timed passes, the order under the cursor must show one progress row for each step.
    if (board.ClientDataSetProgress->rowCount() != kSteps)
        return 1;
    bench::printRatio(QStringLiteral("showing an order of %1 steps on a board of %2 orders").arg(kSteps).arg(orders), show,
                      bareShow, QStringLiteral("%1 steps shown").arg(board.ClientDataSetProgress->rowCount()));

    QStringList items;
    const QStringList bills = codes.mid(0, kExported);
    for (int s = 1; s <= kSteps; ++s)
        items << QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'));
    QTemporaryDir dir;
    ExportCount written;
    const double exportMs = bench::bestMs(3, [&] {
        written = ExportSchedule(t.db(), BillKind::Order, bills, items, dir.filePath(ExportFileName(BillKind::Order)));
    });
    QList<std::pair<QString, QVariantList>> reads;
    for (const QString &code : bills)
        for (const auto &s : statements(code).mid(1, 4))
            reads << s;
    const double bareExport = bench::bestMs(3, [&] { sink += bare(t.db(), reads); });
    bench::printRatio(QStringLiteral("exporting %1 orders to a workbook").arg(bills.size()), exportMs, bareExport,
                      QStringLiteral("%1 rows, %2 rows per second")
                          .arg(written.rows)
                          .arg(qRound64(written.rows / (exportMs / 1000.0))));
    if (factory)
        t.db().rollback();
    // Fails unless something was read and every selected order was exported.
    return sink > 0 && written.bills == bills.size() ? 0 : 1;
}
