/*
 * Turns a Report (title, header fields, columns, sections of rows, footer fields) into pages for
 * the shared preview and PDF functions. layoutFor computes once per page layout every size in dots
 * of 1/1200 inch, the column widths, each line's height and the page breaks, and keeps the result
 * in m_layout. pageCount, sectionOfPage and paintPage all go through it, so a page number means
 * the same rows in each of them. paintPage scales the painter from dots to the device and draws
 * title, header fields, table, sums rows and footer. Sums are kept as fixed-point integers, so a
 * total matches the printed lines.
 */
#include "reportprinter.h"
#include "db/dataset.h"
#include "preview.h"
#include "printtext.h"

#include <QAbstractItemModel>
#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qorvan {

using namespace printtext;

namespace {

// Used when the report has no sections, so such a report still gets one page with its title,
// header and footer.
const ReportSection kNoLines;

// Fixed-point sums, so that a total is exactly the sum of the printed lines.
qint64 scaled(const QVariant &v, int decimals, bool *ok)
{
    *ok = false;
    // Null, invalid and non-numeric values count as zero and leave *ok false.
    if (!v.isValid() || v.isNull())
        return 0;
    const double d = v.toDouble(ok);
    // llround rounds halves away from zero: with 0 decimals, 2.5 becomes 3.
    return *ok ? std::llround(d * std::pow(10.0, decimals)) : 0;
}

QString scaledText(qint64 sum, int decimals)
{
    // Example: a sum of 1235 with 2 decimals prints as 12.35.
    return QString::number(double(sum) / std::pow(10.0, decimals), 'f', decimals);
}

QString fieldText(const ReportField &f)
{
    return f.label.isEmpty() ? f.value : f.label + QStringLiteral("：") + f.value;
}

int fieldLines(const QList<ReportField> &fields, int columns)
{
    const int per = std::max(1, columns);
    // Ceiling division: 5 fields in 2 columns take 3 lines; a column count below 1 counts as 1.
    return int((fields.size() + per - 1) / per);
}

Qt::Alignment horizontalOf(Qt::Alignment a)
{
    // Right wins over centre, so exactly one horizontal flag is returned; vertical flags are
    // dropped because cells are centred vertically when drawn.
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

} // namespace

ReportSection &Report::section()
{
    // Creates the first section on demand, so rows of a single-section report can be added without
    // setting up a section.
    if (sections.isEmpty())
        sections.append(ReportSection{});
    return sections.first();
}

ReportSection &Report::addSection(const QList<ReportField> &headerFields)
{
    sections.append(ReportSection{headerFields, {}});
    // The reference points into sections, so it is valid only until sections is changed again.
    return sections.last();
}

QList<QVariantList> ReportRows(const db::DataSet &ds, const QStringList &fields)
{
    std::vector<int> index;
    for (const QString &name : fields) {
        const int i = ds.fieldIndex(name);
        // An unknown field name throws before any row is read; each row's values follow the order
        // of fields.
        if (i < 0)
            throw std::runtime_error(QStringLiteral("报表字段不存在：%1").arg(name).toStdString());
        index.push_back(i);
    }
    QList<QVariantList> rows;
    rows.reserve(ds.rowCount());
    for (int r = 0; r < ds.rowCount(); ++r) {
        QVariantList row;
        row.reserve(qsizetype(index.size()));
        for (int i : index)
            row << ds.valueAt(r, i);
        rows << row;
    }
    return rows;
}

QList<QVariantList> ReportRows(const QAbstractItemModel &model, const QList<int> &columns)
{
    QList<int> cols = columns;
    // An empty column list means every column of the model, in model order.
    if (cols.isEmpty())
        for (int c = 0; c < model.columnCount(); ++c)
            cols << c;
    QList<QVariantList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList row;
        for (int c : std::as_const(cols)) {
            const QModelIndex idx = model.index(r, c);
            const QVariant edit = idx.data(Qt::EditRole);
            // EditRole first, so numbers and dates keep their type for the decimals and date
            // formats of cellText; DisplayRole when the model gives no edit data.
            row << (edit.isValid() ? edit : idx.data(Qt::DisplayRole));
        }
        rows << row;
    }
    return rows;
}

// One page: lines [first, last) of a section, and whether its totals follow.
struct ReportPage {
    int section = 0;
    // Indices into the section's rows, last exclusive; first equals last on a page that carries
    // only the totals.
    int first = 0, last = 0;
    // totals: the grand total of the whole section follows the lines; subtotal: a sum of just this
    // page's lines.
    bool totals = false;
    bool subtotal = false;
};

