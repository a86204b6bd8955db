/*
 * Qt Test suite for printing a table view. TGridPrinter reads a QTableView's visible columns,
 * screen widths and displayed cell texts and lays them out in pages, and TPreviewForm shows the
 * pages, steps through them, zooms and prints. initTestCase fills one table with 400 rows; each
 * test opens a SampleGrid over the first rows it needs. Printed content is checked by painting
 * pages onto RecordingDevice, and PDF files by counting page objects or extracting their text.
 * Tests that open modal windows drive them from single-shot timers started before the blocking
 * call, with a later timer closing anything left open.
 */
#include "db/datasetmodel.h"
#include "print/gridprinter.h"
#include "print/preview.h"
#include "recordingsink.h"
#include "settings.h"
#include "testdb.h"

#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace qorvan;

namespace {

const QString kTitle = QStringLiteral("面料库存表");
// Chinese without spaces and a long code: both must wrap, neither may be cut.
const QString kLongRemark = QStringLiteral("这是一段很长的备注文字，用来检查打印时单元格里的文字会自动换行而不会被截断。"
                                           "面料颜色和尺码都要写清楚，以免裁床出错。")
                            + QStringLiteral("CODE0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
// initTestCase puts kLongRemark into this row only, so only the page holding row 2 must show it
// whole.
const int kLongRemarkRow = 2;   // 0-based

// Gives a fixed width with leading zeros: row 0 gives "A0001" and row 399 gives "A0400". No code
// is then a prefix of another.
QString code(int row)
{
    return QStringLiteral("A%1").arg(row + 1, 4, 10, QLatin1Char('0'));
}

// Printed text arrives item by item, and its spacing differs from the source strings. Comparing
// with all whitespace removed ignores that difference.
QString noSpaces(QString s)
{
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

QPageLayout a4Layout()
{
    // Uses narrow 1 mm margins; printedContent compares the printed grid width with this layout's
    // paint rectangle.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(1, 1, 1, 1), QPageLayout::Millimeter);
}

// Reads the file as Latin-1 so each byte maps to one character, then counts "/Type /Page" entries;
// the lookahead skips "/Pages". Returns -1 when the file cannot be opened.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

// A paint device that keeps the texts and lines drawn on it.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating any of them itself, so text reaches
    // drawTextItem as text items.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QString text;
    QList<qreal> verticalLines;   // x, in device units

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Only the transform is kept, so that drawLines can map lines into device units.
    void updateState(const QPaintEngineState &s) override
    {
        if (s.state() & QPaintEngine::DirtyTransform)
            m_transform = s.transform();
    }
    // Texts are appended in drawing order without positions; the tests only ask what a page
    // contains.
    void drawTextItem(const QPointF &, const QTextItem &ti) override { text += ti.text(); }
    using QPaintEngine::drawLines;
    // A line whose two x values match after the transform counts as vertical, and its x is
    // recorded on each drawing. One column edge drawn per row therefore appears many times, and
    // horizontal lines are dropped.
    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QLineF l = m_transform.map(lines[i]);
            if (qFuzzyCompare(l.x1(), l.x2()))
                verticalLines << l.x1();
        }
    }
    // Fills, paths, polygons and pixmaps are ignored; ticks are checked through the "√" text.
    void drawRects(const QRectF *, int) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    QTransform m_transform;
};

class RecordingDevice : public QPaintDevice {
public:
    RecordingEngine engine;
    QPaintEngine *paintEngine() const override { return const_cast<RecordingEngine *>(&engine); }

protected:
    // 1200 dpi over 20000 device units matches the reported 423 mm (20000 / 1200 × 25.4 ≈ 423.3).
    // That exceeds an A4 page at this resolution, about 9921 × 14031 units, so a whole page fits.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 1200;
        case PdmWidth:
        case PdmHeight:
            return 20000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 423;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

struct PageRecord {
    QString text;             // spaces removed
    QList<qreal> verticalLines;
};

PageRecord recordPage(const TGridPrinter &gp, int page)
{
    // The painter ends when its scope closes, before the recorded text is read.
    RecordingDevice dev;
    {
        QPainter p(&dev);
        gp.paintPage(p, a4Layout(), page);
    }
    return {noSpaces(dev.engine.text), dev.engine.verticalLines};
}

// Where the keyboard is while the user reads the pages.
QWidget *pageView(TPreviewForm &form)
{
    auto *view = form.Preview->findChild<QGraphicsView *>();
    // Falls back to the form when no graphics view is found, so key presses still reach a widget.
    return view ? view->viewport() : static_cast<QWidget *>(&form);
}

} // namespace

