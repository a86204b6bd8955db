#pragma once

namespace qorvan::payroll {

// Registers every window class of the area by its class name.
void registerForms();

} // namespace qorvan::payroll
