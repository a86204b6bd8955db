#pragma once

namespace qorvan::production {

// Registers every window class of the area by its class name.
void registerForms();

} // namespace qorvan::production
