/*
 * Backs up and restores the whole database, and provides the TSysDataMaintenance dialog that
 * drives both. A backup on SQLite is VACUUM INTO a new file; on PostgreSQL it is a pg_dump
 * custom-format archive. A restore on SQLite checks the file, then copies it page by page into the
 * live connection with the SQLite backup API. On PostgreSQL it lets pg_restore list the file, ends
 * the other sessions, and restores in one transaction. During a restore the registered polling
 * timers are stopped and the connection is reopened afterwards, by two scoped guards. Both entry
 * points check the user's right before touching anything.
 */
#include "maintenance.h"
#include "currentuser.h"
#include "db/error.h"
#include "dm.h"
#include "messages.h"
#include "userrights.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlDriver>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVersionNumber>

#include <sqlite3.h>

namespace qorvan {

namespace {

// Used both for default names and for the restore list's filter, so the list shows the files
// backup names.
const char *const kBackupSuffix = "bak";

// A function-local static; QPointer entries turn null when their timer is deleted.
QList<QPointer<QTimer>> &pollingTimers()
{
    static QList<QPointer<QTimer>> timers;
    return timers;
}

// Stops the polling timers that run and starts them again when it goes.
class PollingPause {
public:
    PollingPause()
    {
        // Only timers that were running are recorded, so a timer already stopped stays stopped
        // afterwards.
        for (const QPointer<QTimer> &t : pollingTimers())
            if (t && t->isActive()) {
                t->stop();
                m_stopped << t;
            }
    }
    ~PollingPause()
    {
        // Timers deleted meanwhile are skipped by the null check.
        for (const QPointer<QTimer> &t : m_stopped)
            if (t)
                t->start();
    }

private:
    QList<QPointer<QTimer>> m_stopped;
};

// Opens the connection again when it goes, whatever happened before.
class Reconnect {
public:
    explicit Reconnect(db::Database &db) : m_db(db) {}
    // A destructor may not throw, so a failed reconnect is only logged. It runs on the success
    // path and when a restore throws.
    ~Reconnect()
    {
        try {
            m_db.reconnect();
        } catch (const db::DbError &e) {
            qWarning("reconnecting after a restore failed: %s", qPrintable(e.text()));
        }
    }

private:
    db::Database &m_db;
};

QProcessEnvironment pgEnvironment(const db::ConnectionInfo &info)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // the password goes to the tool by its environment, never on a command line
    if (!info.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), info.password);
    // Bounds each tool's connection attempt to 30 seconds.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("30"));
    return env;
}

QStringList pgServerArgs(const db::ConnectionInfo &info)
{
    // Host and port come from the connection info; -U is added only when a user is set.
    QStringList args{QStringLiteral("-h"), info.host(), QStringLiteral("-p"), QString::number(info.port())};
    if (!info.user.isEmpty())
        args << QStringLiteral("-U") << info.user;
    return args << QStringLiteral("-w");   // never wait for a typed password
}

// Runs a PostgreSQL tool; throws with its own words when it fails.
void runPgTool(const QString &name, const QStringList &args, const db::ConnectionInfo &info)
{
    // FindPgTool prefers the newest installed PostgreSQL version over PATH.
    const QString tool = FindPgTool(name);
    if (tool.isEmpty())
        throw db::DbError(QStringLiteral("找不到 %1，请安装 PostgreSQL 客户端程序。").arg(name));
    QProcess p;
    p.setProcessEnvironment(pgEnvironment(info));
    p.start(tool, args);
    if (!p.waitForStarted())
        throw db::DbError(QStringLiteral("%1 不能启动：%2").arg(name, p.errorString()));
    // Standard input is closed so a tool that reads it sees end of input instead of waiting.
    p.closeWriteChannel();
    // No timeout: a dump or restore of a large database can run long.
    p.waitForFinished(-1);
    // A crash or non-zero exit throws with the tool's standard error, or QProcess's own error text
    // when that is empty.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString why = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        throw db::DbError(QStringLiteral("%1 失败：%2").arg(name, why.isEmpty() ? p.errorString() : why));
    }
}

