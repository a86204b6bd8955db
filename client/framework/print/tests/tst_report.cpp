/*
 * Tests report printing end to end. Each test builds a Report, usually the fixed-width material
 * bill from sampleReport, and prints it with PrintReportToPdf. It reads the PDF back through the
 * external pdftotext tool, as plain text per page or as word boxes, and checks the text and where
 * it lands. linesForPages finds the smallest line count that gives a wanted page count, so the
 * tests do not hard-code how many lines fit on a page. initTestCase must run first: it points
 * settings into the temporary folder, opens the test database and fails the whole case if
 * pdftotext is absent.
 */
#include "db/dataset.h"
#include "print/preview.h"
#include "print/reportprinter.h"
#include "recordingsink.h"
#include "settings.h"
#include "testdb.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using namespace qorvan;

namespace {

constexpr qreal kPtPerMm = 72 / 25.4;

// Layout mode pads columns with varying spaces, so checks compare text with all whitespace
// removed, e.g. "第 1 页 共 3 页" becomes "第1页共3页".
QString noSpaces(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Returns an empty string on a non-zero exit or after 60 s without finishing, so callers see no
// pages or words and fail on counts rather than throwing.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of each page, as a reader of the PDF gets it.
QStringList pdfPages(const QString &path)
{
    // -layout keeps the cells of one table line on one text line, "-" writes to standard output,
    // and pdftotext ends each page with a form feed.
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                          QStringLiteral("-layout"), path, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    // The form feed after the last page leaves an empty piece that would count as an extra page;
    // empty output also ends up as an empty list.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

struct Word {
    QString text;
    // pdftotext -bbox reports these in points, with y growing downward.
    qreal xMin, yMin, xMax, yMax;   // points from the top left of the page
};
struct BoxPage {
    qreal width = 0, height = 0;
    QList<Word> words;
};

// Parses the HTML of pdftotext -bbox with regular expressions, one BoxPage per <page> element; the
// piece after the last </page> has no page tag and is skipped.
QList<BoxPage> pdfWords(const QString &path)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression pageRe(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordRe(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<BoxPage> pages;
    for (const QString &chunk : html.split(QStringLiteral("</page>"))) {
        const QRegularExpressionMatch m = pageRe.match(chunk);
        if (!m.hasMatch())
            continue;
        BoxPage page{m.captured(1).toDouble(), m.captured(2).toDouble(), {}};
        for (auto it = wordRe.globalMatch(chunk); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            // Capture 5 is the word text, captures 1 to 4 are its box.
            page.words << Word{w.captured(5), w.captured(1).toDouble(), w.captured(2).toDouble(),
                               w.captured(3).toDouble(), w.captured(4).toDouble()};
        }
        pages << page;
    }
    return pages;
}

QString code(QChar prefix, int line)
{
    // Fixed width makes every code unique and never part of another below 10000, e.g. code('M', 7)
    // is "M0007", so linesOn can find lines by substring.
    return QStringLiteral("%1%2").arg(prefix).arg(line, 4, 10, QLatin1Char('0'));
}

QString money(double v)
{
    // Two fixed decimals as the 2-decimal columns print, e.g. money(2.5) is "2.50".
    return QString::number(v, 'f', 2);
}

// Lines 1…n: quantity n × 1.25, amount n × 5, so that sums are exact.
QList<QVariantList> sampleLines(int count, QChar prefix = QLatin1Char('M'))
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantList{i, code(prefix, i), QStringLiteral("红色棉布%1号").arg(i), QStringLiteral("大红"), i * 1.25,
                             4.0, i * 5.0};
    return rows;
}

// A material bill: every width fixed, 190 mm on A4 between 10 mm margins.
Report sampleReport(int lines)
{
    Report r;
    r.title = QStringLiteral("裁床领料单");
    // 10+28+60+20+22+20+30 = 190 mm. Quantity and amount carry true in the sixth field and get
    // totals, price prints three decimals, and the name column carries true in the last field, the
    // field that longText shows wraps text.
    r.columns = {{QStringLiteral("序号"), 10, 1, Qt::AlignHCenter},
                 {QStringLiteral("物料编号"), 28},
                 {QStringLiteral("物料名称"), 60, 1, Qt::AlignLeft, -1, false, true},
                 {QStringLiteral("颜色"), 20},
                 {QStringLiteral("数量"), 22, 1, Qt::AlignRight, 2, true},
                 {QStringLiteral("单价"), 20, 1, Qt::AlignRight, 3},
                 {QStringLiteral("金额"), 30, 1, Qt::AlignRight, 2, true}};
    ReportSection &s = r.section();
    // Each field prints as caption, full-width colon, value, which content() looks for on every
    // page.
    s.headerFields = {{QStringLiteral("单号"), QStringLiteral("CL-0001")},
                      {QStringLiteral("日期"), QStringLiteral("2024-03-05")},
                      {QStringLiteral("款号"), QStringLiteral("K-8821")},
                      {QStringLiteral("客户"), QStringLiteral("华美服饰（精梳棉）")}};
    s.rows = sampleLines(lines);
    r.footerFields = {{QStringLiteral("制单人"), QStringLiteral("张三")}, {QStringLiteral("审核人"), QStringLiteral("李四")}};
    return r;
}

// Inclusive range; from > to gives 0, so a report with no lines expects a zero total.
double quantitySum(int from, int to)   // lines from…to
{
    double sum = 0;
    for (int i = from; i <= to; ++i)
        sum += i * 1.25;
    return sum;
}

// Lines of the sample whose code is on a page.
QList<int> linesOn(const QString &pageText, int count, QChar prefix = QLatin1Char('M'))
{
    // Checks codes 1…count against the page text, giving line numbers in ascending order.
    QList<int> found;
    for (int i = 1; i <= count; ++i)
        if (pageText.contains(code(prefix, i)))
            found << i;
    return found;
}

} // namespace

class TstReport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDb> m_t;

    // Every PDF goes into the temporary folder, so repeated names overwrite earlier files of the
    // run.
    QString pdfPath(const QString &name) const { return m_dir.filePath(name + QStringLiteral(".pdf")); }

    // The number of lines that makes a report exactly `pages` pages long.
    static int linesForPages(int pages, const std::function<Report(int)> &make = sampleReport)
    {
        // Linear search from 1 to 1999 lines; returns the first count that gives exactly `pages`
        // pages, or -1 if none does.
        for (int n = 1; n < 2000; ++n)
            if (ReportPageCount(make(n)) == pages)
                return n;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        QVERIFY(m_dir.isValid());
        // Settings are kept in the temporary folder for the run.
        setSettingsFolder(m_dir.path());
        m_t = std::make_unique<test::TestDb>(false);
        // Every content check needs pdftotext, so its absence fails the case at once rather than
        // test by test.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QFAIL("pdftotext is missing (poppler-utils)");
    }

    // What reaches paper, page by page: title, header values and the table
    // captions on every page, each line once and in order, the totals after
    // the last line only, the footer and the page line everywhere.
    void content_data()
    {
        // Zero lines still print one page, hence std::max(1, pages) below.
        QTest::addColumn<int>("pages");   // 0: a report without lines
        QTest::newRow("no lines") << 0;
        QTest::newRow("one page") << 1;
        QTest::newRow("three pages") << 3;
    }

    void content()
    {
        QFETCH(int, pages);
        const int lines = pages == 0 ? 0 : linesForPages(pages);
        QVERIFY(lines >= 0);
        const QString path = pdfPath(QStringLiteral("content"));
        test::RecordingSink sink;
        QVERIFY(PrintReportToPdf(sampleReport(lines), path));
        // A normal print reports no message to the recording sink.
        QCOMPARE(sink.texts, QStringList());
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), std::max(1, pages));
        int next = 1;
        for (int p = 0; p < text.size(); ++p) {
            const QString t = noSpaces(text[p]);
            // Title, header fields, captions and footer repeat on each page.
            for (const char *s : {"裁床领料单", "单号：CL-0001", "日期：2024-03-05", "款号：K-8821", "客户：华美服饰（精梳棉）",
                                  "序号", "物料编号", "物料名称", "颜色", "数量", "单价", "金额", "制单人：张三", "审核人：李四"})
                QVERIFY2(t.contains(QString::fromUtf8(s)), s);
            QVERIFY(t.contains(noSpaces(QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(text.size()))));
            const QList<int> here = linesOn(t, lines);
            if (lines > 0)
                QVERIFY(!here.isEmpty());
            for (int i : here) {
                // One counter running over all pages proves order, no repeats and, with the check
                // after the loop, no gaps.
                QCOMPARE(i, next++);   // in order, none twice, none left out
                QVERIFY(t.contains(noSpaces(QStringLiteral("红色棉布%1号").arg(i))));
                QVERIFY2(t.contains(money(i * 1.25) + QStringLiteral("4.000") + money(i * 5.0)), qPrintable(code('M', i)));
            }
            const bool last = p + 1 == text.size();
            // The totals row appears on the last page and on no other.
            QCOMPARE(t.contains(QStringLiteral("合计")), last);
        }
        QCOMPARE(next, lines + 1);
        // n(n+1)/2 is always whole; for 3 lines the quantity is 7.50 and the amount 6 × 5, giving
        // "合计7.5030.00".
        const QString totals = QStringLiteral("合计") + money(quantitySum(1, lines)) + money(lines * (lines + 1) / 2 * 5.0);
        QVERIFY2(noSpaces(text.last()).contains(totals), qPrintable(totals));
        // Also checks the page line with its spaces exactly as printed.
        if (pages == 3)
            QVERIFY(text[0].contains(QStringLiteral("第 1 页 共 3 页")));
    }

    // A total is the sum of the lines as printed, not of the raw values.
    void totals_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QString>("total");
        // Each 1.006 prints as 1.01, so the total is 3.03; the raw sum 3.018 would print 3.02.
        QTest::newRow("rounded up") << QVariantList{1.006, 1.006, 1.006} << 2 << QStringList{"1.01", "1.01", "1.01"}
                                    << "3.03";
        // 2.5 with no decimals prints "3", so the printed total is 6, not 5.
        QTest::newRow("halves, no decimals") << QVariantList{2.5, 2.5} << 0 << QStringList{"3", "3"} << "6";
        QTest::newRow("numbers as text") << QVariantList{"12.50", "0.25"} << 2 << QStringList{"12.50", "0.25"} << "12.75";
        // A null and an empty string print blank and add nothing; 1 with one decimal prints "1.0",
        // total -3.5 + 1 = -2.5.
        QTest::newRow("blanks and negatives") << QVariantList{QVariant(), -3.5, QString(), 1}
                                              << 1 << QStringList{"", "-3.5", "", "1.0"} << "-2.5";
        // totalText gives an empty string here (see below), yet the PDF still shows 合计0.00.
        QTest::newRow("no lines") << QVariantList{} << 2 << QStringList{} << "0.00";
    }

    void totals()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, decimals);
        QFETCH(QStringList, printed);
        QFETCH(QString, total);
        Report r;
        r.title = QStringLiteral("计件汇总");
        r.columns = {{QStringLiteral("工号"), 30}, {QStringLiteral("件数"), 30, 1, Qt::AlignRight, decimals, true}};
        for (int i = 0; i < values.size(); ++i)
            r.section().rows << QVariantList{QStringLiteral("E%1").arg(i), values[i]};
        // The printer is used directly to check cell formatting and the total of column 1, before
        // comparing with the PDF.
        const TReportPrinter printer(r);
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(printer.cellText(values[i], 1), printed[i]);
        QCOMPARE(printer.totalText(0, 1), values.isEmpty() ? QString() : total);
        const QString path = pdfPath(QStringLiteral("totals"));
        QVERIFY(PrintReportToPdf(r, path));
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), 1);
        QVERIFY2(noSpaces(text[0]).contains(QStringLiteral("合计") + total), qPrintable(text[0]));
    }

    // With sub-totals, each page of a long section shows the sum of its own lines.
    void pageSubtotals()
    {
        // Three pages for the plain report; sub-total rows take space, so the output may run to
        // more pages, hence >= 3 below.
        const int lines = linesForPages(3);
        Report r = sampleReport(lines);
        r.pageSubtotals = true;
        const QString path = pdfPath(QStringLiteral("subtotals"));
        QVERIFY(PrintReportToPdf(r, path));
        const QStringList text = pdfPages(path);
        QVERIFY(text.size() >= 3);
        int seen = 0;
        for (const QString &page : text) {
            const QString t = noSpaces(page);
            const QList<int> here = linesOn(t, lines);
            QVERIFY(!here.isEmpty());
            seen += int(here.size());
            const double qty = quantitySum(here.first(), here.last());
            const QString expected = QStringLiteral("本页小计") + money(qty) + money(qty * 4);
            QVERIFY2(t.contains(expected), qPrintable(expected + QLatin1Char('\n') + page));
        }
        QCOMPARE(seen, lines);

        // one page: the sub-total would only repeat the total
        r.section().rows = sampleLines(3);
        QVERIFY(PrintReportToPdf(r, path));
        QVERIFY(!pdfPages(path).constFirst().contains(QStringLiteral("本页小计")));
    }

    // 分页打印: every section starts a page of its own with its own header,
    // lines and totals; page numbers count the whole document.
    void sections()
    {
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
        const QList<QChar> prefixes{QLatin1Char('Z'), QLatin1Char('L'), QLatin1Char('W')};
        // One report holding only the second employee's section, so linesForPages finds how many
        // lines make that section two pages long.
        auto oneEmployee = [&](int lines) {
            Report r = sampleReport(0);
            // sampleReport(0) keeps the title, columns and footer; its section is dropped for
            // per-employee ones.
            r.sections.clear();
            r.addSection({{QStringLiteral("员工"), names[1]}}).rows = sampleLines(lines, prefixes[1]);
            return r;
        };
        // Counts 3, N and 0: one page, two pages, and an empty section that still takes a page.
        const QList<int> counts{3, linesForPages(2, oneEmployee), 0};   // the second spans two pages
        QVERIFY(counts[1] > 0);
        Report r = sampleReport(0);
        r.sections.clear();
        for (int s = 0; s < names.size(); ++s)
            r.addSection({{QStringLiteral("员工"), names[s]}}).rows = sampleLines(counts[s], prefixes[s]);
        const QString path = pdfPath(QStringLiteral("sections"));
        QVERIFY(PrintReportToPdf(r, path));
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), ReportPageCount(r));
        QVERIFY(text.size() >= 4);

        const TReportPrinter printer(r);
        QPrinter layoutOf(QPrinter::HighResolution);
        // preparePrinter sets up layoutOf so sectionOfPage can map a page index to a section
        // index.
        printer.preparePrinter(layoutOf);
        QList<int> next{1, 1, 1};
        QList<int> pagesOf{0, 0, 0};
        int previous = 0;
        for (int p = 0; p < text.size(); ++p) {
            const QString t = noSpaces(text[p]);
            const int s = printer.sectionOfPage(layoutOf.pageLayout(), p);
            // Section indexes never go back from one page to the next.
            QVERIFY(s >= previous);
            previous = s;
            ++pagesOf[s];
            for (int o = 0; o < names.size(); ++o) {
                QCOMPARE(t.contains(QStringLiteral("员工：") + names[o]), o == s);
                if (o != s)
                    QVERIFY(linesOn(t, 200, prefixes[o]).isEmpty());   // no line of another section
            }
            for (int i : linesOn(t, counts[s], prefixes[s]))
                QCOMPARE(i, next[s]++);
            QVERIFY(t.contains(noSpaces(QStringLiteral("第 %1 页 共 %2 页").arg(p + 1).arg(text.size()))));
            // The totals of a section belong on its last page; the empty section has quantity
            // 0.00.
            const bool lastOfSection = p + 1 == text.size() || printer.sectionOfPage(layoutOf.pageLayout(), p + 1) != s;
            QCOMPARE(t.contains(QStringLiteral("合计") + money(quantitySum(1, counts[s]))), lastOfSection);
        }
        // Page counts per section: 1, 2 and 1.
        QCOMPARE(pagesOf, (QList<int>{1, 2, 1}));
        for (int s = 0; s < names.size(); ++s)
            QCOMPARE(next[s], counts[s] + 1);
    }

    // Chinese comes out as Chinese, in an embedded font that has the glyphs.
    void chineseText()
    {
        Report r = sampleReport(2);
        r.title = QStringLiteral("面料：纯棉（精梳）／染色，缩水率≤3％");
        const QString path = pdfPath(QStringLiteral("cjk"));
        QVERIFY(PrintReportToPdf(r, path));
        QVERIFY(noSpaces(pdfPages(path).constFirst()).contains(QStringLiteral("面料：纯棉（精梳）／染色，缩水率≤3％")));
        const QString fonts = run(QStringLiteral("pdffonts"), {path});
        // pdffonts lists the fonts in the PDF; the test accepts a name containing UMing or CJK.
        QVERIFY2(fonts.contains(QStringLiteral("UMing")) || fonts.contains(QStringLiteral("CJK")), qPrintable(fonts));
    }

    // A long text stays inside its column: cut with an ellipsis, or wrapped
    // onto more lines, but never painted over the next column.
    void longText()
    {
        // 101 characters in column 甲 with no wrap flag, 121 characters in wrapping column 乙; both
        // exceed their widths.
        const QString cut = QStringLiteral("E") + QStringLiteral("ABCDEFGHIJ").repeated(10);
        const QString wrapped = QStringLiteral("W") + QStringLiteral("0123456789").repeated(12);
        Report r;
        r.columns = {{QStringLiteral("甲"), 40}, {QStringLiteral("乙"), 40, 1, Qt::AlignLeft, -1, false, true},
                     {QStringLiteral("丙"), 30}};
        r.section().rows << QVariantList{cut, wrapped, QStringLiteral("NEIGHBOUR")};
        const QString path = pdfPath(QStringLiteral("long"));
        QVERIFY(PrintReportToPdf(r, path));
        const QList<BoxPage> pages = pdfWords(path);
        QCOMPARE(pages.size(), 1);
        const qreal left = 10 * kPtPerMm;
        // Allows half a point for rounding in the reported boxes.
        auto inside = [](const Word &w, qreal from, qreal to) { return w.xMin >= from - 0.5 && w.xMax <= to + 0.5; };
        QString cutSeen;
        QString wrappedSeen;
        QSet<int> wrappedLines;
        bool neighbour = false;
        for (const Word &w : pages[0].words) {
            if (w.text.startsWith(QLatin1Char('E'))) {
                QVERIFY2(inside(w, left, left + 40 * kPtPerMm), qPrintable(w.text));
                cutSeen = w.text;
            } else if (w.text.startsWith(QLatin1Char('W')) || (w.text.at(0).isDigit() && w.xMin < left + 80 * kPtPerMm)) {
                QVERIFY2(inside(w, left + 40 * kPtPerMm, left + 80 * kPtPerMm), qPrintable(w.text));
                wrappedSeen += w.text;
                // Distinct rounded tops count the printed lines of the wrapped cell.
                wrappedLines << qRound(w.yMin);
            } else if (w.text == QLatin1String("NEIGHBOUR")) {
                QVERIFY(inside(w, left + 80 * kPtPerMm, left + 110 * kPtPerMm));
                neighbour = true;
            }
        }
        QVERIFY(neighbour);
        // U+2026 is the ellipsis; the cut must be shorter than the text yet keep more than five
        // characters.
        QVERIFY2(cutSeen.endsWith(QChar(0x2026)) && cutSeen.size() < cut.size() && cutSeen.size() > 5, qPrintable(cutSeen));
        // All before the ellipsis must be the start of the original text.
        QVERIFY(cut.startsWith(cutSeen.chopped(1)));
        QCOMPARE(wrappedSeen, wrapped);   // whole, over several lines
        QVERIFY(wrappedLines.size() >= 2);
    }

    // Landscape pages are wider than high and hold fewer lines.
    void landscape()
    {
        const int lines = linesForPages(3);
        Report r = sampleReport(lines);
        const int portraitPages = ReportPageCount(r);
        r.orientation = QPageLayout::Landscape;
        const QString path = pdfPath(QStringLiteral("landscape"));
        QVERIFY(PrintReportToPdf(r, path));
        const QList<BoxPage> pages = pdfWords(path);
        QCOMPARE(pages.size(), ReportPageCount(r));
        QVERIFY(pages.size() > portraitPages);
        // A4 landscape is 297 × 210 mm, about 841.9 × 595.3 pt.
        QVERIFY(qAbs(pages[0].width - 297 * kPtPerMm) < 1);
        QVERIFY(qAbs(pages[0].height - 210 * kPtPerMm) < 1);
        const QStringList text = pdfPages(path);
        // Joining all pages checks that no line is lost across page breaks.
        QCOMPARE(linesOn(noSpaces(text.join(QString())), lines).size(), lines);
    }

    // Lines read from a data set and from a model print as the values they hold.
    void rowsFromData()
    {
        db::Database &d = m_t->db();
        d.exec(QStringLiteral("CREATE TABLE TReportSample (SeqNo INTEGER NOT NULL PRIMARY KEY, ItemCode VARCHAR(20), "
                              "Qty NUMERIC(12,2))"));
        for (int i = 1; i <= 4; ++i)
            d.exec(QStringLiteral("INSERT INTO TReportSample VALUES (?, ?, ?)"), {i, code('D', i), i * 2.25});
        db::DataSet ds;
        ds.open(d, QStringLiteral("SELECT SeqNo, ItemCode, Qty FROM TReportSample ORDER BY SeqNo"));
        QStandardItemModel model(3, 2);
        for (int i = 0; i < 3; ++i) {
            model.setData(model.index(i, 0), code('Q', i + 1));
            model.setData(model.index(i, 1), (i + 1) * 0.5);
        }

        Report r;
        r.columns = {{QStringLiteral("编号"), 40}, {QStringLiteral("数量"), 30, 1, Qt::AlignRight, 2, true}};
        // "itemcode" is given in lower case though the column is ItemCode; the test expects it to
        // be found.
        r.section().rows = ReportRows(ds, {QStringLiteral("itemcode"), QStringLiteral("Qty")});
        // Model rows hold 0.5, 1.0 and 1.5, totalling 3.00; the second section prints on its own
        // page.
        r.addSection().rows = ReportRows(model);
        QCOMPARE(r.sections[0].rows.size(), 4);
        QCOMPARE(r.sections[1].rows.size(), 3);
        const QString path = pdfPath(QStringLiteral("rows"));
        QVERIFY(PrintReportToPdf(r, path));
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), 2);
        for (int i = 1; i <= 4; ++i)
            QVERIFY(noSpaces(text[0]).contains(code('D', i) + money(i * 2.25)));
        QVERIFY(noSpaces(text[0]).contains(QStringLiteral("合计22.50")));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(noSpaces(text[1]).contains(code('Q', i) + money(i * 0.5)));
        QVERIFY(noSpaces(text[1]).contains(QStringLiteral("合计3.00")));

        // An unknown field name throws std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReportRows(ds, {QStringLiteral("NoSuchField")}));
    }

    void pdfErrorIsShown()
    {
        test::RecordingSink sink;
        // The folder does not exist, so writing fails.
        const QString bad = m_dir.filePath(QStringLiteral("no-such-folder/report.pdf"));
        QVERIFY(!PrintReportToPdf(sampleReport(3), bad));
        QCOMPARE(sink.texts.size(), 1);
        // Exactly one message is recorded, and it names the path.
        QVERIFY(sink.last().contains(bad));
    }

    // The preview window shows a report like a grid: its pages, laid out as
    // the report asks, with the buttons of the first page.
    void preview()
    {
        Report r = sampleReport(linesForPages(3));
        r.orientation = QPageLayout::Landscape;
        auto source = std::make_shared<TReportPrinter>(r);
        TPreviewForm form;
        form.setPageSource(source);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.pageSource(), source.get());
        // No grid printer is set when a page source is given.
        QVERIFY(!form.gridPrinter());
        QCOMPARE(form.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(form.pageCount(), ReportPageCount(r));
        QCOMPARE(form.pageCount(), source->pageCount(form.printer()->pageLayout()));
        QCOMPARE(form.statusText(), QStringLiteral("第 1 页 共 %1 页").arg(form.pageCount()));
        QVERIFY(!form.ToolButton_PriorPage->isEnabled());
        QVERIFY(form.ToolButton_NextPage->isEnabled());
        QVERIFY(form.ToolButton_PrintPdf->isEnabled());
        QVERIFY(form.ToolButton_PrintSetup->isEnabled());
        QTest::mouseClick(form.ToolButton_NextPage, Qt::LeftButton);
        QCOMPARE(form.statusText(), QStringLiteral("第 2 页 共 %1 页").arg(form.pageCount()));

        const QString path = pdfPath(QStringLiteral("from-preview"));
        QVERIFY(form.printToPdf(path));
        const QStringList text = pdfPages(path);
        QCOMPARE(text.size(), form.pageCount());
        // Page 2 repeats the column captions.
        QVERIFY(noSpaces(text[1]).contains(QStringLiteral("物料编号")));   // the captions again on page 2
    }

    // PreviewReport is modal and one at a time, like the grid's.
    void previewModal()
    {
        const Report r = sampleReport(5);
        QPointer<TPreviewForm> seen;
        bool modal = false;
        int pages = 0;
        // A zero timer fires inside the event loop that PreviewReport runs, reads the open form
        // and closes it with its Close button.
        QTimer::singleShot(0, this, [&] {
            seen = TPreviewForm::current();
            if (!seen)
                return;
            modal = seen->isModal();
            pages = seen->pageCount();
            QTest::mouseClick(seen->ToolButton_Close, Qt::LeftButton);
        });
        // If the form is still open after 10 s, reject ends PreviewReport so the test cannot hang.
        QTimer::singleShot(10000, this, [] {
            if (TPreviewForm *f = TPreviewForm::current())
                f->reject();
        });
        PreviewReport(r);
        QVERIFY(modal);
        QCOMPARE(pages, 1);
        // The QPointer goes null once the form is deleted after closing.
        QVERIFY(!seen);
        QVERIFY(!TPreviewForm::current());
    }

    // Pictures of report pages, for a person to look at.
    void snapshots()
    {
        // Runs only when the variable names an output folder.
        const QString dir = qEnvironmentVariable("QORVAN_PRINT_SNAPSHOTS");
        if (dir.isEmpty())
            QSKIP("set QORVAN_PRINT_SNAPSHOTS to a folder to get the pictures");
        Report r = sampleReport(linesForPages(2));
        r.pageSubtotals = true;
        const TReportPrinter printer(r);
        // Page index 1 is the second page.
        QVERIFY(printer.renderPage(printer.pageLayout(), 1, 100).save(dir + QStringLiteral("/report-page2.png")));
        QVERIFY(PrintReportToPdf(r, dir + QStringLiteral("/report.pdf")));
    }

    // Releases the test database before the temporary folder is removed.
    void cleanupTestCase() { m_t.reset(); }
};

QTEST_MAIN(TstReport)
#include "tst_report.moc"
