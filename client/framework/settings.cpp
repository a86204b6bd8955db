#include "settings.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <memory>
#include <sys/stat.h>

namespace qorvan {

namespace {
QString g_folder;

using Section = QHash<QString, QString>;   // lower-case key -> value

struct Parsed {
    QHash<QString, Section> sections;   // lower-case section name -> keys
};

// What identifies one version of a file: a save replaces the inode, an edit
// in place changes the time or the size.
struct Stamp {
    dev_t dev = 0;
    ino_t ino = 0;
    qint64 mtimeNs = 0;
    qint64 size = -1;
    bool operator==(const Stamp &o) const
    {
        return dev == o.dev && ino == o.ino && mtimeNs == o.mtimeNs && size == o.size;
    }
};

struct CacheEntry {
    Stamp stamp;
    std::shared_ptr<const Parsed> parsed;
};

QMutex g_cacheLock;
QHash<QString, CacheEntry> g_cache;

bool stampOf(const QString &path, Stamp *out)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out->dev = st.st_dev;
    out->ino = st.st_ino;
    out->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    out->size = qint64(st.st_size);
    return true;
}

QStringList splitLines(const QByteArray &bytes, bool *hadBom, QString *eol, bool *endsWithEol)
{
    QByteArray b = bytes;
    *hadBom = b.startsWith("\xEF\xBB\xBF");
    if (*hadBom)
        b.remove(0, 3);
    *eol = b.contains("\r\n") ? QStringLiteral("\r\n") : QStringLiteral("\n");
    *endsWithEol = b.endsWith('\n');
    QString text = QString::fromUtf8(b);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (*endsWithEol)
        lines.removeLast();
    return lines;
}

// "[name]" gives the name; anything else an empty text.
QString sectionName(const QString &line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return close > 0 ? t.mid(1, close - 1).trimmed() : QString();
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'));
}

// Position of the '=' of a key line, or -1.
qsizetype keyLineEquals(const QString &line)
{
    if (isComment(line) || line.trimmed().startsWith(QLatin1Char('[')))
        return -1;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 && !line.left(eq).trimmed().isEmpty() ? eq : -1;
}

QString unquote(const QString &raw)
{
    const QString v = raw.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"'))) {
        QString out;
        for (qsizetype i = 1; i + 1 < v.size(); ++i) {
            if (v[i] == QLatin1Char('\\') && i + 2 < v.size()
                && (v[i + 1] == QLatin1Char('"') || v[i + 1] == QLatin1Char('\\')))
                ++i;
            out += v[i];
        }
        return out;
    }
    if (v.size() >= 2 && v.startsWith(QLatin1Char('\'')) && v.endsWith(QLatin1Char('\'')))
        return v.mid(1, v.size() - 2);
    return v;
}

// Blanks at either end or a leading quote would not read back: quote those.
QString quoteForWriting(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const bool needs = !value.isEmpty()
                       && (value.front().isSpace() || value.back().isSpace() || value.front() == QLatin1Char('"')
                           || value.front() == QLatin1Char('\''));
    if (!needs)
        return value;
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    value.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + value + QLatin1Char('"');
}

std::shared_ptr<const Parsed> parse(const QByteArray &bytes)
{
    auto p = std::make_shared<Parsed>();
    bool bom = false, endsWithEol = false;
    QString eol;
    Section *current = nullptr;
    for (const QString &line : splitLines(bytes, &bom, &eol, &endsWithEol)) {
        const QString name = sectionName(line);
        if (!name.isEmpty()) {
            current = &p->sections[name.toLower()];
            continue;
        }
        const qsizetype eq = keyLineEquals(line);
        if (eq < 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!current->contains(key))   // the first of a repeated key counts
            current->insert(key, unquote(line.mid(eq + 1)));
    }
    return p;
}

