// Any bytes as a settings file: read, then one key written with WriteSetting
// and the file read again. The key must give the value written and every
// other key keep the value it had. The first line of the input names the
// section, key and value, tab-separated; the rest is the file.
//
// The reader's parse() is file-local; this file takes it in with the rest so
// that the fuzzer reaches it without a file per input.
#include "settings.cpp"

#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Section and key names as the code spells them: letters, digits, '.', '_',
// '-' and inner blanks.
QString plainName(const QByteArray &raw)
{
    QString out;
    for (char c : raw) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_'
            || c == '-' || c == ' ')
            out += QLatin1Char(c);
    }
    return out.trimmed();
}

QByteArray dump(const qorvan::Parsed &p)
{
    QByteArray out;
    for (auto s = p.sections.cbegin(); s != p.sections.cend(); ++s)
        for (auto k = s->cbegin(); k != s->cend(); ++k)
            out += "[" + s.key().toUtf8() + "] " + k.key().toUtf8() + " = <" + k.value().toUtf8() + ">\n";
    return out;
}

[[noreturn]] void fail(const char *what, const QByteArray &file, const qorvan::Parsed &before,
                       const qorvan::Parsed &after)
{
    std::fprintf(stderr, "%s\n-- file:\n%s\n-- before:\n%s-- after:\n%s", what, file.constData(),
                 dump(before).constData(), dump(after).constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace qorvan;
    // memory-backed where there is such a folder: every save syncs its file
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/qorvan-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/qorvan-fuzz-XXXXXX"));
    static const bool once = (setSettingsFolder(dir.path()), true);
    (void)once;

    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype nl = all.indexOf('\n');
    const QByteArray head = nl < 0 ? all : all.left(nl);
    const QByteArray file = nl < 0 ? QByteArray() : all.mid(nl + 1);
    const std::shared_ptr<const Parsed> before = parse(file);

    const QList<QByteArray> parts = head.split('\t');
    if (parts.size() < 3)
        return 0;
    const QString section = plainName(parts[0]);
    const QString key = plainName(parts[1]);
    if (section.isEmpty() || key.isEmpty())
        return 0;
    const QString value = QString::fromUtf8(parts[2]);

    const QString name = QStringLiteral("Fuzz.onf");
    const QString path = settingsPath(name);
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(file) != file.size())
            std::abort();
    }
    WriteSetting(name, section, key, value);
    forget(path);   // the next input rewrites the file in place within the same clock tick

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        std::abort();
    const std::shared_ptr<const Parsed> after = parse(f.readAll());

    QString written = value;
    written.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (ReadSetting(name, section, key, QStringLiteral("\x01missing")) != written)
        fail("the key written does not read back", file, *before, *after);

    Parsed expected = *before;
    expected.sections[section.toLower()].insert(key.toLower(), written);
    if (expected.sections != after->sections)
        fail("writing one key changed others", file, *before, *after);
    return 0;
}
