// Type code to type name, with a line in the command window for a code that has none.
#include "BrenvikTypes.h"

#include "mex.h"

const char *BrenvikType2String(int32_t type) {
    const char *name = BrenvikTypeName(type);
    if (name) return name;
    mexPrintf("BrenvikType2String (%d)!\n", type);
    return "UNKNOWN_TYPE";
}
