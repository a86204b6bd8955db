/*
 * Parses and evaluates payroll formulas: arithmetic, a single comparison, and ROUND, ABS, MIN, MAX
 * and IIF over pay items F01–F50 and four employee columns. Formula::parse runs a
 * recursive-descent Parser that reads one token ahead, builds a tree of Formula::Node and records
 * the items and columns used; any error throws FormulaError with a 1-based character position.
 * Evaluation walks the tree with NaN standing for SQL NULL, reading leaves either by name or,
 * after bindSlots, by index into a row of doubles. explainFormula separately rewrites a formula's
 * text with item names for display.
 */
#include "formula.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace qorvan::payroll {

namespace {

// Deeper nesting than any real formula; keeps the parser's stack bounded.
constexpr int kMaxDepth = 100;
// The stored column holds 255; a longer text is refused before it is read.
constexpr int kMaxLength = 255;

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// Keeps the position, the bare message, and a ready text that puts the two together.
FormulaError::FormulaError(int position, const QString &what)
    : std::runtime_error(what.toStdString()), m_position(position), m_what(what),
      m_text(u8("公式第 %1 个字符处：%2").arg(position).arg(what))
{
}

bool isItemCode(const QString &code)
{
    // QChar::isDigit also accepts non-ASCII digits, so the extra checks keep both digits within
    // '0'–'9'.
    if (code.size() != 3 || code[0] != QLatin1Char('F') || !code[1].isDigit() || !code[2].isDigit()
        || code[1].unicode() > '9' || code[2].unicode() > '9')
        return false;
    // "F07" gives 7 and is accepted; "F00" gives 0 and "F51" gives 51, both refused.
    const int n = (code[1].unicode() - '0') * 10 + (code[2].unicode() - '0');
    return n >= 1 && n <= 50;
}

QStringList allItemCodes()
{
    QStringList codes;
    for (int i = 1; i <= 50; ++i)
        codes.append(QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0')));
    return codes;
}

const QStringList &employeeColumns()
{
    static const QStringList columns = {QStringLiteral("HasTempPutupCard"), QStringLiteral("IsMarried"),
                                        QStringLiteral("Stopped"), QStringLiteral("Leaved")};
    return columns;
}

struct Formula::Node {
    // A leaf is Number, Item or Column; Neg has one child, the other operators have two, and the
    // functions have as many children as arguments.
    enum Kind { Number, Item, Column, Neg, Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, Round, Abs, Min, Max, Iif } kind;
    double number = 0;
    QString name;
    int pos = 0;   // of the operator, for the warning of a division by zero
    int slot = -1;  // of an item or column in a row, once bound
    std::vector<std::unique_ptr<Node>> kids;

    explicit Node(Kind k, int p) : kind(k), pos(p) {}
    // leaf(node) gives an item's or column's value
    template <class Leaf>
    double eval(const Leaf &leaf, QStringList *warnings) const;
    void bind(const std::function<int(const QString &)> &slotOf);
};

namespace {

// SQL's NULL inside an evaluation.
constexpr double kNull = std::numeric_limits<double>::quiet_NaN();

bool same(double a, double b)
{
    // Relative tolerance with a floor of 1: below 1 it is an absolute 1e-9, so 0.1 + 0.2 equals
    // 0.3.
    return std::abs(a - b) <= 1e-9 * std::max({1.0, std::abs(a), std::abs(b)});
}

// Half away from zero at the given decimals, read as the decimal text the
// clerk sees: ROUND(2.675, 2) is 2.68.
double roundTo(double x, double digits)
{
    if (!std::isfinite(x) || !std::isfinite(digits))
        return x;
    // Digits are truncated to an int and clamped to −15…15. ROUND(1234, -2): p = 0.01, scaled
    // 12.34, rounded 12, giving 1200.
    const int d = int(std::clamp(digits, -15.0, 15.0));
    const double p = std::pow(10.0, d);
    const double scaled = x * p;
    // Past 1e15 the value is returned unchanged, since the 15-digit text below could no longer
    // hold its digits.
    if (!std::isfinite(scaled) || std::abs(scaled) > 1e15)
        return x;
    // the 15 significant digits of the text, without making a QString
    char text[32];
    // 2.675 × 100 is 267.49999999999997 in binary; printed to 15 significant digits it reads
    // "267.5", std::round makes 268, and 268 / 100 is 2.68.
    const auto printed = std::to_chars(text, text + sizeof text, scaled, std::chars_format::general, 15);
    double decimal = scaled;
    std::from_chars(text, printed.ptr, decimal);
    return std::round(decimal) / p;
}

} // namespace

template <class Leaf>
double Formula::Node::eval(const Leaf &leaf, QStringList *warnings) const
{
    // Children are evaluated on demand, so a branch not used is never evaluated.
    auto arg = [&](size_t i) { return kids[i]->eval(leaf, warnings); };
    switch (kind) {
    case Number:
        return number;
    case Item:
    case Column:
        return leaf(*this);
    case Neg:
        return -arg(0);
    case Add:
        // Add, Sub, Mul and Neg pass a NULL on through NaN arithmetic without checks.
        return arg(0) + arg(1);
    case Sub:
        return arg(0) - arg(1);
    case Mul:
        return arg(0) * arg(1);
    case Div: {
        const double a = arg(0), b = arg(1);
        // The NULL test comes first, so NULL / 0 stays NULL and gives no warning.
        if (std::isnan(a) || std::isnan(b))
            return kNull;
        if (b == 0.0) {
            if (warnings)
                warnings->append(u8("公式第 %1 个字符处除数为零，结果按 0 计").arg(pos));
            return 0.0;
        }
        return a / b;
    }
    case Eq:
    case Ne:
    case Lt:
    case Le:
    case Gt:
    case Ge: {
        const double a = arg(0), b = arg(1);
        if (std::isnan(a) || std::isnan(b))
            return kNull;   // unknown, as in SQL
        const bool eq = same(a, b);
        switch (kind) {
        case Eq: return eq ? 1 : 0;
        case Ne: return eq ? 0 : 1;
        // Values within same() are neither less nor greater, so Lt and Gt need !eq and Le and Ge
        // accept eq.
        case Lt: return a < b && !eq ? 1 : 0;
        case Le: return a < b || eq ? 1 : 0;
        case Gt: return a > b && !eq ? 1 : 0;
        default: return a > b || eq ? 1 : 0;
        }
    }
    case Round:
        return roundTo(arg(0), kids.size() > 1 ? arg(1) : 0.0);
    case Abs:
        return std::abs(arg(0));
    case Min:
    case Max: {
        // NULLs are skipped, as LEAST and GREATEST do; all NULL gives NULL
        double r = kNull;
        for (size_t i = 0; i < kids.size(); ++i) {
            const double v = arg(i);
            if (!std::isnan(v))
                r = std::isnan(r) ? v : kind == Min ? std::min(r, v) : std::max(r, v);
        }
        return r;
    }
    case Iif:
        // only the branch taken is evaluated: its warnings are the only ones
    {
        // a NULL condition is unknown: the else branch, as in SQL
        const double c = arg(0);
        // A condition is true when it is neither 0 nor NULL.
        return c != 0.0 && !std::isnan(c) ? arg(1) : arg(2);
    }
    }
    return 0.0;
}

void Formula::Node::bind(const std::function<int(const QString &)> &slotOf)
{
    // slotOf may give a negative slot; evaluateRow reads such a leaf as NULL.
    if (kind == Item || kind == Column)
        slot = slotOf(name);
    for (const auto &k : kids)
        k->bind(slotOf);
}

namespace {

struct Token {
    enum Type { End, Number, Name, LParen, RParen, Comma, Plus, Minus, Star, Slash, Cmp } type = End;
    QString text;
    // Positions count characters from 1; the end token sits one past the last character.
    int pos = 1;   // 1-based
};

class Parser {
public:
    Parser(const QString &text, const QStringList &items) : m_text(text)
    {
        // An empty list allows all fifty item codes; codes are compared in upper case.
        for (const QString &c : items.isEmpty() ? allItemCodes() : items)
            m_items.insert(c.toUpper());
        // Reads the first token, so m_tok always holds the token not yet consumed.
        advance();
    }

    std::unique_ptr<Formula::Node> parseAll()
    {
        if (m_tok.type == Token::End)
            fail(u8("公式为空"));
        auto n = parseCompare();
        if (m_tok.type != Token::End)
            fail(u8("多余的内容“%1”").arg(m_tok.text));
        return n;
    }

    QStringList items, columns;

private:
    [[noreturn]] void fail(const QString &what) const { throw FormulaError(m_tok.pos, what); }
    [[noreturn]] static void failAt(int pos, const QString &what) { throw FormulaError(pos, what); }

    void advance()
    {
        const int n = int(m_text.size());
        // Whitespace only separates tokens; the position is taken after skipping it.
        while (m_i < n && m_text[m_i].isSpace())
            ++m_i;
        m_tok = Token();
        m_tok.pos = m_i + 1;
        if (m_i >= n)
            return;
        const QChar c = m_text[m_i];
        auto single = [&](Token::Type t) {
            m_tok.type = t;
            m_tok.text = c;
            ++m_i;
        };
        // A number is digits with an optional fraction; ".5" is a number too, but a lone "." is
        // not.
        if (isAsciiDigit(c) || (c == QLatin1Char('.') && m_i + 1 < n && isAsciiDigit(m_text[m_i + 1]))) {
            const int start = m_i;
            while (m_i < n && isAsciiDigit(m_text[m_i]))
                ++m_i;
            if (m_i < n && m_text[m_i] == QLatin1Char('.')) {
                ++m_i;
                while (m_i < n && isAsciiDigit(m_text[m_i]))
                    ++m_i;
            }
            m_tok.type = Token::Number;
            m_tok.text = m_text.mid(start, m_i - start);
            return;
        }
        // Names are ASCII letters, digits and '_' only, starting with a letter or '_'.
        if (isNameStart(c)) {
            const int start = m_i;
            while (m_i < n && isNamePart(m_text[m_i]))
                ++m_i;
            // "E.IsMarried", "P.F01": one name with its table's letter
            if (m_i + 1 < n && m_text[m_i] == QLatin1Char('.') && isNameStart(m_text[m_i + 1])) {
                ++m_i;
                while (m_i < n && isNamePart(m_text[m_i]))
                    ++m_i;
            }
            m_tok.type = Token::Name;
            m_tok.text = m_text.mid(start, m_i - start);
            return;
        }
        switch (c.unicode()) {
        case '(': return single(Token::LParen);
        case ')': return single(Token::RParen);
        case ',': return single(Token::Comma);
        case '+': return single(Token::Plus);
        case '-': return single(Token::Minus);
        case '*': return single(Token::Star);
        case '/': return single(Token::Slash);
        case '=': return single(Token::Cmp);
        case '<':
        case '>':
        case '!': {
            m_tok.type = Token::Cmp;
            m_tok.text = c;
            ++m_i;
            // After '<' or '>', an '=' joins the token; '<' also takes '>' for "<>"; '!' needs
            // '='.
            if (m_i < n && (m_text[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_text[m_i] == QLatin1Char('>')))) {
                m_tok.text += m_text[m_i];
                ++m_i;
            }
            if (m_tok.text == QLatin1String("!"))
                failAt(m_tok.pos, u8("无法识别的字符“!”"));
            return;
        }
        default:
            failAt(m_tok.pos, u8("无法识别的字符“%1”").arg(c));
        }
    }

    static bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
    static bool isNameStart(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_';
    }
    static bool isNamePart(QChar c) { return isNameStart(c) || isAsciiDigit(c); }

    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser)
        {
            if (++p.m_depth > kMaxDepth)
                p.fail(u8("嵌套层次太深（最多 %1 层）").arg(kMaxDepth));
        }
        ~DepthGuard() { --p.m_depth; }
    };

    using NodePtr = std::unique_ptr<Formula::Node>;

    static NodePtr binary(Formula::Node::Kind k, int pos, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Formula::Node>(k, pos);
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }

    // Precedence from low to high: one comparison, + and −, * and /, unary signs, then numbers,
    // names, calls and parentheses.
    NodePtr parseCompare()
    {
        NodePtr left = parseSum();
        if (m_tok.type != Token::Cmp)
            return left;
        static const QHash<QString, Formula::Node::Kind> ops = {
            {QStringLiteral("="), Formula::Node::Eq},  {QStringLiteral("<>"), Formula::Node::Ne},
            {QStringLiteral("!="), Formula::Node::Ne}, {QStringLiteral("<"), Formula::Node::Lt},
            {QStringLiteral("<="), Formula::Node::Le}, {QStringLiteral(">"), Formula::Node::Gt},
            {QStringLiteral(">="), Formula::Node::Ge}};
        const Formula::Node::Kind k = ops.value(m_tok.text);
        const int pos = m_tok.pos;
        advance();
        NodePtr right = parseSum();
        // "a < b < c" is refused instead of being read as a comparison of a comparison.
        if (m_tok.type == Token::Cmp)
            fail(u8("比较不能连写，请用 IIF 或括号"));
        return binary(k, pos, std::move(left), std::move(right));
    }

    NodePtr parseSum()
    {
        NodePtr left = parseTerm();
        // Looping, not recursing, makes "1 - 2 - 3" read as (1 - 2) - 3.
        while (m_tok.type == Token::Plus || m_tok.type == Token::Minus) {
            const auto k = m_tok.type == Token::Plus ? Formula::Node::Add : Formula::Node::Sub;
            const int pos = m_tok.pos;
            advance();
            left = binary(k, pos, std::move(left), parseTerm());
        }
        return left;
    }

    NodePtr parseTerm()
    {
        NodePtr left = parseUnary();
        while (m_tok.type == Token::Star || m_tok.type == Token::Slash) {
            const auto k = m_tok.type == Token::Star ? Formula::Node::Mul : Formula::Node::Div;
            const int pos = m_tok.pos;
            advance();
            left = binary(k, pos, std::move(left), parseUnary());
        }
        return left;
    }

    NodePtr parseUnary()
    {
        // A unary plus adds no node; it only counts towards the nesting depth.
        if (m_tok.type == Token::Plus) {
            DepthGuard guard(*this);
            advance();
            return parseUnary();
        }
        if (m_tok.type == Token::Minus) {
            DepthGuard guard(*this);
            const int pos = m_tok.pos;
            advance();
            auto n = std::make_unique<Formula::Node>(Formula::Node::Neg, pos);
            n->kids.push_back(parseUnary());
            return n;
        }
        return parsePrimary();
    }

    NodePtr parsePrimary()
    {
        const Token t = m_tok;
        switch (t.type) {
        case Token::Number: {
            bool ok = false;
            // QLocale::c() reads '.' as the decimal point whatever the user's locale.
            const double v = QLocale::c().toDouble(t.text, &ok);
            if (!ok || !std::isfinite(v))
                fail(u8("数字“%1”无效").arg(t.text.left(20)));
            advance();
            auto n = std::make_unique<Formula::Node>(Formula::Node::Number, t.pos);
            n->number = v;
            return n;
        }
        case Token::LParen: {
            // The guard counts each open parenthesis and is released when the parse unwinds, on
            // success or on a throw.
            DepthGuard guard(*this);
            advance();
            NodePtr inner = parseCompare();
            expect(Token::RParen, u8("缺少右括号“)”"));
            return inner;
        }
        case Token::Name:
            return parseName(t);
        case Token::End:
            fail(u8("公式不完整"));
        default:
            fail(u8("此处不能是“%1”").arg(t.text));
        }
    }

    void expect(Token::Type type, const QString &what)
    {
        if (m_tok.type != type)
            fail(what);
        advance();
    }

    NodePtr parseName(const Token &t)
    {
        // The name is consumed first, so a '(' after it makes the name a function call.
        advance();
        const QString upper = t.text.toUpper();
        if (m_tok.type == Token::LParen)
            return parseCall(t, upper);
        QString bare = t.text;
        QChar table;
        // The tokenizer only joins a dot followed by a name, so "E.IsMarried" splits into table
        // 'E' and "IsMarried".
        if (t.text.size() > 2 && t.text[1] == QLatin1Char('.')) {
            table = t.text[0].toUpper();
            bare = t.text.mid(2);
        }
        const QString code = bare.toUpper();
        // No table letter or 'P' means a pay item; any other letter skips the item check.
        if (table.isNull() || table == QLatin1Char('P')) {
            if (isItemCode(code) && m_items.contains(code))
                return leaf(Formula::Node::Item, code, t.pos, items);
            // Something that looks like an item, such as "F51" or an item outside the allowed
            // list, gets its own message rather than the generic one.
            if (code.size() >= 2 && code[0] == QLatin1Char('F') && code[1].isDigit())
                failAt(t.pos, u8("未知的工资项目“%1”").arg(bare.left(20)));
        }
        if (table.isNull() || table == QLatin1Char('E')) {
            for (const QString &c : employeeColumns())
                if (c.compare(bare, Qt::CaseInsensitive) == 0)
                    return leaf(Formula::Node::Column, c, t.pos, columns);
        }
        failAt(t.pos, u8("“%1”不是工资项目，也不是可用的员工字段").arg(t.text.left(40)));
    }

    static NodePtr leaf(Formula::Node::Kind k, const QString &name, int pos, QStringList &used)
    {
        // Each name is recorded once, in the order it is first used.
        if (!used.contains(name))
            used.append(name);
        auto n = std::make_unique<Formula::Node>(k, pos);
        n->name = name;
        return n;
    }

    NodePtr parseCall(const Token &t, const QString &upper)
    {
        struct Fn {
            Formula::Node::Kind kind;
            int minArgs, maxArgs;   // maxArgs 0: no limit
        };
        static const QHash<QString, Fn> fns = {{QStringLiteral("ROUND"), {Formula::Node::Round, 1, 2}},
                                               {QStringLiteral("ABS"), {Formula::Node::Abs, 1, 1}},
                                               {QStringLiteral("MIN"), {Formula::Node::Min, 2, 0}},
                                               {QStringLiteral("MAX"), {Formula::Node::Max, 2, 0}},
                                               {QStringLiteral("IIF"), {Formula::Node::Iif, 3, 3}}};
        const auto it = fns.constFind(upper);
        if (it == fns.constEnd())
            failAt(t.pos, u8("未知的函数“%1”").arg(t.text.left(40)));
        DepthGuard guard(*this);
        advance();   // '('
        auto n = std::make_unique<Formula::Node>(it->kind, t.pos);
        if (m_tok.type != Token::RParen) {
            // Arguments are full comparisons, so IIF(F01 > 0, F01, 0) parses as written.
            n->kids.push_back(parseCompare());
            while (m_tok.type == Token::Comma) {
                advance();
                n->kids.push_back(parseCompare());
            }
        }
        const int count = int(n->kids.size());
        // Counts are checked before the closing parenthesis: ROUND() has 0 and fails, needing 1 to
        // 2.
        if (count < it->minArgs || (it->maxArgs > 0 && count > it->maxArgs)) {
            const QString want = it->maxArgs == 0 ? u8("至少 %1 个").arg(it->minArgs)
                                 : it->minArgs == it->maxArgs ? u8("%1 个").arg(it->minArgs)
                                                              : u8("%1 到 %2 个").arg(it->minArgs).arg(it->maxArgs);
            failAt(t.pos, u8("函数 %1 要 %2参数，这里有 %3 个").arg(upper, want).arg(count));
        }
        expect(Token::RParen, u8("函数 %1 缺少右括号“)”").arg(upper));
        return n;
    }

    QString m_text;
    QSet<QString> m_items;
    int m_i = 0;
    int m_depth = 0;
    Token m_tok;
};

} // namespace

