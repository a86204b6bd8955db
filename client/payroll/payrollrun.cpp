/*
 * Implements the payroll calculation and its helpers: the SQL condition of an employee selection,
 * the table names per kind, deleting a month, and the payroll right. computePayroll loads the item
 * definitions and compiles the formula items. It then fills one row of doubles per selected
 * employee in stages: stored rows (typed items kept, defaults for new rows), data-source sums,
 * base salaries, and formulas in CountGrade order. Every row is written back with one prepared
 * INSERT or UPDATE, all in one transaction committed at the very end. NaN stands for NULL
 * throughout, and a progress callback can stop the run between stages, before the commit.
 */
#include "payrollrun.h"
#include "currentuser.h"
#include "db/drivererror.h"
#include "db/procedures.h"
#include "db/query.h"
#include "formula.h"
#include "monthsums.h"
#include "pritems.h"
#include "rights.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace qorvan::payroll {

namespace {

// Turns the UTF-8 narrow literals used for log and error texts into QString.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Number of item slots, matching the fixed columns F01 … F50 of the payroll tables.
constexpr int kItems = 50;
// NaN marks a NULL value in the row arrays; stored() turns it back into a database NULL.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

// For example, 3 gives "?, ?, ?". Callers only pass a non-empty count.
QString placeholders(qsizetype n)
{
    QStringList q;
    q.fill(QStringLiteral("?"), n);
    return q.join(QStringLiteral(", "));
}

// One TPrItem definition. type selects how the calculation fills the slot: "0" typed, "1" data
// source, "2" formula, "3" base salary.
struct Item {
    int index = 0;   // 0 … 49 for F01 … F50
    QString code, name, type, dataSource, expression;
    int grade = 0;
    bool used = false;
    double defaultValue = 0;
};

// Ordered by CountGrade, then by code; computePayroll keeps this order when it evaluates formulas.
QList<Item> loadItems(db::Database &db)
{
    QList<Item> items;
    db::Query q(db);
    q.exec(QStringLiteral("SELECT ItemCode, ItemName, ItemType, DataSourceCode, Expression, CountGrade, Used, DefaultValue"
                          " FROM TPrItem ORDER BY CountGrade, ItemCode"));
    while (q.next()) {
        Item it;
        it.code = q.value(0).toString().trimmed().toUpper();
        // Codes that isItemCode rejects are skipped, so every kept item maps to a slot.
        if (!isItemCode(it.code))
            continue;
        // "F07" gives mid(1) "07", then 7, then slot 6.
        it.index = it.code.mid(1).toInt() - 1;
        it.name = q.value(1).toString();
        it.type = q.value(2).toString().trimmed();
        it.dataSource = q.value(3).toString().trimmed();
        it.expression = q.value(4).toString().trimmed();
        it.grade = q.value(5).toInt();
        it.used = q.value(6).toInt() != 0;
        it.defaultValue = q.value(7).toDouble();
        items << it;
    }
    return items;
}

// A NULL database value becomes NaN rather than 0, so it stays NULL through to the write.
double number(const QVariant &v)
{
    return v.isNull() ? kNull : v.toDouble();
}

// NaN is bound as a typed NULL double, not as a number.
QVariant stored(double v)
{
    return std::isnan(v) ? QVariant(QMetaType(QMetaType::Double)) : QVariant(v);
}

} // namespace

