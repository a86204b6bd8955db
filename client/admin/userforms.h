/*
 * Declares the Qt windows for administering users and groups: adding, deleting and listing users,
 * editing user and group attributes, adding groups, changing a password, and the main window that
 * edits rights per user, group and module. Each window derives from TBaseForm or TBaseDialogForm
 * and exposes its widgets as public pointers, with a few action methods such as save(), ok() and
 * remove(). The windows pass the chosen user and group to each other through the two process-wide
 * selections returned by reference from CurrentSelectedUser and CurrentSelectedGroup. Writing
 * through either reference is seen by every later reader. TSysUserForm fills its three trees and
 * shows the rights rows in DBGrid1 through Query_Purview.
 */
#pragma once
#include "baseform.h"
#include "db/dataset.h"
#include "userrights.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace qorvan {

class LookupModel;
class TDBGrid;

// The user and group last chosen in the user window; the attribute and
// delete windows start from them.
struct SelectedUser {
    QString code, name;
};
struct SelectedGroup {
    QString name, description;
};
// Each call returns a reference to the same shared object, so a window that assigns to it changes
// what the next window starts from.
SelectedUser &CurrentSelectedUser();
SelectedGroup &CurrentSelectedGroup();
// "code(name)" of a tree node, split back.
SelectedUser SplitUserNode(const QString &text);

class TAddNewUserForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TAddNewUserForm(QWidget *parent = nullptr);
    QLineEdit *Edit_UserCode, *Edit_UserName, *Edit_Pwd, *Edit_Pwd2;
    QCheckBox *CheckBox_IsAdmin, *CheckBox_Stopped;
    QPushButton *BitBtn_Save, *BitBtn_Cancel;
    int Tag = 0;
    void save();
};

class TSysPwdForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TSysPwdForm(QWidget *parent = nullptr);
    QComboBox *ComboBox_UserCode;
    QLineEdit *Edit_OldPwd, *Edit_Pwd, *Edit_Pwd2;
    void ok();

private:
    // Held for the window's lifetime, so the count of wrong old passwords carries across repeated
    // ok() calls and the refusal after three wrong guesses stays in force until the window is
    // destroyed.
    PasswordChange m_change;
};

class TDelUserForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TDelUserForm(QWidget *parent = nullptr);
    QTreeWidget *TreeView1;
    QLineEdit *Label_Code, *Label_Name;   // data, read-only
    QPushButton *BitBtn_Delete, *BitBtn_Cancel;
    int Tag = 0;
    void remove();
};

class TAllUserForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TAllUserForm(QWidget *parent = nullptr);
    db::DataSet *Query_User;
    TDBGrid *DBGrid1;
    void ok();

protected:
    void showEvent(QShowEvent *e) override;
};

class TUserAttribForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TUserAttribForm(QWidget *parent = nullptr);
    QLineEdit *Label_Name;   // data, read-only
    QLineEdit *Edit_Code, *Edit_Name;
    QCheckBox *CheckBox_Stopped;
    QListWidget *ListBox_Groups, *ListBox_UserGroups;
    QPushButton *BitBtn_OK, *BitBtn_Cancel;
    int Tag = 0;
    void load();
    void addGroup();
    void ok();
};

class TGroupAttribForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TGroupAttribForm(QWidget *parent = nullptr);
    QLineEdit *Label_GroupName, *Label_Description;   // data, read-only
};

class TAddNewGroupForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TAddNewGroupForm(QWidget *parent = nullptr);
    QLineEdit *Edit_GroupName, *Edit_GroupDescription;
    QPushButton *BitBtn_Save, *BitBtn_Cancel;
    int Tag = 0;
    void save();
};

class TSysUserForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TSysUserForm(QWidget *parent = nullptr);
    QTabWidget *PageControl1;
    QTreeWidget *TreeView_User, *TreeView_Group, *TreeView_Module;
    db::DataSet *Query_Purview;
    TDBGrid *DBGrid1;
    QPushButton *BitBtn_Save, *BitBtn_Cancel, *BitBtn_SelectAll;

    void fillUsers();
    void fillGroups();
    void fillModules();
    void userChosen(QTreeWidgetItem *item);
    void groupChosen(QTreeWidgetItem *item);
    void moduleChosen(QTreeWidgetItem *item);
    void saveRights();
    void selectAll();
    void newUser();
    void newGroup();
    void deleteUser();
    void attributes();

private:
    // Shared by the three choose handlers: runs the given query with its bound values against the
    // named table and key columns, and uses the failure text when the query fails.
    void openRights(const QString &sql, const QVariantList &binds, const QString &table, const QStringList &keys,
                    const QString &failed);
    LookupModel *m_model;
};

void RegisterUserForms();

} // namespace qorvan
