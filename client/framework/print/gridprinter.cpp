/*
 * Turns a QTableView into printable pages. setGrid copies the visible columns (in on-screen order,
 * with captions and on-screen widths) and the formatted text and alignment of every non-hidden
 * top-level row into flat row-major vectors, so later changes to the grid do not move the pages.
 * layoutFor then works out fonts, column positions, row heights and page breaks for one page
 * layout and caches them. pageCount, rowsOnPage and paintPage all read that cache. Layout is
 * measured in kDotsPerInch units and the painter is scaled to the device, so every output breaks
 * pages at the same rows.
 */
#include "gridprinter.h"
#include "printtext.h"
#include "common.h"
#include "screentexts.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace qorvan {

using namespace printtext;

namespace {

// Used for all four margins by preparePrinter; layoutFor sees it only through the page layout's
// paint rectangle.
constexpr qreal kMarginMm = 1.0;

// Reduces a TextAlignmentRole value to one horizontal flag. Right wins over centre, so
// AlignRight|AlignHCenter prints right-aligned, and a missing value or justify falls back to left.
Qt::Alignment horizontal(const QVariant &alignment)
{
    if (!alignment.isValid())
        return Qt::AlignLeft;
    const auto a = Qt::Alignment(alignment.toInt());
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

// Builds a cell's printed text from its display value, with a mark in front when the cell is
// checked or partly checked. For example, a checked cell showing "Yes" prints "√ Yes", a partly
// checked cell with no text prints "□", and an unchecked cell prints only its text.
QString cellDisplay(const QTableView *grid, const QModelIndex &idx)
{
    const QVariant v = idx.data(Qt::DisplayRole);
    QString s;
    if (v.isValid()) {
        // the grid's own delegate formats numbers and dates as on screen
        if (auto *d = qobject_cast<QStyledItemDelegate *>(grid->itemDelegateForIndex(idx)))
            s = d->displayText(v, grid->locale());
        else
            s = v.toString();
    }
    const QVariant check = idx.data(Qt::CheckStateRole);
    if (check.isValid() && check.toInt() != Qt::Unchecked) {
        const QString mark = check.toInt() == Qt::Checked ? QStringLiteral("√") : QStringLiteral("□");
        s = s.isEmpty() ? mark : mark + QLatin1Char(' ') + s;
    }
    return s;
}

} // namespace

// Everything worked out for one page layout, in kDotsPerInch units. left and colWidth are indexed
// like m_columns and rowHeight like the copied rows. pageStart always holds the entry 0, so an
// empty grid still has one page.
struct TGridPrinter::Layout {
    QPageLayout pageLayout;
    QString title;
    qreal width = 0, height = 0;    // printable area
    QFont cellFont, headerFont, titleFont, footerFont;
    std::vector<qreal> left, colWidth;
    qreal padX = 0, padY = 0, pen = 0;
    qreal titleHeight = 0, headerHeight = 0, footerHeight = 0, bodyHeight = 0;
    std::vector<qreal> rowHeight;
    std::vector<int> pageStart;     // first row of each page
};

TGridPrinter::TGridPrinter() = default;

TGridPrinter::TGridPrinter(const QTableView *grid, const QString &title) : Title(title)
{
    setGrid(grid);
}

TGridPrinter::~TGridPrinter() = default;

// Asks for an ordered list of families, so a machine missing the first still finds one with CJK
// glyphs; the serif hint covers machines that have none of them.
QFont TGridPrinter::printFont()
{
    QFont f(QStringLiteral("宋体"));
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("NSimSun"),
                   QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")});
    f.setStyleHint(QFont::Serif);
    // unhinted metrics are the same at every resolution
    f.setHintingPreference(QFont::PreferNoHinting);
    // shaped Latin runs get glyphs of no character: codes lost their digits in the PDF text
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// Clears every copied vector and the cached layout first, so a null grid or a grid with no model
// leaves a printer with no columns and no rows.
void TGridPrinter::setGrid(const QTableView *grid)
{
    m_columns.clear();
    m_cells.clear();
    m_align.clear();
    m_rows = 0;
    m_screenWidthInches = 0;
    m_layout.reset();
    if (!grid || !grid->model())
        return;
    const QAbstractItemModel *model = grid->model();
    const QModelIndex root = grid->rootIndex();
    const QHeaderView *header = grid->horizontalHeader();

    std::vector<int> shown;
    qreal screenWidth = 0;
    // Walking visual positions and mapping each to its logical column keeps the on-screen order
    // after columns are dragged. Hidden and zero-width columns are skipped, and each on-screen
    // width becomes that column's weight.
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (c < 0 || grid->isColumnHidden(c) || grid->columnWidth(c) <= 0)
            continue;
        shown.push_back(c);
        const qreal w = grid->columnWidth(c);
        m_columns.push_back({model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), w});
        screenWidth += w;
    }
    // Total shown width in inches; for example, 960 pixels at 96 dpi gives 10. The max guards
    // against a zero dpi, and the value is kept even when no column is shown.
    m_screenWidthInches = screenWidth / std::max(1, grid->logicalDpiX());
    const QFont &gf = grid->font();
    // A font given in pixels is converted to points through the vertical dpi, so 12 px at 96 dpi
    // gives 9 pt. When neither size is set, the earlier value stays (9 by default).
    if (gf.pointSizeF() > 0)
        m_basePointSize = gf.pointSizeF();
    else if (gf.pixelSize() > 0)
        m_basePointSize = gf.pixelSize() * 72.0 / std::max(1, grid->logicalDpiY());
    if (shown.empty())
        return;   // nothing to show of any row

