#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace qorvan {

// The running client's mailbox for module numbers: a local socket in a
// folder only this user can enter, answering only peers of the same user.
// "qorvan --module N" writes "N\n" and waits for "ok\n".
QString ModuleSocketPath();

class ModuleServer : public QObject {
    Q_OBJECT
public:
    explicit ModuleServer(QObject *parent = nullptr);
    ~ModuleServer() override;
    // False, with the reason, when another client of this user listens
    // already or the folder is not private.
    bool listen(QString *why = nullptr);
    bool isListening() const;

signals:
    void moduleRequested(int moduleId);

private:
    void accept();
    void read(QLocalSocket *s);
    QLocalServer *m_server;
};

// Sends one module number to the running client; false with the reason.
bool SendModuleRequest(int moduleId, QString *why);

} // namespace qorvan
