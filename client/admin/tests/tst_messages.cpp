/*
 * Tests the messaging windows and store: TSendWorkMessage and TMessageManage for sending and
 * reading, TMessageManageAll for the overview tabs, and DeleteUser, UnreadSenders and the schema
 * upgrade for stored messages. initTestCase creates a TestDb and a TDM once and adds three users:
 * 'me', 'bob' (Landing 1) and 'ann' (Landing 0). Before every test, init() empties
 * TSysMessageManage, removes any extra users and logs 'me' in as a non-administrator, so each test
 * starts with no messages. put() writes rows straight into the table and contents() reads them
 * back in TheNum order. RecordingSink records the texts of message boxes and hands out queued
 * answers.
 */
#include "currentuser.h"
#include "db/query.h"
#include "db/schema.h"
#include "dm.h"
#include "messagestore.h"
#include "messagewindows.h"
#include "recordingsink.h"
#include "settings.h"
#include "userrights.h"
#include "testdb.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;

namespace {
// Shown when the recipient is not logged in; the text is still stored, as refusedOrAnnounced
// checks.
const QString kOffline = QStringLiteral("该用户当前没有登录系统，您所发的信息将在该用户登录系统时接收！");
const QString kEmpty = QStringLiteral("不可以发送空信息！");
}

