#pragma once
#include "pagesource.h"

#include <QFont>
#include <memory>
#include <vector>

class QTableView;

namespace qorvan {

// Prints a grid as the user sees it: its visible columns in their on-screen
// order, with their titles, and every row of the model (not only those in
// the viewport). The grid is copied when it is attached, so that the pages
// stay the same while a preview is open.
//
// Page layout: the columns fill the page width in proportion to their widths
// on screen; a grid wider than the page is shrunk, font and all; cell text
// wraps and rows grow to hold it; the title line, the column titles and a
// page-number line repeat on every page; margins 1 mm on every side.
class TGridPrinter : public TPageSource {
public:
    TGridPrinter();
    explicit TGridPrinter(const QTableView *grid, const QString &title = {});
    ~TGridPrinter() override;
    TGridPrinter(const TGridPrinter &) = delete;
    TGridPrinter &operator=(const TGridPrinter &) = delete;

    void setGrid(const QTableView *grid);
    QString Title;

    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    QString cellText(int row, int column) const;

    // The print font: "宋体" asked for first, then fonts that hold the same
    // characters, so that Chinese prints wherever the first is missing.
    static QFont printFont();
    // Margins of 1 mm, the document name and, where the printer has no page
    // size of its own, A4.
    void preparePrinter(QPrinter &printer) const override;
    QString title() const override { return Title; }

    int pageCount(const QPageLayout &layout) const override;
    // The rows [first, last) on a page (0-based); empty when it holds none.
    std::pair<int, int> rowsOnPage(const QPageLayout &layout, int page) const;
    void paintPage(QPainter &painter, const QPageLayout &layout, int page) const override;

private:
    struct Column {
        QString caption;
        qreal weight = 0;
    };
    struct Layout;
    const Layout &layoutFor(const QPageLayout &pageLayout) const;

    std::vector<Column> m_columns;
    std::vector<QString> m_cells;              // row-major
    std::vector<quint8> m_align;               // Qt::AlignLeft, AlignHCenter, AlignRight per cell
    int m_rows = 0;
    qreal m_screenWidthInches = 0;             // the grid's columns as wide as shown on screen
    qreal m_basePointSize = 9;
    mutable std::unique_ptr<Layout> m_layout;  // for the last page layout asked about
};

} // namespace qorvan
