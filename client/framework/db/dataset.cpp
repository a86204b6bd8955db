/*
 * Holds the rows of one query in memory, lets callers browse, edit, insert and delete them through
 * a cursor, and writes the collected changes back to a single table. `load` runs the query and
 * builds the field list (query columns first, then fields added with `addField`), the rows and the
 * view. `m_view` maps each visible position to an index in `m_rows`, so filtering and sorting
 * reorder only the view while deleted rows stay stored until `compact`. Each stored row keeps a
 * status and, once modified, its original values. `applyUpdates` and `deleteCurrent` write inside
 * a nested `Transaction` and change the in-memory log only from `onCommit` hooks, which a bumped
 * `m_generation` turns into no-ops after a reload, close or `cancelUpdates`. Structural changes
 * are bracketed by `aboutToReset`/`reset` (or the row signals) with `m_changing` set, so that
 * `moveTo` calls made by views in between are ignored.
 */
#include "dataset.h"
#include "query.h"
#include "values.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace qorvan::db {

namespace {

// Coarse classes that `fitColumn` checks a value against; `Other` accepts any value unchecked.
enum class ColumnKind { Other, Text, Whole, Decimal, Date, DateTime };

// What a declared type (SQLite's as written, PostgreSQL's data_type) holds.
ColumnKind columnKind(const QString &type)
{
    // The order of the tests matters. Text is tested first, so "varchar(20)" is Text. DateTime is
    // tested before Date because "datetime" also starts with "date".
    if (type.contains(QLatin1String("char")) || type.contains(QLatin1String("text")) || type.contains(QLatin1String("clob")))
        return ColumnKind::Text;
    if (type.contains(QLatin1String("timestamp")) || type.contains(QLatin1String("datetime")))
        return ColumnKind::DateTime;
    if (type.startsWith(QLatin1String("date")))
        return ColumnKind::Date;
    // For example "double precision", "real" and "numeric(10,2)" all count as Decimal.
    if (type.startsWith(QLatin1String("numeric")) || type.startsWith(QLatin1String("decimal")) || type.contains(QLatin1String("real"))
        || type.contains(QLatin1String("double")) || type.contains(QLatin1String("float")) || type.contains(QLatin1String("money")))
        return ColumnKind::Decimal;
    // "int" also matches "integer", "bigint" and "smallint". "interval" and "point" contain the
    // same letters, so they are excluded and fall through to Other.
    if (type.contains(QLatin1String("int")) && !type.contains(QLatin1String("interval")) && !type.contains(QLatin1String("point")))
        return ColumnKind::Whole;
    return ColumnKind::Other;
}

// Bool counts as a number, so true or false passes an integer or decimal column.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

} // namespace

// The value to bind for a column, or a refusal naming the field: text too
// long, or a value that is not of the column's kind. The engines differ here
// (SQLite stores "abc" in an integer column), so the check is ours.
QVariant fitColumn(const ColumnInfo &c, const QString &field, const QVariant &v)
{
    const ColumnKind kind = columnKind(c.type);
    const bool text = v.typeId() == QMetaType::QString;
    // NULL passes for every kind, and Other columns pass any value.
    if (v.isNull() || kind == ColumnKind::Other)
        return v;
    if (kind == ColumnKind::Text) {
        // Width is enforced only on string values and counted in QString characters. With width
        // 10, an 11-character string is refused and the exception names the field.
        if (c.width > 0 && text && v.toString().size() > c.width)
            throw DbError(QStringLiteral("“%1”的内容超过 %2 个字符。").arg(field).arg(c.width), {}, field);
        return v;
    }
    // Text is trimmed before parsing, so " 42 " is accepted as 42.
    const QString s = text ? v.toString().trimmed() : QString();
    // Blank text in a number or date column is bound as NULL rather than refused.
    if (text && s.isEmpty())
        return QVariant();   // nothing typed in a number or date column
    // `refuse` always throws. Its QVariant return type only lets it stand in the ternaries below.
    auto refuse = [&](const char *what) -> QVariant {
        throw DbError(QStringLiteral("“%1”只能填写%2，“%3”不是%2。").arg(field, QString::fromUtf8(what), v.toString()), {}, field);
    };
    bool ok = false;
    switch (kind) {
    case ColumnKind::Whole: {
        if (text) {
            // "12" becomes the whole number 12; "12.5" or "abc" is refused.
            const qlonglong n = s.toLongLong(&ok);
            return ok ? QVariant(n) : refuse("整数");
        }
        if (!isNumber(v))
            return refuse("整数");
        // A non-text number must be integral: 3.0 is passed on as given, 3.5 is refused.
        const double d = v.toDouble();
        return d == std::floor(d) ? v : refuse("整数");
    }
    case ColumnKind::Decimal: {
        if (text) {
            const double d = s.toDouble(&ok);
            // Text that parses to an infinite or NaN value, such as an overflowing exponent, is
            // refused by `isfinite`.
            return ok && std::isfinite(d) ? QVariant(d) : refuse("数字");
        }
        return isNumber(v) ? v : refuse("数字");
    }
    default: {   // dates
        // A QDate or QDateTime value is accepted as it is if it is valid.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().isValid() || v.toDate().isValid() ? v : refuse("日期");
        QDate d;
        QTime t;
        // Only text reaches parsing, and only its first 19 characters are parsed.
        if (!text || !parseIsoDateTime(s.size() > 19 ? s.left(19) : s, &d, &t))
            return refuse("日期");
        // A Date column receives only the date part; a DateTime column receives date and time
        // combined.
        return kind == ColumnKind::Date ? QVariant(d) : QVariant(QDateTime(d, t));
    }
    }
}

