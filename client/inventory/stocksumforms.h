#pragma once
#include "dbforms.h"
#include "mrpdata.h"

class QToolButton;

namespace qorvan::inventory {

// The stock ledger totalled per material and unit (with the weighted average
// price and the amount), or per warehouse, material and unit.
class TStorageSumForm : public TBaseStatForm {
    Q_OBJECT
public:
    TStorageSumForm(bool byWareHouse, QWidget *parent);

    const bool ByWareHouse;
    QLineEdit *Edit_MaterialCode, *Edit_MaterialName, *Edit_MaterialSpec, *Edit_MaterialClassCode, *Edit_Unit,
        *Edit_WareHouseCode = nullptr;

    StockFilter filter() const;
    void QueryData() override;

protected:
    void InitDataSets() override;
};

class TStorageSumByMaterialUnitForm : public TStorageSumForm {
    Q_OBJECT
public:
    explicit TStorageSumByMaterialUnitForm(QWidget *parent = nullptr) : TStorageSumForm(false, parent) {}
};

class TStorageSumByWareHouseMaterialUnitForm : public TStorageSumForm {
    Q_OBJECT
public:
    explicit TStorageSumByWareHouseMaterialUnitForm(QWidget *parent = nullptr) : TStorageSumForm(true, parent) {}
};

} // namespace qorvan::inventory
