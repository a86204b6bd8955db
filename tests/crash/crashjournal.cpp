/*
 * Records numbered saves in an append-only journal file and reads it back, and measures one
 * payroll month in the database. Journal opens its file once for appending. intent and committed
 * each build a line "I|C number kind key values…", and append writes that line in one call and
 * fsyncs it. read parses any journal file by path, drops the unterminated tail, and nextNumber
 * uses it to find the number after the highest one used.
 */
#include "crashjournal.h"

#include <QFile>
#include <fcntl.h>
#include <unistd.h>

namespace qorvan::crash {

PayrollState payrollState(db::Database &db)
{
    // All three queries look only at rows whose YearMonth is kPayrollMonth.
    PayrollState s;
    s.rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPrPayroll WHERE YearMonth = ?"), {kPayrollMonth}).toInt();
    // COALESCE makes a month with no rows sum to 0 rather than NULL; qRound64 absorbs binary
    // error, so a sum of 12.34 gives 1234 cents even if the product is 1233.9999.
    s.netCents = qRound64(db.scalar(QStringLiteral("SELECT COALESCE(SUM(F10), 0) FROM TPrPayroll WHERE YearMonth = ?"), {kPayrollMonth})
                              .toDouble() * 100);
    // Rows with F06 = 999 are the ones the header calls stale.
    s.stale = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPrPayroll WHERE YearMonth = ? AND F06 = 999"), {kPayrollMonth}).toInt();
    return s;
}

Journal::Journal(const QString &path) : m_path(path)
{
    // O_APPEND sends every write to the current end of the file, O_CREAT makes a missing journal
    // with owner-only access, and O_CLOEXEC keeps the descriptor out of child processes.
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        throw db::DbError(QStringLiteral("cannot open the journal ") + path);
}

Journal::~Journal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int Journal::nextNumber() const
{
    int next = 0;
    for (const Entry &e : read(m_path))
        next = std::max(next, e.number + 1);
    return next;
}

void Journal::intent(int n, const QString &kind, const QString &key, const QList<qint64> &values)
{
    // Kind and key must not contain spaces or newlines, because read splits on them. Example:
    // intent(3, "bill", "MB3", {5}) appends "I 3 bill MB3 5".
    QStringList parts{QStringLiteral("I"), QString::number(n), kind, key};
    for (qint64 v : values)
        parts << QString::number(v);
    append(parts.join(QLatin1Char(' ')));
}

void Journal::committed(int n, const QString &kind, const QString &key, const QList<qint64> &values)
{
    QStringList parts{QStringLiteral("C"), QString::number(n), kind, key};
    for (qint64 v : values)
        parts << QString::number(v);
    append(parts.join(QLatin1Char(' ')));
}

void Journal::append(const QString &line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // one write of a whole line: a kill leaves it whole or missing, never torn
    if (::write(m_fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(m_fd) != 0)
        throw db::DbError(QStringLiteral("cannot write the journal ") + m_path);
}

QList<Entry> Journal::read(const QString &path)
{
    QList<Entry> out;
    QFile f(path);
    // A journal that does not exist reads as no entries.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QByteArray all = f.readAll();
    // A file ending in '\n' leaves an empty last element, which the loop skips like a torn line.
    const QList<QByteArray> lines = all.split('\n');
    // the part after the last newline is a line the kill cut short
    for (int i = 0; i + 1 < lines.size(); ++i) {
        const QStringList p = QString::fromUtf8(lines[i]).split(QLatin1Char(' '));
        // Lines with fewer than the four fixed fields are dropped, and any first field other than
        // "C" reads as an intent.
        if (p.size() < 4)
            continue;
        Entry e;
        e.committed = p[0] == QLatin1String("C");
        e.number = p[1].toInt();
        e.kind = p[2];
        e.key = p[3];
        for (int k = 4; k < p.size(); ++k)
            e.values << p[k].toLongLong();
        out << e;
    }
    return out;
}

} // namespace qorvan::crash
