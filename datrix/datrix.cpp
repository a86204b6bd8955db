#include "datrix.h"
#include "datrixform.h"

#include "db/database.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <algorithm>

namespace {

// The longest condition a caller ever receives, whatever its buffer.
constexpr int MaxResult = 255;

QWidget *mainWindow(QApplication *app)
{
    for (QWidget *w : app->topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

QString NoQueryItemsText(const QString &groupName)
{
    return datrix::Words("此窗口还没有定义查询项目（组名称：%1），无法过滤。\n请在“查询项目定义”中为它增加查询项目。")
        .arg(groupName.isEmpty() ? datrix::Words("无") : groupName);
}

QString runWizard(QApplication *app, const QString &connectionName, const QString &groupName)
{
    QWidget *parent = mainWindow(app);
    try {
        const std::unique_ptr<qorvan::db::Database> db = qorvan::db::Database::borrow(connectionName);
        // on the stack: each call starts afresh and leaves no window behind
        datrix::TDatrixForm form(parent);
        form.buildRows(*db, groupName);
        if (form.rows().empty()) {
            // an empty wizard would leave the clerk guessing
            QMessageBox::information(parent, QStringLiteral("提示"), NoQueryItemsText(groupName));
            return {};
        }
        return form.exec() == QDialog::Accepted ? form.condition() : QString();
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const qorvan::db::DbError *>(&e);
        QMessageBox::warning(parent, QStringLiteral("提示"),
                             dbError ? dbError->text() : QString::fromLocal8Bit(e.what()));
        return {};
    }
}

// At most capacity units, the cut moved back so that no surrogate pair is split.
void writeResult(const QString &text, char16_t *result, int capacity)
{
    qsizetype n = std::min<qsizetype>(text.size(), std::min(capacity, MaxResult));
    if (n > 0 && n < text.size() && text[n - 1].isHighSurrogate())
        --n;
    std::copy_n(text.utf16(), n, result);
    result[n] = u'\0';
}

} // namespace

extern "C" void LoadDatrix(QApplication *app, const char *connectionName, const char *groupNameUtf8,
                           char16_t *result, int capacity)
{
    if (!result || capacity < 0)
        return;
    result[0] = u'\0';
    // widgets need the caller's application; the process has exactly one
    if (!app || app != QCoreApplication::instance())
        return;
    try {
        writeResult(runWizard(app, QString::fromUtf8(connectionName), QString::fromUtf8(groupNameUtf8)), result,
                    capacity);
    } catch (...) {
        // nothing may unwind into a C caller
        result[0] = u'\0';
    }
}