// All that paintPage needs, computed for one page layout; every length is in dots of 1/1200 inch.
struct TReportPrinter::Layout {
    QPageLayout pageLayout;
    qreal width = 0, height = 0;   // printable area
    QFont titleFont, fieldFont, headFont, cellFont, footFont;
    qreal padX = 0, padY = 0, pen = 0, gap = 0;
    std::vector<qreal> left, colWidth;
    qreal tableWidth = 0;
    qreal titleHeight = 0, fieldLine = 0, tableHeader = 0, line = 0, footerHeight = 0, pageLine = 0;
    std::vector<std::vector<qreal>> rowHeight;   // per section, per line
    std::vector<ReportPage> pages;

    qreal headerHeight(const ReportSection &s, int columns) const
    {
        // The space above the table: title, header field lines and the gap.
        return titleHeight + fieldLines(s.headerFields, columns) * fieldLine + gap;
    }
};

TReportPrinter::TReportPrinter(Report report) : m_report(std::move(report)) {}

TReportPrinter::~TReportPrinter() = default;

QPageLayout TReportPrinter::pageLayout() const
{
    return QPageLayout(m_report.pageSize, m_report.orientation, m_report.marginsMm, QPageLayout::Millimeter);
}

void TReportPrinter::preparePrinter(QPrinter &printer) const
{
    // The title names the print job; a report without a title gets a fixed name.
    printer.setDocName(m_report.title.isEmpty() ? QStringLiteral("Qorvan") : m_report.title);
    printer.setCreator(QStringLiteral("Qorvan"));
    printer.setPageSize(m_report.pageSize);
    printer.setPageOrientation(m_report.orientation);
    printer.setPageMargins(m_report.marginsMm, QPageLayout::Millimeter);
}

QString TReportPrinter::cellText(const QVariant &value, int column) const
{
    if (!value.isValid() || value.isNull())
        return {};
    // Only a column configured with decimals of 0 or more gets fixed-point formatting; a column
    // index outside the columns gets none.
    const int decimals = column >= 0 && column < m_report.columns.size() ? m_report.columns[column].decimals : -1;
    if (decimals >= 0) {
        bool ok = false;
        const qint64 v = scaled(value, decimals, &ok);
        // A non-numeric value in such a column falls through to the type-based text below.
        if (ok)
            return scaledText(v, decimals);
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    default:
        return value.toString();
    }
}

namespace {

QString sumText(const QList<QVariantList> &rows, int first, int last, int column, int decimals)
{
    // Negative decimals count as 0, so a column without fixed formatting is summed in whole units;
    // rows shorter than the column and non-numeric values add nothing.
    const int d = std::max(0, decimals);
    qint64 sum = 0;
    for (int r = first; r < last; ++r) {
        bool ok = false;
        if (column < rows[r].size())
            sum += scaled(rows[r][column], d, &ok);
    }
    return scaledText(sum, d);
}

} // namespace

QString TReportPrinter::totalText(int section, int column) const
{
    // Out-of-range section or column gives an empty string, not "0".
    if (section < 0 || section >= m_report.sections.size() || column < 0 || column >= m_report.columns.size())
        return {};
    const QList<QVariantList> &rows = m_report.sections[section].rows;
    return sumText(rows, 0, int(rows.size()), column, m_report.columns[column].decimals);
}