// The grid a list window would show: a data set over a table, captions and
// widths from column descs, one column hidden, a viewport of a few rows.
class SampleGrid {
public:
    // Screen widths in pixels, one per model column. With widthFactor 4 the grid becomes far wider
    // than an A4 page.
    static constexpr int kWidths[] = {80, 160, 70, 200, 60, 40};   // the fifth is hidden

    SampleGrid(db::Database &database, int rows, int widthFactor = 1)
    {
        // The bound value limits the query to SeqNo <= rows, so the grid holds exactly the first
        // rows of the table.
        ds.open(database,
                QStringLiteral("SELECT ItemCode, ItemName, Qty, Remark, Secret, Stopped FROM TPrintSample WHERE SeqNo <= ? ORDER BY SeqNo"),
                {rows});
        // The model is a child of the view. The view is declared last, so it is destroyed first
        // and takes the model with it before ds goes.
        model = new db::DataSetModel(&ds, &view);
        db::ColumnDef qty{QStringLiteral("Qty"), QStringLiteral("数量")};
        // Two decimals make row 1's quantity, 2 × 1.5 = 3, show as "3.00", which printedContent
        // expects on paper too.
        qty.decimals = 2;
        db::ColumnDef stopped{QStringLiteral("Stopped"), QStringLiteral("停用")};
        // Printed as "√" for the rows with r % 3 == 0.
        stopped.checkBox = true;
        model->setColumns({{QStringLiteral("ItemCode"), QStringLiteral("编号")},
                           {QStringLiteral("ItemName"), QStringLiteral("名称")},
                           qty,
                           {QStringLiteral("Remark"), QStringLiteral("备注")},
                           {QStringLiteral("Secret"), QStringLiteral("内部")},
                           stopped});
        view.setModel(model);
        for (int c = 0; c < model->columnCount(); ++c)
            view.setColumnWidth(c, kWidths[c] * widthFactor);
        // Column 4 holds "内部" and SECRET; their absence from every page shows that hidden columns
        // are skipped.
        view.setColumnHidden(4, true);
        // The viewport shows only a few rows, so the printout must take every row of the model,
        // not only those on screen.
        view.resize(300, 150);
    }
    db::DataSet ds;
    db::DataSetModel *model;
    QTableView view;
};

class TstPreview : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<test::TestDb> m_t;

    // Returns nullptr when the window is never exposed; callers then fail on QVERIFY(form).
    std::unique_ptr<TPreviewForm> openForm(SampleGrid &grid)
    {
        auto form = std::make_unique<TPreviewForm>();
        form->setGridPrinter(std::make_shared<TGridPrinter>(&grid.view, kTitle));
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            return nullptr;
        return form;
    }

