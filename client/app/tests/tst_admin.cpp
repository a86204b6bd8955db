/*
 * Tests the command-line admin tool by running it as a child process against the test database. It
 * covers refused argument combinations, setting a password read from a file, and creating a
 * database on PostgreSQL or as a SQLite file. initTestCase writes one Connection.udl, pointing at
 * the test database, into a temporary folder. init resets TSysUser to a single 'clerk' with a
 * known password before each test, so password checks start from the same hash.
 */
#include "passwords.h"
#include "testdb.h"
#include "db/schema.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qorvan;
using namespace qorvan::db;

class TstAdmin : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDb> m_t;
    QString m_udl;

    // A code of -1 with empty output means the tool did not finish in time.
    struct Run {
        int code = -1;
        QString out, err;
    };

    // The PostgreSQL password reaches the tool only through PGPASSWORD, taken from
    // QORVAN_TEST_PG_PASSWORD. After 120 s without an end the default Run is returned.
    static Run admin(const QStringList &args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("QORVAN_TEST_PG_PASSWORD"));
        p.setProcessEnvironment(env);
        p.setStandardInputFile(QProcess::nullDevice());   // no terminal: nothing may be asked
        p.start(QStringLiteral(QORVAN_ADMIN), args);
        if (!p.waitForFinished(120000))
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }

    // Each call writes a new file named by a UUID in the temporary folder, so tests and data rows
    // never share a password file.
    QString secretFile(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("pw-%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(content);
        return path;
    }

    static bool isPg() { return test::TestDb::engine() == Engine::PostgreSQL; }

    static QStringList pgServer()
    {
        return {QStringLiteral("--pg"),
                qEnvironmentVariable("QORVAN_TEST_PG_HOST", QStringLiteral("127.0.0.1")) + QLatin1Char(':')
                    + qEnvironmentVariable("QORVAN_TEST_PG_PORT", QStringLiteral("5432")),
                QStringLiteral("--user"), qEnvironmentVariable("QORVAN_TEST_PG_USER", QStringLiteral("postgres"))};
    }

    // Counts databases whose name matches exactly, so a mixed-case name and its lower-case form
    // are counted apart.
    int databasesNamed(const QString &name)
    {
        return m_t->db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt();
    }

    // Connects to the postgres catalog, because PostgreSQL does not drop the database a session is
    // connected to; FORCE ends other sessions still on it.
    void dropDatabase(const QString &name)
    {
        ConnectionInfo server = m_t->info();
        server.catalog = QStringLiteral("postgres");
        Database admin(server);
        // the name is made by this test from letters, digits and '_'
        admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }

    QString storedPwd()
    {
        return m_t->db().scalar(QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = 'clerk'")).toString();
    }

private slots:
    // The udl file holds the test database's own connection, so every admin run reaches the same
    // data the checks read.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        m_udl = m_dir.filePath(QStringLiteral("Connection.udl"));
        m_t->info().writeFile(m_udl);
    }

    void init()
    {
        m_t->db().exec(QStringLiteral("DELETE FROM TSysUser"));
        m_t->db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd) VALUES ('clerk', '出纳', ?)"),
                       {hashPassword(QStringLiteral("old secret"))});
    }

    void refusedCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("--sqlite with --pg") << QStringList{"version", "--sqlite", "x.db", "--pg", "h", "--db", "d"}
                                            << "exclude each other";
        QTest::newRow("--udl with --sqlite") << QStringList{"version", "--sqlite", "x.db", "--udl", "C.udl"}
                                             << "exclude each other";
        QTest::newRow("port not a number") << QStringList{"version", "--pg", "127.0.0.1:abc", "--db", "d"}
                                           << "端口“abc”无效";
    }
    void refusedCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const Run r = admin(args);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(error), qPrintable(r.err));
    }

    void setPassword_data()
    {
        QTest::addColumn<QByteArray>("password");
        QTest::addColumn<bool>("allowEmpty");
        QTest::addColumn<bool>("newerSchema");
        QTest::addColumn<QString>("error");   // empty: it works
        QTest::newRow("new password") << QByteArray("新密码 2\n") << false << false << "";
        QTest::newRow("empty file refused") << QByteArray() << false << false << "empty";
        QTest::newRow("empty line refused") << QByteArray("\n") << false << false << "empty";
        QTest::newRow("empty on request") << QByteArray() << true << false << "";
        QTest::newRow("newer schema refused") << QByteArray("新密码 2\n") << false << true << "newer";
    }
    void setPassword()
    {
        QFETCH(QByteArray, password);
        QFETCH(bool, allowEmpty);
        QFETCH(bool, newerSchema);
        QFETCH(QString, error);
        // Raising one area's stored version above the program's makes the schema newer than the
        // program. It is lowered again before any check, so a failing compare does not leave it
        // raised.
        const QString area = schema::programVersions().firstKey();
        if (newerSchema)
            m_t->db().exec(QStringLiteral("UPDATE TSysSchema SET Version = Version + 1 WHERE Area = ?"), {area});
        QStringList args{"set-password", "clerk", "--udl", m_udl, "--password-file", secretFile(password)};
        if (allowEmpty)
            args << QStringLiteral("--allow-empty");
        const Run r = admin(args);
        if (newerSchema)
            m_t->db().exec(QStringLiteral("UPDATE TSysSchema SET Version = Version - 1 WHERE Area = ?"), {area});
        const QString now = storedPwd();
        if (!error.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(error), qPrintable(r.err));
            // A refused run must leave the old password in place.
            QVERIFY(verifyPasswordHash(now, QStringLiteral("old secret")));
        } else {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            // Trimmed, because the file's trailing newline is not part of the password: "新密码 2\n"
            // must match "新密码 2". The empty-on-request row compares with an empty password.
            QCOMPARE(checkPassword(now, QString::fromUtf8(password).trimmed()), PasswordMatch::Yes);
        }
    }

    // Without the administrator's password nothing is built.
    void createAsksForThePasswordFirst()
    {
        // The password file does not exist, so the tool must fail before it builds anything: no
        // database on the server, no SQLite file.
        const QString missing = m_dir.filePath(QStringLiteral("no-such-password-file"));
        if (isPg()) {
            // Twelve characters of a lower-case hex UUID give only letters, digits and '_', as
            // dropDatabase's unquoted name needs.
            const QString name = QStringLiteral("qorvan_c_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            const Run r = admin(QStringList{"create"} + pgServer() + QStringList{"--db", name, "--password-file", missing});
            QCOMPARE(r.code, 1);
            QCOMPARE(databasesNamed(name), 0);
        } else {
            const QString file = m_dir.filePath(QStringLiteral("never.db"));
            const Run r = admin({"create", "--sqlite", file, "--password-file", missing});
            QCOMPARE(r.code, 1);
            QVERIFY(!QFile::exists(file));
        }
    }

    // PostgreSQL: a mixed-case name is one lower-case database throughout.
    // SQLite: the new file is private, or shared with the group named.
    void createThenCreateAgain()
    {
        const QString pw = secretFile("管理员 1\n");
        if (isPg()) {
            const QString lower = QStringLiteral("qorvan_c_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
            // "qorvan_c_" is nine characters, so mixed has the same suffix with capitals only in
            // the prefix.
            const QString mixed = QStringLiteral("Qorvan_C_") + lower.mid(9);
            // The second create must also exit with 0 and report "exists already" instead of
            // failing.
            for (int round = 0; round < 2; ++round) {
                const Run r = admin(QStringList{"create"} + pgServer() + QStringList{"--db", mixed, "--password-file", pw});
                QVERIFY2(r.code == 0, qPrintable(r.err));
                QVERIFY2(r.out.contains(round == 0 ? QStringLiteral("created database ") + lower
                                                   : QStringLiteral("exists already")),
                         qPrintable(r.out));
            }
            // Both runs must have worked on one lower-case database, and none was made under the
            // mixed-case name.
            QCOMPARE(databasesNamed(lower), 1);
            QCOMPARE(databasesNamed(mixed), 0);
            dropDatabase(lower);
        } else {
            // Run as root, the test shares with group id 65534; otherwise with its own group. The
            // test is skipped when that group has no entry.
            const gid_t gid = ::getuid() == 0 ? gid_t(65534) : ::getgid();
            const struct group *g = ::getgrgid(gid);
            if (!g)
                QSKIP("no group to share with");
            const QString group = QString::fromLocal8Bit(g->gr_name);
            for (const QString &name : {QStringLiteral("private.db"), QStringLiteral("shared.db")}) {
                const QString file = m_dir.filePath(name);
                QStringList args{"create", "--sqlite", file, "--password-file", pw};
                if (name == QLatin1String("shared.db"))
                    args << QStringLiteral("--group") << group;
                const Run r = admin(args);
                QVERIFY2(r.code == 0, qPrintable(r.err));
                struct stat st {};
                QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
                // Only the permission bits are compared: 0600 for the private file, 0660 when a
                // group was named, and then the file must belong to that group.
                QCOMPARE(int(st.st_mode & 0777), name == QLatin1String("shared.db") ? 0660 : 0600);
                if (name == QLatin1String("shared.db"))
                    QCOMPARE(st.st_gid, gid);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TstAdmin)
#include "tst_admin.moc"
