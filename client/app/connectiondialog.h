#pragma once
#include "baseform.h"
#include "db/connectioninfo.h"

class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace qorvan {

// Edits Connection.udl: provider, file or server, database, user, password.
// A PostgreSQL password goes to the user's private ~/.pgpass, never into
// Connection.udl, which may sit in a shared folder.
class TConnectionForm : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TConnectionForm(const QString &udlPath, QWidget *parent = nullptr);
    db::ConnectionInfo info() const;     // with the typed password
    bool testConnection();               // "测试": tries it and says so
    bool save();                         // writes Connection.udl (and ~/.pgpass)

    QComboBox *ComboBox_Provider;
    QLineEdit *Edit_File;
    QLineEdit *Edit_Server;
    QLineEdit *Edit_Database;
    QLineEdit *Edit_User;
    QLineEdit *Edit_Password;

private:
    QString m_path;
    QStackedWidget *m_pages;
};

// Adds or replaces the line host:port:database:user in a libpq password file.
void writePgPass(const QString &path, const db::ConnectionInfo &info, const QString &password);

} // namespace qorvan