DataSet::DataSet(QObject *parent) : QObject(parent) {}
DataSet::~DataSet() = default;

void DataSet::open(Database &db, const QString &sql, const QVariantList &binds)
{
    // a failed open leaves the data set as it was, its query included
    Database *const oldDb = std::exchange(m_db, &db);
    // The previous query is kept so that the catch block can put it back when `load` throws.
    QString oldSql = std::exchange(m_sql, sql);
    QVariantList oldBinds = std::exchange(m_binds, binds);
    try {
        // `load` reads `m_sql` and `m_binds`, so they must be swapped in before it runs.
        load(db);
    } catch (...) {
        m_db = oldDb;
        m_sql = std::move(oldSql);
        m_binds = std::move(oldBinds);
        throw;
    }
}

// Everything is built in locals first; the data set itself changes only after the last step that
// can throw (filter parsing).
void DataSet::load(Database &db)
{
    Query q(db);
    q.exec(m_sql, m_binds);
    std::vector<FieldDef> fields;
    fields.reserve(size_t(q.columnCount()) + m_extraFields.size());
    for (int i = 0; i < q.columnCount(); ++i)
        fields.push_back({q.columnName(i), q.columnType(i)});
    // `loaded` counts the query's columns. The extra fields after them stay invalid QVariants in
    // every loaded row.
    const int loaded = int(fields.size());
    for (const FieldDef &f : m_extraFields)
        fields.push_back(f);

    std::vector<Row> rows;
    // The row count is used for reserving only when the driver reports one (size above 0).
    if (q.size() > 0)
        rows.reserve(size_t(q.size()));
    const size_t width = fields.size();
    while (q.next()) {
        Row r;
        r.values.resize(width);
        for (int i = 0; i < loaded; ++i)
            r.values[size_t(i)] = q.value(i);
        rows.push_back(std::move(r));
    }
    q.close();

    // a filter names fields: bind it again to this result's columns, before
    // anything is replaced, so that a failure leaves the data set as it was
    QStringList names;
    names.reserve(int(fields.size()));
    for (const FieldDef &f : fields)
        names.append(f.name);
    Filter filter = Filter::parse(m_filterText, names);

    // While `m_changing` is set, `moveTo` calls from views reacting to `aboutToReset` are ignored.
    m_changing = true;
    emit aboutToReset();
    m_fields = std::move(fields);
    m_fieldIndex.clear();
    m_asked.clear();
    // The loop walks backwards so the first of two names that differ only in case wins. With
    // fields "ID" and "id", "id" maps to 0.
    for (int i = int(m_fields.size()) - 1; i >= 0; --i)
        m_fieldIndex.insert(m_fields[size_t(i)].name.toLower(), i);
    m_rows = std::move(rows);
    m_editBuffer.clear();
    // The new generation turns pending commit hooks from earlier writes into no-ops, since their
    // row indexes refer to the replaced rows.
    ++m_generation;
    m_awaitingCommit = false;
    m_state = State::Browse;
    m_filter = std::move(filter);
    rebuildView();
    // After a load the cursor sits on the first row with BOF set, and EOF is set only for an empty
    // result.
    m_cursor = m_view.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.empty();
    m_changing = false;
    emit reset();
    emit stateChanged();
    emit currentChanged(m_cursor);
}

