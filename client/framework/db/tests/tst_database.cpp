/*
 * Checks the options Database takes on an empty TestDb. These are statement and lock time-outs,
 * and the mode and group of a newly created SQLite file and its -wal and -shm companions. An
 * unknown file group must also be refused without leaving a file. modeOf and groupOf read the
 * file's stat record directly and return -1 when the file is missing, so a missing companion file
 * fails the comparison.
 */
#include "testdb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorvan;
using namespace qorvan::db;

class TstDatabase : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;

    static int modeOf(const QString &path)
    {
        struct stat st {};
        // Only the permission bits are kept, for example 0600 out of a regular file's full mode.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    }
    static long groupOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? long(st.st_gid) : -1;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // No schema is needed: these tests use their own tables or files.
        m_t = std::make_unique<test::TestDb>(false);
    }

    // A statement or a lock that takes longer than the time-out fails with a
    // clear error instead of freezing the client.
    void timeOuts()
    {
        Database::Options o;
        o.connectTimeoutSec = 1;
        o.statementTimeoutMs = 300;
        QElapsedTimer t;
        if (m_t->info().engine == Engine::PostgreSQL) {
            // The default options give a one-minute statement time-out; the quick connection
            // overrides it with 300 ms.
            QCOMPARE(m_t->db().scalar(QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("1min"));
            Database quick(m_t->info(), o);
            t.start();
            try {
                quick.scalar(QStringLiteral("SELECT pg_sleep(5)"));
                QFAIL("a statement past its time-out ran to the end");
            } catch (const DbError &e) {
                QVERIFY2(e.text().contains(QStringLiteral("超时")), qPrintable(e.text()));
            }
            // pg_sleep(5) would last 5000 ms, so finishing within 3000 shows the statement was
            // cancelled, not waited out.
            QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
            // the connection goes on working afterwards
            QCOMPARE(quick.scalar(QStringLiteral("SELECT 1")).toInt(), 1);
        } else {
            // another process holds the write lock: the wait ends after the time-out
            m_t->db().begin();
            Database waiting(m_t->info(), o);
            t.start();
            // The second connection's begin must wait for the lock held by the first and then give
            // up with a DbError.
            QVERIFY_THROWS_EXCEPTION(DbError, waiting.begin());
            const qint64 ms = t.elapsed();
            // The rollback comes before the timing check so the lock is released even when that
            // check fails and leaves the slot.
            m_t->db().rollback();
            // At least 800 ms shows it really waited rather than failing at once; under 5000 shows
            // it did not hang.
            QVERIFY2(ms >= 800 && ms < 5000, qPrintable(QString::number(ms)));
        }
    }

    void newSqliteFileIsNotWorldReadable_data()
    {
        QTest::addColumn<bool>("withGroup");
        QTest::newRow("owner only") << false;
        QTest::newRow("shared with a group") << true;
    }
    void newSqliteFileIsNotWorldReadable()
    {
        QFETCH(bool, withGroup);
        if (m_t->info().engine != Engine::SQLite)
            QSKIP("a PostgreSQL database has no file of ours");
        // root may give the file any group; others only one of their own
        const gid_t gid = ::getuid() == 0 ? gid_t(65534) : ::getgid();
        const struct group *g = ::getgrgid(gid);
        if (withGroup && !g)
            QSKIP("no group to share with");
        // With umask 022 a plain new file would be 0644, so 0600 or 0660 shows that Database
        // narrows the mode itself.
        const ::mode_t oldMask = ::umask(022);
        QTemporaryDir dir;
        ConnectionInfo info;
        info.dataSource = dir.filePath(QStringLiteral("new.db"));
        Database::Options o;
        o.createIfMissing = true;
        if (withGroup)
            o.fileGroup = QString::fromLocal8Bit(g->gr_name);
        {
            Database db(info, o);
            // The write makes the companion files appear, so all three paths can be checked while
            // the connection is still open.
            db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
            db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
            const int want = withGroup ? 0660 : 0600;
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                const QString path = info.dataSource + suffix;
                QCOMPARE(modeOf(path), want);
                if (withGroup)
                    QCOMPARE(groupOf(path), long(gid));
            }
        }
        ::umask(oldMask);
    }

    void unknownGroupIsRefused()
    {
        if (m_t->info().engine != Engine::SQLite)
            QSKIP("a PostgreSQL database has no file of ours");
        QTemporaryDir dir;
        ConnectionInfo info;
        info.dataSource = dir.filePath(QStringLiteral("new.db"));
        Database::Options o;
        o.createIfMissing = true;
        o.fileGroup = QStringLiteral("no-such-group-qv");
        // The constructor itself must throw, and the check after it shows no database file was
        // left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, Database(info, o));
        QVERIFY(!QFile::exists(info.dataSource));
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
