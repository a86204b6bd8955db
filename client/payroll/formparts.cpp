/*
 * Small builders and checks shared by the payroll windows: a named label, the month box and its
 * validation, the work-class filter box, a quoted equality filter, and a test for grid edits not
 * yet sent. Each function stands alone and keeps no state between calls.
 */
#include "formparts.h"
#include "common.h"
#include "db/dataset.h"
#include "dbgrid.h"
#include "messages.h"
#include "monthsums.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace qorvan::payroll {

QLabel *NamedLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit *MonthEdit(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Edit_YearMonth"));
    box->setMaxLength(6);
    box->setFixedWidth(80);
    return box;
}

QString CheckedMonth(QLineEdit *box, const QString &previous)
{
    const QString month = box->text().trimmed();
    // Both checks must pass: the month text itself, and the period the program accepts.
    if (isValidYearMonth(month) && IsValidPeriod(month))
        return month;
    ShowInfo(QStringLiteral("月份无效！"));
    // The last good month goes back into the box and an empty text is returned, so callers tell a
    // refused month by isEmpty().
    box->setText(previous);
    box->setFocus();
    return {};
}

void FillWorkClassFilter(QComboBox *box)
{
    // Blocked so that refilling fires no index-change handlers.
    const QSignalBlocker block(box);
    FillCodeNameList(box, QStringLiteral("TWorkClass"), QStringLiteral("WorkClassCode"), Where(), QStringLiteral("WorkClassName"));
    const QString all = QStringLiteral("<全部>");
    // "<全部>" carries an empty code, so ChosenCode gives an empty text for it.
    box->insertItem(0, all, QVariant::fromValue(TCodeName{QString(), all}));
    box->setCurrentIndex(0);
}

QString ChosenCode(const QComboBox *box)
{
    return CodeNameAt(box, box->currentIndex()).Code;
}

QString EqualsFilter(const QString &field, QString value)
{
    // Quotes are doubled: O'Brien becomes field = 'O''Brien'.
    return field + QStringLiteral(" = '") + value.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

bool PendingChanges(TDBGrid *grid, db::DataSet *ds)
{
    if (!ds->isOpen())
        return false;
    // The edit still being typed in the grid is committed first, so it counts as a change.
    grid->commitEdit();
    ds->checkBrowseMode();
    return ds->hasChanges();
}

} // namespace qorvan::payroll
