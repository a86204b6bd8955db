#include "chinese.h"
#include "common.h"
#include "pictures.h"
#include "recordingsink.h"
#include "settings.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

class TstRoutines : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() { setSettingsFolder(m_dir.path()); }

    void daysOfMonth_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("days");
        QTest::newRow("leap 2000") << 2000 << 2 << 29;
        QTest::newRow("not leap 1900") << 1900 << 2 << 28;
        QTest::newRow("leap 2024") << 2024 << 2 << 29;
        QTest::newRow("2026 Feb") << 2026 << 2 << 28;
        QTest::newRow("April") << 2026 << 4 << 30;
        QTest::newRow("November") << 2026 << 11 << 30;
        QTest::newRow("December") << 2026 << 12 << 31;
        QTest::newRow("month 13") << 2026 << 13 << 0;
        QTest::newRow("month 0") << 2026 << 0 << 0;
    }
    void daysOfMonth()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, days);
        QCOMPARE(DaysOfMonth(year, month), days);
    }

    void periods_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("days");
        QTest::newRow("Feb 2004") << "200402" << true << 29;
        QTest::newRow("Dec") << "202612" << true << 31;
        QTest::newRow("month 13") << "202613" << false << 0;
        QTest::newRow("month 00") << "202600" << false << 0;
        QTest::newRow("five chars") << "20261" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("letters") << "2026ab" << false << 0;
    }
    void periods()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, days);
        QCOMPARE(IsValidPeriod(text), valid);
        QCOMPARE(DaysInPeriod(text), days);
    }

    void replaceAll_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("result");
        QTest::newRow("simple") << "a,b,c" << "," << ";" << "a;b;c";
        QTest::newRow("repeats until gone") << "aaab" << "ab" << "b" << "b";
        QTest::newRow("new holds old ends") << "a'b'" << "'" << "''" << "a''b''";
        QTest::newRow("empty old") << "abc" << "" << "x" << "abc";
        QTest::newRow("absent") << "abc" << "z" << "y" << "abc";
        QTest::newRow("Chinese") << "红色红色" << "红" << "蓝" << "蓝色蓝色";
    }
    void replaceAll()
    {
        QFETCH(QString, text);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, result);
        QCOMPARE(ReplaceAll(text, from, to), result);
    }

    void indentForLevel()
    {
        QCOMPARE(IndentForLevel(3), QStringLiteral("    "));
        QCOMPARE(IndentForLevel(1), QString());
        QCOMPARE(IndentForLevel(0), QString());
    }

    void traditionalCharacters()
    {
        QCOMPARE(LocalizeText(QStringLiteral("系统登入"), QStringLiteral("2")), QStringLiteral("系統登入"));
        QCOMPARE(LocalizeText(QStringLiteral("用户名"), QStringLiteral("2")), QStringLiteral("用戶名"));
        QCOMPARE(LocalizeText(QStringLiteral("用户名"), QStringLiteral("1")), QStringLiteral("用户名"));
    }

    void settingsFiles()
    {
        // the folder and letter case in the name do not matter, only the file name
        QCOMPARE(ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1")),
                 QStringLiteral("1"));
        WriteSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("2"));
        QCOMPARE(ReadSetting(QStringLiteral(".\\LIB\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1")),
                 QStringLiteral("2"));
        QCOMPARE(settingsPath(QStringLiteral("../../etc/x.onf")), m_dir.filePath(QStringLiteral("x.onf")));
        // texts with commas and Chinese come back as written
        WriteSetting(QStringLiteral("TFoo.onf"), QStringLiteral("LG2"), QStringLiteral("Label1.C"), QStringLiteral("顏色, 尺碼"));
        QCOMPARE(ReadSetting(QStringLiteral("TFoo.onf"), QStringLiteral("LG2"), QStringLiteral("Label1.C"), QString()),
                 QStringLiteral("顏色, 尺碼"));
        QCOMPARE(ReadTimerInterval(), 1000);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"), QStringLiteral("250"));
        QCOMPARE(ReadTimerInterval(), 250);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"), QStringLiteral("abc"));
        QCOMPARE(ReadTimerInterval(), 1000);   // never a zero-period timer
    }

    void picturesJpegThenBitmap()
    {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        for (const char *fmt : {"JPEG", "BMP"}) {
            QByteArray bytes;
            QBuffer buf(&bytes);
            buf.open(QIODevice::WriteOnly);
            QVERIFY(img.save(&buf, fmt));
            PictureBox box;
            QVERIFY(box.setBytes(bytes));
            QCOMPARE(box.format(), QByteArray(fmt));
            QCOMPARE(box.bytes(), bytes);   // stored as it came
            QCOMPARE(box.image().size(), QSize(8, 6));
        }
        PictureBox box;
        QVERIFY(!box.setBytes("not a picture"));
        QVERIFY(!box.hasPicture());
    }

    void messageSink()
    {
        // boxes speak the screen language; an earlier case chose traditional
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1"));
        test::RecordingSink sink;
        ShowInfo(QStringLiteral("请选择用户！"));
        QCOMPARE(sink.captions.last(), QStringLiteral("提示"));
        sink.answers.enqueue(QMessageBox::Cancel);
        QCOMPARE(AskConfirm(QStringLiteral("确定？")), 2);
        QCOMPARE(AskConfirm(QStringLiteral("确定？")), 1);
        sink.answers.enqueue(QMessageBox::Yes);
        QVERIFY(AskYesNo(QStringLiteral("你确定要删除数据吗？")));
        QCOMPARE(sink.captions.last(), QStringLiteral("系统信息"));
    }
};

QTEST_MAIN(TstRoutines)
#include "tst_routines.moc"