// Brackets a change in `aboutToReset`/`reset` with `m_changing` set. It emits no `stateChanged` or
// `currentChanged`, and does not move the cursor; callers do that.
template <class F> void DataSet::resetWith(F change)
{
    m_changing = true;
    emit aboutToReset();
    change();
    m_changing = false;
    emit reset();
}

// Reloads the query and tries to keep the same record current by matching its key field values,
// falling back to the same position.
void DataSet::refresh()
{
    requireOpen();
    // An open edit is posted first, so the reload does not lose it.
    checkBrowseMode();
    QVariantList key;
    const int oldPos = m_cursor;
    // Key values are taken only when there is a current row. Without one, `key` stays empty and
    // the position fallback below is skipped.
    if (m_cursor >= 0)
        for (const QString &k : m_keys)
            key.append(value(k));
    load(*m_db);
    if (key.isEmpty() || m_keys.isEmpty()) {
        // Position fallback, clamped to the new size: old row 7 with 5 rows now lands on row 4.
        if (oldPos >= 0 && !m_view.empty())
            setCursor(std::min(oldPos, rowCount() - 1));
        return;
    }
    QList<int> idx;
    for (const QString &k : m_keys)
        idx.append(fieldIndex(k));
    for (int r = 0; r < rowCount(); ++r) {
        bool same = true;
        for (int i = 0; i < idx.size() && same; ++i)
            same = idx[i] >= 0 && compareValues(valueAt(r, idx[i]), key[i]) == 0;
        if (same) {
            setCursor(r);
            return;
        }
    }
    if (oldPos >= 0 && !m_view.empty())
        setCursor(std::min(oldPos, rowCount() - 1));
}

// Drops the data but keeps the query, extra fields, filter text and update table, so a later
// `open` or `refresh` setting can reuse them.
void DataSet::close()
{
    m_changing = true;
    emit aboutToReset();
    // Bumping the generation disarms commit hooks still waiting for this data set's rows.
    ++m_generation;
    m_awaitingCommit = false;
    m_rows.clear();
    m_view.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_asked.clear();
    m_editBuffer.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_state = State::Inactive;
    m_changing = false;
    emit reset();
    emit stateChanged();
}

// The table and keys are only stored here; `checkedTable` verifies them against the live schema
// when something is written.
void DataSet::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    m_table = table;
    m_keys = keyFields;
}

// `m_asked` caches exact spellings, misses (-1) included, and is cleared whenever the field list
// changes (`load`, `close`, `addField`).
int DataSet::fieldIndex(const QString &name) const
{
    // the code asks for the same names in the same spelling over and over
    const auto known = m_asked.constFind(name);
    if (known != m_asked.constEnd())
        return known.value();
    // The real lookup is case-insensitive through lower-case keys.
    const int i = m_fieldIndex.value(name.toLower(), -1);
    m_asked.insert(name, i);
    return i;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    names.reserve(int(m_fields.size()));
    for (const FieldDef &f : m_fields)
        names.append(f.name);
    return names;
}

// Extra fields outlive reloads: `load` appends `m_extraFields` after the query's columns each
// time.
void DataSet::addField(const QString &name, QMetaType::Type type)
{
    // asked again after a close, the field is already among the kept ones
    const auto kept = [&](const FieldDef &f) { return f.name.compare(name, Qt::CaseInsensitive) == 0; };
    // A name already present, in any letter case, among current or kept fields is ignored.
    if (fieldIndex(name) >= 0 || std::any_of(m_extraFields.begin(), m_extraFields.end(), kept))
        return;
    m_extraFields.push_back({name, type});
    // When closed, the field is only remembered and appears at the next load.
    if (!isOpen())
        return;
    m_changing = true;
    emit aboutToReset();
    m_fields.push_back({name, type});
    m_fieldIndex.insert(name.toLower(), int(m_fields.size()) - 1);
    m_asked.clear();
    // Each row grows by one empty value. `original` grows only when it holds a snapshot, so values
    // and snapshot stay the same width.
    for (Row &r : m_rows) {
        r.values.emplace_back();
        if (!r.original.empty())
            r.original.emplace_back();
    }
    // An open edit's buffer grows too, so `cancel` restores a row of the right width.
    if (!m_editBuffer.empty())
        m_editBuffer.emplace_back();
    m_changing = false;
    emit reset();
}

// Rebuilds the view from storage order, keeping non-deleted rows that pass the filter. Any sort
// applied by `sortBy` is lost.
void DataSet::rebuildView()
{
    m_view.clear();
    m_view.reserve(m_rows.size());
    const bool filtered = !m_filter.isEmpty();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        const Row &r = m_rows[size_t(i)];
        if (r.deleted)
            continue;
        if (filtered && !m_filter.matches(r.values.data()))
            continue;
        m_view.push_back(i);
    }
}

