#pragma once
// Payroll formulas: our own small language, parsed here and evaluated here,
// never handed to the database as SQL. Needs Qt Core only.
//
//   compare := sum [ ( = | <> | != | < | <= | > | >= ) sum ]
//   sum     := term { ( + | - ) term }
//   term    := unary { ( * | / ) unary }
//   unary   := ( + | - ) unary | primary
//   primary := number | item | column | func '(' compare { ',' compare } ')' | '(' compare ')'
//   item    := [P.] F01 … F50          column := [E.] a column of employeeColumns()
//   func    := ROUND(x [, digits]) | ABS(x) | MIN(a, b, …) | MAX(a, b, …) | IIF(cond, then, else)
// A comparison gives 1 or 0; IIF takes its second argument when the first is
// not 0. Names and functions ignore letter case.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qorvan::payroll {

// A refused formula: the text for the clerk and where the fault starts
// (1-based character position).
class FormulaError : public std::runtime_error {
public:
    FormulaError(int position, const QString &what);
    int position() const noexcept { return m_position; }
    const QString &message() const noexcept { return m_what; }
    // "公式第 N 个字符处：…"
    const QString &text() const noexcept { return m_text; }

private:
    int m_position;
    QString m_what;
    QString m_text;
};

// "F01" … "F50".
bool isItemCode(const QString &code);
QStringList allItemCodes();
// The employee columns a formula may read (as numbers: flags are 0 or 1).
const QStringList &employeeColumns();

class Formula {
public:
    struct Node;
    // items: the item codes that exist; empty means F01 … F50.
    static Formula parse(const QString &text, const QStringList &items = {});

    Formula();
    ~Formula();
    Formula(Formula &&) noexcept;
    Formula &operator=(Formula &&) noexcept;

    bool isEmpty() const { return !m_root; }
    // Item codes the formula reads, upper case, each once, in first-use order.
    const QStringList &items() const { return m_items; }
    // Employee columns it reads, spelled as in employeeColumns().
    const QStringList &columns() const { return m_columns; }

    // value gives an item's or column's number (by the spelling above). A
    // division by zero gives 0 and adds a warning; so does a result too
    // large to hold.
    double evaluate(const std::function<double(const QString &name)> &value, QStringList *warnings = nullptr) const;

    // The same with SQL's NULL: value gives NaN for a NULL operand, which
    // passes through arithmetic, makes a comparison unknown (IIF then takes
    // its else), and is skipped by MIN and MAX. A NULL result is nullopt.
    std::optional<double> evaluateNullable(const std::function<double(const QString &name)> &value,
                                           QStringList *warnings = nullptr) const;

    // For one formula over many rows: names are looked up once here, slotOf
    // giving each its place in a row of values (-1: always NULL), and
    // evaluateRow then reads a row by those places, with the NULL rules above.
    void bindSlots(const std::function<int(const QString &name)> &slotOf);
    std::optional<double> evaluateRow(const double *row, QStringList *warnings = nullptr) const;

private:
    std::unique_ptr<Node> m_root;
    QStringList m_items;
    QStringList m_columns;
};

// The text with every item code replaced by its name, in one pass over the
// words of the text: a name that holds a code is never looked at again.
QString explainFormula(const QString &text, const QHash<QString, QString> &itemNames);

} // namespace qorvan::payroll