    // Only the root's direct children are copied and rows the grid hides are skipped, so m_rows
    // counts copied rows, not model rows.
    const int modelRows = model->rowCount(root);
    m_cells.reserve(size_t(modelRows) * shown.size());
    m_align.reserve(m_cells.capacity());
    for (int r = 0; r < modelRows; ++r) {
        if (grid->isRowHidden(r))
            continue;
        for (int c : shown) {
            const QModelIndex idx = model->index(r, c, root);
            QString text = cellDisplay(grid, idx);
            Qt::Alignment a = horizontal(idx.data(Qt::TextAlignmentRole));
            // A cell that has a check box but no display text is centred, whatever its alignment
            // role says.
            if (idx.data(Qt::CheckStateRole).isValid() && !idx.data(Qt::DisplayRole).isValid())
                a = Qt::AlignHCenter;
            m_cells.push_back(layoutText(std::move(text)));
            m_align.push_back(quint8(a));
        }
        ++m_rows;
    }
}

// Indexes the row-major copy as row * columnCount + column. Out-of-range indexes give an empty
// string, and line separators in the copy come back as '\n'.
QString TGridPrinter::cellText(int row, int column) const
{
    if (row < 0 || row >= m_rows || column < 0 || column >= columnCount())
        return {};
    QString s = m_cells[size_t(row) * m_columns.size() + size_t(column)];
    s.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return s;
}

void TGridPrinter::preparePrinter(QPrinter &printer) const
{
    // A4 is set only for PDF output; a real printer keeps its own paper.
    printer.setDocName(Title.isEmpty() ? QStringLiteral("Qorvan") : Title);
    printer.setCreator(QStringLiteral("Qorvan"));
    if (printer.outputFormat() == QPrinter::PdfFormat)
        printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
}

