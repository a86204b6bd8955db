/*
 * Routes file dialogs through Qt's widget-based QFileDialog with one shared icon provider that
 * derives icons and type names from QFileInfo alone. SetUpFileDialogs sets the application-wide
 * no-native-dialog attribute and installs an application event filter. That filter prepares any
 * QFileDialog lacking the provider on Polish or Show. GetOpenFileName and GetSaveFileName build
 * and prepare their own dialog through runDialog.
 */
#include "filedialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace qorvan {

namespace {

// Icons and type names from the file name alone: stat, never open.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    // Always uses the default folder icon, never a per-folder custom one.
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override
    {
        // Roots get the drive icon, directories the folder icon, and everything else the generic
        // file icon.
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override
    {
        if (info.isDir())
            return QStringLiteral("文件夹");
        const QString suffix = info.suffix();
        // The type name comes from the suffix. For example, a.jpg gives JPG followed by the file
        // label, and a name with no suffix gets the plain file label.
        return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
    }
};

NameOnlyIconProvider &provider()
{
    // One provider serves all dialogs; the guard compares a dialog's provider against this
    // address.
    static NameOnlyIconProvider p;
    return p;
}

// Catches dialogs made elsewhere before they are first shown; the listing's
// icons and types are worked out in the event loop, after that.
class FileDialogGuard : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polish arrives before the first show, and Show catches any dialog missed. The address
        // check stops a dialog from being prepared twice. Returning false lets every event
        // through.
        if (event->type() == QEvent::Polish || event->type() == QEvent::Show)
            if (auto *d = qobject_cast<QFileDialog *>(watched))
                if (d->iconProvider() != &provider())
                    PrepareFileDialog(d);
        return false;
    }
};

} // namespace

void PrepareFileDialog(QFileDialog *dialog)
{
    dialog->setOption(QFileDialog::DontUseNativeDialog, true);
    dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons, true);
    dialog->setIconProvider(&provider());
}

void SetUpFileDialogs(QApplication &app)
{
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    // The static QPointer ensures repeat calls install only one filter; it resets if the guard,
    // owned by app, is destroyed.
    static QPointer<FileDialogGuard> guard;
    if (!guard) {
        guard = new FileDialogGuard(&app);
        app.installEventFilter(guard);
    }
}

namespace {

QString runDialog(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                  QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode, QFileDialog::Options options)
{
    QFileDialog d(parent, caption, QString(), filter);
    PrepareFileDialog(&d);
    // as the static dialogs: a folder opens it, a file name is proposed in its folder
    const QFileInfo start(dir);
    if (start.isDir()) {
        d.setDirectory(dir);
    } else if (!dir.isEmpty()) {
        // For a file path, the dialog opens the file's folder if that folder exists, and proposes
        // the file name either way.
        if (start.absoluteDir().exists())
            d.setDirectory(start.absolutePath());
        d.selectFile(start.fileName());
    }
    // Caller options are added to the ones PrepareFileDialog set, not substituted for them.
    d.setOptions(d.options() | options);
    d.setAcceptMode(mode);
    d.setFileMode(fileMode);
    // Cancel, or accepting with no selection, returns an empty string.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().constFirst();
}

} // namespace

QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    return runDialog(parent, caption, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile, {});
}

QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter,
                        QFileDialog::Options options)
{
    return runDialog(parent, caption, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile, options);
}

} // namespace qorvan
