/*
 * Runs the modal print-preview window, plus free functions that open it or print straight to PDF.
 * TPreviewForm owns one shared QPrinter that the embedded QPrintPreviewWidget renders through.
 * Each render asks the attached TPageSource to print into it, so preview, printer and PDF share
 * one page layout. runJob prints on the GUI thread and pumps events between pages, with
 * m_printing, m_stopRequested and m_closeWhenDone carrying the job state. refresh syncs the status
 * line, buttons and zoom menu after each change, and g_current allows only one preview at a time.
 */
#include "preview.h"
#include "filedialogs.h"
#include "gridprinter.h"
#include "common.h"
#include "messages.h"
#include "screentexts.h"
#include "windowplacement.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace qorvan {

namespace {

// Clears itself when the form is destroyed, so current() never returns a deleted window.
QPointer<TPreviewForm> g_current;

// Zoom menu items by tag; 8 and 9 fit the page width and the whole page.
constexpr int kZoomPercent[] = {500, 200, 150, 100, 75, 50, 25, 10};
// Tags 0 to 7 index kZoomPercent and these two follow them. The menu is built in tag order, so an
// action's position equals its tag.
constexpr int kTagPageWidth = 8;
constexpr int kTagWholePage = 9;

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
constexpr int kIconSize = 24;
constexpr int kButtonPadding = 12;

QString errorText(const std::exception &e)
{
    // what() is read in the local 8-bit encoding.
    return QString::fromLocal8Bit(e.what());
}

// Messages raised while Qt is painting wait until it has finished.
void showLater(const QString &text)
{
    // Posted with zero delay, so the message box opens after the current paint has returned.
    QTimer::singleShot(0, qApp, [text] { ShowInfo(text); });
}

QIcon themedIcon(const char *name, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(name), QApplication::style()->standardIcon(fallback));
}

std::unique_ptr<QPrinter> pdfPrinter(const TPageSource &source, const QString &path)
{
    // preparePrinter runs after the output file is set, so the source's page size and margins
    // apply to the PDF.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    source.preparePrinter(*printer);
    return printer;
}

// One preview at a time: a second request brings the open one forward.
bool raiseOpenPreview()
{
    TPreviewForm *open = TPreviewForm::current();
    if (!open)
        return false;
    open->raise();
    open->activateWindow();
    return true;
}

} // namespace

