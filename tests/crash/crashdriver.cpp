// Saves in a loop through the clerk's own windows and data-layer functions,
// for the crash test to kill at any moment:
//   crash_driver setup <udl> <settings folder>
//   crash_driver run <udl> <settings folder> <journal> [most saves]
// Before each save it appends "I <n> <kind> <key> <expected…>" to the
// journal, right after the save's commit "C <n> <kind> <key> <found…>",
// each line synced to disk; so the journal names every committed save but
// the one in flight, and that one is always announced. The save number n
// continues from the journal, so a restarted driver never reuses a key.
#include "crashjournal.h"

#include "atddata.h"
#include "attendance.h"
#include "common.h"
#include "cutbed.h"
#include "dm.h"
#include "formregistry.h"
#include "inventory.h"
#include "masterdata.h"
#include "messages.h"
#include "mtrbillforms.h"
#include "payrollfixture.h"
#include "payrollrun.h"
#include "piecework.h"
#include "production.h"
#include "recordingsink.h"
#include "scaninput.h"
#include "settings.h"
#include "sizecolumns.h"
#include "styles.h"
#include "typing.h"
#include "db/connectioninfo.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "db/procedures.h"
#include "db/schema.h"
#include "dbgrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>
#include <memory>

using namespace qorvan;
using namespace qorvan::crash;

