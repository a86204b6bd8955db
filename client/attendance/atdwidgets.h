#pragma once
// Small pieces the punch and attendance windows share.
#include <QString>

class QAction;
class QObject;
class QToolBar;
class QWidget;

namespace qorvan::db {
class DataSet;
class DataSetModel;
} // namespace qorvan::db

namespace qorvan::attendance {

QAction *ToolAction(QToolBar *bar, QObject *owner, const char *name, const QString &text);
// A client filter naming one code; quotes in the code doubled for the parser.
QString CodeFilter(const QString &field, const QString &code);
// 保存 of a grid's rows: the right to alter, then every change in one
// transaction; a failure is shown with the field as the grid titles it.
bool SaveRows(const QWidget *form, db::DataSet &rows, const db::DataSetModel *grid);
// 取消: a pending edit and every unsent change dropped.
void CancelRows(db::DataSet &rows);

} // namespace qorvan::attendance