TPreviewForm::TPreviewForm(QWidget *parent) : TBaseForm(parent), m_printer(std::make_shared<QPrinter>(QPrinter::HighResolution))
{
    g_current = this;
    setWindowTitle(QStringLiteral("Preview"));
    m_hasPrinter = printerInstalled();
    // With no printer installed, the shared printer writes PDF and gets the A4 page that
    // preparePrinter sets for PDF output. When printers exist but the format is not native, the
    // first one is named so that printing reaches a device.
    if (!m_hasPrinter)
        m_printer->setOutputFormat(QPrinter::PdfFormat);   // pages laid out on A4 for 打印到PDF
    else if (m_printer->outputFormat() != QPrinter::NativeFormat)
        m_printer->setPrinterName(QPrinterInfo::availablePrinterNames().constFirst());   // printers, but no default
    // A temporary grid printer sets the 1 mm margins and the document name before any source is
    // attached.
    TGridPrinter().preparePrinter(*m_printer);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setChildrenCollapsible(false);
    // The preview widget gets the raw printer, while m_printer keeps that printer alive.
    Preview = new QPrintPreviewWidget(m_printer.get(), Splitter);
    Preview->setObjectName(QStringLiteral("Preview"));
    tbrMain = new QToolBar(Splitter);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->setIconSize(QSize(kIconSize, kIconSize));
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Splitter->addWidget(Preview);
    Splitter->addWidget(tbrMain);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 0);

    stbMain = new QStatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->setSizeGripEnabled(false);
    m_status = new QLabel(stbMain);
    stbMain->addWidget(m_status, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Splitter, 1);
    layout->addWidget(stbMain);

    ToolButton_Print = addButton("ToolButton_Print", QStringLiteral("打印"), themedIcon("document-print", QStyle::SP_DialogSaveButton));
    ToolButton_PrintPdf = addButton("ToolButton_PrintPdf", QStringLiteral("打印到PDF"), themedIcon("document-save-as", QStyle::SP_DriveFDIcon));
    ToolButton_PrintSetup = addButton("ToolButton_PrintSetup", QStringLiteral("打印设置"), themedIcon("document-page-setup", QStyle::SP_FileDialogDetailedView));
    tbrMain->addSeparator();
    ToolButton_Zoom = addButton("ToolButton_Zoom", QStringLiteral("缩放"), themedIcon("zoom-in", QStyle::SP_FileDialogContentsView));
    ToolButton_PriorPage = addButton("ToolButton_PriorPage", QStringLiteral("上一页"), themedIcon("go-previous", QStyle::SP_ArrowLeft));
    ToolButton_NextPage = addButton("ToolButton_NextPage", QStringLiteral("下一页"), themedIcon("go-next", QStyle::SP_ArrowRight));
    tbrMain->addSeparator();
    ToolButton_Stop = addButton("ToolButton_Stop", QStringLiteral("停止"), themedIcon("process-stop", QStyle::SP_BrowserStop));
    ToolButton_Close = addButton("ToolButton_Close", QStringLiteral("关闭"), themedIcon("window-close", QStyle::SP_DialogCloseButton));

    PopupMenu_Zoom = new QMenu(this);
    PopupMenu_Zoom->setObjectName(QStringLiteral("PopupMenu_Zoom"));
    m_zoomGroup = new QActionGroup(this);
    // ExclusiveOptional lets refresh leave every zoom item unchecked when the zoom matches none of
    // them.
    m_zoomGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int tag = 0; tag <= kTagWholePage; ++tag) {
        QString text;
        QString name;
        if (tag == kTagPageWidth) {
            text = QStringLiteral("页面宽度");
            name = QStringLiteral("Zoom_PageWidth");
        } else if (tag == kTagWholePage) {
            text = QStringLiteral("整页");
            name = QStringLiteral("Zoom_WholePage");
        } else {
            text = QString::number(kZoomPercent[tag]) + QLatin1Char('%');
            name = QStringLiteral("Zoom_") + QString::number(kZoomPercent[tag]);
        }
        QAction *a = PopupMenu_Zoom->addAction(text);
        a->setObjectName(name);
        a->setData(tag);
        a->setCheckable(true);
        m_zoomGroup->addAction(a);
    }
    ToolButton_Zoom->setMenu(PopupMenu_Zoom);
    ToolButton_Zoom->setPopupMode(QToolButton::InstantPopup);

    // Holding a page button repeats after 400 ms and then every 100 ms.
    for (QToolButton *b : {ToolButton_PriorPage, ToolButton_NextPage}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(kRepeatDelayMs);
        b->setAutoRepeatInterval(kRepeatIntervalMs);
    }

    connect(ToolButton_Print, &QToolButton::clicked, this, &TPreviewForm::printAll);
    connect(ToolButton_PrintPdf, &QToolButton::clicked, this, &TPreviewForm::choosePdfFile);
    connect(ToolButton_PrintSetup, &QToolButton::clicked, this, &TPreviewForm::printSetup);
    connect(ToolButton_PriorPage, &QToolButton::clicked, this, [this] { showPage(currentPage() - 1); });
    connect(ToolButton_NextPage, &QToolButton::clicked, this, [this] { showPage(currentPage() + 1); });
    connect(ToolButton_Stop, &QToolButton::clicked, this, &TPreviewForm::stopPrinting);
    connect(ToolButton_Close, &QToolButton::clicked, this, &QWidget::close);
    connect(m_zoomGroup, &QActionGroup::triggered, this, [this](QAction *a) { setZoom(a->data().toInt()); });
    // Each re-render calls paintPreview to print the source into the preview's printer;
    // previewChanged then updates the status line and buttons.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, &TPreviewForm::paintPreview);
    connect(Preview, &QPrintPreviewWidget::previewChanged, this, &TPreviewForm::refresh);

    // room for pictures with captions at first
    const int toolBarHeight = kIconSize + fontMetrics().height() + kButtonPadding;
    tbrMain->setMinimumHeight(fontMetrics().height() + kButtonPadding);
    tbrMain->setMaximumHeight(toolBarHeight + kButtonPadding);
    Splitter->setSizes({400, toolBarHeight});
    Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    refresh();
}

