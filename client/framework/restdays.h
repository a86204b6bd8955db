#pragma once
// The factory's weekly rest days, a company parameter: TSysParam type "PR",
// name "RestDays", the ISO weekdays as digits ("67" = Saturday and Sunday).
// Work on a rest day counts as rest-day work unless the day is a holiday.
#include "db/database.h"

#include <QSet>

namespace qorvan {

// Saturday and Sunday: what a database without the parameter gets.
QSet<int> DefaultRestDays();
// "67", "7", "" (no rest day); separators allowed. Throws DbError for any
// other character, so that a mistyped value never shifts a day silently.
QSet<int> ParseRestDays(const QString &text);
QString RestDaysText(const QSet<int> &days);   // the digits in order

QSet<int> ReadRestDays(db::Database &db);
void WriteRestDays(db::Database &db, const QSet<int> &days);

} // namespace qorvan
