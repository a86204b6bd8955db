#pragma once
// Controls the payroll windows share: the month box, the work-class filter.
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qorvan {
class TDBGrid;
namespace db {
class DataSet;
} // namespace db
} // namespace qorvan

namespace qorvan::payroll {

// A label under its own name, so that its screen text is kept.
QLabel *NamedLabel(const char *name, const QString &text, QWidget *parent);
// A six-character month box named Edit_YearMonth.
QLineEdit *MonthEdit(QWidget *parent);
// The box's month when valid; else tells "月份无效！", puts previous back,
// focuses the box and gives an empty text.
QString CheckedMonth(QLineEdit *box, const QString &previous);
// "<全部>" and the work classes by name.
void FillWorkClassFilter(QComboBox *box);
QString ChosenCode(const QComboBox *box);
// A client filter "field = 'value'" with quotes doubled, for our filter parser.
QString EqualsFilter(const QString &field, QString value);
// Ends a pending edit of the grid; true when its data set has changes to send.
bool PendingChanges(TDBGrid *grid, db::DataSet *ds);

} // namespace qorvan::payroll
