#pragma once
#include "baseform.h"
#include "db/connectioninfo.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace qorvan {

// Edits Connection.udl: provider, file or server, database, user, password.
// A PostgreSQL password goes to the user's private ~/.pgpass, never into
// Connection.udl, which may sit in a shared folder. Without a database yet,
// it creates one where the boxes point: the demo factory, or an empty
// database whose administrator gets the password typed twice.
class TConnectionForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TConnectionForm(const QString &udlPath, QWidget *parent = nullptr);
    db::ConnectionInfo info() const;     // with the typed password
    bool testConnection();               // "测试": tries it and says so
    bool save();                         // writes Connection.udl (and ~/.pgpass)
    // "在此新建演示数据库" / "在此新建空数据库": creates the database, then
    // saves the connection to it; false (and nothing saved) on a refusal or
    // failure, which the user is told about.
    bool createDatabase(bool demo);

    QComboBox *ComboBox_Provider;
    QLineEdit *Edit_File;
    QLineEdit *Edit_Server;
    QLineEdit *Edit_Database;
    QLineEdit *Edit_User;
    QLineEdit *Edit_Password;
    QLineEdit *Edit_AdminPassword;
    QLineEdit *Edit_AdminPassword2;
    QPushButton *Button_CreateDemo;
    QPushButton *Button_CreateEmpty;

private:
    QString m_path;
    QStackedWidget *m_pages;
    QLabel *m_progress;
};

// Adds or replaces the line host:port:database:user in a libpq password file.
void writePgPass(const QString &path, const db::ConnectionInfo &info, const QString &password);

} // namespace qorvan