sqlite3 *sqliteHandle(db::Database &db)
{
    // The QSQLITE driver hands out its handle as a QVariant holding sqlite3*; the type name is
    // checked before the cast.
    const QVariant h = db.sql().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        throw db::DbError(QStringLiteral("数据库连接不是 SQLite 连接。"));
    sqlite3 *s = *static_cast<sqlite3 *const *>(h.constData());
    if (!s)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    return s;
}

// A file that is a whole database of ours, or a DbError saying why not.
sqlite3 *openSqliteBackup(const QString &file)
{
    sqlite3 *src = nullptr;
    const QByteArray path = QFile::encodeName(file);
    // Opened read-only. On failure the handle can still carry the error message, so it is read and
    // then closed.
    if (sqlite3_open_v2(path.constData(), &src, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(src));
        sqlite3_close(src);
        throw db::DbError(QStringLiteral("备份文件打不开：%1").arg(why));
    }
    QString check;
    char *err = nullptr;
    // The callback keeps only the first non-null value of the first row into the QString passed to
    // it.
    auto first = [](void *out, int, char **values, char **) {
        if (static_cast<QString *>(out)->isEmpty() && values[0])
            *static_cast<QString *>(out) = QString::fromUtf8(values[0]);
        return 0;
    };
    // quick_check returns the single row "ok" on an intact file. The second query must find
    // exactly one TSysUser table, matched without case.
    int rc = sqlite3_exec(src, "PRAGMA quick_check", first, &check, &err);
    QString tables;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(src, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = 'tsysuser'",
                          first, &tables, &err);
    QString why;
    // Checked in order: SQLite error, integrity result, then the missing table. The first that
    // applies is the reason.
    if (rc != SQLITE_OK)
        why = QString::fromUtf8(err ? err : sqlite3_errmsg(src));
    else if (check != QLatin1String("ok"))
        why = check;
    else if (tables != QLatin1String("1"))
        why = QStringLiteral("文件里没有本系统的数据。");
    sqlite3_free(err);
    if (!why.isEmpty()) {
        sqlite3_close(src);
        throw db::DbError(QStringLiteral("备份文件不是完整的数据库：%1").arg(why));
    }
    return src;
}

void restoreSqlite(db::Database &db, const QString &file)
{
    // Canonical paths are compared, so a relative or linked path to the live file is also refused.
    if (QFileInfo(file).canonicalFilePath() == QFileInfo(db.info().dataSource).canonicalFilePath())
        throw db::DbError(QStringLiteral("不能用数据文件本身恢复。"));
    // The file is validated before timers are stopped or the connection is touched.
    sqlite3 *src = openSqliteBackup(file);
    // Declared before Reconnect, so on leaving the connection is reopened first and the timers
    // restart on it afterwards.
    PollingPause pause;
    Reconnect again(db);
    db.forgetSchema();
    sqlite3 *dest = sqliteHandle(db);
    // page by page into the live file, in one write transaction: the other
    // connections see the old database or the restored one, never a mixture
    sqlite3_backup *b = sqlite3_backup_init(dest, "main", src, "main");
    // -1 copies every page in one step, and success returns SQLITE_DONE. If init failed, rc takes
    // the destination's error code.
    int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dest);
    // The message is read from the destination before the backup is finished and the source
    // closed.
    const QString why = QString::fromUtf8(sqlite3_errmsg(dest));
    if (b)
        sqlite3_backup_finish(b);
    sqlite3_close(src);
    if (rc != SQLITE_DONE)
        throw db::DbError(QStringLiteral("数据恢复失败：%1").arg(why));
}