const TReportPrinter::Layout &TReportPrinter::layoutFor(const QPageLayout &pageLayout) const
{
    // Only one layout is kept: a call with another page layout recomputes and replaces it, so a
    // reference returned earlier must not be held across such a call.
    if (m_layout && m_layout->pageLayout == pageLayout)
        return *m_layout;
    const Report &R = m_report;
    auto L = std::make_unique<Layout>();
    L->pageLayout = pageLayout;
    const QRectF paint = pageLayout.paintRect(QPageLayout::Point);
    // Points to dots: a 180 mm wide area is about 510 pt, or about 8504 dots.
    L->width = paint.width() * kDotsPerInch / 72;
    L->height = paint.height() * kDotsPerInch / 72;
    const QFont base = reportFont();
    // The title is 6 pt larger and the footer 1 pt smaller than the report size; sizedFont keeps
    // both at 4 pt or more.
    L->titleFont = sizedFont(R.pointSize + 6, true, base);
    L->fieldFont = sizedFont(R.pointSize, false, base);
    L->headFont = sizedFont(R.pointSize, true, base);
    L->cellFont = sizedFont(R.pointSize, false, base);
    L->footFont = sizedFont(R.pointSize - 1, false, base);
    L->padX = 0.8 * kDotsPerMm;
    L->padY = 0.6 * kDotsPerMm;
    L->pen = 0.15 * kDotsPerMm;
    L->gap = 2 * kDotsPerMm;

    // fixed columns first (shrunk onto the page if they must), the rest share what is left
    qreal fixed = 0, weights = 0;
    for (const ReportColumn &c : R.columns) {
        if (c.widthMm > 0)
            fixed += c.widthMm * kDotsPerMm;
        else
            weights += std::max<qreal>(0, c.weight);
    }
    // Example: on a 180 mm wide area, fixed columns of 120 mm and 90 mm (210 mm) shrink by 180/210
    // to about 102.9 and 77.1 mm, and the weighted columns get no width.
    const qreal shrink = fixed > L->width ? L->width / fixed : 1;
    const qreal rest = std::max<qreal>(0, L->width - fixed * shrink);
    qreal x = 0;
    for (const ReportColumn &c : R.columns) {
        qreal w = c.widthMm > 0 ? c.widthMm * kDotsPerMm * shrink : 0;
        if (c.widthMm <= 0 && weights > 0)
            w = rest * std::max<qreal>(0, c.weight) / weights;
        L->left.push_back(x);
        L->colWidth.push_back(w);
        x += w;
    }
    L->tableWidth = x;

    // No title means no title space at all, not even the gap.
    L->titleHeight = R.title.isEmpty() ? 0 : QFontMetricsF(L->titleFont).height() + L->gap;
    L->fieldLine = QFontMetricsF(L->fieldFont).height() * 1.3;
    L->line = QFontMetricsF(L->cellFont).height() + 2 * L->padY;
    if (!R.columns.isEmpty()) {
        L->tableHeader = QFontMetricsF(L->headFont).height();
        for (int c = 0; c < R.columns.size(); ++c)
            L->tableHeader = std::max(L->tableHeader, textHeight(layoutText(R.columns[c].caption), L->headFont,
                                                                 L->colWidth[size_t(c)] - 2 * L->padX));
        L->tableHeader += 2 * L->padY;
    }
    L->pageLine = QFontMetricsF(L->footFont).height();
    L->footerHeight = L->gap + fieldLines(R.footerFields, R.footerColumns) * L->fieldLine + L->pageLine;

    bool anyTotal = false;
    for (const ReportColumn &c : R.columns)
        anyTotal = anyTotal || c.total;
    const qreal totalsHeight = anyTotal ? L->line : 0;
    // The subtotal row is reserved on every page only when page subtotals are asked for; the grand
    // total's row is handled by the break rule below.
    const qreal subtotalHeight = anyTotal && R.pageSubtotals ? L->line : 0;

    // At least one section is laid out, so a report without sections still gets a page.
    const int sectionCount = std::max<int>(1, int(R.sections.size()));
    L->rowHeight.resize(size_t(sectionCount));
    for (int s = 0; s < sectionCount; ++s) {
        const ReportSection &sec = R.sections.isEmpty() ? kNoLines : R.sections[s];
        // The room for lines on one page of this section; never below one line, so each page can
        // hold at least one line.
        const qreal body = std::max(L->line, L->height - L->headerHeight(sec, R.headerColumns) - L->tableHeader -
                                                 L->footerHeight - subtotalHeight);
        std::vector<qreal> &heights = L->rowHeight[size_t(s)];
        for (const QVariantList &row : sec.rows) {
            qreal h = L->line;
            for (int c = 0; c < R.columns.size(); ++c)
                if (R.columns[c].wrap)
                    h = std::max(h, textHeight(layoutText(cellText(row.value(c), c)), L->cellFont,
                                               L->colWidth[size_t(c)] - 2 * L->padX) + 2 * L->padY);
            // Capping at the body height lets an oversized wrapped row fit a page; drawCellText
            // then clips its text to the cell.
            heights.push_back(std::min(h, body));
        }

        const int n = int(heights.size());
        std::vector<int> starts{0};
        qreal y = 0;
        for (int r = 0; r < n; ++r) {
            // Breaks before row r when it would overflow, but never before the first row of a
            // page, so no page is left without lines.
            if (y + heights[size_t(r)] > body && r != starts.back()) {
                starts.push_back(r);
                y = 0;
            }
            y += heights[size_t(r)];
        }
        // the totals never stand alone on a page when a line can go with them
        if (y + totalsHeight > body && n > 0) {
            if (n - starts.back() > 1)
                starts.push_back(n - 1);
            else
                starts.push_back(n);
        }
        const bool spans = starts.size() > 1;
        for (size_t i = 0; i < starts.size(); ++i) {
            ReportPage page;
            page.section = s;
            page.first = starts[i];
            page.last = i + 1 < starts.size() ? starts[i + 1] : n;
            // Only the last page of each section carries its grand total.
            page.totals = anyTotal && i + 1 == starts.size();
            // A page subtotal appears only when the section spans pages, and never on a page that
            // holds just the totals.
            page.subtotal = R.pageSubtotals && anyTotal && spans && page.last > page.first;
            L->pages.push_back(page);
        }
    }
    m_layout = std::move(L);
    return *m_layout;
}