TPreviewForm::~TPreviewForm()
{
    // the preview widget holds the printer; it goes first
    delete Preview;
    Preview = nullptr;
}

TPreviewForm *TPreviewForm::current()
{
    return g_current.data();
}

// Buttons are kept in m_buttons so restyleToolBar can switch them all together. NoFocus keeps key
// presses such as Escape with the window.
QToolButton *TPreviewForm::addButton(const char *name, const QString &text, const QIcon &icon)
{
    auto *b = new QToolButton(tbrMain);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setIcon(icon);
    b->setToolButtonStyle(tbrMain->toolButtonStyle());
    b->setFocusPolicy(Qt::NoFocus);
    tbrMain->addWidget(b);
    m_buttons << b;
    return b;
}

bool TPreviewForm::printerInstalled()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

void TPreviewForm::setPageSource(std::shared_ptr<TPageSource> source)
{
    m_source = std::move(source);
    // The source's preparePrinter runs before updatePreview, so the first render already uses its
    // page setup.
    if (m_source)
        m_source->preparePrinter(*m_printer);
    Preview->updatePreview();
    m_wantedPage = 1;   // a new layout opens at its first page
    refresh();
}

void TPreviewForm::setGridPrinter(std::shared_ptr<TGridPrinter> gridPrinter)
{
    setPageSource(std::move(gridPrinter));
}

TGridPrinter *TPreviewForm::gridPrinter() const
{
    return dynamic_cast<TGridPrinter *>(m_source.get());
}

QAction *TPreviewForm::zoomItem(int tag) const
{
    const QList<QAction *> items = m_zoomGroup->actions();
    // Relies on the constructor adding the actions in tag order.
    return tag >= 0 && tag < items.size() ? items[tag] : nullptr;
}

int TPreviewForm::pageCount() const
{
    return Preview->pageCount();
}

int TPreviewForm::currentPage() const
{
    const int count = pageCount();
    if (count <= 0)
        return 0;
    // With several whole pages in view Qt names the last of them; the page
    // the clerk went to stays the current one while it is wholly in view.
    if (m_wantedPage >= 1 && m_wantedPage <= count) {
        if (auto *view = Preview->findChild<QGraphicsView *>(); view && view->scene()) {
            QList<QGraphicsItem *> pages;
            // Scene items without a parent are taken to be the pages; if their number differs from
            // the page count, Qt's own current page is used instead.
            for (QGraphicsItem *i : view->scene()->items(Qt::AscendingOrder))
                if (!i->parentItem())
                    pages << i;
            const QRectF seen = view->mapToScene(view->viewport()->rect()).boundingRect();
            if (pages.size() == count) {
                // the item's rectangle takes in the page's margin and shadow
                const QRectF page = pages[m_wantedPage - 1]->sceneBoundingRect();
                // Trimming 2% from each side (12 units off a 600-wide item) lets the wanted page
                // count as wholly in view even when its shadow is cut off.
                const qreal m = page.width() * 0.02;
                if (seen.contains(page.adjusted(m, m, -m, -m)))
                    return m_wantedPage;
            }
        }
    }
    return Preview->currentPage();
}

QString TPreviewForm::statusText() const
{
    return m_status->text();
}