// Clamps `row` into the view (-1 when empty) and clears BOF/EOF; callers that need those flags set
// them afterwards. For example, row 9 with 4 visible rows becomes 3.
void DataSet::setCursor(int row)
{
    if (m_view.empty())
        row = -1;
    else
        row = std::clamp(row, 0, rowCount() - 1);
    m_bof = m_eof = false;
    // `currentChanged` fires only on a real move. Callers that need it regardless set `m_cursor =
    // -1` first.
    if (row != m_cursor) {
        m_cursor = row;
        emit currentChanged(m_cursor);
    }
}

void DataSet::requireOpen() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("数据集没有打开。"));
}

void DataSet::requireRow() const
{
    requireOpen();
    if (m_cursor < 0)
        throw DbError(QStringLiteral("没有当前记录。"));
}

DataSet::Row &DataSet::current()
{
    // Precondition: `m_cursor` is a valid view position. The view entry gives the storage index.
    return m_rows[size_t(m_view[size_t(m_cursor)])];
}

// Moving posts an open edit first. BOF is set, and EOF only when there are no rows.
void DataSet::first()
{
    checkBrowseMode();
    setCursor(0);
    m_bof = true;
    m_eof = m_view.empty();
}

void DataSet::last()
{
    checkBrowseMode();
    setCursor(rowCount() - 1);
    m_eof = true;
    m_bof = m_view.empty();
}

void DataSet::next()
{
    checkBrowseMode();
    // At the last row the cursor stays and only EOF is raised.
    if (m_cursor + 1 < rowCount()) {
        setCursor(m_cursor + 1);
    } else {
        m_eof = true;
        m_bof = false;
    }
}

void DataSet::prior()
{
    checkBrowseMode();
    // At the first row the cursor stays and only BOF is raised.
    if (m_cursor > 0) {
        setCursor(m_cursor - 1);
    } else {
        m_bof = true;
        m_eof = false;
    }
}

void DataSet::moveTo(int row)
{
    // views move their current row while a change is announced: the change
    // itself places the cursor afterwards
    if (m_changing)
        return;
    // A move to the current row does nothing, so an open edit is not posted merely by a view
    // reselecting it.
    if (row == m_cursor && m_state != State::Inactive)
        return;
    checkBrowseMode();
    setCursor(row);
}

bool DataSet::locate(const QString &field, const QVariant &value, Qt::CaseSensitivity cs)
{
    requireOpen();
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(field));
    checkBrowseMode();
    // Case folding applies only to string search values; other values are compared with
    // `compareValues`.
    const bool fold = cs == Qt::CaseInsensitive && value.typeId() == QMetaType::QString;
    const QString wanted = fold ? value.toString() : QString();
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant &v = m_rows[size_t(m_view[size_t(r)])].values[size_t(f)];
        // Under folding a NULL cell does not match. When nothing matches, the cursor stays, but an
        // open edit has already been posted.
        const bool hit = fold ? (!v.isNull() && v.toString().compare(wanted, Qt::CaseInsensitive) == 0)
                              : compareValues(v, value) == 0;
        if (hit) {
            setCursor(r);
            return true;
        }
    }
    return false;
}

QVariant DataSet::value(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(field));
    // With no current row this yields an invalid QVariant rather than throwing.
    return valueAt(m_cursor, f);
}

QVariant DataSet::valueAt(int row, int field) const
{
    // `row` is a view position. Out-of-range positions or fields give an invalid QVariant.
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount())
        return {};
    return m_rows[size_t(m_view[size_t(row)])].values[size_t(field)];
}

QVariant DataSet::valueAt(int row, const QString &field) const
{
    return valueAt(row, fieldIndex(field));
}

DataSet::RowStatus DataSet::rowStatus(int row) const
{
    // Deleted rows are not in the view, so they cannot be asked about here.
    if (row < 0 || row >= rowCount())
        return RowStatus::Unchanged;
    return m_rows[size_t(m_view[size_t(row)])].status;
}

void DataSet::setValue(const QString &field, const QVariant &v)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("字段 %1 不存在。").arg(field));
    setValue(f, v);
}

