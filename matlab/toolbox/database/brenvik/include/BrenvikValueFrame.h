// The frame of the value and list commands: how a value place is sized, how what the library left
// in it becomes a MATLAB number, row or string, and how MATLAB arrays and timestamp text become
// what the library is given. Every read of a place is bounded by the bytes that the place holds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BrenvikFrame.h"
#include "BrenvikSQLFrame.h"        // wanted types, list positions, place texts
#include "BrenvikTimestampText.h"  // timestamp records as text

// ---- reading values out of a place the library filled

// The width of the fixed value place of a wanted type (BV_OID, BV_DOUBLE, BV_FLOAT, BV_TIMESTAMP,
// BV_SHORT, BV_INTEGER, BV_LONG); 0 for a type that has none and takes a buffer of a given size.
std::size_t BrenvikFixedValueWidth(int32_t type);

// The largest fixed place; a command's fixed place is this many bytes, zero-filled.
constexpr std::size_t kBrenvikFixedPlaceSize = 16;

// The element width of a list type that converts to and from a row (the byte lists 1,
// BV_SHORT_LIST 2, BV_INTEGER_LIST and BV_FLOAT_LIST 4, BV_DOUBLE_LIST 8); 0 for every other code.
std::size_t BrenvikListWidth(int32_t type);

// A 1 x count row of real doubles, all 0. From kBrenvikHostRowElements on it is made by the host's
// built-in zeros: Octave hands such an array back as the command's result as it is, while it
// copies the data of one from mxCreateDoubleMatrix, which for a long row costs many times the row.
mxArray *BrenvikZeroRow(std::size_t count);
constexpr std::size_t kBrenvikHostRowElements = std::size_t{1} << 16;

// A 1 x count row of real doubles from count elements of a list type with a width, laid end to end
// at elements (which may be unaligned). count 0 or null elements (list storage that a failed call
// left unset) gives a 1x0 row and reads nothing.
mxArray *BrenvikListRow(int32_t type, const void *elements, std::size_t count);

// The number of a numeric type in a place of bytes bytes, as a double: BV_OID unsigned, BV_DOUBLE,
// BV_FLOAT widened, BV_SHORT and BV_INTEGER signed, BV_LONG (a signed 64-bit integer) to the
// nearest double. False for the numeric types without a conversion. A place shorter than the
// type's width reads as if zero-filled.
bool BrenvikNumberValue(int32_t type, const void *place, std::size_t bytes, double *number);

// ---- readers of the value commands' arguments

// The value place of a value request (the fourth argument of BvGetValue and BvSQLGetRowValue),
// set aside in the record itself, which is therefore never copied. A request that is a number
// not 0 is wanted: it gets the zero-filled fixed place when fixedWidth (the wanted type's width,
// 0 for none) is not 0, else a zero-filled buffer of the size when a size not 0 is given, else no
// place and the warning noSize. With asRow that buffer is the data of a zero row (BrenvikZeroRow)
// of the size in doubles, rounded up, so that a list of doubles lands in the row that is its
// result (BrenvikPlaceRow). A request that is no number only warns "Fourth argument must be a
// number (0 or !0)." and is not wanted.
struct BrenvikValuePlace {
    alignas(8) unsigned char fixed[kBrenvikFixedPlaceSize] = {};
    void *address = nullptr;  // null: no place for the library
    std::size_t bytes = 0;
    bool wanted = false;
    mxArray *row = nullptr;  // the row whose data is the place, when it is one

    BrenvikValuePlace() = default;
    BrenvikValuePlace(const BrenvikValuePlace &) = delete;
    BrenvikValuePlace &operator=(const BrenvikValuePlace &) = delete;
};
void BrenvikSetAsideValuePlace(BrenvikValuePlace &place, const mxArray *request,
                               std::size_t fixedWidth, const BrenvikCountPlace &size,
                               const char *noSize, bool asRow = false);

// The row of count elements of a list type read from a value place: the place's own row when it
// is a row of exactly count doubles holding a BV_DOUBLE_LIST, else a new row (BrenvikListRow).
mxArray *BrenvikPlaceRow(const BrenvikValuePlace &place, int32_t type, std::size_t count);

// A type argument: a number in the unsigned form, kept as the 32-bit code, or a type name
// ("TypeName") through BrenvikString2Type (-1 for a text that names no type).
int32_t BrenvikReadTypeArg(const mxArray *array, const char *message);

// The first element of an array of any kind as a number, for the arguments read with no test of
// their kind: a number, a character's code, a logical's 0 or 1; 0 for an empty array and for one
// that holds no such element (a cell, a structure), on which the host's reader would raise.
double BrenvikAnyScalar(const mxArray *array);

// The elements of a real numeric array as doubles, count of them: a double array's own data, any
// other numeric class converted into a buffer from mxCalloc. A complex or non-numeric array ends
// the command with the message; a sparse one with "The fourth argument must be a full array."
const double *BrenvikReadRealArray(const mxArray *array, const char *message, std::size_t *count);

// A value text: the argument string of a char array ("String"), zero-padded to at least
// kBrenvikFixedPlaceSize bytes so that a library reading it as a fixed-width value of any type
// stays inside it. bytes is the size of the buffer.
const char *BrenvikCopyValueText(const mxArray *array, std::size_t *bytes);

// ---- timestamp text into a record

// Scans text with "%2s-%3s-%4s %2s:%2s:%2s.%6s" into its seven fields and, when all seven are
// filled and the month word is one of "Jan" to "Dec" (case as shown), stores them in the record
// (atoi, low 16 bits). Returns 7 when the record was filled; otherwise the fields read before the
// one at fault (what the scan returned, or 1 for a month word that names no month) or -1 for a
// text that ends before the first field, and the record is unchanged. Pure.
int BrenvikScanTimestamp(const char *text, BvTimestamp *record);
