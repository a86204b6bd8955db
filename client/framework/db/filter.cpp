/*
 * Parses a client filter text into a tree of Nodes once, then evaluates that tree against each
 * row. The Parser reads tokens one at a time, keeping only the current one, and descends by
 * precedence: OR binds loosest, then AND, then NOT and parentheses, then a single predicate. Field
 * names are resolved to positions in the given list at parse time, so every row passed to matches
 * must hold its values in that same order. Constants keep their date and number readings, worked
 * out once, so evaluation parses no text per row. A malformed text throws FilterError with a
 * 1-based character position.
 */
#include "filter.h"
#include "values.h"

#include <QDate>
#include <vector>

namespace qorvan::db {

struct Filter::Node {
    enum Kind { Or, And, Not, Compare, Like, IsNull, Field, Const } kind;
    // Used only by Compare nodes.
    enum Op { Eq, Ne, Lt, Le, Gt, Ge } op = Eq;
    // For IsNull this means IS NOT NULL; for Like it means NOT LIKE.
    bool negate = false;
    // Position in the field list given to parse; used only by Field nodes.
    int field = -1;
    QVariant value;
    QString folded;   // LIKE pattern, folded once
    // a constant's other readings, worked out once at parse time
    std::optional<qint64> asDate;
    bool isNumber = false;
    double number = 0;
    // Or and And have two or more children, Not and IsNull one, and Compare and Like two: the left
    // operand first, then the right.
    std::vector<std::unique_ptr<Node>> kids;

    explicit Node(Kind k) : kind(k) {}
    // No bounds check is made: row must hold at least as many values as the field list given to
    // parse.
    QVariant operand(const QVariant *row) const { return kind == Field ? row[field] : value; }
    bool eval(const QVariant *row) const;
};

bool Filter::Node::eval(const QVariant *row) const
{
    switch (kind) {
    case Or:
        // Or and And stop at the first child that decides the result, so later children are not
        // evaluated.
        for (const auto &k : kids)
            if (k->eval(row))
                return true;
        return false;
    case And:
        for (const auto &k : kids)
            if (!k->eval(row))
                return false;
        return true;
    case Not:
        return !kids[0]->eval(row);
    case IsNull: {
        const QVariant v = kids[0]->operand(row);
        const bool isNull = v.isNull();
        return negate ? !isNull : isNull;
    }
    case Like: {
        const QVariant v = kids[0]->operand(row);
        // A NULL value returns false before negation is applied, so NULL fails both LIKE and NOT
        // LIKE.
        if (v.isNull())
            return false;
        // A value that is not text is matched by its display text, so a number field can be tested
        // with LIKE '12%'.
        const bool m = likeMatch(v.typeId() == QMetaType::QString ? v.toString() : displayText(v), kids[1]->folded);
        return negate ? !m : m;
    }
    case Compare: {
        const QVariant a = kids[0]->operand(row);
        const Node &rhs = *kids[1];
        std::optional<int> c;
        // fast paths for a field against a constant: no text parsed per row
        if (rhs.kind == Const && !a.isNull()) {
            // The date path is taken only when the constant read as a date and the field value is
            // date-like; the number path only when both sides are numeric. Anything else falls
            // back to compareValues.
            if (rhs.asDate && isDateLike(a)) {
                const qint64 x = *dateKey(a), y = *rhs.asDate;
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else if (rhs.isNumber && isNumeric(a)) {
                const double x = a.toDouble(), y = rhs.number;
                c = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                c = compareValues(a, rhs.value);
            }
        } else {
            c = compareValues(a, rhs.operand(row));
        }
        // When compareValues gives no order, every operator is false, including <>.
        if (!c)
            return false;
        switch (op) {
        case Eq: return *c == 0;
        case Ne: return *c != 0;
        case Lt: return *c < 0;
        case Le: return *c <= 0;
        case Gt: return *c > 0;
        case Ge: return *c >= 0;
        }
        return false;
    }
    case Field:
    case Const:
        // The parser always wraps operands in a predicate, so an operand alone is never a
        // condition.
        return false;
    }
    return false;
}

bool likeMatch(QStringView s, QStringView p)
{
    // the text is folded one character at a time: no copy per row
    // iterative matcher with one back-tracking point per '%': linear for
    // the patterns people type, never recursive
    qsizetype si = 0, pi = 0, starP = -1, starS = 0;
    while (si < s.size()) {
        // '_' matches any one character. Each text character is case-folded before it is compared,
        // and the pattern must already be folded, as parsePredicate makes it.
        if (pi < p.size() && (p[pi] == QLatin1Char('_') || (p[pi] != QLatin1Char('%') && p[pi] == s[si].toCaseFolded()))) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == QLatin1Char('%')) {
            // Only the most recent '%' is remembered. On a mismatch, that '%' takes one more text
            // character and matching resumes after it. Example: "abc" against "a%c" retries at "c"
            // and matches.
            starP = pi++;
            starS = si;
        } else if (starP >= 0) {
            pi = starP + 1;
            si = ++starS;
        } else {
            return false;
        }
    }
    // Trailing '%' marks match the empty rest, so "ab" matches "ab%%".
    while (pi < p.size() && p[pi] == QLatin1Char('%'))
        ++pi;
    return pi == p.size();
}

namespace {

struct Token {
    enum Type { End, Ident, String, Number, LParen, RParen, Op } type = End;
    QString text;
    // Character offset of the token's start; fail reports it 1-based.
    int pos = 0;
};

class Parser {
public:
    // The first token is read at once, so m_tok always holds the token being looked at.
    Parser(const QString &text, const QStringList &fields) : m_text(text), m_fields(fields) { advance(); }

