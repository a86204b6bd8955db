#pragma once
// Rows of a small payroll month shared by the payroll tests.
#include "db/database.h"
#include "monthsums.h"

#include <QDate>

namespace qorvan::payroll::fixture {

inline void addEmployee(db::Database &db, const QString &code, const QString &cls, const QString &table = QStringLiteral("TEmployee"))
{
    db.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (EmployeeCode, EmployeeName, WorkClassCode) VALUES (?, ?, ?)"),
                 {code, code, cls});
}

inline void addPiece(db::Database &db, const QString &item, const QString &employee, const QString &cls, const QString &day,
                     int qty, double price)
{
    db.exec(QStringLiteral("INSERT INTO TMfrPieceWork (ItemCode, SysBundleNo, ProcessCode, ReceiveQty, UnitPrice, EmployeeCode,"
                                " WorkClassCode, RegisterDate) VALUES (?, ?, '001', ?, ?, ?, ?, ?)"),
                 {item, item, qty, price, employee, cls, QDate::fromString(day, Qt::ISODate)});
}

// Six employees and ten items of December 2026 whose every figure is
// worked out by hand in tst_payrollrun: a base salary, attendance and
// piece-work sums, a typed allowance with a default, and formulas from the
// daily rate to the net pay with tax in bands.
inline void seedPayrollMonth(db::Database &db)
{
    db.exec(QStringLiteral("UPDATE TPrItem SET Used = 0"));
    struct ItemDef {
        const char *code, *name, *type;
        int grade;
        const char *source, *expression;
        double def;
    };
    const ItemDef defs[] = {
        {"F01", "基本工资", "3", 0, "", "", 0},
        {"F02", "出勤天数", "1", 0, "DS01", "", 0},
        {"F03", "加班工时", "1", 0, "DS02", "", 0},
        {"F04", "计件金额", "1", 0, "DS05", "", 0},
        {"F05", "津贴", "0", 0, "", "", 100},
        {"F06", "日工资", "2", 1, "", "ROUND(F01 / F02, 2)", 0},
        {"F07", "加班费", "2", 2, "", "ROUND(F03 * F06 / 8 * 1.5, 2)", 0},
        {"F08", "应发", "2", 3, "", "MAX(F01, F04) + F07 + F05", 0},
        // equal grades: by item code, so F10 sees this run's tax
        {"F09", "个税", "2", 4, "", "ROUND(IIF(F08 <= 5000, 0, IIF(F08 <= 8000, (F08 - 5000) * 0.03, (F08 - 8000) * 0.1 + 90)), 2)", 0},
        {"F10", "实发", "2", 4, "", "F08 - F09", 0},
    };
    for (const ItemDef &d : defs)
        db.exec(QStringLiteral("UPDATE TPrItem SET ItemName = ?, ItemType = ?, CountGrade = ?, DataSourceCode = ?, Expression = ?,"
                               " DefaultValue = ?, Used = 1 WHERE ItemCode = ?"),
                {QString::fromUtf8(d.name), d.type, d.grade, d.source, d.expression, d.def, d.code});
    db.exec(QStringLiteral("INSERT INTO TPrDataSource (ItemCode, ItemName, TableName, FieldName) VALUES"
                           " ('DS01', 'days', 'TPrAtdDataSum', 'AttendDays'), ('DS02', 'overtime', 'TPrAtdDataSum', 'NormalOverTime'),"
                           " ('DS05', 'piece', 'TPrMfrDataSum', 'TotalAmount')"));
    db.exec(QStringLiteral("INSERT INTO TWorkClass (WorkClassCode, WorkClassName, DepartmentCode) VALUES"
                           " ('C1', 'c1', 'D1'), ('C2', 'c2', 'D1'), ('C3', 'c3', 'D2')"));
    const QString oneil = QStringLiteral("O'Neil"), quoted = QStringLiteral("B\"05");
    addEmployee(db, QStringLiteral("A01"), QStringLiteral("C1"));
    addEmployee(db, QStringLiteral("A02"), QStringLiteral("C1"));
    addEmployee(db, QStringLiteral("A03"), QStringLiteral("C2"));
    addEmployee(db, oneil, QStringLiteral("C2"));
    addEmployee(db, quoted, QStringLiteral("C3"));
    addEmployee(db, QStringLiteral("B06"), QStringLiteral("C3"));
    const QList<QPair<QString, double>> base = {{"A01", 5200}, {"A02", 3000}, {"A03", 6000}, {quoted, 4000}, {"B06", 8000}};
    for (const auto &b : base)
        db.exec(QStringLiteral("INSERT INTO TPrBaseSalary (EmployeeCode, F01) VALUES (?, ?)"), {b.first, b.second});
    auto atd = [](const QString &code, double days, double overtime) {
        return SumRow{code, {{QStringLiteral("AttendDays"), days}, {QStringLiteral("NormalOverTime"), overtime}}};
    };
    saveAtdSums(db, QStringLiteral("202612"), {atd("A01", 26, 10), atd("A02", 25, 4), atd("A03", 0, 0), atd(oneil, 22, 0), atd("B06", 20, 16)});
    // piece work through the view: A02 6400.50 in two tickets, A03 9000, O'Neil 1200
    addPiece(db, "1", "A02", "C1", "2026-12-03", 100, 40.0);
    addPiece(db, "2", "A02", "C1", "2026-12-05", 10, 240.05);
    addPiece(db, "3", "A03", "C2", "2026-12-08", 300, 30.0);
    addPiece(db, "4", oneil, "C2", "2026-12-09", 60, 20.0);
    saveMfrSums(db, QStringLiteral("202612"), computeMfrSums(db, QStringLiteral("202612")));
    // A02 already has a row: a typed allowance and a stale daily rate
    db.exec(QStringLiteral("INSERT INTO TPrPayroll (ItemCode, EmployeeCode, YearMonth, F05, F06) VALUES ('old', 'A02', '202612', 250, 999)"));
}

} // namespace qorvan::payroll::fixture
