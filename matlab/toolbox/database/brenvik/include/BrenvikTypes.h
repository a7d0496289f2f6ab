// The type table: type codes, their names and classes, and the list-offset names.
#pragma once

#include <cstdint>

int BrenvikIsNumeric(int32_t type);
int BrenvikIsChar(int32_t type);
int BrenvikIsList(int32_t type);

// The code of a type name, compared exactly; -1 for a text that names no type.
int32_t BrenvikString2Type(const char *name);

// The name of a type code, or "UNKNOWN_TYPE" after the line "BrenvikType2String (%d)!" in the
// command window. The texts are constants.
const char *BrenvikType2String(int32_t type);

// The name of a type code, or null when the code has none. Pure: prints nothing.
const char *BrenvikTypeName(int32_t type);

// A list position from "BV_BEGIN_OFFSET", "BV_CURRENT_OFFSET", "BV_END_OFFSET" or number text.
int32_t BrenvikString2Offset(const char *name);