std::shared_ptr<const Parsed> load(const QString &path)
{
    Stamp stamp;
    if (!stampOf(path, &stamp))
        return nullptr;
    {
        QMutexLocker lock(&g_cacheLock);
        const auto it = g_cache.constFind(path);
        if (it != g_cache.cend() && it->stamp == stamp)
            return it->parsed;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = f.readAll();
    f.close();
    auto parsed = parse(bytes);
    Stamp after;
    // a file that changed while it was read is parsed again next time
    if (stampOf(path, &after) && after == stamp && after.size == bytes.size()) {
        QMutexLocker lock(&g_cacheLock);
        g_cache.insert(path, CacheEntry{stamp, parsed});
    }
    return parsed;
}

void forget(const QString &path)
{
    QMutexLocker lock(&g_cacheLock);
    g_cache.remove(path);
}

// Names match as parse() and the readers match them: equal once lower-cased.
// A case-insensitive compare folds further ("ſ" matches "s") and would write
// over a key that the readers never give back under the name written.
bool sameName(const QString &a, const QString &b)
{
    return a.toLower() == b.toLower();
}

// The file's lines with one key set: that line changed, or the key added at
// the end of its section, or the section added at the end of the file.
void setKey(QStringList &lines, const QString &section, const QString &key, const QString &value)
{
    const QString written = quoteForWriting(value);
    qsizetype start = -1;   // index of the section's header
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (sameName(sectionName(lines[i]), section)) {
            start = i;
            break;
        }
    }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']') << key + QLatin1Char('=') + written;
        return;
    }
    qsizetype lastEntry = start;   // the last non-blank line of the section
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        if (!sectionName(lines[i]).isEmpty())
            break;
        if (!lines[i].trimmed().isEmpty())
            lastEntry = i;
        const qsizetype eq = keyLineEquals(lines[i]);
        if (eq < 0 || !sameName(lines[i].left(eq).trimmed(), key))
            continue;
        // keep the key as spelled and the blanks around '='
        qsizetype valueAt = eq + 1;
        while (valueAt < lines[i].size() && lines[i][valueAt].isSpace())
            ++valueAt;
        lines[i] = lines[i].left(valueAt) + written;
        return;
    }
    lines.insert(lastEntry + 1, key + QLatin1Char('=') + written);
}

} // namespace

QString settingsFolder()
{
    if (!g_folder.isEmpty())
        return g_folder;
    const QString env = qEnvironmentVariable("QORVAN_SETTINGS");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/qorvan/lib");
}

void setSettingsFolder(const QString &folder)
{
    g_folder = folder;
}

QString settingsPath(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // a window or file name never carries a folder of its own
    name = name.section(QLatin1Char('/'), -1);
    return QDir(settingsFolder()).filePath(name);
}

QHash<QString, QString> ReadSection(const QString &file, const QString &section)
{
    const auto parsed = load(settingsPath(file));
    return parsed ? parsed->sections.value(section.toLower()) : Section();
}

QHash<QString, QString> ReadSectionAt(const QString &path, const QString &section)
{
    const auto parsed = load(path);
    return parsed ? parsed->sections.value(section.toLower()) : Section();
}

QString ReadSetting(const QString &file, const QString &section, const QString &key, const QString &defaultValue)
{
    const auto parsed = load(settingsPath(file));
    if (!parsed)
        return defaultValue;
    const auto s = parsed->sections.constFind(section.toLower());
    if (s == parsed->sections.cend())
        return defaultValue;
    const auto v = s->constFind(key.toLower());
    return v == s->cend() ? defaultValue : *v;
}

void WriteSetting(const QString &file, const QString &section, const QString &key, const QString &value)
{
    // errors are swallowed: a read-only settings folder must not stop the work
    QDir().mkpath(settingsFolder());
    const QString path = settingsPath(file);
    QByteArray old;
    {
        QFile f(path);
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            return;
        if (f.isOpen())
            old = f.readAll();
    }
    bool bom = false, endsWithEol = true;
    QString eol;
    QStringList lines = old.isEmpty() ? QStringList() : splitLines(old, &bom, &eol, &endsWithEol);
    const qsizetype oldCount = lines.size();
    if (old.isEmpty()) {
        eol = QStringLiteral("\n");
        endsWithEol = true;
    }
    setKey(lines, section, key, value);
    QByteArray text = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    text += lines.join(eol).toUtf8();
    if (endsWithEol || lines.size() != oldCount)
        text += eol.toUtf8();
    if (text == old)
        return;   // nothing changed: the file is left as it is
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    out.write(text);
    out.commit();
    forget(path);
}

int ReadTimerInterval()
{
    bool ok = false;
    const int ms = ReadSetting(QStringLiteral(".\\LIB\\VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"),
                               QStringLiteral("1000"))
                       .toInt(&ok);
    return ok && ms > 0 ? ms : 1000;
}

} // namespace qorvan
