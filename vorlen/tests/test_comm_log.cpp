/*
 * Checks the communication log: its fixed header, the 89-byte record layout, when pending records
 * reach the file, and how the seven files CommLog.log and CommLog1.log to CommLog6.log shift when
 * the log was last written on another day. FakeClock fixes the local time at 07:08:09.045 on a
 * chosen date, so every record's time field is predictable. name_of supplies a command name only
 * for code 22. Records are held pending and written once more than five wait or when the CommLog
 * is destroyed, so several tests close the log in a scope before reading the file.
 */
#include "comm_log.h"

#include <QtTest>

#include <utime.h>

using namespace vorlen;

namespace {

class FakeClock final : public Clock {
public:
    LocalTime now;
    // The default date matches the time field the layout rows expect.
    FakeClock() { set(2024, 5, 6); }
    void set(int year, int month, int day)
    {
        now.tm = {};
        now.tm.tm_year = year - 1900;
        now.tm.tm_mon = month - 1;
        now.tm.tm_mday = day;
        now.tm.tm_hour = 7;
        now.tm.tm_min = 8;
        now.tm.tm_sec = 9;
        now.tm.tm_isdst = -1;
        now.ms = 45;
    }
    std::int64_t now_ms() override { return 0; }
    LocalTime local_now() override { return now; }
};

const char* name_of(int code)
{
    return code == 22 ? "Recv DM_Status" : nullptr;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pads text with zeros to a fixed width, matching the log's fixed-width fields; text longer than
// size is cut.
QByteArray field(const char* text, int size)
{
    QByteArray b(text);
    b.resize(size, '\0');
    return b;
}

void set_mtime(const QString& path, int year, int month, int day)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    // Noon keeps the file's date unchanged under a daylight-saving shift, and tm_isdst -1 lets
    // mktime decide whether the shift applies.
    t.tm_isdst = -1;
    const utimbuf times{mktime(&t), mktime(&t)};
    QCOMPARE(utime(path.toLocal8Bit().constData(), &times), 0);
}

} // namespace

class TestCommLog : public QObject {
    Q_OBJECT
private slots:
    void createsSevenFilesWithTheHeader()
    {
        QTemporaryDir dir;
        FakeClock clock;
        CommLog log(dir.path().toStdString(), clock, name_of);
        const QByteArray header = read(dir.filePath("CommLog.log"));
        // The header is 50 + 40 + 80 + 84 bytes (two line-break bytes, 80 underscores and two
        // zeros) = 254.
        QCOMPARE(header.size(), 254);
        QCOMPARE(header.left(50), field("Brenholt Science & Technology Development CO.LTD.", 50));
        QCOMPARE(header.mid(50, 40), field("\r\nMivex System Communication Log File", 40));
        QCOMPARE(header.mid(90, 80),
                 field("\r\n\r\nCmd.Name            Ter.Adr.  Evt.Name        Ope.Rst.  Exe.Data    Exe.Time", 80));
        QCOMPARE(header.mid(170), "\r\n" + QByteArray(80, '_') + QByteArray(2, '\0'));
        // All six older generations start as copies of the same header.
        for (int g = 1; g <= 6; ++g)
            QCOMPARE(read(dir.filePath(QString("CommLog%1.log").arg(g))), header);
    }

