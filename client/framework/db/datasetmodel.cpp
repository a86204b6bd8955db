/*
 * Adapts a DataSet to Qt's table model interface. The constructor turns each of the data set's
 * "about to" and done signals into the matching begin and end calls, so the model and its views
 * always see the rows change in step. rebind maps each shown column to a field index: either every
 * field of the data set, or the given columns, where a missing field maps to -1. Cell reads go
 * through valueAt, and writes move the data set's cursor before setting the value.
 * aboutToChangeRows goes out ahead of every begin call, so views can close their editors first.
 */
#include "datasetmodel.h"
#include "values.h"

namespace qorvan::db {

DataSetModel::DataSetModel(DataSet *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    // the data set announces each change before making it, as views need
    connect(ds, &DataSet::aboutToReset, this, [this] {
        emit aboutToChangeRows();
        beginResetModel();
    });
    connect(ds, &DataSet::reset, this, [this] {
        // The fields can differ after a reload, so the column map is rebuilt before the reset
        // ends.
        rebind();
        endResetModel();
    });
    // A changed row repaints all of its columns; a negative row or a model with no columns is
    // ignored.
    connect(ds, &DataSet::rowChanged, this, [this](int row) {
        if (row >= 0 && columnCount() > 0)
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(ds, &DataSet::aboutToInsertRow, this, [this](int row) {
        emit aboutToChangeRows();
        beginInsertRows({}, row, row);
    });
    // The row number is not needed here: end calls pair with the begin call made on the matching
    // "about to" signal, so the data set must always send the two in that order.
    connect(ds, &DataSet::rowInserted, this, [this] { endInsertRows(); });
    connect(ds, &DataSet::aboutToRemoveRow, this, [this](int row) {
        emit aboutToChangeRows();
        beginRemoveRows({}, row, row);
    });
    connect(ds, &DataSet::rowRemoved, this, [this] { endRemoveRows(); });
    // The first binding happens without a reset, since no view is attached yet.
    rebind();
}

void DataSetModel::setColumns(const QList<ColumnDef> &columns)
{
    emit aboutToChangeRows();
    // Replacing the columns changes the column count, so it is done as a full reset rather than a
    // header change.
    beginResetModel();
    m_given = columns;
    rebind();
    endResetModel();
}

void DataSetModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size())
        return;
    // While columns follow the fields, m_given is empty. Copying the current columns into it makes
    // the caption survive the next rebind, but it also freezes the column list from then on.
    if (m_given.isEmpty())
        m_given = m_columns;   // from now on the columns are given ones
    m_given[column].caption = caption;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetModel::rebind()
{
    m_columns.clear();
    m_fieldOf.clear();
    if (!m_ds)
        return;
    if (m_given.isEmpty()) {
        for (int i = 0; i < m_ds->fieldCount(); ++i) {
            ColumnDef c;
            c.field = m_ds->field(i).name;
            m_columns.append(c);
            m_fieldOf.append(i);
        }
        return;
    }
    // Given columns keep their order; a field the data set lacks gets -1, which data, setData and
    // flags treat as an empty, read-only cell.
    m_columns = m_given;
    for (const ColumnDef &c : m_columns)
        m_fieldOf.append(m_ds->fieldIndex(c.field));
}

int DataSetModel::fieldOfColumn(int column) const
{
    return column >= 0 && column < m_fieldOf.size() ? m_fieldOf[column] : -1;
}

int DataSetModel::columnOfField(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_ds ? 0 : m_ds->rowCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    // The column is assumed to be in range; only the index's validity is checked.
    const int f = m_fieldOf[index.column()];
    if (f < 0)
        return {};
    const ColumnDef &c = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        // A check-box column shows only the tick, with no text beside it.
        if (c.checkBox)
            return {};
        return displayText(m_ds->valueAt(index.row(), f), c.decimals);
    }
    case Qt::EditRole:
        return m_ds->valueAt(index.row(), f);
    case Qt::CheckStateRole:
        if (!c.checkBox)
            return {};
        return m_ds->valueAt(index.row(), f).toInt() != 0 ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        // Row indexes 0, 2, 4… are the 1st, 3rd, 5th records, so these are the rows that get the
        // colour. No colour set means no background.
        return m_oddRow.isValid() && index.row() % 2 == 0 ? QVariant(m_oddRow) : QVariant();
    case Qt::TextAlignmentRole: {
        const auto t = m_ds->field(f).type;
        // Only whole-number and double fields are right-aligned; every other type, dates included,
        // is left-aligned.
        if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !m_ds)
        return false;
    const int f = m_fieldOf[index.column()];
    if (f < 0 || m_columns[index.column()].readOnly || m_ds->isChanging())
        return false;   // nothing is written into rows while they change
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role != Qt::EditRole)
        return false;
    else if (m_ds->field(f).type == QMetaType::QString && (!v.isValid() || v.typeId() == QMetaType::QString))
        v = storedText(v.toString());   // a cell left empty holds '', not NULL
    // setValue writes the current row, so the cursor is moved to the edited row first, and it
    // stays there afterwards.
    m_ds->moveTo(index.row());
    m_ds->setValue(f, v);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_columns.size())
        return {};
    const ColumnDef &c = m_columns[section];
    return c.caption.isEmpty() ? c.field : c.caption;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ColumnDef &c = m_columns[index.column()];
    // A writable column with a field is either checkable or editable, never both.
    if (!c.readOnly && m_fieldOf[index.column()] >= 0)
        fl |= c.checkBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return fl;
}

void DataSetModel::sort(int column, Qt::SortOrder order)
{
    if (m_ds && m_ds->isOpen())
        m_ds->sortBy(fieldOfColumn(column), order);
}

} // namespace qorvan::db
