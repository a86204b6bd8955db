/*
 * Finds the versioned SQL scripts under a resource root, compares the version each area reaches
 * with what TSysSchema records, and applies the missing scripts. upgrade runs each newer script in
 * its own transaction together with its version update. loadDemo runs demo scripts in one
 * transaction and records them in the Demo column. splitStatements cuts an expanded script into
 * single statements for Database::exec.
 */
#include "schema.h"
#include "query.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace qorvan::db::schema {

namespace {

QList<SchemaScript> scriptsUnder(const QString &root)
{
    QList<SchemaScript> list;
    static const QRegularExpression areaRe(QStringLiteral("^\\d+-(\\w+)$"));
    static const QRegularExpression fileRe(QStringLiteral("^(\\d+)_.*\\.sql$"));
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'));
        if (parts.size() != 2)
            continue;
        const auto am = areaRe.match(parts[0]);
        const auto fm = fileRe.match(parts[1]);
        if (!am.hasMatch() || !fm.hasMatch())
            continue;
        // Example: '010-core/0003_users.sql' gives area 'core' and version 3.
        list.append({am.captured(1), fm.captured(1).toInt(), path});
    }
    // Plain string order, so numeric prefixes sort correctly only when they have the same number
    // of digits.
    std::sort(list.begin(), list.end(), [](const SchemaScript &a, const SchemaScript &b) {
        return a.path < b.path;   // "<order>-<area>/<NNNN>_" sorts in applying order
    });
    return list;
}

QString readScript(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取脚本 %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

void ensureVersionTable(Database &db)
{
    // Demo defaults to 0, so an upgraded area with no demo rows counts as having none.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS TSysSchema ("
                           " Area VARCHAR(50) NOT NULL PRIMARY KEY,"
                           " Version INTEGER NOT NULL,"
                           " Demo SMALLINT NOT NULL DEFAULT 0)"));
}

void runScript(Database &db, const QString &path)
{
    for (const QString &stmt : splitStatements(db.dialect().expandScript(readScript(path))))
        db.exec(stmt);
}

} // namespace

QList<SchemaScript> scripts()
{
    return scriptsUnder(QStringLiteral(":/schema"));
}

QMap<QString, int> programVersions()
{
    QMap<QString, int> v;
    for (const SchemaScript &s : scripts())
        v[s.area] = std::max(v.value(s.area), s.version);
    return v;
}

QMap<QString, int> databaseVersions(Database &db)
{
    QMap<QString, int> v;
    // A missing TSysSchema gives an empty map, which check reports as Empty.
    if (!db.hasTable(QStringLiteral("TSysSchema")))
        return v;
    Query q(db);
    q.exec(QStringLiteral("SELECT Area, Version FROM TSysSchema"));
    while (q.next())
        v.insert(q.value(0).toString(), q.value(1).toInt());
    return v;
}

Status check(Database &db, QString *detail)
{
    const auto have = databaseVersions(db);
    if (have.isEmpty())
        return Status::Empty;
    const auto want = programVersions();
    // Newer is looked for first, so a database ahead in one area and behind in another reports
    // Newer. An area unknown to the program counts as version 0 on the program's side.
    for (auto it = have.begin(); it != have.end(); ++it) {
        if (it.value() > want.value(it.key(), 0)) {
            if (detail)
                *detail = QStringLiteral("%1 %2 > %3").arg(it.key()).arg(it.value()).arg(want.value(it.key(), 0));
            return Status::Newer;
        }
    }
    for (auto it = want.begin(); it != want.end(); ++it) {
        if (have.value(it.key(), 0) < it.value()) {
            if (detail)
                *detail = QStringLiteral("%1 %2 < %3").arg(it.key()).arg(have.value(it.key(), 0)).arg(it.value());
            return Status::Older;
        }
    }
    return Status::Current;
}