namespace {

// Prints the message, followed by the sink's recorded texts in parentheses joined by " | " when a
// sink is given and holds any, then exits with status 3. That keeps a failed save apart from the
// usage error, which returns 2, and from a normal end, which returns 0.
[[noreturn]] void fail(const QString &what, const test::RecordingSink *sink = nullptr)
{
    fprintf(stderr, "crash_driver: %s%s\n", qPrintable(what),
            sink && !sink->texts.isEmpty() ? qPrintable(QStringLiteral(" (") + sink->texts.join(QStringLiteral(" | ")) + QLatin1Char(')'))
                                           : "");
    std::exit(3);
}

// A cell of a detail grid typed, as the clerk does.
void typeCell(TDetailGridPanel *p, int row, const QString &field, const QVariant &v)
{
    // Goes through the grid model's setData, as a typed cell does, rather than writing the dataset
    // directly. A refused value stops the whole run instead of letting a save go ahead with the
    // cell unset.
    if (!p->Model->setData(p->Model->index(row, p->Model->columnOfField(field)), v))
        fail(QStringLiteral("%1 of row %2 not taken").arg(field).arg(row));
}

// Called in both setup and run modes, before any connection is opened or window built. The
// purchase receipt windows are looked up by class name later, and a null result there ends the
// run.
void registerAll()
{
    db::registerCoreProcedures();
    registerStyleSizeProcedure();
    masterdata::registerForms();
    masterdata::registerProcedures();
    inventory::registerForms();
    inventory::registerProcedures();
    production::registerForms();
    attendance::registerForms();
    attendance::registerProcedures();
}

// ---- what the saves stand on ------------------------------------------------

void setUp(db::Database &db)
{
    // The schema is upgraded before the transaction opens. Every fixture row below is then written
    // inside it, and the commit at the end is the only commit.
    db::schema::upgrade(db);
    db::Transaction t(db);
    // material bills
    db.exec(QStringLiteral("INSERT INTO TMaterial (MaterialCode, MaterialName, MaterialSpec, MaterialUnit, PackUnit, UnitRate,"
                           " WasteRate) VALUES ('M1', '全棉府绸', '147cm', '米', '匹', 100, 3), ('M2', '树脂纽扣', '18L', '粒', '罗', 144, 0)"));
    db.exec(QStringLiteral("INSERT INTO TSupplier (CompanyCode, CompanyName) VALUES ('S1', '华纺面料')"));
    db.exec(QStringLiteral("INSERT INTO TWareHouse (WareHouseCode, WareHouseName) VALUES ('A', '面料仓')"));
    // colours for styles and beds
    for (int c = 1; c <= kColours; ++c)
        db.exec(QStringLiteral("INSERT INTO TColor (ColorCode, ColorName, ColorValue) VALUES (?, ?, 0)"),
                {QStringLiteral("C%1").arg(c), QStringLiteral("颜色%1").arg(c)});
    // the style and order the beds are cut for
    db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('ST1', '女衬衫')"));
    // Builds the size column list and one placeholder per size. For example, with three sizes the
    // SQL gets "Size1,Size2,Size3" and "?,?,?", bound to "36", "38" and "40" (34 + 2n).
    QStringList sizeCols, marks;
    QVariantList sizes;
    for (int n = 1; n <= kBedSizes; ++n) {
        sizeCols << QStringLiteral("Size%1").arg(n);
        marks << QStringLiteral("?");
        sizes << QString::number(34 + 2 * n);
    }
    db.exec(QStringLiteral("INSERT INTO TStyleSize (StyleCode, %1) VALUES ('ST1', %2)").arg(sizeCols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
            sizes);
    // One style colour per colour code, with item codes ST1-1, ST1-2 and so on, in colour order.
    for (int c = 1; c <= kColours; ++c)
        db.exec(QStringLiteral("INSERT INTO TStyleColor (ItemCode, ItemOrder, StyleCode, ColorCode) VALUES (?, ?, 'ST1', ?)"),
                {QStringLiteral("ST1-%1").arg(c), c, QStringLiteral("C%1").arg(c)});
    // The order SC1 is what each bed types into its order code field.
    db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode, ScheduleCode) VALUES ('SC1', 'ST1', 'S1')"));
    // Process codes run 101, 102 and so on, and only the last is marked IsEnd. Unit prices are
    // 0.05 times the process number, so process 3 costs 0.15. The scans submit these same codes
    // after each bundle number.
    for (int p = 1; p <= kProcesses; ++p)
        db.exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, ProcessName, ProcessType, IsEnd, UnitPrice)"
                               " VALUES ('SC1', ?, ?, '0', ?, ?)"),
                {QString::number(100 + p), QStringLiteral("工序%1").arg(p), p == kProcesses ? 1 : 0, 0.05 * p});
    // a bed cut earlier whose bundles the scans register, ten bundles a round
    db.exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('CB0', 'SC1', 'ST1')"));
    // Bundles D0 and up on bed CB0, each of 20 pieces, with their system numbers from scanBundle
    // so the scan rounds can find them.
    for (int n = 0; n < kScanBundles; ++n)
        db.exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty) VALUES (?, 'CB0', ?, ?, 20)"),
                {QStringLiteral("D%1").arg(n), scanBundle(n), n + 1});
    // E1 is the employee the scan window works under; the punch employees join the same work class
    // W1.
    db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName) VALUES ('W1', '缝制一组')"));
    db.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES ('E1', '张三', 'W1')"));
    // One employee per punch slot, with codes from punchEmployee so the punch rows and rosters
    // match them.
    for (int e = 0; e < kPunchEmployees; ++e)
        db.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES (?, ?, 'W1')"),
                {punchEmployee(e), QStringLiteral("员工%1").arg(e)});
    // the day shift that posting places punches by
    db.exec(QStringLiteral("INSERT INTO TAtdClassOrder (ClassOrderCode, ClassOrderName,"
                           " Period1ClockInTime, Period1ClockOutTime, Period1ClockInBeginTime, Period1ClockInEndTime, Period1ClockOutBeginTime, Period1ClockOutEndTime, Period1InAttended, Period1OutAttended,"
                           " Period2ClockInTime, Period2ClockOutTime, Period2ClockInBeginTime, Period2ClockInEndTime, Period2ClockOutBeginTime, Period2ClockOutEndTime, Period2InAttended, Period2OutAttended)"
                           " VALUES ('A', '白班', '08:00:00', '12:00:00', '07:00:00', '08:30:00', '11:50:00', '12:40:00', 1, 1,"
                           " '13:30:00', '17:30:00', '12:50:00', '14:00:00', '17:20:00', '18:10:00', 1, 1)"));
    // a payroll month with formulas from base salary to net pay
    payroll::fixture::seedPayrollMonth(db);
    // its piece-work rows, summed already, move out of the way of the numbers
    // the serial counter hands the scans
    db.exec(QStringLiteral("UPDATE TMfrPieceWork SET ItemCode = 'PAY' || ItemCode"));
    // Without this commit nothing from setUp stays.
    t.commit();
}

