#pragma once

namespace qorvan::inventory {

void registerForms();        // the ten material bill windows
void registerProcedures();   // PGetStorageAvgPriceByMaterialUnit

} // namespace qorvan::inventory
