#pragma once
#include <QFileDialog>
#include <QString>

class QApplication;

namespace qorvan {

// File dialogs of this program never open the files they list. Sniffing a
// file's type opens and closes it, and closing any descriptor of a file
// drops all of this process's POSIX locks on it: another client on the same
// SQLite database could then remove the live WAL under this one. The
// dialogs are Qt's own widgets (a platform dialog would sniff out of our
// reach) and name icons and types by the file name only.

// Once at start-up: widget dialogs for the whole application, and every
// file dialog gets the provider below before it lists anything, also one
// made by plain QFileDialog.
void SetUpFileDialogs(QApplication &app);

// Makes a dialog ready: Qt's widgets and the name-only icon provider.
void PrepareFileDialog(QFileDialog *dialog);

// The file dialogs windows call.
QString GetOpenFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString());
QString GetSaveFileName(QWidget *parent, const QString &caption, const QString &dir = QString(),
                        const QString &filter = QString(), QFileDialog::Options options = {});

} // namespace qorvan