void DataSet::setValue(int field, const QVariant &v)
{
    requireRow();
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("字段序号 %1 无效。").arg(field));
    // The first write in Browse enters Edit, snapshotting the row into `m_editBuffer`. Values are
    // written straight into the row, and `cancel` copies the buffer back.
    if (m_state == State::Browse)
        edit();
    current().values[size_t(field)] = v;
    emit rowChanged(m_cursor);
}

// Writes any visible row without entering Edit. An equal value is ignored, and the first change to
// an Unchanged row snapshots it and marks it Modified.
void DataSet::setValueAt(int row, int field, const QVariant &v)
{
    requireOpen();
    checkBrowseMode();
    if (row < 0 || row >= rowCount())
        throw DbError(QStringLiteral("没有第 %1 行。").arg(row + 1));
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("字段序号 %1 无效。").arg(field));
    Row &r = m_rows[size_t(m_view[size_t(row)])];
    if (r.values[size_t(field)] == v)
        return;
    // Inserted and already Modified rows keep their status and their first snapshot.
    if (r.status == RowStatus::Unchanged) {
        r.original = r.values;
        r.status = RowStatus::Modified;
    }
    r.values[size_t(field)] = v;
    emit rowChanged(row);
}

void DataSet::edit()
{
    requireRow();
    if (m_state != State::Browse)
        return;
    m_editBuffer = current().values;
    m_state = State::Edit;
    emit stateChanged();
}

void DataSet::beginInsertAt(int viewPos)
{
    requireOpen();
    checkBrowseMode();
    Row r;
    // The new row starts with all fields NULL, including the extra fields.
    r.values.resize(m_fields.size());
    insertRow(viewPos, std::move(r));
}

// The row goes at the end of storage but at `viewPos` in the view. This keeps the row being
// inserted last in storage, which `cancel` relies on.
void DataSet::insertRow(int viewPos, Row &&r)
{
    r.status = RowStatus::Inserted;
    m_changing = true;
    emit aboutToInsertRow(viewPos);
    m_rows.push_back(std::move(r));
    m_view.insert(m_view.begin() + viewPos, int(m_rows.size()) - 1);
    m_editBuffer.clear();
    m_state = State::Insert;
    m_changing = false;
    emit rowInserted(viewPos);
    // Resetting to -1 makes `setCursor` emit `currentChanged` even when `viewPos` equals the old
    // position.
    m_cursor = -1;
    setCursor(viewPos);
    emit stateChanged();
}

void DataSet::append()
{
    requireOpen();
    checkBrowseMode();
    beginInsertAt(rowCount());
}

void DataSet::appendRecord(const QList<std::pair<QString, QVariant>> &values)
{
    requireOpen();
    checkBrowseMode();
    Row r;
    r.values.resize(m_fields.size());
    // An unknown name throws before any row is added.
    for (const auto &[name, v] : values) {
        const int f = fieldIndex(name);
        if (f < 0)
            throw DbError(QStringLiteral("字段 %1 不存在。").arg(name));
        r.values[size_t(f)] = v;
    }
    insertRow(rowCount(), std::move(r));
    // Posting at once leaves the record Inserted in Browse state. If `beforePost` refuses, the
    // insert stays open.
    post();
}

void DataSet::insert()
{
    requireOpen();
    checkBrowseMode();
    // Inserts before the current row, or at the top when there is none.
    beginInsertAt(m_cursor < 0 ? 0 : m_cursor);
}

void DataSet::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (beforePost)
        beforePost(*this);   // a refusal throws and leaves the edit open
    Row &r = current();
    // A Modified snapshot is taken only when the values really differ. Changing "a" to "b" and
    // back to "a" leaves the row Unchanged, and a Modified row keeps its first snapshot.
    if (m_state == State::Edit && r.status == RowStatus::Unchanged && r.values != m_editBuffer) {
        r.original = m_editBuffer;
        r.status = RowStatus::Modified;
    }
    m_editBuffer.clear();
    m_state = State::Browse;
    emit rowChanged(m_cursor);
    emit stateChanged();
}

void DataSet::cancel()
{
    if (m_state == State::Insert) {
        const int pos = m_cursor;
        m_changing = true;
    emit aboutToRemoveRow(pos);
        m_view.erase(m_view.begin() + pos);
        m_rows.pop_back();   // the row being inserted is always the newest
        m_state = State::Browse;
        m_changing = false;
    emit rowRemoved(pos);
        m_cursor = -1;
        // The cursor returns to the same position, or to the last row if the removed row was at
        // the end.
        setCursor(std::min(pos, rowCount() - 1));
        emit stateChanged();
    } else if (m_state == State::Edit) {
        // Edit is undone by copying back the snapshot taken when editing began.
        current().values = m_editBuffer;
        m_editBuffer.clear();
        m_state = State::Browse;
        emit rowChanged(m_cursor);
        emit stateChanged();
    }
}

