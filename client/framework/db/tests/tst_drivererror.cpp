/*
 * Drives real constraint, lock and syntax failures through a test database and checks the DbError
 * each one raises: its user text, the column it names and the driver's details. The tables are
 * built once in initTestCase. Before every test, init resets them to one parent P1 and one child
 * C1, so each data row starts from the same state. failureOf turns the exception into a value, so
 * the comparisons run outside the catch. The engine reported by the TestDb decides which rows are
 * skipped or expect a different text.
 */
#include "database.h"
#include "testdb.h"

#include <QtTest>

using namespace qorvan;
using namespace qorvan::db;

// Database failures reach the clerk as short Chinese texts naming the field,
// the same on both engines; the driver's words stay in the details.
class TstDriverError : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    Database &db() { return m_t->db(); }

    // Returns the DbError that exec throws. If exec succeeds, an error with the text "(no
    // failure)" comes back instead, so the QCOMPARE on the text fails with a readable value rather
    // than passing silently.
    DbError failureOf(Database &conn, const QString &sql, const QVariantList &binds)
    {
        try {
            conn.exec(sql, binds);
        } catch (const DbError &e) {
            return e;
        }
        return DbError(QStringLiteral("(no failure)"));
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        db().exec(QStringLiteral("CREATE TABLE TErrParent (ParentCode VARCHAR(5) NOT NULL PRIMARY KEY)"));
        // ParentCode in TErrChild references TErrParent. The key and name columns are five
        // characters wide, which the too-long rows exceed.
        db().exec(QStringLiteral("CREATE TABLE TErrChild (ChildCode VARCHAR(5) NOT NULL PRIMARY KEY,"
                                 " ChildName VARCHAR(5) NOT NULL, ParentCode VARCHAR(5) REFERENCES TErrParent (ParentCode))"));
    }

    void init()
    {
        // Children are deleted before parents, so the reference from TErrChild never blocks the
        // parent delete.
        db().exec(QStringLiteral("DELETE FROM TErrChild"));
        db().exec(QStringLiteral("DELETE FROM TErrParent"));
        // The stored P1 and C1 give the duplicate-key row its clash on C1 and the still-referenced
        // row a parent it cannot delete.
        db().exec(QStringLiteral("INSERT INTO TErrParent (ParentCode) VALUES ('P1')"));
        db().exec(QStringLiteral("INSERT INTO TErrChild (ChildCode, ChildName, ParentCode) VALUES ('C1', 'one', 'P1')"));
    }

    void commonFailures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QString>("text");
        // False marks rows that SQLite cannot raise; commonFailures skips those rows on that
        // engine only.
        QTest::addColumn<bool>("sqliteEnforces");
        QTest::addColumn<QString>("field");   // the column named, whatever its letter case
        QTest::newRow("duplicate key")
            << "INSERT INTO TErrChild (ChildCode, ChildName) VALUES (?, ?)" << QVariantList{"C1", "dup"}
            << "“ChildCode”的值已经存在，不能重复。" << true << "ChildCode";
        QTest::newRow("not null")
            << "INSERT INTO TErrChild (ChildCode, ChildName) VALUES (?, ?)" << QVariantList{"C2", QVariant()}
            << "“ChildName”不能为空。" << true << "ChildName";
        // 'far too long' has twelve characters against VARCHAR(5). The next row checks that the
        // same text comes back when the value arrives through UPDATE.
        QTest::newRow("value too long in an insert")
            << "INSERT INTO TErrChild (ChildCode, ChildName) VALUES (?, ?)" << QVariantList{"C3", "far too long"}
            << "“ChildName”的内容超过 5 个字符。" << false << "ChildName";
        QTest::newRow("value too long in an update")
            << "UPDATE TErrChild SET ChildName = ? WHERE ChildCode = ?" << QVariantList{"far too long", "C1"}
            << "“ChildName”的内容超过 5 个字符。" << false << "ChildName";
        // m_t is tested for null before use. On SQLite the expected text and field name no column.
        QTest::newRow("parent missing")
            << "INSERT INTO TErrChild (ChildCode, ChildName, ParentCode) VALUES (?, ?, ?)" << QVariantList{"C4", "x", "P9"}
            << (m_t && m_t->engine() == Engine::SQLite ? "引用的资料不存在。" : "“ParentCode”引用的资料不存在。") << true
            << (m_t && m_t->engine() == Engine::SQLite ? "" : "ParentCode");
        // Deleting P1 while C1 still points at it; no field is expected.
        QTest::newRow("still referenced")
            << "DELETE FROM TErrParent WHERE ParentCode = ?" << QVariantList{"P1"}
            << "该记录已被其他资料引用，不能删除或修改。" << true << "";
    }

    void commonFailures()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QString, text);
        QFETCH(bool, sqliteEnforces);
        QFETCH(QString, field);
        if (!sqliteEnforces && m_t->engine() == Engine::SQLite)
            QSKIP("SQLite keeps no column widths; the data sets check them");
        const DbError e = failureOf(db(), sql, binds);
        QCOMPARE(e.text(), text);
        // Both sides are lower-cased, so a column reported in another letter case still matches.
        QCOMPARE(e.field().toLower(), field.toLower());
        // the driver's own words are kept for a closer look
        QVERIFY2(!e.details().isEmpty() && e.details() != e.text(), qPrintable(e.details()));
    }

    void lockTimeOut()
    {
        // A second connection built from the same info, so the row lock taken through db() blocks
        // it instead of being shared.
        Database other(m_t->info());
        // Each engine gets its own setting for a 100 ms wait, so the blocked UPDATE fails instead
        // of hanging.
        if (m_t->engine() == Engine::SQLite)
            other.exec(QStringLiteral("PRAGMA busy_timeout = 100"));
        else
            other.exec(QStringLiteral("SET lock_timeout = '100ms'"));
        // holding keeps the transaction open while the UPDATE on C1 takes the lock that the other
        // connection then waits on.
        Transaction holding(db());
        db().exec(QStringLiteral("UPDATE TErrChild SET ChildName = 'held' WHERE ChildCode = 'C1'"));
        const DbError e = failureOf(other, QStringLiteral("UPDATE TErrChild SET ChildName = ? WHERE ChildCode = ?"),
                                    {QStringLiteral("mine"), QStringLiteral("C1")});
        // Committed only after the failure is caught, so the lock is held for the whole attempt.
        holding.commit();
        QCOMPARE(e.text(), QStringLiteral("数据正被其他用户使用，请稍后再试。"));
        QVERIFY(!e.details().isEmpty());
    }

    void otherFailuresKeepTheDriversText()
    {
        // An unknown column gets no mapped text, so the text is the driver's message, which names
        // the column.
        const DbError e = failureOf(db(), QStringLiteral("SELECT NoSuchColumn FROM TErrChild"), {});
        QVERIFY2(e.text().contains(QStringLiteral("nosuchcolumn"), Qt::CaseInsensitive), qPrintable(e.text()));
    }
};

QTEST_GUILESS_MAIN(TstDriverError)
#include "tst_drivererror.moc"
