#pragma once
#include "baseform.h"

#include <memory>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPrinter;
class QPrintPreviewWidget;
class QSplitter;
class QStatusBar;
class QTableView;
class QToolBar;
class QToolButton;

namespace qorvan {

class TGridPrinter;
class TPageSource;

// The print preview: the pages of one page source (a grid, a report) shown
// page by page, printed on the current printer or into a PDF file. One at a time.
class TPreviewForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TPreviewForm(QWidget *parent = nullptr);
    ~TPreviewForm() override;
    // The preview that is open, if any.
    static TPreviewForm *current();

    // The source prepares the printer (page size, margins) and is laid out again.
    void setPageSource(std::shared_ptr<TPageSource> source);
    TPageSource *pageSource() const { return m_source.get(); }
    void setGridPrinter(std::shared_ptr<TGridPrinter> gridPrinter);
    // The grid printer shown, nullptr when the source is something else.
    TGridPrinter *gridPrinter() const;
    // The current printer; the preview shows the pages as laid out for it.
    QPrinter *printer() const { return m_printer.get(); }

    QPrintPreviewWidget *Preview;
    QSplitter *Splitter;
    QToolBar *tbrMain;
    QStatusBar *stbMain;
    QToolButton *ToolButton_Print;
    QToolButton *ToolButton_PrintPdf;
    QToolButton *ToolButton_PrintSetup;
    QToolButton *ToolButton_Zoom;
    QToolButton *ToolButton_PriorPage;
    QToolButton *ToolButton_NextPage;
    QToolButton *ToolButton_Stop;
    QToolButton *ToolButton_Close;
    QMenu *PopupMenu_Zoom;
    QAction *zoomItem(int tag) const;   // tags 0 (500 %) to 9 (whole page)

    int pageCount() const;
    int currentPage() const;            // 1-based; 0 without pages
    QString statusText() const;
    int zoomTag() const;                // the ticked zoom item, -1 for none
    bool isPrinting() const { return m_printing; }
    static bool printerInstalled();

    void setZoom(int tag);
    void showPage(int page);
    // 打印: every page on the current printer.
    void printAll();
    // Every page into a PDF file; false when it failed (the user is told) or
    // was stopped (the partial file is removed).
    bool printToPdf(const QString &path);
    void choosePdfFile();
    // 打印设置: the page set-up of the current printer; the pages are laid out again.
    void printSetup();
    // 停止
    void stopPrinting();
    // While printing: stops the job and closes once it has ended.
    void reject() override;
    // A window size that shows one whole page of the current printer at
    // the opening zoom, within the screen.
    QSize wholePageSize() const;

signals:
    // After each page of a running print job.
    void pagePrinted(int page, int count);

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool m_sized = false;
    int m_wantedPage = 1;   // the page last gone to
    QToolButton *addButton(const char *name, const QString &text, const QIcon &icon);
    void paintPreview(QPrinter *printer);
    bool runJob(QPrinter &printer);
    void refresh();
    void restyleToolBar();

    std::shared_ptr<TPageSource> m_source;
    std::shared_ptr<QPrinter> m_printer;
    QActionGroup *m_zoomGroup;
    QLabel *m_status;
    QList<QToolButton *> m_buttons;
    bool m_hasPrinter = false;
    bool m_printing = false;
    bool m_stopRequested = false;
    bool m_closeWhenDone = false;
};

// Opens the preview of what the grid shows (visible columns, every row of
// its model) with a title line; modal. Errors reach the user through ShowInfo.
void PreviewGrid(QTableView *grid, const QString &title, QWidget *parent = nullptr);
// Prints the grid into a PDF file on A4; false (and a message) on failure.
bool PrintGridToPdf(QTableView *grid, const QString &title, const QString &pdfPath);
// The number of pages PrintGridToPdf writes for the grid.
int GridPageCount(QTableView *grid, const QString &title);

// The same for any page source: the modal preview, and every page into a PDF
// file laid out as the source asks (A4 unless it says otherwise).
void PreviewPages(std::shared_ptr<TPageSource> source, QWidget *parent);
bool PrintPagesToPdf(const TPageSource &source, const QString &pdfPath);
int PdfPageCount(const TPageSource &source);

} // namespace qorvan
