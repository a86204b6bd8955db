/*
 * Freezes the leftmost columns of a QTableView by laying a second table view over them. The
 * overlay shares the grid's model and selection model and hides its own scroll bars and row
 * header. A FrozenOverlay object keeps it in step by recomputing its geometry, column widths and
 * visibility on resize, show, layout and header changes. Vertical scroll positions are mirrored
 * both ways, and row heights are copied from the grid, so the frozen cells stay level with the
 * rows beside them.
 */
#include "frozencolumns.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace qorvan {

namespace {

// Lays the frozen view over the first columns whenever the grid changes size.
class FrozenOverlay : public QObject {
public:
    // Parented to the frozen view, so it lives as long as the overlay does.
    FrozenOverlay(QTableView *grid, QTableView *frozen, int count) : QObject(frozen), m_grid(grid), m_frozen(frozen), m_count(count) {}

    void place()
    {
        int width = 0;
        // The width is the sum of the visible columns among the first count. With count 2 and
        // widths 80 and 120 it is 200, or 120 if column 0 is hidden.
        for (int c = 0; c < m_count && m_grid->model() && c < m_grid->model()->columnCount(); ++c)
            if (!m_grid->isColumnHidden(c))
                width += m_grid->columnWidth(c);
        // Placed just right of the row header and inside the frame, tall enough to cover the
        // header row plus the viewport.
        m_frozen->setGeometry(m_grid->verticalHeader()->width() + m_grid->frameWidth(), m_grid->frameWidth(), width,
                              m_grid->viewport()->height() + m_grid->horizontalHeader()->height());
        const int columns = m_grid->model() ? m_grid->model()->columnCount() : 0;
        for (int c = 0; c < columns; ++c) {
            // Columns from count on, and any column hidden in the grid, are hidden in the overlay.
            m_frozen->setColumnHidden(c, c >= m_count || m_grid->isColumnHidden(c));
            if (c < m_count)
                m_frozen->setColumnWidth(c, m_grid->columnWidth(c));
        }
        m_frozen->horizontalHeader()->setFixedHeight(m_grid->horizontalHeader()->height());
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show || e->type() == QEvent::LayoutRequest)
            place();
        return QObject::eventFilter(o, e);
    }

private:
    QTableView *m_grid, *m_frozen;
    int m_count;
};

} // namespace

QTableView *FreezeColumns(QTableView *view, int count)
{
    auto *frozen = new QTableView(view);
    frozen->setObjectName(view->objectName() + QStringLiteral("_Frozen"));
    frozen->setModel(view->model());
    // The shared selection model makes a selection in either view show in both.
    frozen->setSelectionModel(view->selectionModel());
    // No focus, so keyboard input stays with the grid.
    frozen->setFocusPolicy(Qt::NoFocus);
    frozen->verticalHeader()->hide();
    frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen->setVerticalScrollMode(view->verticalScrollMode());
    frozen->setSelectionBehavior(view->selectionBehavior());
    frozen->setEditTriggers(view->editTriggers());
    frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    frozen->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
    // The grid's viewport goes under the overlay, which then draws on top of the first columns.
    view->viewport()->stackUnder(frozen);

    auto *overlay = new FrozenOverlay(view, frozen, count);
    view->installEventFilter(overlay);
    view->horizontalHeader()->installEventFilter(overlay);
    QObject::connect(view->horizontalHeader(), &QHeaderView::sectionResized, overlay, [overlay] { overlay->place(); });
    QObject::connect(view->horizontalHeader(), &QHeaderView::geometriesChanged, overlay, [overlay] { overlay->place(); });
    // Row heights are copied one way only, from the grid's row header to the overlay.
    QObject::connect(view->verticalHeader(), &QHeaderView::sectionResized, frozen,
                     [frozen](int row, int, int size) { frozen->setRowHeight(row, size); });
    // Each scroll bar drives the other. setValue emits nothing when the value is unchanged, and
    // that ends the back-and-forth.
    QObject::connect(frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, view->verticalScrollBar(), &QAbstractSlider::setValue);
    QObject::connect(view->verticalScrollBar(), &QAbstractSlider::valueChanged, frozen->verticalScrollBar(), &QAbstractSlider::setValue);
    // A model reset can change the column count, so placement is redone.
    QObject::connect(view->model(), &QAbstractItemModel::modelReset, overlay, [overlay] { overlay->place(); });
    overlay->place();
    frozen->show();
    return frozen;
}

} // namespace qorvan
