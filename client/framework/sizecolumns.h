#pragma once
#include "db/database.h"
#include "db/datasetmodel.h"

#include <QStringList>

namespace qorvan {
class TDBGrid;
}

namespace qorvan {

// A style's size run: 24 positions, each a size text or empty.
constexpr int kSizeCount = 24;
QString sizeField(int position);   // "Size1" … "Size24"

// The style's sizes by position (index 0 is Size1), trimmed; all empty when
// the style has no size run.
QStringList readSizeRun(db::Database &db, const QString &styleCode);

// The size-column rule of every colour-by-size grid: the column bound to
// SizeN is shown and titled with the size at position N, or hidden and
// titled "SizeN" when that position is empty.
void applySizeColumns(TDBGrid *grid, const QStringList &run);
// Reads the style's run and applies it; returns the run.
QStringList applySizeColumns(TDBGrid *grid, db::Database &db, const QString &styleCode);

// Grid columns Size1 … Size24, titled by their field until a size run is applied.
QList<db::ColumnDef> SizeColumnDefs(int width = 48);

// The SizeN fields that carry a size: the ones a row total adds up.
QStringList shownSizeFields(const QStringList &run);

// PStyleSize(style code): one row per size of the style, in position order,
// with SizeCode (the position's field name, at most 6 characters) and
// SizeName (the size text).
void registerStyleSizeProcedure();

} // namespace qorvan
