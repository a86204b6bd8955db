// The connection dialog on a first start: it comes up without a complaint,
// and it creates a demo or an empty database where its boxes point, then
// connects the client to it.
#include "connectiondialog.h"
#include "passwords.h"
#include "recordingsink.h"
#include "startup.h"
#include "testdb.h"
#include "db/database.h"
#include "db/procedures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <QtTest>
#include <unistd.h>

using namespace qorvan;

namespace {

// Connects to the server's "postgres" database to drop another one, since a database cannot be
// dropped from a connection to itself; IF EXISTS lets cleanup pass over a name whose database was
// never made because a test stopped early.
void dropServerDatabase(const QString &name)
{
    db::Database server(test::TestDb::serverInfo(QStringLiteral("postgres")));
    server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));   // a name of the test's own making
}

} // namespace

// All slots share one throwaway home folder, so the ~/.pgpass the dialog writes, the .udl files
// and any SQLite databases land inside m_home and go away with it.
class TstConnection : public QObject {
    Q_OBJECT
    QTemporaryDir m_home;
    // Filled by pointAtNewDatabase and emptied by cleanupTestCase; SQLite files need no list
    // because they sit inside m_home.
    QStringList m_serverDatabases;

    // Points the dialog at a new database of the engine under test.
    QString pointAtNewDatabase(TConnectionForm &form)
    {
        // Provider index 0 is the file page; each call takes a fresh UUID-named file under "new/",
        // so no two rows share a database, and the path is returned as typed into the box.
        if (test::TestDb::engine() == db::Engine::SQLite) {
            form.ComboBox_Provider->setCurrentIndex(0);
            form.Edit_File->setText(m_home.filePath(QStringLiteral("new/%1.db").arg(QUuid::createUuid().toString(QUuid::Id128))));
            return form.Edit_File->text();
        }
        // Id128 yields 32 hex digits with no braces or dashes; taking 16 keeps the name short and
        // a plain unquoted identifier for the DROP in dropServerDatabase.
        const QString name = QStringLiteral("qorvan_c_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        // Recorded before the dialog makes anything, so the database is dropped at the end even if
        // the slot fails after creating it.
        m_serverDatabases << name;
        // Host, user and password of the test server for this name are copied into the server
        // page, provider index 1.
        const db::ConnectionInfo s = test::TestDb::serverInfo(name);
        form.ComboBox_Provider->setCurrentIndex(1);
        form.Edit_Server->setText(s.dataSource);
        form.Edit_Database->setText(name);
        form.Edit_User->setText(s.user);
        form.Edit_Password->setText(s.password);
        return name;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Done once before any slot makes or opens a database.
        db::registerCoreProcedures();
        // the dialog writes ~/.pgpass and proposes a file in the data folder
        qputenv("HOME", m_home.path().toUtf8());
        // firstStartOpensTheDialogWithoutAComplaint expects the proposed file under this folder,
        // at share/qorvan/qorvan.db.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("share")).toUtf8());
    }

    // With no .udl present ConnectDataModule opens the dialog modally; the zero-delay timer fires
    // inside that modal loop, records the proposed file and rejects, so ConnectDataModule returns
    // no data module.
    void firstStartOpensTheDialogWithoutAComplaint()
    {
        const QString udl = m_home.filePath(QStringLiteral("config/Connection.udl"));
        test::RecordingSink sink;
        QPointer<TConnectionForm> seen;
        QString proposedFile;
        QTimer::singleShot(0, [&] {
            // If no modal dialog is active the pointer stays null, proposedFile stays empty and
            // the next check reports that the dialog never appeared.
            seen = qobject_cast<TConnectionForm *>(QApplication::activeModalWidget());
            if (seen) {
                proposedFile = seen->Edit_File->text();
                seen->reject();
            }
        });
        QVERIFY(!ConnectDataModule(udl));
        QVERIFY2(!proposedFile.isEmpty(), "the connection dialog did not come up");
        // An empty sink means nothing was shown to the user before or after the dialog.
        QVERIFY(sink.texts.isEmpty());
        // a new database of this user goes to the user's data folder
        QCOMPARE(proposedFile, m_home.filePath(QStringLiteral("share/qorvan/qorvan.db")));
        QVERIFY(!QFile::exists(udl));
    }

    // The creation boxes follow right under the file row: the file page is
    // not padded to the height of the server page.
    void noGapUnderTheShortPage_data()
    {
        QTest::addColumn<int>("provider");
        QTest::newRow("file") << 0;
        QTest::newRow("server") << 1;
    }

    // Positions are mapped into form coordinates: the bottom edge of the page's last box against
    // the top of GroupBox_Create. E.g. a 30 px box ending at y=120 and the group at y=126 gives a
    // gap of 6, which passes; a gap of 30 or more, or any overlap, fails.
    void noGapUnderTheShortPage()
    {
        QFETCH(int, provider);
        TConnectionForm form(m_home.filePath(QStringLiteral("config/layout.udl")));
        form.ComboBox_Provider->setCurrentIndex(provider);
        form.show();
        // Layout geometry is final only once the window is shown and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit *last = provider == 0 ? form.Edit_File : form.Edit_Password;
        QWidget *group = form.findChild<QWidget *>(QStringLiteral("GroupBox_Create"));
        QVERIFY(group);
        const int lastBottom = last->mapTo(&form, QPoint(0, last->height())).y();
        const int gap = group->mapTo(&form, QPoint()).y() - lastBottom;
        QVERIFY2(gap >= 0 && gap < last->height(), qPrintable(QStringLiteral("gap of %1 px").arg(gap)));
    }

    // A non-empty refusal is the one message createDatabase must show while making nothing; demo
    // rows take no admin password from the boxes, so even differing entries pass.
    void create_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeated");
        QTest::addColumn<QString>("refusal");   // empty: the database is made

        QTest::newRow("demo") << true << "" << "" << "";
        QTest::newRow("demo ignores typed passwords") << true << "x" << "y" << "";
        QTest::newRow("empty with a password") << false << "S3cret!" << "S3cret!" << "";
        QTest::newRow("empty without a password") << false << "" << "" << "请输入管理员 admin 的密码。";
        QTest::newRow("empty, passwords differ") << false << "S3cret!" << "S3cret" << "两次输入的密码不一致。";
    }