int TReportPrinter::pageCount(const QPageLayout &layout) const
{
    return int(layoutFor(layout).pages.size());
}

int TReportPrinter::sectionOfPage(const QPageLayout &layout, int page) const
{
    const Layout &L = layoutFor(layout);
    // A page outside the layout gives -1.
    return page >= 0 && page < int(L.pages.size()) ? L.pages[size_t(page)].section : -1;
}

namespace {

// label: value pairs in equal columns, each cut to its cell.
qreal paintFields(QPainter &p, const QList<ReportField> &fields, int columns, const QFont &font, qreal top,
                  qreal width, qreal lineHeight)
{
    const int per = std::max(1, columns);
    // Fields fill the columns row by row in equal widths.
    const qreal cellWidth = width / per;
    const QFontMetricsF fm(font);
    p.setFont(font);
    for (int i = 0; i < fields.size(); ++i) {
        const QRectF r((i % per) * cellWidth, top + (i / per) * lineHeight, cellWidth, lineHeight);
        // One average character width is kept free, so the text of one field stays clear of the
        // next.
        const QString t = fm.elidedText(fieldText(fields[i]).simplified(), Qt::ElideRight, r.width() - fm.averageCharWidth());
        p.drawText(r, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), t);
    }
    // The height returned is zero for no fields, so the caller's next element moves up.
    return fieldLines(fields, columns) * lineHeight;
}

} // namespace

