#pragma once
class QTableView;

namespace qorvan {

// Keeps the first count columns of view in place while the others scroll
// sideways: a second view over the same model and selection lies on top of
// them. Returns that view (owned by view).
QTableView *FreezeColumns(QTableView *view, int count);

} // namespace qorvan
