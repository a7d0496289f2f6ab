// The value and list commands' frame: value places, their conversion to MATLAB, and the readers
// of their arguments.
#include "BrenvikValueFrame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BrenvikTypes.h"

namespace {

// One element of width sizeof(T) from unaligned storage.
template <typename T>
T ReadElement(const void *elements, std::size_t index) {
    // Copied bytewise because the address may not be aligned for T; a direct cast and read would
    // be undefined there.
    T element;
    std::memcpy(&element, static_cast<const unsigned char *>(elements) + index * sizeof(T),
                sizeof(T));
    return element;
}

template <typename T>
void FillRow(double *row, const void *elements, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j)
        row[j] = static_cast<double>(ReadElement<T>(elements, j));
}

// T must be the C type of the array's class, as the switch in BrenvikReadRealArray arranges.
// 64-bit integers beyond 2^53 are rounded: 9007199254740993 becomes 9007199254740992.
template <typename T>
double *WidenToDoubles(const mxArray *array, std::size_t count) {
    double *copy = static_cast<double *>(mxCalloc(count ? count : 1, sizeof(double)));
    const T *data = static_cast<const T *>(mxGetData(array));
    for (std::size_t j = 0; j < count; ++j) copy[j] = static_cast<double>(data[j]);
    return copy;
}

}  // namespace

// 0 marks a type without a fixed width; given that, BrenvikSetAsideValuePlace goes by the
// requested size instead.
std::size_t BrenvikFixedValueWidth(int32_t type) {
    switch (type) {
    case BV_OID: return sizeof(uint32_t);
    case BV_DOUBLE: return sizeof(double);
    case BV_FLOAT: return sizeof(float);
    case BV_TIMESTAMP: return sizeof(BvTimestamp);
    case BV_SHORT: return sizeof(int16_t);
    case BV_INTEGER: return sizeof(int32_t);
    case BV_LONG: return sizeof(int64_t);
    default: return 0;
    }
}

// Bytes per element, with the media types and BV_BYTES counted as lists of single bytes; 0 means
// that the type is no list.
std::size_t BrenvikListWidth(int32_t type) {
    switch (type) {
    case BV_AUDIO: case BV_IMAGE: case BV_VIDEO: case BV_BYTES: return 1;
    case BV_DOUBLE_LIST: return sizeof(double);
    case BV_FLOAT_LIST: return sizeof(float);
    case BV_SHORT_LIST: return sizeof(int16_t);
    case BV_INTEGER_LIST: return sizeof(int32_t);
    default: return 0;
    }
}

// A real 1-by-count row of zeros, made directly when short and by MATLAB's own zeros from
// kBrenvikHostRowElements elements on.
mxArray *BrenvikZeroRow(std::size_t count) {
    if (count < kBrenvikHostRowElements) return mxCreateDoubleMatrix(1, count, mxREAL);
    // builtin, so that a zeros of the user's on the path is not the one called; and since a row
    // may become a place that the library writes, one of any other shape is not taken.
    mxArray *arguments[3] = {mxCreateString("zeros"), mxCreateDoubleScalar(1),
                             mxCreateDoubleScalar(static_cast<double>(count))};
    mxArray *row = nullptr;
    mexCallMATLAB(1, &row, 3, arguments, "builtin");
    for (mxArray *argument : arguments) mxDestroyArray(argument);
    bool isRow = row && mxIsDouble(row) && !mxIsComplex(row) && !mxIsSparse(row) &&
                 mxGetM(row) == 1 && mxGetN(row) == count;
    // A result that fails the check is replaced by a row made directly, so callers get the same
    // shape either way.
    return isRow ? row : mxCreateDoubleMatrix(1, count, mxREAL);
}

// count is in elements, not bytes: 24 bytes of BV_DOUBLE_LIST are 3. A null place gives an empty
// row, and a type outside the four number lists is read as unsigned bytes.
mxArray *BrenvikListRow(int32_t type, const void *elements, std::size_t count) {
    if (!elements) count = 0;
    mxArray *result = BrenvikZeroRow(count);
    if (count == 0) return result;
    double *row = mxGetPr(result);
    switch (type) {
    case BV_DOUBLE_LIST: FillRow<double>(row, elements, count); break;
    case BV_FLOAT_LIST: FillRow<float>(row, elements, count); break;
    case BV_SHORT_LIST: FillRow<int16_t>(row, elements, count); break;
    case BV_INTEGER_LIST: FillRow<int32_t>(row, elements, count); break;
    default: FillRow<uint8_t>(row, elements, count); break;
    }
    return result;
}

