/*
 * Opens every registered client window, plus the frame that is built directly, first in simplified
 * (language id "1") and then in traditional ("2"), and checks that the traditional copy shows no
 * text that still converts. visibleTexts gathers what a clerk reads, and simplifiedOnly keeps the
 * texts that toTraditional would change. setLanguage writes the setting before a window is built,
 * so a window takes the language of the moment it is made. Each test puts the setting back to "1"
 * before it checks anything, so the next test starts in simplified. The settings folder, runtime
 * folder and demo database are prepared once, in initTestCase.
 */
#include "chinese.h"
#include "clientforms.h"
#include "currentuser.h"
#include "db/query.h"
#include "db/schema.h"
#include "dbforms.h"
#include "dm.h"
#include "formregistry.h"
#include "loginform.h"
#include "mainform.h"
#include "messagewindows.h"
#include "navigator.h"
#include "seldialogs.h"
#include "messages.h"
#include "qttranslations.h"
#include "recordingsink.h"
#include "screentexts.h"
#include "settings.h"
#include "showform.h"
#include "testdb.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace qorvan;

namespace {

// Every text a clerk reads in a window, gathered on its own, not through
// the screen-text code: the title, labels, buttons and their hints, group
// and tab titles, actions and menus, and the column titles of every grid.
QStringList visibleTexts(QWidget *w)
{
    // The title goes in first; findChildren searches the whole tree, so widgets nested in groups
    // and tabs count too.
    QStringList texts{w->windowTitle()};
    for (QObject *o : w->findChildren<QObject *>()) {
        // The branches are else-if, so each object adds the texts of one kind only.
        if (auto *l = qobject_cast<QLabel *>(o)) {
            texts << l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(o)) {
            texts << b->text() << b->toolTip();
        } else if (auto *g = qobject_cast<QGroupBox *>(o)) {
            texts << g->title();
        } else if (auto *tabs = qobject_cast<QTabWidget *>(o)) {
            for (int i = 0; i < tabs->count(); ++i)
                texts << tabs->tabText(i);
        } else if (auto *a = qobject_cast<QAction *>(o)) {
            texts << a->text();
        } else if (auto *v = qobject_cast<QAbstractItemView *>(o); v && v->model()) {
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
        }
    }
    // Blank labels and buttons without hints are dropped, so they neither count towards the size
    // comparison nor show up as found texts.
    texts.removeAll(QString());
    return texts;
}

// A text is kept only when converting it changes it, that is, when it holds at least one character
// with a different traditional form. For example, "没有数据可删除！" becomes "沒有數據可刪除！" and is kept, while
// ASCII text or text that is already traditional comes back unchanged and is left out.
QStringList simplifiedOnly(const QStringList &texts)
{
    QStringList found;
    for (const QString &t : texts)
        if (toTraditional(t) != t)
            found << t;
    return found;
}

} // namespace

