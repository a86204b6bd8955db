#include "db/database.h"
#include "db/procedures.h"
#include "db/schema.h"
#include "dm.h"
#include "messages.h"

#include <QApplication>
#include <QDir>

using namespace qorvan;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zurozad UZA"));
    db::registerCoreProcedures();
    const QString udl = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Connection.udl"));
    try {
        auto conn = std::make_unique<db::Database>(db::ConnectionInfo::readFile(udl));
        TDM dm(std::move(conn));
        QString detail;
        switch (db::schema::check(dm.Connection, &detail)) {
        case db::schema::Status::Current:
            return 0;
        case db::schema::Status::Newer:
            ShowInfo(QStringLiteral("数据库的版本比本程序新（%1），请先升级程序。").arg(detail));
            return 1;
        default:
            ShowInfo(QStringLiteral("数据库需要升级（%1），请运行 qorvan-admin upgrade。").arg(detail));
            return 1;
        }
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        return 1;
    }
}
