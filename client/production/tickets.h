#pragma once
#include "dbforms.h"
#include "print/pagesource.h"

#include <QList>
#include <QSet>
#include <QString>
#include <memory>

class QLineEdit;
class QPainter;
class QToolButton;

namespace qorvan {
class TDBGrid;
}

namespace qorvan::production {

// The bars of a Code 93 symbol (its two check characters included), in
// modules from its first bar; quiet zones are the caller's.
struct BarcodeBars {
    QList<std::pair<int, int>> bars;   // start, width in modules
    int modules = 0;
};
// Throws db::DbError("生成条形码图形失败!", reason) for text Code 93 cannot carry.
BarcodeBars Code93Bars(const QString &text);
// Drawn as filled rectangles at moduleMm per module from topLeftMm, in
// millimetres of the painter's device: vectors on a PDF, never device pixels.
void DrawBarcode(QPainter &p, const BarcodeBars &bars, QPointF topLeftMm, qreal moduleMm, qreal heightMm);

// A process that gets tickets, in code order.
struct TicketProcess {
    QString code;
    QString type;   // "0" workshop, "1" finishing
    bool isEnd = false;
};
// Two processes to a row in code order; the right one empty after a
// finishing process, at the end, and where the process type changes.
QList<std::pair<QString, QString>> PairProcesses(const QList<TicketProcess> &processes);

// "003" → "004" on the last three digits of a ticket code.
QString NextTicketCode(const QString &code);

// One printed row: a bundle and its left and right process.
struct TicketRow {
    QString billCode, styleCode, sizeName, colorName, bedSequence, sysBundleNo;
    int qty = 0, bundleNo = 0;
    QString leftProcess, rightProcess;   // rightProcess empty: no right ticket
    QString leftCode() const { return sysBundleNo + leftProcess; }
    QString rightCode() const { return rightProcess.isEmpty() ? QString() : sysBundleNo + rightProcess; }
};

// What to print of a bed; empty sets: every bundle, every printable process.
struct TicketChoice {
    QSet<QString> sysBundleNos;
    QSet<QString> processCodes;
    bool allBundles = true, allProcesses = true;
};
// Two queries whatever the size of the bed: its bundles, and the order's
// processes with IsEnd (those marked IsNotPrint left out).
QList<TicketRow> LoadTicketRows(db::Database &db, const QString &bedCode, const TicketChoice &choice = {});

// The ticket sheet: A4 portrait, 10 mm margins, rows of a left ticket, a stub
// and a right ticket, each ticket with its Code 93 bar code.
class TTicketReportForm : public TPageSource {
public:
    explicit TTicketReportForm(QList<TicketRow> rows, QString bedCode = {});
    QString title() const override;
    void preparePrinter(QPrinter &printer) const override;
    int pageCount(const QPageLayout &layout) const override;
    void paintPage(QPainter &painter, const QPageLayout &layout, int page) const override;
    const QList<TicketRow> &rows() const { return m_rows; }
    static QPageLayout ticketLayout();
    static constexpr qreal kModuleMm = 0.3;
    static constexpr qreal kBandMm = 27;
    int rowsPerPage(const QPageLayout &layout) const;

private:
    void paintRow(QPainter &p, const TicketRow &row, qreal topMm, qreal widthMm) const;
    QList<TicketRow> m_rows;
    QString m_bed;
};

// "打印工票": a bed, its bundles and its order's processes, each ticked;
// 打印 shows the tickets of the ticked ones in the preview.
class TMfrPrintTicketForm : public TBaseDBForm {
    Q_OBJECT
public:
    explicit TMfrPrintTicketForm(QWidget *parent = nullptr);
    QLineEdit *Edit_BillCode, *Edit_MfrBillCode, *Edit_StyleCode, *Edit_StyleName, *Edit_BedSequence, *Edit_CutBedDate;
    QToolButton *Button_BillCode;
    db::DataSet *QueryH, *ClientDataSet_Bundle, *ClientDataSet_Proc;
    TDBGrid *DBGrid_Bundle, *DBGrid_Proc;
    QAction *Action_Close, *Action_Print, *Action_Setup;
    QString CurrentCode;

    void LoadBed(const QString &code);
    TicketChoice choice() const;
    std::shared_ptr<TTicketReportForm> report() const;   // nullptr without a bed
    void printTickets();

protected:
    void InitDataSets() override;
    void openData() override;

private:
    void clearHeader();
};

} // namespace qorvan::production
