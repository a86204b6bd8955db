#pragma once

namespace qorvan {

// Registers every window class of the client by name, once.
void RegisterClientForms();

} // namespace qorvan
