#pragma once
#include "baseform.h"
#include "db/database.h"

#include <QDateTime>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTimer;

namespace qorvan {

// A backup file's name: 20041203_090507_045.bak. Zero-padded, so that names
// sort by time; never the extension of a data file.
QString DefaultBackupName(const QDateTime &at);
// folder + file name with one separator between them.
QString BackupTargetPath(const QString &folder, const QString &fileName);
// The PostgreSQL tool of this name: the newest installed version first
// (those are not always on PATH), then PATH; empty when there is none.
QString FindPgTool(const QString &name);

// Writes the whole database into a new file (an existing one is refused).
// Throws db::DbError with the reason.
void BackupDatabase(db::Database &db, const QString &file);
// Replaces the database with the backup. Administrators only. The file is
// checked before anything is touched; a restore that fails leaves the
// database as it was. PostgreSQL: the other sessions are ended first. The
// connection is opened again whatever the outcome; polling timers rest
// meanwhile. Throws db::DbError with the reason.
void RestoreDatabase(db::Database &db, const QString &file);

// Timers that poll the database (the main window's, the message centre's):
// they stop during a restore and start again after it.
void RegisterPollingTimer(QTimer *timer);

// The backup and restore window.
class TSysDataMaintenance : public TBaseDialogForm {
    Q_OBJECT
public:
    explicit TSysDataMaintenance(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QLineEdit *Edit_Folder, *Edit_BDPath, *Edit_RestoreFolder;
    QLabel *LabelDBPath, *Animate;
    QPushButton *Button_Backup, *Button_Restore;
    QListWidget *FileListBox1;

    void backup();
    void restore();
    void fillFileList();

private:
    void updateTargetPath();
    void busy(bool on);
};

} // namespace qorvan
