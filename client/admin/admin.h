#pragma once

namespace qorvan {

// Registers the administration area's windows by class name.
void RegisterAdminForms();

} // namespace qorvan
