/*
 * Qt Test cases that write workbooks with TSpreadsheet into one temporary folder and read them
 * back through the Book helpers, which pull parts out of the package with the unzip tool.
 * productionNotice builds a sheet with a merged title, captions, twenty data lines, column widths,
 * frozen panes and page set-up, plus a second plain sheet, then checks strings, values, styles,
 * layout and the number of formats. variants checks which kind of cell write() makes from each
 * QVariant type. errors checks that failures throw SpreadsheetError naming the file and leave no
 * file. notSavedWritesNothing checks that only save() writes, and only once. productionNotice and
 * variants close their book's scope before reading the file back.
 */
#include "print/spreadsheet.h"
#include "xlsxbook.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qorvan;
using namespace qorvan::test;

namespace {

// Serial day number of a date as the workbook stores it, counted from 1899-12-30: 2024-03-05 gives
// 45356 and 2024-01-01 gives 45292.
int excelDay(const QDate &d)
{
    return int(QDate(1899, 12, 30).daysTo(d));
}

} // namespace

// All files go into m_dir, one temporary folder for the whole run; a data-driven slot uses one
// file name for all its rows, so a later row writes over an earlier row's file.
class TstSpreadsheet : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Maps a bare name to name.xlsx inside the temporary folder, e.g. "notice" becomes
    // <dir>/notice.xlsx.
    QString path(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".xlsx")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Book reads every part by running unzip, so without it every check would see empty text;
        // a failure in initTestCase stops the run with this one message.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QFAIL("unzip is missing");
    }

    // A production notice and a progress sheet, read back from the package.
    void productionNotice()
    {
        const QString file = path(QStringLiteral("notice"));
        // Line r is due on due + r days, so D4 and D5 must hold consecutive serials.
        const QDate due(2024, 3, 5);
        // Five looks: the title, the urgent mark, the captions, the plain boxed line and the boxed
        // line with two decimals; qty copies line, so both share the thin border.
        CellFormat title;
        title.fontName = QStringLiteral("宋体");
        title.fontSize = 16;
        title.bold = true;
        title.border = CellFormat::Border::Thin;
        title.align = Qt::AlignHCenter | Qt::AlignVCenter;
        CellFormat urgent;
        urgent.bold = true;
        urgent.fontColor = Qt::red;
        CellFormat head;
        head.fill = QColor(0xDD, 0xEB, 0xF7);
        head.border = CellFormat::Border::Thin;
        head.align = Qt::AlignHCenter;
        head.wrap = true;
        CellFormat line;
        line.border = CellFormat::Border::Thin;
        CellFormat qty = line;
        qty.numberFormat = QStringLiteral("0.00");
        // Taken once the first data line is written, this is the number of formats the four cells
        // of a line need; the 19 later lines must add none.
        int formatsAfterFirstLine = 0;
        int formats = 0;
        {
            TSpreadsheet book(file);
            TSheet &notice = book.addSheet(QStringLiteral("生产通知单"));
            // Row 0, columns 0 to 3, zero-based and inclusive, become the merged range A1:D1
            // holding the title.
            notice.mergeRange(0, 0, 0, 3, QStringLiteral("生产通知单"), title);
            notice.setRowHeight(0, 30);
            notice.writeText(1, 0, QStringLiteral("加急"), urgent);
            const QStringList captions{QStringLiteral("序号"), QStringLiteral("款号"), QStringLiteral("数量"),
                                       QStringLiteral("交期")};
            for (int c = 0; c < captions.size(); ++c)
                notice.writeText(2, c, captions[c], head);
            for (int r = 0; r < 20; ++r) {
                notice.writeNumber(3 + r, 0, r + 1, line);
                notice.writeText(3 + r, 1, QStringLiteral("%1").arg(r + 1, 3, 10, QLatin1Char('0')), line);
                // Quantities 12.5, 25, … 250, shown with two decimals through qty.
                notice.writeNumber(3 + r, 2, 12.5 * (r + 1), qty);
                notice.writeDate(3 + r, 3, due.addDays(r), line);
                if (r == 0)
                    formatsAfterFirstLine = book.formatCount();
            }
            QCOMPARE(book.formatCount(), formatsAfterFirstLine);   // the same looks, no new formats
            const QList<qreal> widths{8, 12, 10, 14};
            for (int c = 0; c < widths.size(); ++c)
                notice.setColumnWidth(c, c, widths[c]);
            SheetPageSetup setup;
            setup.landscape = true;
            setup.marginsMm = QMarginsF(10, 20, 10, 20);
            setup.header = QStringLiteral("&C生产通知单");
            setup.footer = QStringLiteral("&C第 &P 页 共 &N 页");
            setup.fitToPageWidth = true;
            notice.setPageSetup(setup);
            // Freezes the three rows above the data (title, mark, captions) and no column, so the
            // first scrolling cell is A4.
            notice.freezePanes(3, 0);

            TSheet &progress = book.addSheet(QStringLiteral("进度"));
            progress.writeText(0, 0, QStringLiteral("工序"));
            progress.writeNumber(0, 1, 0.75);
            // A default page set-up, against which the portrait check below is made.
            progress.setPageSetup(SheetPageSetup{});
            formats = book.formatCount();
            // save() must run inside the scope; leaving it without save() writes nothing, as
            // notSavedWritesNothing shows.
            book.save();
        }
        const Book b(file);
        QCOMPARE(b.sheets.size(), 2);
        QVERIFY(b.workbook.contains(QStringLiteral("name=\"生产通知单\"")));
        QVERIFY(b.workbook.contains(QStringLiteral("name=\"进度\"")));
        // Shared strings are checked as a set, so the order in which the writer stores them does
        // not matter.
        for (const char *s : {"生产通知单", "加急", "序号", "交期", "001", "020", "工序"})
            QVERIFY2(b.strings.contains(QString::fromUtf8(s)), s);

        // merges only where asked
        QVERIFY(b.sheets[0].contains(QStringLiteral("<mergeCell ref=\"A1:D1\"/>")));
        QVERIFY(!b.sheets[1].contains(QStringLiteral("<mergeCell")));
        QCOMPARE(b.text(0, QStringLiteral("A1")), QStringLiteral("生产通知单"));

        // "001" is text, numbers are numbers, dates are days since 1899-12-30
        QCOMPARE(b.text(0, QStringLiteral("B4")), QStringLiteral("001"));
        QCOMPARE(b.text(0, QStringLiteral("B23")), QStringLiteral("020"));
        // A numeric cell has no t="s", so text() yields an empty string rather than a shared
        // string.
        QCOMPARE(b.text(0, QStringLiteral("C4")), QString());
        QCOMPARE(b.value(0, QStringLiteral("C4")).toDouble(), 12.5);
        QCOMPARE(b.value(0, QStringLiteral("A23")).toDouble(), 20.0);
        // D4 must hold 45356, the serial of 2024-03-05, with no time part.
        QCOMPARE(b.value(0, QStringLiteral("D4")).toDouble(), double(excelDay(due)));
        QCOMPARE(b.value(0, QStringLiteral("D5")).toDouble(), double(excelDay(due.addDays(1))));
        QCOMPARE(b.value(1, QStringLiteral("B1")).toDouble(), 0.75);

        // looks: the bold red text, the title's border and size, the captions' fill and wrap
        const QString red = b.font(0, QStringLiteral("A2"));
        // The font colour is stored with an alpha byte in front, so Qt::red appears as FFFF0000.
        QVERIFY2(red.contains(QStringLiteral("<b/>")) && red.contains(QStringLiteral("FFFF0000")), qPrintable(red));
        // B4 uses line, which sets no bold, so it must not share the urgent font.
        QVERIFY(!b.font(0, QStringLiteral("B4")).contains(QStringLiteral("<b/>")));
        const QString titleFont = b.font(0, QStringLiteral("A1"));
        QVERIFY2(titleFont.contains(QStringLiteral("<sz val=\"16\"/>")) && titleFont.contains(QStringLiteral("宋体")),
                 qPrintable(titleFont));
        QVERIFY(b.border(0, QStringLiteral("A1")).contains(QStringLiteral("<left style=\"thin\">")));
        QVERIFY(b.border(0, QStringLiteral("C4")).contains(QStringLiteral("<bottom style=\"thin\">")));
        // A2 uses urgent, which sets no border, so its border entry carries no style attribute at
        // all.
        QVERIFY(!b.border(0, QStringLiteral("A2")).contains(QStringLiteral("style=")));
        QVERIFY(b.xf(0, QStringLiteral("A1")).contains(QStringLiteral("horizontal=\"center\" vertical=\"center\"")));
        QVERIFY(b.fill(0, QStringLiteral("A3")).contains(QStringLiteral("FFDDEBF7")));
        QVERIFY(b.xf(0, QStringLiteral("A3")).contains(QStringLiteral("wrapText=\"1\"")));
        // Data rows use line, so they must not share the captions' fill.
        QVERIFY(!b.fill(0, QStringLiteral("A4")).contains(QStringLiteral("FFDDEBF7")));
        QVERIFY(b.styles.contains(QStringLiteral("formatCode=\"0.00\"")));

        // page set-up of the notice; the progress sheet stays portrait
        const QString setup = b.element(0, QStringLiteral("pageSetup"));
        QCOMPARE(attribute(setup, QStringLiteral("orientation")), QStringLiteral("landscape"));
        // No setting above asks for a paper size, so this is the value the writer puts by default.
        QCOMPARE(attribute(setup, QStringLiteral("paperSize")), QStringLiteral("9"));
        // fitToPageWidth fits the width only: fitToHeight 0 leaves the number of pages down the
        // sheet free.
        QCOMPARE(attribute(setup, QStringLiteral("fitToHeight")), QStringLiteral("0"));
        QVERIFY(b.element(0, QStringLiteral("pageSetUpPr")).contains(QStringLiteral("fitToPage=\"1\"")));
        QVERIFY(attribute(b.element(1, QStringLiteral("pageSetup")), QStringLiteral("orientation")) != QLatin1String("landscape"));
        const QString margins = b.element(0, QStringLiteral("pageMargins"));
        // Margins are given in millimetres and stored in inches: 10 mm becomes 10 / 25.4 ≈ 0.3937.
        QVERIFY(qAbs(attribute(margins, QStringLiteral("left")).toDouble() - 10 / 25.4) < 1e-6);
        QVERIFY(qAbs(attribute(margins, QStringLiteral("top")).toDouble() - 20 / 25.4) < 1e-6);
        // Header and footer text is XML-escaped in the sheet, so each & arrives as &amp; and must
        // be unescaped before comparing.
        QCOMPARE(unescape(all(b.sheets[0], QStringLiteral("<oddHeader>([^<]*)</oddHeader>")).value(0)),
                 QStringLiteral("&C生产通知单"));
        QCOMPARE(unescape(all(b.sheets[0], QStringLiteral("<oddFooter>([^<]*)</oddFooter>")).value(0)),
                 QStringLiteral("&C第 &P 页 共 &N 页"));

        // column widths (the file adds the cell padding) and the title row's height
        const QStringList cols = all(b.sheets[0], QStringLiteral("(<col [^>]*/>)"));
        // One <col> element per setColumnWidth call, each covering a single column.
        QCOMPARE(cols.size(), 4);
        const QList<qreal> widths{8, 12, 10, 14};
        for (int c = 0; c < cols.size(); ++c) {
            // Columns are one-based in the file: column 0 is min="1".
            QCOMPARE(attribute(cols[c], QStringLiteral("min")).toInt(), c + 1);
            const qreal w = attribute(cols[c], QStringLiteral("width")).toDouble();
            // For a requested width of 8, any stored width from 8 up to but not including 9
            // passes.
            QVERIFY2(w >= widths[c] && w < widths[c] + 1, qPrintable(cols[c]));
        }
        // element() takes the first <row>, which must be the title row given a height of 30.
        const QString row1 = b.element(0, QStringLiteral("row"));
        QCOMPARE(attribute(row1, QStringLiteral("r")), QStringLiteral("1"));
        QCOMPARE(attribute(row1, QStringLiteral("ht")), QStringLiteral("30"));
        QVERIFY(b.element(0, QStringLiteral("pane")).contains(QStringLiteral("topLeftCell=\"A4\"")));
        QVERIFY(b.element(0, QStringLiteral("pane")).contains(QStringLiteral("state=\"frozen\"")));
        // The progress sheet has no freezePanes call, so it must have no pane element at all.
        QVERIFY(b.element(1, QStringLiteral("pane")).isEmpty());

        // one style per look: the default and one per description used
        QCOMPARE(formats, formatsAfterFirstLine + 1);   // the progress sheet's text
        // cellXfs must hold exactly one entry more than formatCount(), so the writer adds nothing
        // besides its formats and that one entry.
        QCOMPARE(attribute(all(b.styles, QStringLiteral("(<cellXfs[^>]*>)")).value(0), QStringLiteral("count")).toInt(),
                 formats + 1);
    }

    // write() picks the kind of cell from the value.
    void variants_data()
    {
        // stored is what the file must hold: the shared string for s, the number for n; it is not
        // checked for blank.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");   // s: text, n: number, blank: no value
        QTest::addColumn<QString>("stored");
        QTest::newRow("integer") << QVariant(42) << "n" << "42";
        QTest::newRow("decimal") << QVariant(3.25) << "n" << "3.25";
        QTest::newRow("code with zeros") << QVariant(QStringLiteral("007")) << "s" << "007";
        QTest::newRow("digits as text stay text") << QVariant(QStringLiteral("12.50")) << "s" << "12.50";
        QTest::newRow("chinese") << QVariant(QStringLiteral("裁床")) << "s" << "裁床";
        // 2024-01-01 is serial 45292.
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1)) << "n" << QString::number(excelDay(QDate(2024, 1, 1)));
        // 18:00 is three quarters of a day, so the expected value is 45292.75, printed with two
        // decimals.
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 1, 1), QTime(18, 0))) << "n"
                                       << QString::number(excelDay(QDate(2024, 1, 1)) + 0.75, 'f', 2);
        // A null QVariant must give a cell element that has no value.
        QTest::newRow("null") << QVariant() << "blank" << "";
    }

    void variants()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, stored);
        const QString file = path(QStringLiteral("variants"));
        {
            TSpreadsheet book(file);
            CellFormat boxed;
            boxed.border = CellFormat::Border::Thin;   // a blank cell is written only with a format
            book.addSheet(QStringLiteral("数据")).write(0, 0, value, boxed);
            book.save();
        }
        const Book b(file);
        const QString cell = b.cell(0, QStringLiteral("A1"));
        // The cell element must exist for every kind, blank included; on failure the sheet's XML
        // is printed.
        QVERIFY2(!cell.isEmpty(), qPrintable(b.sheets.value(0)));
        if (kind == QLatin1String("s")) {
            QCOMPARE(b.text(0, QStringLiteral("A1")), stored);
        } else if (kind == QLatin1String("n")) {
            // Numbers and dates must not go through the shared strings.
            QCOMPARE(b.text(0, QStringLiteral("A1")), QString());
            // Compared as doubles, so only the value counts, not how the number is spelled in the
            // file.
            QCOMPARE(b.value(0, QStringLiteral("A1")).toDouble(), stored.toDouble());
        } else {
            QVERIFY(!cell.contains(QStringLiteral("<v>")));
        }
    }

    // Failures name the file; nothing is left behind by a book never saved.
    void errors_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("sheets");
        // For a missing folder nothing besides the file is named, so the empty string is used,
        // which every message contains.
        QTest::addColumn<QString>("named");   // what the message names beside the file
        QTest::newRow("missing folder") << "no-such-folder" << QStringList{"进度"} << "";
        QTest::newRow("same sheet twice") << "" << QStringList{"进度", "进度"} << "进度";
        QTest::newRow("slash in a sheet name") << "" << QStringList{"1/2月"} << "1/2月";
        // A name of 32 copies of one character, which the writer must reject for its length.
        QTest::newRow("sheet name too long") << "" << QStringList{QString(32, QChar(0x8868))} << QString(32, QChar(0x8868));
    }

    void errors()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, sheets);
        QFETCH(QString, named);
        // Rows with a folder place the file inside a subfolder of m_dir that does not exist.
        const QString file = folder.isEmpty() ? path(QStringLiteral("bad"))
                                              : m_dir.filePath(folder + QStringLiteral("/bad.xlsx"));
        // Removes a file an earlier row may have left, so the existence check below sees only this
        // row's outcome.
        QFile::remove(file);
        QString message;
        // The whole write sits in the try, because the failure may come from the constructor,
        // addSheet or save, and each must throw SpreadsheetError.
        try {
            TSpreadsheet book(file);
            for (const QString &s : sheets)
                book.addSheet(s).writeText(0, 0, QStringLiteral("x"));
            book.save();
        } catch (const SpreadsheetError &e) {
            message = e.text();
        }
        // If nothing threw, message stays empty and this check fails.
        QVERIFY2(message.startsWith(QStringLiteral("无法写入文件：") + file), qPrintable(message));
        QVERIFY2(message.contains(named), qPrintable(message));
        // Even after a failure, no file, not even a partial one, may remain at the path.
        QVERIFY(!QFile::exists(file));
    }

    void notSavedWritesNothing()
    {
        const QString file = path(QStringLiteral("unsaved"));
        {
            TSpreadsheet book(file);
            // The book goes out of scope without save(), so its destructor must write nothing.
            book.addSheet(QStringLiteral("进度")).writeNumber(0, 0, 1);
        }
        QVERIFY(!QFile::exists(file));
        // A second writer on the same path, with one empty sheet that save() must still write.
        TSpreadsheet book(file);
        book.addSheet(QStringLiteral("进度"));
        book.save();
        QVERIFY(QFile::exists(file));
        QVERIFY_THROWS_EXCEPTION(SpreadsheetError, book.save());   // once only
    }
};

QTEST_MAIN(TstSpreadsheet)
#include "tst_spreadsheet.moc"
