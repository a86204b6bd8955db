/*
 * Runs SQL through Qt's SQL layer and evens out how values travel to and from the two engines.
 * exec first releases any earlier statement, then prepares its own statement or borrows a cached
 * one, binds values converted by toBindValue, and lets describe record a Kind per column. value
 * reads through that Kind, parsing date text stored by SQLite and widening whole numbers in
 * numeric columns to double. close, also run by the destructor, hands a borrowed statement back.
 */
#include "query.h"
#include "drivererror.h"
#include "values.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <sqlite3.h>

namespace qorvan::db {

QVariant toBindValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        // A null date binds as a null text value, so its parameter has the same type as a set
        // date.
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return v.isNull() ? QVariant(QMetaType::fromType<QString>())
                          : QVariant(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    case QMetaType::Bool:
        return QVariant(v.toBool() ? 1 : 0);
    default:
        return v;
    }
}

QVariant parseStoredDate(const QVariant &v, QMetaType::Type wanted)
{
    if (v.isNull() || v.typeId() != QMetaType::QString)
        return v;
    const QString s = v.toString();
    if (s.isEmpty())
        return QVariant(QMetaType(wanted));
    // "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", also the 'T' form older writers left
    QDate d;
    QTime t;
    // Only the first 19 characters, the length of 'YYYY-MM-DD HH:MM:SS', are parsed, so anything
    // after them is dropped. Text that does not parse comes back unchanged.
    if (!parseIsoDateTime(s.size() > 19 ? s.left(19) : s, &d, &t))
        return v;
    if (wanted == QMetaType::QDate)
        return d;
    return QDateTime(d, t);
}

Query::Query(Database &db) : m_db(db), m_own(db.sql()), m_q(&m_own)
{
    m_own.setForwardOnly(true);
    m_own.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

Query::~Query()
{
    close();
}

void Query::close()
{
    m_q->finish();
    m_kinds.clear();
    if (m_cached) {
        // A borrowed statement goes back to the database, and m_q returns to m_own for the next
        // exec.
        m_db.releaseStatement(m_q);
        m_cached = false;
        m_q = &m_own;
    }
}

void Query::exec(const QString &sql, const QVariantList &binds)
{
    close();
    bool ok;
    if (binds.isEmpty()) {
        ok = m_q->exec(sql);
    } else {
        // A cached statement is executed without prepare, so acquireStatement must return it ready
        // for this SQL. Otherwise the query's own statement is prepared.
        if (QSqlQuery *cached = m_db.acquireStatement(sql)) {
            m_q = cached;
            m_cached = true;
            ok = true;
        } else {
            ok = m_q->prepare(sql);
        }
        if (ok) {
            for (int i = 0; i < binds.size(); ++i)
                m_q->bindValue(i, toBindValue(binds[i]));
            ok = m_q->exec();
        }
    }
    if (!ok) {
        throw driverError(m_q->lastError(), m_db.engine(), sql, binds);
    }
    describe();
}

void Query::describe()
{
    m_record = m_q->record();
    const int n = m_record.count();
    m_kinds.resize(size_t(n));
    sqlite3_stmt *stmt = nullptr;
    if (m_db.dialect().isSQLite()) {
        const QVariant h = m_q->result()->handle();
        // The raw sqlite3_stmt is used only when the driver's handle names that type, so that
        // declared column types can be read.
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
    }
    for (int i = 0; i < n; ++i) {
        Kind k{QMetaType::Type(m_record.field(i).metaType().id()), false};
        if (stmt) {
            const char *decl = sqlite3_column_decltype(stmt, i);
            if (decl) {
                const QByteArray t = QByteArray(decl).toLower();
                // Order matters: 'datetime' is tested before the exact 'date', and the numeric
                // names before 'int'. For example, NUMERIC(12,2) becomes Double, INTEGER becomes
                // LongLong and VARCHAR(50) becomes QString.
                if (t.contains("datetime") || t.contains("timestamp"))
                    k = {QMetaType::QDateTime, true};
                else if (t == "date")
                    k = {QMetaType::QDate, true};
                else if (t.startsWith("numeric") || t.startsWith("decimal") || t.contains("real")
                         || t.contains("double") || t.contains("float"))
                    k.type = QMetaType::Double;
                else if (t.contains("int"))
                    k.type = QMetaType::LongLong;
                else if (t.contains("blob"))
                    k.type = QMetaType::QByteArray;
                else
                    k.type = QMetaType::QString;
            }
        }
        // Columns with no declared type, such as expressions, keep the driver's type, falling back
        // to text.
        if (k.type == QMetaType::UnknownType)
            k.type = QMetaType::QString;
        m_kinds[size_t(i)] = k;
    }
}

QString Query::columnName(int i) const
{
    return m_record.fieldName(i);
}

int Query::columnIndex(const QString &name) const
{
    return m_record.indexOf(name);
}

QVariant Query::value(int i) const
{
    // No bounds check: i must lie below columnCount of the last exec.
    const Kind &k = m_kinds[size_t(i)];
    QVariant v = m_q->value(i);
    if (k.fromText)
        return parseStoredDate(v, k.type);
    // SQLite hands back whole numbers stored in NUMERIC columns as integers
    if (k.type == QMetaType::Double && !v.isNull() && v.typeId() != QMetaType::Double)
        return v.toDouble();
    return v;
}

QVariant Query::value(const QString &name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(name));
    return value(i);
}

} // namespace qorvan::db
