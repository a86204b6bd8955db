/*
 * Reads and writes the key=value connection file. readFile checks the file; parseBytes turns UTF-8
 * or BOM-marked UTF-16 bytes into text; parse splits each line with splitPairs, keeps the
 * provider, data source, catalog, user and password, and checks what the chosen engine needs.
 * toText goes the other way, quoting values through quoteValue so that splitPairs reads them back
 * unchanged, and writeFile replaces the file atomically with owner-only permissions. host and port
 * split a PostgreSQL data source at its last colon.
 */
#include "connectioninfo.h"
#include "error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace qorvan::db {

QString ConnectionInfo::host() const
{
    // The last colon is the split point, so "dbhost:5433" gives "dbhost"; with no colon the whole
    // text is the host.
    const int colon = dataSource.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? dataSource : dataSource.left(colon);
}

int ConnectionInfo::port() const
{
    const int colon = dataSource.lastIndexOf(QLatin1Char(':'));
    // With no colon the PostgreSQL default port is used.
    if (colon < 0)
        return 5432;
    // "host:abc" is a typing error, not a wish for the default port
    const QString text = dataSource.mid(colon + 1).trimmed();
    bool ok = false;
    const int p = text.toInt(&ok);
    // "dbhost:" gives empty text, so toInt fails and this throws; "dbhost:70000" parses but is out
    // of range and throws too.
    if (!ok || p < 1 || p > 65535)
        throw DbError(QStringLiteral("数据库服务器地址“%1”中的端口“%2”无效（应为 1 到 65535 的数字）。").arg(dataSource, text));
    return p;
}

namespace {

// Splits "a=1;b=\"x;y\";" into pairs; a value may be double-quoted to hold ';'.
QList<QPair<QString, QString>> splitPairs(const QString &line, int lineNo)
{
    QList<QPair<QString, QString>> pairs;
    int i = 0;
    const int n = line.size();
    // Each round skips ';' and blanks, reads a key up to '=', then reads either a quoted value or
    // the text up to the next ';'.
    while (i < n) {
        while (i < n && (line[i] == QLatin1Char(';') || line[i].isSpace()))
            ++i;
        if (i >= n)
            break;
        const int eq = line.indexOf(QLatin1Char('='), i);
        const int semi = line.indexOf(QLatin1Char(';'), i);
        // A ';' before the '=' means a key without a value: in "a;b=1", eq is 3 and semi is 1, so
        // this is reported as a missing '='.
        if (eq < 0 || (semi >= 0 && semi < eq))
            throw DbError(QStringLiteral("Connection.udl 第 %1 行格式错误：缺少“=”。").arg(lineNo));
        const QString key = line.mid(i, eq - i).trimmed();
        if (key.isEmpty())
            throw DbError(QStringLiteral("Connection.udl 第 %1 行格式错误：缺少名称。").arg(lineNo));
        i = eq + 1;
        // Spaces after '=' are skipped, so "Password= \"x;y\"" still counts as a quoted value.
        while (i < n && line[i] == QLatin1Char(' '))
            ++i;
        QString value;
        if (i < n && line[i] == QLatin1Char('"')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    // Inside quotes a doubled quote stands for one quote character, matching what
                    // quoteValue writes.
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                value += line[i++];
            }
            if (!closed)
                throw DbError(QStringLiteral("Connection.udl 第 %1 行格式错误：引号没有结束。").arg(lineNo));
        } else {
            // eq < semi holds here, so the unquoted value runs from after '=' to the next ';' or
            // to the end of the line, trimmed.
            const int end = semi < 0 ? n : semi;
            value = line.mid(i, end - i).trimmed();
            i = end;
        }
        pairs.append({key, value});
    }
    return pairs;
}

QString quoteValue(const QString &v)
{
    // A value is quoted only when it holds ';' or '"', or has leading or trailing blanks that the
    // unquoted reader would trim. For example " pw" becomes "\" pw\"".
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && v.trimmed() == v)
        return v;
    QString q = v;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

