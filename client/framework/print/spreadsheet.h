#pragma once
#include <QColor>
#include <QDateTime>
#include <QMarginsF>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace qorvan {

// A workbook that could not be written; the text names the file.
class SpreadsheetError : public std::runtime_error {
public:
    explicit SpreadsheetError(const QString &text);
    QString text() const { return QString::fromUtf8(what()); }
};

// How a cell looks. Equal formats share one format of the workbook.
struct CellFormat {
    QString fontName;                 // empty: the workbook's default
    qreal fontSize = 0;               // points; 0: the default
    bool bold = false;
    QColor fontColor;                 // invalid: the default
    QColor fill;                      // invalid: no fill
    enum class Border { None, Thin, Medium, Thick } border = Border::None;
    Qt::Alignment align = {};         // horizontal and vertical; empty: by the cell's type
    bool wrap = false;
    QString numberFormat;             // "0.00", "yyyy-mm-dd", "@" (text)

    auto key() const
    {
        return std::make_tuple(fontName, fontSize, bold, fontColor.isValid() ? fontColor.rgb() : 0u,
                               fontColor.isValid(), fill.isValid() ? fill.rgb() : 0u, fill.isValid(), int(border),
                               int(align), wrap, numberFormat);
    }
};

// Printing of a sheet. Margins in millimetres; header and footer in the
// workbook's codes ("&C&P / &N": the page number in the centre).
struct SheetPageSetup {
    bool landscape = false;
    bool a4 = true;
    QMarginsF marginsMm = QMarginsF(10, 15, 10, 15);
    QString header;
    QString footer;
    bool fitToPageWidth = false;
};

class TSpreadsheet;

// A worksheet of a TSpreadsheet; rows and columns count from 0.
class TSheet {
public:
    // Text stays text, so that codes such as "001" keep their zeros.
    void writeText(int row, int col, const QString &text, const CellFormat &format = {});
    void writeNumber(int row, int col, double value, const CellFormat &format = {});
    // Dates and times with "yyyy-mm-dd" (dates) or "yyyy-mm-dd hh:mm" unless the format has its own.
    void writeDate(int row, int col, const QDateTime &value, const CellFormat &format = {});
    void writeDate(int row, int col, const QDate &value, const CellFormat &format = {});
    // By the value's type: numbers as numbers, dates as dates, anything else as text; null leaves the cell blank.
    void write(int row, int col, const QVariant &value, const CellFormat &format = {});
    // One cell over the range, with text.
    void mergeRange(int firstRow, int firstCol, int lastRow, int lastCol, const QString &text,
                    const CellFormat &format = {});
    // Widths in characters of the default font, heights in points.
    void setColumnWidth(int firstCol, int lastCol, qreal width);
    void setRowHeight(int row, qreal height);
    void setPageSetup(const SheetPageSetup &setup);
    // Rows above and columns left of the cell stay in view.
    void freezePanes(int row, int col);

private:
    friend class TSpreadsheet;
    TSheet(TSpreadsheet *book, lxw_worksheet *sheet, const QString &name) : m_book(book), m_sheet(sheet), m_name(name) {}
    void check(int error, const char *what) const;

    TSpreadsheet *m_book;
    lxw_worksheet *m_sheet;
    QString m_name;
};

// A .xlsx file being written. Sheets and cells gather in memory; save()
// writes the file. Without save() nothing is written. Every failure throws
// SpreadsheetError with a message for the user.
class TSpreadsheet {
public:
    explicit TSpreadsheet(const QString &path);
    ~TSpreadsheet();
    TSpreadsheet(const TSpreadsheet &) = delete;
    TSpreadsheet &operator=(const TSpreadsheet &) = delete;

    const QString &path() const { return m_path; }
    TSheet &addSheet(const QString &name);
    void save();

    // The workbook's format for a description, made once and then reused;
    // nullptr for the default look.
    lxw_format *format(const CellFormat &format);
    int formatCount() const { return int(m_formats.size()); }

private:
    [[noreturn]] void fail(const QString &reason) const;
    friend class TSheet;

    QString m_path;
    lxw_workbook *m_book = nullptr;
    std::vector<std::unique_ptr<TSheet>> m_sheets;
    std::map<decltype(CellFormat().key()), lxw_format *> m_formats;
};

// Opens a file with the desktop's program for its type; false when none could.
bool OpenWithDesktop(const QString &path);

} // namespace qorvan
