/*
 * Starts the client and runs it to the end. It chooses a connection file, opens the data module
 * and checks the database schema against the program, runs the log-in dialog, then loads the user,
 * installs rights and translations and shows the main window. ConnectDataModule loops until a
 * connection works, the user cancels the connection dialog, or the schema does not fit. Each
 * failure shows a message first; a read or connect failure then offers the dialog again.
 */
#include "startup.h"
#include "clientforms.h"
#include "connectiondialog.h"
#include "currentuser.h"
#include "db/schema.h"
#include "loginform.h"
#include "mainform.h"
#include "messages.h"
#include "qttranslations.h"
#include "screentexts.h"
#include "userrights.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace qorvan {

namespace {

bool askForConnection(const QString &udlPath)
{
    TConnectionForm form(udlPath);
    return form.exec() == QDialog::Accepted;
}

} // namespace

QString ChooseUdlPath(const QString &programDir, const QString &userConfigDir)
{
    const QString beside = QDir(programDir).filePath(QStringLiteral("Connection.udl"));
    const QString own = QDir(userConfigDir).filePath(QStringLiteral("Connection.udl"));
    if (QFileInfo::exists(beside))
        return beside;
    if (QFileInfo::exists(own))
        return own;
    return QFileInfo(programDir).isWritable() ? beside : own;
}

std::unique_ptr<TDM> ConnectDataModule(const QString &udlPath)
{
    // first start: no connection yet, nothing to complain about
    if (!QFileInfo::exists(udlPath) && !askForConnection(udlPath))
        return nullptr;
    // Each pass reads the file anew. A failed read or connect goes back to the dialog and tries
    // again, and cancelling the dialog ends with nullptr.
    for (;;) {
        db::ConnectionInfo info;
        try {
            info = db::ConnectionInfo::readFile(udlPath);
        } catch (const db::DbError &e) {
            ShowInfo(e.text());
            if (!askForConnection(udlPath))
                return nullptr;
            continue;
        }
        std::unique_ptr<db::Database> conn;
        try {
            conn = std::make_unique<db::Database>(info);
        } catch (const db::DbError &) {
            ShowInfo(QStringLiteral("数据库连接失败，请重新设置！"));
            if (!askForConnection(udlPath))
                return nullptr;
            continue;
        }
        QString detail;
        // Only a Current schema gets past this switch. Empty and Older need an upgrade, and Newer
        // needs a newer program; none of them offers the connection dialog again.
        switch (db::schema::check(*conn, &detail)) {
        case db::schema::Status::Current:
            break;
        case db::schema::Status::Newer:
            ShowInfo(QStringLiteral("数据库的版本比本程序新（%1），请先升级程序。").arg(detail));
            return nullptr;
        case db::schema::Status::Empty:
        case db::schema::Status::Older:
            ShowInfo(QStringLiteral("数据库需要升级（%1），请运行 qorvan-admin upgrade。").arg(detail));
            return nullptr;
        }
        auto dm = std::make_unique<TDM>(std::move(conn));
        // A failure to open the look-up tables is only reported, and the data module is still
        // returned.
        if (!dm->OpenLookupTables())
            ShowInfo(QStringLiteral("数据打开失败！"));
        return dm;
    }
}

int RunClient(const QString &udlPath)
{
    QApplication::setWindowIcon(ClientIcon());
    // Qt's own buttons and dialogs in the workstation's language
    InstallQtTranslations(ScreenLanguage());
    std::unique_ptr<TDM> dm = ConnectDataModule(udlPath);
    // Exit code 1 when there is no data module: the user gave up, or the database does not fit
    // this program.
    if (!dm)
        return 1;
    QString userCode;
    {
        // The log-in dialog lives only in this block, so it is gone before the user is loaded and
        // the main window is built.
        TNavigaterLoginForm login;
        if (qEnvironmentVariableIsSet("QORVAN_EXIT_AT_LOGIN")) {
            // start-up measurement: stop as soon as the dialog is up
            login.fadeMs = 0;
            QTimer::singleShot(0, &login, [&login] { login.cancelClicked(); });
        }
        login.exec();
        // A non-zero Tag ends the client with code 0 before any user is loaded; the start-up
        // measurement's cancel takes this path.
        if (login.Tag != 0)
            return 0;
        userCode = login.userCode();
    }
    LoadCurrentUser(userCode, true);
    InstallUserRights(userCode);   // from here on every window and command asks the rights tables
    InstallQtTranslations(ScreenLanguage());   // the log-in may have changed it
    RegisterClientForms();
    TProductSheduleForm main;
    main.show();
    main.raise();
    main.activateWindow();
    return QApplication::exec();
}

} // namespace qorvan
