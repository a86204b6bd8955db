#pragma once
#include "pagesource.h"

#include <QList>
#include <QMarginsF>
#include <QPageSize>
#include <QStringList>
#include <QVariant>
#include <memory>

class QAbstractItemModel;
class QWidget;

namespace qorvan {

namespace db {
class DataSet;
}

// One column of a report's detail table.
struct ReportColumn {
    QString caption;
    // Width in millimetres; when 0, the column shares what the fixed columns
    // leave over in proportion to weight.
    qreal widthMm = 0;
    qreal weight = 1;
    Qt::Alignment align = Qt::AlignLeft;
    // -1: the value as text; otherwise a number with that many decimals.
    int decimals = -1;
    bool total = false;   // summed under the last line of each section
    bool wrap = false;    // long text wraps (the row grows); otherwise it is elided
};

// "label: value", in the header and the footer of a report.
struct ReportField {
    QString label;
    QString value;
};

// A part of a report that starts on a page of its own: one bill, one employee.
struct ReportSection {
    QList<ReportField> headerFields;
    QList<QVariantList> rows;   // one value per column
};

// A described report: a title, and per section its header fields (repeated
// on each of its pages), the table with its captions on every page and the
// totals after its last line; footer fields and "第 %d 页 共 %d 页" at the foot
// of every page. Page numbers count the whole document.
struct Report {
    QString title;
    QList<ReportColumn> columns;
    QList<ReportSection> sections;
    int headerColumns = 3;             // header fields side by side
    QList<ReportField> footerFields;   // 制单人, 审核人, …
    int footerColumns = 3;
    QString totalCaption = QStringLiteral("合计");
    // "本页小计" under the lines of every page of a section that spans pages.
    bool pageSubtotals = false;
    QString subtotalCaption = QStringLiteral("本页小计");
    QPageSize pageSize = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF marginsMm = QMarginsF(10, 10, 10, 10);
    qreal pointSize = 10;

    // The first section, made when there is none: reports without groups.
    ReportSection &section();
    ReportSection &addSection(const QList<ReportField> &headerFields = {});
};

// Rows from a data set, the fields in the order given.
QList<QVariantList> ReportRows(const db::DataSet &ds, const QStringList &fields);
// Rows from a model, its columns in the order given (all when empty); the
// edit role first, so that numbers arrive unformatted.
QList<QVariantList> ReportRows(const QAbstractItemModel &model, const QList<int> &columns = {});

// Lays out and paints a Report; the report is copied, so that the pages stay
// the same while a preview is open.
class TReportPrinter : public TPageSource {
public:
    explicit TReportPrinter(Report report);
    ~TReportPrinter() override;

    const Report &report() const { return m_report; }
    QString title() const override { return m_report.title; }
    void preparePrinter(QPrinter &printer) const override;
    int pageCount(const QPageLayout &layout) const override;
    void paintPage(QPainter &painter, const QPageLayout &layout, int page) const override;

    // The page layout the report asks for.
    QPageLayout pageLayout() const;
    // A cell as printed: numbers with their decimals, text as given.
    QString cellText(const QVariant &value, int column) const;
    // The sum of a column over the rows of a section, as printed.
    QString totalText(int section, int column) const;
    // The section a page (0-based) belongs to.
    int sectionOfPage(const QPageLayout &layout, int page) const;

private:
    struct Layout;
    const Layout &layoutFor(const QPageLayout &pageLayout) const;

    Report m_report;
    mutable std::unique_ptr<Layout> m_layout;   // for the last page layout asked about
};

// The modal preview of a report; errors reach the user through ShowInfo.
void PreviewReport(const Report &report, QWidget *parent = nullptr);
// Every page into a PDF file; false (and a message) on failure.
bool PrintReportToPdf(const Report &report, const QString &pdfPath);
// The number of pages PrintReportToPdf writes.
int ReportPageCount(const Report &report);

} // namespace qorvan
