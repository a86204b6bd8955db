/*
 * Exercises the login dialog (TNavigaterLoginForm), data-module start-up and logout bookkeeping
 * against a test database. initTestCase points settings at a temporary folder, writes the PwdKey
 * setting and a company-name parameter, then opens the test database and a TDM over it; every
 * later test relies on these. flows is table-driven: each row seeds user u1 with a stored
 * password, drives the user combo and password box through one or more okClicked presses, then
 * checks the messages caught by RecordingSink, the form's Tag, u1's Landing flag, open
 * operation-log rows and the stored password. The remaining tests cover cancelling, keeping the
 * chosen language, RecordLogout, and ConnectDataModule with a missing or failing connection file
 * and with a missing look-up table.
 */
#include "common.h"
#include "currentuser.h"
#include "dm.h"
#include "loginform.h"
#include "passwords.h"
#include "recordingsink.h"
#include "session.h"
#include "settings.h"
#include "startup.h"
#include "testdb.h"
#include "db/query.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace qorvan;

namespace {

// Holds the same three values that initTestCase writes as the PwdKey setting; flows uses it to
// build the stored values of its "legacy:" rows.
const LegacyKey kKey{0x3C5A, 0x9E37, 0x1D2B};

// Cancels the next modal dialog that comes up (the connection dialog).
void cancelNextModal()
{
    // A zero-delay timer rejects the active modal dialog if one is up; otherwise it posts itself
    // again, so it keeps polling through the event loop until a dialog appears. It must be started
    // before the blocking call that opens the dialog, because that call only returns once the
    // dialog's own loop ends.
    QTimer::singleShot(0, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
        else
            cancelNextModal();
    });
}

} // namespace

class TstLogin : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owns the test database; it must outlive m_dm, which works over m_t->db(), so cleanupTestCase
    // resets m_dm first.
    std::unique_ptr<test::TestDb> m_t;
    std::unique_ptr<TDM> m_dm;
    db::Database &db() { return m_t->db(); }

