#pragma once
#include <QVariant>
#include <optional>

namespace qorvan::db {

// One ordering of values for the client filter, locate and sorting:
// NULL compares with nothing; numbers by value; a date against a text reads
// the text as 'YYYY-MM-DD'; texts by code point (letter case counts).
std::optional<int> compareValues(const QVariant &a, const QVariant &b);
bool isNumeric(const QVariant &v);
bool isDateLike(const QVariant &v);
// A date or date-time as seconds on one scale; a text is read as
// 'YYYY-MM-DD[ HH:MM[:SS]]'. nullopt for anything else.
std::optional<qint64> dateKey(const QVariant &v);

// Reads 'YYYY-MM-DD', optionally followed by ' HH:MM[:SS]' (or 'T' for the
// blank); the time is 00:00 when absent. False for anything else.
bool parseIsoDateTime(const QString &s, QDate *date, QTime *time);

// Text as a text column stores it: '' for nothing, never NULL (a null
// QString binds as NULL).
inline QVariant storedText(const QString &s)
{
    return s.isNull() ? QString::fromLatin1("") : s;
}

// Display text of a value in grids, exports and filter LIKE matching.
QString displayText(const QVariant &v, int decimals = -1);

} // namespace qorvan::db
