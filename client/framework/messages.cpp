/*
 * Routes every message box through one replaceable sink and wraps the common questions and notices
 * in fixed captions and button sets. The caption and text of each box are localised, while the
 * details part is passed on unchanged. When no sink is installed, a BoxSink shows real modal boxes
 * parented to the active window. RunGuarded converts exceptions thrown by a command into one of
 * these notices, and ShowError adds a prefix and, given a grid, swaps a database field name for
 * its column title.
 */
#include "messages.h"

#include "common.h"
#include "db/datasetmodel.h"
#include "db/error.h"
#include "screentexts.h"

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
        // The value from exec is cast straight to a standard button, since the box holds only
        // standard buttons.
        return QMessageBox::StandardButton(box.exec());
    }
    QMessageBox::StandardButton showDetailed(QMessageBox::Icon icon, const QString &caption, const QString &text,
                                             const QString &details, QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) override
    {
        QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
        box.setDefaultButton(defaultButton);
        box.setDetailedText(details);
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
    // The fallback sink is created on first use, so an installed sink fully replaces it until
    // nullptr is set again.
    static BoxSink boxes;
    return g_sink ? g_sink : &boxes;
}

namespace {

// Boxes speak the screen language: traditional characters for language "2".
QString local(const QString &text)
{
    return LocalizeText(text, ScreenLanguage());
}

QMessageBox::StandardButton box(QMessageBox::Icon icon, const char *caption, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString &details = QString())
{
    const QString c = local(QString::fromUtf8(caption));
    // A details text that is empty or identical to the main text would add nothing, so a plain box
    // is shown instead.
    if (details.isEmpty() || details == text)
        return messageSink()->show(icon, c, local(text), buttons, defaultButton);
    return messageSink()->showDetailed(icon, c, local(text), details, buttons, defaultButton);
}

} // namespace

void ShowInfo(const QString &text, const QString &details)
{
    box(QMessageBox::Information, "提示", text, QMessageBox::Ok, QMessageBox::Ok, details);
}

int AskConfirm(const QString &text)
{
    const auto b = box(QMessageBox::Question, "提示", text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    // Any answer other than OK, including closing the box, counts as 2.
    return b == QMessageBox::Ok ? 1 : 2;
}

bool AskYesNo(const QString &text)
{
    // No is the default, so pressing Enter without choosing answers false.
    return box(QMessageBox::Question, "系统信息", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

QMessageBox::StandardButton AskYesNoCancel(const QString &text)
{
    return box(QMessageBox::Question, "提示", text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
               QMessageBox::Cancel);
}

void ShowSystemInfo(const QString &text)
{
    box(QMessageBox::Information, "系统信息", text, QMessageBox::Ok, QMessageBox::Ok);
}

bool RunGuarded(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const db::DbError &e) {
        ShowInfo(e.text(), e.details());
    } catch (const std::exception &e) {
        ShowInfo(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        // nothing may leave a slot: Qt cannot carry an exception through its event loop
        ShowInfo(QStringLiteral("发生了未知的错误，操作没有完成。"));
    }
    return false;
}

void ShowError(const QString &prefix, const QString &databaseText)
{
    ShowInfo(prefix + databaseText);
}

void ShowError(const QString &prefix, const db::DbError &error)
{
    ShowInfo(prefix + error.text(), error.details());
}

void ShowError(const QString &prefix, const db::DbError &error, const db::DataSetModel *grid)
{
    QString text = error.text();
    // Only a field name enclosed in the curly quotes is replaced. The first column matching the
    // field, ignoring case, decides the title, and an empty title leaves the text unchanged.
    if (grid && !error.field().isEmpty()) {
        for (int i = 0; i < grid->columns().size(); ++i) {
            if (grid->columns()[i].field.compare(error.field(), Qt::CaseInsensitive) != 0)
                continue;
            const QString title = grid->headerData(i, Qt::Horizontal).toString();
            if (!title.isEmpty())
                text.replace(QStringLiteral("“") + error.field() + QStringLiteral("”"),
                             QStringLiteral("“") + title + QStringLiteral("”"));
            break;
        }
    }
    ShowInfo(prefix + text, error.details());
}

} // namespace qorvan