private slots:
    void initTestCase()
    {
        QORVAN_REQUIRE_TEST_DB();
        // Settings go to the temporary folder, so WriteSetting in the tests leaves the user's
        // settings alone.
        setSettingsFolder(m_dir.path());
        m_t = std::make_unique<test::TestDb>(false);
        db::Database &d = m_t->db();
        d.exec(QStringLiteral("CREATE TABLE TPrintSample (SeqNo INTEGER NOT NULL PRIMARY KEY, ItemCode VARCHAR(20) NOT NULL, "
                              "ItemName VARCHAR(100), Qty NUMERIC(12,2), Remark VARCHAR(400), Secret VARCHAR(20), "
                              "Stopped SMALLINT NOT NULL DEFAULT 0)"));
        db::Transaction tr(d);
        // Qty is (r + 1) × 1.5. Secret holds the same word in every row. Stopped is 1 for rows 0,
        // 3, 6 and so on.
        for (int r = 0; r < 400; ++r)
            d.exec(QStringLiteral("INSERT INTO TPrintSample VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {r + 1, code(r), QStringLiteral("红色棉布%1号").arg(r + 1), (r + 1) * 1.5,
                    r == kLongRemarkRow ? kLongRemark : QString(), QStringLiteral("SECRET"), r % 3 == 0 ? 1 : 0});
        tr.commit();
    }

    void pagesAndButtons_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("severalPages");
        QTest::newRow("no rows") << 0 << false;
        QTest::newRow("one row") << 1 << false;
        QTest::newRow("a page") << 20 << false;
        QTest::newRow("several pages") << 250 << true;
    }

    void pagesAndButtons()
    {
        QFETCH(int, rows);
        QFETCH(bool, severalPages);
        SampleGrid grid(m_t->db(), rows);
        QCOMPARE(grid.model->rowCount(), rows);
        auto form = openForm(grid);
        QVERIFY(form);
        const int pages = form->pageCount();
        QCOMPARE(pages > 1, severalPages);
        // The form's count must equal the printer's count for the form's own page layout, which
        // page setup can change.
        QCOMPARE(pages, form->gridPrinter()->pageCount(form->printer()->pageLayout()));
        QCOMPARE(form->currentPage(), 1);
        QCOMPARE(form->statusText(), QStringLiteral("第 1 页 共 %1 页").arg(pages));
        QVERIFY(!form->ToolButton_PriorPage->isEnabled());
        QCOMPARE(form->ToolButton_NextPage->isEnabled(), severalPages);
        QVERIFY(form->ToolButton_Close->isEnabled());
        QVERIFY(!form->ToolButton_Stop->isEnabled());
        QVERIFY(form->ToolButton_PrintSetup->isEnabled());
        QVERIFY(form->ToolButton_PrintPdf->isEnabled());
        if (!severalPages)
            return;
        QTest::mouseClick(form->ToolButton_NextPage, Qt::LeftButton);
        QCOMPARE(form->currentPage(), 2);
        QVERIFY(form->ToolButton_PriorPage->isEnabled());
        form->showPage(pages);
        QCOMPARE(form->currentPage(), pages);
        QCOMPARE(form->statusText(), QStringLiteral("第 %1 页 共 %1 页").arg(pages));
        QVERIFY(!form->ToolButton_NextPage->isEnabled());
        QVERIFY(form->ToolButton_PriorPage->isEnabled());
        QTest::mouseClick(form->ToolButton_PriorPage, Qt::LeftButton);
        QCOMPARE(form->currentPage(), pages - 1);
        QVERIFY(form->ToolButton_NextPage->isEnabled());
    }

    // What reaches paper: every row once and in order, the visible columns
    // only, titles on every page, widths as on screen, long text whole, ticks.
    // A grid wider than the page is shrunk onto it.
    void printedContent_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("widthFactor");
        QTest::newRow("one page") << 5 << 1;
        QTest::newRow("several pages") << 250 << 1;
        QTest::newRow("wider than the page") << 250 << 4;
    }

    void printedContent()
    {
        QFETCH(int, rows);
        QFETCH(int, widthFactor);
        SampleGrid grid(m_t->db(), rows, widthFactor);
        const TGridPrinter gp(&grid.view, kTitle);
        const int pages = gp.pageCount(a4Layout());
        QCOMPARE(pages, GridPageCount(&grid.view, kTitle));
        int next = 0;   // the next row expected
        for (int page = 0; page < pages; ++page) {
            const PageRecord rec = recordPage(gp, page);
            for (const char *s : {"面料库存表", "编号", "名称", "数量", "备注", "停用"})
                QVERIFY2(rec.text.contains(QString::fromUtf8(s)), s);
            QVERIFY(rec.text.contains(noSpaces(QStringLiteral("第 %1 页 共 %2 页").arg(page + 1).arg(pages))));
            QVERIFY(!rec.text.contains(QStringLiteral("内部")));
            QVERIFY(!rec.text.contains(QStringLiteral("SECRET")));
            // rowsOnPage gives the half-open range [first, last). Each page must start where the
            // previous one ended, so together the pages cover every row once and in order, and the
            // check after the loop closes the range at rows.
            const auto [first, last] = gp.rowsOnPage(a4Layout(), page);
            QCOMPARE(first, next);
            QVERIFY(last > first);
            for (int r = first; r < last; ++r) {
                QVERIFY2(rec.text.contains(code(r)), qPrintable(code(r)));
                QVERIFY(rec.text.contains(noSpaces(QStringLiteral("红色棉布%1号").arg(r + 1))));
            }
            // code(last) is the next page's first row, or no row at all on the last page, so its
            // absence shows that no row spans two pages.
            QVERIFY(!rec.text.contains(code(last)));   // no row on two pages
            int ticked = 0;
            for (int r = first; r < last; ++r)
                ticked += r % 3 == 0;
            QCOMPARE(int(rec.text.count(QStringLiteral("√"))), ticked);
            if (first <= kLongRemarkRow && kLongRemarkRow < last)
                QVERIFY(rec.text.contains(noSpaces(kLongRemark)));
            next = last;

            // column edges in proportion to the widths on screen
            QList<qreal> xs = rec.verticalLines;
            std::sort(xs.begin(), xs.end());
            // Each edge is drawn once per row. Sorting, then merging x values less than one device
            // unit apart, leaves one value per column edge.
            xs.erase(std::unique(xs.begin(), xs.end(), [](qreal a, qreal b) { return std::abs(a - b) < 1; }), xs.end());
            // These are the running sums of the visible screen widths: 80, 80 + 160 = 240, + 70 =
            // 310, + 200 = 510, and + 40 = 550, with the hidden 60 skipped. widthFactor scales
            // every width alike, so the proportions hold for the wide grid too.
            const QList<qreal> expected{0, 80, 240, 310, 510, 550};
            QCOMPARE(xs.size(), expected.size());
            const qreal width = xs.last() - xs.first();
            for (int i = 0; i < xs.size(); ++i)
                QVERIFY(std::abs((xs[i] - xs.first()) / width - expected[i] / expected.last()) < 0.002);
            // fit to the page width: the printable width of A4 with 1 mm margins, at 1200 dpi
            QVERIFY2(std::abs(width - a4Layout().paintRectPixels(1200).width()) < 2, qPrintable(QString::number(width)));
        }
        QCOMPARE(next, rows);
        QCOMPARE(grid.model->index(1, 2).data().toString(), QStringLiteral("3.00"));
        // cellText gives the text as the grid displays it, not the stored number.
        QCOMPARE(gp.cellText(1, 2), QStringLiteral("3.00"));   // as the grid shows it
    }

    void zoomMenu_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("factor");
        const int custom = QPrintPreviewWidget::CustomZoom;
        QTest::newRow("500") << 0 << "500%" << custom << 5.0;
        QTest::newRow("200") << 1 << "200%" << custom << 2.0;
        QTest::newRow("150") << 2 << "150%" << custom << 1.5;
        QTest::newRow("100") << 3 << "100%" << custom << 1.0;
        QTest::newRow("75") << 4 << "75%" << custom << 0.75;
        QTest::newRow("50") << 5 << "50%" << custom << 0.5;
        QTest::newRow("25") << 6 << "25%" << custom << 0.25;
        QTest::newRow("10") << 7 << "10%" << custom << 0.1;
        QTest::newRow("page width") << 8 << "页面宽度" << int(QPrintPreviewWidget::FitToWidth) << 0.0;
        QTest::newRow("whole page") << 9 << "整页" << int(QPrintPreviewWidget::FitInView) << 0.0;
    }

    void zoomMenu()
    {
        QFETCH(int, tag);
        QFETCH(QString, caption);
        QFETCH(int, mode);
        QFETCH(double, factor);
        SampleGrid grid(m_t->db(), 30);
        auto form = openForm(grid);
        QVERIFY(form);
        QCOMPARE(form->PopupMenu_Zoom->actions().size(), 10);
        QAction *item = form->zoomItem(tag);
        QVERIFY(item);
        QCOMPARE(item->text(), caption);
        QCOMPARE(item->data().toInt(), tag);
        QCOMPARE(form->ToolButton_Zoom->menu(), form->PopupMenu_Zoom);
        // start from another setting so that the choice shows
        form->setZoom(tag == 9 ? 8 : 9);
        item->trigger();
        QCOMPARE(int(form->Preview->zoomMode()), mode);
        if (factor > 0)
            QCOMPARE(form->Preview->zoomFactor(), factor);
        QCOMPARE(form->zoomTag(), tag);
        int ticked = 0;
        for (QAction *a : form->PopupMenu_Zoom->actions())
            ticked += a->isChecked();
        // The items act as one exclusive group, with exactly one ticked.
        QCOMPARE(ticked, 1);
    }

    // The tick follows the preview when the scale changes some other way.
    void zoomTickFollowsPreview()
    {
        SampleGrid grid(m_t->db(), 30);
        auto form = openForm(grid);
        QVERIFY(form);
        QCOMPARE(form->zoomTag(), 8);   // opens at the page width
        form->Preview->setZoomFactor(0.5);
        form->Preview->updatePreview();
        // A factor of 0.5 matches the 50% item; 0.33 matches no item, so zoomTag reports -1.
        QCOMPARE(form->zoomTag(), 5);
        form->Preview->setZoomFactor(0.33);
        form->Preview->updatePreview();
        QCOMPARE(form->zoomTag(), -1);
    }

    void pageButtonRepeats()
    {
        SampleGrid grid(m_t->db(), 250);
        auto form = openForm(grid);
        QVERIFY(form);
        const int pages = form->pageCount();
        QVERIFY(pages >= 3);
        QToolButton *next = form->ToolButton_NextPage;
        QTest::mousePress(next, Qt::LeftButton);
        // 250 ms lies inside the delay before repeating starts.
        QTest::qWait(250);
        QCOMPARE(form->currentPage(), 1);   // no step before the first 400 ms
        QVERIFY(QTest::qWaitFor([&] { return form->currentPage() >= 2; }, 3000));
        // held down, it keeps stepping to the last page and stops there
        QVERIFY(QTest::qWaitFor([&] { return form->currentPage() == pages; }, 3000));
        // At the last page the next button disables itself, which ends the repeat.
        QVERIFY(!next->isEnabled());
        QTest::mouseRelease(next, Qt::LeftButton);
        QCOMPARE(form->currentPage(), pages);

        QToolButton *prior = form->ToolButton_PriorPage;
        QTest::mousePress(prior, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->currentPage() <= pages - 2; }, 3000));
        QTest::mouseRelease(prior, Qt::LeftButton);
        const int stoppedAt = form->currentPage();
        // After release, a further 300 ms must bring no step.
        QTest::qWait(300);
        QCOMPARE(form->currentPage(), stoppedAt);   // released: no more steps
    }

    void printToPdf()
    {
        SampleGrid grid(m_t->db(), 250);
        auto form = openForm(grid);
        QVERIFY(form);
        test::RecordingSink sink;
        const QString path = m_dir.filePath(QStringLiteral("preview.pdf"));
        QList<int> printed;
        connect(form.get(), &TPreviewForm::pagePrinted, this, [&](int page, int) { printed << page; });
        QVERIFY(form->printToPdf(path));
        // Empty sink texts show that no message was raised while printing.
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(printed.size(), form->pageCount());
        QCOMPARE(pdfPages(path), form->pageCount());
        QVERIFY(!form->isPrinting());
        QVERIFY(form->ToolButton_Close->isEnabled());
        QVERIFY(!form->ToolButton_Stop->isEnabled());

        // the same pages without a window, with a font that holds Chinese
        const QString direct = m_dir.filePath(QStringLiteral("direct.pdf"));
        QVERIFY(PrintGridToPdf(&grid.view, kTitle, direct));
        QCOMPARE(pdfPages(direct), form->pageCount());
        QFile f(direct);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The PDF must embed a font whose name points to Chinese coverage; any of the three name
        // fragments is accepted.
        QVERIFY2(bytes.contains("CJK") || bytes.contains("SimSun") || bytes.contains("Song"), "no Chinese font embedded");
        QVERIFY(QFontMetrics(TGridPrinter::printFont()).inFont(QChar(0x5E03)));   // 布
    }

    // Codes keep their digits in the text of the PDF, as a reader copies it.
    void pdfTextKeepsCodes()
    {
        SampleGrid grid(m_t->db(), 40);
        const QString path = m_dir.filePath(QStringLiteral("text.pdf"));
        QVERIFY(PrintGridToPdf(&grid.view, kTitle, path));
        QProcess pdftotext;
        // Needs pdftotext on the path; "-" makes it write the text to standard output.
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(60000));
        QCOMPARE(pdftotext.exitCode(), 0);
        const QString text = noSpaces(QString::fromUtf8(pdftotext.readAllStandardOutput()));
        for (int r = 0; r < 40; ++r)
            QVERIFY2(text.contains(code(r)), qPrintable(code(r)));
    }

    // 打印 on the current printer; only where a printer is installed.
    void printOnPrinter()
    {
        if (!TPreviewForm::printerInstalled())
            QSKIP("no printer installed");
        SampleGrid grid(m_t->db(), 120);
        auto form = openForm(grid);
        QVERIFY(form);
        test::RecordingSink sink;
        QVERIFY(form->ToolButton_Print->isEnabled());
        // The native format means the output goes to the printer, not to a file.
        QCOMPARE(form->printer()->outputFormat(), QPrinter::NativeFormat);
        QList<int> printed;
        bool stopEnabled = false;
        // Button states are sampled while the job runs, from inside the per-page signal.
        connect(form.get(), &TPreviewForm::pagePrinted, this, [&](int page, int) {
            printed << page;
            stopEnabled = form->ToolButton_Stop->isEnabled() && !form->ToolButton_Print->isEnabled();
        });
        QTest::mouseClick(form->ToolButton_Print, Qt::LeftButton);
        QCOMPARE(sink.texts, QStringList());
        QCOMPARE(printed.size(), form->pageCount());
        QVERIFY(stopEnabled);
        QVERIFY(form->ToolButton_Print->isEnabled());
        QVERIFY(!form->ToolButton_Stop->isEnabled());
    }

    // Escape stops the job and keeps the preview; closing stops it and
    // closes the preview once the job has ended.
    void stopWhilePrinting_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("escape") << true;
        QTest::newRow("close") << false;
    }

    void stopWhilePrinting()
    {
        QFETCH(bool, byEscape);
        SampleGrid grid(m_t->db(), 250);
        auto form = openForm(grid);
        QVERIFY(form);
        QVERIFY(form->pageCount() > 2);
        const QString path = m_dir.filePath(QStringLiteral("stopped.pdf"));
        // Any earlier run's file is removed, so the existence check after the stop reflects this
        // run alone.
        QFile::remove(path);
        QList<int> printed;
        QMap<QString, bool> during;
        connect(form.get(), &TPreviewForm::pagePrinted, this, [&](int page, int) {
            printed << page;
            // Only the first page triggers the stop, so exactly one page is printed.
            if (page != 1)
                return;
            during[QStringLiteral("printing")] = form->isPrinting();
            during[QStringLiteral("print")] = form->ToolButton_Print->isEnabled();
            during[QStringLiteral("pdf")] = form->ToolButton_PrintPdf->isEnabled();
            during[QStringLiteral("setup")] = form->ToolButton_PrintSetup->isEnabled();
            during[QStringLiteral("stop")] = form->ToolButton_Stop->isEnabled();
            during[QStringLiteral("close")] = form->ToolButton_Close->isEnabled();
            if (byEscape)
                QTest::keyClick(pageView(*form), Qt::Key_Escape);
            else
                form->close();
            // Recorded right after close(): the form stays visible while the job is still running.
            during[QStringLiteral("visible")] = form->isVisible();
        });
        // A stopped job reports failure and leaves no file behind.
        QVERIFY(!form->printToPdf(path));
        QCOMPARE(printed, QList<int>{1});
        QVERIFY(during.value(QStringLiteral("printing")));
        QVERIFY(!during.value(QStringLiteral("print")));
        QVERIFY(!during.value(QStringLiteral("pdf")));
        QVERIFY(!during.value(QStringLiteral("setup")));
        QVERIFY(during.value(QStringLiteral("stop")));
        QVERIFY(!during.value(QStringLiteral("close")));
        QVERIFY(during.value(QStringLiteral("visible")));   // not while the job runs
        QVERIFY(!QFile::exists(path));
        QVERIFY(!form->isPrinting());
        // Once the job has ended, the form stays open after Escape and closes after close().
        QCOMPARE(form->isVisible(), byEscape);
        if (byEscape) {
            QVERIFY(form->ToolButton_Close->isEnabled());
            QVERIFY(!form->ToolButton_Stop->isEnabled());
            QTest::keyClick(pageView(*form), Qt::Key_Escape);   // idle: Escape closes
            QVERIFY(!form->isVisible());
        }
    }

    void printErrorsAreShown()
    {
        SampleGrid grid(m_t->db(), 10);
        test::RecordingSink sink;
        // The folder does not exist, so the PDF cannot be written, both directly and from the
        // form.
        const QString bad = m_dir.filePath(QStringLiteral("no-such-folder/out.pdf"));
        QVERIFY(!PrintGridToPdf(&grid.view, kTitle, bad));
        QCOMPARE(sink.texts.size(), 1);
        QCOMPARE(sink.captions.last(), QStringLiteral("提示"));
        QVERIFY(sink.last().contains(bad));

        auto form = openForm(grid);
        QVERIFY(form);
        QVERIFY(!form->printToPdf(bad));
        QCOMPARE(sink.texts.size(), 2);
        QVERIFY(sink.last().contains(bad));
        QVERIFY(!form->isPrinting());
        QVERIFY(form->ToolButton_Close->isEnabled());
        QVERIFY(form->isVisible());
    }

    void pageSetupLaysOutAgain()
    {
        SampleGrid grid(m_t->db(), 250);
        auto form = openForm(grid);
        QVERIFY(form);
        const int portraitPages = form->pageCount();
        bool found = false;
        // This zero-delay timer fires inside the page setup dialog's own event loop. It finds the
        // landscape button by object name, clicks it and accepts the dialog.
        QTimer::singleShot(0, this, [&] {
            auto *dialog = qobject_cast<QPageSetupDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            for (QRadioButton *b : dialog->findChildren<QRadioButton *>())
                if (b->objectName() == QLatin1String("landscape")) {
                    b->click();
                    found = true;
                }
            dialog->accept();
        });
        // Rejects any modal dialog still open after 5 s, so the test cannot hang.
        QTimer::singleShot(5000, this, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                static_cast<QDialog *>(w)->reject();
        });
        QTest::mouseClick(form->ToolButton_PrintSetup, Qt::LeftButton);
        QVERIFY(found);
        QCOMPARE(form->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        // Landscape pages are shorter, so fewer rows fit on each page and the count grows.
        QVERIFY(form->pageCount() > portraitPages);
        QCOMPARE(form->pageCount(), form->gridPrinter()->pageCount(form->printer()->pageLayout()));
        QCOMPARE(form->statusText(), QStringLiteral("第 1 页 共 %1 页").arg(form->pageCount()));
    }

    void toolBarFollowsSplitter_data()
    {
        QTest::addColumn<int>("extra");   // over the height that captions need
        QTest::addColumn<int>("style");
        QTest::newRow("captions only") << 0 << int(Qt::ToolButtonTextOnly);
        QTest::newRow("pictures only") << 14 << int(Qt::ToolButtonIconOnly);
        QTest::newRow("pictures with captions") << 40 << int(Qt::ToolButtonTextUnderIcon);
    }

    void toolBarFollowsSplitter()
    {
        QFETCH(int, extra);
        QFETCH(int, style);
        SampleGrid grid(m_t->db(), 5);
        auto form = openForm(grid);
        QVERIFY(form);
        const int total = form->Splitter->height();
        // extra adds height above what captions alone need, which selects the button style; the
        // target height is clamped to the toolbar's maximum.
        const int h = std::min(form->tbrMain->minimumHeight() + extra, form->tbrMain->maximumHeight());
        form->Splitter->setSizes({total - h, h});
        // The toolbar takes its new height through layout events, so the test waits up to 1 s for
        // it.
        QVERIFY(QTest::qWaitFor([&] { return form->tbrMain->height() == h; }, 1000));
        QCOMPARE(int(form->tbrMain->toolButtonStyle()), style);
        QCOMPARE(int(form->ToolButton_Print->toolButtonStyle()), style);
    }

    // The modal preview of a grid window's 打印, closed with its button.
    void previewGridModal()
    {
        SampleGrid grid(m_t->db(), 250);
        grid.view.show();
        QPointer<TPreviewForm> seen;
        const void *first = nullptr;
        const void *again = nullptr;
        bool modal = false;
        int pages = 0;
        int expectedPages = -1;
        QString caption;
        // PreviewGrid blocks in the modal loop, so these checks run from the timer inside that
        // loop.
        QTimer::singleShot(0, this, [&] {
            seen = TPreviewForm::current();
            first = seen.data();
            if (!seen)
                return;
            modal = seen->isModal();
            pages = seen->pageCount();
            expectedPages = seen->gridPrinter()->pageCount(seen->printer()->pageLayout());
            caption = seen->windowTitle();
            // Called while one preview is open; current() must still return the same form
            // afterwards.
            PreviewGrid(&grid.view, kTitle);   // one preview at a time
            again = TPreviewForm::current();
            QTest::mouseClick(seen->ToolButton_Close, Qt::LeftButton);
        });
        // Rejects the preview after 10 s, so a preview that never closes cannot block the suite.
        QTimer::singleShot(10000, this, [] {
            if (TPreviewForm *f = TPreviewForm::current())
                f->reject();
        });
        PreviewGrid(&grid.view, kTitle);
        QVERIFY(modal);
        QCOMPARE(caption, QStringLiteral("Preview"));
        QCOMPARE(pages, expectedPages);
        QVERIFY(first);
        QVERIFY(again == first);
        // The QPointer becomes null once the form is deleted.
        QVERIFY(!seen);   // freed after closing
        QVERIFY(!TPreviewForm::current());
    }

    // Page numbers, on the screen and on paper, in the screen language.
    void pageNumbersInTheScreenLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("simplified") << "1" << "第 1 页 共 1 页";
        QTest::newRow("traditional") << "2" << "第 1 頁 共 1 頁";
    }

    void pageNumbersInTheScreenLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, text);
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), language);
        SampleGrid grid(m_t->db(), 5);
        auto form = openForm(grid);
        const QString status = form ? form->statusText() : QString();
        const PageRecord printed = recordPage(TGridPrinter(&grid.view, kTitle), 0);
        // The language is restored before the comparisons, so a failing check still leaves the
        // default for the tests after it.
        WriteSetting(QStringLiteral("VedEv.onf"), QStringLiteral("SYSTEM"), QStringLiteral("LANGUAGEID"), QStringLiteral("1"));
        QCOMPARE(status, text);
        // Only spaces are removed from the expected text, matching how the recorded text was
        // stripped.
        QVERIFY2(printed.text.contains(QString(text).remove(QLatin1Char(' '))), qPrintable(printed.text));   // drawn word by word
    }

    // The preview opens large enough for a whole page at its opening zoom,
    // even where a small size was remembered.
    void opensShowingAWholePage()
    {
        SampleGrid grid(m_t->db(), 250);
        grid.view.show();
        QSize window, view;
        QSizeF page;
        QPrintPreviewWidget::ZoomMode zoom = QPrintPreviewWidget::CustomZoom;
        QTimer::singleShot(0, this, [&] {
            TPreviewForm *p = TPreviewForm::current();
            if (!p)
                return;
            window = p->size();
            if (auto *v = p->Preview->findChild<QGraphicsView *>())
                view = v->viewport()->size();
            // The page size is in points; A4 portrait is about 595 × 842.
            page = p->printer()->pageLayout().fullRectPoints().size();
            zoom = p->Preview->zoomMode();
            p->reject();
        });
        QTimer::singleShot(10000, this, [] {
            if (TPreviewForm *f = TPreviewForm::current())
                f->reject();
        });
        PreviewGrid(&grid.view, kTitle);
        QVERIFY(!page.isEmpty());
        QVERIFY(window != QSize(600, 420));
        // at fit-to-width the page's height follows the view's width
        QCOMPARE(zoom, QPrintPreviewWidget::FitToWidth);
        // At fit-to-width, the page height equals the view width times height over width. A
        // 700-wide view shows A4 about 990 high, which may exceed the view height by at most 10 %.
        const double shownHeight = view.width() * page.height() / page.width();
        QVERIFY2(shownHeight <= view.height() * 1.1,
                 qPrintable(QStringLiteral("page %1 high in a view of %2x%3").arg(shownHeight).arg(view.width()).arg(view.height())));
    }

    // A grid with no visible column prints its title on one page; no grid, no window.
    void nothingToShow()
    {
        SampleGrid grid(m_t->db(), 30);
        for (int c = 0; c < grid.model->columnCount(); ++c)
            grid.view.setColumnHidden(c, true);
        const TGridPrinter gp(&grid.view, kTitle);
        QCOMPARE(gp.columnCount(), 0);
        // With no visible column the printer still gives one page, holding the title and no row.
        QCOMPARE(gp.pageCount(a4Layout()), 1);
        const PageRecord rec = recordPage(gp, 0);
        QVERIFY(rec.text.contains(kTitle));
        QVERIFY(!rec.text.contains(code(0)));
        const QString path = m_dir.filePath(QStringLiteral("empty.pdf"));
        QVERIFY(PrintGridToPdf(&grid.view, kTitle, path));
        QCOMPARE(pdfPages(path), 1);

        test::RecordingSink sink;
        // A null grid opens no preview and raises no message.
        PreviewGrid(nullptr, kTitle);
        QVERIFY(!TPreviewForm::current());
        QVERIFY(sink.texts.isEmpty());
    }

    // Pictures of the window and of a printed page, for a person to look at.
    void snapshots()
    {
        const QString dir = qEnvironmentVariable("QORVAN_PRINT_SNAPSHOTS");
        // Runs only when the variable names a folder.
        if (dir.isEmpty())
            QSKIP("set QORVAN_PRINT_SNAPSHOTS to a folder to get the pictures");
        SampleGrid grid(m_t->db(), 250);
        auto form = openForm(grid);
        QVERIFY(form);
        form->resize(900, 700);
        form->setZoom(8);
        QTest::qWait(100);
        QVERIFY(form->grab().save(dir + QStringLiteral("/preview-window.png")));
        const TGridPrinter gp(&grid.view, kTitle);
        // Renders page 1 at 150 dpi; the wide grid's page shows the shrunk layout.
        QVERIFY(gp.renderPage(a4Layout(), 0, 150).save(dir + QStringLiteral("/page1.png")));
        SampleGrid wide(m_t->db(), 60, 4);
        QVERIFY(TGridPrinter(&wide.view, kTitle).renderPage(a4Layout(), 0, 150).save(dir + QStringLiteral("/page1-wide.png")));
        QVERIFY(PrintGridToPdf(&grid.view, kTitle, dir + QStringLiteral("/grid.pdf")));
    }

    // The test database is released once all tests have run.
    void cleanupTestCase() { m_t.reset(); }
};

// QTEST_MAIN creates the application and runs each private slot in turn. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TstPreview)
#include "tst_preview.moc"
