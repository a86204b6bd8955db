/*
 * Shared database and interface helpers. They build WHERE conditions with bound values, reopen
 * datasets while trying to keep the cursor on the same key, draw serial numbers and single values
 * through the TDM connection, and fill combo boxes with code/name pairs or a class tree. They also
 * do period and month arithmetic, repeated text replacement and field-to-column lookup in grids. A
 * dataset that already has a database keeps it; otherwise TDM::connection() is used.
 */
#include "common.h"
#include "chinese.h"
#include "db/datasetmodel.h"
#include "db/procedures.h"
#include "db/query.h"
#include "dm.h"
#include "messages.h"

#include <QComboBox>
#include <QDate>
#include <QSet>
#include <QTableView>

namespace qorvan {

using db::DataSet;

Where InList(const QString &column, const QStringList &codes)
{
    // An empty list gives a condition that is always false, so an empty selection matches no rows
    // rather than all of them.
    if (codes.isEmpty())
        return Where(QStringLiteral("1=0"));
    QStringList marks;
    QVariantList binds;
    for (const QString &c : codes) {
        marks << QStringLiteral("?");
        binds << c;
    }
    // Example: column Code with codes A and B gives "Code IN (?, ?)" bound to A and B; the column
    // name goes into the text as given.
    return Where(column + QStringLiteral(" IN (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')'), binds);
}

void RunSQL(DataSet &query, const QString &sql, int mode, const QVariantList &binds)
{
    // The dataset keeps its own database if it has one; otherwise the shared connection is used.
    db::Database &conn = query.database() ? *query.database() : TDM::connection();
    query.close();
    // Mode 1 opens the statement as a result set in the dataset; any other mode executes it on the
    // connection and leaves the dataset closed.
    if (mode == 1)
        query.open(conn, sql, binds);
    else
        conn.exec(sql, binds);
}

namespace {

QString selectAll(const QString &table, const Where &condition, const QStringList &columns = {})
{
    // Example: table T, condition text A=? and order B give "Select * From T Where A=? Order By
    // B".
    QString sql = QStringLiteral("Select ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QStringLiteral(", ")))
                  + QStringLiteral(" From ") + table;
    if (!condition.isEmpty())
        sql += QStringLiteral(" Where ") + condition.text;
    if (!condition.orderBy.isEmpty())
        sql += QStringLiteral(" Order By ") + condition.orderBy;
    return sql;
}

bool isIntegerType(QMetaType::Type t)
{
    return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Short || t == QMetaType::UInt
           || t == QMetaType::ULongLong;
}

} // namespace

void ReopenQuery(DataSet &query, const QString &table, const QString &keyColumn, const Where &condition,
                 const QVariant &locateValue)
{
    // The old key is kept as text, and only when the dataset was open and not empty; without it,
    // nothing is located after the reopen.
    QVariant previous;
    if (query.isOpen() && !query.isEmpty() && !keyColumn.isEmpty())
        previous = query.value(keyColumn).toString();
    db::Database &conn = query.database() ? *query.database() : TDM::connection();
    query.close();
    query.open(conn, selectAll(table, condition), condition.binds);
    if (!previous.isValid())
        return;
    const int f = query.fieldIndex(keyColumn);
    if (f < 0)
        return;
    const QMetaType::Type type = query.field(f).type;
    // A string key moves to locateValue, and only when that value is not empty. An integer key
    // moves back to the old key, converted from its text. Keys of other types are not located.
    if (type == QMetaType::QString) {
        if (!locateValue.toString().isEmpty())
            query.locate(keyColumn, locateValue);
    } else if (isIntegerType(type)) {
        query.locate(keyColumn, previous.toLongLong());
    }
}

void ReopenClientQuery(DataSet &clientDataSet, const QString &table, const QString &keyColumn, const Where &condition)
{
    ReopenClientQuery(clientDataSet, table, keyColumn, condition, {});
}

void ReopenClientQuery(DataSet &clientDataSet, const QString &table, const QString &keyColumn, const Where &condition,
                       const QStringList &columns)
{
    QVariant previous;
    if (clientDataSet.isOpen() && !clientDataSet.isEmpty() && !keyColumn.isEmpty())
        previous = clientDataSet.value(keyColumn);
    db::Database &conn = clientDataSet.database() ? *clientDataSet.database() : TDM::connection();
    clientDataSet.close();
    clientDataSet.open(conn, selectAll(table, condition, columns), condition.binds);
    // Unlike ReopenQuery, this locates the previous key value itself, whatever its type.
    if (previous.isValid() && clientDataSet.fieldIndex(keyColumn) >= 0)
        clientDataSet.locate(keyColumn, previous);
}

QString GetSerial(const QString &group)
{
    // An empty group shows a message and returns an empty string without touching the database.
    if (group.isEmpty()) {
        ShowInfo(QStringLiteral("SerialGroup不能为空值。"));
        return {};
    }
    // The group names the counter drawn from, and the number comes back as text.
    return QString::number(db::nextSerial(TDM::connection(), group));
}

qint64 GetBundleSerial()
{
    return db::nextSerial(TDM::connection(), QStringLiteral("SysBundleNo"));
}

int GetMaxBundleNo(const QString &mfrBillCode)
{
    return TDM::connection()
        .scalar(QStringLiteral("SELECT MAX(BundleNo) FROM VMfrCutBedDetail WHERE MfrBillCode = ?"), {mfrBillCode})
        .toInt();
}

int GetCutBedCount(const QString &mfrBillCode)
{
    return TDM::connection()
        .scalar(QStringLiteral("SELECT COUNT(BedSequence) FROM TMfrCutBed WHERE MfrBillCode = ?"), {mfrBillCode})
        .toInt();
}

double GetStorageAvgPrice(const QString &materialCode, const QString &unit)
{
    DataSet r;
    db::callProcedure(TDM::connection(), QStringLiteral("PGetStorageAvgPriceByMaterialUnit"), {materialCode, unit}, r);
    // The first column of the returned row is the price; when no row comes back, the price is 0.
    return r.isEmpty() ? 0.0 : r.value(0).toDouble();
}

QString GetParamValue(const QString &paramType, const QString &paramName)
{
    TDM *dm = TDM::instance();
    if (!dm)
        throw db::DbError(QStringLiteral("数据库没有连接。"));
    // This uses the data module's shared Query1 and closes it both before and after, so any open
    // result it held is lost.
    DataSet &q = dm->Query1;
    q.close();
    q.open(dm->Connection, QStringLiteral("Select ParamValue From TSysParam Where ParamType=? And ParamName=?"),
           {paramType, paramName});
    // A parameter that does not exist gives an empty string.
    const QString v = q.isEmpty() ? QString() : q.value(0).toString();
    q.close();
    return v;
}

void FillCodeNameList(QComboBox *list, const QString &table, const QString &codeColumn, const Where &condition,
                      const QString &nameColumn)
{
    list->clear();
    QString sql = QStringLiteral("Select %1,%2 From %3").arg(codeColumn, nameColumn, table);
    if (!condition.isEmpty())
        sql += QStringLiteral(" Where ") + condition.text;
    db::Query q(TDM::connection());
    q.exec(sql, condition.binds);
    while (q.next()) {
        const TCodeName cn{q.value(0).toString(), q.value(1).toString()};
        // Each item shows the name and carries the TCodeName as its data, which CodeNameAt reads
        // back.
        list->addItem(cn.Name, QVariant::fromValue(cn));
    }
}

int IndexOfCode(const QComboBox *list, const QString &code)
{
    // Codes are compared ignoring case; -1 is returned when none matches.
    for (int i = 0; i < list->count(); ++i)
        if (CodeNameAt(list, i).Code.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

TCodeName CodeNameAt(const QComboBox *list, int index)
{
    return list->itemData(index).value<TCodeName>();
}

void FillCodeTree(QComboBox *list, const QString &table, const QString &codeColumn, int level,
                  const QString &parentValue, const QString &parentColumn, const QString &nameColumn)
{
    // one query for the whole tree, then depth first in memory
    struct Node { QString code, name; };
    QHash<QString, QList<Node>> children;
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select %1,%2,%3 From %4 Order By %1").arg(codeColumn, nameColumn, parentColumn, table));
    while (q.next()) {
        if (q.value(2).isNull())
            continue;   // "parent = value" never holds for a missing parent
        children[q.value(2).toString()].append({q.value(0).toString(), q.value(1).toString()});
    }
    QSet<QString> visited;   // a row that is its own ancestor must not loop for ever
    // A code already added is skipped, so it appears only once, under the first parent reached.
    // Example: starting at level 1, the children of parentValue show with no indent, their
    // children with two spaces, and theirs with four.
    std::function<void(const QString &, int)> walk = [&](const QString &parent, int lvl) {
        for (const Node &n : children.value(parent)) {
            if (visited.contains(n.code))
                continue;
            visited.insert(n.code);
            list->addItem(IndentForLevel(lvl) + n.name, QVariant::fromValue(TCodeName{n.code, n.name}));
            walk(n.code, lvl + 1);
        }
    };
    walk(parentValue, level);
}

QString IndentForLevel(int level)
{
    // Level 2 gives two spaces and level 3 gives four; level 1 and below give none.
    return level <= 1 ? QString() : QString(2 * (level - 1), QLatin1Char(' '));
}

void FillDistinctValues(QComboBox *list, const QString &table, const QString &column)
{
    list->clear();
    db::Query q(TDM::connection());
    q.exec(QStringLiteral("Select Distinct %1 From %2 Order By %1").arg(column, table));
    while (q.next()) {
        const QString v = q.value(0).toString();
        // Empty and null values are left out of the list.
        if (!v.isEmpty())
            list->addItem(v);
    }
}

bool IsValidPeriod(const QString &text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    // Six digits are read as year and month. QDate refuses month 00 or 13, so 202413 fails.
    return QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), 1).isValid();
}

int DaysInPeriod(const QString &text)
{
    // Text that is not six characters long gives 0 days, and so does a month outside 1 to 12.
    if (text.size() != 6)
        return 0;
    return DaysOfMonth(text.left(4).toInt(), text.mid(4, 2).toInt());
}

int DaysOfMonth(int year, int month)
{
    if (month <= 0 || month > 12)
        return 0;
    // This is the Gregorian leap rule: 2000 and 2024 give 29 days, 1900 gives 28.
    if (month == 2)
        return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 29 : 28;
    if (month == 4 || month == 6 || month == 9 || month == 11)
        return 30;
    return 31;
}

QString ReplaceAll(const QString &text, const QString &oldText, const QString &newText)
{
    if (oldText.isEmpty())
        return text;
    if (newText.contains(oldText)) {
        // replacing again would never end: one pass, left to right
        QString s = text;
        return s.replace(oldText, newText);
    }
    // Repeated replacement: a new occurrence can only start where the
    // inserted text may overlap it, so the search resumes just before it.
    QString s = text;
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = s.indexOf(oldText, from);
        if (pos < 0)
            return s;
        s.replace(pos, oldText.size(), newText);
        // Example: replacing aa with a in aaaa gives aaa; the search resumes at 0 and gives aa,
        // then a, then finds no match. Stepping back by the length of oldText less one finds a
        // match formed across the join with the text before it.
        from = std::max<qsizetype>(0, pos - oldText.size() + 1);
    }
}

QString LocalizeText(const QString &text, const QString &languageId)
{
    // Language id "2" converts the text to traditional characters; any other id returns it
    // unchanged.
    return languageId == QLatin1String("2") ? toTraditional(text) : text;
}

int FindGridColumn(const QTableView *grid, const QString &fieldName)
{
    // Only grids backed by a DataSetModel are searched; any other model gives -1.
    const auto *model = qobject_cast<const db::DataSetModel *>(grid->model());
    if (!model)
        return -1;
    for (int i = 0; i < model->columns().size(); ++i)
        if (model->columns()[i].field == fieldName)
            return i;
    return -1;
}

} // namespace qorvan
