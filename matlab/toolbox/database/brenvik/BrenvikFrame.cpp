// The command frame's readers, diagnostic support and result makers.
#include "BrenvikFrame.h"

#include <cstdio>

// mexErrMsgTxt does not return: it ends the MEX call, so nothing after a failed requirement runs.
// Memory from mxCalloc needs no cleanup on that path, because the host reclaims it.
void BrenvikRequire(bool condition, const char *message) {
    if (!condition) mexErrMsgTxt(message);
}

// mxIsNumeric is false for logical and char arrays, so true or '1' is refused where a number is
// required.
bool BrenvikIsNumberArg(const mxArray *array) { return mxIsNumeric(array); }

bool BrenvikIsTextArg(const mxArray *array) { return mxIsChar(array); }

double BrenvikScalar(const mxArray *array) {
    // The host refuses mxGetScalar on an empty array; an empty number reads as 0.
    if (mxGetNumberOfElements(array) == 0) return 0.0;
    // Takes the real part of the first element and ignores the rest: [3 7] reads as 3.
    return mxGetScalar(array);
}

int32_t BrenvikReadSigned(const mxArray *array, const char *message) {
    BrenvikRequire(BrenvikIsNumberArg(array), message);
    // Out-of-range numbers are clamped, not refused: 3e9 reads as 2147483647.
    return BrenvikSignedForm(BrenvikScalar(array));
}

uint32_t BrenvikReadUnsigned(const mxArray *array, const char *message) {
    BrenvikRequire(BrenvikIsNumberArg(array), message);
    // Negative numbers wrap: -1 reads as 4294967295.
    return BrenvikUnsignedForm(BrenvikScalar(array));
}

bool BrenvikReadFlag(const mxArray *array, const char *message) {
    BrenvikRequire(BrenvikIsNumberArg(array), message);
    // NaN differs from 0.0 and so counts as set; an empty array reads as 0 and counts as not set.
    return BrenvikScalar(array) != 0.0;
}

BrenvikCountPlace BrenvikReadCountPlace(const mxArray *array, const char *message) {
    BrenvikRequire(BrenvikIsNumberArg(array), message);
    const double number = BrenvikScalar(array);
    // The second member tests the double, not the converted value: 0.5 gives the count 0 but is
    // still marked as given.
    return {BrenvikUnsignedForm(number), number != 0.0};
}

char *BrenvikCopyText(const mxArray *array, const char *word) {
    // Rows times columns covers a char matrix too, plus one byte for the NUL. A text that needs
    // more bytes than it has characters does not fit; it is cut with a warning and the command
    // goes on.
    std::size_t size = mxGetM(array) * mxGetN(array) + 1;
    char *text = static_cast<char *>(mxCalloc(size, 1));
    if (mxGetString(array, text, size) != 0) {
        char warning[128];
        std::snprintf(warning, sizeof warning, "Not enough space. %s is truncated.", word);
        mexWarnMsgTxt(warning);
    }
    return text;
}

char *BrenvikReadText(const mxArray *array, const char *message, const char *word) {
    BrenvikRequire(BrenvikIsTextArg(array), message);
    return BrenvikCopyText(array, word);
}

BrenvikNameOrNumber BrenvikReadNameOrNumber(const mxArray *array, const char *message,
                                            const char *word) {
    // The kind of the array decides, not its content: the text '12' is taken as a name. A null
    // name marks the number case.
    if (BrenvikIsNumberArg(array)) return {nullptr, BrenvikScalar(array)};
    BrenvikRequire(BrenvikIsTextArg(array), message);
    return {BrenvikCopyText(array, word), 0.0};
}

BrenvikNameOrId BrenvikReadNameOrId(const mxArray *array, const char *message, const char *word) {
    const BrenvikNameOrNumber read = BrenvikReadNameOrNumber(array, message, word);
    if (read.isName()) return {read.name, 0};
    return {nullptr, BrenvikUnsignedForm(read.number)};
}

mxArray *BrenvikNumberResult(double value) {
    mxArray *result = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(result) = value;
    return result;
}

mxArray *BrenvikSignedResult(int32_t value) {
    return BrenvikNumberResult(BrenvikSignedDouble(value));
}

mxArray *BrenvikUnsignedResult(uint32_t value) {
    return BrenvikNumberResult(BrenvikUnsignedDouble(value));
}

mxArray *BrenvikTextResult(const char *text) { return mxCreateString(text); }

// Makes a row of count elements but reads at most held values; the rest keep the zeros that
// mxCreateDoubleMatrix puts there. With held 2 and count 5 the row is two values and three zeros.
// values is not read when held is 0.
mxArray *BrenvikUnsignedRow(const uint32_t *values, std::size_t held, std::size_t count) {
    mxArray *result = mxCreateDoubleMatrix(1, count, mxREAL);
    double *elements = mxGetPr(result);
    for (std::size_t i = 0; i < count && i < held; ++i)
        elements[i] = BrenvikUnsignedDouble(values[i]);
    return result;
}
