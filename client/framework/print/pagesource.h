#pragma once
#include <QPageLayout>
#include <QString>
#include <functional>

class QImage;
class QPainter;
class QPrinter;

namespace qorvan {

// Anything the preview window shows and prints page by page: a grid, a
// described report, a sheet of tickets. Pages are laid out for a page
// layout, so that preview, printer, PDF and pictures break at the same place.
class TPageSource {
public:
    virtual ~TPageSource();

    // The document name, and the file name the preview offers for a PDF.
    virtual QString title() const = 0;
    // Page size, orientation and margins as the source wants them.
    virtual void preparePrinter(QPrinter &printer) const = 0;
    virtual int pageCount(const QPageLayout &layout) const = 0;
    // Paints one page (0-based). The painter's origin is the top left corner
    // of the page's printable area, as on a printer that is not full-page.
    virtual void paintPage(QPainter &painter, const QPageLayout &layout, int page) const = 0;

    enum class Result { Printed, Stopped, Failed };
    // Prints every page. progress(page, count) runs after each page (1-based)
    // and returns false to stop. On failure *error holds the reason.
    Result print(QPrinter &printer, QString *error, const std::function<bool(int, int)> &progress = {}) const;
    // One page as a picture, paper and margins included.
    QImage renderPage(const QPageLayout &layout, int page, int dpi) const;
};

// "第 %d 页 共 %d 页": the preview's status line and every page's footer.
QString PageNumberText(int page, int count);

} // namespace qorvan
