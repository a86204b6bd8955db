/*
 * Lays out and writes the production notice workbook for one order, and picks a file name for it.
 * NoticeLayout::of derives the moving columns and rows from the number of sizes and colour rows.
 * WriteProductionNotice frames every cell up to that extent, then writes the header block, the
 * colour and size grid with row totals, the three notes blocks to the right, the signature row and
 * the page setup, and saves. FreshNoticePath builds a timestamped name and adds a counter until no
 * existing file has it.
 */
#include "productionnotice.h"
#include "print/spreadsheet.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace qorvan::production {

namespace {

const int kGridEnd = 13;          // column N: the grid's width when its sizes fit
const int kLastRow = 33;          // row 34: the notes block's last row
const int kNotesWidth = 8;        // O … V

CellFormat cellFormat(Qt::Alignment align = Qt::AlignCenter, bool wrap = false)
{
    CellFormat f;
    f.border = CellFormat::Border::Thin;
    f.align = align;
    f.wrap = wrap;
    return f;
}

} // namespace

// With 8 sizes and 20 colours: sumColumn 9, notesColumn max(13, 9) + 1 = 14, lastRow max(33, 23) =
// 33, signatureRow 34. With 14 sizes: sumColumn 15 and notesColumn 16, so the notes move right,
// past the total column.
NoticeLayout NoticeLayout::of(int sizeCount, int rowCount)
{
    NoticeLayout l;
    l.sumColumn = sizeCount + 1;
    l.notesColumn = std::max(kGridEnd, l.sumColumn) + 1;
    // Colour rows start at row 4, so the last of them is row 3 + rowCount; with 40 colours lastRow
    // becomes 43 and the notes and signature move down.
    l.lastRow = std::max(kLastRow, 3 + rowCount);
    l.signatureRow = l.lastRow + 1;
    return l;
}

