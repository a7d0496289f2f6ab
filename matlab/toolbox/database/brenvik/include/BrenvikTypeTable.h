// The 41 named type codes, in lookup order. Shared by the name-to-code and code-to-name routines
// so that code -> name -> code is the identity for every named code.
#pragma once

#include <cstddef>
#include <cstdint>

// One name with its code. The name points at a string literal, so an entry owns nothing and its
// text stays valid for the whole run.
struct BrenvikTypeEntry {
    const char *name;
    int32_t code;
};

// Codes rise but leave gaps (2, 3, 12, 13 and 17 have no row), so a code must be searched for and
// not used as an index: BV_CHAR has code 9 but sits at index 7. Keep names and codes unique, or
// the round trip breaks.
inline constexpr BrenvikTypeEntry kBrenvikTypes[] = {
    {"BV_MIN_TYPE", 0},
    {"BV_OID", 1},
    {"BV_NULL", 4},
    {"BV_AUDIO", 5},
    {"BV_IMAGE", 6},
    {"BV_VIDEO", 7},
    {"BV_TEXT", 8},
    {"BV_CHAR", 9},
    {"BV_BOOLEAN", 10},
    {"BV_BOOLEAN_LIST", 11},
    {"BV_STRING", 14},
    {"BV_STRING_LIST", 15},
    {"BV_STRING_ARRAY", 16},
    {"BV_DOUBLE", 18},
    {"BV_DOUBLE_LIST", 19},
    {"BV_DOUBLE_ARRAY", 20},
    {"BV_FLOAT", 22},
    {"BV_FLOAT_LIST", 23},
    {"BV_FLOAT_ARRAY", 24},
    {"BV_DATE", 26},
    {"BV_DATE_LIST", 27},
    {"BV_TIMESTAMP", 30},
    {"BV_TIMESTAMP_LIST", 31},
    {"BV_INTERVAL", 34},
    {"BV_INTERVAL_LIST", 35},
    {"BV_BYTE", 38},
    {"BV_BYTES", 39},
    {"BV_BYTE_ARRAY", 40},
    {"BV_SHORT", 42},
    {"BV_SHORT_LIST", 43},
    {"BV_SHORT_ARRAY", 44},
    {"BV_INTEGER", 46},
    {"BV_INTEGER_LIST", 47},
    {"BV_INTEGER_ARRAY", 48},
    {"BV_LONG", 50},
    {"BV_LONG_LIST", 51},
    {"BV_NUMERIC", 54},
    {"BV_NUMERIC_LIST", 55},
    {"BV_ENUM", 58},
    {"BV_ENUM_LIST", 59},
    {"BV_MAX_TYPE", 62},
};

inline constexpr std::size_t kBrenvikTypeCount = sizeof(kBrenvikTypes) / sizeof(kBrenvikTypes[0]);
// Adding or removing a row stops the build until this count is changed with it.
static_assert(kBrenvikTypeCount == 41, "41 named type codes");