void restorePostgres(db::Database &db, const QString &file)
{
    const db::ConnectionInfo info = db.info();
    // a file pg_restore cannot list is refused before anything is touched
    runPgTool(QStringLiteral("pg_restore"), pgServerArgs(info) << QStringLiteral("-l") << file, info);
    PollingPause pause;
    Reconnect again(db);
    // Its own connection is closed so it is not among the sessions holding the database.
    db.sql().close();
    {
        // A separate connection to the postgres database ends the sessions on the target. It is
        // scoped, so it closes before pg_restore starts.
        db::ConnectionInfo server = info;
        server.catalog = QStringLiteral("postgres");
        db::Database other(server);
        // COUNT wraps the call so one row comes back whatever number of sessions were ended.
        other.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                    "WHERE datname = ? AND pid <> pg_backend_pid()"),
                     {info.catalog});
    }
    // one transaction: a restore that fails part way changes nothing
    runPgTool(QStringLiteral("pg_restore"),
              pgServerArgs(info) << QStringLiteral("--clean") << QStringLiteral("--if-exists")
                                 << QStringLiteral("--single-transaction") << QStringLiteral("--no-owner")
                                 << QStringLiteral("-d") << info.catalog << file,
              info);
}

} // namespace

QString DefaultBackupName(const QDateTime &at)
{
    // Year, month and day, then time to the second, then milliseconds, so names sort by time as
    // text and quick repeats differ.
    return at.toString(QStringLiteral("yyyyMMdd_HHmmss_zzz.")) + QLatin1String(kBackupSuffix);
}

QString BackupTargetPath(const QString &folder, const QString &fileName)
{
    // An empty folder leaves the bare file name, which is relative to the current directory.
    if (folder.isEmpty())
        return fileName;
    // A folder ending in either slash takes the name directly; otherwise the native separator is
    // put between them.
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder + fileName;
    return folder + QDir::separator() + fileName;
}

