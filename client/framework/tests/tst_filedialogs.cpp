/*
 * Checks that opening a file dialog on a folder holding a live SQLite database, with its WAL and
 * shared-memory files, leaves this process's POSIX locks unchanged. It runs once for a dialog
 * prepared with PrepareFileDialog and once for a plain QFileDialog, which relies only on the
 * SetUpFileDialogs call in initTestCase. ourLocks takes a sorted snapshot of the locks from
 * /proc/locks before the dialog opens and again after it closes, and the two are compared. The
 * same executable also serves as a second process: started with "--other file sql", main runs that
 * one statement and prints its scalar. This lets the test confirm that commits still cross between
 * the two connections.
 */
#include "db/database.h"
#include "filedialogs.h"

#include <QApplication>
#include <QFile>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

using namespace qorvan;

namespace {

// Both the test and the "--other" child open the database through this, so they connect to the
// same file.
db::ConnectionInfo sqliteAt(const QString &file)
{
    db::ConnectionInfo i;
    i.engine = db::Engine::SQLite;
    i.dataSource = file;
    return i;
}

// The POSIX locks this process holds, as the kernel lists them.
QStringList ourLocks()
{
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList mine;
    // The pid is compared as bytes against field 4 of each line, after simplified() has collapsed
    // the runs of blanks so the split fields line up.
    const QByteArray pid = QByteArray::number(::getpid());
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // "1: POSIX  ADVISORY  READ 1234 08:01:5678 128 128"
        if (fields.size() >= 8 && fields[1] == "POSIX" && fields[4] == pid)
            mine << QString::fromLatin1(fields.mid(3).join(' '));
    }
    // Sorting makes the snapshot independent of the kernel's listing order, so before and after
    // compare by content alone.
    mine.sort();
    return mine;
}

} // namespace

class TstFileDialogs : public QObject {
    Q_OBJECT

    // Another workstation's process: one statement on the file, then gone.
    static QString other(const QString &file, const QString &sql)
    {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other"), file, sql});
        // On a timeout or a non-zero exit, the child's stderr is folded into the result, so a
        // failing QCOMPARE shows the database error text.
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            return QStringLiteral("<failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
        // trimmed() drops the newline main writes after the value; a statement with no value
        // yields an empty string.
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }

private slots:
    // Must run before any dialog is built, because the "plain QFileDialog" row depends on this
    // set-up alone.
    void initTestCase() { SetUpFileDialogs(*qApp); }

    // A dialog listing the database's folder leaves this process's locks on
    // the database, its WAL and its shared memory alone, so that the others
    // keep seeing this connection and it keeps seeing theirs.
    void listingKeepsTheDatabaseLocks_data()
    {
        QTest::addColumn<bool>("plainDialog");   // made by plain QFileDialog, prepared by the application set-up
        QTest::newRow("framework dialog") << false;
        QTest::newRow("plain QFileDialog") << true;
    }
    void listingKeepsTheDatabaseLocks()
    {
        QFETCH(bool, plainDialog);
        if (!QFile::exists(QStringLiteral("/proc/locks")))
            QSKIP("no /proc/locks here");
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qorvan.db"));
        db::Database::Options o;
        o.createIfMissing = true;
        db::Database db(sqliteAt(file), o);
        db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        // These files must exist, or the test would not be watching the WAL and shared-memory
        // locks that it names.
        QVERIFY(QFile::exists(file + QStringLiteral("-wal")));
        QVERIFY(QFile::exists(file + QStringLiteral("-shm")));
        const QStringList before = ourLocks();
        // An empty snapshot would make the final comparison pass trivially.
        QVERIFY2(!before.isEmpty(), "SQLite holds no lock to watch");

        auto d = std::make_unique<QFileDialog>(nullptr, QStringLiteral("导出"), dir.path());
        if (!plainDialog)
            PrepareFileDialog(d.get());
        d->setViewMode(QFileDialog::Detail);   // the type column too
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        // Both rows must end up with the widget dialog, because the QFileSystemModel is found
        // among its children.
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        auto *model = d->findChild<QFileSystemModel *>();
        QVERIFY(model);
        // Three rows: the database, its -wal file and its -shm file.
        QTRY_COMPARE(model->rowCount(model->index(dir.path())), 3);
        QTest::qWait(300);   // icons and types of the listed files
        // Asking for the type column and the icon of each file makes the model inspect every file,
        // which is the work that must not disturb the locks.
        for (int row = 0; row < 3; ++row) {
            const QModelIndex name = model->index(row, 0, model->index(dir.path()));
            QVERIFY(!model->data(name.siblingAtColumn(2)).toString().isEmpty());
            model->data(name, Qt::DecorationRole);
        }
        QTest::qWait(100);
        d->close();
        QCOMPARE(ourLocks(), before);

        // each side sees the other's commits
        QCOMPARE(other(file, QStringLiteral("INSERT INTO t VALUES (2)")), QString());
        QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
        db.exec(QStringLiteral("INSERT INTO t VALUES (3)"));
        QCOMPARE(other(file, QStringLiteral("SELECT COUNT(*) FROM t")), QStringLiteral("3"));
    }
};

int main(int argc, char **argv)
{
    // Child mode: argv[2] is the database file and argv[3] the statement. A DbError becomes stderr
    // text and exit code 1, which other() then reports.
    if (argc == 4 && std::strcmp(argv[1], "--other") == 0) {
        QCoreApplication app(argc, argv);
        try {
            db::Database db(sqliteAt(QString::fromLocal8Bit(argv[2])));
            const QVariant v = db.scalar(QString::fromUtf8(argv[3]));
            if (v.isValid())
                QTextStream(stdout) << v.toString() << '\n';
        } catch (const db::DbError &e) {
            QTextStream(stderr) << e.text() << '\n';
            return 1;
        }
        return 0;
    }
    // The normal test run needs QApplication rather than QCoreApplication, because it shows
    // widgets.
    QApplication app(argc, argv);
    TstFileDialogs t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_filedialogs.moc"
