/*
 * Drives any TPageSource onto a printer or into an image. print walks the pages through one
 * QPainter, with an optional progress callback that can stop the job. renderPage paints a single
 * page into a white image the size of the whole sheet. PageNumberText gives the text shared by
 * footers and the status line.
 */
#include "pagesource.h"
#include "common.h"
#include "screentexts.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <cmath>

namespace qorvan {

namespace {

QString printError(const QPrinter &printer)
{
    // The message names the output file for PDF output and the printer otherwise.
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return QStringLiteral("无法写入文件：%1").arg(printer.outputFileName());
    return QStringLiteral("无法使用打印机：%1").arg(printer.printerName());
}

} // namespace

QString PageNumberText(int page, int count)
{
    // on the screen and on paper in the workstation's script
    return LocalizeText(QStringLiteral("第 %1 页 共 %2 页"), ScreenLanguage()).arg(page).arg(count);
}

TPageSource::~TPageSource() = default;

TPageSource::Result TPageSource::print(QPrinter &printer, QString *error,
                                       const std::function<bool(int, int)> &progress) const
{
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = printError(printer);
        return Result::Failed;
    }
    const QPageLayout layout = printer.pageLayout();
    const int pages = pageCount(layout);
    bool stopped = false;
    for (int i = 0; i < pages; ++i) {
        // A new sheet is started before every page except the first; if that fails, the painter is
        // ended before the error is reported.
        if (i > 0 && !printer.newPage()) {
            p.end();
            if (error)
                *error = printError(printer);
            return Result::Failed;
        }
        paintPage(p, layout, i);
        // A false return after the last page is not counted as a stop, because the job is already
        // complete.
        if (progress && !progress(i + 1, pages) && i + 1 < pages) {
            stopped = true;
            break;
        }
    }
    if (stopped)
        printer.abort();   // drops the job where the printing system can
    p.end();
    // The printer's error state is checked only for a job that ran to the end; a stopped job
    // reports Stopped.
    if (!stopped && printer.printerState() == QPrinter::Error) {
        if (error)
            *error = printError(printer);
        return Result::Failed;
    }
    return stopped ? Result::Stopped : Result::Printed;
}

QImage TPageSource::renderPage(const QPageLayout &layout, int page, int dpi) const
{
    QImage img(layout.fullRectPixels(dpi).size(), QImage::Format_RGB32);
    // Dots per metre from dpi; 300 dpi gives 11811.
    const int dpm = int(std::lround(dpi / 0.0254));
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Moving the origin to the printable area's corner gives paintPage the origin its contract
    // expects.
    p.translate(layout.paintRectPixels(dpi).topLeft());
    paintPage(p, layout, page);
    return img;
}

} // namespace qorvan