int TPreviewForm::zoomTag() const
{
    QAction *a = m_zoomGroup->checkedAction();
    return a ? a->data().toInt() : -1;
}

void TPreviewForm::setZoom(int tag)
{
    // A tag outside 0 to 9 changes nothing but still triggers a refresh.
    if (tag == kTagPageWidth)
        Preview->setZoomMode(QPrintPreviewWidget::FitToWidth);
    else if (tag == kTagWholePage)
        Preview->setZoomMode(QPrintPreviewWidget::FitInView);
    else if (tag >= 0 && tag < kTagPageWidth)
        Preview->setZoomFactor(kZoomPercent[tag] / 100.0);
    refresh();
}

void TPreviewForm::showPage(int page)
{
    // Out-of-range pages are ignored, so the prior and next buttons do nothing at either end.
    if (page < 1 || page > pageCount())
        return;
    m_wantedPage = page;
    Preview->setCurrentPage(page);
    refresh();
}

void TPreviewForm::paintPreview(QPrinter *printer)
{
    // Qt calls this with its preview printer while rendering, so errors are shown only after
    // painting has finished.
    if (!m_source)
        return;
    try {
        QString error;
        if (m_source->print(*printer, &error) == TPageSource::Result::Failed)
            showLater(error);
    } catch (const std::exception &e) {
        showLater(errorText(e));
    }
}

// The job runs on this thread; events are handled between pages so that
// 停止, Escape and closing the window reach it.
bool TPreviewForm::runJob(QPrinter &printer)
{
    // m_printing stops a second job from starting while events are pumped during this one.
    if (m_printing || !m_source)
        return false;
    const std::shared_ptr<TPageSource> source = m_source;   // outlives the window if it goes
    QPointer<TPreviewForm> self(this);
    m_printing = true;
    m_stopRequested = false;
    refresh();
    QString error;
    TPageSource::Result result = TPageSource::Result::Failed;
    try {
        // The callback returns false once the window is gone or a stop has been asked for, and
        // print then aborts the remaining pages.
        result = source->print(printer, &error, [self](int page, int count) {
            if (!self)
                return false;
            emit self->pagePrinted(page, count);
            // Receivers of pagePrinted may destroy the window, so self is checked again both
            // before and after events are pumped.
            if (self)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
            return self && !self->m_stopRequested;
        });
    } catch (const std::exception &e) {
        error = errorText(e);
    }
    // If the window was destroyed during the job, none of its members are touched.
    if (!self)
        return false;
    m_printing = false;
    refresh();
    if (result == TPageSource::Result::Failed)
        ShowInfo(error);
    // A close asked for during the job was deferred by closeEvent or reject and is carried out
    // here.
    if (m_closeWhenDone) {
        m_closeWhenDone = false;
        close();
    }
    return result == TPageSource::Result::Printed;
}

void TPreviewForm::printAll()
{
    if (m_printing || !m_hasPrinter)
        return;
    // The copy keeps the printer alive for the whole job, even if the window goes while events are
    // pumped.
    const std::shared_ptr<QPrinter> printer = m_printer;   // outlives the window if it goes
    runJob(*printer);
}

bool TPreviewForm::printToPdf(const QString &path)
{
    if (m_printing || !m_source)
        return false;
    std::unique_ptr<QPrinter> pdf = pdfPrinter(*m_source, path);
    // The PDF takes the preview printer's page layout, including any page setup, so it breaks
    // pages where the preview shows them.
    pdf->setPageLayout(m_printer->pageLayout());
    QPointer<TPreviewForm> self(this);
    const bool printed = runJob(*pdf);
    // The file is removed only when the job was stopped and the window still exists.
    if (!printed && self && !m_printing && QFile::exists(path) && m_stopRequested)
        QFile::remove(path);   // a stopped job leaves no half file behind
    return printed;
}

