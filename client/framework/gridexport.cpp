/*
 * Turns a table view's model into a file of one of three kinds: tab-separated text, quoted
 * comma-separated text, or an HTML table. exportGrid reads the model directly and takes only the
 * columns the view does not hide. It writes the header row first and then every model row in
 * order, passing each value through the escaping helper for its kind. exportFileName is separate
 * and only settles the extension of a name before it is used as a path.
 */
#include "gridexport.h"

#include <QAbstractItemModel>
#include <QSaveFile>
#include <QStringConverter>
#include <QTableView>
#include <QTextStream>

namespace qorvan {

QString exportFileName(const QString &name, ExportKind kind)
{
    const QString ext = kind == ExportKind::Xls ? QStringLiteral("xls")
                        : kind == ExportKind::Txt ? QStringLiteral("txt")
                                                  : QStringLiteral("htm");
    // Only the last three letters are compared, ignoring case: "list.XLS" with Xls comes back
    // unchanged, and "list" becomes "list.xls".
    if (name.right(3).toUpper() == ext.toUpper())
        return name;
    return name + QLatin1Char('.') + ext;
}

namespace {

QString htmlEscape(const QString &s)
{
    return s.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

QString tabField(QString s)
{
    // a tab or line break inside a value would split the row
    s.replace(QLatin1Char('\t'), QLatin1Char(' '));
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s;
}

QString quoted(QString s)
{
    // Each quote mark is doubled before the value is wrapped, so a"b is written as "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

} // namespace

bool exportGrid(const QTableView *grid, const QString &path, ExportKind kind)
{
    const QAbstractItemModel *m = grid->model();
    if (!m)
        return false;
    // Column visibility comes from the view, not the model, so columns the user hid are left out;
    // row hiding in the view is not consulted.
    QList<int> cols;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            cols << c;
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed export
    // leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream out(&file);
    out.setEncoding(kind == ExportKind::Xls ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    // The HTML output gets no byte-order mark because its meta tag already declares UTF-8.
    out.setGenerateByteOrderMark(kind != ExportKind::Htm);
    auto cell = [&](int r, int c) {
        // A cell that reports any check state is exported as one of two fixed texts, for checked
        // and for unchecked, instead of its display text.
        const QVariant check = m->data(m->index(r, c), Qt::CheckStateRole);
        if (check.isValid())
            return check.toInt() == Qt::Checked ? QStringLiteral("是") : QStringLiteral("否");
        return m->data(m->index(r, c), Qt::DisplayRole).toString();
    };
    const int rows = m->rowCount();
    if (kind == ExportKind::Htm) {
        out << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << htmlEscape(grid->window()->windowTitle())
            << "</title></head><body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n<tr>";
        for (int c : cols)
            out << "<th>" << htmlEscape(m->headerData(c, Qt::Horizontal).toString()) << "</th>";
        out << "</tr>\n";
        for (int r = 0; r < rows; ++r) {
            out << "<tr>";
            for (int c : cols)
                out << "<td>" << htmlEscape(cell(r, c)) << "</td>";
            out << "</tr>\n";
        }
        out << "</table>\n</body></html>\n";
    } else {
        const bool tabs = kind == ExportKind::Xls;
        const QString sep = tabs ? QStringLiteral("\t") : QStringLiteral(",");
        QStringList line;
        for (int c : cols) {
            const QString h = m->headerData(c, Qt::Horizontal).toString();
            line << (tabs ? tabField(h) : quoted(h));
        }
        out << line.join(sep) << "\r\n";
        for (int r = 0; r < rows; ++r) {
            line.clear();
            for (int c : cols)
                line << (tabs ? tabField(cell(r, c)) : quoted(cell(r, c)));
            out << line.join(sep) << "\r\n";
        }
    }
    out.flush();
    // commit returns false if any earlier write failed, and in that case the target file is not
    // replaced.
    return file.commit();
}

} // namespace qorvan