class TstMessages : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDb> m_t;
    // Built from the test database, so cleanupTestCase resets it before m_t.
    std::unique_ptr<TDM> m_dm;
    db::Database &db() { return m_t->db(); }

    // readed 0 means unread. The new row's TheNum is taken as the table's maximum, which holds
    // because every test starts with an empty table and inserts one row per call.
    qint64 put(const QString &from, const QString &to, const QString &content,
               const QDateTime &when = QDateTime::currentDateTime(), int readed = 0)
    {
        db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed) VALUES (?, ?, ?, ?, ?)"),
                  {when, from, to, content, readed});
        return db().scalar(QStringLiteral("SELECT MAX(TheNum) FROM TSysMessageManage")).toLongLong();
    }
    QStringList contents(const QString &where)
    {
        db::Query q(db());
        // Ordering by TheNum gives insertion order, which tests compare against literal lists.
        q.exec(QStringLiteral("SELECT Content FROM TSysMessageManage WHERE ") + where + QStringLiteral(" ORDER BY TheNum"));
        QStringList list;
        while (q.next())
            list << q.value(0).toString();
        return list;
    }
    void login(const QString &code, bool admin)
    {
        // IsAdmin is set before LoadCurrentUser so the loaded user carries the intended flag.
        db().exec(QStringLiteral("UPDATE TSysUser SET IsAdmin = ? WHERE UserCode = ?"), {admin ? 1 : 0, code});
        LoadCurrentUser(code, true);
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Window sizes saved by the message forms go into the temporary folder, which
        // historyLatestTwentyOldestFirst reads back.
        setSettingsFolder(m_dir.path());
        m_t = std::make_unique<test::TestDb>();
        m_dm = std::make_unique<TDM>(m_t->db());
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Landing) VALUES"
                                 " ('me', '我', 1), ('ann', '安妮', 0), ('bob', '鲍勃', 1)"));
    }

    void init()
    {
        db().exec(QStringLiteral("DELETE FROM TSysMessageManage"));
        // Users added by a test, such as 'ME' or 'leaver', are removed so user lists start with
        // the three seeded users.
        db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode NOT IN ('me', 'ann', 'bob')"));
        login(QStringLiteral("me"), false);
    }

    void textsStoredAsTyped_data()
    {
        QTest::addColumn<bool>("workDialog");
        QTest::addColumn<QString>("text");
        // Quotes, semicolons, SQL-like text, newlines and tabs must all arrive in the table
        // exactly as typed.
        const QStringList texts{QStringLiteral("It's done"), QStringLiteral("a'b;c\"d"),
                                QStringLiteral("'); DELETE FROM TSysMessageManage; --"),
                                QStringLiteral("第一行\n第二行\t'引号'")};
        // Every text goes through both dialogs; each row name is prefixed and shortened to 12
        // characters so names stay distinct and short.
        for (bool work : {false, true})
            for (const QString &t : texts)
                QTest::newRow(qPrintable((work ? QStringLiteral("work: ") : QStringLiteral("reply: ")) + t.left(12).simplified())) << work << t;
    }

    void textsStoredAsTyped()
    {
        QFETCH(bool, workDialog);
        QFETCH(QString, text);
        // A read message from bob must survive the send and stay the only row from bob.
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("earlier"), QDateTime::currentDateTime(), 1);
        test::RecordingSink sink;
        if (workDialog) {
            TSendWorkMessage d;
            d.setText(text);
            d.ComboBox_User->setCurrentIndex(d.ComboBox_User->findData(QStringLiteral("bob")));
            d.okClicked();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        } else {
            TMessageManage w;
            w.setOtherUser(QStringLiteral("bob"), QStringLiteral("鲍勃"));
            w.show();
            w.Memo_Reply->setPlainText(text);
            w.BitBtn_Send->click();
            // A successful send closes the reply window.
            QVERIFY(!w.isVisible());
        }
        // bob has Landing 1, so no offline notice appears.
        QVERIFY(sink.texts.isEmpty());   // bob is on line
        QCOMPARE(contents(QStringLiteral("FromUser = 'me' AND ToUser = 'bob' AND Readed = 0")), QStringList{text});
        QCOMPARE(contents(QStringLiteral("FromUser = 'bob'")), QStringList{QStringLiteral("earlier")});
    }

    void refusedOrAnnounced_data()
    {
        QTest::addColumn<bool>("workDialog");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        for (bool work : {false, true}) {
            const char *w = work ? "work" : "reply";
            // Empty text is refused with kEmpty and nothing is stored.
            QTest::addRow("%s: empty", w) << work << "bob" << "" << kEmpty << 0;
            // Text to offline ann is stored once and kOffline is shown.
            QTest::addRow("%s: to someone off line", w) << work << "ann" << "明天见" << kOffline << 1;
        }
    }

    void refusedOrAnnounced()
    {
        QFETCH(bool, workDialog);
        QFETCH(QString, to);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(int, stored);
        test::RecordingSink sink;
        if (workDialog) {
            TSendWorkMessage d;
            d.setText(text);
            d.ComboBox_User->setCurrentIndex(d.ComboBox_User->findData(to));
            d.okClicked();
        } else {
            TMessageManage w;
            w.setOtherUser(to, QString());
            w.show();
            w.Memo_Reply->setPlainText(text);
            w.sendClicked();
            // A refused send keeps the window open; a stored one closes it.
            QCOMPARE(w.isVisible(), stored == 0);   // a refused text keeps the window
        }
        QCOMPARE(sink.texts, QStringList{message});
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TSysMessageManage")).toInt(), stored);
    }

    // Three unread messages from ann and one from bob: the window opens on ann's oldest, each Next
    // shows the next one, Next is disabled after the third, and only bob's message stays unread.
    void nextShowsOldestFirstThenDisables()
    {
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("一"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("二"));
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("别人的"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("三"));
        TMessageManage w;
        w.setOtherUser(QStringLiteral("ann"), QStringLiteral("安妮"));
        w.show();
        QStringList seen{w.Memo_Reply->toPlainText()};
        QVERIFY(w.BitBtn_Next->isEnabled());
        w.BitBtn_Next->click();
        seen << w.Memo_Reply->toPlainText();
        QVERIFY(w.BitBtn_Next->isEnabled());
        w.BitBtn_Next->click();
        seen << w.Memo_Reply->toPlainText();
        QCOMPARE(seen, QStringList({"一", "二", "三"}));
        QVERIFY(!w.BitBtn_Next->isEnabled());
        QCOMPARE(contents(QStringLiteral("Readed = 0")), QStringList{QStringLiteral("别人的")});
    }

    // With nothing unread, Next is disabled and the memo is empty. A timer tick pulls a new
    // arrival straight into the memo until Reply is clicked and text is typed. After that, a new
    // arrival leaves the typed text alone and instead enables Next to show it.
    void arrivalShownUnlessAReplyIsTyped()
    {
        TMessageManage w;
        w.setOtherUser(QStringLiteral("ann"), QStringLiteral("安妮"));
        w.show();
        QVERIFY(!w.BitBtn_Next->isEnabled());
        QVERIFY(w.Memo_Reply->toPlainText().isEmpty());
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("在吗？"));
        w.timerTick();
        QCOMPARE(w.Memo_Reply->toPlainText(), QStringLiteral("在吗？"));
        QVERIFY(!w.BitBtn_Next->isEnabled());
        w.BitBtn_Reply->click();
        w.Memo_Reply->setPlainText(QStringLiteral("在，稍等"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("急！"));
        w.timerTick();
        QCOMPARE(w.Memo_Reply->toPlainText(), QStringLiteral("在，稍等"));
        QVERIFY(w.BitBtn_Next->isEnabled());
        w.BitBtn_Next->click();
        QCOMPARE(w.Memo_Reply->toPlainText(), QStringLiteral("急！"));
    }

    void historyLatestTwentyOldestFirst()
    {
        const QDateTime t0(QDate(2026, 11, 1), QTime(9, 0));
        for (int i = 1; i <= 25; ++i) {
            // ann's messages and 'me''s replies alternate one second apart; the two-digit padding
            // makes c06 sort and read as expected.
            put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), t0.addSecs(60 * i), 1);
            put(QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("mine%1").arg(i), t0.addSecs(60 * i + 1), 1);
        }
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("bob's"), t0.addSecs(99999), 1);
        TMessageManage w;
        w.setOtherUser(QStringLiteral("ann"), QStringLiteral("安妮"));
        w.show();
        QVERIFY(!w.historyOpen());
        QVERIFY(w.Memo_History->isHidden());
        const QStringList entries = w.Memo_History->toPlainText().split(QStringLiteral("\n\n"));
        // Only messages from ann appear: 25 of them minus the 5 oldest leaves 20, so the list runs
        // from c06 to c25, oldest first; replies and bob's message are absent.
        QCOMPARE(entries.size(), 20);
        QCOMPARE(entries.first(), QStringLiteral("(2026-11-01 09:06:00)  ann\nc06"));
        QCOMPARE(entries.last(), QStringLiteral("(2026-11-01 09:25:00)  ann\nc25"));
        const int h = w.height();
        w.BitBtn_History->click();
        QVERIFY(w.historyOpen());
        // Opening the history grows the window by HistoryHeight, and closing it shrinks it back.
        QCOMPARE(w.height(), h + TMessageManage::HistoryHeight);
        w.BitBtn_History->click();
        QCOMPARE(w.height(), h);
        // the size kept is that of the closed box, however it was left
        w.BitBtn_History->click();
        w.close();
        QCOMPARE(ReadSetting(w.FormKey + QStringLiteral(".onf"), QStringLiteral("Size"), QStringLiteral("Form.Height"), QString()).toInt(), h);
    }

    void userListLeavesOutMeInAnyCase()
    {
        // An upper-case 'ME' must also be left out, so the current user is matched without regard
        // to case.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('ME', '大写的我')"));
        TMessageManageAll w;
        QStringList listed;
        for (int i = 0; i < w.ListView_User->count(); ++i)
            listed << w.ListView_User->item(i)->text() + (w.ListView_User->item(i)->data(Qt::UserRole + 1).toBool() ? QStringLiteral("+") : QString());
        QCOMPARE(listed, QStringList({"ann(安妮)", "bob(鲍勃)+"}));
        TSendWorkMessage d;
        QStringList offered;
        for (int i = 0; i < d.ComboBox_User->count(); ++i)
            offered << d.ComboBox_User->itemText(i);
        QCOMPARE(offered, QStringList({"ann...安妮", "bob...鲍勃"}));
    }

    void todaysMessagesAreMarkedRead()
    {
        const QDateTime now = QDateTime::currentDateTime();
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("昨天的"), now.addDays(-1));
        // Midnight today counts as today; yesterday's message and one addressed to another user do
        // not.
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("今天的"), QDateTime(now.date(), QTime(0, 0)));
        put(QStringLiteral("bob"), QStringLiteral("ann"), QStringLiteral("不是给我的"), now);
        TMessageManageAll w;
        w.show();
        w.activateWindow();
        // Polls because the today memo is filled after the window is shown and activated.
        QTRY_VERIFY(w.Memo_Today->toPlainText().contains(QStringLiteral("今天的")));
        QVERIFY(!w.Memo_Today->toPlainText().contains(QStringLiteral("昨天的")));
        QVERIFY(!w.Memo_Today->toPlainText().contains(QStringLiteral("不是给我的")));
        // Only today's message to 'me' was marked read.
        QCOMPARE(contents(QStringLiteral("Readed = 0")), QStringList({"昨天的", "不是给我的"}));
    }

    void conversationOfTheChosenUser()
    {
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("ann 1"));
        put(QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("to ann"));
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("bob 1"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("ann 2"));
        TMessageManageAll w;
        // Opening the Manage tab selects the first listed user, ann.
        w.PageControl1->setCurrentWidget(w.TabSheet_Manage);   // the first user is chosen
        QCOMPARE(w.selectedUser(), QStringLiteral("ann"));
        // The conversation holds only messages from the chosen user, so 'me''s message to ann is
        // not counted.
        QCOMPARE(w.ClientDataSet_Talk.rowCount(), 2);
        w.DBGrid_Talk->setCurrentIndex(w.DBGrid_Talk->model()->index(1, 0));
        QCOMPARE(w.DBMemo_Talk->toPlainText(), QStringLiteral("ann 2"));
        w.ListView_User->setCurrentRow(1);
        // Called directly after the selection change, so the conversation reloads for bob.
        w.showConversation();
        QCOMPARE(w.ClientDataSet_Talk.rowCount(), 1);
        QCOMPARE(w.ClientDataSet_Talk.value(QStringLiteral("Content")).toString(), QStringLiteral("bob 1"));
    }

    void allMessagesForAdministratorsOnly_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("rows");
        // Administrators see every message on the All tab; clerks see none.
        QTest::newRow("administrator") << true << 3;
        QTest::newRow("clerk") << false << 0;
    }

    void allMessagesForAdministratorsOnly()
    {
        QFETCH(bool, admin);
        QFETCH(int, rows);
        login(QStringLiteral("me"), admin);
        const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
        put(QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("old"), t0);
        put(QStringLiteral("bob"), QStringLiteral("ann"), QStringLiteral("newest"), t0.addDays(2));
        put(QStringLiteral("me"), QStringLiteral("ann"), QStringLiteral("middle"), t0.addDays(1));
        TMessageManageAll w;
        w.PageControl1->setCurrentWidget(w.TabSheet_All);
        QCOMPARE(w.DBGrid_All->model()->rowCount(), rows);
        if (rows == 0)
            return;
        auto cell = [&](int r, int c) { return w.DBGrid_All->model()->index(r, c).data().toString(); };
        // Rows are ordered newest first by TheDate and show user names rather than codes: row 0 is
        // bob to ann, row 2 is ann to bob.
        QCOMPARE(cell(0, 2), QStringLiteral("鲍勃"));   // newest first, names of the users
        QCOMPARE(cell(0, 3), QStringLiteral("安妮"));
        QCOMPARE(cell(2, 2), QStringLiteral("安妮"));
    }

    void deletingSelectedRows_data()
    {
        QTest::addColumn<bool>("popup");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("left");
        // Delete by key asks only this question; the popup path first reports how many rows are
        // selected.
        const QString ask = QStringLiteral("你确定要删除数据吗？");
        QTest::newRow("key, yes") << false << true << QStringList{ask} << QStringList{"b"};
        QTest::newRow("key, no") << false << false << QStringList{ask} << QStringList({"a", "b", "c"});
        QTest::newRow("menu, yes") << true << true << QStringList{"选中了 2 条记录。", ask} << QStringList{"b"};
    }

    void deletingSelectedRows()
    {
        QFETCH(bool, popup);
        QFETCH(bool, yes);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, left);
        login(QStringLiteral("me"), true);
        const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
        for (int i = 0; i < 3; ++i)
            put(QStringLiteral("ann"), QStringLiteral("bob"), QString(QLatin1Char('a' + i)), t0.addSecs(-i));
        TMessageManageAll w;
        w.PageControl1->setCurrentWidget(w.TabSheet_All);
        auto *sel = w.DBGrid_All->selectionModel();
        const auto *m = w.DBGrid_All->model();
        sel->select(m->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        sel->select(m->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        test::RecordingSink sink;
        if (popup)
            sink.answers << QMessageBox::Ok;
        sink.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
        if (popup) {
            w.deleteSelected(true);
        } else {
            w.show();
            w.activateWindow();
            w.DBGrid_All->setFocus();
            // The key press only reaches the grid once it has focus, so the test waits for it.
            QTRY_VERIFY(w.DBGrid_All->hasFocus());
            QTest::keyClick(w.DBGrid_All, Qt::Key_Delete);
        }
        QCOMPARE(sink.texts, texts);
        QCOMPARE(contents(QStringLiteral("1 = 1")), left);
        // The grid is refilled after deleting, so its row count matches the table.
        QCOMPARE(w.DBGrid_All->model()->rowCount(), left.size());
    }

    void deletingAUserTakesTheirMessages_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("deleted") << true;
        QTest::newRow("deletion rolled back") << false;
    }

    // Both ways, read or not, in the deletion's own transaction; nobody
    // else's messages go, and no poll is needed to clear them.
    void deletingAUserTakesTheirMessages()
    {
        QFETCH(bool, commit);
        login(QStringLiteral("me"), true);
        // leaver2 has a code that starts like 'leaver', so deletion must match whole codes only.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('leaver', '离职'), ('leaver2', '相似')"));
        const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
        put(QStringLiteral("leaver"), QStringLiteral("ann"), QStringLiteral("from, unread"), t0);
        put(QStringLiteral("leaver"), QStringLiteral("bob"), QStringLiteral("from, read"), t0, 1);
        put(QStringLiteral("ann"), QStringLiteral("leaver"), QStringLiteral("to, unread"), t0);
        put(QStringLiteral("me"), QStringLiteral("leaver"), QStringLiteral("to, read"), t0, 1);
        put(QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("kept"), t0);
        put(QStringLiteral("leaver2"), QStringLiteral("ann"), QStringLiteral("a like code"), t0);
        {
            // Without commit, leaving this scope rolls back the user and the messages together.
            db::Transaction outer(db());
            DeleteUser(db(), QStringLiteral("leaver"));
            if (commit)
                outer.commit();
        }
        const QStringList all{"from, unread", "from, read", "to, unread", "to, read", "kept", "a like code"};
        QCOMPARE(contents(QStringLiteral("1 = 1")), commit ? QStringList({"kept", "a like code"}) : all);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'leaver'")).toInt(), commit ? 0 : 1);
        // With the deletion committed, only leaver2 still has unread messages for ann; rolled
        // back, both senders remain.
        QCOMPARE(UnreadSenders(QStringLiteral("ann")),
                 commit ? QStringList{"leaver2"} : QStringList({"leaver", "leaver2"}));
    }

    // A database of an older client still holds messages of users deleted
    // back then; the upgrade clears them once, since polling no longer does.
    void upgradeClearsMessagesOfUsersDeletedBefore()
    {
        const QDateTime t0(QDate(2026, 12, 1), QTime(8, 0));
        // 'ghost' was never in TSysUser, so these rows stand for messages of a user deleted
        // earlier.
        put(QStringLiteral("ghost"), QStringLiteral("ann"), QStringLiteral("from a deleted user"), t0);
        put(QStringLiteral("bob"), QStringLiteral("ghost"), QStringLiteral("to a deleted user"), t0, 1);
        put(QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("kept"), t0);
        // The index is dropped and the admin version set back to 5, so upgrade() runs its step to
        // version 6 on this data.
        db().exec(QStringLiteral("DROP INDEX IX_TSysMessageManage_Unread"));
        db().exec(QStringLiteral("UPDATE TSysSchema SET Version = 5 WHERE Area = 'admin'"));
        db::schema::upgrade(db());
        QCOMPARE(contents(QStringLiteral("1 = 1")), QStringList{"kept"});
        QCOMPARE(db::schema::databaseVersions(db()).value(QStringLiteral("admin")), 6);
        // Unread lookups still give the right answer after the upgrade.
        QCOMPARE(UnreadSenders(QStringLiteral("bob")), QStringList{"ann"});
    }

    void cleanupTestCase()
    {
        // TDM goes before the TestDb it was built from.
        m_dm.reset();
        m_t.reset();
    }
};

QTEST_MAIN(TstMessages)
#include "tst_messages.moc"