    void recordLayout_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QByteArray>("expected");
        // Every record ends with the 10-byte result and the 28-byte time, after fields of 3, 22,
        // 10 and 16 bytes: 89 bytes in all.
        const QByteArray tail = field("Success", 10) + field("2024.05.06  07:08:09.045", 28);
        QTest::newRow("request coded")
            << 22 << 0
            << field("\r\n", 3) + field("\r\nRecv DM_Status", 22) + field("0x00AB", 10) + field("Code Down_Frm", 16) +
                   tail;
        QTest::newRow("frame received")
            << 255 << 2 << field("", 3) + field("\r\n", 22) + field("", 10) + field("Recv Up_Frm", 16) + tail;
        QTest::newRow("reply decoded")
            << 22 << 3
            << field("", 3) + field("\r\nRecv DM_Status", 22) + field("0x00AB", 10) + field("Decode Up_Frm", 16) +
                   tail;
        QTest::newRow("kind 7") << 22 << 7
                                << field("\r\n", 3) + field("\r\nRecv DM_Status", 22) + field("", 10) +
                                       field("\r\nRecv Down_Frm", 16) + tail;
        // An unknown kind leaves the event field empty but still writes the record.
        QTest::newRow("unknown kind") << 22 << 9
                                      << field("", 3) + field("\r\nRecv DM_Status", 22) + field("", 10) +
                                             field("", 16) + tail;
    }

    void recordLayout()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QTemporaryDir dir;
        FakeClock clock;
        {
            // Destroying the log writes the single pending record.
            CommLog log(dir.path().toStdString(), clock, name_of);
            log.add(code, kind, 0xAB);
        }
        const QByteArray file = read(dir.filePath("CommLog.log"));
        QCOMPARE(file.size(), 254 + 89);
        QTEST(file.mid(254), "expected");
    }

    void writesWhenMoreThanFiveArePending()
    {
        QTemporaryDir dir;
        FakeClock clock;
        CommLog log(dir.path().toStdString(), clock, name_of);
        for (int i = 0; i < 5; ++i)
            log.add(22, 0, i);
        QCOMPARE(read(dir.filePath("CommLog.log")).size(), 254);
        QCOMPARE(log.pending(), std::size_t(5));
        log.add(22, 3, 5);
        // The sixth add passes the limit and writes all six records: 254 + 6 × 89 = 788 bytes.
        QCOMPARE(read(dir.filePath("CommLog.log")).size(), 254 + 6 * 89);
        QCOMPARE(log.pending(), std::size_t(0));
    }

    void rotation_data()
    {
        QTest::addColumn<QDate>("written");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("same day") << QDate(2024, 5, 6) << false;
        // A difference in day, month or year triggers a rotation, not only a different day of the
        // month.
        QTest::newRow("the day before") << QDate(2024, 5, 5) << true;
        QTest::newRow("same day of the month before") << QDate(2024, 4, 6) << true;
        QTest::newRow("same date a year before") << QDate(2023, 5, 6) << true;
    }

    void rotation()
    {
        QFETCH(QDate, written);
        QFETCH(bool, rotated);
        QTemporaryDir dir;
        FakeClock clock;
        { // six generations with one record each, to tell them apart
            CommLog log(dir.path().toStdString(), clock, name_of);
        }
        // Appends g+1 copies of a distinct letter to generation g and backdates every file, so
        // each file's content shows where it came from.
        for (int g = 0; g <= 6; ++g) {
            const QString path = dir.filePath(QString::fromStdString(CommLog::file_name(g)));
            QFile f(path);
            QVERIFY(f.open(QIODevice::Append));
            f.write(QByteArray(g + 1, char('a' + g)));
            f.close();
            set_mtime(path, written.year(), written.month(), written.day());
        }
        // Opening the log again compares the files' date with the clock's date, 2024-05-06.
        CommLog log(dir.path().toStdString(), clock, name_of);
        for (int g = 0; g <= 6; ++g) {
            const QByteArray content = read(dir.filePath(QString::fromStdString(CommLog::file_name(g))));
            // For example, after a rotation generation 3 holds "ccc" from generation 2, generation
            // 0 is a fresh header, and the old content of generation 6 is gone.
            const int from = rotated ? g - 1 : g; // the generation whose content it now holds
            if (from < 0)
                QCOMPARE(content.size(), 254);
            else
                QCOMPARE(content.mid(254), QByteArray(from + 1, char('a' + from)));
        }
    }
};

QTEST_APPLESS_MAIN(TestCommLog)
#include "test_comm_log.moc"
