#include "db/error.h"
#include "filedialogs.h"
#include "logging.h"
#include "db/procedures.h"
#include "messages.h"
#include "moduleserver.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QStandardPaths>
#include <QTextStream>
#include <cstring>

namespace {

// The application's one default error report: a failure no handler caught
// ends the current command with its text, and the program goes on.
class ClientApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *e) override
    {
        try {
            return QApplication::notify(receiver, e);
        } catch (const qorvan::db::DbError &error) {
            qorvan::ShowInfo(error.text());
        } catch (const std::exception &error) {
            qorvan::ShowInfo(QString::fromLocal8Bit(error.what()));
        }
        return false;
    }
};

// "qorvan --module N": hands N to the running client of this user; no
// window, no database.
int sendModule(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.addOption({QStringLiteral("module"), QStringLiteral("Module number for the running client."), QStringLiteral("id")});
    p.process(app);
    bool ok = false;
    const int id = p.value(QStringLiteral("module")).toInt(&ok);
    QTextStream err(stderr);
    if (!ok) {
        err << "qorvan: --module takes a number\n";
        return 2;
    }
    QString why;
    if (!qorvan::SendModuleRequest(id, &why)) {
        err << "qorvan: " << why << '\n';
        return 1;
    }
    return 0;
}

// The client's command line.
void describeOptions(QCommandLineParser &p)
{
    p.setApplicationDescription(QStringLiteral("Qorvan, the office system of a garment factory."));
    p.addHelpOption();
    p.addVersionOption();
    p.addOption({QStringLiteral("settings"), QStringLiteral("Folder of the .onf settings files."), QStringLiteral("dir")});
    p.addOption({QStringLiteral("udl"),
                 QStringLiteral("Connection.udl to use (default: beside the program, else ~/.config/qorvan/Connection.udl)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("module"), QStringLiteral("Ask the running client to open module N of TSysModule."),
                 QStringLiteral("id")});
}

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("Zurozad UZA"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QORVAN_VERSION));
}

// --help and --version answer on the terminal, without a display.
int answerOnTerminal(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    nameApplication();
    QCommandLineParser p;
    describeOptions(p);
    p.process(app);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--module") == 0 || std::strncmp(argv[i], "--module=", 9) == 0)
            return sendModule(argc, argv);

    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0
            || std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return answerOnTerminal(argc, argv);

    ClientApplication app(argc, argv);
    qorvan::InstallLogHandler(QStringLiteral("qorvan"));
    qorvan::SetUpFileDialogs(app);
    nameApplication();
    QApplication::setApplicationDisplayName(QStringLiteral("Zurozad UZA"));
    // the desktop entry's name, so that the shell matches windows to it
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qorvan.Qorvan"));
    QCommandLineParser p;
    describeOptions(p);
    p.process(app);
    if (p.isSet(QStringLiteral("settings")))
        qorvan::setSettingsFolder(p.value(QStringLiteral("settings")));
    qorvan::db::registerCoreProcedures();
    const QString udl = p.isSet(QStringLiteral("udl"))
                            ? p.value(QStringLiteral("udl"))
                            : qorvan::ChooseUdlPath(QCoreApplication::applicationDirPath(),
                                                    QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                                        + QStringLiteral("/qorvan"));
    return qorvan::RunClient(udl);
}