Formula::Formula() = default;
Formula::~Formula() = default;
Formula::Formula(Formula &&) noexcept = default;
Formula &Formula::operator=(Formula &&) noexcept = default;

Formula Formula::parse(const QString &text, const QStringList &items)
{
    // The length is checked before any parsing; the error points one past the limit.
    if (text.size() > kMaxLength)
        throw FormulaError(kMaxLength + 1, u8("公式太长（最多 %1 个字符）").arg(kMaxLength));
    Parser p(text, items);
    Formula f;
    f.m_root = p.parseAll();
    f.m_items = p.items;
    f.m_columns = p.columns;
    return f;
}

namespace {

// Leaves read through value by their names; without one they read 0.
auto byName(const std::function<double(const QString &)> &value)
{
    // The lambda keeps a reference to value, so it may be used only while that function is alive,
    // as it is during eval.
    return [&value](const Formula::Node &n) { return value ? value(n.name) : 0.0; };
}

// The NULL rules of a finished evaluation: NULL stays NULL, an overflow is 0.
std::optional<double> nullableResult(double r, QStringList *warnings)
{
    if (std::isnan(r))
        return std::nullopt;
    // An overflow such as 1e300 * 1e300 gives infinity and becomes 0 with a warning.
    if (!std::isfinite(r)) {
        if (warnings)
            warnings->append(u8("公式的结果超出范围，结果按 0 计"));
        return 0.0;
    }
    return r;
}

} // namespace

