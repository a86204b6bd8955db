#pragma once

namespace qorvan::attendance {

// Registers every window class of the area by its class name.
void registerForms();
// Registers PGetEmployee and PAtdDataSumByEmployee.
void registerProcedures();

} // namespace qorvan::attendance
