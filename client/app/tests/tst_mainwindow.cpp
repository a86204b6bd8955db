/*
 * Exercises the main frame TProductSheduleForm: its menus, child windows opened by class name or
 * by module number, plug-in libraries loaded from a modules folder, the local socket that takes
 * module numbers from another process, message polling with its modal received-message windows,
 * remembered window sizes, the about text and the splash progress bar. initTestCase points
 * XDG_RUNTIME_DIR at a private temporary folder, copies two test libraries into Modules, seeds
 * three logged-in users and a TSysModule table whose rows cover windows, libraries, bad file names
 * and unknown types, loads "me" as current user and registers the client forms. init clears
 * messages and extra users before each test. makeMain stops Timer1 so each test calls TimerTick
 * itself, and ModalWatcher handles the modal windows those ticks raise.
 */
#include "clientforms.h"
#include "currentuser.h"
#include "db/query.h"
#include "dm.h"
#include "formregistry.h"
#include "mainform.h"
#include "messagestore.h"
#include "messagewindows.h"
#include "moduleserver.h"
#include "navigator.h"
#include "recordingsink.h"
#include "settings.h"
#include "showform.h"
#include "splashform.h"
#include "testdb.h"
#include "userrights.h"

#include <QDesktopServices>
#include <QScreen>
#include <QFile>
#include <QLocalSocket>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>
#include <QLocalServer>
#include <unistd.h>
#include <dlfcn.h>
#include <functional>

using namespace qorvan;

namespace {

// Handles each received-message window as it comes up in its modal loop,
// then closes it.
class ModalWatcher : public QObject {
public:
    // Optional hook run on each new window before it is rejected; tests use it to read the window
    // or act while it is open.
    std::function<void(TMessageManage *)> onWindow;
    // Sender of each window in the order they came up.
    QStringList senders;
    // TMessageManage::openCount() at the moment each window was seen, which shows whether two were
    // ever open together.
    QList<int> openCounts;

    ModalWatcher()
    {
        // The 5 ms timer keeps firing inside the modal loop's event processing, so it sees each
        // received-message window while that window blocks TimerTick or the test.
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *w = qobject_cast<TMessageManage *>(QApplication::activeModalWidget());
            // m_last skips a window already handled but not yet gone, so a single window is never
            // recorded or rejected twice.
            if (!w || w == m_last)
                return;
            m_last = w;
            senders << w->otherUser();
            openCounts << TMessageManage::openCount();
            if (onWindow)
                onWindow(w);
            w->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    // A QPointer turns null when its window is deleted, so a new window created at the same
    // address is not taken for the old one.
    QPointer<TMessageManage> m_last;
};

bool libraryLoaded(const QString &path)
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process and never loads
    // it; the dlclose drops the reference this dlopen added, so the check leaves the load count as
    // it was.
    void *h = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

} // namespace

class TstMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Private runtime folder that holds the module socket; tests that move XDG_RUNTIME_DIR set it
    // back to this path.
    QTemporaryDir m_runtime;
    QString m_modules;
    std::unique_ptr<test::TestDb> m_t;
    std::unique_ptr<TDM> m_dm;
    // Filled by mailRequested when a mailto URL is opened, so no real mail program starts.
    QStringList m_mailRequests;
    db::Database &db() { return m_t->db(); }

    std::unique_ptr<TProductSheduleForm> makeMain()
    {
        auto w = std::make_unique<TProductSheduleForm>();
        w->Timer1->stop();   // the tests drive the ticks
        w->modulesFolder = m_modules;
        return w;
    }
    // readed defaults to 0, so a message is unread unless a test says otherwise.
    void put(const QString &from, const QString &to, const QString &content, int readed = 0)
    {
        db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content, Readed) VALUES (?, ?, ?, ?, ?)"),
                  {QDateTime::currentDateTime(), from, to, content, readed});
    }
    int count(const QString &where)
    {
        // The condition is appended unchanged; callers pass fixed SQL text.
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM TSysMessageManage WHERE ") + where).toInt();
    }
    int subWindowsNamed(const TProductSheduleForm &w, const QString &name)
    {
        int n = 0;
        for (QMdiSubWindow *s : w.mdiArea()->subWindowList())
            n += s->widget()->objectName() == name;
        return n;
    }

