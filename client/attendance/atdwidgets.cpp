/*
 * Creates named toolbar actions, builds one-code filter strings, and sends or drops a grid's
 * pending changes.
 */
#include "atdwidgets.h"
#include "db/dataset.h"
#include "messages.h"
#include "rights.h"

#include <QAction>
#include <QToolBar>

namespace qorvan::attendance {

QAction *ToolAction(QToolBar *bar, QObject *owner, const char *name, const QString &text)
{
    // The action's Qt parent is owner, not the bar, so it lives and is deleted with owner.
    auto *a = new QAction(text, owner);
    a->setObjectName(QLatin1String(name));
    bar->addAction(a);
    return a;
}

QString CodeFilter(const QString &field, const QString &code)
{
    // The code is quoted and its quotes doubled: field EmployeeCode with code O'Neil gives
    // EmployeeCode='O''Neil'.
    return field + QStringLiteral("='") + QString(code).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

bool SaveRows(const QWidget *form, db::DataSet &rows, const db::DataSetModel *grid)
{
    RequireRight(form, Right::Alter, QStringLiteral("保存"));
    if (!rows.isOpen())
        return false;
    rows.checkBrowseMode();
    try {
        rows.applyUpdates();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("保存失败！\r错误提示是："), e, grid);
        return false;
    }
    return true;
}

void CancelRows(db::DataSet &rows)
{
    if (!rows.isOpen())
        return;
    // An open insert or edit is cancelled first, then cancelUpdates drops the changes already
    // posted locally but not yet sent.
    if (rows.state() != db::DataSet::State::Browse)
        rows.cancel();
    rows.cancelUpdates();
}

} // namespace qorvan::attendance
