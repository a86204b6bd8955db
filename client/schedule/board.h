#pragma once
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace qorvan::db {
class Database;
class DataSet;
} // namespace qorvan::db

namespace qorvan::schedule {

// Templates and production orders may share a code; their progress and
// material rows are told apart by this.
enum class BillKind { Template = 0, Order = 1 };
QString BillTable(BillKind kind);   // TTemplate / TMfrManufacture

// Gives every visible step of the bill's dictionary its progress row, in
// one statement that leaves rows already there alone. Returns the rows added.
int EnsureProgressRows(db::Database &db, BillKind kind, const QString &billCode);

// The date of a date column as read from either engine; invalid when NULL.
QDate DateOf(const QVariant &v);

// How a step shows on the board.
struct StepLook {
    bool redComplete = false;    // "完成时间" on red
    bool boldEmployee = false;   // "跟单员" in bold
    bool operator==(const StepLook &) const = default;
};
// Completed after its plan day: red and bold. Not completed once the plan
// day has ended: bold, and red unless the remark is "NIL". A step without a
// plan date is never late.
StepLook LookOfStep(const QVariant &plan, const QVariant &complete, const QString &remark, const QDateTime &now);

// Writes the trimming rows' changes. Only administrators set or change the
// promised date (OrderData); anyone else's change of it is refused with a
// DbError and nothing is written.
void SaveAssistRows(db::Database &db, db::DataSet &assist, bool isAdmin);
extern const QString AssistOrderDateRefused;

// "MM-DD" of a date; empty for none and for dates before 1900.
QString MonthDay(const QVariant &v);

// The export: one block per bill, in the order given, each filled from the
// bill's own rows of the chosen steps. Templates go four to a sheet,
// production orders three. progress(done, total) may return false to stop.
struct ExportLayout {
    int blocksPerSheet;
    QList<int> blockColumns;   // first column of each block, from 0
};
ExportLayout LayoutOf(BillKind kind);
struct ExportCount {
    int bills = 0;
    int sheets = 0;
    int rows = 0;   // database rows written into blocks
};
ExportCount ExportSchedule(db::Database &db, BillKind kind, const QStringList &billCodes, const QStringList &itemCodes,
                           const QString &path, const std::function<bool(int, int)> &progress = {});
// The workbook's name for the kind: Produce.xlsx / Schedule.xlsx.
QString ExportFileName(BillKind kind);

} // namespace qorvan::schedule
