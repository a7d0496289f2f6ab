// Number forms: how a MATLAB double becomes a 32-bit library number and back, and the size of a
// room for a count of such numbers. Pure C++, no host.
#pragma once

#include <cstdint>

// Truncation toward zero, saturating at the 32-bit bounds; a NaN saturates by its sign bit.
int32_t BrenvikSignedForm(double value);

// The integer part as an unsigned 32-bit number. Values outside 0 .. 2^32-1 wrap modulo 2^32 (so
// -1 gives 4294967295, the same bits as the signed form); NaN gives 0.
uint32_t BrenvikUnsignedForm(double value);

// The exact double of a 32-bit value read as signed, or as unsigned.
inline double BrenvikSignedDouble(int32_t value) { return static_cast<double>(value); }
inline double BrenvikUnsignedDouble(uint32_t value) { return static_cast<double>(value); }

// Number text: the longest leading number that strtod finds, in the signed form; 0 when none.
int32_t BrenvikNumberText(const char *text);

// The bytes of a room for count items of each bytes, computed in 64 bits, where the product of two
// 32-bit numbers cannot wrap (in 32 bits, 2^30 + 1 identifiers of 4 bytes would come to 4 bytes).
// False, leaving bytes unchanged, when they exceed limit: the largest size the host can allocate.
bool BrenvikRoomBytes(uint32_t count, uint32_t each, uint64_t limit, uint64_t &bytes);