ConnectionInfo ConnectionInfo::parse(const QString &text)
{
    ConnectionInfo info;
    bool haveProvider = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int ln = 0; ln < lines.size(); ++ln) {
        // trimmed() also strips the '\r' that ends each line of a CRLF file.
        QString line = lines[ln].trimmed();
        // A leading byte-order mark is dropped so that the first key is read cleanly.
        if (line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        // "[oledb]" headers and "; comment" lines of classic data-link files
        if (line.isEmpty() || line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('#')))
            continue;
        for (const auto &[key, value] : splitPairs(line, ln + 1)) {
            // Keys are matched case-insensitively, and so is the provider value.
            const QString k = key.toLower();
            if (k == QLatin1String("provider")) {
                const QString p = value.toLower();
                if (p == QLatin1String("sqlite"))
                    info.engine = Engine::SQLite;
                else if (p == QLatin1String("postgresql") || p == QLatin1String("postgres"))
                    info.engine = Engine::PostgreSQL;
                else
                    throw DbError(QStringLiteral("Connection.udl 中的数据库类型“%1”不受支持（可用：SQLite、PostgreSQL）。").arg(value));
                haveProvider = true;
            } else if (k == QLatin1String("data source")) {
                info.dataSource = value;
            } else if (k == QLatin1String("initial catalog")) {
                info.catalog = value;
            } else if (k == QLatin1String("user id")) {
                info.user = value;
            } else if (k == QLatin1String("password")) {
                info.password = value;
            }
            // other OLE DB keys (Persist Security Info …) carry nothing for us
        }
    }
    // The provider is required. SQLite also needs a file path; PostgreSQL also needs a database
    // name.
    if (!haveProvider)
        throw DbError(QStringLiteral("Connection.udl 中缺少 Provider（SQLite 或 PostgreSQL）。"));
    if (info.engine == Engine::SQLite && info.dataSource.isEmpty())
        throw DbError(QStringLiteral("Connection.udl 中缺少 Data Source（数据库文件）。"));
    if (info.engine == Engine::PostgreSQL && info.catalog.isEmpty())
        throw DbError(QStringLiteral("Connection.udl 中缺少 Initial Catalog（数据库名）。"));
    // Checking the port here makes a malformed port an error while the file is read, not later
    // when connecting.
    if (info.engine == Engine::PostgreSQL)
        info.port();   // throws for a malformed port
    return info;
}

ConnectionInfo ConnectionInfo::parseBytes(const QByteArray &bytes)
{
    QString text;
    // A two-byte mark chooses little- or big-endian UTF-16 and is cut off before decoding;
    // anything else is read as UTF-8.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder utf16(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = utf16.decode(bytes.mid(2));
    } else {
        text = QString::fromUtf8(bytes);
    }
    return parse(text);
}

ConnectionInfo ConnectionInfo::readFile(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw DbError(QStringLiteral("Connection.udl数据库连接文件不存在！\n查找的位置：%1")
                          .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取 %1：%2").arg(path, f.errorString()));
    ConnectionInfo info = parseBytes(f.readAll());
    // a relative SQLite path is relative to the file that names it
    if (info.engine == Engine::SQLite && QFileInfo(info.dataSource).isRelative())
        info.dataSource = QFileInfo(path).absoluteDir().absoluteFilePath(info.dataSource);
    return info;
}

QString ConnectionInfo::toText() const
{
    // Provider and Data Source are always written; the other keys only when they are non-empty.
    // parse accepts the result as long as its own required keys are present.
    QString s = QStringLiteral("Provider=%1;Data Source=%2;")
                    .arg(engine == Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"),
                         quoteValue(dataSource));
    if (!catalog.isEmpty())
        s += QStringLiteral("Initial Catalog=%1;").arg(quoteValue(catalog));
    if (!user.isEmpty())
        s += QStringLiteral("User ID=%1;").arg(quoteValue(user));
    if (!password.isEmpty())
        s += QStringLiteral("Password=%1;").arg(quoteValue(password));
    return s + QLatin1Char('\n');
}

void ConnectionInfo::writeFile(const QString &path) const
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
    // Owner read/write only, since the text may carry the password.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(toText().toUtf8());
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed write leaves
    // the old file in place.
    if (!f.commit())
        throw DbError(QStringLiteral("无法写入 %1：%2").arg(path, f.errorString()));
}

} // namespace qorvan::db
