/*
 * Tests the framework's routines: month and period lengths, text replacement and indentation,
 * conversion to traditional characters, the .onf settings files, PictureBox and the message boxes.
 * initTestCase points the settings folder at a temporary directory, so every settings file read or
 * written here lives there and is shared by all the cases. Qt runs the slots in declaration order,
 * so later cases see what earlier ones wrote; messageSink resets LANGUAGEID for this reason. The
 * settings cases cover case-insensitive lookup, writes that change only one line, the reading
 * rules of the old files, and a cache that notices files replaced on disk.
 */
#include "chinese.h"
#include "common.h"
#include "pictures.h"
#include "recordingsink.h"
#include "settings.h"

#include <QBuffer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>

using namespace qorvan;

class TstRoutines : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Must run before any settings call, so that nothing reaches a real settings folder.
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
        // Months outside 1..12 give 0 rather than an error.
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
        // A period is six characters, year then month; any invalid text gives 0 days.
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
        // The replacement repeats on its own result: "aaab" becomes "aab", then "ab", then "b".
        QTest::newRow("repeats until gone") << "aaab" << "ab" << "b" << "b";
        // When the new text contains the old, each original quote is doubled exactly once, so the
        // call ends instead of looping.
        QTest::newRow("new holds old ends") << "a'b'" << "'" << "''" << "a''b''";
        // An empty search text leaves the text unchanged.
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
        // Only these three levels are pinned: level 3 gives four blanks, and levels 1 and 0 give
        // none.
        QCOMPARE(IndentForLevel(3), QStringLiteral("    "));
        QCOMPARE(IndentForLevel(1), QString());
        QCOMPARE(IndentForLevel(0), QString());
    }

    void traditionalCharacters()
    {
        // Language id "2" converts simplified characters to traditional ones; "1" returns the text
        // as given.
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
        // Every folder part, ".." included, is dropped, so the path always stays inside the
        // settings folder.
        QCOMPARE(settingsPath(QStringLiteral("../../etc/x.onf")), m_dir.filePath(QStringLiteral("x.onf")));
        // texts with commas and Chinese come back as written
        WriteSetting(QStringLiteral("TFoo.onf"), QStringLiteral("LG2"), QStringLiteral("Label1.C"), QStringLiteral("顏色, 尺碼"));
        QCOMPARE(ReadSetting(QStringLiteral("TFoo.onf"), QStringLiteral("LG2"), QStringLiteral("Label1.C"), QString()),
                 QStringLiteral("顏色, 尺碼"));
        // With no Timer/Interval key written yet, the interval falls back to 1000.
        QCOMPARE(ReadTimerInterval(), 1000);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"), QStringLiteral("250"));
        QCOMPARE(ReadTimerInterval(), 250);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("Timer"), QStringLiteral("Interval"), QStringLiteral("abc"));
        QCOMPARE(ReadTimerInterval(), 1000);   // never a zero-period timer
    }

    // Writing one key touches one line of a file written by hand.
    void settingsWriteChangesOneLine_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("after");
        // A hand-written file with a comment line, blanks around '=', a quoted value and a value
        // containing ';'.
        const QString file = QStringLiteral("; 译者注：勿删\n[Size]\nForm.Height = 420\nForm.Width = 600\n\n"
                                            "[LG1]\nLabel1.C=\"颜色\"\nBtn.H=保存;关闭\n");
        // The key matches regardless of case, and only the value changes; the blanks around '='
        // stay as they were.
        QTest::newRow("existing key, other case") << file << "size" << "FORM.HEIGHT" << "500"
            << QString(file).replace(QLatin1String("Height = 420"), QLatin1String("Height = 500"));
        // A new key is added after the last key of its section, before the blank line, in the
        // compact form key=value.
        QTest::newRow("new key goes to its section") << file << "SIZE" << "Form.Top" << "8"
            << QStringLiteral("; 译者注：勿删\n[Size]\nForm.Height = 420\nForm.Width = 600\nForm.Top=8\n\n"
                              "[LG1]\nLabel1.C=\"颜色\"\nBtn.H=保存;关闭\n");
        // A new section goes at the end, separated by a blank line.
        QTest::newRow("new section at the end") << file << "LG2" << "Label1.C" << "顏色"
            << file + QStringLiteral("\n[LG2]\nLabel1.C=顏色\n");
        QTest::newRow("same value leaves the file as it was") << file << "lg1" << "btn.h" << "保存;关闭" << file;
        QTest::newRow("CRLF file keeps CRLF") << "[SYSTEM]\r\nLANGUAGEID=1\r\nEXP=N\r\n" << "SYSTEM" << "EXP" << "Y"
            << "[SYSTEM]\r\nLANGUAGEID=1\r\nEXP=Y\r\n";
        // Leading and trailing blanks are quoted, because the reader trims around '=' and would
        // otherwise lose them.
        QTest::newRow("blanks at the ends are quoted") << "" << "LG1" << "L.C" << " 名 " << "[LG1]\nL.C=\" 名 \"\n";
        QTest::newRow("empty file") << "" << "Timer" << "Interval" << "250" << "[Timer]\nInterval=250\n";
        // "ſ" folds to "s" but lower-cases to itself: the readers keep it apart, so must the writer
        QTest::newRow("a name equal only when folded is another name") << QStringLiteral("[ſ]\nſ=1\n") << "s" << "s"
            << "2" << QStringLiteral("[ſ]\nſ=1\n\n[s]\ns=2\n");
    }
    void settingsWriteChangesOneLine()
    {
        QFETCH(QString, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, after);
        const QString path = m_dir.filePath(QStringLiteral("THand.onf"));
        // Each row starts from scratch; an empty "before" means no file exists at all.
        QFile::remove(path);
        if (!before.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before.toUtf8());
        }
        // Written through a Windows-style path in different case, since only the file name decides
        // which file is used.
        WriteSetting(QStringLiteral(".\\LIB\\THand.onf"), section, key, value);
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), after);
        // Reading the value back proves the written form parses; for the quoted row this gives " 名
        // " with its blanks.
        QCOMPARE(ReadSetting(QStringLiteral("THand.onf"), section, key, QStringLiteral("<none>")), value);
    }

    void settingsReadAsTheOldFiles_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("section and key ignore case") << "system" << "languageid" << "2";
        QTest::newRow("value with ';' is whole") << "LG1" << "Btn.H" << "保存;关闭 # 不是注释";
        QTest::newRow("quotes removed") << "LG1" << "Label1.C" << "颜色, 尺码";
        QTest::newRow("blanks around '='") << "Size" << "Form.Width" << "600";
        QTest::newRow("commented key is absent") << "Size" << "Form.Left" << "<none>";
        QTest::newRow("first of a repeated key") << "Size" << "Form.Height" << "420";
        QTest::newRow("key before any section is absent") << "" << "Orphan" << "<none>";
        QTest::newRow("key of another section") << "LG2" << "Btn.H" << "<none>";
    }
    void settingsReadAsTheOldFiles()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFile f(m_dir.filePath(QStringLiteral("TOld.onf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Windows line endings, a key before any section, a commented key, a key repeated in other
        // case, ';' and '#' inside a value, a quoted value with a comma, and an empty section LG2.
        f.write("\xEF\xBB\xBFOrphan=1\r\n[SYSTEM]\r\nLANGUAGEID=2\r\n[Size]\r\n;Form.Left=3\r\nForm.Height=420\r\n"
                "Form.Width  =  600  \r\nform.height=999\r\n[LG1]\r\nBtn.H=保存;关闭 # 不是注释\r\n"
                "Label1.C=\"颜色, 尺码\"\r\n[LG2]\r\n");
        f.close();
        QCOMPARE(ReadSetting(QStringLiteral("TOld.onf"), section, key, QStringLiteral("<none>")), value);
    }

    // A file changed behind our back is read anew; an unchanged one is not
    // rewritten at all.
    void settingsCacheFollowsTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("TCache.onf"));
        auto put = [&](const QByteArray &text) {
            QSaveFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
            QVERIFY(f.commit());
        };
        put("[A]\nk=1\n");
        QCOMPARE(ReadSetting(QStringLiteral("TCache.onf"), QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("1"));
        // The new content has the same size, so the cache must notice the replaced file by
        // something other than its size.
        put("[A]\nk=2\n");   // same size, new file
        QCOMPARE(ReadSetting(QStringLiteral("TCache.onf"), QStringLiteral("A"), QStringLiteral("k"), QString()), QStringLiteral("2"));
        // Section names are also matched regardless of case.
        QCOMPARE(ReadSection(QStringLiteral("TCache.onf"), QStringLiteral("a")).value(QStringLiteral("k")), QStringLiteral("2"));
        const QDateTime before = QFileInfo(path).lastModified();
        const auto inodeOf = [](const QString &p) {
            struct stat st {};
            return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? quint64(st.st_ino) : quint64(0);
        };
        const quint64 inode = inodeOf(path);
        // Writing the value the file already holds, under a differently-cased key, must leave both
        // the inode and the modification time unchanged.
        WriteSetting(QStringLiteral("TCache.onf"), QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("2"));
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(QFileInfo(path).lastModified(), before);
        WriteSetting(QStringLiteral("TCache.onf"), QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("3"));
        // replaced whole by a new file, never written over in place
        QVERIFY(inodeOf(path) != inode);
        QCOMPARE(ReadSetting(QStringLiteral("TCache.onf"), QStringLiteral("a"), QStringLiteral("K"), QString()), QStringLiteral("3"));
    }

    void picturesJpegThenBitmap()
    {
        QImage img(8, 6, QImage::Format_RGB32);
        img.fill(Qt::red);
        // Each format is saved and read back; format() reports the name the image was saved with.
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
        // Bytes that no image format accepts are refused, and the box stays empty.
        QVERIFY(!box.setBytes("not a picture"));
        QVERIFY(!box.hasPicture());
    }

    void messageSink()
    {
        // boxes speak the screen language; an earlier case chose traditional
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1"));
        // The sink records each caption and answers from its queue, so no real box appears.
        test::RecordingSink sink;
        ShowInfo(QStringLiteral("请选择用户！"));
        QCOMPARE(sink.captions.last(), QStringLiteral("提示"));
        // The queued Cancel makes the first call return 2; with the queue empty, the second call
        // returns 1.
        sink.answers.enqueue(QMessageBox::Cancel);
        QCOMPARE(AskConfirm(QStringLiteral("确定？")), 2);
        QCOMPARE(AskConfirm(QStringLiteral("确定？")), 1);
        sink.answers.enqueue(QMessageBox::Yes);
        QVERIFY(AskYesNo(QStringLiteral("你确定要删除数据吗？")));
        // Yes/No questions carry a caption different from the info box.
        QCOMPARE(sink.captions.last(), QStringLiteral("系统信息"));
    }
};

QTEST_MAIN(TstRoutines)
#include "tst_routines.moc"
