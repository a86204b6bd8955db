#pragma once

namespace qorvan::masterdata {

// Registers every window class of the area by its class name.
void registerForms();
// Registers the area's procedures (PStyleSize).
void registerProcedures();

} // namespace qorvan::masterdata
