/*
 * Parses a typed list of codes into separate codes, refusing stray or unclosed quotes, joins codes
 * back into quoted form, and builds an IN condition with one bound parameter per code. A list made
 * by JoinCodeList splits back into the same codes.
 */
#include "codelist.h"
#include "db/error.h"

namespace qorvan {

namespace {
bool isSeparator(QChar c)
{
    return c == u',' || c == u'，' || c == u';' || c == u'；';
}
db::DbError badList(const QString &text)
{
    return db::DbError(QStringLiteral("“") + text + QStringLiteral("”不是有效的编号列表，编号之间用逗号分隔。"));
}
}

QStringList SplitCodeList(const QString &text)
{
    QStringList out;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        // Leading spaces and separators are skipped, so A,,B gives A and B with no empty code
        // between.
        while (i < n && (text[i].isSpace() || isSeparator(text[i])))
            ++i;
        if (i >= n)
            break;
        QString code;
        if (text[i] == u'\'') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'\'') {
                    // Two quotes in a row inside a quoted code stand for one quote: 'a''b' gives
                    // a'b.
                    if (i + 1 < n && text[i + 1] == u'\'') {
                        code += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                code += text[i++];
            }
            if (!closed)
                throw badList(text);
            while (i < n && text[i].isSpace())
                ++i;
            // After the closing quote only spaces may come before the next separator, so 'A'B is
            // refused.
            if (i < n && !isSeparator(text[i]))
                throw badList(text);
        } else {
            while (i < n && !isSeparator(text[i])) {
                if (text[i] == u'\'' || text[i] == u'"')
                    throw badList(text);
                code += text[i++];
            }
            // An unquoted code loses the spaces around it; spaces inside it stay.
            code = code.trimmed();
        }
        out << code;
    }
    return out;
}

QString JoinCodeList(const QStringList &codes)
{
    QStringList quoted;
    for (QString c : codes)
        quoted << QLatin1Char('\'') + c.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

Where InCodeList(const QString &column, const QString &text)
{
    // Blank text means no filter, whereas InList turns an empty list into a condition that matches
    // nothing.
    if (text.trimmed().isEmpty())
        return {};
    return InList(column, SplitCodeList(text));
}

} // namespace qorvan
