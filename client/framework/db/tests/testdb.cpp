/*
 * Gives each test executable a database of its own and removes it afterwards. The engine comes
 * from QORVAN_TEST_ENGINE, and the PostgreSQL connection details come from QORVAN_TEST_PG_*
 * variables with loopback defaults. For SQLite the constructor makes a file in a kept temporary
 * folder. For PostgreSQL it creates a uniquely named database through a separate connection to the
 * "postgres" catalog. It then opens the database and, if asked, upgrades it to the current schema.
 * The destructor first drops its own connection, then deletes the folder or drops the database.
 */
#include "testdb.h"
#include "procedures.h"
#include "schema.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace qorvan::test {

db::ConnectionInfo TestDb::serverInfo(const QString &catalog)
{
    db::ConnectionInfo i;
    i.engine = db::Engine::PostgreSQL;
    i.dataSource = qEnvironmentVariable("QORVAN_TEST_PG_HOST", QStringLiteral("127.0.0.1")) + QLatin1Char(':')
                   + qEnvironmentVariable("QORVAN_TEST_PG_PORT", QStringLiteral("5432"));
    i.user = qEnvironmentVariable("QORVAN_TEST_PG_USER", QStringLiteral("postgres"));
    i.password = qEnvironmentVariable("QORVAN_TEST_PG_PASSWORD");
    i.catalog = catalog;
    return i;
}

namespace {

// CREATE and DROP DATABASE are run from the maintenance catalog, because PostgreSQL will not drop
// the database a session is connected to.
void adminExec(const QString &sql)
{
    db::Database admin(TestDb::serverInfo(QStringLiteral("postgres")));
    admin.exec(sql);
}

} // namespace

db::Engine TestDb::engine()
{
    // Only the exact text "postgresql" selects PostgreSQL; an unset or misspelled variable
    // silently means SQLite.
    return qEnvironmentVariable("QORVAN_TEST_ENGINE") == QLatin1String("postgresql") ? db::Engine::PostgreSQL
                                                                                      : db::Engine::SQLite;
}

bool TestDb::available(QString *why)
{
    if (engine() == db::Engine::SQLite)
        return true;
    // The port variable is taken as the sign that the test command started a server, so without it
    // no connection is attempted. The caller must pass a non-null why.
    if (!qEnvironmentVariableIsSet("QORVAN_TEST_PG_PORT")) {
        *why = QStringLiteral("PostgreSQL test server not started (QORVAN_TEST_PG_PORT unset); run scripts/test.sh");
        return false;
    }
    try {
        // Opening a connection is the whole probe: a DbError carries the server's reason into why.
        db::Database probe(serverInfo(QStringLiteral("postgres")));
        return true;
    } catch (const db::DbError &e) {
        *why = e.text();
        return false;
    }
}

TestDb::TestDb(bool upgradeSchema)
{
    db::registerCoreProcedures();
    if (engine() == db::Engine::SQLite) {
        QTemporaryDir dir;
        // Without this, the folder would be deleted when dir goes out of scope at the end of this
        // branch, taking the new database file with it; the destructor removes it through m_dir
        // instead.
        dir.setAutoRemove(false);
        m_dir = dir.path();
        m_info.engine = db::Engine::SQLite;
        m_info.dataSource = m_dir + QStringLiteral("/test.db");
        db::Database::Options o;
        o.createIfMissing = true;
        m_db = std::make_unique<db::Database>(m_info, o);
    } else {
        // Id128 gives bare hex digits, so the name needs no quoting in the SQL below. Sixteen of
        // them keep the name short while still making clashes between parallel test runs unlikely.
        const QString name = QStringLiteral("qorvan_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        // template0 lets UTF8 be chosen whatever encoding the server's default template has.
        adminExec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        m_info = serverInfo(name);
        m_db = std::make_unique<db::Database>(m_info);
    }
    if (upgradeSchema)
        db::schema::upgrade(*m_db);
}

TestDb::~TestDb()
{
    // The data set's own connection must be gone before the file is removed or the database is
    // dropped.
    m_db.reset();
    if (m_info.engine == db::Engine::SQLite) {
        QDir(m_dir).removeRecursively();
    } else {
        try {
            // WITH (FORCE) also ends any sessions still open on it. A failure is only logged,
            // since a destructor must not throw.
            adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_info.catalog));
        } catch (const db::DbError &e) {
            qWarning("could not drop %s: %s", qPrintable(m_info.catalog), qPrintable(e.text()));
        }
    }
}

} // namespace qorvan::test
