// Status codes to their symbolic names, in the module's numbering (BRENVIK_NUMBERING, 1 or 2).
#pragma once

#include <cstdint>

// The name of a code in numbering 1 or 2, or null when that numbering has no such code. Pure.
const char *BrenvikStatusName(int32_t status, int numbering);

// The code that numbering `to` gives the status that numbering `from` codes as `status`; a code
// that numbering `from` does not have comes back unchanged. Pure.
int32_t BrenvikRenumber(int32_t status, int from, int to);

// The name in this module's numbering; "UNKNOWN_STATUS" for a code outside it, after two lines on
// the process's standard output: the code, "Success" or "Failure", and BvError's text.
const char *BrenvikStatus2String(int32_t status);
