// Successor positions by name: "BV_FIRST" 1, "BV_AFTER" 2, "BV_APPEND" 3.
#pragma once

#include <cstdint>

// The position code of a name, compared exactly and case-sensitively; -1 for any other text.
int32_t BrenvikString2Where(const char *name);
