/*
 * Writes .xlsx workbooks through libxlsxwriter. TSpreadsheet owns the workbook handle and the
 * sheets it hands out, and TSheet turns Qt values into cell writes on one worksheet. Each write
 * passes its CellFormat through TSpreadsheet::format, which makes one library format per distinct
 * description and reuses it afterwards. Every library error goes through check or fail and leaves
 * as a SpreadsheetError that names the file. Sheets must be filled before save(), which closes the
 * workbook; after that, every call that needs the workbook throws.
 */
#include "spreadsheet.h"

#include <QDesktopServices>
#include <QUrl>
#include <xlsxwriter.h>

namespace qorvan {

namespace {

// QColor::rgb() carries alpha in its top byte. The mask keeps only the 24-bit red, green and blue
// that the library takes, so 0xFF336699 becomes 0x336699.
lxw_color_t rgbOf(const QColor &c)
{
    return lxw_color_t(c.rgb() & 0xFFFFFF);
}

// Maps the border styles one to one; None and any value the switch does not name give no border.
uint8_t borderOf(CellFormat::Border b)
{
    switch (b) {
    case CellFormat::Border::Thin:
        return LXW_BORDER_THIN;
    case CellFormat::Border::Medium:
        return LXW_BORDER_MEDIUM;
    case CellFormat::Border::Thick:
        return LXW_BORDER_THICK;
    case CellFormat::Border::None:
        break;
    }
    return LXW_BORDER_NONE;
}

// Sets at most one horizontal and one vertical setting. Left wins over centre and centre wins over
// right when several bits are set, and Qt::AlignCenter sets both centres. Other bits, such as
// justify, are ignored. An empty alignment sets nothing, so the cell keeps the library's
// type-based default.
void setAlignment(lxw_format *f, Qt::Alignment a)
{
    if (a & Qt::AlignLeft)
        format_set_align(f, LXW_ALIGN_LEFT);
    else if (a & Qt::AlignHCenter)
        format_set_align(f, LXW_ALIGN_CENTER);
    else if (a & Qt::AlignRight)
        format_set_align(f, LXW_ALIGN_RIGHT);
    if (a & Qt::AlignTop)
        format_set_align(f, LXW_ALIGN_VERTICAL_TOP);
    else if (a & Qt::AlignVCenter)
        format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    else if (a & Qt::AlignBottom)
        format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM);
}

// The milliseconds become fractional seconds: 12:30:15.250 gives second 15.25.
lxw_datetime lxwDate(const QDate &d, const QTime &t)
{
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

// The caller's number format wins, and the default is used only when none is set. f arrives by
// value, so the caller's description is left untouched.
CellFormat withNumberFormat(CellFormat f, const char *numberFormat)
{
    if (f.numberFormat.isEmpty())
        f.numberFormat = QString::fromLatin1(numberFormat);
    return f;
}

} // namespace

SpreadsheetError::SpreadsheetError(const QString &text) : std::runtime_error(text.toStdString()) {}

TSpreadsheet::TSpreadsheet(const QString &path) : m_path(path)
{
    // A null result means the workbook could not be made. fail then throws, so a TSpreadsheet that
    // finishes construction always holds a workbook until save().
    m_book = workbook_new(path.toUtf8().constData());
    if (!m_book)
        fail(QStringLiteral("内存不足"));
}

TSpreadsheet::~TSpreadsheet()
{
    // not saved: nothing is written
    if (m_book)
        lxw_workbook_free(m_book);
}

// Every message names the file and the reason. Because fail throws, callers need no return after
// calling it.
void TSpreadsheet::fail(const QString &reason) const
{
    throw SpreadsheetError(QStringLiteral("无法写入文件：%1（%2）").arg(m_path, reason));
}

TSheet &TSpreadsheet::addSheet(const QString &name)
{
    if (!m_book)
        fail(QStringLiteral("文件已经写完"));
    const QByteArray utf8 = name.toUtf8();
    // Validating before adding puts the library's own reason for a bad name into the message. The
    // null check after adding covers any other refusal.
    const lxw_error e = workbook_validate_sheet_name(m_book, utf8.constData());
    if (e != LXW_NO_ERROR)
        fail(QStringLiteral("工作表名称无效：%1，%2").arg(name, QString::fromUtf8(lxw_strerror(e))));
    lxw_worksheet *ws = workbook_add_worksheet(m_book, utf8.constData());
    if (!ws)
        fail(QStringLiteral("工作表名称无效：%1").arg(name));
    // Each TSheet lives on the heap, so references already handed out stay valid when the vector
    // grows.
    m_sheets.push_back(std::unique_ptr<TSheet>(new TSheet(this, ws, name)));
    return *m_sheets.back();
}

void TSpreadsheet::save()
{
    if (!m_book)
        fail(QStringLiteral("文件已经写完"));
    // m_book is cleared before closing. After that, a second save(), any later addSheet or format,
    // and the destructor all see a finished file, even when closing failed.
    lxw_workbook *book = m_book;
    m_book = nullptr;   // closing frees it, whatever the outcome
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR)
        fail(QString::fromUtf8(lxw_strerror(e)));
}