void DataSet::checkBrowseMode()
{
    // An implicit post. `beforePost` may throw here, which stops the calling operation before it
    // changes anything.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// Marks the row deleted and hides it; nothing is written until `applyUpdates`. An open insert is
// simply cancelled.
void DataSet::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    requireRow();
    checkBrowseMode();
    const int pos = m_cursor;
    m_changing = true;
    emit aboutToRemoveRow(pos);
    // The row stays in `m_rows`, so storage indexes held by the view stay valid until `compact`.
    current().deleted = true;
    m_view.erase(m_view.begin() + pos);
    m_changing = false;
    emit rowRemoved(pos);
    m_cursor = -1;
    setCursor(std::min(pos, rowCount() - 1));
}

void DataSet::deleteCurrent()
{
    requireRow();
    checkBrowseMode();
    if (current().status == RowStatus::Inserted) {
        remove();   // never written: nothing to delete
        return;
    }
    // While an earlier write waits for its outer commit, the change log must not be written again.
    if (m_awaitingCommit)
        throw DbError(QStringLiteral("数据集的修改已在本事务中写入，不能再写一次。"));
    Database &db = *m_db;
    const TableInfo &ti = checkedTable(m_table, m_keys);
    // The storage index is captured because the view may be filtered or re-sorted before the hook
    // runs.
    const size_t rowIndex = size_t(m_view[size_t(m_cursor)]);
    QVariantList binds;
    const QString where = keyWhere(ti, binds, m_rows[rowIndex]);
    // Transactions nest. Inside an outer transaction the DELETE becomes final, and the hook runs,
    // only at the outer COMMIT.
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), binds);
    // gone from the table: the row leaves the view and, like a new row
    // dropped before saving, the change log
    QPointer<DataSet> self(this);
    const quint64 generation = m_generation;
    // The QPointer catches a destroyed data set, and the generation catches a reload, close or
    // `cancelUpdates` in the meantime.
    db.onCommit([self, generation, rowIndex] {
        if (!self || self->m_generation != generation)
            return;
        DataSet &ds = *self;
        const auto it = std::find(ds.m_view.begin(), ds.m_view.end(), int(rowIndex));
        if (it == ds.m_view.end())
            return;
        const int pos = int(it - ds.m_view.begin());
        ds.m_changing = true;
        emit ds.aboutToRemoveRow(pos);
        Row &r = ds.m_rows[rowIndex];
        r.deleted = true;
        // Deleted with Inserted status is the state of a dropped new row. `changeCount` and
        // `applyUpdates` skip it, so the DELETE is not repeated.
        r.status = RowStatus::Inserted;
        r.original.clear();
        ds.m_view.erase(it);
        ds.m_changing = false;
        emit ds.rowRemoved(pos);
        ds.m_cursor = -1;
        ds.setCursor(std::min(pos, ds.rowCount() - 1));
    });
    t.commit();
}

bool DataSet::hasChanges() const
{
    // An open edit or insert counts as a change even before it is posted.
    return changeCount() > 0 || m_state == State::Edit || m_state == State::Insert;
}

int DataSet::changeCount() const
{
    int n = 0;
    for (const Row &r : m_rows)
        if (r.deleted ? r.status != RowStatus::Inserted : r.status != RowStatus::Unchanged)
            ++n;
    return n;
}

void DataSet::applyUpdates()
{
    applyUpdates(m_table, m_keys);
}

// Builds "col = ? AND …" over the key fields, using each column's spelling from the live schema.
// It relies on `checkedTable` having verified that every key exists as a column and a field.
QString DataSet::keyWhere(const TableInfo &ti, QVariantList &binds, const Row &r) const
{
    QStringList parts;
    const auto &keyValues = r.keyValues();
    for (const QString &k : m_keys) {
        const int f = fieldIndex(k);
        parts.append(ti.column(k)->name + QStringLiteral(" = ?"));
        binds.append(keyValues[size_t(f)]);
    }
    return parts.join(QStringLiteral(" AND "));
}

