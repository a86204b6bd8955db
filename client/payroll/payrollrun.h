#pragma once
// Computing a month's payroll: data-source sums, base salaries and formula
// items, evaluated in memory by our formula parser and written in one
// transaction.
#include "db/database.h"

#include <QStringList>
#include <functional>

namespace qorvan::payroll {

// Which employees a computation takes: everybody, or the union of whole
// work classes and single employees. Codes are bound, never spliced.
struct EmployeeSelection {
    bool all = false;
    QStringList workClasses;
    QStringList employees;

    bool isEmpty() const { return !all && workClasses.isEmpty() && employees.isEmpty(); }
    // A condition over the employee table under alias E, with its values
    // appended to binds.
    QString condition(QVariantList &binds) const;
    void add(const EmployeeSelection &other);
};

// 在职 (TPrPayroll over TEmployee) or 离职 (TLeavePrPayroll over TLeaveEmployee).
enum class EmployeeKind { InService, Left };
QString payrollTable(EmployeeKind kind);
QString employeeTable(EmployeeKind kind);

struct PayrollRun {
    QString month;   // YYYYMM
    EmployeeKind kind = EmployeeKind::InService;
    EmployeeSelection selection;
    // Called after each employee's data sources and once per formula item;
    // false stops the run and nothing is kept.
    std::function<bool(int step, int steps)> progress;
};

struct PayrollResult {
    int employees = 0;
    int appended = 0;       // rows the month did not have yet
    bool stopped = false;
    QStringList log;        // the feedback memo
};

// Throws DbError for a bad month or an empty selection; items that fail are
// left empty and logged, and the run goes on.
PayrollResult computePayroll(db::Database &db, const PayrollRun &run);

// Deletes month's payroll rows of the employees of kind — of one work class
// when given — in one transaction; returns how many went.
int deletePayrollMonth(db::Database &db, EmployeeKind kind, const QString &month, const QString &workClass = {});

// Whether the current user may compute or see salaries.
bool mayUsePayroll();

} // namespace qorvan::payroll
