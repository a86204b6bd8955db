// Takes serial numbers on its own connection and prints them, one a line:
//   serial_worker <udl text> <group> <calls> <block size>
#include "database.h"
#include "procedures.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    try {
        qorvan::db::Database db(qorvan::db::ConnectionInfo::parse(a[1]));
        const int calls = a[3].toInt();
        const int block = a[4].toInt();
        QTextStream out(stdout);
        for (int i = 0; i < calls; ++i) {
            const qint64 first = qorvan::db::takeSerialBlock(db, a[2], block);
            for (int k = 0; k < block; ++k)
                out << first + k << '\n';
        }
    } catch (const qorvan::db::DbError &e) {
        QTextStream(stderr) << e.text() << '\n';
        return 1;
    }
    return 0;
}