// The given table and keys are stored as the data set's own before being verified against the live
// schema.
const TableInfo &DataSet::checkedTable(const QString &table, const QStringList &keyFields)
{
    if (table.isEmpty() || keyFields.isEmpty())
        throw DbError(QStringLiteral("数据集没有设置更新的数据表和主键。"));
    m_table = table;
    m_keys = keyFields;
    const TableInfo &ti = m_db->tableInfo(table);   // names are checked against the live schema
    for (const QString &k : keyFields)
        if (!ti.column(k) || fieldIndex(k) < 0)
            throw DbError(QStringLiteral("主键字段 %1 不存在。").arg(k));
    return ti;
}

void DataSet::applyUpdates(const QString &table, const QStringList &keyFields)
{
    requireOpen();
    checkBrowseMode();
    // With nothing to write, no transaction is opened.
    if (changeCount() == 0)
        return;
    if (m_awaitingCommit)
        throw DbError(QStringLiteral("数据集的修改已在本事务中写入，不能再写一次。"));
    Database &db = *m_db;
    const TableInfo &ti = checkedTable(table, keyFields);

    // which of our fields are columns of the table, and how wide they may be
    std::vector<const ColumnInfo *> cols(m_fields.size(), nullptr);
    // Fields with no matching column stay null pointers and are never written, for example added
    // fields.
    for (size_t i = 0; i < m_fields.size(); ++i)
        cols[i] = ti.column(m_fields[i].name);
    // `fitColumn` throws inside the transaction. The `Transaction` guard then rolls back and the
    // change log stays untouched.
    auto fitted = [&](size_t i, const QVariant &v) { return fitColumn(*cols[i], m_fields[i].name, v); };

    struct Assigned { size_t row; int field; QVariant value; };
    std::vector<Assigned> assigned;   // keys the database filled, taken over after commit

    Transaction t(db);
    // Deletes run first, so a new row may reuse the key of a deleted one without a collision.
    for (const Row &r : m_rows) {
        if (!r.deleted || r.status == RowStatus::Inserted)
            continue;
        QVariantList binds;
        const QString where = keyWhere(ti, binds, r);
        db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), binds);
    }
    for (const Row &r : m_rows) {
        if (r.deleted || r.status != RowStatus::Modified)
            continue;
        QStringList sets;
        QVariantList binds;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            // Only columns whose value differs from the snapshot go into SET, so changing one
            // column gives one "col = ?".
            if (!cols[i] || r.values[i] == r.original[i])
                continue;
            sets.append(cols[i]->name + QStringLiteral(" = ?"));
            binds.append(fitted(i, r.values[i]));
        }
        if (sets.isEmpty())
            continue;
        // Key binds are appended after the SET values, matching the order of the placeholders.
        const QString where = keyWhere(ti, binds, r);
        const int n = db.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), binds);
        // No row changed means the key no longer matched. Throwing rolls back the whole batch.
        if (n == 0)
            throw DbError(QStringLiteral("记录已被其他用户删除或修改了主键，请刷新后再试。"));
    }
    for (size_t ri = 0; ri < m_rows.size(); ++ri) {
        const Row &r = m_rows[ri];
        if (r.deleted || r.status != RowStatus::Inserted)
            continue;
        QStringList names, marks;
        QVariantList binds;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            // NULL is left out so that column defaults apply
            if (!cols[i] || r.values[i].isNull())
                continue;
            names.append(cols[i]->name);
            marks.append(QStringLiteral("?"));
            binds.append(fitted(i, r.values[i]));
        }
        // a single key left empty is one the database fills (identity column)
        const int keyField = m_keys.size() == 1 ? fieldIndex(m_keys[0]) : -1;
        const bool returning = keyField >= 0 && r.values[size_t(keyField)].isNull();
        // When every value is NULL, DEFAULT VALUES inserts a row built wholly from column
        // defaults.
        QString sql = names.isEmpty()
                          ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (returning) {
            sql += QStringLiteral(" RETURNING ") + ti.column(m_keys[0])->name;
            // The returned key is kept aside and stored in the row only after commit, so a
            // rollback leaves the row as it was.
            assigned.push_back({ri, keyField, db.scalar(sql, binds)});
        } else {
            db.exec(sql, binds);
        }
    }
    // the log stays until the outermost transaction has really committed
    QPointer<DataSet> self(this);
    const quint64 generation = m_generation;
    // Set before the hooks are registered, so a second `applyUpdates` or `deleteCurrent` inside
    // the same outer transaction is refused.
    m_awaitingCommit = true;
    // Keys are filled before `mergeChangeLog` compacts storage, because `a.row` is a storage index
    // from before compaction.
    db.onCommit([self, generation, assigned = std::move(assigned)] {
        if (!self || self->m_generation != generation)
            return;   // reloaded or gone meanwhile: nothing left to merge
        self->m_awaitingCommit = false;
        self->resetWith([&] {
            for (const Assigned &a : assigned)
                self->m_rows[a.row].values[size_t(a.field)] = a.value;
            self->mergeChangeLog();
        });
    });
    // A rollback only lifts the block. The change log stays, so the same changes can be applied
    // again.
    db.onRollback([self, generation] {
        if (self && self->m_generation == generation)
            self->m_awaitingCommit = false;
    });
    t.commit();
}

