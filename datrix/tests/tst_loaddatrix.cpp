/*
 * Tests the LoadDatrix export as a client calls it: it is resolved by name from the built library
 * and called with the application, a connection name, a group name and a UTF-16 result buffer with
 * its capacity. The call runs the wizard modally, so drive polls with a timer for the active modal
 * window, records its title, size and centre, accepts message boxes, lets the test fill the
 * wizard, and presses OK or Cancel. call puts guard units after the buffer to catch writes past
 * capacity + 1, then reads the result up to its terminator. initTestCase must run first to resolve
 * the export, add two TStyle items and show the main window the wizard is centred on.
 */
#include "testdb.h"

#include <QApplication>
#include <QCheckBox>
#include <QLibrary>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace qorvan;

// The export as the client sees it: loaded by name from the built library.
using LoadDatrixFn = void (*)(QApplication *, const char *, const char *, char16_t *, int);

class TstLoadDatrix : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDb> m_t;
    // The library path comes from the DATRIX_LIBRARY build macro; the export is resolved in
    // initTestCase.
    QLibrary m_lib{QStringLiteral(DATRIX_LIBRARY)};
    LoadDatrixFn m_load = nullptr;
    // Shown at a fixed place so the wizard's centre can be compared with it.
    QMainWindow m_main;

    // What the call showed, and what the user did about it.
    struct Seen {
        // Each window found is closed in the same tick, so this counts the windows the call
        // opened.
        int windows = 0;
        QString title, message;
        QSize size;
        QPoint centre;
    };

    // Runs invoke; whatever window it opens is handled by act and then closed
    // with OK (accept) or Cancel.
    Seen drive(const std::function<void()> &invoke, const std::function<void(QWidget *)> &act = {}, bool accept = true)
    {
        Seen seen;
        // The export blocks in a modal loop, and the timer fires inside that nested loop, which is
        // how the windows get handled at all.
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            ++seen.windows;
            seen.title = w->windowTitle();
            // Message boxes are accepted and never passed to act; size and centre stay those of
            // the wizard.
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                seen.message = box->text();
                box->accept();
                return;
            }
            seen.size = w->size();
            seen.centre = w->geometry().center();
            if (act)
                act(w);
            // The wizard's buttons are found by object name.
            w->findChild<QPushButton *>(accept ? QStringLiteral("BitBtn_Ok") : QStringLiteral("BitBtn_Cancel"))->click();
        });
        poll.start();
        invoke();
        return seen;
    }

    // Calls the export with a buffer of capacity + 1 units; the units after it
    // must stay untouched.
    QString call(Seen &seen, const QByteArray &connection, const char *group, int capacity,
                 const std::function<void(QWidget *)> &act = {}, bool accept = true)
    {
        const char16_t guard = 0xAAAA;
        // Room for capacity + 1 units (text and terminator) plus four guard units; capacity 16
        // gives 21 units.
        std::vector<char16_t> buffer(size_t(capacity) + 1 + 4, guard);
        seen = drive([&] { m_load(qApp, connection.constData(), group, buffer.data(), capacity); }, act, accept);
        // Any changed guard unit means the export wrote past capacity + 1.
        for (size_t i = size_t(capacity) + 1; i < buffer.size(); ++i)
            if (buffer[i] != guard)
                return QStringLiteral("<written past the buffer>");
        // The terminator must fall within the first capacity + 1 units.
        const auto end = std::find(buffer.begin(), buffer.begin() + capacity + 1, u'\0');
        if (end == buffer.begin() + capacity + 1)
            return QStringLiteral("<no terminator>");
        return QString::fromUtf16(buffer.data(), end - buffer.begin());
    }

    QByteArray connection() const { return m_t->db().connectionName().toUtf8(); }

    // The wizard must be destroyed after the call, not just hidden, since any top-level widget
    // with its object name fails this.
    static bool formGone()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("TDatrixForm"))
                return false;
        return true;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        m_t = std::make_unique<test::TestDb>();
        // QLibrary::resolve returns a generic function pointer, cast to the export's signature.
        m_load = reinterpret_cast<LoadDatrixFn>(m_lib.resolve("LoadDatrix"));
        QVERIFY2(m_load, qPrintable(m_lib.errorString()));
        m_t->db().exec(QStringLiteral("INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType)"
                                      " VALUES ('S1', 'TStyle', 'StyleCode', '款号', '1'), ('S2', 'TStyle', 'Qty', '数量', '2')"));
        m_main.setGeometry(60, 40, 700, 500);   // inside the offscreen screen
        m_main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_main));
    }

    void result_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("typed");     // typed into the ticked 款号 row; nothing ticked when empty
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("message");   // the start of the message shown after the wizard, if any
        QTest::addColumn<int>("height");

        // Each such character adds two units to the condition's length.
        const QString pair = QStringLiteral("\U00020000");   // one character, two code units
        const QByteArray style("TStyle");
        const QString tooLong = QStringLiteral("过滤条件太长");
        QTest::newRow("ok") << style << "A'B" << true << 255 << "(StyleCode = 'A''B')" << "" << 28 * 2 + 67;
        QTest::newRow("ok, nothing ticked") << style << "" << true << 255 << "" << "" << 28 * 2 + 67;
        QTest::newRow("cancel after ticking") << style << "A" << false << 255 << "" << "" << 28 * 2 + 67;
        // a condition that does not fit is refused whole, never cut
        QTest::newRow("one unit too long") << style << "A" << true << 16 << "" << tooLong << 28 * 2 + 67;
        QTest::newRow("fits exactly") << style << "A" << true << 17 << "(StyleCode = 'A')" << "" << 28 * 2 + 67;
        QTest::newRow("surrogate pair counted as two units")
            << style << pair << true << 17 << "" << tooLong << 28 * 2 + 67;
        QTest::newRow("surrogate pair fits") << style << pair << true << 18 << "(StyleCode = '" + pair + "')" << ""
                                             << 28 * 2 + 67;
        QTest::newRow("no room") << style << "A" << true << 0 << "" << tooLong << 28 * 2 + 67;
        // A 300-character value fits in an 8192-unit buffer and is returned in full.
        QTest::newRow("longer than 255 in the client's buffer")
            << style << QString(300, 'x') << true << 8192 << "(StyleCode = '" + QString(300, 'x') + "')" << ""
            << 28 * 2 + 67;
    }

    void result()
    {
        QFETCH(QByteArray, group);
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(int, capacity);
        QFETCH(QString, expected);
        QFETCH(QString, message);
        QFETCH(int, height);

        Seen seen;
        // Ticks the row captioned 款号 and types into the line edit in that row's panel; nothing is
        // ticked when typed is empty.
        const auto tick = [&](QWidget *form) {
            if (typed.isEmpty())
                return;
            for (QCheckBox *c : form->findChildren<QCheckBox *>())
                if (c->text() == QStringLiteral("款号")) {
                    c->setChecked(true);
                    c->parentWidget()->findChild<QLineEdit *>()->setText(typed);
                }
        };
        QCOMPARE(call(seen, connection(), group.constData(), capacity, tick, accept), expected);
        // A refused condition shows a message box after the wizard, so two windows are counted.
        QCOMPARE(seen.windows, message.isEmpty() ? 1 : 2);
        QVERIFY2(message.isEmpty() ? seen.message.isEmpty() : seen.message.startsWith(message), qPrintable(seen.message));
        // The title is that of the last window seen, which is the message box when there was one.
        QCOMPARE(seen.title, message.isEmpty() ? QStringLiteral("数据过滤小精灵") : QStringLiteral("提示"));
        QCOMPARE(seen.size, QSize(600, height));
        QVERIFY((seen.centre - m_main.geometry().center()).manhattanLength() <= 2);   // centred on the main window
        QVERIFY(formGone());
    }

    // A group without query items gets a word of why, not an empty wizard.
    void groupWithoutItemsIsExplained_data()
    {
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QString>("named");
        QTest::newRow("empty group") << QByteArray("TNone") << "TNone";
        QTest::newRow("group in UTF-8") << QByteArray("款式") << "款式";
        // a group named like another group's condition finds nothing
        QTest::newRow("like a condition") << QByteArray("x' OR '1'='1") << "x' OR '1'='1";
        // A null group pointer is reported as "无".
        QTest::newRow("no group name") << QByteArray() << "无";
    }

    void groupWithoutItemsIsExplained()
    {
        QFETCH(QByteArray, group);
        QFETCH(QString, named);
        Seen seen;
        // A null QByteArray is passed as nullptr rather than an empty string.
        QCOMPARE(call(seen, connection(), group.isNull() ? nullptr : group.constData(), 255), QString());
        QCOMPARE(seen.windows, 1);
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QVERIFY2(seen.message.contains(QStringLiteral("没有定义查询项目")), qPrintable(seen.message));
        QVERIFY2(seen.message.contains(QStringLiteral("（组名称：") + named + QStringLiteral("）")), qPrintable(seen.message));
        QVERIFY(formGone());
    }

    void failureReachesTheUser_data()
    {
        QTest::addColumn<bool>("knownConnection");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown connection") << false << "nosuch";
        QTest::newRow("database without the query items") << true << "tqueryitem";
    }

    void failureReachesTheUser()
    {
        QFETCH(bool, knownConnection);
        QFETCH(QString, message);
        // A separate database that, as the data row says, lacks the query items; an unknown
        // connection name is the other case.
        test::TestDb bare(false);
        const QByteArray name = knownConnection ? bare.db().connectionName().toUtf8() : QByteArray("nosuch");
        Seen seen;
        QCOMPARE(call(seen, name, "TStyle", 255), QString());
        QCOMPARE(seen.windows, 1);
        QCOMPARE(seen.title, QStringLiteral("提示"));
        QVERIFY2(seen.message.contains(message, Qt::CaseInsensitive), qPrintable(seen.message));
        QVERIFY(formGone());
    }

    void missingArguments()
    {
        // without a result buffer nothing is shown
        Seen seen = drive([&] { m_load(qApp, connection().constData(), "TStyle", nullptr, 255); });
        QCOMPARE(seen.windows, 0);
        // no application: no window, an empty text
        char16_t buffer[4] = {u'x', u'x', u'x', u'x'};
        // With no application the export opens no window but still ends the buffer with a
        // terminator at the start.
        seen = drive([&] { m_load(nullptr, connection().constData(), "TStyle", buffer, 3); });
        QCOMPARE(seen.windows, 0);
        QCOMPARE(buffer[0], u'\0');
    }
};

QTEST_MAIN(TstLoadDatrix)
#include "tst_loaddatrix.moc"
