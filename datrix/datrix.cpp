#include "datrix.h"
#include "datrixform.h"

#include "db/database.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <algorithm>

namespace {

QWidget *mainWindow(QApplication *app)
{
    for (QWidget *w : app->topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return QApplication::activeWindow();
}

void tell(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("提示"), text);
}

QString NoQueryItemsText(const QString &groupName)
{
    return datrix::Words("此窗口还没有定义查询项目（组名称：%1），无法过滤。\n请在“查询项目定义”中为它增加查询项目。")
        .arg(groupName.isEmpty() ? datrix::Words("无") : groupName);
}

// The condition, or nothing when cancelled, failed or too long for the
// caller's buffer: a cut condition could still be valid and quietly lose
// rows' conditions, so it is never handed out.
QString runWizard(QApplication *app, const QString &connectionName, const QString &groupName, int capacity)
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
        if (form.exec() != QDialog::Accepted)
            return {};
        const QString condition = form.condition();
        if (condition.size() > capacity) {
            tell(parent, datrix::Words("过滤条件太长（%1 个字符，最多 %2 个字符），请减少勾选的条件后重试。")
                             .arg(condition.size())
                             .arg(capacity));
            return {};
        }
        return condition;
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const qorvan::db::DbError *>(&e);
        tell(parent, dbError ? dbError->text() : QString::fromLocal8Bit(e.what()));
        return {};
    }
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
        const QString text = runWizard(app, QString::fromUtf8(connectionName), QString::fromUtf8(groupNameUtf8), capacity);
        std::copy_n(text.utf16(), text.size(), result);
        result[text.size()] = u'\0';
    } catch (...) {
        // nothing may unwind into a C caller
        result[0] = u'\0';
    }
}
