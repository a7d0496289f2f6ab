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

namespace {
// The names indexed by code, 0 to 62, made from the lookup table; null where a code has none.
struct TypeNamesByCode {
    const char *names[63];
};

constexpr TypeNamesByCode typeNamesByCode() {
    TypeNamesByCode table{};
    for (const BrenvikTypeEntry &entry : kBrenvikTypes) table.names[entry.code] = entry.name;
    return table;
}

constexpr TypeNamesByCode kTypeNamesByCode = typeNamesByCode();
}  // namespace

const char *BrenvikTypeName(int32_t type) {
    // Seen as unsigned, every negative code lies above 62.
    if (static_cast<uint32_t>(type) > 62) return nullptr;
    return kTypeNamesByCode.names[type];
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