void TPreviewForm::choosePdfFile()
{
    if (m_printing || !m_source)
        return;
    QString name = m_source->title().isEmpty() ? QStringLiteral("grid") : m_source->title();
    // Path separators in the title are replaced so the suggestion stays a single file name; for
    // example, "A/B" gives "A_B.pdf".
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    QString path = GetSaveFileName(this, QStringLiteral("打印到PDF"), name + QStringLiteral(".pdf"),
                                   QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    printToPdf(path);
}

void TPreviewForm::printSetup()
{
    if (m_printing || !m_source)
        return;
    // The dialog edits the shared printer directly, so an accepted change needs a fresh preview
    // layout.
    QPageSetupDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    Preview->updatePreview();
    m_wantedPage = 1;   // a new layout opens at its first page
    refresh();
}

void TPreviewForm::stopPrinting()
{
    if (m_printing)
        m_stopRequested = true;
}

void TPreviewForm::refresh()
{
    // Preview is null once the destructor has deleted it.
    if (!Preview)
        return;
    const int count = pageCount();
    const int page = currentPage();
    m_status->setText(PageNumberText(page, count));
    ToolButton_PriorPage->setEnabled(page > 1);
    ToolButton_NextPage->setEnabled(page < count);
    ToolButton_Print->setEnabled(!m_printing && m_hasPrinter && m_source);
    ToolButton_PrintPdf->setEnabled(!m_printing && m_source);
    ToolButton_PrintSetup->setEnabled(!m_printing && m_source);
    ToolButton_Stop->setEnabled(m_printing);
    ToolButton_Close->setEnabled(!m_printing);

    int tag = -1;
    switch (Preview->zoomMode()) {
    case QPrintPreviewWidget::FitToWidth:
        tag = kTagPageWidth;
        break;
    case QPrintPreviewWidget::FitInView:
        tag = kTagWholePage;
        break;
    case QPrintPreviewWidget::CustomZoom:
        // A custom factor checks the item within half a percent, so 0.749 gives 74.9 and checks
        // 75%. If nothing matches, every item is left unchecked.
        for (int t = 0; t < kTagPageWidth; ++t)
            if (std::abs(Preview->zoomFactor() * 100 - kZoomPercent[t]) < 0.5)
                tag = t;
        break;
    }
    for (QAction *a : m_zoomGroup->actions())
        a->setChecked(a->data().toInt() == tag);
}

// Captions only, pictures only, or both, as the tool bar's height allows.
void TPreviewForm::restyleToolBar()
{
    const int h = tbrMain->height();
    Qt::ToolButtonStyle style = Qt::ToolButtonTextOnly;
    // With a 16 px font line, a bar of 52 px or more shows text under icons, 36 to 51 px shows
    // icons only, and anything less shows text only.
    if (h >= kIconSize + fontMetrics().height() + kButtonPadding)
        style = Qt::ToolButtonTextUnderIcon;
    else if (h >= kIconSize + kButtonPadding)
        style = Qt::ToolButtonIconOnly;
    if (style == tbrMain->toolButtonStyle())
        return;
    tbrMain->setToolButtonStyle(style);
    for (QToolButton *b : std::as_const(m_buttons))
        b->setToolButtonStyle(style);
}

bool TPreviewForm::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == tbrMain && e->type() == QEvent::Resize)
        restyleToolBar();
    return TBaseForm::eventFilter(watched, e);
}

void TPreviewForm::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // Escape stops a running job; only when idle does it close the window
        if (m_printing)
            stopPrinting();
        else
            close();
        return;
    }
    TBaseForm::keyPressEvent(e);
}

void TPreviewForm::closeEvent(QCloseEvent *e)
{
    if (m_printing) {
        // the window closes by itself once the job has ended
        stopPrinting();
        // Setting m_closeWhenDone hands the close to runJob for when the job ends.
        m_closeWhenDone = true;
        e->ignore();
        return;
    }
    TBaseForm::closeEvent(e);
}

