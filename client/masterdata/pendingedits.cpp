/*
 * Snapshots a detail data set before a save: each row's status and field values, plus the current
 * row's key. Later it reloads the set from the database and reapplies the snapshot's deletions,
 * inserts and changes, then returns to the noted row.
 */
#include "pendingedits.h"

#include <QSet>

namespace qorvan::masterdata {

PendingEdits PendingEdits::capture(db::DataSet &ds, const QString &keyField)
{
    PendingEdits p;
    if (!ds.isOpen())
        return p;
    ds.checkBrowseMode();
    p.m_open = true;
    p.m_key = keyField;
    // An empty set leaves m_current invalid, which tells replay not to relocate.
    p.m_current = ds.isEmpty() ? QVariant() : ds.value(keyField);
    for (int r = 0; r < ds.rowCount(); ++r) {
        Row row{ds.rowStatus(r), {}};
        for (int f = 0; f < ds.fieldCount(); ++f)
            row.values << ds.valueAt(r, f);
        p.m_rows << row;
    }
    return p;
}

void PendingEdits::replay(db::DataSet &ds) const
{
    if (!m_open || !ds.isOpen())
        return;
    ds.refresh();
    const int key = ds.fieldIndex(m_key);
    QSet<QString> kept;
    for (const Row &r : m_rows)
        kept.insert(r.values.value(key).toString());
    // rows deleted since the last save
    for (int r = ds.rowCount() - 1; r >= 0; --r) {
        // Walks backwards so that remove() never shifts a row not yet visited. Keys are compared
        // as strings against the snapshot's keys.
        if (!kept.contains(ds.valueAt(r, key).toString())) {
            ds.moveTo(r);
            ds.remove();
        }
    }
    for (const Row &r : m_rows) {
        if (r.status == db::DataSet::RowStatus::Unchanged)
            continue;
        // Inserted rows are appended afresh, since a rolled-back insert is not in the reloaded
        // rows. Changed rows must be found again by key.
        if (r.status == db::DataSet::RowStatus::Inserted)
            ds.append();
        else if (!ds.locate(m_key, r.values.value(key)))
            continue;   // gone from the database meanwhile
        // Only fields that differ are set, up to the shorter of the snapshot's and the reloaded
        // set's field lists.
        for (int f = 0; f < r.values.size() && f < ds.fieldCount(); ++f)
            if (ds.valueAt(ds.recNo(), f) != r.values[f])
                ds.setValue(f, r.values[f]);
        ds.post();
    }
    if (m_current.isValid())
        ds.locate(m_key, m_current);
}

} // namespace qorvan::masterdata
