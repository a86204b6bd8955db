#pragma once

namespace qorvan::schedule {

// Registers every window class of the area by its class name.
void registerForms();

} // namespace qorvan::schedule
