#pragma once
#include "db/dataset.h"

namespace qorvan::masterdata {

// The unsaved edits of a detail data set, noted before a save that may be
// rolled back: the data set forgets its change log once its own rows are
// written, so a later failure of the same transaction would otherwise lose
// them. replay() loads the rows again and repeats the edits on them.
class PendingEdits {
public:
    PendingEdits() = default;
    // Posts a pending row edit first. A closed data set notes nothing.
    static PendingEdits capture(db::DataSet &ds, const QString &keyField);
    void replay(db::DataSet &ds) const;

private:
    struct Row {
        db::DataSet::RowStatus status;
        QVariantList values;
    };
    bool m_open = false;
    QString m_key;
    QList<Row> m_rows;
    QVariant m_current;   // key of the current row
};

} // namespace qorvan::masterdata
