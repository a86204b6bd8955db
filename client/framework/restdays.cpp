/*
 * Keeps the weekly rest days in TSysParam as a string of weekday digits and converts between that
 * text and a set of ints from 1 to 7.
 */
#include "restdays.h"

#include <algorithm>

namespace qorvan {

namespace {
const QString kType = QStringLiteral("PR");
const QString kName = QStringLiteral("RestDays");
} // namespace

QSet<int> DefaultRestDays()
{
    return {6, 7};
}

QSet<int> ParseRestDays(const QString &text)
{
    QSet<int> days;
    // Digits 1 to 7 are kept and commas and spaces skipped; a repeated digit counts once, so "6,6
    // 7" gives {6, 7}; any other character, 0 and 8 included, throws.
    for (const QChar c : text) {
        if (c >= QLatin1Char('1') && c <= QLatin1Char('7'))
            days.insert(c.digitValue());
        else if (c != QLatin1Char(',') && c != QLatin1Char(' '))
            throw db::DbError(QStringLiteral("休息日参数无效：") + text);
    }
    return days;
}

QString RestDaysText(const QSet<int> &days)
{
    // Sorting makes the same set always give the same text: {7, 6} becomes "67"; values outside 1
    // to 7 are dropped.
    QList<int> sorted(days.cbegin(), days.cend());
    std::sort(sorted.begin(), sorted.end());
    // empty but not null: a null text binds as NULL, which reads back as "no value"
    QString text = QStringLiteral("");
    for (int d : sorted)
        if (d >= 1 && d <= 7)
            text += QString::number(d);
    return text;
}

QSet<int> ReadRestDays(db::Database &db)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT ParamValue FROM TSysParam WHERE ParamType = ? AND ParamName = ?"),
                                 {kType, kName});
    // no value: the usual week; an empty text is the company's choice of none
    return v.isNull() ? DefaultRestDays() : ParseRestDays(v.toString());
}

void WriteRestDays(db::Database &db, const QSet<int> &days)
{
    const QString text = RestDaysText(days);
    db::Transaction t(db);
    // Updates the existing row first; only when the update reports zero rows is one inserted, with
    // a description and order 1, and both run in one transaction committed at the end.
    if (db.exec(QStringLiteral("UPDATE TSysParam SET ParamValue = ? WHERE ParamType = ? AND ParamName = ?"),
                {text, kType, kName})
        == 0)
        db.exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamDesc, ParamValue, ParamOrder)"
                               " VALUES (?, ?, ?, ?, 1)"),
                {kType, kName, QStringLiteral("休息日"), text});
    t.commit();
}

} // namespace qorvan
