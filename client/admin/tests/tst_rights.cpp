/*
 * Checks that user rights from the rights tables, group rights and the user-administration windows
 * all agree, using Qt Test against one FormFixture database. The data-driven rights table asks
 * each case twice: once through the database query UserMayUse, and once through MayUse after
 * InstallUserRights. Grid windows are checked two ways: their actions are enabled per right, and
 * their commands refuse by themselves through a substitute check set with SetRightsCheck. Later
 * slots cover adding, deleting and renaming users, groups, password change with attempt counting,
 * and validation of module unit names and query items. Slots run in declaration order on shared
 * data, so rows one slot leaves, such as groups 甲 and 乙, are used by later ones.
 */
#include "codetableform.h"
#include "currentuser.h"
#include "db/error.h"
#include "db/procedures.h"
#include "formfixture.h"
#include "formregistry.h"
#include "passwords.h"
#include "recordingsink.h"
#include "showform.h"
#include "systables.h"
#include "userforms.h"
#include "userrights.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace qorvan;

namespace {

// Describes a code-table window over TUserGroup whose class name TTestGroupForm matches module 201
// inserted in initTestCase. That match is what lets the rights rows for module 201 govern this
// window. The function-local static gives every caller the same object.
const CodeTableDesc &groupTable()
{
    static const CodeTableDesc d{QStringLiteral("TTestGroupForm"),
                                 QStringLiteral("组表"),
                                 QStringLiteral("TUserGroup"),
                                 QStringLiteral("GroupName"),
                                 {Column("GroupName", "组名", 100), Column("GroupDescription", "描述", 160)},
                                 QStringLiteral("GroupName"),
                                 {},
                                 {},
                                 {}};
    return d;
}

// The windows register by reference: the list lives as long as the program.
const QList<CodeTableDesc> &testTables()
{
    // Built once by an immediately called lambda: a second descriptor over the same table with its
    // own class name and caption, so module 202 and its different rights map to a separate window.
    static const QList<CodeTableDesc> tables = [] {
        // A copy, so renaming it leaves the static returned by groupTable() untouched.
        CodeTableDesc hidden = groupTable();
        hidden.className = QStringLiteral("TTestHiddenForm");
        hidden.caption = QStringLiteral("隐藏表");
        return QList<CodeTableDesc>{groupTable(), hidden};
    }();
    return tables;
}

using Rights = QList<int>;   // the Right values granted

// Throws nothing and gives false when the command went through; true when
// it was refused with the rights text.
template <class F> bool refused(F command)
{
    try {
        // Exceptions other than db::DbError propagate out of refused() and fail the test.
        command();
    } catch (const db::DbError &e) {
        // Only the rights prefix counts as a refusal; a DbError with any other text also returns
        // false, so a check that expects true passes only on the rights message.
        return e.text().startsWith(QStringLiteral("对不起，您没有使用"));
    }
    return false;
}

} // namespace

// Lets the Right enum be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(Right)

class TstRights : public QObject {
    Q_OBJECT
    test::FormFixture f;
    db::Database &db() { return f.db(); }

