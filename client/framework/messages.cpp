#include "messages.h"

#include "db/error.h"

#include <QApplication>

namespace qorvan {

namespace {

class BoxSink : public MessageSink {
public:
    QMessageBox::StandardButton show(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
        return QMessageBox::StandardButton(box.exec());
    }
};

MessageSink *g_sink = nullptr;

} // namespace

void setMessageSink(MessageSink *sink)
{
    g_sink = sink;
}

MessageSink *messageSink()
{
    static BoxSink boxes;
    return g_sink ? g_sink : &boxes;
}

void ShowInfo(const QString &text)
{
    messageSink()->show(QMessageBox::Information, QStringLiteral("提示"), text, QMessageBox::Ok, QMessageBox::Ok);
}

int AskConfirm(const QString &text)
{
    const auto b = messageSink()->show(QMessageBox::Question, QStringLiteral("提示"), text,
                                       QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    return b == QMessageBox::Ok ? 1 : 2;
}

bool AskYesNo(const QString &text)
{
    return messageSink()->show(QMessageBox::Question, QStringLiteral("系统信息"), text,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

void ShowSystemInfo(const QString &text)
{
    messageSink()->show(QMessageBox::Information, QStringLiteral("系统信息"), text, QMessageBox::Ok, QMessageBox::Ok);
}

bool RunGuarded(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const db::DbError &e) {
        ShowInfo(e.text());
    } catch (const std::exception &e) {
        ShowInfo(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void ShowError(const QString &prefix, const QString &databaseText)
{
    ShowInfo(prefix + databaseText);
}

} // namespace qorvan