QSize TPreviewForm::wholePageSize() const
{
    const QSizeF page = m_printer->pageLayout().fullRectPoints().size();
    const QRect area = VisibleArea(this);
    // Falls back to the current size when the page or the visible area is empty.
    if (page.isEmpty() || area.isEmpty())
        return size();
    // tool bar, status bar and the preview's own margins around the page
    const int chrome = tbrMain->maximumHeight() + stbMain->sizeHint().height() + 40;
    // Example: with area height 1000 and chrome 140, the page gets 780 px. A 595 by 842 point page
    // is then ceil(780 * 595 / 842) = 552 wide, plus 20, and the result is bounded to the area.
    const int pageHeight = std::max(200, int(area.height() * 0.92) - chrome);
    const int width = int(std::ceil(pageHeight * page.width() / page.height())) + 20;
    return QSize(width, pageHeight + chrome).boundedTo(area.size());
}

void TPreviewForm::showEvent(QShowEvent *e)
{
    TBaseForm::showEvent(e);
    // Only the first show resizes the window, so a size the user sets later is kept.
    if (m_sized)
        return;
    m_sized = true;
    // page-shaped and as tall as the screen allows, so that the opening zoom
    // (page width) shows a whole page
    const QSize wanted = wholePageSize();
    resize(wanted);
    Splitter->setSizes({wanted.height(), tbrMain->maximumHeight()});
}

void TPreviewForm::reject()
{
    // During a job, a reject is deferred the same way closeEvent defers a close.
    if (m_printing) {
        stopPrinting();
        m_closeWhenDone = true;
        return;
    }
    TBaseForm::reject();
}

void PreviewPages(std::shared_ptr<TPageSource> source, QWidget *parent)
{
    // A request made while a preview is open only raises that preview; the new source is dropped.
    if (raiseOpenPreview())
        return;
    if (!source)
        return;
    try {
        QPointer<TPreviewForm> form = new TPreviewForm(parent);
        form->setPageSource(std::move(source));
        form->exec();
        // exec runs modally. The delete goes through the QPointer, which is null if the form was
        // already destroyed.
        delete form.data();
    } catch (const std::exception &e) {
        ShowInfo(errorText(e));
    }
}

bool PrintPagesToPdf(const TPageSource &source, const QString &pdfPath)
{
    try {
        std::unique_ptr<QPrinter> printer = pdfPrinter(source, pdfPath);
        QString error;
        // With no progress callback the job cannot stop, so any result other than Printed shows
        // its error.
        if (source.print(*printer, &error) == TPageSource::Result::Printed)
            return true;
        ShowInfo(error);
    } catch (const std::exception &e) {
        ShowInfo(errorText(e));
    }
    return false;
}

int PdfPageCount(const TPageSource &source)
{
    // No file name is set and the printer is never begun, so the count comes from the PDF page
    // layout without writing anything.
    return source.pageCount(pdfPrinter(source, QString())->pageLayout());
}

void PreviewGrid(QTableView *grid, const QString &title, QWidget *parent)
{
    if (raiseOpenPreview())
        return;
    if (!grid)
        return;
    std::shared_ptr<TGridPrinter> gridPrinter;
    try {
        gridPrinter = std::make_shared<TGridPrinter>(grid, title);
    } catch (const std::exception &e) {
        ShowInfo(errorText(e));
        return;
    }
    // With no parent given, the preview hangs under the grid's top-level window.
    PreviewPages(std::move(gridPrinter), parent ? parent : grid->window());
}

bool PrintGridToPdf(QTableView *grid, const QString &title, const QString &pdfPath)
{
    try {
        // The temporary grid printer lives until PrintPagesToPdf returns.
        return PrintPagesToPdf(TGridPrinter(grid, title), pdfPath);
    } catch (const std::exception &e) {
        ShowInfo(errorText(e));
    }
    return false;
}

int GridPageCount(QTableView *grid, const QString &title)
{
    // Gives the same count that PrintGridToPdf produces, because both use the layout from
    // pdfPrinter.
    return PdfPageCount(TGridPrinter(grid, title));
}

} // namespace qorvan
