#pragma once

namespace qorvan::attendance {

// Registers every window class of the area by its class name.
void registerForms();

} // namespace qorvan::attendance