public slots:
    // Named as a string in setUrlHandler, so it must stay a public slot taking a QUrl.
    void mailRequested(const QUrl &url) { m_mailRequests << url.toString(); }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Set before any frame exists so the module socket is created in m_runtime, which
        // moduleNumberFromTheCommandLine checks.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        setSettingsFolder(m_dir.path());
        m_modules = m_dir.filePath(QStringLiteral("Modules"));
        QDir().mkpath(m_modules);
        // The modules folder gets one library with a LoadModule entry and one without.
        QFile::copy(QStringLiteral(TEST_MODULE), m_modules + QStringLiteral("/libtestmodule.so"));
        QFile::copy(QStringLiteral(TEST_MODULE_NOEXPORT), m_modules + QStringLiteral("/libnoexport.so"));
        m_t = std::make_unique<test::TestDb>();
        m_dm = std::make_unique<TDM>(m_t->db());
        // All three users start logged in; the plug-in test counts these rows.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, Landing) VALUES"
                                 " ('me', '我', 1), ('ann', '安妮', 1), ('bob', '鲍勃', 1)"));
        // Type '0' rows name window classes and type '1' rows name library files; rows 4, 5, 6 and
        // 11 carry path parts, 7 has no file, 8 lacks LoadModule, 9 has type '2', 10 an empty name
        // and 12 a class no form is registered for.
        db().exec(QStringLiteral("INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES"
                                 " (1, '信息管理', '0', 'TMessageManageAll'), (2, '排期', '0', 'TScheduleForm'),"
                                 " (3, '插件', '1', 'libtestmodule.so'), (4, '上一层', '1', '../libtestmodule.so'),"
                                 " (5, '子目录', '1', 'sub/libtestmodule.so'), (6, '点点', '1', '..'),"
                                 " (7, '没有文件', '1', 'libmissing.so'), (8, '没有入口', '1', 'libnoexport.so'),"
                                 " (9, '类型不明', '2', 'TMessageManageAll'), (10, '空名', '0', ''),"
                                 " (11, '反斜杠', '1', '..\\libtestmodule.so'), (12, '旧窗口', '0', 'TRetiredForm')"));
        LoadCurrentUser(QStringLiteral("me"), true);
        RegisterClientForms();
        // Routes mailto URLs to mailRequested instead of the desktop's handler.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "mailRequested");
    }

    void init()
    {
        // Every test starts with no messages, only the three seeded users, and all of them logged
        // in.
        db().exec(QStringLiteral("DELETE FROM TSysMessageManage"));
        db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode NOT IN ('me', 'ann', 'bob')"));
        db().exec(QStringLiteral("UPDATE TSysUser SET Landing = 1"));
    }

    void menuHasEveryItemAndSeparator()
    {
        auto w = makeMain();
        QStringList menus;
        for (QAction *top : w->menuBar()->actions()) {
            QStringList items;
            if (QMenu *m = top->menu())
                for (QAction *a : m->actions())
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text());
            menus << top->text() + (items.isEmpty() ? QString() : QStringLiteral(": ") + items.join(QLatin1Char('|')));
        }
        QCOMPARE(menus, QStringList({
            "窗口(&W): 平铺(&T)|层叠(&C)|排列图标(&A)",
            "系统设置: 参数设置|增加用户|密码更改|删除用户|用户信息|-|物料资料库管理|物料类别管理|-|进度字典|-|数据备份\\恢复",
            "基本档案: 款式档案|款式类别|颜色档案|-|货币档案|货币档案|结算方式|运输方式|运输方式|-|客户资料|办单类别|物料类别",
            "生产管理: 办单管理|生产单管理|销售订单",
            "进度排期: 生产进度排期",
            "信息中心: 信息管理|邮件管理",
            "帮助(&H): 关于(&A)|显示导航",
            "退出(&X)",
        }));
    }

    void everyMenuItemOpensItsWindowOrSaysSo()
    {
        auto w = makeMain();
        int opened = 0;
        // Only actions carrying a class name in their data are tried; the rest, such as the window
        // and exit commands, are skipped.
        for (QAction *a : w->findChildren<QAction *>()) {
            const QString cls = a->data().toString();
            if (cls.isEmpty())
                continue;
            test::RecordingSink sink;
            a->trigger();
            // A registered class must open exactly one child named after it with no message; any
            // other shows NotProvidedText followed by the menu text without its '&', in full-width
            // brackets.
            if (IsFormClassRegistered(cls)) {
                QVERIFY2(sink.texts.isEmpty(), qPrintable(cls));
                QCOMPARE(subWindowsNamed(*w, cls), 1);
                ++opened;
            } else {
                // named as the clerk knows it, not by its class
                QCOMPARE(sink.texts, QStringList{NotProvidedText + QStringLiteral("（") + a->text().remove(QLatin1Char('&'))
                                                 + QStringLiteral("）")});
            }
        }
        // the message centre, the navigator, the master-data windows, the
        // sale orders and six of the administration's at least; any other
        // is announced until it is built
        QVERIFY(opened >= 2 + 14 + 6);
        m_mailRequests.clear();
        // The mail item opens a bare "mailto:" URL rather than a child window.
        w->findChild<QAction *>(QStringLiteral("N_Mail"))->trigger();
        QCOMPARE(m_mailRequests, QStringList{QStringLiteral("mailto:")});
    }

    void oneWindowByNameAndByModule()
    {
        auto w = makeMain();
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("今天开会"), 1);
        w->show();
        // Showing the frame opens the navigator by itself.
        QCOMPARE(subWindowsNamed(*w, QStringLiteral("TNavigaterForm")), 1);   // opened with the frame
        QVERIFY(w->backgroundPictureShown());
        QWidget *first = ShowFormByName(QStringLiteral("TMessageManageAll"));
        QVERIFY(first);
        // A second request by name returns the window that is already open instead of making
        // another.
        QCOMPARE(ShowFormByName(QStringLiteral("TMessageManageAll")), first);
        // Opening by module number, or through the navigator's menu item, must not add a duplicate
        // either; the navigator, opened last, ends up active.
        w->DispatchModule(1);
        w->findChild<QAction *>(QStringLiteral("N_Navigater"))->trigger();
        QCOMPARE(subWindowsNamed(*w, QStringLiteral("TMessageManageAll")), 1);
        QCOMPARE(subWindowsNamed(*w, QStringLiteral("TNavigaterForm")), 1);
        QCOMPARE(w->mdiArea()->activeSubWindow()->widget()->objectName(), QStringLiteral("TNavigaterForm"));
        QVERIFY(!w->backgroundPictureShown());   // the message centre took it away
        // the window menu lists the open child windows, the active one checked
        auto *windows = w->findChild<QMenu *>(QStringLiteral("N_Window"));
        for (int round = 0; round < 2; ++round) {   // filled afresh each time it opens
            emit windows->aboutToShow();
            QStringList listed;
            // The first three entries are the fixed tile, cascade and arrange commands; the rest
            // is a separator and one numbered entry per child, with "*" marking the checked,
            // active one.
            for (QAction *a : windows->actions().mid(3))
                listed << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral("*") : QString()));
            QCOMPARE(listed, QStringList({"-", "&1 导航*", "&2 信息管理"}));
        }
        // today's messages when it opened, and again whenever it is activated
        auto *centre = static_cast<TMessageManageAll *>(first);
        QVERIFY(centre->Memo_Today->toPlainText().contains(QStringLiteral("今天开会")));
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("改到三点"));
        // A message that arrives later is not shown until the centre is activated again;
        // dispatching module 1 does that.
        QVERIFY(!centre->Memo_Today->toPlainText().contains(QStringLiteral("改到三点")));
        w->DispatchModule(1);
        QVERIFY(centre->Memo_Today->toPlainText().contains(QStringLiteral("改到三点")));
        // Once the centre has shown them, no unread rows remain.
        QCOMPARE(count(QStringLiteral("Readed = 0")), 0);
        // a closed window is freed; the next request makes a new one
        QPointer<QWidget> gone(first);
        first->close();
        // QTRY is needed because the window is deleted later, through the event loop.
        QTRY_VERIFY(!gone);
        QCOMPARE(subWindowsNamed(*w, QStringLiteral("TMessageManageAll")), 0);
        QVERIFY(ShowFormByName(QStringLiteral("TMessageManageAll")));
        // An empty name opens nothing and returns null.
        QVERIFY(!ShowFormByName(QString()));
    }

    void moduleDispatch_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("message");   // start of the one message box; empty: none
        QTest::addColumn<QString>("window");    // window that opens; empty: none
        // Number 0 and a number with no TSysModule row both do nothing and show no message.
        QTest::newRow("zero") << 0 << "" << "";
        QTest::newRow("unknown number") << 99 << "" << "";
        QTest::newRow("window") << 1 << "" << "TMessageManageAll";
        QTest::newRow("board window") << 2 << "" << "TScheduleForm";
        // A class with no registered form shows NotProvidedText with the module name in full-width
        // brackets.
        QTest::newRow("window not built") << 12 << NotProvidedText + "（旧窗口）" << "";
        // Any library name with a slash, backslash or ".." is refused with the bad-file-name
        // message, so no file outside the modules folder is loaded.
        QTest::newRow("parent folder") << 4 << "模块文件名不正确：../libtestmodule.so" << "";
        QTest::newRow("sub-folder") << 5 << "模块文件名不正确：sub/libtestmodule.so" << "";
        QTest::newRow("dot dot") << 6 << "模块文件名不正确：.." << "";
        QTest::newRow("backslash") << 11 << "模块文件名不正确：..\\libtestmodule.so" << "";
        // These two messages start with the library loader's own error text.
        QTest::newRow("missing library") << 7 << "Cannot load library" << "";
        QTest::newRow("no LoadModule") << 8 << "Cannot resolve symbol \"LoadModule\"" << "";
        // An unknown module type or an empty name does nothing and shows no message.
        QTest::newRow("unknown type") << 9 << "" << "";
        QTest::newRow("empty name") << 10 << "" << "";
    }

    void moduleDispatch()
    {
        QFETCH(int, id);
        QFETCH(QString, message);
        QFETCH(QString, window);
        auto w = makeMain();
        test::RecordingSink sink;
        w->DispatchModule(id);
        if (message.isEmpty()) {
            QCOMPARE(sink.texts, QStringList());
        } else {
            QCOMPARE(sink.texts.size(), 1);
            QVERIFY2(sink.texts[0].startsWith(message), qPrintable(sink.texts[0]));
        }
        QCOMPARE(w->mdiArea()->subWindowList().size(), window.isEmpty() ? 0 : 1);
        if (!window.isEmpty())
            QCOMPARE(w->mdiArea()->subWindowList()[0]->widget()->objectName(), window);
        // None of these numbers leaves a library handle behind.
        QCOMPARE(w->moduleHandleCount(), 0);
        // A library whose LoadModule could not be resolved is not left loaded.
        QVERIFY(!libraryLoaded(m_modules + QStringLiteral("/libnoexport.so")));
    }

    // the rights tables decide what the module message opens
    void moduleDispatchFollowsRights_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("opens");
        QTest::newRow("window without browse") << "ann" << 1 << false;
        QTest::newRow("window with browse") << "bob" << 1 << true;
        QTest::newRow("library without browse") << "ann" << 3 << false;
        QTest::newRow("library with browse") << "bob" << 3 << true;
        // chief is an administrator with no purview rows and may still open the library.
        QTest::newRow("administrator without rows") << "chief" << 3 << true;
    }
    void moduleDispatchFollowsRights()
    {
        QFETCH(QString, user);
        QFETCH(int, id);
        QFETCH(bool, opens);
        // chief is re-inserted for every data row; init deletes it again before the next test.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin) VALUES ('chief', '主管', 1)"));
        db().exec(QStringLiteral("DELETE FROM TSysUserPurview"));
        db().exec(QStringLiteral("INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow) VALUES"
                                 " ('ann', '1', 0), ('ann', '3', 0), ('bob', '1', 1), ('bob', '3', 1)"));
        InstallUserRights(user);
        auto w = makeMain();
        test::RecordingSink sink;
        const QString name = db().scalar(QStringLiteral("SELECT ModuleName FROM TSysModule WHERE ModuleID = ?"), {id}).toString();
        w->DispatchModule(id);
        // The rights check is set back to an empty one so later tests dispatch without these
        // rights.
        SetRightsCheck({});
        // A refusal names the module by its TSysModule name, read just above.
        QCOMPARE(sink.texts, opens ? QStringList() : QStringList{RefusedText(name)});
        // The sum counts either a child window (module 1) or a library handle (module 3),
        // whichever opened.
        QCOMPARE(w->mdiArea()->subWindowList().size() + w->moduleHandleCount(), opens ? 1 : 0);
        // the plug-in's windows go with its library, before the next test
        QVERIFY(w->close());
        // Deferred deletes are run now so the plug-in's windows are gone before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pluginLoadedTwiceAndReleasedTwice()
    {
        const QString lib = m_modules + QStringLiteral("/libtestmodule.so");
        // The test library reports through these application properties, so they are zeroed first.
        qApp->setProperty("testModuleCalls", 0);
        qApp->setProperty("testModuleWindowsFreed", 0);
        auto w = makeMain();
        w->show();
        w->DispatchModule(3);
        w->DispatchModule(3);
        QCOMPARE(qApp->property("testModuleCalls").toInt(), 2);
        // The three users left by init, as counted through the connection the plug-in was given.
        QCOMPARE(qApp->property("testModuleUsers").toInt(), 3);   // it got the client's connection
        // Each dispatch loads the library again and keeps its own handle: two calls, two handles,
        // two visible windows.
        QCOMPARE(w->moduleHandleCount(), 2);
        QVERIFY(libraryLoaded(lib));
        int windows = 0;
        for (QWidget *t : QApplication::topLevelWidgets())
            windows += t->objectName() == QLatin1String("TestModuleWindow") && t->isVisible();
        QCOMPARE(windows, 2);
        // Closing the frame frees the plug-in windows first, then releases both handles, so the
        // library leaves the process.
        QVERIFY(w->close());
        QCOMPARE(w->moduleHandleCount(), 0);
        QCOMPARE(qApp->property("testModuleWindowsFreed").toInt(), 2);   // before the library went
        QVERIFY(!libraryLoaded(lib));
        QVERIFY(w->mdiArea()->subWindowList().isEmpty());
        // and the user is logged out
        QCOMPARE(db().scalar(QStringLiteral("SELECT Landing FROM TSysUser WHERE UserCode = 'me'")).toInt(), 0);
    }

    void moduleNumberFromTheCommandLine()
    {
        auto w = makeMain();
        QVERIFY(w->moduleServer()->isListening());
        const QFileInfo socket(ModuleSocketPath());
        // The socket lies directly in the runtime folder set in initTestCase.
        QCOMPARE(socket.absolutePath(), QFileInfo(m_runtime.path()).absoluteFilePath());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                          | QFile::WriteOther | QFile::ExeOther;
        // No group or other permission bits may be set on the socket.
        QCOMPARE(socket.permissions() & others, QFile::Permissions());
        // a second client of the same user does not take the socket over
        TProductSheduleForm second;
        second.Timer1->stop();
        QVERIFY(!second.moduleServer()->isListening());

        QProcess send;
        // The program run with "--module 1" hands the number to the running frame and exits 0; the
        // frame then opens the message centre.
        send.start(QStringLiteral(QORVAN_PROGRAM), {QStringLiteral("--module"), QStringLiteral("1")});
        QTRY_COMPARE_WITH_TIMEOUT(send.state(), QProcess::NotRunning, 10000);
        QCOMPARE(send.exitCode(), 0);
        QTRY_COMPARE(subWindowsNamed(*w, QStringLiteral("TMessageManageAll")), 1);

        // what is not a number is refused
        QLocalSocket raw;
        raw.connectToServer(ModuleSocketPath());
        QVERIFY(raw.waitForConnected(1000));
        // Text that is not a plain number is answered with "bad" and nothing is opened.
        raw.write("1; rm -rf /\n");
        QTRY_VERIFY(raw.bytesAvailable() > 0);
        QCOMPARE(raw.readAll(), QByteArray("bad\n"));

        // Once the frame is destroyed nobody listens, so a sender exits 1 and says so on stderr.
        w.reset();
        QProcess late;
        late.start(QStringLiteral(QORVAN_PROGRAM), {QStringLiteral("--module"), QStringLiteral("1")});
        QVERIFY(late.waitForFinished(10000));
        QCOMPARE(late.exitCode(), 1);
        QVERIFY(late.readAllStandardError().contains("no running client"));
    }

    void noSocketInAFolderOthersCanEnter()
    {
        QTemporaryDir shared;
        // The runtime folder is left open to others on purpose; the server must refuse it.
        QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                                 | QFile::WriteOther | QFile::ExeOther);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(shared.path()));
        ModuleServer s;
        QString why;
        const bool listening = s.listen(&why);
        // The variable is restored before any check, since a failing QVERIFY returns at once and
        // would leave it pointing at this folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(!listening);
        QVERIFY2(why.contains(QStringLiteral("not a private folder")), qPrintable(why));
        // A refused folder must not get a socket file either.
        QVERIFY(!QFile::exists(shared.filePath(QStringLiteral("qorvan-module.sock"))));
    }

    // "qorvan --module" sends only to a socket that is this user's own.
    void sendsOnlyToASocketOfThisUser_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("link to a socket") << "link";
        QTest::newRow("socket of another user") << "other user";
    }
    void sendsOnlyToASocketOfThisUser()
    {
        QFETCH(QString, planted);
        // Handing a socket to another user needs root, so that row is skipped otherwise.
        if (planted == QLatin1String("other user") && ::getuid() != 0)
            QSKIP("giving a socket to another user needs root");
        QTemporaryDir folder;
        // The folder itself is owner-only, so only the planted socket can be the reason for
        // refusal.
        QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString path = folder.filePath(QStringLiteral("qorvan-module.sock"));
        QLocalServer other;
        // The planted server accepts anyone, so a refused request proves the sender's check and
        // not a permission error.
        other.setSocketOptions(QLocalServer::WorldAccessOption);
        if (planted == QLatin1String("link")) {
            QVERIFY(other.listen(folder.filePath(QStringLiteral("elsewhere.sock"))));
            // A symbolic link sits at the expected socket name and points to a server elsewhere.
            QVERIFY(QFile::link(other.fullServerName(), path));
        } else {
            QVERIFY(other.listen(path));
            // The socket is given another uid and gid, so it exists at the right path but is not
            // this user's.
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.path()));
        QString why;
        const bool sent = SendModuleRequest(3, &why);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        QVERIFY(!sent);
        QVERIFY2(why.contains(QStringLiteral("not a socket of this user")), qPrintable(why));
        // The planted server never received a connection.
        QVERIFY(!other.waitForNewConnection(200));   // nothing reached it
    }

    void aWindowOpenedByNameDoesNotStopThePolling()
    {
        auto w = makeMain();
        // A message window opened by name is not counted by openCount, so the next tick still
        // raises ann's window.
        QWidget *empty = ShowFormByName(QStringLiteral("TMessageManage"));
        QVERIFY(empty);
        QCOMPARE(TMessageManage::openCount(), 0);
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("有空吗"));
        ModalWatcher watcher;
        w->TimerTick();
        QTRY_COMPARE(watcher.senders, QStringList{QStringLiteral("ann")});
    }

    void pollingOpensOneWindowPerSenderInTurn()
    {
        auto w = makeMain();
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("先到的"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("后到的"));
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("又一条"));
        // This row is addressed to bob and must not be shown to me.
        put(QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("不是给我的"));
        QStringList shown;
        ModalWatcher watcher;
        watcher.onWindow = [&](TMessageManage *m) {
            shown << m->Memo_Reply->toPlainText();
            // while a window is open a tick only sets the clock
            db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content) VALUES (?, 'ghost', 'me', 'x')"),
                      {QDateTime::currentDateTime()});
            // A tick while a window is open only updates the clock: the ghost rows stay unread and
            // openCount stays 1.
            w->TimerTick();
            QCOMPARE(TMessageManage::openCount(), 1);
        };
        w->TimerTick();
        // Senders come in order of their first message, bob then ann, one window at a time.
        QTRY_COMPARE(watcher.senders, QStringList({"bob", "ann"}));
        QTRY_COMPARE(TMessageManage::openCount(), 0);
        QCOMPARE(watcher.openCounts, QList<int>({1, 1}));   // one after the other
        // Each window shows the sender's first message; bob's second stays unread, hence the count
        // of 1 below.
        QCOMPARE(shown, QStringList({"先到的", "后到的"}));
        // One ghost row was inserted per window, and neither was picked up.
        QCOMPARE(count(QStringLiteral("FromUser = 'ghost'")), 2);
        QCOMPARE(count(QStringLiteral("ToUser = 'me' AND Readed = 0 AND FromUser <> 'ghost'")), 1);
        // Status panel 3 holds the clock the ticks keep current; panel 1 holds the user name.
        const QDateTime clock = QDateTime::fromString(w->statusText(3), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY(qAbs(clock.secsTo(QDateTime::currentDateTime())) < 5);
        QCOMPARE(w->statusText(1), QStringLiteral("我"));
    }

    void clockRunsWhileAReceivedMessageIsShown()
    {
        auto w = makeMain();
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("等你回话"));
        // should the tick wait for the window, this closes it after a while
        QTimer rescue;
        rescue.setSingleShot(true);
        connect(&rescue, &QTimer::timeout, this, [] {
            if (auto *m = qobject_cast<TMessageManage *>(QApplication::activeModalWidget()))
                m->reject();
        });
        rescue.start(2500);
        // TimerTick returns while the received window is still open.
        w->TimerTick();
        // the tick has returned while the window is still up
        QCOMPARE(TMessageManage::openCount(), 1);
        auto *shown = qobject_cast<TMessageManage *>(QApplication::activeModalWidget());
        QVERIFY(shown);
        QCOMPARE(shown->Memo_Reply->toPlainText(), QStringLiteral("等你回话"));
        rescue.stop();
        // With the real timer running every 50 ms, the clock panel changes while the window stays
        // open.
        w->Timer1->setInterval(50);
        w->Timer1->start();
        const QString before = w->statusText(3);
        QTRY_VERIFY_WITH_TIMEOUT(w->statusText(3) != before, 3000);
        QCOMPARE(TMessageManage::openCount(), 1);
        QPointer<TMessageManage> gone(shown);
        shown->reject();
        // Rejecting the window deletes it.
        QTRY_VERIFY(!gone);
        w->Timer1->stop();
    }

    void repliesPopUpWithTheMessageCentreOpen()
    {
        auto w = makeMain();
        w->show();
        // With the message centre open, received messages still pop up one by one.
        QVERIFY(ShowFormByName(QStringLiteral("TMessageManageAll")));
        QApplication::setActiveWindow(w.get());
        put(QStringLiteral("bob"), QStringLiteral("me"), QStringLiteral("鲍勃的回复"));
        put(QStringLiteral("ann"), QStringLiteral("me"), QStringLiteral("安妮的回复"));
        QStringList shown;
        ModalWatcher watcher;
        watcher.onWindow = [&](TMessageManage *m) {
            shown << m->Memo_Reply->toPlainText();
            // closed, and the frame comes to the front again before the next
            m->hide();
            QApplication::setActiveWindow(w.get());
            QCoreApplication::processEvents();
        };
        w->TimerTick();   // two senders in one tick
        QTRY_COMPARE(watcher.senders, QStringList({"bob", "ann"}));
        QTRY_COMPARE(TMessageManage::openCount(), 0);
        QCOMPARE(shown, QStringList({"鲍勃的回复", "安妮的回复"}));
    }

    void tilingAndCascadingKeepTheFrame_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("tile") << "N_Tile";
        QTest::newRow("cascade") << "N_Cascade";
    }

    void tilingAndCascadingKeepTheFrame()
    {
        QFETCH(QString, command);
        auto w = makeMain();
        w->show();
        w->setWindowState(Qt::WindowNoState);
        // A 700 × 500 frame cannot hold twelve 300 × 200 children side by side, so tile and
        // cascade must fit them without growing the frame.
        w->setGeometry(QRect(QPoint(20, 20), QSize(700, 500)));
        const QSize frame = w->size();
        // a dozen child windows that will not shrink below 300 × 200
        for (int i = 0; i < 12; ++i) {
            auto *child = new QWidget;
            child->setMinimumSize(300, 200);
            w->mdiArea()->addSubWindow(child)->show();
        }
        w->findChild<QAction *>(command)->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), frame);
        // The children are deleted first so the frame closes at once.
        qDeleteAll(w->mdiArea()->subWindowList());
        w->close();
        // Closing writes the frame size to the Size section of a file named after its object name.
        const QString file = w->objectName() + QStringLiteral(".onf");
        QCOMPARE(ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Width"), QString()).toInt(), frame.width());
        QCOMPARE(ReadSetting(file, QStringLiteral("Size"), QStringLiteral("Form.Height"), QString()).toInt(), frame.height());
    }

    void rememberedSizesComeBackOnScreen()
    {
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QString mainFile = QStringLiteral("ProductSheduleForm.onf");
        // The stored 9000 × 7000 frame and 5000 × 4000 centre are both larger than any screen.
        WriteSetting(mainFile, QStringLiteral("Size"), QStringLiteral("Form.Width"), QStringLiteral("9000"));
        WriteSetting(mainFile, QStringLiteral("Size"), QStringLiteral("Form.Height"), QStringLiteral("7000"));
        WriteSetting(QStringLiteral("TMessageManageAll.onf"), QStringLiteral("Size"), QStringLiteral("Form.Width"), QStringLiteral("5000"));
        WriteSetting(QStringLiteral("TMessageManageAll.onf"), QStringLiteral("Size"), QStringLiteral("Form.Height"), QStringLiteral("4000"));
        auto w = makeMain();
        w->show();
        // The frame comes back inside the available screen area.
        QVERIFY2(screen.contains(w->normalGeometry()), qPrintable(QStringLiteral("%1x%2").arg(w->normalGeometry().width()).arg(w->normalGeometry().height())));
        w->setWindowState(Qt::WindowNoState);
        w->setGeometry(QRect(QPoint(0, 0), QSize(800, 560)));
        QCoreApplication::processEvents();
        QWidget *centre = ShowFormByName(QStringLiteral("TMessageManageAll"));
        QVERIFY(centre);
        auto *sub = qobject_cast<QMdiSubWindow *>(centre->parentWidget());
        QVERIFY(sub);
        const QRect area = w->mdiArea()->viewport()->rect();
        // The child is clipped to the 800 × 560 frame's viewport.
        QVERIFY2(area.contains(sub->geometry()), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                     .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height()).arg(area.width()).arg(area.height())));
        sub->close();
        w->close();
        // The width saved on close is no larger than the screen.
        QVERIFY(ReadSetting(mainFile, QStringLiteral("Size"), QStringLiteral("Form.Width"), QString()).toInt() <= screen.width());
    }

    void aboutNamesProgramVersionAndDatabase()
    {
        const QString text = TProductSheduleForm::aboutText();
        QVERIFY2(text.contains(QStringLiteral("Qorvan接单加工事务管理系统")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("版本：2.0")), qPrintable(text));
        const db::ConnectionInfo &info = db().info();
        // The database is named by its data source for SQLite and by its catalog for other
        // engines; the password never appears.
        QVERIFY2(text.contains(info.engine == db::Engine::SQLite ? info.dataSource : info.catalog), qPrintable(text));
        if (!info.password.isEmpty())
            QVERIFY(!text.contains(info.password));
        test::RecordingSink sink;
        auto w = makeMain();
        w->findChild<QAction *>(QStringLiteral("N_About"))->trigger();
        // The About item shows exactly this text once, under its own caption.
        QCOMPARE(sink.captions, QStringList{QStringLiteral("关于")});
        QCOMPARE(sink.texts, QStringList{text});
    }

    // The poll reads this user's unread rows and nothing else: a row left
    // over from a code that is no user any more stays as it is, and the poll
    // still finds its own.
    void pollLeavesOtherRowsAlone()
    {
        auto w = makeMain();
        put(QStringLiteral("ghost"), QStringLiteral("ann"), QStringLiteral("from"), 0);
        put(QStringLiteral("ann"), QStringLiteral("ghost"), QStringLiteral("to"), 0);
        put(QStringLiteral("bob"), QStringLiteral("ann"), QStringLiteral("kept"), 0);
        w->TimerTick();
        // "1 = 1" counts every row: all three remain and all are still unread.
        QCOMPARE(count(QStringLiteral("1 = 1")), 3);
        QCOMPARE(count(QStringLiteral("Readed = 0")), 3);
        // ann's unread senders come back in insertion order, the ghost code included.
        QCOMPARE(UnreadSenders(QStringLiteral("ann")), QStringList({"ghost", "bob"}));
    }

    void splashProgress_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("gauge");
        QTest::addColumn<bool>("done");
        // Maximum 3: one step gives 33, two give 67, three give 100; a fourth step stays at
        // position 3.
        QTest::newRow("one of three") << 3 << 1 << 1 << 33 << false;
        QTest::newRow("two of three") << 3 << 2 << 2 << 67 << false;
        QTest::newRow("all") << 3 << 3 << 3 << 100 << true;
        QTest::newRow("one more than all") << 3 << 4 << 3 << 100 << true;
        // With nothing to do, one step shows 100 and sets Done at position 0.
        QTest::newRow("nothing to do") << 0 << 1 << 0 << 100 << true;
    }

    void splashProgress()
    {
        QFETCH(int, maximum);
        QFETCH(int, steps);
        QFETCH(int, position);
        QFETCH(int, gauge);
        QFETCH(bool, done);
        TSplashForm s;
        // Preset to 50 so the check after ProgressReset proves the gauge goes back to 0.
        s.Gauge1->setValue(50);
        s.ProgressReset(maximum);
        QCOMPARE(s.Gauge1->value(), 0);
        for (int i = 0; i < steps; ++i)
            s.ProgressStep();
        QCOMPARE(s.Position, position);
        QCOMPARE(s.Gauge1->value(), gauge);
        QCOMPARE(s.Done, done);
    }

    void cleanupTestCase()
    {
        // The handler refers to this object, so it is removed before the test object goes.
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        m_dm.reset();
        m_t.reset();
    }
};

QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
