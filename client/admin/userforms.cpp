/*
 * Builds the administration dialogs for operators, groups, passwords and rights, and registers
 * each under its class name, the same string passed to MayUse and RequireUse. The dialogs share
 * the chosen user and group through two function-local statics. TSysUserForm writes them when a
 * tree node is clicked. TDelUserForm and TUserAttribForm read them, and TUserAttribForm writes
 * back the renamed user. Child dialogs report through Tag: 0 after a completed save or delete and
 * 1 after Cancel, and TSysUserForm refills its trees only on the outcomes that changed data. Users
 * appear in the trees as "code(name)" text, which SplitUserNode parses back, so codes may not
 * contain '(' and the editors refuse it.
 */
#include "userforms.h"
#include "currentuser.h"
#include "db/error.h"
#include "dbforms.h"
#include "dbgrid.h"
#include "dm.h"
#include "formregistry.h"
#include "lookupmodel.h"
#include "messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qorvan {

namespace {

// Converts a UTF-8 literal, as used for every Chinese caption and message here.
QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

QLineEdit *lineEdit(QWidget *parent, const char *name, bool password = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// A value from the database on show: never a screen text to translate.
QLineEdit *valueBox(QWidget *parent, const char *name, const QString &value = QString())
{
    auto *e = new QLineEdit(value, parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFrame(false);
    return e;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption)
{
    auto *b = new QPushButton(u8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// A row of buttons at the right, under the window's content.
QHBoxLayout *buttonRow(QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
    return row;
}

// Typing these characters into a code is ignored: the group list and the
// tree nodes use them as separators.
void refuseChars(QLineEdit *e, const char *chars)
{
    // The validator accepts only text made wholly of other characters. For example, "@()" gives
    // the pattern [^@\(\)]*, so any input holding one of those three characters is rejected.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^%1]*").arg(QRegularExpression::escape(u8(chars)))), e));
}

void fillUserTree(QTreeWidget *tree)
{
    // Rebuilt from scratch on each call. Each node reads "code(name)", for example "001(Wang)", in
    // code order.
    tree->clear();
    db::DataSet q;
    q.open(TDM::connection(), QStringLiteral("SELECT UserCode, UserName FROM TSysUser ORDER BY UserCode"));
    for (q.first(); !q.eof(); q.next())
        new QTreeWidgetItem(tree, {q.value(QStringLiteral("UserCode")).toString() + QLatin1Char('(')
                                   + q.value(QStringLiteral("UserName")).toString() + QLatin1Char(')')});
}

// A duplicate is recognised only by an exact match of the error text with the given message.
bool isDuplicate(const db::DbError &e, const char *text)
{
    return e.text() == u8(text);
}

} // namespace

// One instance for the whole program, shared by every form that reads or sets the chosen user.
SelectedUser &CurrentSelectedUser()
{
    static SelectedUser u;
    return u;
}

SelectedGroup &CurrentSelectedGroup()
{
    static SelectedGroup g;
    return g;
}

// Splits at the first '(' and drops one trailing ')'. "001(A(B))" gives code "001" and name
// "A(B)". Text without '(' is all code with an empty name. Codes cannot hold '(', so the first one
// always ends the code.
SelectedUser SplitUserNode(const QString &text)
{
    const qsizetype open = text.indexOf(QLatin1Char('('));
    if (open < 0)
        return {text, QString()};
    QString name = text.mid(open + 1);
    if (name.endsWith(QLatin1Char(')')))
        name.chop(1);
    return {text.left(open), name};
}

// ------------------------------------------------------------ TAddNewUserForm

TAddNewUserForm::TAddNewUserForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u8("添加新操作员"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit_UserCode = lineEdit(this, "Edit_UserCode");
    refuseChars(Edit_UserCode, "@()");
    Edit_UserCode->setMaxLength(20);
    Edit_UserName = lineEdit(this, "Edit_UserName");
    Edit_UserName->setMaxLength(50);
    Edit_Pwd = lineEdit(this, "Edit_Pwd", true);
    Edit_Pwd2 = lineEdit(this, "Edit_Pwd2", true);
    CheckBox_IsAdmin = new QCheckBox(u8("是否管理员"), this);
    CheckBox_IsAdmin->setObjectName(QStringLiteral("CheckBox_IsAdmin"));
    CheckBox_Stopped = new QCheckBox(u8("是否暂停使用"), this);
    CheckBox_Stopped->setObjectName(QStringLiteral("CheckBox_Stopped"));
    form->addRow(u8("用户编号："), Edit_UserCode);
    form->addRow(u8("用户名称："), Edit_UserName);
    form->addRow(QString(), CheckBox_IsAdmin);
    form->addRow(QString(), CheckBox_Stopped);
    form->addRow(u8("密    码："), Edit_Pwd);
    form->addRow(u8("确认密码："), Edit_Pwd2);
    layout->addLayout(form);
    BitBtn_Save = button(this, "BitBtn_Save", "保存");
    BitBtn_Cancel = button(this, "BitBtn_Cancel", "取消");
    buttonRow(layout, {BitBtn_Save, BitBtn_Cancel});
    // Save stays disabled without the AddNew right. Cancel remains usable.
    BitBtn_Save->setEnabled(MayUse(QStringLiteral("TAddNewUserForm"), Right::AddNew));
    connect(BitBtn_Save, &QPushButton::clicked, this, [this] { RunGuarded([this] { save(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] {
        // Tag 1 tells the opener that nothing was added.
        Tag = 1;
        reject();
    });
}

void TAddNewUserForm::save()
{
    NewUser u;
    // Code and name are trimmed, but passwords are taken exactly as typed.
    u.code = Edit_UserCode->text().trimmed();
    u.name = Edit_UserName->text().trimmed();
    u.password = Edit_Pwd->text();
    u.confirm = Edit_Pwd2->text();
    u.isAdmin = CheckBox_IsAdmin->isChecked();
    u.stopped = CheckBox_Stopped->isChecked();
    try {
        AddUser(TDM::connection(), u);
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        // Only the duplicate-code error moves focus back to the code with the text selected. Any
        // other error is shown, and the window stays open for correction.
        if (isDuplicate(e, "重复用户编号！")) {
            Edit_UserCode->setFocus();
            Edit_UserCode->selectAll();
        }
        return;
    }
    // Tag 0 lets TSysUserForm::newUser refill the user tree.
    Tag = 0;
    accept();
}

// ---------------------------------------------------------------- TSysPwdForm

TSysPwdForm::TSysPwdForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(u8("修改密码"));
    auto *form = new QFormLayout(PanelD);
    ComboBox_UserCode = new QComboBox(PanelD);
    ComboBox_UserCode->setObjectName(QStringLiteral("ComboBox_UserCode"));
    Edit_OldPwd = lineEdit(PanelD, "Edit_OldPwd", true);
    Edit_Pwd = lineEdit(PanelD, "Edit_Pwd", true);
    Edit_Pwd2 = lineEdit(PanelD, "Edit_Pwd2", true);
    form->addRow(u8("用户编号："), ComboBox_UserCode);
    form->addRow(u8("旧 密 码："), Edit_OldPwd);
    form->addRow(u8("密    码："), Edit_Pwd);
    form->addRow(u8("确认密码："), Edit_Pwd2);
    RunGuarded([this] {
        db::DataSet q;
        q.open(TDM::connection(), QStringLiteral("SELECT UserCode, UserName FROM TSysUser ORDER BY UserCode"));
        for (q.first(); !q.eof(); q.next())
            ComboBox_UserCode->addItem(q.value(QStringLiteral("UserCode")).toString());
        // Preselects the logged-in user. findText returns -1 when that code is absent, which
        // leaves the combo with no selection.
        ComboBox_UserCode->setCurrentIndex(ComboBox_UserCode->findText(CurrentUser().UserCode));
    });
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { RunGuarded([this] { ok(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TSysPwdForm::ok()
{
    bool changed = false;
    int focus = PasswordChange::None;
    // change returns the message to show, sets changed when the password was saved, and sets focus
    // to the field that needs correcting.
    const QString said = m_change.change(TDM::connection(), ComboBox_UserCode->currentText(), Edit_OldPwd->text(),
                                         Edit_Pwd->text(), Edit_Pwd2->text(), &changed, &focus);
    ShowInfo(said);
    if (focus == PasswordChange::Code)
        ComboBox_UserCode->setFocus();
    else if (focus == PasswordChange::Old)
        Edit_OldPwd->setFocus();
    else if (focus == PasswordChange::New)
        Edit_Pwd->setFocus();
    // the third wrong guess ends the window, as at the log-in
    if (changed || m_change.wrongCount() > 2)
        accept();
}

// --------------------------------------------------------------- TDelUserForm

TDelUserForm::TDelUserForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u8("删除操作员"));
    auto *layout = new QVBoxLayout(this);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    layout->addWidget(TreeView1, 1);
    auto *form = new QFormLayout;
    Label_Code = valueBox(this, "Label_Code", CurrentSelectedUser().code);
    Label_Name = valueBox(this, "Label_Name", CurrentSelectedUser().name);
    form->addRow(u8("编号："), Label_Code);
    form->addRow(u8("姓名："), Label_Name);
    layout->addLayout(form);
    BitBtn_Delete = button(this, "BitBtn_Delete", "删除");
    BitBtn_Cancel = button(this, "BitBtn_Cancel", "取消");
    buttonRow(layout, {BitBtn_Delete, BitBtn_Cancel});
    BitBtn_Delete->setEnabled(MayUse(QStringLiteral("TDelUserForm"), Right::Delete));
    // The tree is filled before the loop below, so the loop can find the node of the user chosen
    // in TSysUserForm.
    RunGuarded([this] { fillUserTree(TreeView1); });
    // the chosen user's node is current from the start, so that showing the
    // tree never puts another user under 删除
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        if (SplitUserNode(TreeView1->topLevelItem(i)->text(0)).code == Label_Code->text())
            TreeView1->setCurrentItem(TreeView1->topLevelItem(i));
    // Connected only after the initial selection, so that selection does not rewrite the labels.
    // Every later change of the current node refills them from the node's "code(name)" text.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!item)
            return;
        const SelectedUser u = SplitUserNode(item->text(0));
        Label_Code->setText(u.code);
        Label_Name->setText(u.name);
    });
    connect(BitBtn_Delete, &QPushButton::clicked, this, [this] { RunGuarded([this] { remove(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] {
        Tag = 1;
        reject();
    });
}

void TDelUserForm::remove()
{
    // Deletes the user shown in the labels, which follow the current tree node rather than the
    // user chosen when the window opened.
    const QString code = Label_Code->text();
    if (code.isEmpty()) {
        ShowInfo(u8("请选定要删除的操作员！"));
        return;
    }
    // The logged-in user cannot be deleted.
    if (code == CurrentUser().UserCode) {
        ShowInfo(u8("不能删除正在使用系统的操作员！"));
        return;
    }
    if (!AskYesNo(u8("你确定要删除操作员 %1（%2）吗？").arg(code, Label_Name->text())))
        return;
    DeleteUser(TDM::connection(), code);
    // Tag 0 makes TSysUserForm::deleteUser clear the selection and refill its trees.
    Tag = 0;
    accept();
}

// --------------------------------------------------------------- TAllUserForm

TAllUserForm::TAllUserForm(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(u8("用户信息"));
    auto *layout = new QVBoxLayout(PanelD);
    layout->setContentsMargins(0, 0, 0, 0);
    Query_User = new db::DataSet(this);
    Query_User->setObjectName(QStringLiteral("Query_User"));
    DBGrid1 = new TDBGrid(PanelD);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    layout->addWidget(DBGrid1);
    auto *model = new db::DataSetModel(Query_User, this);
    auto tick = [](const char *field, const char *caption) {
        db::ColumnDef c = Column(field, caption, 90, true);
        c.checkBox = true;
        return c;
    };
    // Both key-like columns are given true as Column's fourth argument, and the two flag columns
    // show as checkboxes.
    model->setColumns({Column("UserCode", "编号", 90, true), Column("UserName", "名称", 120),
                       tick("IsAdmin", "是否管理系统"), tick("Stopped", "是否停用"), Column("TenNum", "分机号", 80),
                       Column("HandsetNum", "手机号", 110), Column("Remark", "备注", 160)});
    DBGrid1->setModel(model);
    DBGrid1->setEditable(true);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { RunGuarded([this] { ok(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 400);
}

void TAllUserForm::showEvent(QShowEvent *e)
{
    // The query opens on the first show only. Later shows keep the rows, and any unsaved edits,
    // already loaded.
    if (!Query_User->isOpen())
        RunGuarded([this] {
            // never the password column: this window has no business with it
            Query_User->open(TDM::connection(), QStringLiteral("SELECT UserCode, UserName, IsAdmin, Stopped, TenNum, "
                                                               "HandsetNum, Remark FROM TSysUser ORDER BY UserCode"));
            // UserCode is the key that applyUpdates uses to address each changed row in TSysUser.
            Query_User->setUpdateTable(QStringLiteral("TSysUser"), {QStringLiteral("UserCode")});
        });
    TBaseDialogForm::showEvent(e);
}

void TAllUserForm::ok()
{
    RequireUse(QStringLiteral("TAllUserForm"), Right::Alter, u8("用户信息"));
    // Called before applyUpdates so a row still in the editor is settled first. A failed save
    // shows the error and keeps the window open.
    Query_User->checkBrowseMode();
    try {
        Query_User->applyUpdates();
    } catch (const db::DbError &e) {
        ShowError(u8("保存失败！\r错误提示是："), e);
        return;
    }
    accept();
}

// ------------------------------------------------------------ TUserAttribForm

TUserAttribForm::TUserAttribForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u8("用户属性"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *tabs = new QTabWidget(this);
    layout->addWidget(tabs, 1);
    auto *general = new QWidget(tabs);
    general->setObjectName(QStringLiteral("TabSheet_General"));
    auto *form = new QFormLayout(general);
    Label_Name = valueBox(general, "Label_Name");
    Edit_Code = lineEdit(general, "Edit_Code");
    refuseChars(Edit_Code, "@()");
    Edit_Code->setMaxLength(20);
    Edit_Name = lineEdit(general, "Edit_Name");
    Edit_Name->setMaxLength(50);
    CheckBox_Stopped = new QCheckBox(u8("用户已停用"), general);
    CheckBox_Stopped->setObjectName(QStringLiteral("CheckBox_Stopped"));
    form->addRow(u8("姓名："), Label_Name);
    form->addRow(u8("编号(&N)："), Edit_Code);
    form->addRow(u8("描述(&E)："), Edit_Name);
    form->addRow(QString(), CheckBox_Stopped);
    tabs->addTab(general, u8("常规"));
    auto *member = new QWidget(tabs);
    member->setObjectName(QStringLiteral("TabSheet_Member"));
    auto *g = new QGridLayout(member);
    ListBox_Groups = new QListWidget(member);
    ListBox_Groups->setObjectName(QStringLiteral("ListBox_Groups"));
    ListBox_UserGroups = new QListWidget(member);
    ListBox_UserGroups->setObjectName(QStringLiteral("ListBox_UserGroups"));
    auto *add = button(member, "Button_Add", "添加");
    g->addWidget(new QLabel(u8("组(&M)："), member), 0, 0);
    g->addWidget(ListBox_Groups, 1, 0);
    g->addWidget(add, 1, 1, Qt::AlignCenter);
    g->addWidget(ListBox_UserGroups, 1, 2);
    tabs->addTab(member, u8("隶属于"));
    BitBtn_OK = button(this, "BitBtn_OK", "确定");
    BitBtn_Cancel = button(this, "BitBtn_Cancel", "取消");
    buttonRow(layout, {BitBtn_OK, BitBtn_Cancel});
    connect(add, &QPushButton::clicked, this, &TUserAttribForm::addGroup);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] { RunGuarded([this] { ok(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] {
        Tag = 1;
        reject();
    });
    RunGuarded([this] { load(); });
}

void TUserAttribForm::load()
{
    // Every field comes from the user chosen in TSysUserForm.
    const SelectedUser &u = CurrentSelectedUser();
    setWindowTitle(u.name + QLatin1Char('-') + u8("用户属性"));
    db::Database &db = TDM::connection();
    db::DataSet q;
    q.open(db, QStringLiteral("SELECT * FROM TSysUser WHERE UserCode = ?"), {u.code});
    Label_Name->setText(u.name);
    Edit_Code->setText(u.code);
    // Without a stored row, the description falls back to the chosen name, the user counts as not
    // stopped, and the member list stays empty.
    Edit_Name->setText(q.isEmpty() ? u.name : q.value(QStringLiteral("UserName")).toString());
    CheckBox_Stopped->setChecked(!q.isEmpty() && q.value(QStringLiteral("Stopped")).toInt() != 0);
    ListBox_UserGroups->clear();
    if (!q.isEmpty())
        ListBox_UserGroups->addItems(SplitUserGroups(q.value(QStringLiteral("UserGroup")).toString()));
    db::DataSet groups;
    groups.open(db, QStringLiteral("SELECT GroupName FROM TUserGroup ORDER BY GroupName"));
    ListBox_Groups->clear();
    for (groups.first(); !groups.eof(); groups.next())
        ListBox_Groups->addItem(groups.value(QStringLiteral("GroupName")).toString());
    // Selects the first group so that Add works at once. An empty group list leaves nothing
    // current, and Add then does nothing.
    ListBox_Groups->setCurrentRow(0);
}

void TUserAttribForm::addGroup()
{
    QListWidgetItem *item = ListBox_Groups->currentItem();
    // A group already in the member list is not added twice.
    if (item && ListBox_UserGroups->findItems(item->text(), Qt::MatchExactly).isEmpty())
        ListBox_UserGroups->addItem(item->text());
}

void TUserAttribForm::ok()
{
    QStringList groups;
    for (int i = 0; i < ListBox_UserGroups->count(); ++i)
        groups << ListBox_UserGroups->item(i)->text();
    const QString code = CurrentSelectedUser().code;
    const QString newCode = Edit_Code->text().trimmed();
    try {
        // code is the user's current key, and newCode may differ when the code was edited.
        SaveUserAttributes(TDM::connection(), code, newCode, Edit_Name->text().trimmed(), CheckBox_Stopped->isChecked(),
                           groups);
    } catch (const db::DbError &e) {
        // When the old code still exists, the rename did not happen. The user is offered a new
        // operator under the new code instead, prefilled with the description. The window stays
        // open either way.
        if (newCode != code && UserCodeInUse(TDM::connection(), code)) {
            // the old code stays; a user of the new code is made instead
            if (AskYesNo(e.text() + u8("\n是否添加新操作员 %1？").arg(newCode))) {
                TAddNewUserForm add(this);
                add.Edit_UserCode->setText(newCode);
                add.Edit_UserName->setText(Edit_Name->text().trimmed());
                add.exec();
            }
            return;
        }
        ShowInfo(e.text());
        return;
    }
    // Stores the new code and name so that later forms see the renamed user.
    CurrentSelectedUser() = {newCode, Edit_Name->text().trimmed()};
    Tag = 0;
    accept();
}

// ----------------------------------------------------------- TGroupAttribForm

TGroupAttribForm::TGroupAttribForm(QWidget *parent) : TBaseForm(parent)
{
    const SelectedGroup &g = CurrentSelectedGroup();
    setWindowTitle(g.name + QLatin1Char('-') + u8("组属性"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Read-only display of the chosen group's name and description. No group data is changed here.
    Label_GroupName = valueBox(this, "Label_GroupName", g.name);
    Label_Description = valueBox(this, "Label_Description", g.description);
    form->addRow(u8("组名(&N)："), Label_GroupName);
    form->addRow(u8("描述(&E)："), Label_Description);
    layout->addLayout(form);
    auto *back = button(this, "BitBtn_Return", "返回");
    buttonRow(layout, {back});
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
}

// ----------------------------------------------------------- TAddNewGroupForm

TAddNewGroupForm::TAddNewGroupForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u8("新建组"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    Edit_GroupName = lineEdit(this, "Edit_GroupName");
    refuseChars(Edit_GroupName, "@()");
    Edit_GroupName->setMaxLength(50);
    Edit_GroupDescription = lineEdit(this, "Edit_GroupDescription");
    Edit_GroupDescription->setMaxLength(50);
    form->addRow(u8("组    名："), Edit_GroupName);
    form->addRow(u8("组名描述："), Edit_GroupDescription);
    layout->addLayout(form);
    BitBtn_Save = button(this, "BitBtn_Save", "保存");
    BitBtn_Cancel = button(this, "BitBtn_Cancel", "取消");
    buttonRow(layout, {BitBtn_Save, BitBtn_Cancel});
    connect(BitBtn_Save, &QPushButton::clicked, this, [this] { RunGuarded([this] { save(); }); });
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] {
        Tag = 1;
        reject();
    });
}

void TAddNewGroupForm::save()
{
    try {
        AddGroup(TDM::connection(), Edit_GroupName->text().trimmed(), Edit_GroupDescription->text().trimmed());
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        if (isDuplicate(e, "重复组名！")) {
            Edit_GroupName->setFocus();
            Edit_GroupName->selectAll();
        }
        return;
    }
    Tag = 0;
    accept();
}

// --------------------------------------------------------------- TSysUserForm

TSysUserForm::TSysUserForm(QWidget *parent) : TBaseForm(parent)
{
    setWindowTitle(u8("操作员定义"));
    auto *layout = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    layout->setMenuBar(menu);
    QMenu *act = menu->addMenu(u8("操作(&A)"));
    QMenu *view = menu->addMenu(u8("查看(&V)"));
    // Three panes: the user and group tabs, the module tree, and the rights grid with its buttons.
    // Stretch factor 1 on pane 2 gives any extra width to the grid.
    auto *split = new QSplitter(this);
    layout->addWidget(split, 1);
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto tree = [](QWidget *parent, const char *name) {
        auto *t = new QTreeWidget(parent);
        t->setObjectName(QString::fromLatin1(name));
        t->setHeaderHidden(true);
        return t;
    };
    TreeView_User = tree(PageControl1, "TreeView_User");
    TreeView_Group = tree(PageControl1, "TreeView_Group");
    PageControl1->addTab(TreeView_User, u8("操作员"));
    PageControl1->addTab(TreeView_Group, u8("组"));
    TreeView_Module = tree(split, "TreeView_Module");
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    Query_Purview = new db::DataSet(this);
    Query_Purview->setObjectName(QStringLiteral("Query_Purview"));
    DBGrid1 = new TDBGrid(right);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new LookupModel(Query_Purview, this);
    auto tick = [](const char *field, const char *caption) {
        db::ColumnDef c = Column(field, caption, 50);
        c.checkBox = true;
        return c;
    };
    m_model->setColumns({Column("ModuleName", "模块名称", 140, true), tick("PurviewBrow", "浏览"),
                         tick("PurviewAddNew", "添加"), tick("PurviewDel", "删除"), tick("PurviewAlter", "更改"),
                         tick("PurviewPrint", "打印"), tick("PurviewCheck", "审核")});
    DBGrid1->setModel(m_model);
    DBGrid1->setEditable(true);
    rl->addWidget(DBGrid1, 1);
    BitBtn_Save = button(right, "BitBtn_Save", "保存");
    BitBtn_Cancel = button(right, "BitBtn_Cancel", "取消");
    BitBtn_SelectAll = button(right, "BitBtn_SelectAll", "全选");
    auto *row = buttonRow(rl, {BitBtn_SelectAll, BitBtn_Save, BitBtn_Cancel});
    row->setContentsMargins(4, 4, 4, 4);
    split->setStretchFactor(2, 1);
    split->setSizes({150, 170, 480});

    // Turns a member function into a slot that runs it under RunGuarded, so each menu action and
    // button shares the same guard.
    auto guarded = [this](void (TSysUserForm::*f)()) { return [this, f] { RunGuarded([this, f] { (this->*f)(); }); }; };
    connect(act->addAction(u8("新建操作员(&U)")), &QAction::triggered, this, guarded(&TSysUserForm::newUser));
    connect(act->addAction(u8("新建组(&G)")), &QAction::triggered, this, guarded(&TSysUserForm::newGroup));
    connect(act->addAction(u8("删除操作员(&D)")), &QAction::triggered, this, guarded(&TSysUserForm::deleteUser));
    connect(view->addAction(u8("属性")), &QAction::triggered, this, guarded(&TSysUserForm::attributes));
    view->addAction(u8("刷新"));
    connect(BitBtn_Save, &QPushButton::clicked, this, guarded(&TSysUserForm::saveRights));
    connect(BitBtn_SelectAll, &QPushButton::clicked, this, guarded(&TSysUserForm::selectAll));
    connect(BitBtn_Cancel, &QPushButton::clicked, this, [this] {
        // Discards the grid's edits and closes the dataset before closing the window.
        Query_Purview->cancel();
        Query_Purview->close();
        close();
    });
    connect(TreeView_User, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *i) { RunGuarded([this, i] { userChosen(i); }); });
    connect(TreeView_Group, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *i) { RunGuarded([this, i] { groupChosen(i); }); });
    connect(TreeView_Module, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *i) { RunGuarded([this, i] { moduleChosen(i); }); });
    for (QTreeWidget *t : {TreeView_User, TreeView_Group})
        connect(t, &QTreeWidget::itemDoubleClicked, this, guarded(&TSysUserForm::attributes));
    RunGuarded([this] {
        // The ModuleName column resolves each row's ModuleID through TSysModule. The lookup is
        // added before any rights are loaded.
        m_model->addLookup(TDM::connection(), LookupDef{QStringLiteral("ModuleName"), QStringLiteral("ModuleID"),
                                                        QStringLiteral("SELECT CAST(ModuleID AS VARCHAR(50)) AS ModuleID, "
                                                                       "ModuleName FROM TSysModule"),
                                                        QStringLiteral("ModuleID"), QStringLiteral("ModuleName")});
        fillGroups();
        fillUsers();
        fillModules();
    });
    resize(860, 500);
}

void TSysUserForm::fillUsers()
{
    // Shares fillUserTree with TDelUserForm, so both show the same "code(name)" nodes.
    fillUserTree(TreeView_User);
}

void TSysUserForm::fillGroups()
{
    TreeView_Group->clear();
    db::DataSet q;
    q.open(TDM::connection(), QStringLiteral("SELECT GroupName, GroupDescription FROM TUserGroup ORDER BY GroupName"));
    for (q.first(); !q.eof(); q.next())
        new QTreeWidgetItem(TreeView_Group, {q.value(QStringLiteral("GroupName")).toString() + QLatin1Char('(')
                                             + q.value(QStringLiteral("GroupDescription")).toString() + QLatin1Char(')')});
}

void TSysUserForm::fillModules()
{
    TreeView_Module->clear();
    db::Database &db = TDM::connection();
    auto *root = new QTreeWidgetItem(TreeView_Module, {u8("所有模块")});
    // Module groups are the menu codes 1 to 9, and a code with no menu row is skipped. For n = 3,
    // the group caption comes from MenuCode '3'. Its leaves are the active, non-separator menus
    // whose ModuleID, read as text, starts with "3".
    for (int n = 1; n <= 9; ++n) {
        const QString group = QString::number(n);
        db::DataSet top;
        top.open(db, QStringLiteral("SELECT MenuCaption1 FROM TSysMenu WHERE MenuCode = ?"), {group});
        if (top.isEmpty())
            continue;
        auto *node = new QTreeWidgetItem({top.value(QStringLiteral("MenuCaption1")).toString()});
        // Each group node goes in just ahead of the root, so the groups keep ascending order and
        // the root stays last.
        TreeView_Module->insertTopLevelItem(TreeView_Module->indexOfTopLevelItem(root), node);
        db::DataSet leaves;
        leaves.open(db,
                    QStringLiteral("SELECT MenuCaption1 FROM TSysMenu WHERE Stopped = 0 AND "
                                   "CAST(ModuleID AS VARCHAR(50)) LIKE ? AND MenuCaption <> '-' ORDER BY MenuCode"),
                    {group + QLatin1Char('%')});
        for (leaves.first(); !leaves.eof(); leaves.next())
            new QTreeWidgetItem(node, {leaves.value(QStringLiteral("MenuCaption1")).toString()});
    }
    TreeView_Module->expandAll();
}

// Opens the rights grid and names its table and keys for later saving. On a query failure the
// dataset is closed, so saveRights and selectAll do nothing until another node is chosen.
void TSysUserForm::openRights(const QString &sql, const QVariantList &binds, const QString &table,
                              const QStringList &keys, const QString &failed)
{
    try {
        Query_Purview->open(TDM::connection(), sql, binds);
        Query_Purview->setUpdateTable(table, keys);
    } catch (const db::DbError &) {
        Query_Purview->close();
        ShowInfo(failed);
    }
}

void TSysUserForm::userChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // This also becomes the user that moduleChosen and deleteUser act on.
    CurrentSelectedUser() = SplitUserNode(item->text(0));
    openRights(QStringLiteral("SELECT * FROM TSysUserPurview WHERE UserCode = ? ORDER BY ModuleID"),
               {CurrentSelectedUser().code}, QStringLiteral("TSysUserPurview"),
               {QStringLiteral("UserCode"), QStringLiteral("ModuleID")}, u8("数据库查询失败！"));
}

void TSysUserForm::groupChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The group node's text is split like a user node. The part before '(' is the group name used
    // as the key.
    const SelectedUser split = SplitUserNode(item->text(0));
    CurrentSelectedGroup() = {split.code, split.name};
    openRights(QStringLiteral("SELECT * FROM TUserGroupPurview WHERE GroupName = ? ORDER BY ModuleID"),
               {split.code}, QStringLiteral("TUserGroupPurview"),
               {QStringLiteral("GroupName"), QStringLiteral("ModuleID")}, u8("数据库查询失败！"));
}

void TSysUserForm::moduleChosen(QTreeWidgetItem *item)
{
    if (!item)
        return;
    // The open tab decides whether the module filter applies to the chosen user or to the chosen
    // group.
    const bool users = PageControl1->currentIndex() == 0;
    if (users ? CurrentSelectedUser().code.isEmpty() : CurrentSelectedGroup().name.isEmpty()) {
        ShowInfo(users ? u8("请选择操作员！") : u8("请选择组节点！"));
        return;
    }
    const QString caption = item->text(0);
    // a group node is "[n] name", a module "number name"; the root has all
    QString prefix;
    // A top-level node with children is a group, and its second character is the group digit. For
    // example, "[3] X" gives "3" and the filter "3%". A child takes its first space-separated
    // word. The root is top-level without children, so its prefix stays empty and the filter "%"
    // matches every module.
    if (item->parent() == nullptr && item->childCount() > 0)
        prefix = caption.mid(1, 1);
    else if (item->parent() != nullptr)
        prefix = caption.section(QLatin1Char(' '), 0, 0);
    const QString like = prefix + QLatin1Char('%');
    if (users)
        openRights(QStringLiteral("SELECT * FROM TSysUserPurview WHERE ModuleID LIKE ? AND UserCode = ? ORDER BY ModuleID"),
                   {like, CurrentSelectedUser().code}, QStringLiteral("TSysUserPurview"),
                   {QStringLiteral("UserCode"), QStringLiteral("ModuleID")}, u8("数据库查询失败"));
    else
        openRights(QStringLiteral("SELECT * FROM TUserGroupPurview WHERE ModuleID LIKE ? AND GroupName = ? ORDER BY ModuleID"),
                   {like, CurrentSelectedGroup().name}, QStringLiteral("TUserGroupPurview"),
                   {QStringLiteral("GroupName"), QStringLiteral("ModuleID")}, u8("数据库查询失败"));
}

void TSysUserForm::saveRights()
{
    // Nothing is saved when no rights are loaded.
    if (!Query_Purview->isOpen())
        return;
    RequireUse(QStringLiteral("TSysUserForm"), Right::Alter, u8("操作员定义"));
    try {
        // On failure, the pending edit and the cached changes are dropped, and the grid is left
        // open.
        Query_Purview->checkBrowseMode();
        Query_Purview->applyUpdates();
    } catch (const db::DbError &) {
        Query_Purview->cancel();
        Query_Purview->cancelUpdates();
        ShowInfo(u8("保存失败！"));
    }
}

void TSysUserForm::selectAll()
{
    if (!Query_Purview->isOpen() || Query_Purview->isEmpty())
        return;
    // All six right columns are set to 1 on every row, and each row is posted. Nothing reaches the
    // database until Save is pressed.
    static const char *const rights[] = {"PurviewBrow", "PurviewAddNew", "PurviewDel",
                                         "PurviewAlter", "PurviewPrint", "PurviewCheck"};
    for (Query_Purview->first(); !Query_Purview->eof(); Query_Purview->next()) {
        Query_Purview->edit();
        for (const char *r : rights)
            Query_Purview->setValue(QString::fromLatin1(r), 1);
        Query_Purview->post();
    }
    Query_Purview->first();
}

void TSysUserForm::newUser()
{
    // Shows the user tab so the refreshed tree is in view.
    PageControl1->setCurrentIndex(0);
    TAddNewUserForm f(this);
    f.setModal(true);
    f.exec();
    if (f.Tag == 0)
        fillUsers();
}

void TSysUserForm::newGroup()
{
    PageControl1->setCurrentIndex(1);
    TAddNewGroupForm f(this);
    // TAddNewGroupForm sets itself modal in its constructor.
    f.exec();
    if (f.Tag == 0)
        fillGroups();
}

void TSysUserForm::deleteUser()
{
    if (CurrentSelectedUser().code.isEmpty()) {
        ShowInfo(u8("请选定要删除的操作员！"));
        return;
    }
    TDelUserForm f(this);
    f.setModal(true);
    f.exec();
    // Tag 1 means the delete was cancelled, so the selection and the grid stay as they are.
    if (f.Tag == 1)
        return;
    // the deleted user's node goes, and his rights leave the grid
    CurrentSelectedUser() = {};
    Query_Purview->close();
    fillGroups();
    fillUsers();
}

void TSysUserForm::attributes()
{
    // On the group tab, the group's properties are only displayed, and the group tree is refilled
    // whatever the outcome.
    if (PageControl1->currentIndex() == 1) {
        QTreeWidgetItem *item = TreeView_Group->currentItem();
        if (!item) {
            ShowInfo(u8("请选择组节点！"));
            return;
        }
        const SelectedUser split = SplitUserNode(item->text(0));
        CurrentSelectedGroup() = {split.code, split.name};
        TGroupAttribForm f(this);
        f.exec();
        fillGroups();
        return;
    }
    QTreeWidgetItem *item = TreeView_User->currentItem();
    if (!item) {
        ShowInfo(u8("请选择操作员节点！"));
        return;
    }
    CurrentSelectedUser() = SplitUserNode(item->text(0));
    TUserAttribForm f(this);
    f.exec();
    // Refilled unless cancelled, so a renamed code appears as a new node text.
    if (f.Tag != 1) {
        fillGroups();
        fillUsers();
    }
}

void RegisterUserForms()
{
    RegisterForm<TAddNewUserForm>(QStringLiteral("TAddNewUserForm"));
    RegisterForm<TSysPwdForm>(QStringLiteral("TSysPwdForm"));
    RegisterForm<TDelUserForm>(QStringLiteral("TDelUserForm"));
    RegisterForm<TAllUserForm>(QStringLiteral("TAllUserForm"));
    RegisterForm<TSysUserForm>(QStringLiteral("TSysUserForm"));
    RegisterForm<TUserAttribForm>(QStringLiteral("TUserAttribForm"));
    RegisterForm<TGroupAttribForm>(QStringLiteral("TGroupAttribForm"));
    RegisterForm<TAddNewGroupForm>(QStringLiteral("TAddNewGroupForm"));
}

} // namespace qorvan
