// From the scanner to the pay slip: tickets scanned for an employee in the
// registration window, the month's piece-work sums posted in their window,
// and the payroll computed from them.
#include "currentuser.h"
#include "db/dataset.h"
#include "formfixture.h"
#include "payroll.h"
#include "payrollrun.h"
#include "piecework.h"
#include "production.h"
#include "recordingsink.h"
#include "scaninput.h"
#include "sizecolumns.h"
#include "sumforms.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>

using namespace qorvan;

// Each test starts a fresh fixture with one work class, two employees, one style and a manufacture
// order priced for processes 001 and 002, and a cut bed of two bundles. It then binds payroll
// items F01 and F02 to two columns of TPrMfrDataSum and makes F03 a formula over them.
class TestPayrollScan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }
    void init()
    {
        fx.start([] {
            production::registerForms();
            payroll::registerForms();
            registerStyleSizeProcedure();
        });
        auto &db = fx.db();
        db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES ('W1', '缝制一组', 'D1')"));
        db.exec(QStringLiteral("INSERT INTO TEmployee (EmployeeCode, EmployeeName, WorkClassCode) VALUES ('E1', '张三', 'W1'), ('E2', '李四', 'W1')"));
        db.exec(QStringLiteral("INSERT INTO TStyle (StyleCode, StyleName) VALUES ('STA', '女衬衫')"));
        db.exec(QStringLiteral("INSERT INTO TMfrManufacture (BillCode, StyleCode) VALUES ('M1', 'STA')"));
        // DozenPrice and UnitPrice agree at twelve to the dozen: 6 / 12 = 0.5 and 15 / 12 = 1.25.
        // The sums asserted below follow UnitPrice.
        db.exec(QStringLiteral("INSERT INTO TMfrManufactureProc (BillCode, ProcessCode, IsEnd, IsNotPrint, DozenPrice, UnitPrice) VALUES"
                               " ('M1', '001', 0, 0, 6, 0.5), ('M1', '002', 0, 0, 15, 1.25)"));
        db.exec(QStringLiteral("INSERT INTO TMfrCutBed (BillCode, MfrBillCode, StyleCode) VALUES ('B1', 'M1', 'STA')"));
        // Bundle 000000101 holds 20 pieces and 000000102 holds 15; each scanned code below pairs
        // one of these bundles with a process.
        db.exec(QStringLiteral("INSERT INTO TMfrCutBedDetail (ItemCode, BillCode, SysBundleNo, BundleNo, Qty) VALUES"
                               " ('1', 'B1', '000000101', 1, 20), ('2', 'B1', '000000102', 2, 15)"));
        // 计件金额 and 周六计件 from the month's sums, 实发 a formula over them
        db.exec(QStringLiteral("INSERT INTO TPrDataSource (ItemCode, ItemName, TableName, FieldName) VALUES"
                               " ('P1', '计件金额', 'TPrMfrDataSum', 'TotalAmount'), ('P2', '周六计件', 'TPrMfrDataSum', 'SaturdayAmount')"));
        db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = 'P1' WHERE ItemCode = 'F01'"));
        db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '1', DataSourceCode = 'P2' WHERE ItemCode = 'F02'"));
        // F01 and F02 are type 1, filled from their data sources; F03 is type 2 with grade 1 and
        // is computed from them.
        db.exec(QStringLiteral("UPDATE TPrItem SET Used = 1, ItemType = '2', CountGrade = 1, Expression = 'F01 + F02 * 0.5'"
                               " WHERE ItemCode = 'F03'"));
    }
    void cleanup() { fx.stop(); }

    void scannedTicketsArePaid();

private:
    // Scans codes for an employee on a day and saves them.
    void scan(const QString &employee, const QDate &day, const QStringList &codes)
    {
        // A new registration window is built for each call, so one employee and one date apply to
        // the whole batch of codes.
        production::TMfrPieceWorkRegByTicketForm f;
        f.show();
        f.Date_Register->setDate(day);
        f.Edit_EmployeeCode->setText(employee);
        // The employee is entered before any code is submitted, both through the signal and by
        // calling employeeEntered directly.
        emit f.Edit_EmployeeCode->editingFinished();
        f.employeeEntered();
        for (const QString &c : codes)
            f.Scanner->submit(c);
        // An empty refused list means every code was accepted before the rows are saved.
        QCOMPARE(f.List_Refused->count(), 0);
        QVERIFY(f.saveRows());
    }

    qorvan::test::FormFixture fx;
};

void TestPayrollScan::scannedTicketsArePaid()
{
    qorvan::test::RecordingSink sink;
    // Saturday 5 December: 20 × 0.5 and 15 × 1.25; Monday the 7th: 20 × 1.25
    scan(QStringLiteral("E1"), QDate(2026, 12, 5), {QStringLiteral("101001"), QStringLiteral("102002")});
    scan(QStringLiteral("E1"), QDate(2026, 12, 7), {QStringLiteral("101002")});
    scan(QStringLiteral("E2"), QDate(2026, 12, 7), {QStringLiteral("102001")});
    // There are four rows: two for E1 on the 5th, one for E1 on the 7th and one for E2. E2's 15 ×
    // 0.5 = 7.5 stays out of the E1 sum.
    QCOMPARE(fx.rows(QStringLiteral("TMfrPieceWork")), 4);
    const double scanned = fx.db()
                               .scalar(QStringLiteral("SELECT SUM(ReceiveQty * UnitPrice) FROM TMfrPieceWork WHERE EmployeeCode = 'E1'"))
                               .toDouble();
    // The sum is 20 × 0.5 + 15 × 1.25 + 20 × 1.25 = 10 + 18.75 + 25 = 53.75. This matches 101001
    // reading bundle 101 at process 001 and 102002 reading bundle 102 at process 002.
    QCOMPARE(scanned, 53.75);

    // posted twice in the sums window, saved once
    payroll::TPrMfrDataSumForm sums;
    sums.show();
    sums.Edit_YearMonth->setText(QStringLiteral("202612"));
    sums.query();
    sums.post();
    QVERIFY(sums.save());
    sums.query();
    sums.post();
    QVERIFY(sums.save());
    // Two rows, one per employee with piece work, show that the second post and save replaced the
    // month's rows instead of adding to them.
    QCOMPARE(fx.rows(QStringLiteral("TPrMfrDataSum")), 2);

    fx.db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin) VALUES ('boss', 'boss', 1)"));
    // An admin user is loaded as the current user before the payroll is computed.
    LoadCurrentUser(QStringLiteral("boss"), true);
    payroll::PayrollRun run;
    run.month = QStringLiteral("202612");
    run.selection.employees = {QStringLiteral("E1")};
    // Only E1 is selected, so exactly one payroll row is written.
    payroll::computePayroll(fx.db(), run);
    QCOMPARE(fx.rows(QStringLiteral("TPrPayroll")), 1);
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT F01 FROM TPrPayroll WHERE EmployeeCode = 'E1'")).toDouble(), scanned);
    // F02 takes only the Saturday work: 10 + 18.75 = 28.75.
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT F02 FROM TPrPayroll WHERE EmployeeCode = 'E1'")).toDouble(), 28.75);
    // F01 + F02 × 0.5 = 53.75 + 28.75 × 0.5 = 53.75 + 14.375 = 68.125.
    QCOMPARE(fx.db().scalar(QStringLiteral("SELECT F03 FROM TPrPayroll WHERE EmployeeCode = 'E1'")).toDouble(), 53.75 + 14.375);
}

QTEST_MAIN(TestPayrollScan)
#include "tst_payrollscan.moc"