// Widens a single value to double; false leaves *number alone, as for BV_TIMESTAMP, which has a
// fixed width but is no number.
bool BrenvikNumberValue(int32_t type, const void *place, std::size_t bytes, double *number) {
    // The zeroed word lets the widest read stay in bounds: with only 2 bytes delivered for a
    // BV_INTEGER, the other 2 are read as zeros.
    unsigned char word[sizeof(int64_t)] = {};
    std::memcpy(word, place, bytes < sizeof word ? bytes : sizeof word);
    switch (type) {
    case BV_OID: *number = ReadElement<uint32_t>(word, 0); return true;
    case BV_DOUBLE: *number = ReadElement<double>(word, 0); return true;
    case BV_FLOAT: *number = ReadElement<float>(word, 0); return true;
    case BV_SHORT: *number = ReadElement<int16_t>(word, 0); return true;
    case BV_INTEGER: *number = ReadElement<int32_t>(word, 0); return true;
    case BV_LONG: *number = static_cast<double>(ReadElement<int64_t>(word, 0)); return true;
    default: return false;
    }
}

// Chooses the place for a value: the fixed storage when the type has a width, else a MATLAB row or
// plain zeroed memory of the given size. wanted is set before that choice, so a place can be
// wanted and yet get no address, after the noSize warning.
void BrenvikSetAsideValuePlace(BrenvikValuePlace &place, const mxArray *request,
                               std::size_t fixedWidth, const BrenvikCountPlace &size,
                               const char *noSize, bool asRow) {
    if (!BrenvikIsNumberArg(request)) {
        mexWarnMsgTxt("Fourth argument must be a number (0 or !0).");
        return;
    }
    if (BrenvikScalar(request) == 0.0) return;
    place.wanted = true;
    if (fixedWidth != 0) {
        place.address = place.fixed;
        place.bytes = fixedWidth;
    } else if (size.given && size.value != 0 && asRow) {
        // Rounds up to whole doubles: 20 bytes take (20 + 7) / 8 = 3 elements. bytes still keeps
        // the requested 20.
        place.row = BrenvikZeroRow((std::size_t{size.value} + sizeof(double) - 1) / sizeof(double));
        place.address = mxGetPr(place.row);
        place.bytes = size.value;
    } else if (size.given && size.value != 0) {
        place.address = mxCalloc(size.value, 1);
        place.bytes = size.value;
    } else {
        mexWarnMsgTxt(noSize);
    }
}

mxArray *BrenvikPlaceRow(const BrenvikValuePlace &place, int32_t type, std::size_t count) {
    // The row that the library wrote into is handed out without a copy when its length fits
    // exactly. Room for 3 doubles with 2 delivered goes through BrenvikListRow, which copies the 2
    // into a new row.
    if (place.row && type == BV_DOUBLE_LIST && mxGetN(place.row) == count) return place.row;
    return BrenvikListRow(type, place.address, count);
}

int32_t BrenvikReadTypeArg(const mxArray *array, const char *message) {
    BrenvikNameOrNumber type = BrenvikReadNameOrNumber(array, message, "TypeName");
    if (type.isName()) return BrenvikString2Type(type.name);
    // Numbers wrap here, where BrenvikSignedForm would clamp: both -1 and 4294967295 give -1, the
    // code that an unknown type name gets too.
    return static_cast<int32_t>(BrenvikUnsignedForm(type.number));
}

// Cells, structs and empty arrays count as 0, since mxGetScalar has no number to read from them; a
// character gives its code, so 'A' is 65.
double BrenvikAnyScalar(const mxArray *array) {
    bool holdsNumbers = mxIsNumeric(array) || mxIsChar(array) || mxIsLogical(array);
    if (!holdsNumbers || mxGetNumberOfElements(array) == 0) return 0.0;
    return mxGetScalar(array);
}

