/*
 * Checks ConnectionInfo without any database. A table of data-link texts is fed to parse, covering
 * accepted forms, quoting, and error messages for bad providers, lines, quotes and ports. Files
 * written in UTF-16 of either byte order, or UTF-8 with a byte-order mark, must be read back. The
 * other slots check the host/port split, a write/read round trip that must leave the file closed
 * to group and others, the message for a missing file, and the resolving of a relative SQLite
 * path.
 */
#include "connectioninfo.h"
#include "error.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan::db;

class TstConnectionInfo : public QObject {
    Q_OBJECT
private slots:
    // For rows with ok false, only error is read, as a fragment the message must contain; the
    // other columns stay empty.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("catalog");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");

        // A trailing semicolon after the last pair is allowed.
        QTest::newRow("sqlite") << "Provider=SQLite;Data Source=/srv/q.db;" << true << int(Engine::SQLite)
                                << "/srv/q.db" << "" << "" << "" << "";
        // The [oledb] header and the ';' comment line are skipped, and pairs may continue on the
        // next line.
        QTest::newRow("pg over lines") << "[oledb]\n; Everything after this line is an OLE DB initstring\n"
                                          "Provider=PostgreSQL;Data Source=db1:5433;\nInitial Catalog=factory;User ID=clerk;"
                                       << true << int(Engine::PostgreSQL) << "db1:5433" << "factory" << "clerk" << ""
                                       << "";
        // Keys match in any case, spaces around keys and values are trimmed, and "postgres" is
        // accepted as the PostgreSQL provider.
        QTest::newRow("keys ignore case, spaces") << " provider = postgres ; DATA SOURCE = h ; initial catalog = f "
                                                  << true << int(Engine::PostgreSQL) << "h" << "f" << "" << "" << "";
        // A double-quoted value may contain ';', and a doubled quote inside stands for one:
        // "a;b""c" gives a;b"c.
        QTest::newRow("quoted password") << "Provider=PostgreSQL;Data Source=h;Initial Catalog=f;Password=\"a;b\"\"c\";"
                                         << true << int(Engine::PostgreSQL) << "h" << "f" << "" << "a;b\"c" << "";
        QTest::newRow("unknown provider") << "Provider=SQLOLEDB.1;Data Source=x;" << false << 0 << "" << "" << ""
                                          << "" << "不受支持";
        QTest::newRow("no provider") << "Data Source=x;" << false << 0 << "" << "" << "" << "" << "缺少 Provider";
        QTest::newRow("malformed line") << "Provider=SQLite;\nData Source /x.db\n" << false << 0 << "" << "" << ""
                                        << "" << "第 2 行格式错误";
        QTest::newRow("unclosed quote") << "Provider=SQLite;Data Source=\"/x.db;" << false << 0 << "" << "" << ""
                                        << "" << "引号没有结束";
        // Only PostgreSQL requires Initial Catalog; the SQLite row above parses without one.
        QTest::newRow("pg without catalog") << "Provider=PostgreSQL;Data Source=h;" << false << 0 << "" << "" << ""
                                            << "" << "Initial Catalog";
        // Each port row puts the offending text inside the message: letters, a number beyond the
        // TCP port range, and an empty text after the colon.
        QTest::newRow("port not a number") << "Provider=PostgreSQL;Data Source=h:abc;Initial Catalog=f;" << false << 0
                                           << "" << "" << "" << "" << "端口“abc”无效";
        QTest::newRow("port out of range") << "Provider=PostgreSQL;Data Source=h:70000;Initial Catalog=f;" << false << 0
                                           << "" << "" << "" << "" << "端口“70000”无效";
        QTest::newRow("empty port") << "Provider=PostgreSQL;Data Source=h:;Initial Catalog=f;" << false << 0 << ""
                                    << "" << "" << "" << "端口“”无效";
    }

    // Classic data-link files are saved as UTF-16 with a byte-order mark.
    void readsUtf16Files_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::newRow("UTF-16LE") << "UTF-16LE";
        QTest::newRow("UTF-16BE") << "UTF-16BE";
        QTest::newRow("UTF-8 with mark") << "UTF-8";
    }
    void readsUtf16Files()
    {
        QFETCH(QString, encoding);
        const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                            "Provider=PostgreSQL;Data Source=服务器:5433;Initial Catalog=factory;User ID=出纳\r\n");
        QByteArray bytes;
        if (encoding == QLatin1String("UTF-8")) {
            // EF BB BF is the UTF-8 byte-order mark.
            bytes = "\xEF\xBB\xBF" + text.toUtf8();
        } else {
            const bool little = encoding == QLatin1String("UTF-16LE");
            bytes = little ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
            // Each UTF-16 code unit is split into its low and high byte and written in the chosen
            // order. For example, U+670D becomes 0D 67 in little-endian. This works because every
            // character in the text lies in the Basic Multilingual Plane.
            for (const QChar c : text) {
                const char lo = char(c.unicode() & 0xFF), hi = char(c.unicode() >> 8);
                bytes.append(little ? lo : hi).append(little ? hi : lo);
            }
        }
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("Connection.udl")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        // readFile has to recognise the mark to decode the non-ASCII host and user correctly.
        const ConnectionInfo i = ConnectionInfo::readFile(f.fileName());
        QCOMPARE(int(i.engine), int(Engine::PostgreSQL));
        QCOMPARE(i.host(), QStringLiteral("服务器"));
        QCOMPARE(i.port(), 5433);
        QCOMPARE(i.catalog, QStringLiteral("factory"));
        QCOMPARE(i.user, QStringLiteral("出纳"));
    }

    // On success, ok must be true and every field must match. On a DbError, ok must be false and
    // the message must contain the fragment. The result columns are fetched only on the success
    // path because failure rows leave them empty.
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        try {
            const ConnectionInfo i = ConnectionInfo::parse(text);
            QVERIFY2(ok, "a malformed text was accepted");
            QFETCH(int, engine);
            QFETCH(QString, source);
            QFETCH(QString, catalog);
            QFETCH(QString, user);
            QFETCH(QString, password);
            QCOMPARE(int(i.engine), engine);
            QCOMPARE(i.dataSource, source);
            QCOMPARE(i.catalog, catalog);
            QCOMPARE(i.user, user);
            QCOMPARE(i.password, password);
        } catch (const DbError &e) {
            QVERIFY2(!ok, qPrintable(e.text()));
            QVERIFY2(e.text().contains(error), qPrintable(e.text()));
        }
    }

    void hostAndPort()
    {
        ConnectionInfo i;
        i.dataSource = QStringLiteral("db.local:6543");
        QCOMPARE(i.host(), QStringLiteral("db.local"));
        QCOMPARE(i.port(), 6543);
        i.dataSource = QStringLiteral("db.local");
        // Without a colon, port() falls back to 5432.
        QCOMPARE(i.port(), 5432);
    }

    // The password contains ';' and '"' to prove that writeFile quotes it so readFile returns it
    // unchanged.
    void fileRoundTripIsPrivate()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Connection.udl"));
        ConnectionInfo i;
        i.engine = Engine::PostgreSQL;
        i.dataSource = QStringLiteral("server:5432");
        i.catalog = QStringLiteral("qorvan");
        i.user = QStringLiteral("clerk");
        i.password = QStringLiteral("p;w\"d");
        i.writeFile(path);
        // The masked permissions must be empty: neither the group nor others may read a file that
        // holds a password.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        const ConnectionInfo back = ConnectionInfo::readFile(path);
        QCOMPARE(back.password, i.password);
        QCOMPARE(back.catalog, i.catalog);
        QCOMPARE(back.dataSource, i.dataSource);
    }

    void missingFileAndRelativeSqlitePath()
    {
        QTemporaryDir dir;
        try {
            ConnectionInfo::readFile(dir.filePath(QStringLiteral("Connection.udl")));
            QFAIL("a missing file was read");
        } catch (const DbError &e) {
            // where it was looked for, so that the clerk can put it there
            QCOMPARE(e.text(), QStringLiteral("Connection.udl数据库连接文件不存在！\n查找的位置：")
                                   + dir.filePath(QStringLiteral("Connection.udl")));
        }
        QFile f(dir.filePath(QStringLiteral("Connection.udl")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Provider=SQLite;Data Source=demo.db;");
        f.close();
        // A relative SQLite Data Source is resolved against the folder of the .udl file, not the
        // working directory.
        QCOMPARE(ConnectionInfo::readFile(f.fileName()).dataSource, dir.filePath(QStringLiteral("demo.db")));
    }
};

QTEST_GUILESS_MAIN(TstConnectionInfo)
#include "tst_connectioninfo.moc"