void TReportPrinter::paintPage(QPainter &p, const QPageLayout &layout, int page) const
{
    const Layout &L = layoutFor(layout);
    const int pages = int(L.pages.size());
    // A page outside the layout or a painter without device draws nothing.
    if (page < 0 || page >= pages || !p.device())
        return;
    const Report &R = m_report;
    const ReportPage &pg = L.pages[size_t(page)];
    const ReportSection &sec = R.sections.isEmpty() ? kNoLines : R.sections[pg.section];
    p.save();
    // All layout values are in dots; this scale maps them onto the device's logical resolution, so
    // the same page breaks hold on screen, printer and PDF.
    p.scale(p.device()->logicalDpiX() / kDotsPerInch, p.device()->logicalDpiY() / kDotsPerInch);
    p.setPen(QPen(Qt::black, L.pen));
    p.setBrush(Qt::NoBrush);

    if (!R.title.isEmpty()) {
        p.setFont(L.titleFont);
        const QString t = QFontMetricsF(L.titleFont).elidedText(R.title, Qt::ElideRight, L.width);
        p.drawText(QRectF(0, 0, L.width, L.titleHeight), int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine), t);
    }
    qreal y = L.titleHeight;
    y += paintFields(p, sec.headerFields, R.headerColumns, L.fieldFont, y, L.width, L.fieldLine);
    y += L.gap;

    const int cols = int(R.columns.size());
    if (cols > 0) {
        const qreal top = y;
        // Grey background under the column captions, as wide as the columns together.
        p.fillRect(QRectF(0, top, L.tableWidth, L.tableHeader), QColor(230, 230, 230));
        for (int c = 0; c < cols; ++c)
            drawCellText(p, L.headFont, QRectF(L.left[size_t(c)], top, L.colWidth[size_t(c)], L.tableHeader), L.padX,
                         L.padY, layoutText(R.columns[c].caption), Qt::AlignHCenter);
        y += L.tableHeader;
        // The y positions of every horizontal rule; they are drawn after all rows and sums, once
        // the table's bottom is known.
        std::vector<qreal> lines{top, y};
        const QFontMetricsF fm(L.cellFont);
        auto paintCell = [&](int c, qreal rowTop, qreal h, const QString &text, const QFont &font) {
            const ReportColumn &col = R.columns[c];
            const QRectF cell(L.left[size_t(c)], rowTop, L.colWidth[size_t(c)], h);
            const Qt::Alignment a = horizontalOf(col.align);
            if (col.wrap) {
                drawCellText(p, font, cell, L.padX, L.padY, layoutText(text), a);
                return;
            }
            // one line, cut with an ellipsis where it would reach the next column
            const QRectF r = cell.adjusted(L.padX, L.padY, -L.padX, -L.padY);
            QString one = text;
            // Newlines become spaces so a non-wrapping cell shows all of its text on one line
            // before elision.
            one.replace(QLatin1Char('\n'), QLatin1Char(' '));
            p.setFont(font);
            p.drawText(r, int(a | Qt::AlignVCenter | Qt::TextSingleLine),
                       QFontMetricsF(font).elidedText(one, Qt::ElideRight, r.width()));
        };
        const std::vector<qreal> &heights = L.rowHeight[size_t(pg.section)];
        for (int r = pg.first; r < pg.last; ++r) {
            const qreal h = heights[size_t(r)];
            for (int c = 0; c < cols; ++c)
                paintCell(c, y, h, cellText(sec.rows[r].value(c), c), L.cellFont);
            y += h;
            lines.push_back(y);
        }
        const qreal linesBottom = y;
        // the caption of a sums row spans the columns before the first sum
        int firstTotal = 0;
        // firstTotal ends at cols when no column is totalled.
        while (firstTotal < cols && !R.columns[firstTotal].total)
            ++firstTotal;
        auto paintSums = [&](const QString &caption, int first, int last) {
            // Example: with columns name, qty (total) and amount (total), firstTotal is 1 and the
            // caption fills column 0; when the first column is totalled no caption is drawn.
            if (firstTotal > 0) {
                p.setFont(L.headFont);
                const QRectF r = QRectF(0, y, L.left[size_t(firstTotal - 1)] + L.colWidth[size_t(firstTotal - 1)], L.line)
                                     .adjusted(L.padX, L.padY, -L.padX, -L.padY);
                p.drawText(r, int(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine),
                           QFontMetricsF(L.headFont).elidedText(caption, Qt::ElideRight, r.width()));
            }
            for (int c = firstTotal; c < cols; ++c)
                if (R.columns[c].total)
                    paintCell(c, y, L.line, sumText(sec.rows, first, last, c, R.columns[c].decimals), L.headFont);
            y += L.line;
            lines.push_back(y);
        };
        if (pg.subtotal)
            paintSums(R.subtotalCaption, pg.first, pg.last);
        if (pg.totals)
            paintSums(R.totalCaption, 0, int(sec.rows.size()));
        for (qreal ly : lines)
            p.drawLine(QLineF(0, ly, L.tableWidth, ly));
        for (int c = 0; c <= cols; ++c) {
            const qreal lx = c < cols ? L.left[size_t(c)] : L.tableWidth;
            // Inner vertical rules within the caption's span stop at the last line, so the sums
            // caption reads as one cell; the outer rules run to the bottom of the sums rows.
            const bool spanned = c > 0 && c < firstTotal;
            p.drawLine(QLineF(lx, top, lx, spanned ? linesBottom : y));
        }
    }

    // The footer is anchored to the bottom of the printable area, whatever the height of the
    // table.
    const qreal footTop = L.height - L.footerHeight + L.gap;
    paintFields(p, R.footerFields, R.footerColumns, L.fieldFont, footTop, L.width, L.fieldLine);
    p.setFont(L.footFont);
    p.drawText(QRectF(0, L.height - L.pageLine, L.width, L.pageLine),
               int(Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine), PageNumberText(page + 1, pages));
    p.restore();
}

void PreviewReport(const Report &report, QWidget *parent)
{
    // The report is copied into a shared printer that the preview keeps for as long as it shows
    // the pages.
    PreviewPages(std::make_shared<TReportPrinter>(report), parent);
}

bool PrintReportToPdf(const Report &report, const QString &pdfPath)
{
    // A temporary printer is enough here, since the PDF is written before the call returns.
    return PrintPagesToPdf(TReportPrinter(report), pdfPath);
}

int ReportPageCount(const Report &report)
{
    // Counts with the same layout as PrintReportToPdf, so the number matches the pages that call
    // writes.
    return PdfPageCount(TReportPrinter(report));
}

} // namespace qorvan