// The client as a clerk of either script meets it: every window in both
// languages, message boxes, Qt's own dialogs, and the demo's query items.
class TstClientWindows : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set as XDG_RUNTIME_DIR in initTestCase, so Qt's runtime files go to a throwaway folder.
    QTemporaryDir m_runtime;
    std::unique_ptr<test::TestDb> m_t;
    std::unique_ptr<TDM> m_dm;
    // Kept open for the whole run. It is built in the language that is set when initTestCase runs.
    std::unique_ptr<TProductSheduleForm> m_frame;
    db::Database &db() { return m_t->db(); }

    // Writes LANGUAGEID in the SYSTEM section of VedEv.onf. It affects only texts that are looked
    // up after the write, which is why the tests set it just before building a window and reset it
    // right after.
    void setLanguage(const QString &id)
    {
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), id);
    }

    // The texts of one window opened afresh in the language of the moment.
    QStringList textsOf(const QString &window, QString *name)
    {
        // The frame is not a registered form class, so it is built on the stack here. Its timer is
        // stopped so it cannot fire while texts are read, and the frame is destroyed when the
        // block ends.
        if (window == QLatin1String("frame")) {
            TProductSheduleForm frame;
            frame.Timer1->stop();
            frame.show();
            *name = frame.objectName();
            const QStringList texts = visibleTexts(&frame);
            frame.hide();
            return texts;
        }
        // A null result yields an empty list, which the caller reports as a window that did not
        // open.
        QWidget *w = ShowFormByName(window);
        if (!w)
            return {};
        // Lets work that was queued while the window was shown run before its texts are read.
        QCoreApplication::processEvents();
        *name = w->objectName();
        const QStringList texts = visibleTexts(w);
        // A form placed in the MDI area sits inside a subwindow, and deleting the subwindow takes
        // the form with it. A top-level form is deleted directly, so no window is left behind for
        // the next language.
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            delete sub;
        else
            delete w;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Points Qt's runtime folder at a temporary directory rather than the user's own.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Settings live in a temporary folder, so the language switches never reach a real
        // settings file.
        setSettingsFolder(m_dir.path());
        setShippedTextsFolder(QStringLiteral(SHIPPED_TEXTS));
        m_t = std::make_unique<test::TestDb>();
        db::schema::loadDemo(db());
        // TDM is built on the demo database only after the schema and demo data are loaded.
        m_dm = std::make_unique<TDM>(db());
        LoadCurrentUser(QStringLiteral("admin"), true);
        // Forms are registered before the frame is built and before any test looks a window up by
        // name.
        RegisterClientForms();
        m_frame = std::make_unique<TProductSheduleForm>();
        m_frame->Timer1->stop();
        m_frame->show();
    }

    void cleanupTestCase()
    {
        // Leaves the settings in simplified for whatever runs after this test class.
        setLanguage(QStringLiteral("1"));
        m_frame.reset();
    }

    void everyWindowInBothLanguages_data()
    {
        QTest::addColumn<QString>("window");
        // The frame gets its own row, because it is not in the registry that the other rows come
        // from.
        QTest::newRow("frame") << "frame";
        RegisterClientForms();
        for (const QString &cls : RegisteredFormClasses())
            QTest::newRow(qPrintable(cls)) << cls;
    }

    void everyWindowInBothLanguages()
    {
        QFETCH(QString, window);
        test::RecordingSink sink;   // a window that speaks on opening does not block
        QString name;
        // The simplified pass comes first. Its objectName is then used to look for the shipped
        // screen-text file.
        setLanguage(QStringLiteral("1"));
        const QStringList simplified = textsOf(window, &name);
        QVERIFY2(!simplified.isEmpty(), "the window did not open");
        // Every window needs a shipped screen-text file named after its objectName with the .onf
        // suffix.
        QVERIFY2(QFile::exists(QDir(QStringLiteral(SHIPPED_TEXTS)).filePath(name + QStringLiteral(".onf"))),
                 qPrintable(name));
        // the simplified window is what it was built as, and has words to convert
        QVERIFY2(!simplifiedOnly(simplified).isEmpty(), qPrintable(simplified.join(QLatin1Char('|'))));
        setLanguage(QStringLiteral("2"));
        const QStringList traditional = textsOf(window, &name);
        // Reset before the asserts, so a failing check does not leave traditional set for later
        // tests.
        setLanguage(QStringLiteral("1"));
        // Equal counts mean that converting neither lost nor added a visible text, since blanks
        // were removed on both sides.
        QCOMPARE(traditional.size(), simplified.size());
        const QStringList left = simplifiedOnly(traditional);
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("simplified in the traditional window: ") + left.join(QLatin1Char('|'))));
    }

    // Screen texts are kept by the name of the part that shows them: two
    // parts of one window built with different captions under one name
    // would both show the same one.
    void captionedPartsHaveTheirOwnNames_data() { everyWindowInBothLanguages_data(); }

    void captionedPartsHaveTheirOwnNames()
    {
        QFETCH(QString, window);
        if (window == QLatin1String("frame"))
            QSKIP("the frame's parts are checked by its own tests");
        test::RecordingSink sink;
        QWidget *w = ShowFormByName(window);
        QVERIFY2(w, "the window did not open");
        QCoreApplication::processEvents();
        QMultiHash<QString, QString> seen;
        QStringList shared;
        // findChildren is recursive, so parts inside groups and tabs are compared against each
        // other too.
        for (QWidget *part : w->findChildren<QWidget *>()) {
            QString text;
            if (auto *l = qobject_cast<QLabel *>(part))
                text = l->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(part))
                text = b->text();
            else if (auto *g = qobject_cast<QGroupBox *>(part))
                text = g->title();
            // the text the part was built with, before any screen text
            const QVariant design = part->property("qorvanDesignC");
            // When the part has a design caption, that caption replaces what it shows, so the
            // check sees the caption it was built with.
            if (design.isValid())
                text = design.toString();
            // Parts without a caption or without a name cannot clash and are skipped.
            if (text.isEmpty() || part->objectName().isEmpty())
                continue;
            const QString name = part->objectName();
            // seen maps each name to every caption met under it so far. Take two labels named
            // Label1 built with "日期" and "数量": the second one adds Label1 to shared. A third with
            // "日期" again adds nothing.
            if (seen.contains(name) && !seen.values(name).contains(text))
                shared << name;
            seen.insert(name, text);
        }
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
            delete sub;
        else
            delete w;
        QVERIFY2(shared.isEmpty(), qPrintable(QStringLiteral("one name for parts with different captions: ") + shared.join(QLatin1Char(' '))));
    }

    // The log-in dialog, language choices included, follows its language box.
    void logInFollowsTheLanguageBox()
    {
        // The dialog is built while traditional is set, and the setting goes back to simplified
        // before any check. What it shows afterwards therefore comes from construction and from
        // its own combo box, not from the current setting.
        setLanguage(QStringLiteral("2"));
        TNavigaterLoginForm login;
        login.show();
        setLanguage(QStringLiteral("1"));
        auto withChoices = [&login] {
            QStringList texts = visibleTexts(&login);
            for (int i = 0; i < login.ComboBox1->count(); ++i)
                texts << login.ComboBox1->itemText(i);
            return texts;
        };
        // Index 1 is the entry that matches the traditional id "2" the dialog was built under.
        QCOMPARE(login.ComboBox1->currentIndex(), 1);
        QCOMPARE(simplifiedOnly(withChoices()), QStringList());
        // The language choices themselves are converted as well, so the traditional entry appears
        // in traditional characters.
        QVERIFY(withChoices().contains(QStringLiteral("繁體中文")));
        login.ComboBox1->setCurrentIndex(0);
        // Choosing index 0 turns the open dialog to simplified at once, its labels included.
        QVERIFY(withChoices().contains(QStringLiteral("简体中文")));
        QVERIFY(withChoices().contains(QStringLiteral("用户名：")));
        // Switching back must leave no simplified text anywhere, the choices included.
        login.ComboBox1->setCurrentIndex(1);
        QCOMPARE(simplifiedOnly(withChoices()), QStringList());
        login.cancelClicked();
    }

    // A received message pops up in the screen language too.
    void receivedMessageWindowInTraditional()
    {
        setLanguage(QStringLiteral("2"));
        // A QPointer clears itself when the window is destroyed, so the later QTRY_VERIFY can tell
        // when deletion has happened.
        QPointer<TMessageManage> w = ShowReceivedMessages(QStringLiteral("zhangli"));
        setLanguage(QStringLiteral("1"));
        QVERIFY(w);
        // The texts are read before reject, while the window still exists.
        const QStringList texts = visibleTexts(w);
        w->reject();
        // Processes events until the window is actually gone, so it cannot leak into the following
        // tests.
        QTRY_VERIFY(!w);
        QVERIFY(texts.contains(QStringLiteral("關閉(&C)")));
        QCOMPARE(simplifiedOnly(texts), QStringList());
    }

    // The pick lists other windows open speak the screen language too.
    void pickListsInTraditional_data()
    {
        QTest::addColumn<QString>("list");
        for (const char *name : {"styles", "customers", "warehouses", "work classes", "material classes", "processes"})
            QTest::newRow(name) << name;
    }

    void pickListsInTraditional()
    {
        QFETCH(QString, list);
        QString code, name;
        QStringList codes;
        const QHash<QString, std::function<void()>> open{
            {QStringLiteral("styles"), [&] { SelectStyle(code, name); }},
            {QStringLiteral("customers"), [&] { SelectCustomer(code, name); }},
            {QStringLiteral("warehouses"), [&] { SelectWareHouses(codes); }},
            {QStringLiteral("work classes"), [&] { SelectWorkClasses(codes); }},
            {QStringLiteral("material classes"), [&] { SelectMaterialClasses(codes); }},
            {QStringLiteral("processes"), [&] { SelectProcesses(codes); }},
        };
        QStringList texts;
        // Each Select call runs a modal dialog and does not return until the dialog closes. This
        // timer fires inside the dialog's event loop, reads the active modal dialog and rejects
        // it, which lets the call return.
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // Ticks that fire before the dialog is up simply wait for the next one.
            if (!d)
                return;
            texts = visibleTexts(d);
            d->reject();
        });
        watch.start();
        setLanguage(QStringLiteral("2"));
        // The dialog is built while traditional is set. The setting is reset only after the call
        // has returned.
        open.value(list)();
        setLanguage(QStringLiteral("1"));
        // Empty texts mean the timer never found a modal dialog.
        QVERIFY2(!texts.isEmpty(), "the list did not open");
        QCOMPARE(simplifiedOnly(texts), QStringList());
    }

    // The navigator's pictures carry the first character of the caption shown.
    void navigatorPicturesFollowTheLanguage()
    {
        if (QWidget *open = FindFormByName(QStringLiteral("TNavigaterForm")))
            delete open->parentWidget();   // the frame's, made in the other language
        // The navigator is built afresh in traditional, because the copy opened by the frame was
        // deleted above.
        setLanguage(QStringLiteral("2"));
        QWidget *nav = ShowFormByName(QStringLiteral("TNavigaterForm"));
        QVERIFY(nav);
        setLanguage(QStringLiteral("1"));
        // The first button must show the converted caption, and its tile must be drawn from that
        // caption.
        auto *first = nav->findChild<QToolButton *>(QStringLiteral("SpeedButton_Template"));
        QVERIFY(first);
        QCOMPARE(first->text(), QStringLiteral("辦單管理"));
        int pictures = 0;
        for (QToolButton *t : nav->findChildren<QToolButton *>()) {
            const QVariant colour = t->property("tileColour");
            if (!colour.isValid())
                continue;
            ++pictures;
            // Each tile is compared pixel by pixel with a fresh TileIcon made from the caption now
            // shown and the button's stored colour. A tile still drawn from the simplified caption
            // would therefore differ.
            const QImage shown = t->icon().pixmap(40, 40).toImage();
            QCOMPARE(shown, TileIcon(t->text(), colour.value<QColor>(), 40).pixmap(40, 40).toImage());
        }
        // Every button listed by TNavigaterForm has a tile; a button without a tileColour property
        // is not counted.
        QCOMPARE(pictures, int(TNavigaterForm::buttons().size()));
        delete nav->parentWidget();
    }

    void messageBoxesSpeakTheScreenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("simplified") << "1" << "提示" << "没有数据可删除！";
        QTest::newRow("traditional") << "2" << "提示" << "沒有數據可刪除！";
    }

    void messageBoxesSpeakTheScreenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        test::RecordingSink sink;
        setLanguage(language);
        // The simplified text is always passed in. The traditional row expects the converted text,
        // while the caption "提示" is the same in both scripts.
        ShowInfo(QStringLiteral("没有数据可删除！"));
        setLanguage(QStringLiteral("1"));
        // The sink records the box instead of showing it, so nothing waits for a click.
        QCOMPARE(sink.captions, QStringList{caption});
        QCOMPARE(sink.texts, QStringList{text});
    }

    void qtDialogsInTheScreenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("simplified") << "1";
        QTest::newRow("traditional") << "2";
    }

    void qtDialogsInTheScreenLanguage()
    {
        QFETCH(QString, language);
        // The Qt dialog translations for the chosen language must install for the test to go on.
        QVERIFY(InstallQtTranslations(language));
        QMessageBox box(QMessageBox::Question, QStringLiteral("x"), QStringLiteral("x"),
                        QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
        QStringList buttons;
        for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No})
            buttons << box.button(b)->text().remove(QLatin1Char('&'));
        // Simplified is restored before the checks, so a failure leaves the default translations
        // in place.
        InstallQtTranslations(QStringLiteral("1"));
        for (const QString &b : buttons) {
            // The first character must lie beyond U+2E80, where the CJK ranges begin, so an
            // untranslated English label such as "OK" fails.
            QVERIFY2(!b.isEmpty() && b.at(0).unicode() > 0x2e80, qPrintable(buttons.join(QLatin1Char('|'))));
            if (language == QLatin1String("2"))
                QCOMPARE(toTraditional(b), b);
        }
    }

    // 过滤 finds query items for every list window the demo has, and each
    // names a real column.
    void demoHasQueryItemsForEveryListWindow()
    {
        int lists = 0;
        for (const QString &cls : RegisteredFormClasses()) {
            // Every registered class is created, and the unique_ptr deletes each one at the end of
            // the loop pass. Only the list windows are checked.
            std::unique_ptr<QWidget> w(CreateFormByClassName(cls));
            auto *list = qobject_cast<TBaseListDBForm *>(w.get());
            if (!list)
                continue;
            ++lists;
            list->show();
            const QString group = list->TableName;
            // The query items are grouped under the list's TableName, so an empty TableName could
            // match no items.
            QVERIFY2(!group.isEmpty(), qPrintable(cls));
            db::Query q(db());
            q.exec(QStringLiteral("SELECT FieldName, FieldType, ReferTable, ReferFieldName, ReferFieldDescName FROM TQueryItem"
                                  " WHERE GroupName = ?"),
                   {group});
            int items = 0;
            const db::TableInfo &table = db().tableInfo(group);
            while (q.next()) {
                ++items;
                const QString field = q.value(0).toString();
                // Each item's field must be a column of the list's own table.
                QVERIFY2(table.indexOf(field) >= 0, qPrintable(group + QLatin1Char('.') + field));
                // For items of type "5", the referenced table must also hold both the referenced
                // column and its description column.
                if (q.value(1).toString() == QLatin1String("5")) {
                    const db::TableInfo &refer = db().tableInfo(q.value(2).toString());
                    QVERIFY(refer.indexOf(q.value(3).toString()) >= 0);
                    QVERIFY(refer.indexOf(q.value(4).toString()) >= 0);
                }
            }
            QVERIFY2(items > 0, qPrintable(cls + QStringLiteral(" has no query items")));
            list->close();
        }
        // Guards against a registry that holds no list windows, in which case the loop would check
        // nothing.
        QVERIFY(lists > 0);
    }
};

QTEST_MAIN(TstClientWindows)
#include "tst_clientwindows.moc"