// ---- the saves ------------------------------------------------------------------

class Driver {
public:
    // The scan and bed windows are built once and reused for every save of their kind.
    // WA_DeleteOnClose is turned off so that closing never deletes what the unique_ptrs own.
    Driver(db::Database &db, Journal &journal) : m_db(db), m_journal(journal)
    {
        m_scan = std::make_unique<production::TMfrPieceWorkRegByTicketForm>();
        m_scan->setAttribute(Qt::WA_DeleteOnClose, false);
        m_scan->show();
        m_bed = std::make_unique<production::TMfrCutBedForm>();
        m_bed->setAttribute(Qt::WA_DeleteOnClose, false);
        m_bed->show();
    }

    // Clearing the sink first means any later check of m_sink sees only messages raised by this
    // save.
    void save(int n)
    {
        m_sink.texts.clear();
        switch (kindOf(n)) {
        case Kind::Bill: bill(n); break;
        case Kind::Style: style(n); break;
        case Kind::Bed: bed(n); break;
        case Kind::Scans: scans(n); break;
        case Kind::Punches: punches(n); break;
        case Kind::Payroll: payrollMonth(n); break;
        case Kind::Approve: approve(n); break;
        }
    }

private:
    // A purchase receipt of 1 to 8 lines, typed into its window and saved.
    void bill(int n)
    {
        // The line count cycles from 1 to 8 with n, so n = 13 gives 6 lines. Odd-numbered lines
        // use M2 and even ones use M1.
        const QString code = QStringLiteral("MB%1").arg(n);
        const int lines = 1 + n % 8;
        std::unique_ptr<inventory::TMtrBillForm> f(
            qobject_cast<inventory::TMtrBillForm *>(CreateFormByClassName(QStringLiteral("TMtrPurchaseReceiveForm"))));
        if (!f)
            fail(QStringLiteral("no purchase receipt window"));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        test::typeCode(f->Edit_BillCode, code);
        test::typeCode(static_cast<QLineEdit *>(f->Boxes.value(QStringLiteral("CompanyCode"))), QStringLiteral("S1"));
        test::pick(static_cast<QComboBox *>(f->Boxes.value(QStringLiteral("WareHouseCode"))), QStringLiteral("A"));
        db::DataSet &d = *f->ClientDataSetD;
        for (int i = 0; i < lines; ++i) {
            f->Action_InsertLine->trigger();   // 增加明细
            d.setValue(QStringLiteral("MaterialCode"), i % 2 ? QStringLiteral("M2") : QStringLiteral("M1"));
            d.setValue(QStringLiteral("ColorCode"), QStringLiteral("C1"));
            // The material code is posted first and handed to setMaterial with the row number; the
            // row is then reopened with edit for quantity and price.
            d.post();
            f->setMaterial(d.recNo(), d.value(QStringLiteral("MaterialCode")).toString());
            d.edit();
            d.setValue(QStringLiteral("MaterialQty"), 10 + i);
            d.setValue(QStringLiteral("MaterialPrice"), 2.5);
            d.post();
        }
        // The intent line is written only after all typing, immediately before save(). The journal
        // therefore announces just the part that can commit, and the committed line follows only
        // when save() returns true.
        m_journal.intent(n, QStringLiteral("bill"), code, {lines});
        if (!f->save())
            fail(QStringLiteral("bill %1 not saved").arg(code), &m_sink);
        m_journal.committed(n, QStringLiteral("bill"), code, {lines});
        f->close();
    }

