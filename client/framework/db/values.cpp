/*
 * Provides the value rules the client uses to order and display data: type checks, a hand-written
 * ISO date reader, a date key in seconds, a three-way comparison and display text. compareValues
 * picks date ordering if either side is a date, else numeric ordering if either side is a number,
 * else text ordering. Date ordering goes through dateKey, which reads text through
 * parseIsoDateTime. compareValues returns nullopt when the values cannot be ordered.
 */
#include "values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace qorvan::db {

// Bool counts as numeric, so true compares as 1 against a number.
bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isDateLike(const QVariant &v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

namespace {

// Reads n decimal digits starting at from and returns -1 on the first non-digit. The caller must
// ensure the string holds all n characters.
int digitsAt(const QString &s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

template <typename T> int cmp(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

bool parseIsoDateTime(const QString &s, QDate *date, QTime *time)
{
    // read by hand: this runs for every date of every row loaded or filtered
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return false;
    // A non-digit month or day gives -1, which QDate rejects, so isValid catches it.
    const QDate d(digitsAt(s, 0, 4), digitsAt(s, 5, 2), digitsAt(s, 8, 2));
    if (!d.isValid())
        return false;
    QTime t(0, 0);
    if (s.size() > 10) {
        // A time part needs at least the 16 characters of 'YYYY-MM-DD HH:MM'.
        if (s.size() < 16 || (s[10] != QLatin1Char(' ') && s[10] != QLatin1Char('T')))
            return false;
        const int h = digitsAt(s, 11, 2), m = digitsAt(s, 14, 2);
        // Seconds are read only when there are 19 or more characters. A 17- or 18-character text
        // gets seconds 0, and nothing past position 18 is read.
        const int sec = s.size() >= 19 ? digitsAt(s, 17, 2) : 0;
        if (!QTime::isValid(h, m, sec, 0))
            return false;
        t = QTime(h, m, sec);
    }
    *date = d;
    *time = t;
    return true;
}

std::optional<qint64> dateKey(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        // Julian day times 86400 puts dates and date-times on one seconds scale, so a QDate equals
        // a QDateTime at midnight of that day.
        return v.toDate().toJulianDay() * 86400;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // Milliseconds are dropped by the integer division, so date-times within the same second
        // compare equal.
        return dt.date().toJulianDay() * 86400 + dt.time().msecsSinceStartOfDay() / 1000;
    }
    case QMetaType::QString: {
        QDate d;
        QTime t;
        if (!parseIsoDateTime(v.toString().trimmed(), &d, &t))
            return std::nullopt;
        return d.toJulianDay() * 86400 + t.msecsSinceStartOfDay() / 1000;
    }
    default:
        return std::nullopt;
    }
}

std::optional<int> compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    // Both sides must give a date key. A date against a number, or against text that is not a
    // date, cannot be ordered.
    if (isDateLike(a) || isDateLike(b)) {
        const auto da = dateKey(a), db = dateKey(b);
        if (da && db)
            return cmp(*da, *db);
        return std::nullopt;
    }
    const bool na = isNumeric(a), nb = isNumeric(b);
    // A text side is trimmed and parsed as a number. If that parse fails, both values fall back to
    // text order, e.g. 5 against "abc" compares "5" with "abc".
    if (na || nb) {
        bool okA = true, okB = true;
        const double x = na ? a.toDouble() : a.toString().trimmed().toDouble(&okA);
        const double y = nb ? b.toDouble() : b.toString().trimmed().toDouble(&okB);
        if (okA && okB)
            return cmp(x, y);
        return cmp(a.toString(), b.toString());
    }
    const int c = a.toString().compare(b.toString(), Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

QString displayText(const QVariant &v, int decimals)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight shows as its date alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        // Without a decimals count, 'g' with 15 significant digits hides binary noise: 0.1+0.2
        // shows as "0.3", not 0.30000000000000004.
        if (decimals >= 0)
            return QString::number(v.toDouble(), 'f', decimals);
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QStringLiteral("(BLOB)");
    default:
        return v.toString();
    }
}

} // namespace qorvan::db