    std::unique_ptr<Filter::Node> parseAll()
    {
        auto n = parseOr();
        // Text left over after a full condition is refused: "a = 1 b" fails at "b".
        if (m_tok.type != Token::End)
            fail(QStringLiteral("多余的内容“%1”").arg(m_tok.text));
        return n;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        throw FilterError(QStringLiteral("过滤条件错误（第 %1 个字符）：%2").arg(m_tok.pos + 1).arg(what));
    }

    bool isKeyword(const char *kw) const
    {
        return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const QString &s = m_text;
        // Any error raised from here on reports the start of the token being read; for an unclosed
        // string, that is the position of its opening quote.
        while (m_pos < s.size() && s[m_pos].isSpace())
            ++m_pos;
        m_tok = Token{};
        m_tok.pos = m_pos;
        if (m_pos >= s.size())
            return;
        const QChar c = s[m_pos];
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            m_tok.type = c == QLatin1Char('(') ? Token::LParen : Token::RParen;
            m_tok.text = c;
            ++m_pos;
        } else if (c == QLatin1Char('\'')) {
            ++m_pos;
            QString v;
            for (;;) {
                if (m_pos >= s.size())
                    fail(QStringLiteral("引号没有结束"));
                if (s[m_pos] == QLatin1Char('\'')) {
                    // Inside a string, two quotes stand for one: 'O''Brien' reads as O'Brien.
                    if (m_pos + 1 < s.size() && s[m_pos + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                v += s[m_pos++];
            }
            m_tok.type = Token::String;
            m_tok.text = v;
        } else if (c == QLatin1Char('[')) {
            const int end = s.indexOf(QLatin1Char(']'), m_pos);
            if (end < 0)
                fail(QStringLiteral("方括号没有结束"));
            m_tok.type = Token::Ident;
            // Text between brackets is taken as it stands, spaces and keywords included. The early
            // return keeps m_bracketed set, so parseOperand treats the token as a field name even
            // if it reads "and" or "true", and a '-' right after it is not read as a sign.
            m_tok.text = s.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
            m_bracketed = true;
            m_prevAllowsSign = false;
            return;
        } else if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < s.size() && s[m_pos + 1].isDigit())
                   || (c == QLatin1Char('-') && m_prevAllowsSign && m_pos + 1 < s.size()
                       && (s[m_pos + 1].isDigit() || s[m_pos + 1] == QLatin1Char('.')))) {
            int e = m_pos + 1;
            // Digits and dots are gathered freely; parseOperand refuses a malformed number such as
            // "1.2.3".
            while (e < s.size() && (s[e].isDigit() || s[e] == QLatin1Char('.')))
                ++e;
            m_tok.type = Token::Number;
            m_tok.text = s.mid(m_pos, e - m_pos);
            m_pos = e;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int e = m_pos + 1;
            // Dots are part of a name, so "T.Code" is one identifier.
            while (e < s.size() && (s[e].isLetterOrNumber() || s[e] == QLatin1Char('_') || s[e] == QLatin1Char('.')))
                ++e;
            m_tok.type = Token::Ident;
            m_tok.text = s.mid(m_pos, e - m_pos);
            m_pos = e;
        } else {
            // Two-character operators are tried before one-character ones, so "<=" is not read as
            // "<" followed by "=".
            static const char *ops[] = {"<>", "<=", ">=", "!=", "=", "<", ">"};
            for (const char *op : ops) {
                const QLatin1String o(op);
                if (QStringView(s).mid(m_pos).startsWith(o)) {
                    m_tok.type = Token::Op;
                    m_tok.text = o;
                    m_pos += o.size();
                    break;
                }
            }
            if (m_tok.type != Token::Op)
                fail(QStringLiteral("无法识别的字符“%1”").arg(c));
        }
        m_bracketed = false;
        m_prevAllowsSign = m_tok.type == Token::Op || m_tok.type == Token::LParen
                           || isKeyword("like") || isKeyword("and") || isKeyword("or") || isKeyword("not");
    }