    // 审核 on the bill of this turn, when its save got through: the bill
    // marked and its ledger and payables rows posted.
    void approve(int n)
    {
        // Zero detail rows means the bill's save never committed. The turn then returns without
        // writing any journal line.
        const QString code = QStringLiteral("MB%1").arg(approvedBill(n));
        const int lines = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM TMtrPurchaseReceiveD WHERE BillCode = ?"), {code}).toInt();
        if (lines == 0)
            return;   // killed before its save
        std::unique_ptr<inventory::TMtrBillForm> f(
            qobject_cast<inventory::TMtrBillForm *>(CreateFormByClassName(QStringLiteral("TMtrPurchaseReceiveForm"))));
        f->setAttribute(Qt::WA_DeleteOnClose, false);
        f->show();
        test::typeCode(f->Edit_BillCode, code);
        m_journal.intent(n, QStringLiteral("approve"), code, {lines});
        // Approval counts only when no message was shown and the window reports the bill as
        // checked.
        f->Action_DoCheck->trigger();
        if (!m_sink.texts.isEmpty() || !f->isCheckedBill())
            fail(QStringLiteral("bill %1 not approved").arg(code), &m_sink);
        m_journal.committed(n, QStringLiteral("approve"), code, {lines});
        f->close();
    }

    // A style with its sizes and 1 to 4 colours, through its edit window.
    void style(int n)
    {
        const QString code = QStringLiteral("SX%1").arg(n);
        // Between 1 and kColours colours, chosen by n.
        const int colours = 1 + n % kColours;
        masterdata::TStyleEditForm f;
        f.initialize();
        f.show();
        test::typeCode(f.Edit_StyleCode, code);
        f.Edit_StyleName->setText(QStringLiteral("款式%1").arg(n));
        for (int i = 0; i < 4; ++i)
            f.LabeledEdit_Size[i]->setText(QStringList{"S", "M", "L", "XL"}[i]);
        for (int c = 1; c <= colours; ++c) {
            // The insert button is found by its object name. The new row's ColorName is then set
            // through the grid model at the dataset's current record.
            f.TabSheet_Color->findChild<QPushButton *>(QStringLiteral("BitBtn_ColorInsert"))->click();
            auto *model = f.DBGrid_StyleColor->model();
            if (!model->setData(model->index(f.ClientDataSet_StyleColor->recNo(), model->columnOfField(QStringLiteral("ColorName"))),
                                QStringLiteral("C%1").arg(c)))
                fail(QStringLiteral("colour not taken"));
        }
        m_journal.intent(n, QStringLiteral("style"), code, {colours});
        f.Action_Save->trigger();
        // The save passes only if no message was shown and exactly one TStyle row carries the
        // code.
        if (!m_sink.texts.isEmpty() || m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM TStyle WHERE StyleCode = ?"), {code}).toInt() != 1)
            fail(QStringLiteral("style %1 not saved").arg(code), &m_sink);
        m_journal.committed(n, QStringLiteral("style"), code, {colours});
    }

    // A cutting bed: sizes and layers taken from the order, bundles generated, saved.
    void bed(int n)
    {
        production::TMfrCutBedForm &f = *m_bed;
        const QString code = QStringLiteral("CB%1").arg(n);
        // Starts a new bill in the reused bed window, so nothing from the previous bed carries
        // over into this one.
        f.Action_Insert->trigger();   // 新增
        test::typeCode(f.Edit_BillCode, code);
        test::typeCode(f.Edit_MfrBillCode, QStringLiteral("SC1"));
        f.BitBtn_AddAllSizes->click();
        f.BitBtn_AddAllColors->click();
        for (int i = 0; i < f.ClientDataSet_Size->rowCount(); ++i)
            typeCell(f.Panel_Size, i, QStringLiteral("Modulus"), kBedModulus);
        for (int i = 0; i < f.ClientDataSet_Layer->rowCount(); ++i)
            typeCell(f.Panel_Layer, i, QStringLiteral("Qty"), 10);
        f.BitBtn_GenerateDetail->click();
        const int bundles = f.ClientDataSet_Detail->rowCount();
        // The generated count is checked before any journal line, so a wrong count never appears
        // as an intent. For example, 3 sizes × 4 colours × modulus 2 must give 24 bundles.
        if (bundles != kBedSizes * kColours * kBedModulus)
            fail(QStringLiteral("bed %1: %2 bundles generated").arg(code).arg(bundles), &m_sink);
        m_journal.intent(n, QStringLiteral("bed"), code, {bundles});
        f.Action_Save->trigger();
        // Success is judged by the last recorded message. QList::value past the end gives an empty
        // string, so a save that shows nothing also fails.
        if (m_sink.texts.value(m_sink.texts.size() - 1) != QStringLiteral("保存成功！"))
            fail(QStringLiteral("bed %1 not saved").arg(code), &m_sink);
        m_journal.committed(n, QStringLiteral("bed"), code, {bundles});
    }

    // Ten bundles of twenty processes scanned by one employee on one day, saved at once.
    void scans(int n)
    {
        production::TMfrPieceWorkRegByTicketForm &f = *m_scan;
        const int round = scanRound(n);
        // Each round uses the next kBundlesPerScan bundles. With 10 per round and 50 bundles,
        // round 4 scans bundles 40–49 and round 5 stops the run.
        if ((round + 1) * kBundlesPerScan > kScanBundles)
            fail(QStringLiteral("out of bundles to scan"));
        // The window is reused, so rows left from an earlier round are dropped before the new
        // ones.
        f.cancelRows();
        // Each round registers on its own day, counted forward from a fixed first day.
        f.Date_Register->setDate(QDate(2026, 1, 1).addDays(round));
        f.Edit_EmployeeCode->setText(QStringLiteral("E1"));
        f.employeeEntered();
        for (int b = 0; b < kBundlesPerScan; ++b)
            for (int p = 1; p <= kProcesses; ++p)
                f.Scanner->submit(scanBundle(round * kBundlesPerScan + b) + QString::number(100 + p));
        const int rows = f.ClientDataSet_Work->rowCount();
        // Every bundle-process pair must give one row, and none may be refused.
        if (rows != kScansPerSave || f.List_Refused->count() != 0)
            fail(QStringLiteral("round %1: %2 rows, %3 refused").arg(round).arg(rows).arg(f.List_Refused->count()), &m_sink);
        // The round is journaled under the number of its first bundle.
        const QString key = scanBundle(round * kBundlesPerScan);
        m_journal.intent(n, QStringLiteral("scans"), key, {rows});
        if (!f.saveRows(false))
            fail(QStringLiteral("scans of round %1 not saved").arg(round), &m_sink);
        m_journal.committed(n, QStringLiteral("scans"), key, {rows});
    }

    // A day's punches of the terminal, then posting that day.
    void punches(int n)
    {
        const QDate day = punchDay(n);
        const QString key = day.toString(Qt::ISODate);
        // Four punches per employee should be placed, and one posted row per employee inserted.
        const QList<qint64> expected{kPunchEmployees * 4, kPunchEmployees};
        // The intent comes before the raw-punch transaction, because that transaction already
        // commits data belonging to this save.
        m_journal.intent(n, QStringLiteral("punches"), key, expected);
        {
            // what the terminal collection stores: the roster and the raw punches
            db::Transaction t(m_db);
            for (int e = 0; e < kPunchEmployees; ++e) {
                m_db.exec(QStringLiteral("INSERT INTO TAtdEmployeeArrange (ItemCode, ArrangeMonth, WorkClassCode, EmployeeCode,"
                                         " ArrangeDate, ClassOrderCode) VALUES (?, ?, 'W1', ?, ?, 'A')"),
                          {QStringLiteral("R%1-%2").arg(n).arg(e), day.toString(QStringLiteral("yyyyMM")), punchEmployee(e), QDateTime(day, QTime(0, 0))});
                // Each punch falls inside its window of shift A from setUp. 07:50 falls in
                // 07:00–08:30, 12:01 in 11:50–12:40, 13:20 in 12:50–14:00, and 17:35 to 17:39 in
                // 17:20–18:10.
                const QTime at[] = {QTime(7, 50), QTime(12, 1), QTime(13, 20), QTime(17, 35 + e % 5)};
                for (int s = 0; s < 4; ++s) {
                    const QDateTime when(day, at[s]);
                    m_db.exec(QStringLiteral("INSERT INTO TAtdOriginalData (ItemCode, EmployeeCode, WorkClassCode, OriginalTime, AtdTime,"
                                             " DataSource, AtdType) VALUES (?, ?, 'W1', ?, ?, '0', '0')"),
                              {QStringLiteral("P%1-%2-%3").arg(n).arg(e).arg(s), punchEmployee(e), when, when});
                }
            }
            t.commit();
        }
        // Posting covers from the start of this day to the next.
        const attendance::RunResult r = attendance::PostPunches(m_db, day, day.addDays(1));
        if (!r.errors.isEmpty() || r.placed != expected[0] || r.inserted != expected[1])
            fail(QStringLiteral("posting %1: %2 placed, %3 rows, %4").arg(key).arg(r.placed).arg(r.inserted).arg(r.errors.join(QLatin1Char(' '))));
        // The committed line records the counts actually returned, which the check above has
        // already matched to the expected ones.
        m_journal.committed(n, QStringLiteral("punches"), key, {r.placed, r.inserted});
    }

    // The month of the payroll fixture computed again: the same rows each time.
    void payrollMonth(int n)
    {
        payroll::PayrollRun run;
        // The same month and work classes are used every turn, so each run of the fixture month is
        // meant to give the same rows.
        run.month = kPayrollMonth;
        run.selection.workClasses = {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")};
        m_journal.intent(n, QStringLiteral("payroll"), kPayrollMonth, {kPayrollEmployees});
        const payroll::PayrollResult r = payroll::computePayroll(m_db, run);
        if (r.employees != kPayrollEmployees)
            fail(QStringLiteral("payroll took %1 employees").arg(r.employees));
        // Rows and net pay in cents are read back from the database after the computation, not
        // from its result, and go into the journal.
        const PayrollState s = payrollState(m_db);
        m_journal.committed(n, QStringLiteral("payroll"), kPayrollMonth, {s.rows, s.netCents});
    }

    db::Database &m_db;
    Journal &m_journal;
    // Receives the messages the windows show. save() clears it, and the checks treat any text as a
    // failed save.
    test::RecordingSink m_sink;
    std::unique_ptr<production::TMfrPieceWorkRegByTicketForm> m_scan;
    std::unique_ptr<production::TMfrCutBedForm> m_bed;
};

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the windows can be shown with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList a = app.arguments();
    // Setup needs the udl and settings folder; run also needs the journal path.
    if (a.size() < 4 || (a[1] == QLatin1String("run") && a.size() < 5)) {
        fprintf(stderr, "usage: crash_driver setup|run <udl> <settings folder> [<journal> [most saves]]\n");
        return 2;
    }
    try {
        // The settings folder is set before registration and before the connection is made.
        setSettingsFolder(a[3]);
        registerAll();
        auto conn = std::make_unique<db::Database>(db::ConnectionInfo::parse(a[2]));
        if (a[1] == QLatin1String("setup")) {
            // Setup builds the fixture and returns without opening a journal or any window.
            setUp(*conn);
            return 0;
        }
        // TDM takes the connection over; from here on the database is reached through
        // TDM::connection().
        TDM dm(std::move(conn));
        db::Database &db = TDM::connection();
        Journal journal(a[4]);
        // Without a limit argument, the loop runs up to 2^30 saves.
        const int most = a.size() > 5 ? a[5].toInt() : 1 << 30;
        Driver driver(db, journal);
        // Numbering resumes from the journal, so a restarted driver never repeats a code.
        int n = journal.nextNumber();
        printf("ready %d\n", n);
        // Flushed so the ready line is out before the first save starts.
        fflush(stdout);
        for (int done = 0; done < most; ++done)
            driver.save(n++);
    } catch (const db::DbError &e) {
        // A database error anywhere ends with the status-3 exit of fail().
        fail(e.text());
    }
    return 0;
}
