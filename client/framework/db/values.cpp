#include "values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace qorvan::db {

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

QDateTime asDateTime(const QVariant &v, bool *ok)
{
    *ok = true;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString().trimmed();
    const QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    if (!d.isValid() || (s.size() != 10 && s.size() < 16)) {
        *ok = false;
        return {};
    }
    QTime t(0, 0);
    if (s.size() >= 16) {
        t = QTime::fromString(s.mid(11, s.size() >= 19 ? 8 : 5), Qt::ISODate);
        if (!t.isValid()) {
            *ok = false;
            return {};
        }
    }
    return QDateTime(d, t);
}

template <typename T> int cmp(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

std::optional<int> compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return std::nullopt;
    if (isDateLike(a) || isDateLike(b)) {
        bool okA, okB;
        const QDateTime da = asDateTime(a, &okA), db = asDateTime(b, &okB);
        if (okA && okB)
            return cmp(da, db);
        return std::nullopt;
    }
    const bool na = isNumeric(a), nb = isNumeric(b);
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
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float:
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