double Formula::evaluate(const std::function<double(const QString &)> &value, QStringList *warnings) const
{
    // A default-constructed Formula has no tree and evaluates to 0.
    if (!m_root)
        return 0.0;
    const double r = m_root->eval(byName(value), warnings);
    // A NULL result (NaN) is not finite either, so here it also comes out as 0 with the range
    // warning.
    if (!std::isfinite(r)) {
        if (warnings)
            warnings->append(u8("公式的结果超出范围，结果按 0 计"));
        return 0.0;
    }
    return r;
}

std::optional<double> Formula::evaluateNullable(const std::function<double(const QString &name)> &value,
                                                QStringList *warnings) const
{
    // With no tree the result is NULL, not 0 as in evaluate().
    if (!m_root)
        return std::nullopt;
    return nullableResult(m_root->eval(byName(value), warnings), warnings);
}

void Formula::bindSlots(const std::function<int(const QString &name)> &slotOf)
{
    if (m_root)
        m_root->bind(slotOf);
}

std::optional<double> Formula::evaluateRow(const double *row, QStringList *warnings) const
{
    if (!m_root)
        return std::nullopt;
    // Each leaf reads row[slot], so row must hold an entry for every slot bindSlots gave out.
    return nullableResult(m_root->eval([row](const Node &n) { return n.slot < 0 ? kNull : row[n.slot]; }, warnings), warnings);
}

QString explainFormula(const QString &text, const QHash<QString, QString> &itemNames)
{
    QString out;
    out.reserve(text.size());
    const int n = int(text.size());
    auto namePart = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
    };
    for (int i = 0; i < n;) {
        // Anything outside a name run, such as operators, spaces, dots and other characters, is
        // copied as it is.
        if (!namePart(text[i])) {
            out += text[i++];
            continue;
        }
        const int start = i;
        while (i < n && namePart(text[i]))
            ++i;
        const QString word = text.mid(start, i - start);
        const QString code = word.toUpper();
        const auto it = itemNames.constFind(code);
        // Only item codes with a non-empty name are replaced, and the lookup uses the upper-cased
        // code: "f01*2" with F01 named Base gives "Base*2".
        out += isItemCode(code) && it != itemNames.constEnd() && !it->isEmpty() ? *it : word;
    }
    return out;
}

} // namespace qorvan::payroll
