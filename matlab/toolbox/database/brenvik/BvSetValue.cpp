// Writes one attribute value of an object from a number, a real array, a text (for a character
// type) or a timestamp text; a rank and one dimension a unit of rank may follow:
//   status = BvSetValue(object, attribute, type, value [, rank, dimension1, ...])
// Only ranks 0 and 1 reach the library. The value is read last, after the rank and dimensions.
// Library: BvSetValue (attribute by name) or Bv_SetValue (attribute by identifier).
#include <cstdint>

#include "BrenvikFrame.h"
#include "BrenvikTypes.h"
#include "BrenvikValueFrame.h"

namespace {

constexpr uint32_t kRankMax = 8;

// The elements that the list layout of the library takes: doubles.
constexpr std::size_t kListElementBytes = sizeof(double);

// A timestamp text into the record: the library's parser, else the command's own scan.
bool ReadTimestampText(const char *text, BvTimestamp *record) {
    if (BvTimeExtract(text, record)) return true;
    int filled = BrenvikScanTimestamp(text, record);
    if (filled == 7) return true;
    mexPrintf("BvSetValue: Invalid time format '%s' (%d)\n", text, filled);
    return false;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs <= 5 + static_cast<int>(kRankMax), "The maximum rank is BV_RANK_MAX.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const char *countMessage = "The number of input arguments have to be 5 plus the rank.";
    BrenvikRequire(nrhs >= 4, countMessage);

    uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    BrenvikNameOrId attribute = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "AttributeName");
    int32_t type = BrenvikReadTypeArg(prhs[2], "Third argument must be a number or a string.");

    uint32_t rank = nrhs == 4 ? 0 : BrenvikReadUnsigned(prhs[4], "Fifth argument must be a number.");
    BrenvikRequire(nrhs == 4 || static_cast<uint64_t>(nrhs) == 5 + static_cast<uint64_t>(rank),
                   countMessage);
    uint32_t dimensions[kRankMax] = {};
    for (uint32_t j = 0; j < rank; ++j)
        dimensions[j] = BrenvikUnsignedForm(BrenvikAnyScalar(prhs[5 + j]));

    // The value: a number in a variable of the type's width, the array's doubles, the text of a
    // character type, or a timestamp record; null for a type without a conversion from what was
    // given (the library then refuses the call and the attribute keeps its value).
    uint32_t oid = 0;
    double real = 0.0;
    float single = 0.0f;
    int16_t shortNumber = 0;
    int32_t integer = 0;
    BvTimestamp record{};
    const void *value = nullptr;
    std::size_t valueBytes = 0;
    bool converts = true;
    if (BrenvikIsNumberArg(prhs[3])) {
        double number = BrenvikScalar(prhs[3]);
        switch (type) {
        case BV_OID: oid = BrenvikUnsignedForm(number); value = &oid; break;
        case BV_DOUBLE: real = number; value = &real; break;
        case BV_FLOAT: single = static_cast<float>(number); value = &single; break;
        case BV_SHORT:
            shortNumber = static_cast<int16_t>(static_cast<uint16_t>(BrenvikSignedForm(number)));
            value = &shortNumber;
            break;
        case BV_INTEGER: integer = BrenvikSignedForm(number); value = &integer; break;
        default:
            if (BrenvikListWidth(type) != 0) {  // a list type that converts from a row
                std::size_t elements = 0;
                value = BrenvikReadRealArray(
                    prhs[3], "The fourth argument must be an array of real numbers.", &elements);
                valueBytes = elements * kListElementBytes;
            } else {
                converts = false;
            }
        }
    } else if (BrenvikIsTextArg(prhs[3])) {
        // A text is a value only of a character type; its bytes are no number or list.
        if (type == BV_TIMESTAMP) {
            const char *text = BrenvikCopyValueText(prhs[3], &valueBytes);
            value = ReadTimestampText(text, &record) ? &record : nullptr;
        } else if (BrenvikIsChar(type)) {
            value = BrenvikCopyValueText(prhs[3], &valueBytes);
        } else {
            converts = false;
        }
    } else {
        mexErrMsgTxt("The fourth argument is currently only implemented as number or string.");
    }
    if (!converts) mexWarnMsgTxt("Fourth argument is not implemented for this type yet.");
    // A list goes to the library with its first dimension as its element count: never more
    // elements than the value holds.
    if (value && rank == 1 && BrenvikIsList(type))
        BrenvikRequire(dimensions[0] <= valueBytes / kListElementBytes,
                       "The first dimension exceeds the number of elements of the fourth argument.");

    BvStatus status = BRENVIK_NOTIMPLEMENTED;
    if (rank > 1)
        mexWarnMsgTxt("Arrays are not implemented yet.");
    else if (attribute.isName())
        status = rank == 0 ? BvSetValue(object, attribute.name, type, value, 0)
                           : BvSetValue(object, attribute.name, type, value, 1, dimensions[0]);
    else
        status = rank == 0 ? Bv_SetValue(object, attribute.id, type, value, 0)
                           : Bv_SetValue(object, attribute.id, type, value, 1, dimensions[0]);
    if (attribute.isName())
        BrenvikDiagnose(status, "BvSetValue (%d,%s,%d,value,%d) (0x0%x)!\n%s\n",
                        static_cast<int>(object), attribute.name, type, static_cast<int>(rank));
    else
        BrenvikDiagnose(status, "Bv_SetValue (%d,%d,%d,value,%d) (0x0%x)!\n%s\n",
                        static_cast<int>(object), static_cast<int>(attribute.id), type,
                        static_cast<int>(rank));

    BrenvikStatusResult(plhs, status);
}
