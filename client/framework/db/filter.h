#pragma once
#include "error.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace qorvan::db {

class FilterError : public DbError {
public:
    using DbError::DbError;
};

// A client-side filter text, parsed once and evaluated per row. It never
// reaches SQL. Grammar:
//   expr    := and { OR and }        and := not { AND not }
//   not     := NOT not | '(' expr ')' | operand cmp operand
//            | operand [NOT] LIKE operand | operand IS [NOT] NULL
//   cmp     := = | <> | != | < | <= | > | >=
//   operand := field | [field name] | 'text' ('' doubles a quote) | number | TRUE | FALSE
// LIKE takes % and _ and ignores letter case; dates are written 'YYYY-MM-DD'.
class Filter {
public:
    struct Node;
    Filter();
    ~Filter();
    Filter(Filter &&) noexcept;
    Filter &operator=(Filter &&) noexcept;

    // fieldNames: the columns a row holds, in order; names match ignoring case.
    static Filter parse(const QString &text, const QStringList &fieldNames);
    bool isEmpty() const { return !m_root; }
    bool matches(const QVariant *row) const;

private:
    std::unique_ptr<Node> m_root;
};

// LIKE with % (any run) and _ (one character); both texts already folded.
bool likeMatch(QStringView text, QStringView pattern);

} // namespace qorvan::db
