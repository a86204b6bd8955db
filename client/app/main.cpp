#include "db/procedures.h"
#include "settings.h"
#include "startup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zurozad UZA"));
    QApplication::setApplicationDisplayName(QStringLiteral("Zurozad UZA"));
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("settings"), QStringLiteral("Folder of the .onf settings files."), QStringLiteral("dir")});
    p.addOption({QStringLiteral("udl"), QStringLiteral("Connection.udl to use (default: beside the program)."),
                 QStringLiteral("file")});
    p.process(app);
    if (p.isSet(QStringLiteral("settings")))
        qorvan::setSettingsFolder(p.value(QStringLiteral("settings")));
    qorvan::db::registerCoreProcedures();
    const QString udl = p.isSet(QStringLiteral("udl"))
                            ? p.value(QStringLiteral("udl"))
                            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Connection.udl"));
    return qorvan::RunClient(udl);
}
