// What the value and list entries share: values read from their layouts in the caller's storage
// (brenvik.h, "Value layouts"; encodeInto in values.h writes them), and the list positions of a
// connection.
//
// Invariants: a decoded value has the type it was given with, checked against that type's range.
// A connection's current list position for (object, attribute) is the position after the elements
// it last read or wrote there; it is dropped when the connection disconnects or is freed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "connections.h"
#include "database.h"
#include "status.h"
#include "values.h"

namespace bv {

// The status numbering of every value and list entry.
constexpr int kValuesNumbering = 1;

// The width of the fixed place of a wanted type in BvGetValue (BV_OID, BV_DOUBLE, BV_FLOAT,
// BV_TIMESTAMP, BV_SHORT, BV_INTEGER, BV_LONG); 0 when the place is sized by the caller.
size_t fixedPlaceWidth(int32_t type);

// A single value of a type from its layout at value (the caller vouches for its width; a text
// for its terminating zero). BRENVIK_INVALTYPE for a type that holds no data or a list type,
// BRENVIK_INVALTIMESTAMP for a record that names no real date and time, BRENVIK_EXCEEDSLIMIT for a
// number outside the type's range.
Outcome decodeSingle(int32_t type, const void *value, Value &out);

// A list of a list type from count doubles: each converted to the type's element.
// BRENVIK_INCOMPTYPE for a list type whose elements are not numbers. A list of real elements is
// made with one copy of the doubles.
Outcome decodeDoubles(int32_t type, const double *list, size_t count, Value &out);

// The position that an offset names in a list of length elements: 0 .. length, BV_END_OFFSET
// (length) or BV_CURRENT_OFFSET (the connection's current position there); anything else, or a
// position past the end, BRENVIK_INVALLISTOFFSET.
Outcome listPosition(const Connection &c, ObjectId object, ObjectId attr, int32_t offset,
                     size_t length, size_t &out);
void setListPosition(const Connection &c, ObjectId object, ObjectId attr, size_t position);

}  // namespace bv
