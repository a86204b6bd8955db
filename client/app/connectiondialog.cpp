/*
 * Runs the dialog that reads and writes the connection file whose path the constructor gets, and
 * keeps PostgreSQL passwords in a libpq password file instead. The constructor fills the boxes
 * from the existing file when it can be read. info() turns the boxes into a ConnectionInfo, and
 * testConnection, save and createDatabase all start from it. save puts the password only into the
 * password file and clears it before writing the connection file. createDatabase builds the new
 * database through CreateDatabase and then calls save, so a successful creation leaves the dialog
 * pointing at the new database.
 */
#include "connectiondialog.h"
#include "filedialogs.h"
#include "db/database.h"
#include "messages.h"
#include "newdatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qorvan {

namespace {

// Escapes one field of a password-file line. Backslashes are doubled first and then each colon
// gets a backslash, so a colon inside a value is not read as a separator; e.g. a:b\c becomes
// a\:b\\c. In the other order the backslash added before a colon would be doubled too.
QString pgPassField(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return s;
}

} // namespace

void writePgPass(const QString &path, const db::ConnectionInfo &info, const QString &password)
{
    // The prefix ends with the colon before the password, so startsWith matches only the line for
    // this exact host, port, database and user; e.g. host db, port 5432, database shop, user ann
    // gives db:5432:shop:ann: as the prefix.
    const QString prefix = QStringList{pgPassField(info.host()), QString::number(info.port()), pgPassField(info.catalog),
                                       pgPassField(info.user)}
                               .join(QLatin1Char(':'))
                           + QLatin1Char(':');
    QStringList lines;
    QFile in(path);
    // A missing or unreadable file just means starting with no lines. Empty lines are dropped
    // along with the entry being replaced, and every other line keeps its order.
    if (in.open(QIODevice::ReadOnly)) {
        for (const QString &l : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
            if (!l.isEmpty() && !l.startsWith(prefix))
                lines << l;
    }
    // The new entry goes last, so the file ends up with exactly one line for this key.
    lines << prefix + pgPassField(password);
    // QSaveFile writes to a temporary file and replaces the old one only on commit, so a failed
    // write leaves the existing password file as it was.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw db::DbError(QStringLiteral("无法写入 %1").arg(path));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);   // libpq ignores a wider one
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        throw db::DbError(QStringLiteral("无法写入 %1").arg(path));
}

// Lays out the provider choice, a stack with the file page for SQLite and the server page for
// PostgreSQL, the group for creating a database, and a test button in the footer. It then wires
// the buttons and loads the current settings.
TConnectionForm::TConnectionForm(const QString &udlPath, QWidget *parent) : TBaseDialogForm(parent), m_path(udlPath)
{
    setObjectName(QStringLiteral("ConnectionForm"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    auto *layout = new QVBoxLayout(PanelD);
    auto *form = new QFormLayout;
    ComboBox_Provider = new QComboBox(PanelD);
    ComboBox_Provider->setObjectName(QStringLiteral("ComboBox_Provider"));
    ComboBox_Provider->addItems({QStringLiteral("SQLite（单机数据库文件）"), QStringLiteral("PostgreSQL（数据库服务器）")});
    form->addRow(QStringLiteral("数据库类型："), ComboBox_Provider);
    layout->addLayout(form);

    // Pages are added in the order of the combo items, file page at 0 and server page at 1,
    // because showPage uses the combo index as the page index.
    m_pages = new QStackedWidget(PanelD);
    auto *filePage = new QWidget;
    auto *fileForm = new QFormLayout(filePage);
    fileForm->setContentsMargins(0, 0, 0, 0);   // in line with the provider's row
    auto *fileRow = new QHBoxLayout;
    Edit_File = new QLineEdit(filePage);
    Edit_File->setObjectName(QStringLiteral("Edit_File"));
    auto *browse = new QPushButton(QStringLiteral("浏览..."), filePage);
    browse->setObjectName(QStringLiteral("Button_Browse"));
    fileRow->addWidget(Edit_File);
    fileRow->addWidget(browse);
    fileForm->addRow(QStringLiteral("数据库文件："), fileRow);
    m_pages->addWidget(filePage);

    auto *serverPage = new QWidget;
    auto *serverForm = new QFormLayout(serverPage);
    serverForm->setContentsMargins(0, 0, 0, 0);
    Edit_Server = new QLineEdit(serverPage);
    Edit_Server->setObjectName(QStringLiteral("Edit_Server"));
    Edit_Server->setPlaceholderText(QStringLiteral("服务器[:端口]"));
    Edit_Database = new QLineEdit(serverPage);
    Edit_Database->setObjectName(QStringLiteral("Edit_Database"));
    Edit_User = new QLineEdit(serverPage);
    Edit_User->setObjectName(QStringLiteral("Edit_User"));
    Edit_Password = new QLineEdit(serverPage);
    Edit_Password->setObjectName(QStringLiteral("Edit_Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    serverForm->addRow(QStringLiteral("服务器："), Edit_Server);
    serverForm->addRow(QStringLiteral("数据库："), Edit_Database);
    serverForm->addRow(QStringLiteral("用户："), Edit_User);
    serverForm->addRow(QStringLiteral("密码："), Edit_Password);
    m_pages->addWidget(serverPage);
    m_pages->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);   // spare height goes below
    layout->addWidget(m_pages);

    // a newcomer's first start: no database anywhere yet
    auto *create = new QGroupBox(QStringLiteral("还没有数据库？在上面的位置新建一个"), PanelD);
    create->setObjectName(QStringLiteral("GroupBox_Create"));
    auto *createLayout = new QVBoxLayout(create);
    auto *demoRow = new QHBoxLayout;
    Button_CreateDemo = new QPushButton(QStringLiteral("在此新建演示数据库"), create);
    Button_CreateDemo->setObjectName(QStringLiteral("Button_CreateDemo"));
    auto *demoNote = new QLabel(QStringLiteral("带示范工厂的资料，管理员 admin 的密码为空"), create);
    demoNote->setWordWrap(true);
    demoRow->addWidget(Button_CreateDemo);
    demoRow->addWidget(demoNote, 1);
    createLayout->addLayout(demoRow);
    auto *emptyForm = new QFormLayout;
    Edit_AdminPassword = new QLineEdit(create);
    Edit_AdminPassword->setObjectName(QStringLiteral("Edit_AdminPassword"));
    Edit_AdminPassword->setEchoMode(QLineEdit::Password);
    Edit_AdminPassword2 = new QLineEdit(create);
    Edit_AdminPassword2->setObjectName(QStringLiteral("Edit_AdminPassword2"));
    Edit_AdminPassword2->setEchoMode(QLineEdit::Password);
    emptyForm->addRow(QStringLiteral("管理员 admin 的密码："), Edit_AdminPassword);
    emptyForm->addRow(QStringLiteral("再输一次密码："), Edit_AdminPassword2);
    createLayout->addLayout(emptyForm);
    Button_CreateEmpty = new QPushButton(QStringLiteral("在此新建空数据库"), create);
    Button_CreateEmpty->setObjectName(QStringLiteral("Button_CreateEmpty"));
    auto *emptyRow = new QHBoxLayout;
    emptyRow->addWidget(Button_CreateEmpty);
    emptyRow->addStretch();
    createLayout->addLayout(emptyRow);
    m_progress = new QLabel(create);
    m_progress->setObjectName(QStringLiteral("Label_Progress"));
    createLayout->addWidget(m_progress);
    layout->addWidget(create);
    layout->addStretch();
    setMinimumWidth(520);

    auto *test = new QPushButton(QStringLiteral("测试"), PanelH);
    test->setObjectName(QStringLiteral("BitBtn_Test"));
    // The test button goes first in the footer row. The cast holds only while PanelH's layout is a
    // QHBoxLayout.
    static_cast<QHBoxLayout *>(PanelH->layout())->insertWidget(0, test);

    // the stack takes the height of the page shown, not of the tallest one,
    // so that the file page leaves no gap above the creation boxes
    const auto showPage = [this](int index) {
        m_pages->setCurrentIndex(index);
        // Every page except the current one gets an Ignored vertical policy, so it adds no height
        // to the stack.
        for (int i = 0; i < m_pages->count(); ++i)
            m_pages->widget(i)->setSizePolicy(QSizePolicy::Preferred,
                                              i == index ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        m_pages->updateGeometry();
        // Resizes the dialog to the new page at once, shrinking it as well as growing it.
        adjustSize();
    };
    connect(ComboBox_Provider, &QComboBox::currentIndexChanged, this, showPage);
    connect(browse, &QPushButton::clicked, this, [this] {
        // A save dialog is used so that the user can name a file that does not exist yet.
        // Overwrite confirmation is off because picking a file here only fills the box, and
        // createDatabase refuses an existing file anyway.
        const QString f = GetSaveFileName(this, QStringLiteral("数据库文件"), Edit_File->text(),
                                          QStringLiteral("SQLite (*.db *.sqlite);;*"), QFileDialog::DontConfirmOverwrite);
        if (!f.isEmpty())
            Edit_File->setText(f);
    });
    connect(test, &QPushButton::clicked, this, &TConnectionForm::testConnection);
    connect(Button_CreateDemo, &QPushButton::clicked, this, [this] {
        if (createDatabase(true))
            accept();
    });
    connect(Button_CreateEmpty, &QPushButton::clicked, this, [this] {
        if (createDatabase(false))
            accept();
    });
    // Drops every connection from OK to this dialog, so the handler below is the only one and the
    // dialog closes only when save() returns true.
    disconnect(BitBtn_OK, nullptr, this, nullptr);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });

    try {
        // The saved data source goes into the file box or the server box depending on the engine.
        // The password box stays empty because the password lives in the password file, not in the
        // connection file.
        const db::ConnectionInfo cur = db::ConnectionInfo::readFile(udlPath);
        ComboBox_Provider->setCurrentIndex(cur.engine == db::Engine::SQLite ? 0 : 1);
        (cur.engine == db::Engine::SQLite ? Edit_File : Edit_Server)->setText(cur.dataSource);
        Edit_Database->setText(cur.catalog);
        Edit_User->setText(cur.user);
    } catch (const db::DbError &) {
        // no file yet, or one that cannot be read: start from empty boxes
    }
    // Called directly because the signal fires only when the index changes. If the file says
    // SQLite the index stays 0, and the page policies would otherwise never be set.
    showPage(ComboBox_Provider->currentIndex());
    // This default is also filled when the saved settings are PostgreSQL, so switching the
    // provider to SQLite already shows a path under the user's writable data folder.
    if (Edit_File->text().isEmpty())   // where a new database of this user goes
        Edit_File->setText(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/qorvan/qorvan.db"));
}

// Reads only the boxes of the chosen provider and leaves the other fields at their defaults. Every
// text is trimmed except the password, whose spaces may be part of it.
db::ConnectionInfo TConnectionForm::info() const
{
    db::ConnectionInfo i;
    if (ComboBox_Provider->currentIndex() == 0) {
        i.engine = db::Engine::SQLite;
        i.dataSource = Edit_File->text().trimmed();
    } else {
        i.engine = db::Engine::PostgreSQL;
        i.dataSource = Edit_Server->text().trimmed();
        i.catalog = Edit_Database->text().trimmed();
        i.user = Edit_User->text().trimmed();
        i.password = Edit_Password->text();
    }
    return i;
}

// Opening a Database with these settings is the test. The probe closes when the try block ends,
// and the text of any DbError is shown in place of the success message.
bool TConnectionForm::testConnection()
{
    try {
        db::Database probe(info());
        ShowInfo(QStringLiteral("连接成功！"));
        return true;
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        return false;
    }
}

// Refuses an empty file or server, and for PostgreSQL an empty database name, before it touches
// any file.
bool TConnectionForm::save()
{
    db::ConnectionInfo i = info();
    if (i.dataSource.isEmpty() || (i.engine == db::Engine::PostgreSQL && i.catalog.isEmpty())) {
        ShowInfo(QStringLiteral("请填写数据库文件或服务器和数据库。"));
        return false;
    }
    try {
        if (i.engine == db::Engine::PostgreSQL)
            i.port();   // a malformed port is refused, not saved
        // An empty password leaves any existing password-file line untouched.
        if (i.engine == db::Engine::PostgreSQL && !i.password.isEmpty())
            writePgPass(QDir::home().filePath(QStringLiteral(".pgpass")), i, i.password);
        // Cleared so the connection file never receives the password.
        i.password.clear();
        // Creates the connection file's folder first, so the first save into a new folder can
        // succeed.
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        i.writeFile(m_path);
        return true;
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        return false;
    }
}

// Checks the boxes the same way save does and refuses an existing SQLite file. For an empty
// database it also needs two matching administrator passwords, all before anything is created.
bool TConnectionForm::createDatabase(bool demo)
{
    db::ConnectionInfo i = info();
    if (i.dataSource.isEmpty() || (i.engine == db::Engine::PostgreSQL && i.catalog.isEmpty())) {
        ShowInfo(QStringLiteral("请填写数据库文件或服务器和数据库。"));
        return false;
    }
    // Only SQLite is checked for an existing target; a PostgreSQL database name goes to
    // CreateDatabase as typed.
    if (i.engine == db::Engine::SQLite && QFileInfo::exists(i.dataSource)) {
        ShowInfo(QStringLiteral("文件 %1 已存在，请换一个文件名。").arg(i.dataSource));
        return false;
    }
    NewDatabase how;
    how.demo = demo;
    if (!demo) {
        // a real database never starts with an open administrator account
        if (Edit_AdminPassword->text().isEmpty()) {
            ShowInfo(QStringLiteral("请输入管理员 admin 的密码。"));
            return false;
        }
        if (Edit_AdminPassword->text() != Edit_AdminPassword2->text()) {
            ShowInfo(QStringLiteral("两次输入的密码不一致。"));
            return false;
        }
        how.adminPassword = Edit_AdminPassword->text();
    }
    if (i.engine == db::Engine::SQLite)
        QDir().mkpath(QFileInfo(i.dataSource).absolutePath());
    // The dialog stays disabled under a wait cursor for the whole build. Both are undone after the
    // try block, whether CreateDatabase returned or threw DbError.
    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString failure;
    try {
        CreateDatabase(i, how, [this](const QString &step) {
            m_progress->setText(step.trimmed());
            // Repaints the progress label during the long build. User input is excluded so that
            // clicks cannot re-enter the dialog while it runs.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const db::DbError &e) {
        failure = e.text();
    }
    QApplication::restoreOverrideCursor();
    setEnabled(true);
    m_progress->clear();
    if (!failure.isEmpty()) {
        // Removes the database file together with its -wal and -shm companions. After a PostgreSQL
        // failure nothing is removed.
        if (i.engine == db::Engine::SQLite)   // a half-built file would block the next try
            for (const char *suffix : {"", "-wal", "-shm"})
                QFile::remove(i.dataSource + QLatin1String(suffix));
        ShowInfo(QStringLiteral("新建数据库失败：%1").arg(failure));
        return false;
    }
    // The connection is written only after the database exists. A save that fails here has already
    // shown the user why.
    if (!save())
        return false;
    ShowInfo(demo ? QStringLiteral("演示数据库已建立。请以 admin 登录，密码为空；登录后请设置密码。")
                  : QStringLiteral("数据库已建立。请以 admin 和刚才的密码登录。"));
    return true;
}

} // namespace qorvan