// Rebuilds only when the page layout or Title has changed since the last call. Because Title is a
// public field, setting it later still takes effect on the next call; setGrid also drops the
// cache.
const TGridPrinter::Layout &TGridPrinter::layoutFor(const QPageLayout &pageLayout) const
{
    if (m_layout && m_layout->pageLayout == pageLayout && m_layout->title == Title)
        return *m_layout;
    auto L = std::make_unique<Layout>();
    L->pageLayout = pageLayout;
    L->title = Title;
    const QRectF paint = pageLayout.paintRect(QPageLayout::Point);
    // Converts the printable area from points to layout dots; for example, a 540 pt wide paint
    // rectangle is 7.5 inches, or 7.5 * kDotsPerInch dots.
    L->width = paint.width() * kDotsPerInch / 72;
    L->height = paint.height() * kDotsPerInch / 72;

    // fit to the page width: shrink a wide grid, never enlarge a narrow one
    qreal scale = 1;
    // Example: a grid 10 inches wide on screen and a 7.9 inch printable width give scale 0.79, so
    // a 9 pt base font prints at about 7.1 pt. A 5 inch grid keeps scale 1.
    if (m_screenWidthInches > 0)
        scale = std::min<qreal>(1, (L->width / kDotsPerInch) / m_screenWidthInches);
    const qreal pt = m_basePointSize * scale;
    L->cellFont = sizedFont(pt, false);
    L->headerFont = sizedFont(pt, true);
    // single lines that do not depend on the columns keep their size
    L->titleFont = sizedFont(m_basePointSize + 3, true);
    L->footerFont = sizedFont(m_basePointSize - 1, false);
    L->padX = 0.5 * kDotsPerMm;
    L->padY = 0.3 * kDotsPerMm;
    L->pen = 0.15 * kDotsPerMm;

    qreal total = 0;
    for (const Column &c : m_columns)
        total += c.weight;
    qreal x = 0;
    for (const Column &c : m_columns) {
        // Columns share the full width in proportion to their screen widths, so weights 100 and
        // 300 get a quarter and three quarters. With a total weight of zero they split the width
        // equally.
        const qreal w = total > 0 ? L->width * c.weight / total : L->width / qreal(m_columns.size());
        L->left.push_back(x);
        L->colWidth.push_back(w);
        x += w;
    }

    const qreal gap = 1.0 * kDotsPerMm;
    L->titleHeight = Title.isEmpty() ? 0 : QFontMetricsF(L->titleFont).height() + gap;
    L->footerHeight = QFontMetricsF(L->footerFont).height() + gap / 2;
    const qreal lineHeight = QFontMetricsF(L->cellFont).height() + 2 * L->padY;
    if (!m_columns.empty()) {
        L->headerHeight = QFontMetricsF(L->headerFont).height();
        for (size_t c = 0; c < m_columns.size(); ++c)
            L->headerHeight = std::max(L->headerHeight, textHeight(layoutText(m_columns[c].caption), L->headerFont,
                                                                   L->colWidth[c] - 2 * L->padX));
        L->headerHeight += 2 * L->padY;
    }
    // The body keeps room for at least one line even when the title, header and footer fill the
    // page, so page breaking always has a positive height.
    L->bodyHeight = std::max(lineHeight, L->height - L->titleHeight - L->headerHeight - L->footerHeight);

    // rows stretched to their tallest cell, but never taller than a page
    const size_t cols = m_columns.size();
    L->rowHeight.resize(size_t(m_rows));
    for (int r = 0; r < m_rows; ++r) {
        qreal h = 0;
        for (size_t c = 0; c < cols; ++c)
            h = std::max(h, textHeight(m_cells[size_t(r) * cols + c], L->cellFont, L->colWidth[c] - 2 * L->padX));
        // Each row is as tall as its tallest wrapped cell plus padding, at least one line and at
        // most bodyHeight, so no single row needs more than one page.
        L->rowHeight[size_t(r)] = std::min(std::max(h + 2 * L->padY, lineHeight), L->bodyHeight);
    }
    L->pageStart.push_back(0);
    qreal y = 0;
    // Greedy page breaking: with bodyHeight 100 and rows of 40, 40 and 40, pageStart becomes {0,
    // 2}. The r != pageStart.back() test keeps at least one row on every page.
    for (int r = 0; r < m_rows; ++r) {
        const qreal h = L->rowHeight[size_t(r)];
        if (y + h > L->bodyHeight && r != L->pageStart.back()) {
            L->pageStart.push_back(r);
            y = 0;
        }
        y += h;
    }
    m_layout = std::move(L);
    return *m_layout;
}

