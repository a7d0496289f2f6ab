// Type name to type code; with BRENVIK_STRING2TYPE_COMMAND also the command BrenvikString2Type:
//   code = BrenvikString2Type(name)   -- -1 for a text that names no type
#include "BrenvikTypeTable.h"
#include "BrenvikTypes.h"

#include <cstring>

int32_t BrenvikString2Type(const char *name) {
    for (const BrenvikTypeEntry &entry : kBrenvikTypes)
        if (std::strcmp(name, entry.name) == 0) return entry.code;
    return -1;
}

const char *BrenvikTypeName(int32_t type) {
    if (type < 0 || type > 62) return nullptr;
    for (const BrenvikTypeEntry &entry : kBrenvikTypes)
        if (entry.code == type) return entry.name;
    return nullptr;
}

#ifdef BRENVIK_STRING2TYPE_COMMAND
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 1, "Only a nummer is returned");
    char *name = BrenvikReadText(prhs[0], "The argument must be a string.", "TypeName");
    plhs[0] = BrenvikSignedResult(BrenvikString2Type(name));
}
#endif