// A double array is returned as the caller's own data, so it must not be written; the other
// classes listed here are widened into a copy that MATLAB reclaims.
const double *BrenvikReadRealArray(const mxArray *array, const char *message, std::size_t *count) {
    BrenvikRequire(BrenvikIsNumberArg(array) && !mxIsComplex(array), message);
    // Sparse storage holds only the nonzero elements, while *count counts them all, so reading it
    // as a full array would overrun.
    BrenvikRequire(!mxIsSparse(array), "The fourth argument must be a full array.");
    *count = mxGetNumberOfElements(array);
    // An empty array may have no data at all; its elements are still a valid place.
    if (*count == 0) return static_cast<double *>(mxCalloc(1, sizeof(double)));
    switch (mxGetClassID(array)) {
    case mxSINGLE_CLASS: return WidenToDoubles<float>(array, *count);
    case mxINT8_CLASS: return WidenToDoubles<int8_t>(array, *count);
    case mxUINT8_CLASS: return WidenToDoubles<uint8_t>(array, *count);
    case mxINT16_CLASS: return WidenToDoubles<int16_t>(array, *count);
    case mxUINT16_CLASS: return WidenToDoubles<uint16_t>(array, *count);
    case mxINT32_CLASS: return WidenToDoubles<int32_t>(array, *count);
    case mxUINT32_CLASS: return WidenToDoubles<uint32_t>(array, *count);
    case mxINT64_CLASS: return WidenToDoubles<int64_t>(array, *count);
    case mxUINT64_CLASS: return WidenToDoubles<uint64_t>(array, *count);
    default: return mxGetPr(array);
    }
}

const char *BrenvikCopyValueText(const mxArray *array, std::size_t *bytes) {
    char *text = BrenvikCopyText(array, "String");
    std::size_t size = mxGetM(array) * mxGetN(array) + 1;
    // Short texts are padded with zeros so that at least kBrenvikFixedPlaceSize bytes can be read.
    // *bytes then reports the padded size, not the text's length.
    if (size < kBrenvikFixedPlaceSize) {
        char *padded = static_cast<char *>(mxCalloc(kBrenvikFixedPlaceSize, 1));
        std::memcpy(padded, text, size);
        text = padded;
        size = kBrenvikFixedPlaceSize;
    }
    *bytes = size;
    return text;
}

namespace {

const char *const kMonthWords[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 1 to 12; 0 for a word that names no month, which must not pass for December.
uint16_t MonthNumber(const char *word) {
    // Case matters: "Feb" gives 2, but "feb" or "Fe" gives 0.
    for (uint16_t month = 1; month <= 12; ++month)
        if (std::strncmp(word, kMonthWords[month - 1], 3) == 0) return month;
    return 0;
}

// What the scan reports for a month word that names no month: the day alone was read.
constexpr int kFieldsBeforeMonth = 1;

// atoi yields 0 for a field without leading digits, and the cast keeps the low 16 bits, so "-5"
// becomes 65531.
uint16_t Low16(const char *field) { return static_cast<uint16_t>(std::atoi(field)); }

}  // namespace

// Returns 7 when the record was filled; a lower result is the number of fields read, or EOF for an
// empty text, and leaves the record as it was.
int BrenvikScanTimestamp(const char *text, BvTimestamp *record) {
    // Each field buffer holds its widest field and the terminating zero.
    char day[3], month[4], year[5], hour[3], minute[3], second[3], micro[7];
    // The day needs two digits: in "2-Feb-1999" the first field takes "2-", the dash is then
    // missing before "Feb", and the scan returns 1.
    int filled = std::sscanf(text, "%2s-%3s-%4s %2s:%2s:%2s.%6s", day, month, year, hour, minute,
                             second, micro);
    if (filled != 7) return filled;
    const uint16_t monthNumber = MonthNumber(month);
    if (monthNumber == 0) return kFieldsBeforeMonth;
    record->year = Low16(year);
    record->month = monthNumber;
    record->day = Low16(day);
    record->hour = Low16(hour);
    record->minute = Low16(minute);
    record->second = Low16(second);
    // The digits are read as a plain whole number: "000123" gives 123.
    record->microseconds = static_cast<uint32_t>(std::atoi(micro));
    return filled;
}