void WriteProductionNotice(const NoticeData &d, const QString &path)
{
    const NoticeLayout l = NoticeLayout::of(int(d.sizes.size()), int(d.rows.size()));
    // The column just before the notes; the header merges on rows 0 to 2 and the left signature
    // reach to it, so they cover the whole grid.
    const int gridEnd = l.notesColumn - 1;
    const int n0 = l.notesColumn;
    // Eight notes columns, for example 14 through 21 when notesColumn is 14.
    const int lastCol = n0 + kNotesWidth - 1;
    TSpreadsheet book(path);
    TSheet &sheet = book.addSheet(QStringLiteral("生产单"));
    const CellFormat plain = cellFormat();
    const CellFormat memo = cellFormat(Qt::AlignLeft | Qt::AlignTop, true);
    CellFormat date = plain;
    date.numberFormat = QStringLiteral("yyyy-mm-dd");

    // every cell of the form gets its frame, written or not
    for (int r = 0; r <= l.lastRow; ++r)
        for (int c = 0; c <= lastCol; ++c)
            sheet.write(r, c, QVariant(), plain);

    sheet.writeText(0, 0, QStringLiteral("客户"), plain);
    sheet.mergeRange(0, 1, 0, 3, d.customerName.trimmed(), plain);
    sheet.mergeRange(0, 4, 0, gridEnd, QStringLiteral("款式"), plain);
    sheet.mergeRange(0, n0, 0, n0 + 2, QStringLiteral("布料"), plain);
    sheet.mergeRange(0, n0 + 3, 0, n0 + 5, QStringLiteral("数量"), plain);
    sheet.writeText(0, n0 + 6, QStringLiteral("生产日期"), plain);
    sheet.writeText(0, n0 + 7, QStringLiteral("交货日期"), plain);
    sheet.mergeRange(1, 0, 1, 3, QStringLiteral("生产单号"), plain);
    sheet.mergeRange(1, 4, 1, gridEnd, d.styleCode.trimmed(), plain);
    sheet.mergeRange(1, n0, 2, n0 + 2, QString(), plain);
    sheet.mergeRange(1, n0 + 3, 2, n0 + 5, d.quantity.trimmed(), plain);
    // The two date cells span rows 1 and 2 and get the date format first. A date is written only
    // when valid, so a missing date leaves a framed empty cell.
    sheet.mergeRange(1, n0 + 6, 2, n0 + 6, QString(), date);
    sheet.mergeRange(1, n0 + 7, 2, n0 + 7, QString(), date);
    if (d.productionDate.isValid())
        sheet.writeDate(1, n0 + 6, d.productionDate, date);
    if (d.deliveryDate.isValid())
        sheet.writeDate(1, n0 + 7, d.deliveryDate, date);
    sheet.mergeRange(2, 0, 2, 3, d.billCode.trimmed(), plain);
    sheet.mergeRange(2, 4, 2, gridEnd, d.styleName.trimmed(), plain);

    sheet.writeText(3, 0, QStringLiteral("颜色"), plain);
    for (int s = 0; s < d.sizes.size(); ++s)
        sheet.writeText(3, 1 + s, d.sizes[s], plain);
    sheet.writeText(3, l.sumColumn, QStringLiteral("小计"), plain);
    for (int r = 0; r < d.rows.size(); ++r) {
        const NoticeData::Row &row = d.rows[r];
        sheet.writeText(4 + r, 0, row.colour, plain);
        int sum = 0;
        for (int s = 0; s < d.sizes.size(); ++s) {
            // value(s) gives 0 when a row has fewer quantities than sizes. Zero cells stay blank
            // but still add 0 to the total, and the total is always written.
            const int q = row.quantities.value(s);
            sum += q;
            if (q != 0)
                sheet.writeNumber(4 + r, 1 + s, q, plain);
        }
        sheet.writeNumber(4 + r, l.sumColumn, sum, plain);
    }

    // the notes stand beside the grid; the last one takes the rows the grid grew by
    sheet.mergeRange(3, n0, 3, lastCol, QStringLiteral("制作说明"), plain);
    // The first two notes blocks and all three titles sit on fixed rows (4 to 13, 15 to 23). Only
    // 包装辅料 reaches down to lastRow.
    sheet.mergeRange(4, n0, 13, lastCol, d.factureMain, memo);
    sheet.mergeRange(14, n0, 14, lastCol, QStringLiteral("包装说明"), plain);
    sheet.mergeRange(15, n0, 23, lastCol, d.packageDesc, memo);
    sheet.mergeRange(24, n0, 24, lastCol, QStringLiteral("包装辅料"), plain);
    sheet.mergeRange(25, n0, l.lastRow, lastCol, d.assistantMaterial, memo);

    sheet.mergeRange(l.signatureRow, 0, l.signatureRow, gridEnd, QStringLiteral("复核______________"), cellFormat());
    sheet.mergeRange(l.signatureRow, n0, l.signatureRow, lastCol, QStringLiteral("制单______________"), cellFormat());

    // Columns 2 through gridEnd narrow to width 4; columns 0 and 1 keep their width for the colour
    // and first-size captions.
    sheet.setColumnWidth(2, gridEnd, 4);
    sheet.setColumnWidth(n0 + 6, n0 + 7, 12);
    SheetPageSetup page;
    page.landscape = true;
    // &L, &C and &D are spreadsheet header codes for left part, centre part and print date. The
    // title is set in 宋体 bold at size 22.
    page.header = QStringLiteral("&L") + d.companyName + QStringLiteral("&C&\"宋体,粗体\"&22生产通知单");
    page.footer = QStringLiteral("&C打印日期:&D");
    page.fitToPageWidth = true;
    sheet.setPageSetup(page);
    book.save();
}

QString FreshNoticePath(const QString &dir, const QString &billCode)
{
    // a file still open in the spreadsheet program is never written over
    QString base = billCode.trimmed();
    // Characters not allowed in Windows file names, and any whitespace, become underscores; for
    // example "A/B 1" becomes "A_B_1".
    base.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]")), QStringLiteral("_"));
    base = QStringLiteral("生产单_") + base + QLatin1Char('_')
           + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QDir d(dir);
    QString path = d.filePath(base + QStringLiteral(".xlsx"));
    // When the timestamped name exists, _2, _3 and so on are appended to the base until a free
    // name turns up.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = d.filePath(QStringLiteral("%1_%2.xlsx").arg(base).arg(n));
    return path;
}

} // namespace qorvan::production
