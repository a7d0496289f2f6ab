// List-offset name or number text to a list position.
#include "BrenvikNumber.h"
#include "BrenvikTypes.h"

#include <cstring>

int32_t BrenvikString2Offset(const char *name) {
    if (std::strcmp(name, "BV_BEGIN_OFFSET") == 0) return 0;
    if (std::strcmp(name, "BV_CURRENT_OFFSET") == 0) return -2;
    if (std::strcmp(name, "BV_END_OFFSET") == 0) return -1;
    return BrenvikNumberText(name);
}