    std::unique_ptr<Filter::Node> parseOr()
    {
        auto first = parseAnd();
        if (!isKeyword("or"))
            return first;
        // Example: "a=1 or b=2 and c=3" gives Or(a=1, And(b=2, c=3)), because each OR operand is
        // parsed by parseAnd.
        auto n = std::make_unique<Filter::Node>(Filter::Node::Or);
        n->kids.push_back(std::move(first));
        while (isKeyword("or")) {
            advance();
            n->kids.push_back(parseAnd());
        }
        return n;
    }

    std::unique_ptr<Filter::Node> parseAnd()
    {
        auto first = parseNot();
        if (!isKeyword("and"))
            return first;
        auto n = std::make_unique<Filter::Node>(Filter::Node::And);
        n->kids.push_back(std::move(first));
        while (isKeyword("and")) {
            advance();
            n->kids.push_back(parseNot());
        }
        return n;
    }

    // NOT and '(' are the only ways to nest: counting them bounds the parse,
    // and with it the depth of the tree that evaluation and clean-up walk,
    // so that no text can run the stack out
    struct Nesting {
        explicit Nesting(Parser &p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxNesting)
                m_p.fail(QStringLiteral("嵌套太深（括号和 NOT 最多 %1 层）").arg(kMaxNesting));
        }
        ~Nesting() { --m_p.m_depth; }
        Parser &m_p;
    };

    std::unique_ptr<Filter::Node> parseNot()
    {
        if (isKeyword("not") || m_tok.type == Token::LParen) {
            // The guard counts one level for the time parseNested runs and releases it on the way
            // back.
            const Nesting nesting(*this);
            return parseNested();
        }
        return parsePredicate();
    }

    std::unique_ptr<Filter::Node> parseNested()
    {
        if (isKeyword("not")) {
            advance();
            auto n = std::make_unique<Filter::Node>(Filter::Node::Not);
            // NOT applies to what follows at NOT level, so "not a=1 and b=2" means (not a=1) and
            // b=2.
            n->kids.push_back(parseNot());
            return n;
        }
        if (m_tok.type == Token::LParen) {
            advance();
            // Inside parentheses the full OR grammar starts again, which is how parentheses
            // override the precedence.
            auto inner = parseOr();
            if (m_tok.type != Token::RParen)
                fail(QStringLiteral("缺少“)”"));
            advance();
            return inner;
        }
        return parsePredicate();
    }