QString FindPgTool(const QString &name)
{
    // Version folders under /usr/lib/postgresql are tried newest first. Names that do not parse
    // become null versions and sort last. PATH is the fallback.
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QList<QVersionNumber> versions;
    for (const QString &v : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        versions << QVersionNumber::fromString(v);
    std::sort(versions.begin(), versions.end(), std::greater<>());
    for (const QVersionNumber &v : versions) {
        const QString path = lib.filePath(v.toString() + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

void BackupDatabase(db::Database &db, const QString &file)
{
    // Browse right suffices to back up; restore asks for Alter.
    RequireUse(QStringLiteral("TSysDataMaintenance"), Right::Browse, QStringLiteral("数据备份"));
    if (file.isEmpty())
        throw db::DbError(QStringLiteral("请输入备份文件名。"));
    // An existing file is refused rather than overwritten.
    if (QFileInfo::exists(file))
        throw db::DbError(QStringLiteral("文件 %1 已经存在。").arg(file));
    if (db.engine() == db::Engine::SQLite) {
        // VACUUM INTO writes a compacted copy through the live connection.
        db.exec(QStringLiteral("VACUUM INTO ?"), {file});
        return;
    }
    const db::ConnectionInfo &info = db.info();
    // Custom format (-Fc), which pg_restore reads back in restorePostgres.
    runPgTool(QStringLiteral("pg_dump"),
              pgServerArgs(info) << QStringLiteral("-Fc") << QStringLiteral("-f") << file << info.catalog, info);
}

void RestoreDatabase(db::Database &db, const QString &file)
{
    RequireUse(QStringLiteral("TSysDataMaintenance"), Right::Alter, QStringLiteral("数据恢复"));
    if (!QFileInfo(file).isFile())
        throw db::DbError(QStringLiteral("备份文件 %1 不存在。").arg(file));
    // Refused inside an open transaction, because the restore closes and reopens the connection.
    if (db.inTransaction())
        throw db::DbError(QStringLiteral("有未完成的事务，不能恢复数据。"));
    if (db.engine() == db::Engine::SQLite)
        restoreSqlite(db, file);
    else
        restorePostgres(db, file);
}

void RegisterPollingTimer(QTimer *timer)
{
    // Timers deleted since registering are pruned first, so the list does not grow with dead
    // entries.
    pollingTimers().removeAll(nullptr);
    pollingTimers() << timer;
}

// ------------------------------------------------------ TSysDataMaintenance

TSysDataMaintenance::TSysDataMaintenance(QWidget *parent) : TBaseDialogForm(parent)
{
    setWindowTitle(QStringLiteral("数据维护"));
    auto *layout = new QVBoxLayout(PanelD);
    auto *where = new QLabel(QStringLiteral("注意：这里的文件夹和文件都是本机（客户端）上的路径。"), PanelD);
    where->setObjectName(QStringLiteral("Label_Where"));
    layout->addWidget(where);
    PageControl1 = new QTabWidget(PanelD);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    layout->addWidget(PageControl1, 1);

    // Adds a "..." button beside an edit that picks a folder starting from the edit's text. It
    // writes the folder with native separators, and the edit's textChanged then refreshes the
    // label or the list.
    auto browse = [this](QLineEdit *edit) {
        auto *b = new QPushButton(QStringLiteral("..."), edit->parentWidget());
        b->setFixedWidth(32);
        connect(b, &QPushButton::clicked, this, [this, edit] {
            const QString d = QFileDialog::getExistingDirectory(this, QString(), edit->text());
            if (!d.isEmpty())
                edit->setText(QDir::toNativeSeparators(d));
        });
        return b;
    };

    auto *backupPage = new QWidget(PageControl1);
    backupPage->setObjectName(QStringLiteral("TabSheet_Backup"));
    auto *g = new QGridLayout(backupPage);
    Edit_Folder = new QLineEdit(QDir::toNativeSeparators(QDir::homePath()), backupPage);
    Edit_Folder->setObjectName(QStringLiteral("Edit_Folder"));
    // The default name is taken when the dialog opens.
    Edit_BDPath = new QLineEdit(DefaultBackupName(QDateTime::currentDateTime()), backupPage);
    Edit_BDPath->setObjectName(QStringLiteral("Edit_BDPath"));
    LabelDBPath = new QLabel(backupPage);
    LabelDBPath->setObjectName(QStringLiteral("LabelDBPath"));
    Button_Backup = new QPushButton(QStringLiteral("备份"), backupPage);
    Button_Backup->setObjectName(QStringLiteral("Button_Backup"));
    g->addWidget(new QLabel(QStringLiteral("文件夹:"), backupPage), 0, 0);
    g->addWidget(Edit_Folder, 0, 1);
    g->addWidget(browse(Edit_Folder), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("数据库文件名:"), backupPage), 1, 0);
    g->addWidget(Edit_BDPath, 1, 1, 1, 2);
    g->addWidget(LabelDBPath, 2, 0, 1, 3);
    g->addWidget(Button_Backup, 3, 2);
    g->setRowStretch(4, 1);
    PageControl1->addTab(backupPage, QStringLiteral("数据备份"));

    auto *restorePage = new QWidget(PageControl1);
    restorePage->setObjectName(QStringLiteral("TabSheet_Restore"));
    auto *r = new QGridLayout(restorePage);
    Edit_RestoreFolder = new QLineEdit(Edit_Folder->text(), restorePage);
    Edit_RestoreFolder->setObjectName(QStringLiteral("Edit_RestoreFolder"));
    FileListBox1 = new QListWidget(restorePage);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    Button_Restore = new QPushButton(QStringLiteral("恢复"), restorePage);
    Button_Restore->setObjectName(QStringLiteral("Button_Restore"));
    r->addWidget(new QLabel(QStringLiteral("文件夹:"), restorePage), 0, 0);
    r->addWidget(Edit_RestoreFolder, 0, 1);
    r->addWidget(browse(Edit_RestoreFolder), 0, 2);
    r->addWidget(FileListBox1, 1, 0, 1, 3);
    r->addWidget(Button_Restore, 2, 2);
    PageControl1->addTab(restorePage, QStringLiteral("数据恢复"));

    Animate = new QLabel(QStringLiteral("⌛ 正在处理，请稍候……"), PanelD);
    Animate->setObjectName(QStringLiteral("Animate"));
    Animate->hide();
    layout->addWidget(Animate);

    connect(Edit_Folder, &QLineEdit::textChanged, this, &TSysDataMaintenance::updateTargetPath);
    connect(Edit_BDPath, &QLineEdit::textChanged, this, &TSysDataMaintenance::updateTargetPath);
    connect(Edit_RestoreFolder, &QLineEdit::textChanged, this, &TSysDataMaintenance::fillFileList);
    connect(Button_Backup, &QPushButton::clicked, this, [this] { RunGuarded([this] { backup(); }); });
    connect(Button_Restore, &QPushButton::clicked, this, [this] { RunGuarded([this] { restore(); }); });
    connect(BitBtn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Called once here, since the initial texts were set before the textChanged connections
    // existed.
    updateTargetPath();
    fillFileList();
    resize(560, 420);
}

void TSysDataMaintenance::updateTargetPath()
{
    LabelDBPath->setText(BackupTargetPath(Edit_Folder->text(), Edit_BDPath->text()));
}

void TSysDataMaintenance::fillFileList()
{
    FileListBox1->clear();
    const QDir d(QDir::fromNativeSeparators(Edit_RestoreFolder->text()));
    // Newest default-named backups come first, because the names sort by time and the list is
    // reversed.
    FileListBox1->addItems(d.entryList({QStringLiteral("*.") + QLatin1String(kBackupSuffix)}, QDir::Files,
                                       QDir::Name | QDir::Reversed));
}

void TSysDataMaintenance::busy(bool on)
{
    Animate->setVisible(on);
    Button_Backup->setEnabled(!on);
    Button_Restore->setEnabled(!on);
    // Lets the busy label paint before the blocking work begins.
    if (on)
        QCoreApplication::processEvents();
}

void TSysDataMaintenance::backup()
{
    // The label holds the joined target path; it is converted back from native separators.
    const QString target = QDir::fromNativeSeparators(LabelDBPath->text());
    busy(true);
    try {
        // Both paths call busy(false) before showing the message.
        BackupDatabase(TDM::connection(), target);
    } catch (const db::DbError &e) {
        busy(false);
        ShowInfo(QStringLiteral("数据备份失败！"), e.text());
        return;
    }
    busy(false);
    ShowInfo(QStringLiteral("数据备份成功！"));
    // Refreshes the list, which shows the new file when it lies in the restore folder.
    fillFileList();
}

void TSysDataMaintenance::restore()
{
    QListWidgetItem *item = FileListBox1->currentItem();
    if (!item) {
        ShowInfo(QStringLiteral("请选择要恢复的数据库文件"));
        return;
    }
    db::Database &db = TDM::connection();
    // a null text would bind as NULL and match nobody
    const QString me = CurrentUser().UserCode.isNull() ? QStringLiteral("") : CurrentUser().UserCode;
    // Counts other users with Landing set, to warn that their connections will be cut.
    const int others = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TSysUser WHERE Landing <> 0 AND UserCode <> ?"),
                                 {me})
                           .toInt();
    QString ask = QStringLiteral("恢复数据将用备份文件覆盖当前的全部数据。");
    if (others > 0)
        ask += QStringLiteral("还有 %1 位用户在线，请先通知他们退出系统，他们的连接将被断开。").arg(others);
    if (!AskYesNo(ask + QStringLiteral("是否继续？")))
        return;
    // The path joins the restore folder with the chosen list entry.
    const QString file = QDir(QDir::fromNativeSeparators(Edit_RestoreFolder->text())).filePath(item->text());
    busy(true);
    try {
        RestoreDatabase(db, file);
    } catch (const db::DbError &e) {
        busy(false);
        ShowInfo(QStringLiteral("数据恢复失败！"), e.text());
        return;
    }
    busy(false);
    // The restored data needs a restart of the program, so the message asks for one.
    ShowInfo(QStringLiteral("数据恢复成功,请重新起动程序！"));
}

} // namespace qorvan
