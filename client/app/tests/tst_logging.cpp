// Warnings reach the log file in the user's state folder, and secrets never do.
#include "logging.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

class TstLogging : public QObject {
    Q_OBJECT
    QTemporaryDir m_state;

private slots:
    void maskSecrets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");

        // Each row is an input and its masked form; only the secret's value becomes ***, and keys,
        // separators and the rest of the text stay as they are.
        QTest::newRow("udl line") << "Provider=PostgreSQL;Data Source=db:5432;User ID=qv;Password=hunter2;"
                                  << "Provider=PostgreSQL;Data Source=db:5432;User ID=qv;Password=***;";
        QTest::newRow("last key, no semicolon") << "User ID=qv;Password=hunter2" << "User ID=qv;Password=***";
        QTest::newRow("any case, spaces") << "PASSWORD = hunter2 then" << "PASSWORD = *** then";
        QTest::newRow("pwd key") << "pwd=hunter2;x=1" << "pwd=***;x=1";
        QTest::newRow("environment") << "PGPASSWORD=hunter2 psql" << "PGPASSWORD=*** psql";
        // A quoted value is masked whole, spaces and semicolon included.
        QTest::newRow("quoted with spaces") << "password='a b; c' host=x" << "password=*** host=x";
        QTest::newRow("libpq key words") << "host=x password=hunter2 dbname=q" << "host=x password=*** dbname=q";
        QTest::newRow("uri") << "postgresql://qv:hunter2@db:5432/q" << "postgresql://qv:***@db:5432/q";
        QTest::newRow("two secrets") << "Password=a;Pwd=b" << "Password=***;Pwd=***";
        // "password" with no "=" after it is a plain word.
        QTest::newRow("plain words stay") << "password of admin set" << "password of admin set";
        QTest::newRow("no secret") << "cannot open /tmp/x.db: disk full" << "cannot open /tmp/x.db: disk full";
        // The key must match as a whole name; "Pwd" inside a longer name is no key.
        QTest::newRow("a key ending in pwd is not one") << "OldPwdCount=3" << "OldPwdCount=3";
    }

    void maskSecrets()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(MaskSecrets(text), masked);
    }

    void logPathFollowsTheStateFolder_data()
    {
        QTest::addColumn<QByteArray>("xdgState");
        QTest::addColumn<QString>("expected");   // "~" stands for the home folder
        // "set" shows the log folder is XDG_STATE_HOME/qorvan and the file is named after the
        // argument plus ".log".
        QTest::newRow("set") << QByteArray("/var/tmp/st") << "/var/tmp/st/qorvan/qorvan.log";
        QTest::newRow("unset") << QByteArray() << "~/.local/state/qorvan/qorvan.log";
        // A relative XDG_STATE_HOME is treated as unset, falling back to ~/.local/state.
        QTest::newRow("relative is ignored") << QByteArray("rel/st") << "~/.local/state/qorvan/qorvan.log";
    }

    void logPathFollowsTheStateFolder()
    {
        QFETCH(QByteArray, xdgState);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("XDG_STATE_HOME");
        if (xdgState.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", xdgState);
        const QString got = LogFilePath(QStringLiteral("qorvan"));
        // Put back before the compare, so a failing row does not leave its value for the next.
        qputenv("XDG_STATE_HOME", saved);
        QCOMPARE(got, expected.replace(QLatin1Char('~'), QDir::homePath()));
    }

    void warningsReachTheFileMasked()
    {
        // Points the state folder into m_state before the handler is installed, so the log is
        // m_state/qorvan/tst.log.
        qputenv("XDG_STATE_HOME", m_state.path().toUtf8());
        InstallLogHandler(QStringLiteral("tst"));
        qWarning("cannot connect: Password=hunter2;User ID=qv");
        qCritical("second failure");
        qDebug("chatter that stays out of the file");
        // Restores the default handler, so later output stays out of the file.
        qInstallMessageHandler(nullptr);
        QFile f(m_state.filePath(QStringLiteral("qorvan/tst.log")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Warning and critical reach the file and debug does not: two lines, labelled "warning"
        // and "error".
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].endsWith(QStringLiteral("warning: cannot connect: Password=***;User ID=qv")), qPrintable(lines[0]));
        QVERIFY2(lines[1].endsWith(QStringLiteral("error: second failure")), qPrintable(lines[1]));
        QVERIFY(!text.contains(QStringLiteral("hunter2")));
        // The log file must not be readable by group or others.
        QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    }
};

QTEST_GUILESS_MAIN(TstLogging)
#include "tst_logging.moc"
