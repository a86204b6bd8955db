/*
 * Tests the schema helpers. splitStatements cuts a script at semicolons that lie outside quotes,
 * comments and trigger bodies. check, upgrade and databaseVersions move a database between the
 * Empty, Current, Newer and Older states. Versions are kept per area in TSysSchema, and the tests
 * edit that table directly to fake a newer or an older database.
 */
#include "schema.h"
#include "testdb.h"

#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

class TstSchema : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QORVAN_REQUIRE_TEST_DB(); }

    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two") << "CREATE TABLE a (x INT);\nCREATE TABLE b (y INT);"
                             << QStringList{"CREATE TABLE a (x INT)", "CREATE TABLE b (y INT)"};
        QTest::newRow("semicolon in text") << "INSERT INTO a VALUES ('x;y');"
                                           << QStringList{"INSERT INTO a VALUES ('x;y')"};
        QTest::newRow("comment with semicolon") << "-- one; two\nSELECT 1;"
                                                << QStringList{"SELECT 1"};
        // The semicolons inside BEGIN ... END, including the one after CASE ... END, stay in the
        // trigger statement.
        QTest::newRow("trigger body") << "CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET y = CASE WHEN 1 THEN 2 END; DELETE FROM c; END;\nSELECT 2"
                                      << QStringList{"CREATE TRIGGER t AFTER INSERT ON a BEGIN UPDATE b SET y = CASE WHEN 1 THEN 2 END; DELETE FROM c; END",
                                                     "SELECT 2"};
        // A script of only whitespace and a semicolon yields no statements.
        QTest::newRow("blank") << "\n  ;\n" << QStringList{};
    }

    void splitStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QStringList got = schema::splitStatements(script);
        // Whitespace is simplified before comparing, so the script's line layout does not matter.
        for (QString &s : got)
            s = s.simplified();
        QCOMPARE(got, statements);
    }

    void upgradeRecordsVersionsAndIsIdempotent()
    {
        // The false argument leaves the database without a schema, as check's first result shows.
        test::TestDb t(false);
        QCOMPARE(schema::check(t.db()), schema::Status::Empty);
        schema::upgrade(t.db());
        QCOMPARE(schema::check(t.db()), schema::Status::Current);
        const auto versions = schema::databaseVersions(t.db());
        QCOMPARE(versions, schema::programVersions());
        QVERIFY(versions.contains(QStringLiteral("db")));
        QVERIFY(t.db().hasTable(QStringLiteral("TSysSerial")));

        QStringList applied;
        // The callback reports each applied step; on a current database it must never be called.
        schema::upgrade(t.db(), [&](const QString &s) { applied << s; });
        QVERIFY2(applied.isEmpty(), qPrintable(applied.join(QLatin1Char(','))));
        QCOMPARE(schema::databaseVersions(t.db()), versions);
    }

    void newerDatabaseRefused()
    {
        test::TestDb t;
        // Raising the version of the db area beyond the program's makes the database look newer.
        t.db().exec(QStringLiteral("UPDATE TSysSchema SET Version = Version + 1 WHERE Area = 'db'"));
        QString detail;
        QCOMPARE(schema::check(t.db(), &detail), schema::Status::Newer);
        // The detail begins with the name of the area that is ahead.
        QVERIFY(detail.startsWith(QStringLiteral("db ")));
        try {
            schema::upgrade(t.db());
            QFAIL("a newer database was upgraded");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("比本程序新")), qPrintable(e.text()));
        }
        // Version 0 is below the program's version, so check reports Older.
        t.db().exec(QStringLiteral("UPDATE TSysSchema SET Version = 0 WHERE Area = 'db'"));
        QCOMPARE(schema::check(t.db()), schema::Status::Older);
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
