/*
 * Makes a database ready for use. For PostgreSQL it first creates the catalog through the server's
 * "postgres" database, unless it exists. It then opens the database with creation allowed and no
 * statement timeout, upgrades the schema, optionally loads demo rows and makes sure an
 * administrator exists.
 */
#include "newdatabase.h"
#include "db/database.h"
#include "db/error.h"
#include "db/schema.h"
#include "passwords.h"

#include <QRegularExpression>

namespace qorvan {

namespace {

void createPostgresDatabase(const db::ConnectionInfo &info, const std::function<void(const QString &)> &report)
{
    // A letter or '_' followed by at most 62 more: "qorvan_2" passes, while "2qorvan" or "my-db"
    // throws. The 63-character cap matches PostgreSQL's identifier length.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!name.match(info.catalog).hasMatch())
        throw db::DbError(QStringLiteral("database name %1: use letters, digits and '_'").arg(info.catalog));
    db::ConnectionInfo admin = info;
    admin.catalog = QStringLiteral("postgres");
    db::Database server(admin);
    // An existing database is reported, not treated as an error; CreateDatabase then goes on to
    // upgrade that database.
    if (server.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {info.catalog}).toInt() > 0) {
        report(QStringLiteral("database %1 exists already").arg(info.catalog));
        return;
    }
    // the name was checked above: identifiers cannot be bound
    server.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(info.catalog));
    report(QStringLiteral("created database %1").arg(info.catalog));
}

} // namespace

void EnsureAdmin(db::Database &db, const QString &password, const std::function<void(const QString &)> &report)
{
    // Any row with IsAdmin = 1 counts, whatever its code or password.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE IsAdmin = 1")).toInt() > 0)
        return;
    db.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd, IsAdmin) VALUES (?, ?, ?, 1)"),
            {QStringLiteral("admin"), QStringLiteral("系统管理员"), hashPassword(password)});
    report(QStringLiteral("created the administrator 'admin'")
           + (password.isEmpty() ? QStringLiteral(" with an empty password") : QString()));
}

void CreateDatabase(const db::ConnectionInfo &info, const NewDatabase &how,
                    const std::function<void(const QString &)> &report)
{
    if (info.engine == db::Engine::PostgreSQL)
        createPostgresDatabase(info, report);
    db::Database::Options o;
    o.statementTimeoutMs = 0;   // schema work on a large database may rightly take minutes
    o.createIfMissing = true;
    o.fileGroup = how.fileGroup;
    db::Database db(info, o);
    const auto step = [&report](const QString &s) { report(QStringLiteral("  ") + s); };
    report(QStringLiteral("upgrading schema"));
    db::schema::upgrade(db, step);
    if (how.demo) {
        report(QStringLiteral("loading demo rows"));
        db::schema::loadDemo(db, step);
    }
    // Demo databases get an administrator with an empty password, which hashPassword stores as an
    // empty string.
    EnsureAdmin(db, how.demo ? QString() : how.adminPassword, report);
}

} // namespace qorvan