// Drops deleted rows and renumbers view entries. Deleted rows are never in the view, so no entry
// maps to -1. For example, rows 0, 1 (deleted), 2 with view [2, 0] become view [1, 0].
void DataSet::compact()
{
    std::vector<int> remap(m_rows.size(), -1);
    std::vector<Row> kept;
    kept.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].deleted)
            continue;
        remap[i] = int(kept.size());
        kept.push_back(std::move(m_rows[i]));
    }
    m_rows = std::move(kept);
    for (int &v : m_view)
        v = remap[size_t(v)];
}

// Makes the current contents the new baseline: an open edit is posted, deleted rows are removed,
// and every status becomes Unchanged.
void DataSet::mergeChangeLog()
{
    checkBrowseMode();
    compact();
    for (Row &r : m_rows) {
        r.status = RowStatus::Unchanged;
        r.original.clear();
        // Frees the memory of the snapshots that are no longer needed.
        r.original.shrink_to_fit();
    }
}

void DataSet::cancelUpdates()
{
    if (!isOpen())
        return;
    cancel();
    m_changing = true;
    emit aboutToReset();
    // Disarms any commit hook still pending from an earlier write, so its merge will not overwrite
    // the restored rows.
    ++m_generation;
    m_awaitingCommit = false;
    for (Row &r : m_rows) {
        // New rows are dropped, and `compact` below removes them from storage.
        if (r.status == RowStatus::Inserted) {
            r.deleted = true;
            continue;
        }
        if (r.status == RowStatus::Modified) {
            // Modified rows get their snapshot back. Loaded rows marked deleted reappear below.
            r.values = std::move(r.original);
            r.original.clear();
            r.status = RowStatus::Unchanged;
        }
        r.deleted = false;
    }
    compact();
    const int pos = m_cursor;
    // The view is rebuilt in storage order, so any sort is lost.
    rebuildView();
    m_changing = false;
    emit reset();
    m_cursor = -1;
    // The cursor returns to its old position, clamped; a former -1 becomes the first row.
    setCursor(std::max(pos, 0));
}

void DataSet::setFilter(const QString &text)
{
    requireOpen();
    checkBrowseMode();
    // The text is parsed against the current field names, so an unknown field throws before
    // anything changes.
    Filter f = Filter::parse(text, fieldNames());   // a bad text leaves the old filter in force
    resetWith([&] {
        m_filter = std::move(f);
        m_filterText = text;
        rebuildView();
    });
    // Forcing -1 first makes `currentChanged` fire even if the cursor was already at 0.
    m_cursor = -1;
    setCursor(0);
    m_bof = true;
    m_eof = m_view.empty();
}

// Only the view is reordered; storage order stays, and any later `rebuildView` returns to it.
void DataSet::sortBy(int field, Qt::SortOrder order)
{
    requireOpen();
    checkBrowseMode();
    if (field < 0 || field >= fieldCount())
        return;
    // The current row's storage index is remembered so the cursor can follow that record to its
    // new position.
    const int currentRow = m_cursor >= 0 ? m_view[size_t(m_cursor)] : -1;
    const size_t f = size_t(field);
    m_changing = true;
    emit aboutToReset();
    // A stable sort keeps the previous order among equal values, so sorting by A and then by B
    // leaves ties in B ordered by A.
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        const QVariant &x = m_rows[size_t(a)].values[f];
        const QVariant &y = m_rows[size_t(b)].values[f];
        // NULLs first when ascending
        int c;
        // NULL sorts below any value: first when ascending, last when descending.
        if (x.isNull() || y.isNull())
            c = x.isNull() == y.isNull() ? 0 : (x.isNull() ? -1 : 1);
        else
            c = compareValues(x, y).value_or(0);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    m_changing = false;
    emit reset();
    m_cursor = -1;
    const auto it = std::find(m_view.begin(), m_view.end(), currentRow);
    // When there was no current row, the cursor goes to the first row.
    setCursor(it == m_view.end() ? 0 : int(it - m_view.begin()));
}

} // namespace qorvan::db
