// The command frame: what every command module shares. A command reads as its steps:
//
//   BrenvikRequire(nrhs == 1, "One input argument is required.");     counts, arguments first
//   BrenvikRequire(nlhs <= 1, "Only the status is returned");
//   int32_t handle = BrenvikReadSigned(prhs[0], "The argument must be a number.");
//   BvStatus status = BvFreeConnection(handle);                        the one library call
//   BrenvikDiagnose(status, "BvFreeConnection (%d) (0x0%x)!\n%s\n", handle);
//   BrenvikStatusResult(plhs, status);                                 slot 1, whatever nlhs
//
// Readers come in two layers: the Brenvik*Arg / BrenvikScalar tests report whether an array can
// be read and never raise; the BrenvikRead* readers read or end the command with its message.
// Nothing here calls an mx routine that can raise before testing the array's class and size.
// Buffers come from mxCalloc and are left to the host to reclaim.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "BrenvikNumber.h"
#include "BrenvikStatus.h"
#include "brenvik.h"

// ---- counts and kinds

// Ends the command with the message unless the condition holds.
void BrenvikRequire(bool condition, const char *message);

bool BrenvikIsNumberArg(const mxArray *array);
bool BrenvikIsTextArg(const mxArray *array);

// The first element of a numeric array as a double; 0 for an empty one. Only for numeric arrays.
double BrenvikScalar(const mxArray *array);

// ---- readers that end the command with the message when the kind is wrong

int32_t BrenvikReadSigned(const mxArray *array, const char *message);
uint32_t BrenvikReadUnsigned(const mxArray *array, const char *message);

// A request flag: false when the number equals 0 (0.0 or -0.0), true otherwise, NaN included.
bool BrenvikReadFlag(const mxArray *array, const char *message);

// An in-and-out count (a size, a count, a length) that is also its request flag: the number in the
// unsigned form, handed to the library only when the number is not 0 (so 0.5 hands over a place
// that holds 0).
struct BrenvikCountPlace {
    uint32_t value;
    bool given;
    uint32_t *place() { return given ? &value : nullptr; }
};
BrenvikCountPlace BrenvikReadCountPlace(const mxArray *array, const char *message);

// An argument string of rows x columns + 1 bytes; a short copy warns "Not enough space. <word> is
// truncated." and goes on with what was copied.
char *BrenvikReadText(const mxArray *array, const char *message, const char *word);

// The same copy for an array already known to be text.
char *BrenvikCopyText(const mxArray *array, const char *word);

// A number-or-text argument: numeric arrays are asked first. name is the argument string for
// text and null for a number, whose double is in number (read it in the command's form).
struct BrenvikNameOrNumber {
    const char *name;
    double number;
    bool isName() const { return name != nullptr; }
};
BrenvikNameOrNumber BrenvikReadNameOrNumber(const mxArray *array, const char *message,
                                            const char *word);

// A schema object or an object by name or by identifier: the same reading, the number in the
// unsigned form. name is null for an identifier.
struct BrenvikNameOrId {
    const char *name;
    uint32_t id;
    bool isName() const { return name != nullptr; }
};
BrenvikNameOrId BrenvikReadNameOrId(const mxArray *array, const char *message, const char *word);

// ---- the diagnostic line

// Only when the status is a failure: prints the command's format filled with the values, the
// status and BvError's text. The format ends in "(0x0%x)!\n%s\n".
template <typename... Values>
void BrenvikDiagnose(BvStatus status, const char *format, Values... values) {
    if (status & 1) return;
    mexPrintf(format, values..., static_cast<unsigned>(status), BvError());
}

// The marker word of a pointer argument: the word when a place was passed, "NULL" otherwise.
inline const char *BrenvikMarker(const void *place, const char *word) {
    return place ? word : "NULL";
}

// ---- results

// Slot 1 gets the status name, also when no result was asked for. Inline, so that only the
// modules that return a status carry the status table (the type helpers carry none).
inline void BrenvikStatusResult(mxArray *plhs[], BvStatus status) {
    plhs[0] = mxCreateString(BrenvikStatus2String(status));
}

// A 1x1 real double: the number as it is, or a 32-bit value read as signed or as unsigned.
mxArray *BrenvikNumberResult(double value);
mxArray *BrenvikSignedResult(int32_t value);
mxArray *BrenvikUnsignedResult(uint32_t value);
mxArray *BrenvikTextResult(const char *text);
// A 1 x count row: the first held values in the unsigned form (never more than count), zeros
// after. values is read only when held is not 0.
mxArray *BrenvikUnsignedRow(const uint32_t *values, std::size_t held, std::size_t count);