private slots:
    // The settings folder is set before WriteSetting so the key lands in the temporary folder, and
    // the TDM is built only after the database exists.
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        setSettingsFolder(m_dir.path());
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("PwdKey"), QStringLiteral("0x3C5A,0x9E37,0x1D2B"));
        m_t = std::make_unique<test::TestDb>();
        m_dm = std::make_unique<TDM>(m_t->db());
        // languageWrittenAndLoaded expects CurrentUser().CompanyName to come back as this value.
        db().exec(QStringLiteral("INSERT INTO TSysParam (ParamType, ParamName, ParamValue, ParamOrder) VALUES ('CO', 'CompanyName', '恒达制衣', 1)"));
    }

    void flows_data()
    {
        QTest::addColumn<QString>("stored");     // "hash:x", "legacy:x" or the empty text
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QStringList>("steps");  // typed passwords; "~none" picks no user, "~vanish" deletes the row first
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("tag");

        // Index -1 leaves no user selected, so the press gets the please-choose-a-user message and
        // Tag stays 1.
        QTest::newRow("no user chosen") << "" << false << QStringList{"~none"} << QStringList{"请选择用户！"} << 1;
        // u1 is selected first and its row deleted before OK, so the form finds no such account.
        QTest::newRow("account vanished") << "" << false << QStringList{"~vanish"} << QStringList{"对不起，无此账号！"} << 1;
        // Both the stored and the typed password are empty, which the "empty password" row shows
        // would match, so the two refusals come from the Stopped flag alone, once per press.
        QTest::newRow("stopped account") << "" << true << QStringList{"", ""}
                                         << QStringList{"对不起，您的账号已经被停用！", "对不起，您的账号已经被停用！"} << 1;
        // The third press is refused with the too-many-attempts message even though "right" is the
        // correct password, so the attempt count is checked before the password.
        QTest::newRow("third press refused unchecked")
            << "hash:right" << false << QStringList{"bad1", "bad2", "right"}
            << QStringList{"对不起，您的密码不正确！", "对不起，您的密码不正确！", "对不起，密码输错3次以上！"} << 1;
        // One wrong press followed by the right one: a single message and Tag 0.
        QTest::newRow("wrong once then right") << "hash:right" << false << QStringList{"bad", "right"}
                                               << QStringList{"对不起，您的密码不正确！"} << 0;
        // An empty stored value and an empty box log in with no message.
        QTest::newRow("empty password") << "" << false << QStringList{""} << QStringList{} << 0;
        // The hash of "Right" does not accept "right", so the comparison keeps letter case.
        QTest::newRow("case matters") << "hash:Right" << false << QStringList{"right"}
                                      << QStringList{"对不起，您的密码不正确！"} << 1;
        // A legacy-encoded value accepts its plain password; flows then checks it was rewritten as
        // a hash.
        QTest::newRow("legacy value") << "legacy:旧密码" << false << QStringList{"旧密码"} << QStringList{} << 0;
        // stored values that do not decode keep the account shut, even to an empty box
        QTest::newRow("undecodable legacy value") << "dB!" << false << QStringList{""}
                                                  << QStringList{"对不起，您的密码不正确！"} << 1;
        QTest::newRow("legacy value with a lone last character") << "dhHHd" << false << QStringList{""}
                                                                 << QStringList{"对不起，您的密码不正确！"} << 1;
        // Even a legacy value of "x" refuses an empty box.
        QTest::newRow("empty box against a legacy value") << "legacy:x" << false << QStringList{""}
                                                          << QStringList{"对不起，您的密码不正确！"} << 1;
    }

    // Both tables are emptied first, so each data row starts with only u1 and u2, and no log row
    // is left over from an earlier row.
    void flows()
    {
        QFETCH(QString, stored);
        QFETCH(bool, stopped);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, messages);
        QFETCH(int, tag);
        db().exec(QStringLiteral("DELETE FROM TSysUser"));
        db().exec(QStringLiteral("DELETE FROM TSysOperationLog"));
        // Values with neither prefix are stored exactly as written, so "" stores an empty password
        // and the raw rows store their text unchanged.
        QString pwd = stored;
        if (stored.startsWith(QLatin1String("hash:")))
            pwd = hashPassword(stored.mid(5));
        else if (stored.startsWith(QLatin1String("legacy:")))
            pwd = EncodePassword(stored.mid(7), kKey);
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd, Stopped) VALUES ('u1', '张丽', ?, ?)"),
                  {pwd, stopped ? 1 : 0});
        // u2 only gives the combo a second entry; the count check below expects exactly two users.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd) VALUES ('u2', '王强', '')"));

        test::RecordingSink sink;
        TNavigaterLoginForm f;
        f.fadeMs = 0;
        f.show();
        QCOMPARE(f.ComboBox_UserCode->count(), 2);
        for (const QString &step : steps) {
            if (step == QLatin1String("~none")) {
                f.ComboBox_UserCode->setCurrentIndex(-1);
            } else {
                // u1 is re-selected on every step, so for "~vanish" the row is deleted after the
                // combo already holds it.
                f.ComboBox_UserCode->setCurrentIndex(IndexOfCode(f.ComboBox_UserCode, QStringLiteral("u1")));
                if (step == QLatin1String("~vanish"))
                    db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode = 'u1'"));
                else
                    f.Edit_Pwd->setText(step);
            }
            // Each step is a separate press, and every refused press counts toward the attempt
            // limit.
            f.okClicked();
        }
        QCOMPARE(sink.texts, messages);
        QCOMPARE(f.Tag, tag);
        const int landing = db().scalar(QStringLiteral("SELECT Landing FROM TSysUser WHERE UserCode = 'u1'")).toInt();
        // Rows with a null ExitTime are open sessions; a successful login should leave exactly
        // one.
        const int logRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM TSysOperationLog WHERE UserCode = 'u1' AND ExitTime IS NULL")).toInt();
        // Tag 0 means accepted: the dialog result, the Landing flag, the log row and the returned
        // user code must all agree.
        if (tag == 0) {
            QCOMPARE(f.userCode(), QStringLiteral("u1"));
            QCOMPARE(f.result(), int(QDialog::Accepted));
            QCOMPARE(landing, 1);
            QCOMPARE(logRows, 1);
            const QString now = db().scalar(QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = 'u1'")).toString();
            if (stored.startsWith(QLatin1String("legacy:"))) {
                // the scrambled value became a hash of the same password
                QVERIFY(isPasswordHash(now));
                QVERIFY(verifyPasswordHash(now, stored.mid(7)));
            }
        } else {
            // On refusal nothing may be recorded: no Landing flag, no open log row and no user
            // code.
            QCOMPARE(landing, 0);
            QCOMPARE(logRows, 0);
            QVERIFY(f.userCode().isEmpty());
            if (!steps.contains(QStringLiteral("~vanish")))   // a refused log-in leaves the stored value alone
                QCOMPARE(db().scalar(QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = 'u1'")).toString(), pwd);
        }
    }

    // Cancelling sets Tag to 1 and hides the dialog, the same Tag a refused login leaves.
    void cancel()
    {
        TNavigaterLoginForm f;
        f.fadeMs = 0;
        f.show();
        f.cancelClicked();
        QCOMPARE(f.Tag, 1);
        QVERIFY(!f.isVisible());
    }

    void languageWrittenAndLoaded()
    {
        db().exec(QStringLiteral("DELETE FROM TSysUser"));
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Pwd, IsAdmin) VALUES ('boss', '老板', '', 1)"));
        // The LG2 section holds the label text for the second language; choosing combo index 1
        // must apply it.
        WriteSetting(QStringLiteral("NavigaterLoginForm.onf"), QStringLiteral("LG2"), QStringLiteral("Label_User.C"), QStringLiteral("用戶名："));
        test::RecordingSink sink;
        TNavigaterLoginForm f;
        f.fadeMs = 0;
        f.show();
        // LANGUAGEID has not been stored as 2 yet, so the dialog starts on the first entry.
        QCOMPARE(f.ComboBox1->currentIndex(), 0);
        f.ComboBox1->setCurrentIndex(1);   // applied at once
        QCOMPARE(f.findChild<QLabel *>(QStringLiteral("Label_User"))->text(), QStringLiteral("用戶名："));
        f.ComboBox_UserCode->setCurrentIndex(0);
        f.okClicked();
        QCOMPARE(f.Tag, 0);
        // Choosing combo index 1 is stored as LANGUAGEID "2" once the login succeeds.
        QCOMPARE(ReadSetting(QStringLiteral(".\\lib\\VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QString()),
                 QStringLiteral("2"));
        // CurrentUser() is filled from the code the dialog returned, so its fields reflect the row
        // inserted above and the stored language.
        LoadCurrentUser(f.userCode(), true);
        QCOMPARE(CurrentUser().UserCode, QStringLiteral("boss"));
        QCOMPARE(CurrentUser().UserName, QStringLiteral("老板"));
        QCOMPARE(CurrentUser().CompanyName, QStringLiteral("恒达制衣"));
        QCOMPARE(CurrentUser().LanguageId, QStringLiteral("2"));
        QVERIFY(CurrentUser().IsAdmin);
        // a new dialog starts in the stored language
        TNavigaterLoginForm again;
        QCOMPARE(again.ComboBox1->currentIndex(), 1);
        // LANGUAGEID goes back to "1" so later dialogs start in the first language again.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1"));
    }

    void logoutClosesOnlyTheNewestRowOfThatUser()
    {
        db().exec(QStringLiteral("DELETE FROM TSysOperationLog"));
        const QDateTime t1(QDate(2026, 12, 1), QTime(8, 0)), t2(QDate(2026, 12, 2), QTime(8, 0));
        // User a gets two logins on different days and b one on the second day; all three start
        // open.
        for (const auto &[user, when] : {std::pair{"a", t1}, std::pair{"a", t2}, std::pair{"b", t2}})
            db().exec(QStringLiteral("INSERT INTO TSysOperationLog (UserCode, LandTime) VALUES (?, ?)"),
                      {QString::fromLatin1(user), when});
        db().exec(QStringLiteral("UPDATE TSysUser SET Landing = 1"));
        // Only a's newest row (the second day) may be closed; a's older row and b's row stay open.
        RecordLogout(QStringLiteral("a"));
        db::Query q(db());
        q.exec(QStringLiteral("SELECT UserCode, LandTime, ExitTime FROM TSysOperationLog ORDER BY UserCode, LandTime"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + q.value(1).toDate().toString(QStringLiteral("dd")) + (q.value(2).isNull() ? QStringLiteral("-open") : QStringLiteral("-closed"));
        QCOMPARE(rows, QStringList({"a01-open", "a02-closed", "b02-open"}));
    }

    void connectionFailures()
    {
        const QString udl = m_dir.filePath(QStringLiteral("Connection.udl"));
        // With no connection file the first call goes straight to the connection dialog.
        QFile::remove(udl);
        {
            // a first start goes to the connection dialog without a complaint
            test::RecordingSink sink;
            // Armed before the call, because ConnectDataModule blocks in the connection dialog
            // until it is cancelled.
            cancelNextModal();
            QVERIFY(!ConnectDataModule(udl));
            QCOMPARE(sink.texts, QStringList{});
        }
        {
            db::ConnectionInfo gone;
            // The file names a database in a folder that does not exist, so connecting fails; the
            // failure is reported once, then the dialog is offered and cancelled.
            gone.dataSource = m_dir.filePath(QStringLiteral("nowhere.db"));
            gone.writeFile(udl);
            test::RecordingSink sink;
            cancelNextModal();
            QVERIFY(!ConnectDataModule(udl));
            QCOMPARE(sink.texts, QStringList{QStringLiteral("数据库连接失败，请重新设置！")});
        }
    }

    void connectAndOpenLookups()
    {
        const QString udl = m_dir.filePath(QStringLiteral("Connection.udl"));
        m_t->info().writeFile(udl);
        // The shared module is dropped so the ones made by ConnectDataModule are the only ones
        // alive; it is rebuilt at the end of this test.
        m_dm.reset();
        {
            test::RecordingSink sink;
            std::unique_ptr<TDM> dm = ConnectDataModule(udl);
            QVERIFY(dm);
            QVERIFY(sink.texts.isEmpty());
            QVERIFY(dm->at_TBalanceAccount.isOpen());
            // A successful start-up opens the look-up tables, and the user table already has rows.
            QVERIFY(dm->at_TSysUser.rowCount() > 0);
        }
        // one look-up table missing: reported once, start-up goes on
        db().exec(QStringLiteral("ALTER TABLE TSettleBillType RENAME TO TSettleBillTypeOld"));
        {
            test::RecordingSink sink;
            std::unique_ptr<TDM> dm = ConnectDataModule(udl);
            QVERIFY(dm);
            QCOMPARE(sink.texts, QStringList{QStringLiteral("数据打开失败！")});
            QVERIFY(dm->at_TReceivableType.isOpen());
            QVERIFY(!dm->at_TBalanceAccount.isOpen());
        }
        // The table gets its name back and the shared module is rebuilt for the tests that follow.
        db().exec(QStringLiteral("ALTER TABLE TSettleBillTypeOld RENAME TO TSettleBillType"));
        m_dm = std::make_unique<TDM>(m_t->db());
    }

    void cleanupTestCase()
    {
        // m_dm goes before m_t because it works over m_t's database.
        m_dm.reset();
        m_t.reset();
    }
};

QTEST_MAIN(TstLogin)
#include "tst_login.moc"
