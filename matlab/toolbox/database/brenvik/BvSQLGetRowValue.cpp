// Reads the value of one column of a statement's current result row into MATLAB:
//   [status, type, value, size] = BvSQLGetRowValue(statement, column, type, wantValue, size)
// The results after the status are the items handed to the library, in the order type, value,
// size, without gaps. The value place is chosen by the wanted type: a double, a float or a
// timestamp record, else a buffer of the size given. Arguments are read in the order 1, 2, 3, 5
// and last 4, since the value place depends on the type and the size.
// Library: BvSQLGetRowValue.
#include "BrenvikTypes.h"
#include "BrenvikValueFrame.h"

namespace {

// The wanted types that a row value reads into a fixed place: a double, a float, a timestamp.
std::size_t FixedWidth(int32_t type) {
    const bool fixed = type == BV_DOUBLE || type == BV_FLOAT || type == BV_TIMESTAMP;
    return fixed ? BrenvikFixedValueWidth(type) : 0;
}

// By the type after the call; a place smaller than that type's value reads as zeros beyond it.
mxArray *ValueResult(const BrenvikValuePlace &value, const BrenvikWantedType &type) {
    if (!type.given || BrenvikIsChar(type.code))
        return BrenvikPlaceText(value.address, value.bytes);
    if (BrenvikIsNumeric(type.code)) {
        if (type.code == BV_DOUBLE)
            return BrenvikNumberResult(BrenvikPlaceAs<double>(value.address, value.bytes));
        if (type.code == BV_FLOAT)
            return BrenvikNumberResult(BrenvikPlaceAs<float>(value.address, value.bytes));
        mexErrMsgTxt("Not implemented branch of BvSQLGetRowValue: no other number types than "
                     "floats or doubles");
    }
    BrenvikRequire(type.code == BV_TIMESTAMP, "Not implemented branch of BvSQLGetRowValue");
    return BrenvikTimestampResult(BrenvikPlaceAs<BvTimestamp>(value.address, value.bytes));
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 5, "Five input arguments expected.");
    BrenvikRequire(nlhs <= 4, "The status and up to 3 other results are returned.");
    int32_t statement = BrenvikReadSigned(prhs[0], "First argument must be a number.");
    uint32_t column = BrenvikReadUnsigned(prhs[1], "Second argument must be a number.");
    BrenvikWantedType type =
        BrenvikReadWantedType(prhs[2], "Third argument must be a number or a string.");
    BrenvikCountPlace size = BrenvikReadCountPlace(prhs[4], "Fifth argument must be a number >= 0.");
    BrenvikValuePlace value;
    BrenvikSetAsideValuePlace(value, prhs[3], FixedWidth(type.code), size,
                              "Fourth argument can only be !0 if the Fifth element is !0.");

    int32_t *typePlace = type.given ? &type.code : nullptr;
    BvStatus status = BvSQLGetRowValue(statement, column, typePlace, value.address, size.place());
    BrenvikDiagnose(status, "BvSQLGetRowValue (%d,%d,%s,%s,%s) (0x0%x)!\n%s\n", statement,
                    static_cast<int32_t>(column), BrenvikMarker(typePlace, "&type"),
                    BrenvikMarker(value.address, "&value"), BrenvikMarker(size.place(), "&size"));

    BrenvikStatusResult(plhs, status);
    int slot = 1;
    if (typePlace && slot < nlhs) plhs[slot++] = BrenvikSignedResult(type.code);
    if (value.address && slot < nlhs) plhs[slot++] = ValueResult(value, type);
    if (size.given && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(size.value);
}
