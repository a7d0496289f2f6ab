// Successor position names to their codes.
#include "BrenvikWhere.h"

#include <cstring>

int32_t BrenvikString2Where(const char *name) {
    if (std::strcmp(name, "BV_FIRST") == 0) return 1;
    if (std::strcmp(name, "BV_AFTER") == 0) return 2;
    if (std::strcmp(name, "BV_APPEND") == 0) return 3;
    return -1;
}