lxw_format *TSpreadsheet::format(const CellFormat &cf)
{
    if (!m_book)
        fail(QStringLiteral("文件已经写完"));
    // Equal descriptions give equal keys, so the map hands back one shared format. A description
    // equal to a default CellFormat gets nullptr and adds no format to the workbook.
    const auto key = cf.key();
    if (key == CellFormat().key())
        return nullptr;   // the workbook's default look
    if (const auto it = m_formats.find(key); it != m_formats.end())
        return it->second;
    lxw_format *f = workbook_add_format(m_book);
    if (!f)
        fail(QStringLiteral("内存不足"));
    if (!cf.fontName.isEmpty())
        format_set_font_name(f, cf.fontName.toUtf8().constData());
    if (cf.fontSize > 0)
        format_set_font_size(f, cf.fontSize);
    if (cf.bold)
        format_set_bold(f);
    if (cf.fontColor.isValid())
        format_set_font_color(f, rgbOf(cf.fontColor));
    if (cf.fill.isValid()) {
        // The pattern is set to solid together with the colour, so the fill shows as one flat
        // colour.
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, rgbOf(cf.fill));
    }
    if (cf.border != CellFormat::Border::None)
        format_set_border(f, borderOf(cf.border));
    // This is called even for an empty alignment, which sets nothing.
    setAlignment(f, cf.align);
    if (cf.wrap)
        format_set_text_wrap(f);
    if (!cf.numberFormat.isEmpty())
        format_set_num_format(f, cf.numberFormat.toUtf8().constData());
    m_formats.emplace(key, f);
    return f;
}

// The message names the sheet, the operation and the library's text for the code. fail throws, so
// a failed write never returns to its caller.
void TSheet::check(int error, const char *what) const
{
    if (error != LXW_NO_ERROR)
        m_book->fail(QStringLiteral("工作表 %1：%2，%3")
                         .arg(m_name, QString::fromLatin1(what), QString::fromUtf8(lxw_strerror(lxw_error(error)))));
}

void TSheet::writeText(int row, int col, const QString &text, const CellFormat &format)
{
    // The "@" text format makes the key differ from the default. So even plain text cells get one
    // shared text format rather than nullptr, and strings such as "001" stay text.
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                 m_book->format(withNumberFormat(format, "@"))),
          "write text");
}

void TSheet::writeNumber(int row, int col, double value, const CellFormat &format)
{
    // A default format gives nullptr, so plain numbers take the workbook's default look.
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), value, m_book->format(format)),
          "write number");
}

void TSheet::writeDate(int row, int col, const QDateTime &value, const CellFormat &format)
{
    // Date and time are taken as the QDateTime holds them, with no time-zone conversion.
    lxw_datetime dt = lxwDate(value.date(), value.time());
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &dt,
                                   m_book->format(withNumberFormat(format, "yyyy-mm-dd hh:mm"))),
          "write date");
}

void TSheet::writeDate(int row, int col, const QDate &value, const CellFormat &format)
{
    // A date alone is written as midnight of that day.
    lxw_datetime dt = lxwDate(value, QTime(0, 0));
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(col), &dt,
                                   m_book->format(withNumberFormat(format, "yyyy-mm-dd"))),
          "write date");
}

void TSheet::write(int row, int col, const QVariant &value, const CellFormat &format)
{
    // Invalid and null values still get a blank cell with the format, so borders and fills
    // continue across empty cells.
    if (!value.isValid() || value.isNull()) {
        check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), m_book->format(format)), "write blank");
        return;
    }
    // Only the listed numeric types become numbers. Bool and every other type go to text through
    // toString, so true is written as "true", and a numeric string keeps its leading zeros.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        writeNumber(row, col, value.toDouble(), format);
        return;
    case QMetaType::QDate:
        writeDate(row, col, value.toDate(), format);
        return;
    case QMetaType::QDateTime:
        writeDate(row, col, value.toDateTime(), format);
        return;
    default:
        writeText(row, col, value.toString(), format);
    }
}

void TSheet::mergeRange(int firstRow, int firstCol, int lastRow, int lastCol, const QString &text,
                        const CellFormat &format)
{
    check(worksheet_merge_range(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstCol), lxw_row_t(lastRow),
                                lxw_col_t(lastCol), text.toUtf8().constData(), m_book->format(format)),
          "merge cells");
}

void TSheet::setColumnWidth(int firstCol, int lastCol, qreal width)
{
    // The null format leaves the columns' look unchanged; only the width is set.
    check(worksheet_set_column(m_sheet, lxw_col_t(firstCol), lxw_col_t(lastCol), width, nullptr), "column width");
}

void TSheet::setRowHeight(int row, qreal height)
{
    check(worksheet_set_row(m_sheet, lxw_row_t(row), height, nullptr), "row height");
}

void TSheet::setPageSetup(const SheetPageSetup &setup)
{
    if (setup.landscape)
        worksheet_set_landscape(m_sheet);
    else
        worksheet_set_portrait(m_sheet);
    if (setup.a4)
        worksheet_set_paper(m_sheet, 9);   // 9: A4 in the workbook's paper codes
    // Converts millimetres to inches: the default 10 mm side margin becomes about 0.39 in, and 15
    // mm becomes about 0.59 in.
    const QMarginsF in = setup.marginsMm / 25.4;
    worksheet_set_margins(m_sheet, in.left(), in.right(), in.top(), in.bottom());
    // Only header and footer report a checked error. Orientation, paper, margins and fitting are
    // set without one.
    if (!setup.header.isEmpty())
        check(worksheet_set_header(m_sheet, setup.header.toUtf8().constData()), "page header");
    if (!setup.footer.isEmpty())
        check(worksheet_set_footer(m_sheet, setup.footer.toUtf8().constData()), "page footer");
    if (setup.fitToPageWidth)
        worksheet_fit_to_pages(m_sheet, 1, 0);   // 0: as many pages down as it takes
}

void TSheet::freezePanes(int row, int col)
{
    worksheet_freeze_panes(m_sheet, lxw_row_t(row), lxw_col_t(col));
}

bool OpenWithDesktop(const QString &path)
{
    // The path goes through a file URL, so callers pass a plain local path, spaces and non-Latin
    // characters included.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace qorvan