    void create()
    {
        QFETCH(bool, demo);
        QFETCH(QString, password);
        QFETCH(QString, repeated);
        QFETCH(QString, refusal);
        // The data tag in the file name gives each row its own .udl.
        const QString udl = m_home.filePath(QStringLiteral("config/%1.udl").arg(QTest::currentDataTag()));
        TConnectionForm form(udl);
        pointAtNewDatabase(form);
        form.Edit_AdminPassword->setText(password);
        form.Edit_AdminPassword2->setText(repeated);
        test::RecordingSink sink;
        const bool made = form.createDatabase(demo);
        // Refusal: exactly the expected message, no .udl written, and on SQLite no database file
        // left behind.
        if (!refusal.isEmpty()) {
            QVERIFY(!made);
            QCOMPARE(sink.texts, QStringList{refusal});
            QVERIFY(!QFile::exists(udl));
            if (test::TestDb::engine() == db::Engine::SQLite)
                QVERIFY(!QFile::exists(form.Edit_File->text()));
            return;
        }
        // A failed creation prints the collected messages as the failure text.
        QVERIFY2(made, qPrintable(sink.texts.join(QLatin1Char('\n'))));
        QCOMPARE(sink.texts.size(), 1);   // the one note on how to log in
        QVERIFY(sink.last().contains(QStringLiteral("admin")));

        // the client now connects through the written file, schema current
        sink.texts.clear();
        // Connects through the .udl that createDatabase wrote, and must do so without a single
        // message.
        std::unique_ptr<TDM> dm = ConnectDataModule(udl);
        QVERIFY(dm);
        QVERIFY(sink.texts.isEmpty());
        // Reading the file back checks what was saved and opens a second, direct connection to
        // look at the admin row.
        const db::ConnectionInfo written = db::ConnectionInfo::readFile(udl);
        QVERIFY(written.password.isEmpty());   // a server password goes to ~/.pgpass only
        db::Database db(written);
        const QString stored = db.scalar(QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = ?"),
                                         {QStringLiteral("admin")}).toString();
        // the log-in's own check: the demo's admin opens with an empty box
        QCOMPARE(checkPassword(stored, demo ? QString() : password), PasswordMatch::Yes);
        QCOMPARE(checkPassword(stored, QStringLiteral("wrong")), PasswordMatch::No);
        // Only a typed password is checked to be stored as a hash; the demo's stored value is
        // checked through checkPassword alone.
        if (!demo)
            QVERIFY(isPasswordHash(stored));
        // An empty database holds just the admin row, while the demo brings more users.
        const int users = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser")).toInt();
        if (demo)
            QVERIFY2(users > 1, "the demo rows were not loaded");
        else
            QCOMPARE(users, 1);
    }