// Appends one bind per placeholder, in the order of the text. For example, classes {A} and
// employees {x, y} give "(E.WorkClassCode IN (?) OR E.EmployeeCode IN (?, ?))" with binds A, x, y.
QString EmployeeSelection::condition(QVariantList &binds) const
{
    // Everybody matches, and nothing is bound.
    if (all)
        return QStringLiteral("1 = 1");
    QStringList parts;
    if (!workClasses.isEmpty()) {
        parts << QStringLiteral("E.WorkClassCode IN (") + placeholders(workClasses.size()) + QLatin1Char(')');
        for (const QString &c : workClasses)
            binds << c;
    }
    if (!employees.isEmpty()) {
        parts << QStringLiteral("E.EmployeeCode IN (") + placeholders(employees.size()) + QLatin1Char(')');
        for (const QString &c : employees)
            binds << c;
    }
    // A selection with neither classes nor employees matches no one.
    return parts.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + parts.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A union: all is set if either side has it, and codes are appended only when they are not already
// there, so repeated lines add nothing.
void EmployeeSelection::add(const EmployeeSelection &other)
{
    all = all || other.all;
    for (const QString &c : other.workClasses)
        if (!workClasses.contains(c))
            workClasses << c;
    for (const QString &c : other.employees)
        if (!employees.contains(c))
            employees << c;
}

// Left employees have their own payroll and employee tables; every other kind uses the in-service
// pair.
QString payrollTable(EmployeeKind kind)
{
    return kind == EmployeeKind::Left ? QStringLiteral("TLeavePrPayroll") : QStringLiteral("TPrPayroll");
}

QString employeeTable(EmployeeKind kind)
{
    return kind == EmployeeKind::Left ? QStringLiteral("TLeaveEmployee") : QStringLiteral("TEmployee");
}

// Returns the number of deleted rows. The subquery limits the delete to employees of the kind and,
// when a class is given, of that class.
int deletePayrollMonth(db::Database &db, EmployeeKind kind, const QString &month, const QString &workClass)
{
    firstDayOfMonth(month);
    if (!mayUsePayroll())
        throw db::DbError(RefusedText(u8("工资")));
    // the rows the window shows: those whose employee is of the kind (and class)
    QString sql = QStringLiteral("DELETE FROM ") + payrollTable(kind) + QStringLiteral(" WHERE YearMonth = ? AND EmployeeCode IN (SELECT EmployeeCode FROM ")
        + employeeTable(kind);
    QVariantList binds{month};
    // The class condition goes inside the subquery, so the closing parenthesis is added only at
    // exec.
    if (!workClass.isEmpty()) {
        sql += QStringLiteral(" WHERE WorkClassCode = ?");
        binds << workClass;
    }
    // The delete runs in its own transaction and is committed at once.
    db::Transaction t(db);
    const int n = db.exec(sql + QStringLiteral(")"), binds);
    t.commit();
    return n;
}

// The payroll right is held only by administrators.
bool mayUsePayroll()
{
    return CurrentUser().IsAdmin;
}

// Returns the log, the counts and the stopped flag. An early return happens before t.commit, so a
// stopped run leaves no commit behind.
PayrollResult computePayroll(db::Database &db, const PayrollRun &run)
{
    firstDayOfMonth(run.month);
    // An empty selection is an error here, not a run over nobody.
    if (run.selection.isEmpty())
        throw db::DbError(u8("没有要计算工资的人员，请选择！"));
    const QDateTime start = QDateTime::currentDateTime();
    const QString P = payrollTable(run.kind), E = employeeTable(run.kind);
    PayrollResult res;
    const QList<Item> items = loadItems(db);

    // Formulas first: the employee columns they read are the only ones loaded.
    QStringList itemCodes;
    for (const Item &it : items)
        itemCodes << it.code;
    // One formula item: the parsed formula, or the parse error to log when there is none.
    struct Compiled {
        const Item *item;
        std::optional<Formula> formula;
        QString error;
    };
    std::vector<Compiled> formulas;
    QStringList columns;
    for (const Item &it : items) {
        // Only used type-"2" items with an expression are compiled.
        if (!it.used || it.type != QLatin1String("2") || it.expression.isEmpty())
            continue;
        Compiled c{&it, std::nullopt, {}};
        try {
            // The item codes are passed so the parser can tell item references from employee
            // columns. The employee columns it reports are gathered once, with no duplicates.
            c.formula = Formula::parse(it.expression, itemCodes);
            for (const QString &col : c.formula->columns())
                if (!columns.contains(col))
                    columns << col;
        } catch (const FormulaError &e) {
            // A parse error is kept with the item; that item's column is later emptied and the
            // error logged.
            c.error = e.text();
        }
        formulas.push_back(std::move(c));
    }

    // All reads and writes below share this transaction.
    db::Transaction t(db);
    // the selected employees, with the columns the formulas read
    QVariantList binds;
    // The binds for the selection's placeholders are collected here, before the query that uses
    // them.
    const QString where = run.selection.condition(binds);
    QStringList select{QStringLiteral("E.EmployeeCode")};
    for (const QString &c : columns)
        select << QStringLiteral("E.") + c;
    // one row of values per employee, in code order: items F01 … F50 in
    // slots 0 … 49, the employee columns after them
    const int width = kItems + int(columns.size());
    QStringList codes;
    QHash<QString, int> rowOf;
    std::vector<double> values;
    {
        db::Query q(db);
        q.exec(QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + E
                   + QStringLiteral(" E WHERE ") + where + QStringLiteral(" ORDER BY E.EmployeeCode"),
               binds);
        while (q.next()) {
            const QString code = q.value(0).toString();
            // rowOf maps an employee code to its row index; later readers use it to skip rows of
            // employees who are not selected.
            rowOf.insert(code, int(codes.size()));
            codes << code;
            // A new row starts all NULL; only the employee columns are filled from this query.
            values.resize(values.size() + size_t(width), kNull);
            double *v = values.data() + values.size() - size_t(width);
            for (int i = 0; i < columns.size(); ++i)
                v[kItems + i] = number(q.value(i + 1));
        }
    }
    // Rows are stored one after another in one flat vector of doubles.
    auto rowValues = [&](int row) { return values.data() + size_t(row) * size_t(width); };
    const int n = int(codes.size());
    // Sets one slot in every selected row; used to clear or preset an item before a stage fills
    // it.
    auto setColumn = [&](int slot, double value) {
        for (int row = 0; row < n; ++row)
            rowValues(row)[slot] = value;
    };
    // rows whose first column is not a selected employee are passed over
    auto readByEmployee = [&](const QString &sql, const QVariantList &binds, const std::function<void(db::Query &, int row)> &take) {
        db::Query q(db);
        q.exec(sql, binds);
        while (q.next()) {
            // Rows whose code is not in rowOf get -1 and are ignored, so reading whole tables is
            // harmless.
            const int row = rowOf.value(q.value(0).toString(), -1);
            if (row >= 0)
                take(q, row);
        }
    };
    res.employees = n;
    // Matches the advance calls made below: one after the stored rows, one per employee after the
    // sources, one after the base salaries, one per formula, and one after the write. For example,
    // 10 employees and 4 formulas give 17.
    const int steps = int(codes.size() + formulas.size()) + 3;
    int step = 0;
    // With no callback the run never stops; otherwise a false return stops it.
    auto advance = [&] { return !run.progress || run.progress(++step, steps); };

    // the month's rows of these employees: typed items are kept
    QStringList rowCodes(n);   // the stored row's ItemCode; empty: a new row
    {
        QStringList f;
        for (int i = 1; i <= kItems; ++i)
            f << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        readByEmployee(QStringLiteral("SELECT EmployeeCode, ItemCode, ") + f.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + P
                           + QStringLiteral(" WHERE YearMonth = ?"),
                       {run.month}, [&](db::Query &q, int row) {
                           // A stored row keeps its ItemCode, and all 50 items are loaded, so
                           // typed items keep their stored values.
                           rowCodes[row] = q.value(1).toString();
                           double *v = rowValues(row);
                           for (int i = 0; i < kItems; ++i)
                               v[i] = number(q.value(i + 2));
                       });
    }
    // An employee with no stored row this month gets a new row.
    for (int row = 0; row < n; ++row)
        if (rowCodes[row].isEmpty()) {
            double *v = rowValues(row);
            for (const Item &it : items)
                if (it.used && it.type == QLatin1String("0"))
                    v[it.index] = it.defaultValue;   // a new row starts with the typed items' defaults
            // Counts the new rows, which sets the size of the serial block taken before the write.
            ++res.appended;
        }
    // The comma expression sets the flag and then returns res.
    if (!advance())
        return res.stopped = true, res;

    // data sources: one GROUP BY per table, summing every field its items take
    QHash<QString, QPair<QString, QString>> sources;   // code → table, field
    {
        db::Query q(db);
        // Maps each data-source code to its table and field name.
        q.exec(QStringLiteral("SELECT ItemCode, TableName, FieldName FROM TPrDataSource"));
        while (q.next())
            sources.insert(q.value(0).toString().trimmed(), {q.value(1).toString().trimmed(), q.value(2).toString().trimmed()});
    }
    const QList<SourceTable> allowed = dataSourceTables(db);
    // Accepts only a table and field listed by dataSourceTables, compared without case, and
    // returns the names spelled as that list has them. An empty pair means not allowed.
    auto allowedName = [&](const QString &table, const QString &field) -> QPair<QString, QString> {
        for (const SourceTable &s : allowed)
            if (s.table.compare(table, Qt::CaseInsensitive) == 0)
                for (const QString &f : s.fields)
                    if (f.compare(field, Qt::CaseInsensitive) == 0)
                        return {s.table, f};   // spelled as the live schema has them
        return {};
    };
    // One GROUP BY query per table: one SUM per field, and each field knows the item slots it
    // fills.
    struct SourceRead {
        QString table;
        QStringList fields;
        QList<QList<int>> itemSlots;   // per field, the items that take it
    };
    QList<SourceRead> reads;
    for (const Item &it : items) {
        if (!it.used || it.type != QLatin1String("1"))
            continue;
        // An unknown source code and a table or field that is not allowed both end in the same
        // failure branch.
        const auto src = sources.constFind(it.dataSource);
        const QPair<QString, QString> name =
            src == sources.constEnd() ? QPair<QString, QString>() : allowedName(src->first, src->second);
        if (name.first.isEmpty()) {
            // never last run's figure: the column is emptied
            setColumn(it.index, kNull);
            // Three log lines: the failure, the reason, and a blank separator.
            res.log << it.name + u8("取数失败！")
                    << (src == sources.constEnd() ? u8("数据源“%1”不存在").arg(it.dataSource)
                                                  : u8("“%1.%2”不是可汇总的数据源").arg(src->first, src->second))
                    << QString();
            continue;
        }
        // no rows: 0; rows of NULL: NULL
        setColumn(it.index, 0.0);
        // Items from the same table share one query, and two items on the same field share one
        // SUM.
        auto read = std::find_if(reads.begin(), reads.end(), [&](const SourceRead &r) { return r.table == name.first; });
        if (read == reads.end())
            read = reads.insert(reads.end(), SourceRead{name.first, {}, {}});
        const qsizetype field = read->fields.indexOf(name.second);
        if (field < 0) {
            read->fields << name.second;
            read->itemSlots << QList<int>{it.index};
        } else {
            read->itemSlots[field] << it.index;
        }
    }
    // After the preset to 0, an employee with no rows in the table stays at 0, and a SUM over only
    // NULL values gives NULL.
    for (const SourceRead &read : std::as_const(reads)) {
        QStringList sumsOf;
        for (const QString &f : read.fields)
            sumsOf << QStringLiteral("SUM(") + f + QLatin1Char(')');
        readByEmployee(QStringLiteral("SELECT EmployeeCode, ") + sumsOf.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
                           + read.table + QStringLiteral(" WHERE YearMonth = ? GROUP BY EmployeeCode"),
                       {run.month}, [&](db::Query &q, int row) {
                           double *v = rowValues(row);
                           for (int f = 0; f < read.fields.size(); ++f) {
                               const double sum = number(q.value(f + 1));
                               for (int slot : read.itemSlots[f])
                                   v[slot] = sum;
                           }
                       });
    }
    // One step per employee keeps the count in line with steps, though the work here is per table.
    for (int i = 0; i < n; ++i)
        if (!advance())
            return res.stopped = true, res;

    // base salaries, for the selected employees only
    QList<const Item *> baseItems;
    // Base-salary items are taken by type alone; unlike the other stages, Used is not checked.
    for (const Item &it : items)
        if (it.type == QLatin1String("3"))
            baseItems << &it;
    if (!baseItems.isEmpty()) {
        QStringList f;
        for (const Item *it : baseItems)
            f << it->code;
        // An employee with no TPrBaseSalary row stays NULL instead of keeping a stored value.
        for (const Item *it : baseItems)
            setColumn(it->index, kNull);   // no base row: NULL
        // The whole table is read without a WHERE; readByEmployee keeps only the selected
        // employees.
        readByEmployee(QStringLiteral("SELECT EmployeeCode, ") + f.join(QStringLiteral(", ")) + QStringLiteral(" FROM TPrBaseSalary"), {},
                       [&](db::Query &q, int row) {
                           double *v = rowValues(row);
                           for (int i = 0; i < baseItems.size(); ++i)
                               v[baseItems[i]->index] = number(q.value(i + 1));
                       });
    }
    if (!advance())
        return res.stopped = true, res;

    // formulas, in CountGrade order, ties by item code; names are looked up
    // once per formula, not once per employee
    QHash<QString, int> slotOf;
    // F01 … F50 map to slots 0 … 49 and employee columns to 50 onward, the same layout as the
    // rows.
    for (int i = 0; i < kItems; ++i)
        slotOf.insert(QStringLiteral("F%1").arg(i + 1, 2, 10, QLatin1Char('0')), i);
    for (int i = 0; i < columns.size(); ++i)
        slotOf.insert(columns[i], kItems + i);
    res.log << QString(86, QLatin1Char('-'));
    // Formulas run in load order, so a formula can read an item with a lower CountGrade that was
    // already computed in the same row.
    for (Compiled &c : formulas) {
        const int idx = c.item->index;
        if (!c.formula) {
            setColumn(idx, kNull);
            res.log << c.item->name + u8("运算失败！") << c.error << QString();
        } else {
            // Names are resolved to slots once here; a name not found gets -1.
            c.formula->bindSlots([&](const QString &name) { return slotOf.value(name, -1); });
            QStringList warnings, w;
            for (int row = 0; row < n; ++row) {
                double *v = rowValues(row);
                const std::optional<double> r = c.formula->evaluateRow(v, &w);
                // A row the formula cannot evaluate gets NULL rather than keeping the previous
                // value.
                v[idx] = r ? *r : kNull;
                for (const QString &line : std::as_const(w))
                    warnings << u8("工号 %1：%2").arg(codes[row], line);
                w.clear();
            }
            // The warnings are logged per item, each prefixed with the employee code.
            res.log << c.item->name + u8("运算完成！") << warnings << QString();
        }
        if (!advance())
            return res.stopped = true, res;
    }

    // every row in one batch of prepared statements
    QStringList sets, names;
    for (int i = 1; i <= kItems; ++i) {
        const QString f = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        sets << f + QStringLiteral(" = ?");
        names << f;
    }
    // The UPDATE binds F01 … F50 first and the row's ItemCode last, in the WHERE.
    const QString update = QStringLiteral("UPDATE ") + P + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE ItemCode = ?");
    // The INSERT binds a new ItemCode, the employee code and the month, then F01 … F50.
    const QString insert = QStringLiteral("INSERT INTO ") + P + QStringLiteral(" (ItemCode, EmployeeCode, YearMonth, ")
        + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (?, ?, ?, ") + placeholders(kItems) + QLatin1Char(')');
    // A serial block is taken only when there are new rows; next++ hands out its numbers in row
    // order.
    qint64 next = res.appended ? db::takeSerialBlock(db, QStringLiteral("TPrPayrollItemCode"), res.appended) : 0;
    // two statements prepared once for the whole month
    QSqlQuery ins(db.sql()), upd(db.sql());
    // A prepare failure is raised with the SQL text before any row is written.
    for (auto [q, sql] : {std::pair{&ins, insert}, std::pair{&upd, update}})
        if (!q->prepare(sql))
            throw db::driverError(q->lastError(), db.engine(), sql);
    for (int row = 0; row < n; ++row) {
        const bool isNew = rowCodes[row].isEmpty();
        QSqlQuery &q = isNew ? ins : upd;
        // k is the position in the chosen statement, so the same loop fills both column orders.
        int k = 0;
        if (isNew) {
            q.bindValue(k++, QString::number(next++));
            q.bindValue(k++, codes[row]);
            q.bindValue(k++, run.month);
        }
        const double *v = rowValues(row);
        // Each of the 50 slots is written, typed items included, so stored typed values go back
        // unchanged.
        for (int i = 0; i < kItems; ++i)
            q.bindValue(k++, stored(v[i]));
        if (!isNew)
            q.bindValue(k++, rowCodes[row]);
        // The first failing row raises an error, and the commit is never reached.
        if (!q.exec())
            throw db::driverError(q.lastError(), db.engine(), isNew ? insert : update);
    }
    // A stop requested during the write still returns before the commit.
    if (!advance())
        return res.stopped = true, res;
    t.commit();
    const QDateTime end = QDateTime::currentDateTime();
    // The start and end times and the elapsed seconds to one decimal; for example, 12500 ms prints
    // as 12.5.
    res.log << u8("起始时间：") + start.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            << u8("结束时间：") + end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
            << u8("计算工资所用时间：") + QString::number(start.msecsTo(end) / 1000.0, 'f', 1) + u8("秒")
            << QString(86, QLatin1Char('-'));
    return res;
}

} // namespace qorvan::payroll
