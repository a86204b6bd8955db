#pragma once
#include "dataset.h"

#include <functional>
#include <variant>
#include <vector>

namespace qorvan::db {

// Several data sets, and statements of the caller's own, saved as one unit:
// one transaction, the steps in the order they were added. When any step or
// the COMMIT fails nothing is written and every data set keeps its change
// log, so the user's edits stay and the next save can try again.
class SaveUnit {
public:
    explicit SaveUnit(Database &db) : m_db(db) {}
    // The data set's change log; a closed data set is passed over.
    SaveUnit &add(DataSet *ds);
    // The caller's own statements, run on this unit's database.
    SaveUnit &add(std::function<void()> statements);
    void run();

private:
    Database &m_db;
    std::vector<std::variant<DataSet *, std::function<void()>>> m_steps;
};

} // namespace qorvan::db
