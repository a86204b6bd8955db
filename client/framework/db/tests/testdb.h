#pragma once
#include "database.h"

#include <QtTest>
#include <memory>

namespace qorvan::test {

// A fresh database for one test executable: a SQLite file in a temporary
// folder, or a new database on the loopback PostgreSQL server that the test
// command started. QORVAN_TEST_ENGINE picks the engine.
class TestDb {
public:
    explicit TestDb(bool upgradeSchema = true);
    ~TestDb();
    db::Database &db() { return *m_db; }
    const db::ConnectionInfo &info() const { return m_info; }
    static db::Engine engine();
    // False, with the reason, when the engine asked for is not reachable.
    static bool available(QString *why);
    // The test server's connection to the database of this name.
    static db::ConnectionInfo serverInfo(const QString &catalog);

private:
    db::ConnectionInfo m_info;
    QString m_dir;
    std::unique_ptr<db::Database> m_db;
};

} // namespace qorvan::test

// In CI a missing PostgreSQL is a failure; on a developer's machine a skip.
#define QORVAN_REQUIRE_TEST_DB()                                                      \
    do {                                                                              \
        QString why_;                                                                 \
        if (!qorvan::test::TestDb::available(&why_)) {                                \
            if (qEnvironmentVariableIsSet("CI"))                                      \
                QFAIL(qPrintable(why_));                                              \
            QSKIP(qPrintable(why_));                                                  \
        }                                                                             \
    } while (0)
