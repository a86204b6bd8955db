#pragma once

namespace qorvan {

// Registers the administration area's windows by class name.
void RegisterAdminForms();
// The administration area's procedures (AlterUserPurview).
void RegisterAdminProcedures();

} // namespace qorvan
