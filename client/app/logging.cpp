#include "logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <cstdio>

namespace qorvan {

namespace {

constexpr qint64 maxLogBytes = 1024 * 1024;

QString g_logPath;
QtMessageHandler g_previous = nullptr;
QMutex g_logMutex;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "error";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void appendToLog(const QString &line)
{
    QMutexLocker lock(&g_logMutex);
    QFile f(g_logPath);
    if (f.size() > maxLogBytes) {
        QFile::remove(g_logPath + QStringLiteral(".1"));
        QFile::rename(g_logPath, g_logPath + QStringLiteral(".1"));
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(line.toUtf8());
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QString masked = MaskSecrets(message);
    if (type != QtDebugMsg && !g_logPath.isEmpty())
        appendToLog(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + QLatin1String(levelName(type))
                    + QLatin1String(": ") + masked + QLatin1Char('\n'));
    if (g_previous)
        g_previous(type, context, masked);
}

} // namespace

QString LogFilePath(const QString &program)
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state))   // the base-directory rules ignore a relative one
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + QStringLiteral("/qorvan/") + program + QStringLiteral(".log");
}

void InstallLogHandler(const QString &program)
{
    const QString path = LogFilePath(program);
    if (QDir().mkpath(QFileInfo(path).absolutePath())) {
        QFile::setPermissions(QFileInfo(path).absolutePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        g_logPath = path;
    }
    g_previous = qInstallMessageHandler(handler);
}

QString MaskSecrets(QString text)
{
    // key=value in connection strings and environment-like texts
    static const QRegularExpression keyValue(
        QStringLiteral(R"(\b(password|pwd|pgpassword|passwd)(\s*[=:]\s*)('[^']*'|"[^"]*"|[^;\s,&]*))"),
        QRegularExpression::CaseInsensitiveOption);
    // scheme://user:secret@host
    static const QRegularExpression uri(QStringLiteral(R"((\w+://[^:/@\s]*:)[^@\s]*@)"));
    text.replace(keyValue, QStringLiteral("\\1\\2***"));
    text.replace(uri, QStringLiteral("\\1***@"));
    return text;
}

} // namespace qorvan
