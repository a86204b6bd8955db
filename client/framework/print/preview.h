#pragma once
// Grid print preview: being built.
