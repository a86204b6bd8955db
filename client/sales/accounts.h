#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace qorvan::db {
class Database;
class DataSet;
}

namespace qorvan::sales {

// Refusals and database failures alike throw db::DbError, with nothing written.

// The two sides of the accounts: what customers owe us and what we owe suppliers.
struct AccountSide {
    const char *headerTable;    // TReceivableH / TPayableH
    const char *lineTable;      // TReceivableD / TPayableD
    const char *ledger;         // TReceivableDetail / TPayableDetail
    const char *amountField;    // ReceivableAmount / PayableAmount
    const char *partnerTable;   // TCustomer / TSupplier
    bool marksSaleOrders;       // receipt lines take sale orders and mark them taken
};
const AccountSide &receivables();
const AccountSide &payables();

// Ledger row kinds ("业务类别").
enum LedgerType { kOpening = 0, kTotal = 9, kSettlement = 3 };
// BillType written when a shipment is approved: the customer owes its total.
inline constexpr int kShipmentType = 2;
QString billTypeDesc(const AccountSide &side, int billType);

// AC-YYYY-MM-NNNNN: the year and month of the day given, the sequence from
// the serial counter of the side and year, so two clients never collide.
QString nextSettleCode(db::Database &db, const AccountSide &side, const QDate &day);

// A source bill a settlement can take, with what other settlements already took.
struct SourceBill {
    QString code;
    QDate date;
    double amount = 0;
    double settled = 0;
};
// The partner's source bills still open: sale orders not yet taken by
// another receipt (receivables), or approved purchase receipts and returns
// not settled in full (payables). Bills already on settleCode are offered too.
QList<SourceBill> openSourceBills(db::Database &db, const AccountSide &side, const QString &partnerCode,
                                  const QString &settleCode);
// What other settlements than settleCode took of each of these source bills.
double settledElsewhere(db::Database &db, const AccountSide &side, const QString &sourceCode, const QString &settleCode);

// Writes the lines of a saved settlement inside the caller's transaction:
// the old lines go, these come. On the receivable side the sale orders that
// come are marked taken (refused when another receipt has one) and those
// that go are offered again.
struct SettleLine {
    QString itemCode;
    QDate date;
    double billMoney = 0, alreadyFoot = 0, notFoot = 0, gathering = 0;
};
void writeSettleLines(db::Database &db, const AccountSide &side, const QString &settleCode, const QList<SettleLine> &lines);

// Holds a bill still unapproved (flagField 0) for the running transaction;
// throws the refusal when it is approved, "单据不存在！" when it is gone.
void holdUnapproved(db::Database &db, const QString &headerTable, const QString &flagField, const QString &billCode,
                    const QString &refusal);
// Deletes a bill still unapproved with the rows of its line tables, in one
// transaction; refused, with nothing deleted, otherwise.
void deleteUnapprovedBill(db::Database &db, const QString &headerTable, const QString &flagField, const QStringList &lineTables,
                          const QString &billCode);

// Deletes an unapproved settlement with its lines, in one transaction; its
// sale orders are offered again.
void deleteSettlement(db::Database &db, const AccountSide &side, const QString &settleCode);

// Approves (posting its ledger row) or un-approves (taking the row back) in
// one transaction; refused when the bill is not in the other state.
void setSettlementApproved(db::Database &db, const AccountSide &side, const QString &settleCode, bool approve,
                           const QString &userCode, const QDate &today = QDate::currentDate());

// "自动收款": every line settles what is still open, AlreadyFoot read anew
// from the other settlements of its source bill.
void autoSettle(db::Database &db, const AccountSide &side, const QString &settleCode, QList<SettleLine> &lines);

// The books. Periods are whole days from begin to end, both included (read
// as [begin, end + 1 day)).
void receivableSum(db::Database &db, const QDate &begin, const QDate &end, db::DataSet &result);
void payableSum(db::Database &db, const QDate &begin, const QDate &end, db::DataSet &result);
// A partner's detailed account: opening row, the movements with a running
// balance, the closing row — each as its own result, as the three
// procedures give them.
void detailBegin(db::Database &db, const AccountSide &side, const QDate &begin, const QString &partner, db::DataSet &result);
void detailRows(db::Database &db, const AccountSide &side, const QDate &begin, const QDate &end, const QString &partner,
                db::DataSet &result);
void detailEnd(db::Database &db, const AccountSide &side, const QDate &begin, const QDate &end, const QString &partner,
               db::DataSet &result);

// Registers PReceivableSum, PPayableSum and the six detail procedures.
void registerAccountProcedures();

// Approving a shipment: marked approved and the customer's receivable
// posted, in one transaction; refused when already approved or gone.
void approveShipment(db::Database &db, const QString &billCode, const QString &userCode,
                     const QDate &today = QDate::currentDate());
// Approving an invoice only marks it: the shipment already carries the amount.
void approveInvoice(db::Database &db, const QString &billCode, const QString &userCode,
                    const QDate &today = QDate::currentDate());

// The carton size text of a packing line: "60 X 40 X 35"; empty before any is typed.
QString cartonSpec(const QVariant &length, const QVariant &width, const QVariant &height);

} // namespace qorvan::sales