    // "new" means new: an existing file is never written over or mixed into
    void refusesAnExistingFile()
    {
        // Only the SQLite engine takes a file path.
        if (test::TestDb::engine() != db::Engine::SQLite)
            QSKIP("a file of the SQLite engine");
        const QString udl = m_home.filePath(QStringLiteral("config/existing.udl"));
        const QString file = m_home.filePath(QStringLiteral("existing.db"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep me");
        }
        TConnectionForm form(udl);
        form.ComboBox_Provider->setCurrentIndex(0);
        form.Edit_File->setText(file);
        test::RecordingSink sink;
        // Even the demo variant is refused, the message names the file, and the file keeps its
        // bytes and gets no .udl.
        QVERIFY(!form.createDatabase(true));
        QCOMPARE(sink.texts, QStringList{QStringLiteral("文件 %1 已存在，请换一个文件名。").arg(file)});
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QVERIFY(!QFile::exists(udl));
    }

    // A database that cannot be made is reported; no connection is saved.
    void failureSavesNothing()
    {
        if (test::TestDb::engine() != db::Engine::SQLite)
            QSKIP("a file of the SQLite engine");
        const QString udl = m_home.filePath(QStringLiteral("config/failed.udl"));
        const QString blocker = m_home.filePath(QStringLiteral("blocker"));
        {
            QFile f(blocker);   // a file where the database's folder should be
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TConnectionForm form(udl);
        form.ComboBox_Provider->setCurrentIndex(0);
        // A folder cannot be made below a regular file, so creating this database fails.
        form.Edit_File->setText(blocker + QStringLiteral("/new.db"));
        test::RecordingSink sink;
        QVERIFY(!form.createDatabase(true));
        QCOMPARE(sink.texts.size(), 1);
        // Only the message prefix is fixed; the rest is the underlying error text.
        QVERIFY2(sink.last().startsWith(QStringLiteral("新建数据库失败：")), qPrintable(sink.last()));
        QVERIFY(!QFile::exists(udl));
        QVERIFY(form.isEnabled());   // the dialog is usable again
    }

    // Rule the rows spell out: an existing file beside the program wins, then an existing file in
    // the own folder, then beside if the program folder is writable, else own.
    void chooseUdlPath_data()
    {
        QTest::addColumn<bool>("besideExists");
        QTest::addColumn<bool>("ownExists");
        QTest::addColumn<bool>("programDirWritable");
        QTest::addColumn<QString>("chosen");   // "beside" or "own"

        QTest::newRow("build tree with a file") << true << false << true << "beside";
        QTest::newRow("beside wins over own") << true << true << false << "beside";
        QTest::newRow("installed, user set up") << false << true << false << "own";
        QTest::newRow("own wins over writable folder") << false << true << true << "own";
        QTest::newRow("build tree, first start") << false << false << true << "beside";
        QTest::newRow("installed, first start") << false << false << false << "own";
    }

    void chooseUdlPath()
    {
        QFETCH(bool, besideExists);
        QFETCH(bool, ownExists);
        QFETCH(bool, programDirWritable);
        QFETCH(QString, chosen);
        // Root ignores permission bits, so a read-only program folder would still be writable and
        // the rows expecting "own" would get "beside".
        if (!programDirWritable && geteuid() == 0)
            QSKIP("every folder is writable to root");
        QTemporaryDir program, config;
        const QString beside = program.filePath(QStringLiteral("Connection.udl"));
        const QString own = config.filePath(QStringLiteral("Connection.udl"));
        // Creates empty files for the rows that say they exist.
        for (const auto &[make, path] : {std::pair{besideExists, beside}, std::pair{ownExists, own}})
            if (make) {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
            }
        if (!programDirWritable)
            QVERIFY(QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        const QString got = ChooseUdlPath(program.path(), config.path());
        // Write permission comes back before the compare, so the temporary folder can still be
        // removed when QCOMPARE fails.
        QFile::setPermissions(program.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(got, chosen == QLatin1String("beside") ? beside : own);
    }

    // Drops every server database the slots made; on SQLite the list is empty.
    void cleanupTestCase()
    {
        for (const QString &name : std::as_const(m_serverDatabases))
            dropServerDatabase(name);
    }
};

QTEST_MAIN(TstConnection)
#include "tst_connection.moc"
