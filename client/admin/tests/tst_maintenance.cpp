/*
 * Tests the admin maintenance code: backup file names and target paths, reading the catalog from a
 * connection string, backup and restore round trips, rejection of corrupt or truncated backups,
 * the administrator-only rule, and the maintenance window. A FormFixture provides the database,
 * seeded once in initTestCase with two users, two groups and one message. Tests that touch data
 * compare whole-database snapshots from snapshot() taken before and after the operation. Any test
 * that alters rows through change() must leave the seed as it was, either by restoring a backup or
 * by undoing the rows by hand, because later tests compare against it.
 */
#include "db/connectioninfo.h"
#include "db/error.h"
#include "db/query.h"
#include "formfixture.h"
#include "maintenance.h"
#include "recordingsink.h"
#include "userrights.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QtTest>

using namespace qorvan;

class TstMaintenance : public QObject {
    Q_OBJECT
    test::FormFixture f;
    // Holds every backup file the tests write; the folder is removed with the test object, so file
    // names only need to be unique within one run.
    QTemporaryDir m_files;
    db::Database &db() { return f.db(); }

    // Every row of every table, as text, in a fixed order.
    QMap<QString, QStringList> snapshot(db::Database &d)
    {
        QMap<QString, QStringList> all;
        QStringList tables = d.sql().tables(QSql::Tables);
        for (const QString &t : tables) {
            // SQLite's own bookkeeping tables are skipped so that they cannot make two otherwise
            // equal databases differ.
            if (t.startsWith(QLatin1String("sqlite_")))
                continue;
            QStringList rows;
            db::Query q(d);
            q.exec(QStringLiteral("SELECT * FROM %1").arg(t));
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.columnCount(); ++i)
                    values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
                rows << values.join(QLatin1Char('|'));
            }
            // Rows are sorted so that a restore which stores rows in another physical order still
            // compares equal.
            rows.sort();
            // Table names are lower-cased so engines that report names in different case give the
            // same keys; tests look tables up as "tsysuser".
            all.insert(t.toLower(), rows);
        }
        return all;
    }
    // Makes one insert, one update and one delete, plus a new message, so that a restore must undo
    // every kind of change.
    void change(db::Database &d)
    {
        d.exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('late', '后来的')"));
        d.exec(QStringLiteral("UPDATE TSysUser SET UserName = '改了' WHERE UserCode = 'first'"));
        d.exec(QStringLiteral("DELETE FROM TUserGroup WHERE GroupName = '仓库'"));
        d.exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content) VALUES (?, 'a', 'b', '新')"),
               {QDateTime::currentDateTime()});
    }
    QString file(const QString &name) { return m_files.filePath(name); }
    // Only PostgreSQL needs the external pg_dump tool; on SQLite this is always false and every
    // test runs.
    bool pgToolsMissing() { return db().engine() == db::Engine::PostgreSQL && FindPgTool(QStringLiteral("pg_dump")).isEmpty(); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        f.start();
        // 'first' is a clerk and 'boss' an administrator; the rights test logs in as each.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin) VALUES ('first', '第一', 0), ('boss', '老板', 1)"));
        db().exec(QStringLiteral("INSERT INTO TUserGroup (GroupName, GroupDescription) VALUES ('仓库', '仓管'), ('财务', '会计')"));
        db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content) VALUES (?, 'first', 'boss', '旧')"),
                  {QDateTime(QDate(2026, 12, 1), QTime(8, 0))});
    }
    void cleanupTestCase()
    {
        // Clears any rights check so that the fixture can shut down without a rights refusal.
        SetRightsCheck({});
        f.stop();
    }
    // Runs after every test, so a test that fails after InstallUserRights does not leave its
    // rights in force for the next test.
    void cleanup() { SetRightsCheck({}); }

    void backupNames_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("name");
        // Each field is zero-padded to a fixed width, for example 9:05:07.045 becomes 090507_045,
        // so names sort in time order.
        QTest::newRow("small numbers padded") << QDateTime(QDate(2004, 12, 3), QTime(9, 5, 7, 45)) << "20041203_090507_045.bak";
        QTest::newRow("large numbers") << QDateTime(QDate(2026, 11, 30), QTime(23, 59, 58, 999)) << "20261130_235958_999.bak";
    }
    void backupNames()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, name);
        QCOMPARE(DefaultBackupName(at), name);
    }

    void targetPaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("folder with slash") << "/srv/bak/" << "/srv/bak/x.bak";
        QTest::newRow("folder with backslash") << "D:\\bak\\" << "D:\\bak\\x.bak";
        // A separator is added only when the folder lacks one; a trailing backslash is kept as it
        // stands.
        QTest::newRow("folder without separator") << "/srv/bak" << "/srv/bak/x.bak";
    }
    void targetPaths()
    {
        QFETCH(QString, folder);
        QFETCH(QString, path);
        QCOMPARE(BackupTargetPath(folder, QStringLiteral("x.bak")), path);
    }

    void databaseNameWhereverItStands_data()
    {
        QTest::addColumn<QString>("text");
        // The catalog must be found whether its key is first, in the middle, or last without a
        // closing semicolon.
        QTest::newRow("last, no semicolon")
            << "Provider=PostgreSQL;Data Source=127.0.0.1:5432;User ID=clerk;Initial Catalog=factory";
        QTest::newRow("first") << "Initial Catalog=factory;Provider=PostgreSQL;Data Source=127.0.0.1:5432;User ID=clerk;";
        QTest::newRow("middle") << "Provider=PostgreSQL;Initial Catalog=factory;Data Source=127.0.0.1:5432;User ID=clerk;";
    }
    void databaseNameWhereverItStands()
    {
        QFETCH(QString, text);
        QCOMPARE(db::ConnectionInfo::parse(text).catalog, QStringLiteral("factory"));
    }

    void roundTripRestoresEveryTable()
    {
        if (pgToolsMissing())
            QSKIP("pg_dump is not installed");
        const QString bak = file(QStringLiteral("round.bak"));
        const auto before = snapshot(db());
        // The target file must not exist yet, because a second backup to the same path throws
        // DbError.
        BackupDatabase(db(), bak);
        QVERIFY(QFileInfo(bak).size() > 0);
        // a second backup never overwrites the first
        QVERIFY_THROWS_EXCEPTION(db::DbError, BackupDatabase(db(), bak));
        // another workstation's connection, open all the time
        std::unique_ptr<db::Database> other;
        // A second connection, opened only on SQLite, must see the restored rows too, not stale
        // data.
        if (db().engine() == db::Engine::SQLite)
            other = std::make_unique<db::Database>(db().info());
        change(db());
        QVERIFY(snapshot(db()) != before);
        RestoreDatabase(db(), bak);
        QCOMPARE(snapshot(db()), before);
        if (other)
            QCOMPARE(snapshot(*other), before);
        // the connection works again, and so does writing
        change(db());
        RestoreDatabase(db(), bak);
        QCOMPARE(snapshot(db()), before);
    }

    void failedRestoreLeavesTheDatabase_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("garbage") << QByteArray("this is no backup at all\n").repeated(200);
        QTest::newRow("empty file") << QByteArray();
    }
    void failedRestoreLeavesTheDatabase()
    {
        QFETCH(QByteArray, content);
        // The data tag contains spaces, which become underscores, so "empty file" becomes
        // bad_empty_file.bak.
        const QString bad = file(QStringLiteral("bad_%1.bak").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const auto before = snapshot(db());
        try {
            RestoreDatabase(db(), bad);
            // Reached only if RestoreDatabase returned normally.
            QFAIL("a corrupt file was restored");
        } catch (const db::DbError &e) {
            QVERIFY(!e.text().isEmpty());
        }
        QCOMPARE(snapshot(db()), before);
        // A fresh count through the same connection must match the snapshot, which shows the
        // connection still works after the failure.
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser")).toInt(), before.value("tsysuser").size());
    }

    void truncatedBackupLeavesTheDatabase()
    {
        if (pgToolsMissing())
            QSKIP("pg_dump is not installed");
        const QString whole = file(QStringLiteral("whole.bak"));
        BackupDatabase(db(), whole);
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        const QString half = file(QStringLiteral("half.bak"));
        QFile out(half);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The first half of a valid backup, so the file starts correctly and ends midway.
        out.write(bytes.left(bytes.size() / 2));
        out.close();
        // Added after the backup was taken, so a partial restore would show up as this row going
        // missing.
        db().exec(QStringLiteral("INSERT INTO TUserGroup (GroupName) VALUES ('半截')"));
        const auto before = snapshot(db());
        QVERIFY_THROWS_EXCEPTION(db::DbError, RestoreDatabase(db(), half));
        QCOMPARE(snapshot(db()), before);
        // Removes the row again so the seed stays as it was for later tests.
        db().exec(QStringLiteral("DELETE FROM TUserGroup WHERE GroupName = '半截'"));
    }

    void onlyAdministratorsBackUpAndRestore_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("clerk") << "first" << false;
        QTest::newRow("administrator") << "boss" << true;
    }
    void onlyAdministratorsBackUpAndRestore()
    {
        QFETCH(QString, user);
        QFETCH(bool, allowed);
        if (pgToolsMissing())
            QSKIP("pg_dump is not installed");
        const QString bak = file(QStringLiteral("by_%1.bak").arg(user));
        // Backing up before the rights are installed gives both users a file to restore.
        BackupDatabase(db(), bak);   // no rights check installed yet
        change(db());
        const auto changed = snapshot(db());
        InstallUserRights(user);
        bool refused = false;
        try {
            RestoreDatabase(db(), bak);
        } catch (const db::DbError &e) {
            // Only the rights refusal text counts as refused; any other DbError leaves refused
            // false, and the comparison below then fails.
            refused = e.text().startsWith(QStringLiteral("对不起，您没有使用"));
        }
        QCOMPARE(refused, !allowed);
        // For a clerk the changed data must remain; for an administrator the restore brings back
        // the snapshot.
        QCOMPARE(snapshot(db()) == changed, !allowed);
        QCOMPARE(QFileInfo::exists(bak + QStringLiteral("2")), false);
        try {
            // Errors are swallowed here; whether the backup ran is judged only by the file
            // existing afterwards.
            BackupDatabase(db(), bak + QStringLiteral("2"));
        } catch (const db::DbError &) {
        }
        QCOMPARE(QFileInfo::exists(bak + QStringLiteral("2")), allowed);
        // The undo below is done by hand because the clerk's run never restored; the group is
        // reinserted only if the restore did not already bring it back.
        SetRightsCheck({});
        db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode = 'late'"));
        db().exec(QStringLiteral("UPDATE TSysUser SET UserName = '第一' WHERE UserCode = 'first'"));
        db().exec(QStringLiteral("DELETE FROM TSysMessageManage WHERE Content = '新'"));
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM TUserGroup WHERE GroupName = '仓库'")).toInt() == 0)
            db().exec(QStringLiteral("INSERT INTO TUserGroup (GroupName, GroupDescription) VALUES ('仓库', '仓管')"));
    }

    void windowAsksForAFileAndTheOtherUsers()
    {
        test::RecordingSink sink;
        TSysDataMaintenance w;
        w.Edit_RestoreFolder->setText(m_files.path());
        // With no file selected, Restore only shows the prompt asking for a file.
        w.FileListBox1->setCurrentRow(-1);
        w.Button_Restore->click();
        QCOMPARE(sink.texts, QStringList{QStringLiteral("请选择要恢复的数据库文件")});
        // the window's backup lands in the folder and shows in the restore list
        if (pgToolsMissing())
            return;
        w.Edit_Folder->setText(m_files.path());
        w.Edit_BDPath->setText(QStringLiteral("fromwindow.bak"));
        // The label shows the combined path exactly as BackupTargetPath builds it from the folder
        // and the name.
        QCOMPARE(w.LabelDBPath->text(), BackupTargetPath(m_files.path(), QStringLiteral("fromwindow.bak")));
        // Taken before the backup, so after a successful restore the later Landing update and
        // inserted group must be gone.
        const auto before = snapshot(db());
        w.Button_Backup->click();
        QCOMPARE(sink.last(), QStringLiteral("数据备份成功！"));
        w.fillFileList();
        QVERIFY(!w.FileListBox1->findItems(QStringLiteral("fromwindow.bak"), Qt::MatchExactly).isEmpty());
        // answering no to the question restores nothing
        db().exec(QStringLiteral("UPDATE TSysUser SET Landing = 1 WHERE UserCode = 'first'"));
        w.FileListBox1->setCurrentItem(w.FileListBox1->findItems(QStringLiteral("fromwindow.bak"), Qt::MatchExactly).first());
        // The queued answer "No" makes the restore question decline.
        sink.answers.enqueue(QMessageBox::No);
        db().exec(QStringLiteral("INSERT INTO TUserGroup (GroupName) VALUES ('留下')"));
        w.Button_Restore->click();
        QVERIFY2(sink.last().contains(QStringLiteral("1 位用户在线")), qPrintable(sink.texts.join(QLatin1Char('|'))));
        // Declining left the row written after the backup in place.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TUserGroup WHERE GroupName = '留下'")), 1);
        sink.answers.enqueue(QMessageBox::Yes);
        w.Button_Restore->click();
        QCOMPARE(sink.last(), QStringLiteral("数据恢复成功,请重新起动程序！"));
        // After "Yes", every table matches the state at backup time.
        QCOMPARE(snapshot(db()), before);
    }
};

QTEST_MAIN(TstMaintenance)
#include "tst_maintenance.moc"
