#pragma once
#include "db/dataset.h"

#include <QMetaType>
#include <QString>

class QComboBox;
class QTableView;

namespace qorvan {

// A condition for the routines that build "Select … Where": SQL text from the
// code with '?' marks, and the values bound to them.
struct Where {
    QString text;
    QVariantList binds;
    QString orderBy;   // columns from code; empty: the engine's order
    Where() = default;
    Where(const QString &t, const QVariantList &b = {}) : text(t), binds(b) {}
    Where(const char *t) : text(QString::fromUtf8(t)) {}
    bool isEmpty() const { return text.trimmed().isEmpty(); }
};

// "column IN (?, ?, …)" with the codes bound; no codes gives a condition
// that holds for no row.
Where InList(const QString &column, const QStringList &codes);

// Carried by drop-down items that show a name and return a code.
struct TCodeName {
    QString Code;
    QString Name;
};

// mode 1 opens the query (a result set); any other mode executes the text.
void RunSQL(db::DataSet &query, const QString &sql, int mode, const QVariantList &binds = {});
void ReopenQuery(db::DataSet &query, const QString &table, const QString &keyColumn, const Where &condition,
                 const QVariant &locateValue);
void ReopenClientQuery(db::DataSet &clientDataSet, const QString &table, const QString &keyColumn,
                       const Where &condition);
// The same with only the given columns (from code or the live schema), so
// that a list need not carry pictures and memos; none: every column.
void ReopenClientQuery(db::DataSet &clientDataSet, const QString &table, const QString &keyColumn,
                       const Where &condition, const QStringList &columns);

QString GetSerial(const QString &group);
qint64 GetBundleSerial();
int GetMaxBundleNo(const QString &mfrBillCode);
int GetCutBedCount(const QString &mfrBillCode);
double GetStorageAvgPrice(const QString &materialCode, const QString &unit);
QString GetParamValue(const QString &paramType, const QString &paramName);

void FillCodeNameList(QComboBox *list, const QString &table, const QString &codeColumn, const Where &condition,
                      const QString &nameColumn);
int IndexOfCode(const QComboBox *list, const QString &code);
TCodeName CodeNameAt(const QComboBox *list, int index);
void FillCodeTree(QComboBox *list, const QString &table, const QString &codeColumn, int level,
                  const QString &parentValue, const QString &parentColumn, const QString &nameColumn);
QString IndentForLevel(int level);
void FillDistinctValues(QComboBox *list, const QString &table, const QString &column);

bool IsValidPeriod(const QString &text);
int DaysInPeriod(const QString &text);
int DaysOfMonth(int year, int month);
QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText);
QString LocalizeText(const QString &text, const QString &languageId);
int FindGridColumn(const QTableView *grid, const QString &fieldName);   // -1 when none

} // namespace qorvan

Q_DECLARE_METATYPE(qorvan::TCodeName)