    // Writes one TSysUserPurview row with each Purview column 1 when that right is in the list and
    // 0 otherwise. For example, grant("clerk", 201, {Browse, Alter}) stores ModuleID "201" with
    // PurviewBrow = 1, PurviewAlter = 1 and the other four at 0. An empty list still writes a row,
    // with every column at 0.
    void grant(const QString &user, int module, const Rights &rights)
    {
        auto has = [&](Right r) { return rights.contains(int(r)) ? 1 : 0; };
        db().exec(QStringLiteral("INSERT INTO TSysUserPurview (UserCode, ModuleID, PurviewBrow, PurviewAddNew, PurviewDel,"
                                 " PurviewAlter, PurviewPrint, PurviewCheck) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {user, QString::number(module), has(Right::Browse), has(Right::AddNew), has(Right::Delete),
                   has(Right::Alter), has(Right::Print), has(Right::Check)});
    }
    // Reads the stored Pwd column, which tests compare before and after a change or hand to
    // verifyPasswordHash.
    QString pwdOf(const QString &user)
    {
        return db().scalar(QStringLiteral("SELECT Pwd FROM TSysUser WHERE UserCode = ?"), {user}).toString();
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        f.start();
        db::registerCoreProcedures();
        registerAdminProcedures();
        RegisterUserForms();
        RegisterSysTableForms();
        // Registers both test descriptors, so CreateFormByClassName and ShowFormByName can build
        // TTestGroupForm and TTestHiddenForm.
        RegisterCodeTableForms(testTables());
        // UnitName ties each module to a window class (type '0') or a library (type '1').
        // TSysPwdForm and TUnlistedForm get no module row here, which the rights table relies on.
        db().exec(QStringLiteral("INSERT INTO TSysModule (ModuleID, ModuleName, ModuleType, UnitName) VALUES"
                                 " (201, '组表', '0', 'TTestGroupForm'), (202, '隐藏表', '0', 'TTestHiddenForm'),"
                                 " (10, '看板', '1', 'libboard.so'), (105, '数据维护', '0', 'TSysDataMaintenance')"));
        // boss is an administrator with no rights rows at all. frozen has Stopped = 1, which must
        // outweigh any rights it holds.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName, IsAdmin, Stopped) VALUES"
                                 " ('boss', '老板', 1, 0), ('clerk', '文员', 0, 0), ('frozen', '停用', 0, 1)"));
        grant(QStringLiteral("clerk"), 201, {int(Right::Browse), int(Right::Alter)});
        // Add and Delete on 202 without Browse: the hidden window must stay closed even though
        // other rights exist.
        grant(QStringLiteral("clerk"), 202, {int(Right::AddNew), int(Right::Delete)});
        // An all-zero row for the library module, so that having a row is not mistaken for having
        // Browse.
        grant(QStringLiteral("clerk"), 10, {});
        // Raw ints 0 to 5 rather than Right values; the table row for frozen expects refusal
        // regardless.
        grant(QStringLiteral("frozen"), 201, {0, 1, 2, 3, 4, 5});
    }
    void cleanupTestCase()
    {
        SetRightsCheck({});
        f.stop();
    }
    // Runs after every slot, so a check installed by gridWindowCommands does not outlive the
    // locals it captures by reference.
    void cleanup() { SetRightsCheck({}); }

    // user × window × action, as the tables answer it
    void rightsTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("window");
        QTest::addColumn<Right>("right");
        QTest::addColumn<bool>("may");
        // Each case becomes one data row named by its tag; may is the answer both UserMayUse and
        // MayUse must give.
        const struct {
            const char *tag, *user, *window;
            Right right;
            bool may;
        } cases[] = {
            {"admin deletes without a rights row", "boss", "TTestGroupForm", Right::Delete, true},
            {"admin restores", "boss", "TSysDataMaintenance", Right::Alter, true},
            {"admin loads a library", "boss", "libboard.so", Right::Browse, true},
            {"clerk browses", "clerk", "TTestGroupForm", Right::Browse, true},
            {"clerk alters", "clerk", "TTestGroupForm", Right::Alter, true},
            {"clerk adds nothing", "clerk", "TTestGroupForm", Right::AddNew, false},
            {"clerk deletes nothing", "clerk", "TTestGroupForm", Right::Delete, false},
            {"clerk prints nothing", "clerk", "TTestGroupForm", Right::Print, false},
            {"clerk approves nothing", "clerk", "TTestGroupForm", Right::Check, false},
            {"add and delete without browse", "clerk", "TTestHiddenForm", Right::Browse, false},
            {"library without browse", "clerk", "libboard.so", Right::Browse, false},
            {"clerk restores", "clerk", "TSysDataMaintenance", Right::Alter, false},
            {"clerk opens restore", "clerk", "TSysDataMaintenance", Right::Browse, false},
            {"clerk opens user window", "clerk", "TSysUserForm", Right::Browse, false},
            {"clerk opens payroll formulas", "clerk", "TPrItemForm", Right::Browse, false},
            {"clerk looks at new user", "clerk", "TAddNewUserForm", Right::Browse, true},
            {"clerk saves new user", "clerk", "TAddNewUserForm", Right::AddNew, false},
            {"clerk deletes a user", "clerk", "TDelUserForm", Right::Delete, false},
            {"own password, no module", "clerk", "TSysPwdForm", Right::Browse, true},
            {"window no module names", "clerk", "TUnlistedForm", Right::Delete, true},
            {"stopped user with every right", "frozen", "TTestGroupForm", Right::Browse, false},
            {"unknown user", "nobody", "TUnlistedForm", Right::Browse, false},
        };
        // The user and window literals are plain ASCII, so fromLatin1 converts them without loss.
        for (const auto &c : cases)
            QTest::newRow(c.tag) << QString::fromLatin1(c.user) << QString::fromLatin1(c.window) << c.right << c.may;
    }
    void rightsTable()
    {
        QFETCH(QString, user);
        QFETCH(QString, window);
        QFETCH(Right, right);
        QFETCH(bool, may);
        // Queries the database directly for the named user, with nothing installed.
        QCOMPARE(UserMayUse(db(), user, window, right), may);
        // Installs the user for this row before MayUse answers, so every row is checked on its own
        // user, including the unknown one.
        InstallUserRights(user);
        QCOMPARE(MayUse(window, right), may);
    }

    void windowWithoutBrowseDoesNotOpen()
    {
        // The sink collects message texts while it is alive, and the refusal message is read from
        // it.
        test::RecordingSink sink;
        InstallUserRights(QStringLiteral("clerk"));
        // The clerk has no Browse on module 202: nothing opens, and exactly one refusal text
        // naming the caption is reported.
        QCOMPARE(ShowFormByName(QStringLiteral("TTestHiddenForm"), QStringLiteral("隐藏表")), nullptr);
        QCOMPARE(sink.texts, QStringList{RefusedText(QStringLiteral("隐藏表"))});
        QWidget *open = ShowFormByName(QStringLiteral("TTestGroupForm"), QStringLiteral("组表"));
        QVERIFY(open);
        // The opened window is deleted here so it does not outlive the slot.
        delete open;
    }

    // the buttons follow the rights, and the commands refuse by themselves
    void gridWindowCommands_data()
    {
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("written");
        const int browse = int(Right::Browse);
        // Every row grants Browse plus one other right. The command either matches that right and
        // must be written, or does not and must be refused.
        QTest::newRow("insert without AddNew") << Rights{browse, int(Right::Alter)} << "insert" << false;
        QTest::newRow("insert with AddNew") << Rights{browse, int(Right::AddNew)} << "insert" << true;
        QTest::newRow("alter without Alter") << Rights{browse, int(Right::AddNew)} << "alter" << false;
        QTest::newRow("alter with Alter") << Rights{browse, int(Right::Alter)} << "alter" << true;
        QTest::newRow("delete without Delete") << Rights{browse, int(Right::Alter)} << "delete" << false;
        QTest::newRow("delete with Delete") << Rights{browse, int(Right::Delete)} << "delete" << true;
        QTest::newRow("print without Print") << Rights{browse} << "print" << false;
    }
    void gridWindowCommands()
    {
        QFETCH(Rights, rights);
        QFETCH(QString, command);
        QFETCH(bool, written);
        // Resets TUserGroup to exactly one row, so the counts 1 versus 2 for insert and 1 versus 0
        // for delete are exact.
        db().exec(QStringLiteral("DELETE FROM TUserGroup"));
        db().exec(QStringLiteral("INSERT INTO TUserGroup (GroupName, GroupDescription) VALUES ('仓库', '旧描述')"));
        QStringList asked;
        // Replaces the rights lookup: it grants only to TTestGroupForm and only the row's rights,
        // and records each class asked. This shows that the form consulted the check while being
        // shown.
        SetRightsCheck([&](const QString &cls, Right r) {
            asked << cls;
            return cls == QLatin1String("TTestGroupForm") && rights.contains(int(r));
        });
        test::RecordingSink sink;
        // One Yes is queued for a question the command may ask, such as a delete confirmation;
        // commands that ask nothing leave it unused.
        sink.answers.enqueue(QMessageBox::Yes);
        std::unique_ptr<QWidget> w(CreateFormByClassName(QStringLiteral("TTestGroupForm")));
        auto *form = qobject_cast<TCodeTableForm *>(w.get());
        QVERIFY(form);
        form->show();
        QVERIFY(asked.contains(QStringLiteral("TTestGroupForm")));
        QCOMPARE(form->Action_Insert->isEnabled(), rights.contains(int(Right::AddNew)));
        QCOMPARE(form->Action_Delete->isEnabled(), rights.contains(int(Right::Delete)));
        QCOMPARE(form->Action_Print->isEnabled(), rights.contains(int(Right::Print)));
        // Save is enabled when either AddNew or Alter is granted, since it can write new rows and
        // changed rows.
        QCOMPARE(form->Action_Save->isEnabled(),
                 rights.contains(int(Right::AddNew)) || rights.contains(int(Right::Alter)));
        db::DataSet *ds = form->ClientDataSetH;
        bool wasRefused = false;
        if (command == QLatin1String("insert")) {
            // The insert and post run inside refused(), so a refusal raised at any of the three
            // steps counts.
            wasRefused = refused([&] {
                form->insertRow();
                ds->setValue(QStringLiteral("GroupName"), QStringLiteral("财务"));
                ds->post();
            });
            // save() runs only when the insert got through; the table then holds 2 rows, otherwise
            // still 1.
            if (!wasRefused)
                QVERIFY(form->save());
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TUserGroup")), written ? 2 : 1);
        } else if (command == QLatin1String("alter")) {
            // Alter is not wrapped in refused(). A refused alter shows as save() returning false,
            // and the old description staying in the table.
            ds->first();
            ds->edit();
            ds->setValue(QStringLiteral("GroupDescription"), QStringLiteral("新描述"));
            ds->post();
            QCOMPARE(form->save(), written);
            QCOMPARE(db().scalar(QStringLiteral("SELECT GroupDescription FROM TUserGroup")).toString(),
                     written ? QStringLiteral("新描述") : QStringLiteral("旧描述"));
        } else if (command == QLatin1String("delete")) {
            ds->first();
            // On success deleteRecord removes the only row, answering the queued Yes if it asks,
            // so the count drops to 0.
            wasRefused = refused([&] { form->deleteRecord(); });
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TUserGroup")), written ? 0 : 1);
        } else {
            // Only the refusal row for print exists, so printGrid must throw the rights text.
            wasRefused = refused([&] { form->printGrid(); });
        }
        // Alter is skipped because its refusal never sets wasRefused.
        if (command != QLatin1String("alter"))
            QCOMPARE(wasRefused, !written);
        // Discards whatever a refused command left pending in the dataset before the window is
        // destroyed.
        form->ClientDataSetH->cancelUpdates();
    }

    // ---- users and groups

    void newUserRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        // "clerk" already exists from initTestCase, so that row reaches the duplicate message. The
        // other rows stop at the empty or mismatch checks.
        QTest::newRow("duplicate") << "clerk" << "a" << "a" << "重复用户编号！";
        QTest::newRow("empty code") << "" << "a" << "a" << "用户编号与密码不能为空！";
        QTest::newRow("both passwords empty") << "newbie" << "" << "" << "用户编号与密码不能为空！";
        QTest::newRow("only one password") << "newbie" << "abc" << "" << "两次密码输入不一致！";
        QTest::newRow("passwords differ") << "newbie" << "abc" << "abd" << "两次密码输入不一致！";
    }
    void newUserRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, pwd);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        test::RecordingSink sink;
        TAddNewUserForm w;
        w.Edit_UserCode->setText(code);
        w.Edit_Pwd->setText(pwd);
        w.Edit_Pwd2->setText(confirm);
        w.BitBtn_Save->click();
        QCOMPARE(sink.texts, QStringList{message});
        // No row may create "newbie"; the duplicate row uses "clerk", so this count holds for it
        // too.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'newbie'")), 0);
    }

    void newUserGetsHashAndOneRowPerModule()
    {
        test::RecordingSink sink;
        TAddNewUserForm w;
        // Typed with keyClicks rather than setText, so the edit's per-key filtering runs on the
        // separators.
        QTest::keyClicks(w.Edit_UserCode, QStringLiteral("ne(w@)u"));
        QCOMPARE(w.Edit_UserCode->text(), QStringLiteral("newu"));   // separators are ignored when typed
        w.Edit_UserName->setText(QStringLiteral("新人"));
        w.Edit_Pwd->setText(QStringLiteral("s3cret"));
        w.Edit_Pwd2->setText(QStringLiteral("s3cret"));
        w.BitBtn_Save->click();
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(w.Tag, 0);
        const QString stored = pwdOf(QStringLiteral("newu"));
        // The password is stored as an Argon2id encoded hash, never as the typed text, and must
        // verify against the original.
        QVERIFY(stored.startsWith(QStringLiteral("$argon2id$")));
        QVERIFY(verifyPasswordHash(stored, QStringLiteral("s3cret")));
        // A new user gets one rights row per TSysModule row, none of them with Browse.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUserPurview WHERE UserCode = 'newu'")),
                 f.count(QStringLiteral("SELECT COUNT(*) FROM TSysModule")));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUserPurview WHERE UserCode = 'newu' AND PurviewBrow <> 0")), 0);
        // Removes the user so later counts over TSysUser and TSysUserPurview are unaffected.
        DeleteUser(db(), QStringLiteral("newu"));
    }

    void newUserAndRightsAreOneTransaction()
    {
        // a stray rights row makes the second insert fail: the user must go too
        db().exec(QStringLiteral("INSERT INTO TSysUserPurview (UserCode, ModuleID) VALUES ('half', '201')"));
        NewUser u;
        u.code = QStringLiteral("half");
        u.password = u.confirm = QStringLiteral("x");
        QVERIFY_THROWS_EXCEPTION(db::DbError, AddUser(db(), u));
        // The TSysUser row is rolled back with the failed rights insert.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'half'")), 0);
        // The stray row was inserted outside AddUser, so the rollback does not remove it.
        db().exec(QStringLiteral("DELETE FROM TSysUserPurview WHERE UserCode = 'half'"));
    }

    void clerkCannotSaveOrDeleteUsers()
    {
        // The clerk's installed rights are consulted both when the windows are built and when the
        // library calls run.
        InstallUserRights(QStringLiteral("clerk"));
        TAddNewUserForm add;
        QVERIFY(!add.BitBtn_Save->isEnabled());
        TDelUserForm del;
        QVERIFY(!del.BitBtn_Delete->isEnabled());
        NewUser u;
        u.code = QStringLiteral("sneaky");
        u.password = u.confirm = QStringLiteral("x");
        // The buttons being disabled is not the only barrier: AddUser, DeleteUser and AddGroup
        // each throw the rights text when called directly.
        QVERIFY(refused([&] { AddUser(db(), u); }));
        QVERIFY(refused([&] { DeleteUser(db(), QStringLiteral("boss")); }));
        QVERIFY(refused([&] { AddGroup(db(), QStringLiteral("黑客"), QString()); }));
        // A result of 1 means boss survived and sneaky was never written.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode IN ('sneaky', 'boss')")), 1);
    }

    void deletingAsksFirstAndTakesTheRights()
    {
        NewUser u;
        u.code = QStringLiteral("gone");
        u.password = u.confirm = QStringLiteral("x");
        AddUser(db(), u);
        // The delete window reads the user to remove from CurrentSelectedUser.
        CurrentSelectedUser() = {QStringLiteral("gone"), QString()};
        // The same user is tried twice: No must leave the user and its rights rows, then Yes must
        // remove both.
        for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
            test::RecordingSink sink;
            sink.answers.enqueue(answer);
            TDelUserForm w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QCOMPARE(w.Label_Code->text(), QStringLiteral("gone"));
            w.BitBtn_Delete->click();
            // Each click asks exactly one confirmation, and it names the user.
            QCOMPARE(sink.texts.size(), 1);
            QVERIFY(sink.texts[0].contains(QStringLiteral("gone")));
            const int left = answer == QMessageBox::Yes ? 0 : 1;
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'gone'")), left);
            // Rights rows exist exactly when the user row is still there.
            QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUserPurview WHERE UserCode = 'gone'")) > 0, left == 1);
        }
    }

    void userWindowDropsTheDeletedUser()
    {
        NewUser u;
        u.code = QStringLiteral("leaver");
        u.name = QStringLiteral("离职");
        u.password = u.confirm = QStringLiteral("x");
        AddUser(db(), u);
        TSysUserForm w;
        // Top-level node texts have the form code(name), which is how the test finds and then
        // misses the user.
        auto nodes = [&] {
            QStringList l;
            for (int i = 0; i < w.TreeView_User->topLevelItemCount(); ++i)
                l << w.TreeView_User->topLevelItem(i)->text(0);
            return l;
        };
        QVERIFY(nodes().contains(QStringLiteral("leaver(离职)")));
        // Choosing the node loads that user's rights into Query_Purview, which must then hold
        // rows.
        w.userChosen(w.TreeView_User->findItems(QStringLiteral("leaver(离职)"), Qt::MatchExactly).first());
        QVERIFY(w.Query_Purview->rowCount() > 0);
        test::RecordingSink sink;
        sink.answers.enqueue(QMessageBox::Yes);
        // Registered before deleteUser opens the modal TDelUserForm, whose callback clicks Delete;
        // the sink's Yes confirms it.
        test::onModal<TDelUserForm>([](TDelUserForm *d) { d->BitBtn_Delete->click(); });
        w.deleteUser();
        QVERIFY(!nodes().contains(QStringLiteral("leaver(离职)")));
        // After the delete the rights query is closed rather than left showing a removed user.
        QVERIFY(!w.Query_Purview->isOpen());
    }

    void groupsMembershipAndAlterUserPurview()
    {
        AddGroup(db(), QStringLiteral("甲"), QStringLiteral("甲组"));
        AddGroup(db(), QStringLiteral("乙"), QStringLiteral("乙组"));
        // A group name can be added only once; the second AddGroup throws.
        QVERIFY_THROWS_EXCEPTION(db::DbError, AddGroup(db(), QStringLiteral("甲"), QString()));
        // Like users, each new group gets one rights row per module.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TUserGroupPurview WHERE GroupName = '甲'")),
                 f.count(QStringLiteral("SELECT COUNT(*) FROM TSysModule")));
        // 甲 grants Browse on 202 and 乙 grants Print on 201; neither grants Browse on 201.
        db().exec(QStringLiteral("UPDATE TUserGroupPurview SET PurviewBrow = 1 WHERE GroupName = '甲' AND ModuleID = '202'"));
        db().exec(QStringLiteral("UPDATE TUserGroupPurview SET PurviewPrint = 1 WHERE GroupName = '乙' AND ModuleID = '201'"));
        // member starts with no rights rows, so every right it gains below comes from its groups.
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('member', '组员')"));
        SaveUserAttributes(db(), QStringLiteral("member"), QStringLiteral("member"), QStringLiteral("组员"), false,
                           {QStringLiteral("甲"), QStringLiteral("乙")});
        // Group names are stored in UserGroup, each followed by '@'.
        QCOMPARE(db().scalar(QStringLiteral("SELECT UserGroup FROM TSysUser WHERE UserCode = 'member'")).toString(),
                 QStringLiteral("甲@乙@"));
        QVERIFY(UserMayUse(db(), QStringLiteral("member"), QStringLiteral("TTestHiddenForm"), Right::Browse));
        QVERIFY(UserMayUse(db(), QStringLiteral("member"), QStringLiteral("TTestGroupForm"), Right::Print));
        // member holds 甲's Browse on 202 and 乙's Print on 201, but still lacks Browse on 201.
        QVERIFY(!UserMayUse(db(), QStringLiteral("member"), QStringLiteral("TTestGroupForm"), Right::Browse));
        // the procedure by name gives the same, and keeps granted rights
        db::DataSet result;
        db::callProcedure(db(), QStringLiteral("AlterUserPurview"), {QStringLiteral("乙"), QStringLiteral("member")},
                          result);
        QVERIFY(result.value(0).toInt() > 0);
        // Applying only 乙 leaves 甲's Browse on 202 in place: applying a group adds rights without
        // clearing those already granted.
        QVERIFY(UserMayUse(db(), QStringLiteral("member"), QStringLiteral("TTestHiddenForm"), Right::Browse));
    }

    void codeIsNotRenamedWhileRowsReferToIt()
    {
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('talker', '说话'), ('quiet', '安静')"));
        // Gives quiet rights rows from group 甲, which the previous slot created, so the rename
        // below has rights to carry.
        AlterUserPurview(db(), QStringLiteral("甲"), QStringLiteral("quiet"));
        db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content) VALUES (?, 'talker', 'boss', 'hi')"),
                  {QDateTime::currentDateTime()});
        // talker is named in TSysMessageManage as FromUser, so its code counts as in use; quiet is
        // named nowhere.
        QVERIFY(UserCodeInUse(db(), QStringLiteral("talker")));
        QVERIFY(!UserCodeInUse(db(), QStringLiteral("quiet")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, SaveUserAttributes(db(), QStringLiteral("talker"), QStringLiteral("talker2"),
                                                                 QStringLiteral("说话"), false, {}));
        // The refused rename leaves the talker row as it was.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'talker'")), 1);
        const int rights = f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUserPurview WHERE UserCode = 'quiet'"));
        // Renaming quiet, which is not in use, also sets Stopped and moves its rights rows to the
        // new code; the count taken before must match after.
        SaveUserAttributes(db(), QStringLiteral("quiet"), QStringLiteral("quiet2"), QStringLiteral("安静"), true, {});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'quiet2' AND Stopped = 1")), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUserPurview WHERE UserCode = 'quiet2'")), rights);
        db().exec(QStringLiteral("DELETE FROM TSysMessageManage"));
    }

    void renameRefusedOffersANewUser()
    {
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, UserName) VALUES ('busy', '忙')"));
        // busy is referenced as ToUser, so renaming it must be refused.
        db().exec(QStringLiteral("INSERT INTO TSysMessageManage (TheDate, FromUser, ToUser, Content) VALUES (?, 'boss', 'busy', 'hi')"),
                  {QDateTime::currentDateTime()});
        CurrentSelectedUser() = {QStringLiteral("busy"), QStringLiteral("忙")};
        test::RecordingSink sink;
        sink.answers.enqueue(QMessageBox::Yes);
        QString offered;
        // Registered before the click, because the add-user window opens modally once the queued
        // Yes accepts the offer. It records the offered code and cancels.
        test::onModal<TAddNewUserForm>([&](TAddNewUserForm *a) {
            offered = a->Edit_UserCode->text();
            a->BitBtn_Cancel->click();
        });
        TUserAttribForm w;
        w.Edit_Code->setText(QStringLiteral("busy2"));
        w.BitBtn_OK->click();
        // The offered new user carries the code typed into the attribute window, and busy itself
        // is not renamed.
        QCOMPARE(offered, QStringLiteral("busy2"));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE UserCode = 'busy'")), 1);
        db().exec(QStringLiteral("DELETE FROM TSysMessageManage"));
    }

    // ---- passwords

    void passwordChange_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        // Each row yields exactly one message. Only the last changes the stored hash.
        QTest::newRow("empty code") << "" << "old" << "n" << "n" << "对不起，用户编号不能为空!" << false;
        QTest::newRow("confirm differs") << "pw" << "old" << "n" << "m" << "对不起，两次密码输入不一致!" << false;
        QTest::newRow("no such user") << "ghost" << "old" << "n" << "n" << "对不起，无此用户" << false;
        QTest::newRow("wrong old") << "pw" << "bad" << "n" << "n" << "对不起，该用户旧密码不合法" << false;
        QTest::newRow("right old") << "pw" << "old" << "n" << "n" << "修改密码成功！" << true;
    }
    void passwordChange()
    {
        QFETCH(QString, code);
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        // Recreates pw with a hash of "old" on every row, so rows do not depend on each other's
        // changes.
        db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode = 'pw'"));
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, Pwd) VALUES ('pw', ?)"), {hashPassword(QStringLiteral("old"))});
        const QString before = pwdOf(QStringLiteral("pw"));
        test::RecordingSink sink;
        TSysPwdForm w;
        // Made editable so codes missing from the list, such as an empty code or "ghost", can be
        // entered.
        w.ComboBox_UserCode->setEditable(true);
        w.ComboBox_UserCode->setEditText(code);
        w.Edit_OldPwd->setText(oldPwd);
        w.Edit_Pwd->setText(newPwd);
        w.Edit_Pwd2->setText(confirm);
        w.BitBtn_OK->click();
        QCOMPARE(sink.texts, QStringList{message});
        QCOMPARE(pwdOf(QStringLiteral("pw")) != before, changed);
        if (changed)
            QVERIFY(verifyPasswordHash(pwdOf(QStringLiteral("pw")), newPwd));
    }

    void wrongOldPasswordsAreCountedAsAtLogIn()
    {
        db().exec(QStringLiteral("DELETE FROM TSysUser WHERE UserCode = 'pw'"));
        db().exec(QStringLiteral("INSERT INTO TSysUser (UserCode, Pwd) VALUES ('pw', ?)"), {hashPassword(QStringLiteral("old"))});
        const QString before = pwdOf(QStringLiteral("pw"));
        // One PasswordChange instance serves every attempt, so its failure count carries from call
        // to call.
        PasswordChange change;
        for (int i = 0; i < 3; ++i)
            QCOMPARE(change.change(db(), QStringLiteral("pw"), QStringLiteral("guess"), QStringLiteral("n"), QStringLiteral("n")),
                     QStringLiteral("对不起，该用户旧密码不合法"));
        // the fourth try is refused even with the right password
        bool ok = true;
        // ok starts true so the check below proves the call set it to false.
        QCOMPARE(change.change(db(), QStringLiteral("pw"), QStringLiteral("old"), QStringLiteral("n"), QStringLiteral("n"), &ok),
                 QStringLiteral("对不起，密码输错3次以上！"));
        QVERIFY(!ok);
        // The locked-out attempt leaves the stored hash unchanged.
        QCOMPARE(pwdOf(QStringLiteral("pw")), before);
    }

    // ---- module and query-item tables

    void moduleUnitNames_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("ok");
        // A type '0' unit must be a bare class name. A type '1' unit must be a bare file name:
        // parent or sub-folders, either slash, absolute paths, a drive prefix, ".." and empty are
        // refused. Any other type is refused.
        QTest::newRow("window class") << "0" << "TStyleListForm" << true;
        QTest::newRow("bare library") << "1" << "libboard.so" << true;
        QTest::newRow("parent folder") << "1" << "../libboard.so" << false;
        QTest::newRow("sub-folder") << "1" << "sub/libboard.so" << false;
        QTest::newRow("backslash") << "1" << "..\\libboard.so" << false;
        QTest::newRow("absolute") << "1" << "/tmp/libevil.so" << false;
        QTest::newRow("drive") << "1" << "C:evil.dll" << false;
        QTest::newRow("dot dot") << "1" << ".." << false;
        QTest::newRow("empty") << "1" << "" << false;
        QTest::newRow("window with a path") << "0" << "x/TForm" << false;
        QTest::newRow("unknown type") << "2" << "TForm" << false;
    }
    void moduleUnitNames()
    {
        QFETCH(QString, type);
        QFETCH(QString, unit);
        QFETCH(bool, ok);
        // An empty problem text means the name is accepted.
        QCOMPARE(ModuleUnitProblem(type, unit).isEmpty(), ok);
    }

    void queryItemNamesAreChecked_data()
    {
        QTest::addColumn<QStringList>("row");   // GroupName, FieldName, FieldType, ReferTable, ReferField, ReferDesc
        QTest::addColumn<bool>("ok");
        QTest::newRow("text field") << QStringList{"TSysUser", "UserName", "1", "", "", ""} << true;
        QTest::newRow("reference") << QStringList{"TSysUser", "UserGroup", "5", "TUserGroup", "GroupName", "GroupDescription"}
                                   << true;
        QTest::newRow("unknown group table") << QStringList{"TNoSuch", "UserName", "1", "", "", ""} << false;
        QTest::newRow("unknown field") << QStringList{"TSysUser", "Nope", "1", "", "", ""} << false;
        // Column text with SQL in it fails like any other column that TSysUser lacks.
        QTest::newRow("injected field") << QStringList{"TSysUser", "UserName) OR (1=1", "1", "", "", ""} << false;
        QTest::newRow("bad type") << QStringList{"TSysUser", "UserName", "9", "", "", ""} << false;
        QTest::newRow("unknown refer table") << QStringList{"TSysUser", "UserGroup", "5", "TNoSuch", "GroupName", "GroupName"}
                                             << false;
        QTest::newRow("unknown refer column") << QStringList{"TSysUser", "UserGroup", "5", "TUserGroup", "Nope", "GroupName"}
                                              << false;
    }
    void queryItemNamesAreChecked()
    {
        QFETCH(QStringList, row);
        QFETCH(bool, ok);
        db::DataSet ds;
        // The false condition opens TQueryItem's columns with no rows, so the appended row is row
        // 0, which QueryItemProblem checks.
        ds.open(db(), QStringLiteral("SELECT * FROM TQueryItem WHERE 1 = 0"));
        ds.append();
        // The order matches the row list in the data column, so row[i] lands in fields[i].
        const char *fields[] = {"GroupName", "FieldName", "FieldType", "ReferTable", "ReferFieldName", "ReferFieldDescName"};
        // A fixed ItemCode fills that column, so only the six checked values vary between rows.
        ds.setValue(QStringLiteral("ItemCode"), QStringLiteral("X1"));
        for (int i = 0; i < 6; ++i)
            ds.setValue(QString::fromLatin1(fields[i]), row[i]);
        ds.post();
        QCOMPARE(QueryItemProblem(db(), ds, 0).isEmpty(), ok);
    }

    void queryItemWindowAddsToTheTypedGroup()
    {
        db().exec(QStringLiteral("DELETE FROM TQueryItem"));
        db().exec(QStringLiteral("INSERT INTO TQueryItem (ItemCode, GroupName, FieldName, FieldDescName, FieldType) VALUES"
                                 " ('a1', 'TSysUser', 'UserName', '名称', '1'), ('a2', 'TSysUser', 'UserName', '名称', '1'),"
                                 " ('b1', 'TUserGroup', 'GroupName', '组', '1')"));
        test::RecordingSink sink;
        // Built by class name through the registry, then cast to reach its members.
        std::unique_ptr<QWidget> w(CreateFormByClassName(QStringLiteral("TSysQueryItemForm")));
        auto *form = qobject_cast<TSysQueryItemForm *>(w.get());
        QVERIFY(form);
        form->show();
        QCOMPARE(form->ComboBox_GroupName->currentText(), QStringLiteral("TSysUser"));
        // The window opens on TSysUser and shows only its two rows, not the TUserGroup one.
        QCOMPARE(form->ClientDataSetH->rowCount(), 2);
        // two identical rows: changing one leaves the other
        form->ClientDataSetH->first();
        form->ClientDataSetH->edit();
        form->ClientDataSetH->setValue(QStringLiteral("FieldDescName"), QStringLiteral("用户名称"));
        form->ClientDataSetH->post();
        // Saving an edit to one of two rows that differ only in ItemCode must update just that
        // row; a count of 1 shows the other kept its description.
        QVERIFY(form->save());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TQueryItem WHERE FieldDescName = '用户名称'")), 1);
        // a group typed anew shows nothing; its rows belong to it
        form->ComboBox_GroupName->setEditText(QStringLiteral("TSysMenu"));
        // Typing a group name reloads the grid for that group; TSysMenu has no rows yet.
        QCOMPARE(form->ClientDataSetH->rowCount(), 0);
        // Inserting with TSysMenu typed makes the new row belong to that group, so only FieldName
        // is set here.
        form->Action_Insert->trigger();
        form->ClientDataSetH->setValue(QStringLiteral("FieldName"), QStringLiteral("MenuCaption"));
        form->ClientDataSetH->post();
        QVERIFY(form->save());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TQueryItem WHERE GroupName = 'TSysMenu' AND FieldName = 'MenuCaption'")), 1);
        // an unknown field is refused at 保存
        form->Action_Insert->trigger();
        form->ClientDataSetH->setValue(QStringLiteral("FieldName"), QStringLiteral("NoSuchColumn"));
        form->ClientDataSetH->post();
        // QueryItemProblem runs at save, so the unknown column fails and nothing is written.
        QVERIFY(!form->save());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM TQueryItem WHERE FieldName = 'NoSuchColumn'")), 0);
        // Drops the refused row, so it is not still pending when the group changes.
        form->ClientDataSetH->cancelUpdates();
        // with an empty group 新增 adds nothing
        form->ComboBox_GroupName->setEditText(QString());
        const int rows = form->ClientDataSetH->rowCount();
        form->Action_Insert->trigger();
        // With no group typed, the insert action adds no row.
        QCOMPARE(form->ClientDataSetH->rowCount(), rows);
    }
};

// Creates the application and runs the slots in declaration order; the moc include supplies the
// Q_OBJECT code for the class defined in this file.
QTEST_MAIN(TstRights)
#include "tst_rights.moc"
