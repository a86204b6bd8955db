#pragma once
#include <QString>

class QTableView;

namespace qorvan {

// The three export kinds of list windows, by the menu items' tags.
enum class ExportKind { Xls = 1, Txt = 2, Htm = 3 };

// Appends "." + extension unless the name already ends in it (letter case
// ignored).
QString exportFileName(const QString &name, ExportKind kind);
// Writes every row and visible column of the grid: .xls tab-separated
// (UTF-16 with a byte-order mark, which spreadsheet programs read with its
// Chinese intact), .txt quoted and comma-separated (UTF-8 with a mark),
// .htm a table. False when the file could not be written.
bool exportGrid(const QTableView *grid, const QString &path, ExportKind kind);

} // namespace qorvan
