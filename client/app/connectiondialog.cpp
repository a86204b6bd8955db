#include "connectiondialog.h"
#include "filedialogs.h"
#include "db/database.h"
#include "messages.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace qorvan {

namespace {

QString pgPassField(QString s)
{
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return s;
}

} // namespace

void writePgPass(const QString &path, const db::ConnectionInfo &info, const QString &password)
{
    const QString prefix = QStringList{pgPassField(info.host()), QString::number(info.port()), pgPassField(info.catalog),
                                       pgPassField(info.user)}
                               .join(QLatin1Char(':'))
                           + QLatin1Char(':');
    QStringList lines;
    QFile in(path);
    if (in.open(QIODevice::ReadOnly)) {
        for (const QString &l : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n')))
            if (!l.isEmpty() && !l.startsWith(prefix))
                lines << l;
    }
    lines << prefix + pgPassField(password);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw db::DbError(QStringLiteral("无法写入 %1").arg(path));
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);   // libpq ignores a wider one
    out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit())
        throw db::DbError(QStringLiteral("无法写入 %1").arg(path));
}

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

    m_pages = new QStackedWidget(PanelD);
    auto *filePage = new QWidget;
    auto *fileForm = new QFormLayout(filePage);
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
    layout->addWidget(m_pages);
    layout->addStretch();

    auto *test = new QPushButton(QStringLiteral("测试"), PanelH);
    test->setObjectName(QStringLiteral("BitBtn_Test"));
    static_cast<QHBoxLayout *>(PanelH->layout())->insertWidget(0, test);

    connect(ComboBox_Provider, &QComboBox::currentIndexChanged, m_pages, &QStackedWidget::setCurrentIndex);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = GetSaveFileName(this, QStringLiteral("数据库文件"), Edit_File->text(),
                                          QStringLiteral("SQLite (*.db *.sqlite);;*"), QFileDialog::DontConfirmOverwrite);
        if (!f.isEmpty())
            Edit_File->setText(f);
    });
    connect(test, &QPushButton::clicked, this, &TConnectionForm::testConnection);
    disconnect(BitBtn_OK, nullptr, this, nullptr);
    connect(BitBtn_OK, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });

    try {
        const db::ConnectionInfo cur = db::ConnectionInfo::readFile(udlPath);
        ComboBox_Provider->setCurrentIndex(cur.engine == db::Engine::SQLite ? 0 : 1);
        (cur.engine == db::Engine::SQLite ? Edit_File : Edit_Server)->setText(cur.dataSource);
        Edit_Database->setText(cur.catalog);
        Edit_User->setText(cur.user);
    } catch (const db::DbError &) {
        // no file yet, or one that cannot be read: start from empty boxes
    }
}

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
        if (i.engine == db::Engine::PostgreSQL && !i.password.isEmpty())
            writePgPass(QDir::home().filePath(QStringLiteral(".pgpass")), i, i.password);
        i.password.clear();
        i.writeFile(m_path);
        return true;
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
        return false;
    }
}

} // namespace qorvan
