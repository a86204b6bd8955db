#pragma once
// The window-test fixture under its first name.
#include "windowfixture.h"

namespace qorvan::test {
using FormFixture = WindowFixture;
} // namespace qorvan::test
