/*
 * Turns a failed statement's QSqlError into a DbError a user can read. The driver text and native
 * code are first read, per engine, into a Reading: a cause, and where possible a field and a
 * width. If the engine names no column for a value that is too long, the column is worked out from
 * the statement and its bound values. The field is then given back in the statement's own
 * spelling, and one Chinese text is composed for each cause. Any failure not recognised keeps the
 * driver's text. The details always hold the driver text, followed by the native code when there
 * is one.
 */
#include "drivererror.h"

#include <QRegularExpression>
#include <QSqlError>

namespace qorvan::db {

namespace {

// The causes this file can tell apart; Other means the driver's own text is shown.
enum class Cause { Other, Duplicate, TooLong, NotNull, MissingParent, Referenced, ForeignKey, Locked, TimedOut };

struct Reading {
    Cause cause = Cause::Other;
    QString field;   // as the engine named it
    // The column width named by a too-long error; 0 when the text gives none.
    int width = 0;
};

QString firstMatch(const QString &text, const char *pattern, int group = 1)
{
    // The pattern is compiled on each call. No match, or an empty group, gives an empty string.
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(text);
    return m.hasMatch() ? m.captured(group) : QString();
}

// "UNIQUE constraint failed: TColor.ColorCode, TColor.X" names table.column
QString sqliteColumn(const QString &text)
{
    // Worked example: the text after the first ':' is " TColor.ColorCode, TColor.X"; its first
    // comma-part is "TColor.ColorCode", and the last dot-part of that is "ColorCode". A text
    // without a ':', such as the "is not unique" form, gives an empty field.
    QString c = text.section(QLatin1Char(':'), 1).section(QLatin1Char(','), 0, 0).trimmed();
    return c.section(QLatin1Char('.'), -1);
}

QString verb(const QString &sql)
{
    // The first space-separated word, upper-cased: "  insert into T…" gives "INSERT".
    return sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
}

Reading readSQLite(const QString &text, const QString &code, const QString &sql)
{
    Reading r;
    if (text.startsWith(QLatin1String("UNIQUE constraint failed")) || text.contains(QLatin1String("is not unique"))) {
        r.cause = Cause::Duplicate;
        r.field = sqliteColumn(text);
    } else if (text.startsWith(QLatin1String("NOT NULL constraint failed"))) {
        r.cause = Cause::NotNull;
        r.field = sqliteColumn(text);
    } else if (text.startsWith(QLatin1String("FOREIGN KEY constraint failed"))) {
        // SQLite does not say which side failed; the statement does
        const QString v = verb(sql);
        // An INSERT can only fail for a missing parent, and a DELETE only because a child still
        // refers to the row. Any other statement, such as an UPDATE, could be either, so it gets
        // the general ForeignKey cause.
        r.cause = v == QLatin1String("INSERT") ? Cause::MissingParent
                  : v == QLatin1String("DELETE") ? Cause::Referenced : Cause::ForeignKey;
    } else if (text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database table is locked"))
               || code == QLatin1String("5") || code == QLatin1String("6")) {
        r.cause = Cause::Locked;
    }
    return r;
}

Reading readPostgreSQL(const QString &text, const QString &code)
{
    Reading r;
    if (code == QLatin1String("23505")) {
        r.cause = Cause::Duplicate;
        // From "Key (colorcode)=(X) already exists" this takes "colorcode". For a key made of
        // several columns, only the first one is kept.
        r.field = firstMatch(text, R"(Key \(([^)]*)\)=)").section(QLatin1Char(','), 0, 0).trimmed();
    } else if (code == QLatin1String("22001")) {
        r.cause = Cause::TooLong;
        // Worked example: "value too long for type character varying(20)" gives a width of 20.
        // This branch never sets a field, so the field is found later from the statement.
        r.width = firstMatch(text, R"(character(?: varying)?\((\d+)\))").toInt();
    } else if (code == QLatin1String("23502")) {
        r.cause = Cause::NotNull;
        r.field = firstMatch(text, R"(column \"([^\"]+)\")");
    } else if (code == QLatin1String("23503")) {
        r.field = firstMatch(text, R"(Key \(([^)]*)\)=)").section(QLatin1Char(','), 0, 0).trimmed();
        // The wording of the text tells which side of the foreign key failed; without either
        // phrase the cause stays the general ForeignKey.
        r.cause = text.contains(QLatin1String("still referenced")) ? Cause::Referenced
                  : text.contains(QLatin1String("not present")) ? Cause::MissingParent : Cause::ForeignKey;
    } else if (code == QLatin1String("57014")) {
        r.cause = Cause::TimedOut;   // cancelled, here by the statement time-out
    } else if (code == QLatin1String("55P03") || code == QLatin1String("40P01")) {
        r.cause = Cause::Locked;
    }
    return r;
}

// The spelling the statement uses ("ColorCode", not "colorcode").
QString spelledAsInStatement(const QString &field, const QString &sql)
{
    if (field.isEmpty())
        return field;
    // The name is escaped and matched as a whole word, ignoring case: "colorcode" in "UPDATE
    // TColor SET ColorCode = ?" gives "ColorCode". When it is not found, the field comes back as
    // given.
    const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(field)),
                                  QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = word.match(sql);
    return m.hasMatch() ? m.captured(0) : field;
}

// The column a value too long was bound to: the first bound text longer than
// the width, and the column its mark belongs to ("col = ?" or the column
// list of an INSERT).
QString columnOfLongValue(const QString &sql, const QVariantList &binds, int width)
{
    int index = -1;
    for (int i = 0; i < binds.size(); ++i)
        if (binds[i].typeId() == QMetaType::QString && binds[i].toString().size() > width) {
            index = i;
            break;
        }
    // With no width known, or no bound text longer than it, no column can be told.
    if (index < 0 || width <= 0)
        return {};
    const QRegularExpression insert(QStringLiteral(R"(^\s*INSERT\s+INTO\s+\w+\s*\(([^)]*)\)\s*VALUES\s*\(([^)]*)\))"),
                                    QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch()) {
        // Both lists are split on commas and matched up by position. Marks are counted only among
        // the '?' values. Example: for "INSERT INTO T (A, B, C) VALUES (?, 0, ?)" with the
        // too-long value bound second (index 1), the second '?' sits at position 2, so the column
        // is "C".
        const QStringList columns = m.captured(1).split(QLatin1Char(','));
        const QStringList values = m.captured(2).split(QLatin1Char(','));
        int mark = 0;
        for (int i = 0; i < values.size() && i < columns.size(); ++i)
            if (values[i].trimmed() == QLatin1String("?") && mark++ == index)
                return columns[i].trimmed();
        return {};
    }
    int mark = -1;
    for (qsizetype pos = sql.indexOf(QLatin1Char('?')); pos >= 0; pos = sql.indexOf(QLatin1Char('?'), pos + 1)) {
        if (++mark != index)
            continue;
        // For the index-th '?', this takes the word just before a comparison operator that ends
        // the preceding text: "UPDATE T SET Name = ? WHERE Id = ?" gives "Name" for index 0. A
        // mark that no operator precedes, such as a function argument, gives an empty string.
        return firstMatch(sql.left(pos), R"((\w+)\s*(?:=|<>|<=|>=|<|>)\s*$)");
    }
    return {};
}

QString quoted(const QString &field)
{
    // These curly quotes are the marks DbError::field refers to, and driverError looks for them in
    // the final text.
    return QStringLiteral("“") + field + QStringLiteral("”");
}

} // namespace

