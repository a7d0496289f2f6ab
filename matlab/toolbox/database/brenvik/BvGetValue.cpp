// Reads one attribute value of an object, with the results that the request arguments ask for:
//   [status, type, value, rank, size, defaultValueP] = BvGetValue(object, attribute, type,
//       wantValue, wantRank, size, wantDefaultValueP)
// Only the requested items come back, in this order and without gaps. The fourth argument is
// read last: the value's place depends on the wanted type and the size.
// Library: BvGetValue (attribute by name) or Bv_GetValue (attribute by identifier).
#include "BrenvikFrame.h"
#include "BrenvikTypes.h"
#include "BrenvikValueFrame.h"

namespace {

// The value item: what the library left in the place, by the type after the call.
mxArray *ValueResult(const BrenvikValuePlace &place, bool typeHandedOver, int32_t type,
                     uint32_t size) {
    const void *value = place.address;
    const std::size_t valueBytes = place.bytes;
    if (!value) {
        mexWarnMsgTxt("BvGetValue: value is not specified, null returned as value");
        return BrenvikUnsignedResult(0);
    }
    if (!typeHandedOver || BrenvikIsChar(type)) return BrenvikPlaceText(value, valueBytes);
    if (BrenvikIsList(type)) {
        std::size_t width = BrenvikListWidth(type);
        BrenvikRequire(width != 0, "BvGetValue returns not all types BV_*_LIST");
        std::size_t count = size / width;
        if (count > valueBytes / width) count = valueBytes / width;
        return BrenvikPlaceRow(place, type, count);
    }
    if (BrenvikIsNumeric(type)) {
        double number = 0.0;
        BrenvikRequire(BrenvikNumberValue(type, value, valueBytes, &number),
                       "Not implemented branch of BvGetValue: this number type is not implemented yet");
        return BrenvikNumberResult(number);
    }
    BrenvikRequire(type == BV_TIMESTAMP, "Not implemented branch of BvGetValue");
    return BrenvikTimestampResult(BrenvikPlaceAs<BvTimestamp>(value, valueBytes));
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 7, "Seven input arguments expected.");
    BrenvikRequire(nlhs <= 6, "The status and up to 5 other results are returned");

    uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    BrenvikNameOrId attribute = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "AttributeName");

    BrenvikWantedType wanted =
        BrenvikReadWantedType(prhs[2], "Third argument must be a number or a string.");
    int32_t &type = wanted.code;
    int32_t *typePlace = wanted.given ? &type : nullptr;

    uint32_t rank = 0;
    uint32_t *rankPlace =
        BrenvikReadFlag(prhs[4], "Fifth argument must be a number (0 or !0).") ? &rank : nullptr;

    BrenvikCountPlace size = BrenvikReadCountPlace(prhs[5], "Sixth argument must be a number >= 0.");
    uint32_t *sizePlace = size.place();

    uint32_t defaultValueP = 0;
    uint32_t *defaultPlace =
        BrenvikReadFlag(prhs[6], "Seventh argument must be a number (0 or !0).") ? &defaultValueP
                                                                                 : nullptr;

    // A list of doubles is read straight into the row that is its result.
    BrenvikValuePlace value;
    BrenvikSetAsideValuePlace(value, prhs[3], BrenvikFixedValueWidth(type), size,
                              "Fourth argument can only be !0 if the Sixth element is !0.",
                              type == BV_DOUBLE_LIST);

    BvStatus status =
        attribute.isName()
            ? BvGetValue(object, attribute.name, typePlace, value.address, rankPlace, sizePlace,
                         defaultPlace)
            : Bv_GetValue(object, attribute.id, typePlace, value.address, rankPlace, sizePlace,
                          defaultPlace);
    const char *typeMarker = BrenvikMarker(typePlace, "&type");
    const char *valueMarker = BrenvikMarker(value.address, "&value");
    const char *rankMarker = BrenvikMarker(rankPlace, "&rank");
    const char *sizeMarker = BrenvikMarker(sizePlace, "&size");
    const char *defaultMarker = BrenvikMarker(defaultPlace, "&defaultValueP");
    if (attribute.isName())
        BrenvikDiagnose(status, "BvGetValue (%d,%s,%s,%s,%s,%s,%s) (0x0%x)!\n%s\n",
                        static_cast<int>(object), attribute.name, typeMarker, valueMarker,
                        rankMarker, sizeMarker, defaultMarker);
    else
        BrenvikDiagnose(status, "Bv_GetValue (%d,%d,%s,%s,%s,%s,%s) (0x0%x)!\n%s\n",
                        static_cast<int>(object), static_cast<int>(attribute.id), typeMarker,
                        valueMarker, rankMarker, sizeMarker, defaultMarker);

    // "Not Specified": the call succeeded, but the value asked for had no place to go.
    if (!value.address && value.wanted && (status & 1))
        plhs[0] = BrenvikTextResult("Not Specified");
    else
        BrenvikStatusResult(plhs, status);

    // The requested items fill the slots after the first in this order, without gaps.
    int slot = 1;
    if (typePlace && slot < nlhs) plhs[slot++] = BrenvikSignedResult(type);
    if (value.wanted && slot < nlhs)
        plhs[slot++] = ValueResult(value, typePlace != nullptr, type, size.value);
    if (rankPlace && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(rank);
    if (sizePlace && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(size.value);
    if (defaultPlace && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(defaultValueP);
}
