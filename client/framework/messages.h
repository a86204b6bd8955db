#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

namespace qorvan {

namespace db {
class DbError;
class DataSetModel;
}

// Every message box of the client goes through one sink, so that tests can
// record the texts and answer the questions without a modal loop.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) = 0;
    // A box with a details part, such as the driver's text of a database
    // error; a sink that keeps no details shows the text alone.
    virtual QMessageBox::StandardButton showDetailed(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                                     const QString &details, QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton defaultButton)
    {
        Q_UNUSED(details);
        return show(icon, caption, text, buttons, defaultButton);
    }
};

// Installs a sink (nullptr: real message boxes); the caller keeps ownership.
void setMessageSink(MessageSink *sink);
MessageSink *messageSink();

// Caption "提示", one OK button; details in the box's details part.
void ShowInfo(const QString &text, const QString &details = QString());
// Caption "提示", OK and Cancel, question icon; 1 for OK, 2 for Cancel.
int AskConfirm(const QString &text);
// Caption "系统信息", Yes and No; true for Yes.
bool AskYesNo(const QString &text);
// Caption "提示", Yes, No and Cancel (the default): the question before
// closing a window with changes not yet stored.
QMessageBox::StandardButton AskYesNoCancel(const QString &text);
// Caption "系统信息", one OK button.
void ShowSystemInfo(const QString &text);
// The fixed prefix of a failed save followed by the database's text.
void ShowError(const QString &prefix, const QString &databaseText);
void ShowError(const QString &prefix, const db::DbError &error);
// The same, the field named by its column title in the grid, as the clerk
// knows it.
void ShowError(const QString &prefix, const db::DbError &error, const db::DataSetModel *grid);

// The application's default error report: runs a command and shows the text
// of any failure it raises; the window keeps its previous state. Returns
// false when the command failed.
bool RunGuarded(const std::function<void()> &command);

} // namespace qorvan
