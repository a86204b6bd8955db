// The floor for start-up: a bare Qt program that shows one dialog and ends;
// with a Connection.udl argument it first opens that database the plain way.
#include "db/connectioninfo.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSqlDatabase>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc > 1) {
        const auto info = qorvan::db::ConnectionInfo::readFile(QString::fromLocal8Bit(argv[1]));
        QSqlDatabase db = QSqlDatabase::addDatabase(
            info.engine == qorvan::db::Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
        db.setDatabaseName(info.engine == qorvan::db::Engine::SQLite ? info.dataSource : info.catalog);
        db.setHostName(info.host());
        db.setPort(info.port());
        db.setUserName(info.user);
        db.setPassword(info.password);
        if (!db.open())
            return 2;
    }
    QDialog d;
    auto *l = new QVBoxLayout(&d);
    l->addWidget(new QLabel(QStringLiteral("系统登入"), &d));
    d.show();
    QTimer::singleShot(0, &d, &QDialog::reject);
    return d.exec() == QDialog::Rejected ? 0 : 1;
}
