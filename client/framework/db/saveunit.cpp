#include "saveunit.h"

namespace qorvan::db {

SaveUnit &SaveUnit::add(DataSet *ds)
{
    m_steps.emplace_back(ds);
    return *this;
}

SaveUnit &SaveUnit::add(std::function<void()> statements)
{
    m_steps.emplace_back(std::move(statements));
    return *this;
}

void SaveUnit::run()
{
    // pending row edits first: a refused row stops the save before it starts
    for (auto &s : m_steps)
        if (auto *ds = std::get_if<DataSet *>(&s); ds && *ds && (*ds)->isOpen())
            (*ds)->checkBrowseMode();
    Transaction t(m_db);
    for (auto &s : m_steps) {
        if (auto *ds = std::get_if<DataSet *>(&s)) {
            if (*ds && (*ds)->isOpen())
                (*ds)->applyUpdates();
        } else {
            std::get<std::function<void()>>(s)();
        }
    }
    t.commit();
}

} // namespace qorvan::db