void upgrade(Database &db, const std::function<void(const QString &)> &progress)
{
    // The table is created before check, so a fresh database passes as Empty and every script
    // runs.
    ensureVersionTable(db);
    QString detail;
    if (check(db, &detail) == Status::Newer)
        throw DbError(QStringLiteral("数据库的版本比本程序新（%1），请先升级程序。").arg(detail));
    for (const SchemaScript &s : scripts()) {
        Transaction t(db);
        // read again inside the transaction: another upgrader may have been first
        const int have = db.scalar(QStringLiteral("SELECT Version FROM TSysSchema WHERE Area = ?"), {s.area}).toInt();
        if (s.version <= have)
            continue;
        if (progress)
            progress(s.path.mid(9));
        runScript(db, s.path);
        // On an area's first script the UPDATE touches no row, so the row is inserted. Script and
        // version commit together, so a failed script leaves its area at the previous version.
        if (db.exec(QStringLiteral("UPDATE TSysSchema SET Version = ? WHERE Area = ?"), {s.version, s.area}) == 0)
            db.exec(QStringLiteral("INSERT INTO TSysSchema (Area, Version) VALUES (?, ?)"), {s.area, s.version});
        t.commit();
        db.forgetSchema();
    }
}

void loadDemo(Database &db, const std::function<void(const QString &)> &progress)
{
    // Needs TSysSchema, so upgrade must run first. All demo scripts share one transaction, so a
    // failure loads none of them.
    const QList<SchemaScript> demo = scriptsUnder(QStringLiteral(":/demo"));
    Transaction t(db);
    for (const SchemaScript &s : demo) {
        const QVariant done = db.scalar(QStringLiteral("SELECT Demo FROM TSysSchema WHERE Area = ?"), {s.area});
        if (done.toInt() >= s.version)
            continue;
        if (progress)
            progress(s.path.mid(7));
        runScript(db, s.path);
        db.exec(QStringLiteral("UPDATE TSysSchema SET Demo = ? WHERE Area = ?"), {s.version, s.area});
    }
    t.commit();
}

QStringList splitStatements(const QString &script)
{
    QStringList out;
    QString cur;
    int depth = 0;          // BEGIN … END nesting of trigger bodies
    const int n = script.size();
    // True only where w stands as a whole word, ignoring case: 'BEGINS' or 'ENDING' do not match.
    auto wordAt = [&](int i, QLatin1String w) {
        if (i + w.size() > n || QStringView(script).mid(i, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const bool before = i == 0 || !(script[i - 1].isLetterOrNumber() || script[i - 1] == QLatin1Char('_'));
        const int e = i + int(w.size());
        const bool after = e >= n || !(script[e].isLetterOrNumber() || script[e] == QLatin1Char('_'));
        return before && after;
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = script[i];
        // A '--' comment is dropped up to its newline, which the loop's increment then steps past.
        // One newline takes the comment's place.
        if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        // Quoted text is copied unchanged up to the matching quote, so a ';' or keyword inside it
        // is ignored. A doubled quote simply closes and reopens.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            cur += c;
            for (++i; i < n; ++i) {
                cur += script[i];
                if (script[i] == c)
                    break;
            }
            continue;
        }
        // BEGIN nests only after other text in the statement, so a standalone 'BEGIN;' still ends
        // at its ';'.
        if (wordAt(i, QLatin1String("BEGIN")) && !cur.trimmed().isEmpty())
            ++depth;
        else if (depth > 0 && wordAt(i, QLatin1String("CASE")))
            ++depth;   // CASE … END inside a body closes itself
        else if (depth > 0 && wordAt(i, QLatin1String("END")))
            --depth;
        // Example: 'CREATE TRIGGER t … BEGIN UPDATE a SET x = 1; END; SELECT 1' keeps the inner
        // ';' at depth 1 and splits after END, giving two statements.
        if (c == QLatin1Char(';') && depth == 0) {
            if (!cur.trimmed().isEmpty())
                out.append(cur.trimmed());
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out.append(cur.trimmed());
    return out;
}

} // namespace qorvan::db::schema