DbError driverError(const QSqlError &error, Engine engine, const QString &sql, const QVariantList &binds)
{
    // The engine's own text is preferred over Qt's composed text; if both are blank, a generic
    // "unknown error" text is used.
    QString driverText = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    driverText = driverText.trimmed();
    if (driverText.isEmpty())
        driverText = QStringLiteral("未知的数据库错误");
    const QString code = error.nativeErrorCode();
    const QString details = code.isEmpty() ? driverText : driverText + QStringLiteral(" [") + code + QLatin1Char(']');

    Reading r = engine == Engine::SQLite ? readSQLite(driverText, code, sql) : readPostgreSQL(driverText, code);
    // Only a too-long error without a named field reaches the statement scan; every other cause
    // keeps whatever the engine named.
    if (r.cause == Cause::TooLong && r.field.isEmpty())
        r.field = columnOfLongValue(sql, binds, r.width);
    const QString spelled = spelledAsInStatement(r.field, sql);
    const QString field = quoted(spelled);
    QString text;
    switch (r.cause) {
    case Cause::Duplicate:
        text = r.field.isEmpty() ? QStringLiteral("数据重复：相同的编号已经存在。")
                                 : field + QStringLiteral("的值已经存在，不能重复。");
        break;
    case Cause::TooLong:
        text = (r.field.isEmpty() ? QStringLiteral("输入的内容") : field + QStringLiteral("的内容"))
               + (r.width > 0 ? QStringLiteral("超过 %1 个字符。").arg(r.width) : QStringLiteral("太长。"));
        break;
    case Cause::NotNull:
        text = (r.field.isEmpty() ? QStringLiteral("必填的内容") : field) + QStringLiteral("不能为空。");
        break;
    case Cause::MissingParent:
        text = (r.field.isEmpty() ? QStringLiteral("引用的资料") : field + QStringLiteral("引用的资料"))
               + QStringLiteral("不存在。");
        break;
    case Cause::Referenced:
        text = QStringLiteral("该记录已被其他资料引用，不能删除或修改。");
        break;
    case Cause::ForeignKey:
        text = QStringLiteral("数据与关联的资料不符：引用的资料不存在，或该记录正被其他资料引用。");
        break;
    case Cause::Locked:
        text = QStringLiteral("数据正被其他用户使用，请稍后再试。");
        break;
    case Cause::TimedOut:
        text = QStringLiteral("数据库语句执行超时，已被取消。");
        break;
    case Cause::Other:
        // an uncommon failure keeps the driver's words as its text
        return DbError(driverText, details);
    }
    // The field is handed on only when the text actually contains it in quotes. Causes whose text
    // names no column (referenced, foreign key, locked, timed out) give an empty field, as does
    // any cause where no field was found.
    return DbError(text, details, text.contains(field) ? spelled : QString());
}

} // namespace qorvan::db