    std::unique_ptr<Filter::Node> parsePredicate()
    {
        auto left = parseOperand();
        if (isKeyword("is")) {
            advance();
            auto n = std::make_unique<Filter::Node>(Filter::Node::IsNull);
            if (isKeyword("not")) {
                n->negate = true;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("IS 后面应为 NULL"));
            advance();
            n->kids.push_back(std::move(left));
            return n;
        }
        bool negate = false;
        if (isKeyword("not")) {
            negate = true;
            advance();
            // In a predicate, NOT may only come before LIKE; "a not = 1" fails here.
            if (!isKeyword("like"))
                fail(QStringLiteral("NOT 后面应为 LIKE"));
        }
        if (isKeyword("like")) {
            advance();
            auto right = parseOperand();
            if (right->kind != Filter::Node::Const)
                fail(QStringLiteral("LIKE 后面应为文字"));
            // The pattern is folded once here. A number pattern is folded as its display text.
            right->folded = displayText(right->value).toCaseFolded();
            auto n = std::make_unique<Filter::Node>(Filter::Node::Like);
            n->negate = negate;
            n->kids.push_back(std::move(left));
            n->kids.push_back(std::move(right));
            return n;
        }
        if (m_tok.type != Token::Op)
            fail(m_tok.type == Token::End ? QStringLiteral("条件不完整") : QStringLiteral("应为比较运算符"));
        auto n = std::make_unique<Filter::Node>(Filter::Node::Compare);
        const QString op = m_tok.text;
        // "<>" and "!=" both fall through to Ne, as does any operator not listed before it.
        n->op = op == QLatin1String("=")    ? Filter::Node::Eq
                : op == QLatin1String("<") ? Filter::Node::Lt
                : op == QLatin1String("<=") ? Filter::Node::Le
                : op == QLatin1String(">")  ? Filter::Node::Gt
                : op == QLatin1String(">=") ? Filter::Node::Ge
                                            : Filter::Node::Ne;
        advance();
        n->kids.push_back(std::move(left));
        n->kids.push_back(parseOperand());
        return n;
    }

    std::unique_ptr<Filter::Node> parseOperand()
    {
        auto n = std::make_unique<Filter::Node>(Filter::Node::Const);
        switch (m_tok.type) {
        case Token::String:
            n->value = m_tok.text;
            // A string constant keeps a date reading whenever dateKey gives one; Compare uses it
            // only against date-like values.
            n->asDate = dateKey(n->value);
            break;
        case Token::Number: {
            bool ok = false;
            const double d = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("数字“%1”无效").arg(m_tok.text));
            n->value = d;
            n->isNumber = true;
            n->number = d;
            break;
        }
        case Token::Ident: {
            // Unbracketed TRUE and FALSE are constants with the values 1 and 0, so they compare as
            // numbers against check-box fields.
            if (!m_bracketed && (isKeyword("true") || isKeyword("false"))) {
                n->isNumber = true;
                n->number = isKeyword("true") ? 1 : 0;
                n->value = int(n->number);
                break;
            }
            if (!m_bracketed && (isKeyword("and") || isKeyword("or") || isKeyword("like") || isKeyword("not")
                                 || isKeyword("is") || isKeyword("null")))
                fail(QStringLiteral("缺少字段或数值"));
            int idx = -1;
            // Names are matched ignoring case; if the list holds the same name twice, the first
            // one wins.
            for (int i = 0; i < m_fields.size(); ++i)
                if (m_fields[i].compare(m_tok.text, Qt::CaseInsensitive) == 0) {
                    idx = i;
                    break;
                }
            if (idx < 0)
                fail(QStringLiteral("字段“%1”不存在").arg(m_tok.text));
            n->kind = Filter::Node::Field;
            n->field = idx;
            break;
        }
        case Token::End:
            fail(QStringLiteral("条件不完整"));
        default:
            fail(QStringLiteral("应为字段或数值，而不是“%1”").arg(m_tok.text));
        }
        advance();
        return n;
    }

    // The greatest number of NOT and '(' levels open at once.
    static constexpr int kMaxNesting = 200;

    // Both are held by reference, so the text and the field list must outlive the Parser; parse
    // uses the Parser only within its own call.
    const QString &m_text;
    const QStringList &m_fields;
    int m_pos = 0;
    int m_depth = 0;
    Token m_tok;
    bool m_bracketed = false;
    bool m_prevAllowsSign = true;
};

} // namespace

Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter &&) noexcept = default;
Filter &Filter::operator=(Filter &&) noexcept = default;

Filter Filter::parse(const QString &text, const QStringList &fieldNames)
{
    Filter f;
    // An empty or blank text gives a filter with no tree, which matches every row.
    if (text.trimmed().isEmpty())
        return f;
    Parser p(text, fieldNames);
    f.m_root = p.parseAll();
    return f;
}

bool Filter::matches(const QVariant *row) const
{
    return !m_root || m_root->eval(row);
}

} // namespace qorvan::db
