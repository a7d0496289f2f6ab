// What the SQL row commands share, and the value commands with them: the wanted-type and
// list-position arguments, and the results made from what the library left in a value place.
// Every reading of a place stays within the bytes that the command set aside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BrenvikFrame.h"

// The wanted type: a type code in the signed form, or a type name ("TypeName") turned into its
// code (-1 for a text that names none). given is false only for the number 0, which asks the
// library for no type place.
struct BrenvikWantedType {
    int32_t code;
    bool given;
};
BrenvikWantedType BrenvikReadWantedType(const mxArray *array, const char *message);

// A list position: a number in the unsigned form, keeping its 32 bits (so -1 is the end), or an
// offset name or number text ("OffsetName").
int32_t BrenvikReadListOffset(const mxArray *array, const char *message);

// The text in a place: its bytes up to the first zero byte, never more than size bytes; an empty
// string for no place.
mxArray *BrenvikPlaceText(const void *place, std::size_t size);

// The first sizeof(T) bytes of a place as a T; bytes that the place does not have read as zeros.
template <typename T>
T BrenvikPlaceAs(const void *place, std::size_t size) {
    T value{};
    if (place) std::memcpy(&value, place, size < sizeof value ? size : sizeof value);
    return value;
}
