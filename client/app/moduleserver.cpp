/*
 * Carries a module number from a second start of the program to the client already running for the
 * same user, over a local socket. ModuleServer::listen makes sure the socket folder is private and
 * that no other client of this user is listening, then claims the socket path. accept admits only
 * connections whose peer runs under this user id and hands each one to read. read takes one line,
 * answers "ok" or "bad", hangs up and then emits moduleRequested. SendModuleRequest is the sending
 * side: it checks that the socket file and the peer both belong to this user, writes the number
 * and waits for "ok".
 */
#include "moduleserver.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qorvan {

namespace {

// The longest request line read accepts; a peer that buffers more than this without a newline is
// cut off.
constexpr int kMaxRequest = 32;

// A folder of ours that nobody else can enter or have planted.
bool privateFolder(const QString &path, QString *why)
{
    const QByteArray p = QFile::encodeName(path);
    // EEXIST is accepted so a folder left by an earlier run is reused, but it must still pass the
    // ownership and mode checks below.
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST) {
        *why = QStringLiteral("cannot create %1").arg(path);
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link in place of the folder fails S_ISDIR; any
    // group or other permission bit (mode & 077) also fails.
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()
        || (st.st_mode & 077) != 0) {
        *why = QStringLiteral("%1 is not a private folder of this user").arg(path);
        return false;
    }
    return true;
}

QString socketFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // Without a usable runtime folder it falls back to a per-user folder under QDir::tempPath(),
    // for example "qorvan-1000" for user id 1000; either choice then goes through privateFolder in
    // listen.
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return runtime;
    return QDir::tempPath() + QStringLiteral("/qorvan-") + QString::number(::getuid());
}

bool samePeerUser(QLocalSocket *s)
{
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED reports the user id of the process at the other end; if it cannot be read, the
    // peer counts as a stranger.
    if (::getsockopt(int(s->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == ::getuid();
}

} // namespace

QString ModuleSocketPath()
{
    return socketFolder() + QStringLiteral("/qorvan-module.sock");
}

ModuleServer::ModuleServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    // Restricts the socket file's permissions to this user, in addition to the private folder.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &ModuleServer::accept);
}

ModuleServer::~ModuleServer()
{
    m_server->close();
}

bool ModuleServer::isListening() const
{
    return m_server->isListening();
}

bool ModuleServer::listen(QString *why)
{
    QString reason;
    if (!privateFolder(socketFolder(), &reason)) {
        if (why)
            *why = reason;
        return false;
    }
    const QString path = ModuleSocketPath();
    // Qt puts a new socket in place by renaming, over a live one too: ask
    // first whether another client of this user is there
    QLocalSocket probe;
    probe.connectToServer(path);
    // A connection within 500 ms means a live server owns the path, so listening would take over
    // its socket.
    if (probe.waitForConnected(500)) {
        if (why)
            *why = QStringLiteral("another client of this user listens on %1").arg(path);
        return false;
    }
    QLocalServer::removeServer(path);   // left by a client that ended abnormally
    if (m_server->listen(path))
        return true;
    if (why)
        *why = m_server->errorString();
    return false;
}

void ModuleServer::accept()
{
    // Drains every pending connection, because one newConnection signal can stand for several.
    while (QLocalSocket *s = m_server->nextPendingConnection()) {
        connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
        if (!samePeerUser(s)) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // readyRead can fire before this connection is made, so bytes that are already buffered
        // are read at once below.
        connect(s, &QLocalSocket::readyRead, this, [this, s] { read(s); });
        // a peer that never finishes its line is dropped
        QTimer::singleShot(5000, s, [s] { s->abort(); });
        if (s->bytesAvailable() > 0)
            read(s);
    }
}

void ModuleServer::read(QLocalSocket *s)
{
    // Waits for a whole line; more than kMaxRequest bytes without a newline ends the connection.
    if (!s->canReadLine()) {
        if (s->bytesAvailable() > kMaxRequest)
            s->abort();
        return;
    }
    const QByteArray line = s->readLine(kMaxRequest + 1).trimmed();
    bool ok = false;
    // Anything toInt cannot parse gets "bad". "ok" only says the number parsed, not that a module
    // with that number exists.
    const int id = line.toInt(&ok);
    s->write(ok ? "ok\n" : "bad\n");
    s->flush();
    s->disconnectFromServer();
    // The signal is queued, so the reply and the disconnect come before whatever handles the
    // module runs.
    if (ok)
        QTimer::singleShot(0, this, [this, id] { emit moduleRequested(id); });
}

bool SendModuleRequest(int moduleId, QString *why)
{
    // the socket must be ours: another user's socket (or a link to one) would
    // receive our requests and answer them in our name
    const QString path = ModuleSocketPath();
    // lstat again, so a symbolic link at the path is refused as not being a socket.
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QStringLiteral("no running client of this user (%1 is missing)").arg(path);
        return false;
    }
    if (!S_ISSOCK(st.st_mode) || st.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 is not a socket of this user; refusing to send to it").arg(path);
        return false;
    }
    QLocalSocket s;
    s.connectToServer(path);
    if (!s.waitForConnected(3000)) {
        *why = QStringLiteral("no running client of this user (%1)").arg(s.errorString());
        return false;
    }
    if (!samePeerUser(&s)) {
        *why = QStringLiteral("the client listening on %1 runs as another user; refusing to send to it").arg(path);
        return false;
    }
    // The protocol is one decimal number and a newline. Connecting, writing and reading the answer
    // wait up to 3, 3 and 5 seconds.
    s.write(QByteArray::number(moduleId) + '\n');
    if (!s.waitForBytesWritten(3000) || !s.waitForReadyRead(5000)) {
        *why = QStringLiteral("the client did not answer");
        return false;
    }
    const QByteArray answer = s.readAll().trimmed();
    if (answer != "ok") {
        *why = QStringLiteral("the client refused the request");
        return false;
    }
    return true;
}

} // namespace qorvan
