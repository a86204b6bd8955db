#pragma once
#include "lookupmodel.h"

#include <functional>

namespace qorvan::inventory {

// A grid model that tells its window which field of which row the user has
// just changed, after the change is in the data set.
class NotifyingLookupModel : public LookupModel {
public:
    using LookupModel::LookupModel;
    std::function<void(int row, const QString &field)> changed;

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const QString f = index.isValid() ? columns().value(index.column()).field : QString();
        const bool ok = LookupModel::setData(index, value, role);
        if (ok && changed)
            changed(index.row(), f);
        return ok;
    }
};

} // namespace qorvan::inventory