int TGridPrinter::pageCount(const QPageLayout &layout) const
{
    // One page per pageStart entry, so a grid with no rows still prints one page with its title,
    // header and footer.
    return int(layoutFor(layout).pageStart.size());
}

std::pair<int, int> TGridPrinter::rowsOnPage(const QPageLayout &layout, int page) const
{
    const Layout &L = layoutFor(layout);
    if (page < 0 || page >= int(L.pageStart.size()))
        return {0, 0};
    const int first = L.pageStart[size_t(page)];
    // The last page runs to m_rows; with no rows, page 0 gives {0, 0}.
    const int last = page + 1 < int(L.pageStart.size()) ? L.pageStart[size_t(page) + 1] : m_rows;
    return {first, last};
}

void TGridPrinter::paintPage(QPainter &p, const QPageLayout &layout, int page) const
{
    const Layout &L = layoutFor(layout);
    const int pages = int(L.pageStart.size());
    if (page < 0 || page >= pages || !p.device())
        return;
    const auto [first, last] = rowsOnPage(layout, page);
    p.save();
    // Scaling from kDotsPerInch units to the device's dpi makes the same layout fill a screen
    // preview, a printer page or an image alike.
    p.scale(p.device()->logicalDpiX() / kDotsPerInch, p.device()->logicalDpiY() / kDotsPerInch);
    p.setPen(QPen(Qt::black, L.pen));
    p.setBrush(Qt::NoBrush);

    if (!Title.isEmpty()) {
        p.setFont(L.titleFont);
        // The title is cut to one line of the page width with an ellipsis, because titleHeight
        // holds only one line.
        const QString t = QFontMetricsF(L.titleFont).elidedText(Title, Qt::ElideRight, L.width);
        p.drawText(QRectF(0, 0, L.width, L.titleHeight), int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine), t);
    }

    if (!m_columns.empty()) {
        const size_t cols = m_columns.size();
        const qreal top = L.titleHeight;
        qreal y = top + L.headerHeight;
        // The grey band is filled first, so the captions and rules are drawn over it.
        p.fillRect(QRectF(0, top, L.width, L.headerHeight), QColor(230, 230, 230));
        for (size_t c = 0; c < cols; ++c)
            drawCellText(p, L.headerFont, QRectF(L.left[c], top, L.colWidth[c], L.headerHeight), L.padX, L.padY,
                         layoutText(m_columns[c].caption), Qt::AlignHCenter);
        // Y positions of the horizontal rules: the header top, the header bottom, then the bottom
        // of each row on this page.
        std::vector<qreal> lines{top, y};
        for (int r = first; r < last; ++r) {
            const qreal h = L.rowHeight[size_t(r)];
            for (size_t c = 0; c < cols; ++c) {
                const size_t i = size_t(r) * cols + c;
                drawCellText(p, L.cellFont, QRectF(L.left[c], y, L.colWidth[c], h), L.padX, L.padY, m_cells[i],
                             Qt::Alignment(m_align[i]));
            }
            y += h;
            lines.push_back(y);
        }
        for (qreal ly : lines)
            p.drawLine(QLineF(0, ly, L.width, ly));
        // Draws cols + 1 vertical rules, one at each column's left edge and one at the full width,
        // from the header top down to the last row drawn.
        for (size_t c = 0; c <= cols; ++c) {
            const qreal lx = c < cols ? L.left[c] : L.width;
            p.drawLine(QLineF(lx, top, lx, y));
        }
    }

    p.setFont(L.footerFont);
    // The footer sits at the bottom of the printable area and shows the 1-based page number out of
    // the page total.
    p.drawText(QRectF(0, L.height - L.footerHeight, L.width, L.footerHeight),
               int(Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine), PageNumberText(page + 1, pages));
    p.restore();
}

} // namespace qorvan
