/*
 * Helpers behind a production schedule board for sample (template) bills and bulk manufacture
 * bills, plus an export that writes their progress to a spreadsheet. BillTable picks the header
 * table for each kind. EnsureProgressRows creates one TBillCompleteDate row per visible schedule
 * step, LookOfStep decides how a step is emphasised, and SaveAssistRows stops users who are not
 * administrators from changing order dates. ExportSchedule reads each bill's header, steps,
 * tracking and assist rows up front through byBill, then lays the bills out as side-by-side blocks
 * across sheets at the columns LayoutOf gives, writing dates as month-day.
 */
#include "board.h"
#include "common.h"
#include "db/database.h"
#include "db/dataset.h"
#include "db/query.h"
#include "print/spreadsheet.h"

#include <QHash>
#include <QMap>

namespace qorvan::schedule {

// The message says that only an administrator may change the order date.
const QString AssistOrderDateRefused = QStringLiteral("只有管理员才能修改订期！");

QString BillTable(BillKind kind)
{
    return kind == BillKind::Template ? QStringLiteral("TTemplate") : QStringLiteral("TMfrManufacture");
}

// An insert-select adds one row for each visible step of the bill's schedule. On a key clash
// nothing is done, so calling it again adds only the steps that are missing and leaves dates
// already entered alone.
int EnsureProgressRows(db::Database &db, BillKind kind, const QString &billCode)
{
    return db.exec(QStringLiteral("Insert Into TBillCompleteDate (BillKind, BillCode, ItemCode)"
                                  " Select ?, M.BillCode, S.ItemCode From %1 M, TScheduleItem S"
                                  " Where M.ScheduleCode = S.ScheduleCode And M.BillCode = ? And S.Visible = 1"
                                  " On Conflict (BillKind, BillCode, ItemCode) Do Nothing")
                       .arg(BillTable(kind)),
                   {int(kind), billCode});
}

// A date or the date part of a date-time is used as it is. Any other value is read from the first
// ten characters of its text as an ISO date, so a timestamp string loses its time part and
// anything unparseable gives an invalid date.
QDate DateOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// Without a plan date nothing is emphasised. A completed step is bold and red only when it
// finished after its plan day. An open step is bold once the plan day has passed, and red unless
// its remark is NIL in any letter case.
StepLook LookOfStep(const QVariant &plan, const QVariant &complete, const QString &remark, const QDateTime &now)
{
    StepLook look;
    const QDate p = DateOf(plan), c = DateOf(complete);
    if (!p.isValid())
        return look;
    if (c.isValid()) {
        look.redComplete = look.boldEmployee = c > p;
        return look;
    }
    // late once the plan day is over, not from its first minute
    if (now.date() > p) {
        look.boldEmployee = true;
        look.redComplete = remark.trimmed().compare(QLatin1String("NIL"), Qt::CaseInsensitive) != 0;
    }
    return look;
}

// Administrators save without checks. For anyone else, each changed row's OrderData must equal the
// stored value; rows that are not Modified compare against an invalid date and so pass only with
// no order date. The throw comes before applyUpdates, so a refused save writes nothing.
void SaveAssistRows(db::Database &db, db::DataSet &assist, bool isAdmin)
{
    assist.checkBrowseMode();
    if (!isAdmin) {
        for (int r = 0; r < assist.rowCount(); ++r) {
            const auto status = assist.rowStatus(r);
            if (status == db::DataSet::RowStatus::Unchanged)
                continue;
            const QDate now = DateOf(assist.valueAt(r, QStringLiteral("OrderData")));
            QDate stored;
            if (status == db::DataSet::RowStatus::Modified)
                stored = DateOf(db.scalar(QStringLiteral("Select OrderData From TmfrAssist Where ItemCode = ?"),
                                          {assist.valueAt(r, QStringLiteral("ItemCode"))}));
            if (now != stored)
                throw db::DbError(AssistOrderDateRefused);
        }
    }
    assist.applyUpdates();
}

// Dates before 1900 print as empty, as invalid ones do.
QString MonthDay(const QVariant &v)
{
    const QDate d = DateOf(v);
    if (!d.isValid() || d.year() < 1900)
        return {};
    return d.toString(QStringLiteral("MM-dd"));
}

// Templates fit four blocks on a sheet, starting at columns 3, 12, 21 and 30, each 9 wide;
// manufacture bills fit three, at 3, 13 and 23, each 10 wide.
ExportLayout LayoutOf(BillKind kind)
{
    if (kind == BillKind::Template)
        return {4, {3, 12, 21, 30}};
    return {3, {3, 13, 23}};
}

QString ExportFileName(BillKind kind)
{
    return kind == BillKind::Template ? QStringLiteral("Produce.xlsx") : QStringLiteral("Schedule.xlsx");
}

namespace {

using Rows = QList<QVariantList>;

// Rows of a query grouped by the value of its first column, in query order.
QHash<QString, Rows> byBill(db::Database &db, const QString &sql, const QVariantList &before, const QStringList &bills,
                            const QVariantList &after = {})
{
    // Column 0 is the grouping key and is left out of each stored row. sql must hold %1 where the
    // IN list goes, and its binds are placed between before and after in that order.
    QHash<QString, Rows> out;
    // long lists go in slices, under every engine's limit of bound values
    for (qsizetype from = 0; from < bills.size(); from += 500) {
        // A bill code falls into only one slice, so its rows stay in query order.
        const Where in = InList(QStringLiteral("BillCode"), bills.mid(from, 500));
        db::Query q(db);
        q.exec(sql.arg(in.text), before + in.binds + after);
        while (q.next()) {
            QVariantList row;
            for (int c = 1; c < q.columnCount(); ++c)
                row << q.value(c);
            out[q.value(0).toString()] << row;
        }
    }
    return out;
}

struct Section {
    // The indexes in dateColumns count from the first column after the bill code.
    QStringList captions;
    QList<int> dateColumns;   // written as MM-DD
};

// Plan and complete dates sit at columns 1 and 2, so the late check compares 2 against 1.
const Section kSteps{{QStringLiteral("进度"), QStringLiteral("计划时间"), QStringLiteral("完成时间")}, {1, 2}};
const Section kSupplement{{QStringLiteral("进度"), QStringLiteral("核收日期"), QStringLiteral("做办辅料"),
                           QStringLiteral("PP办"), QStringLiteral("MTL办"), QStringLiteral("办布"),
                           QStringLiteral("初办"), QStringLiteral("修正"), QStringLiteral("大货布")},
                          {1}};
const Section kSack{{QStringLiteral("阶段"), QStringLiteral("来布"), QStringLiteral("核收日期"), QStringLiteral("收布数量"),
                     QStringLiteral("退仓日期"), QStringLiteral("退仓数量"), QStringLiteral("回修日期"),
                     QStringLiteral("回修数量"), QStringLiteral("备注")},
                    {2, 4, 6}};
const Section kAssist{{QStringLiteral("项目名称"), QStringLiteral("订期"), QStringLiteral("回期")}, {1, 2}};

} // namespace

// The QString::arg call with several arguments replaces %1, %2 and %3 in one pass, so the literal
// "%1" it puts in is left for byBill to fill with the bill list. The binds follow the order of the
// placeholders: the kind, then the bills, then the item codes.
ExportCount ExportSchedule(db::Database &db, BillKind kind, const QStringList &billCodes, const QStringList &itemCodes,
                           const QString &path, const std::function<bool(int, int)> &progress)
{
    const bool tmpl = kind == BillKind::Template;
    const QString table = BillTable(kind);
    const ExportLayout layout = LayoutOf(kind);
    ExportCount count;

    // every bill's own rows, read once; a bill never shown on the board has
    // no progress rows yet and still gets its steps, with empty dates
    const QHash<QString, Rows> heads =
        byBill(db, QStringLiteral("Select BillCode, StyleCode, DeliveryDate From %1 Where %2").arg(table, QStringLiteral("%1")),
               {}, billCodes);
    const Where items = InList(QStringLiteral("S.ItemCode"), itemCodes);
    const QHash<QString, Rows> steps = byBill(
        db,
        QStringLiteral("Select M.BillCode, S.ItemName, B.PlanDate, B.CompleteDate From %1 M"
                       " Inner Join TScheduleItem S On S.ScheduleCode = M.ScheduleCode"
                       " Left Join TBillCompleteDate B On B.BillKind = ? And B.BillCode = M.BillCode And B.ItemCode = S.ItemCode"
                       " Where S.Visible = 1 And M.%2 And %3 Order By M.BillCode, S.ItemCode")
            .arg(table, QStringLiteral("%1"), items.text),
        {int(kind)}, billCodes, items.binds);
    // Templates read two kinds of supplement tracking, and manufacture bills two kinds of
    // cloth-sack tracking; the item names are bound after the bill list.
    const QHash<QString, Rows> tracking =
        tmpl ? byBill(db,
                      QStringLiteral("Select BillCode, ItemName, CheckedDate, SupplementCode, PPManage, MTLManage, ManageCloth,"
                                     " FirstManage, MendManage, Greatmanage From TMfrSupplement"
                                     " Where %1 And ItemName In (?, ?) Order By BillCode, ItemName, ItemCode"),
                      {}, billCodes, {QStringLiteral("辅料"), QStringLiteral("办布")})
             : byBill(db,
                      QStringLiteral("Select BillCode, ItemName, Arrive, ReceiveDate, ReceiveAmount, BackDate, BackAmount,"
                                     " RepairDate, RepairAmount, Remark From TmfrSack"
                                     " Where %1 And ItemName In (?, ?) Order By BillCode, ItemName, ItemCode"),
                      {}, billCodes, {QStringLiteral("裁床"), QStringLiteral("物料")});
    const QHash<QString, Rows> assists =
        tmpl ? QHash<QString, Rows>()
             : byBill(db, QStringLiteral("Select BillCode, ProjName, OrderData, ReturnData From TmfrAssist Where %1"
                                         " Order By BillCode, ItemCode"),
                      {}, billCodes);

    // All queries have already run, but with no bills the export returns zero counts without
    // creating a spreadsheet.
    if (billCodes.isEmpty())
        return count;
    TSpreadsheet book(path);
    CellFormat title, caption, plain, red;
    title.bold = true;
    title.fontSize = 12;
    title.align = Qt::AlignCenter;
    title.border = caption.border = plain.border = red.border = CellFormat::Border::Thin;
    caption.bold = true;
    caption.fill = QColor(230, 230, 230);
    caption.align = Qt::AlignCenter;
    red.fontColor = Qt::red;

    const int total = int(billCodes.size());
    const int perSheet = layout.blocksPerSheet;
    for (int first = 0; first < total; first += perSheet) {
        // Each sheet is named with a running number starting at 1.
        TSheet &sheet = book.addSheet(QStringLiteral("进度%1").arg(first / perSheet + 1));
        ++count.sheets;
        const QStringList bills = billCodes.mid(first, perSheet);
        // the sections of the blocks side by side start on the same rows
        int stepRows = 0, trackRows = 0;
        for (const QString &b : bills) {
            stepRows = std::max(stepRows, int(steps.value(b).size()));
            trackRows = std::max(trackRows, int(tracking.value(b).size()));
        }
        // Example: with at most 5 steps and 4 tracking rows, step captions go on row 2 and steps
        // on rows 3–7. Tracking then starts at 9, its rows fill 10–13, row 14 stays blank, and the
        // assist section starts at 15.
        const int stepTop = 3, trackTop = stepTop + stepRows + 1, assistTop = trackTop + 1 + trackRows + 1;
        sheet.writeText(0, 0, tmpl ? QStringLiteral("办单生产进度") : QStringLiteral("大货生产进度"), title);
        sheet.writeText(stepTop - 1, 0, QStringLiteral("生产进度"), caption);
        sheet.writeText(trackTop, 0, tmpl ? QStringLiteral("办单") : QStringLiteral("大贷"), caption);
        if (!tmpl)
            sheet.writeText(assistTop, 0, QStringLiteral("来辅料期"), caption);
        sheet.setColumnWidth(0, 0, 14);

        for (int i = 0; i < bills.size(); ++i) {
            const QString &bill = bills[i];
            const int c0 = layout.blockColumns[i];
            // A block's width reaches the next block's start, or for the last block 9 (template)
            // or 10 columns. The title merge and the column widths stop one column short of that,
            // leaving a spacer column.
            const int width = (i + 1 < layout.blockColumns.size() ? layout.blockColumns[i + 1] : c0 + (tmpl ? 9 : 10)) - c0;
            // A bill with no header row gets an empty list, so its style and delivery cells are
            // written blank.
            const QVariantList head = heads.value(bill).value(0);
            sheet.mergeRange(0, c0, 0, c0 + width - 2, bill, title);
            sheet.writeText(1, c0, QStringLiteral("款号"), caption);
            sheet.writeText(1, c0 + 1, head.value(0).toString(), plain);
            sheet.writeText(1, c0 + 2, QStringLiteral("货期"), caption);
            const QDate delivery = DateOf(head.value(1));
            sheet.writeText(1, c0 + 3, delivery.isValid() ? delivery.toString(Qt::ISODate) : QString(), plain);
            sheet.setColumnWidth(c0, c0 + width - 2, 10);

            auto section = [&](int top, const Section &s, const Rows &rows, int lateFrom) {
                for (int c = 0; c < s.captions.size(); ++c)
                    sheet.writeText(top, c0 + c, s.captions[c], caption);
                for (int r = 0; r < rows.size(); ++r) {
                    const QVariantList &row = rows[r];
                    for (int c = 0; c < row.size(); ++c) {
                        if (s.dateColumns.contains(c)) {
                            // the later of a plan/actual pair in red when after its plan
                            const bool late = lateFrom >= 0 && c == lateFrom + 1 && DateOf(row[lateFrom]).isValid()
                                              && DateOf(row[c]).isValid() && DateOf(row[c]) > DateOf(row[lateFrom]);
                            sheet.writeText(top + 1 + r, c0 + c, MonthDay(row[c]), late ? red : plain);
                        } else {
                            sheet.write(top + 1 + r, c0 + c, row[c], plain);
                        }
                    }
                }
                count.rows += int(rows.size());
            };
            // The step section starts one row above stepTop, so its captions sit on row 2 and its
            // rows begin at stepTop.
            section(stepTop - 1, kSteps, steps.value(bill), 1);
            section(trackTop, tmpl ? kSupplement : kSack, tracking.value(bill), -1);
            if (!tmpl)
                section(assistTop, kAssist, assists.value(bill), 1);
            ++count.bills;
            // A progress callback that returns false stops the export and returns before
            // book.save() is called.
            if (progress && !progress(first + i + 1, total))
                return count;
        }
    }
    book.save();
    return count;
}

} // namespace qorvan::schedule
