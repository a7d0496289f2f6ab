// Reads elements of a byte-list column of a statement's current result row into a row:
//   [status, elements, count] = BvSQLGetRowListElements(statement, column, type, count, start)
// A count of 0 hands the library no count place. Types other than the byte lists end the
// command after the call. The list storage belongs to the library.
// Library: BvSQLMGetRowListElements.
#include "BrenvikSQLFrame.h"
#include "BrenvikValueFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 5, "Five input arguments expected.");
    BrenvikRequire(nlhs <= 3, "The status and 2 other results are returned.");
    int32_t statement = BrenvikReadSigned(prhs[0], "First argument must be a number.");
    uint32_t column = BrenvikReadUnsigned(prhs[1], "Second argument must be a number.");
    int32_t type =
        BrenvikReadWantedType(prhs[2], "Third argument must be a number or a string.").code;
    BrenvikCountPlace count = BrenvikReadCountPlace(prhs[3], "Fourth argument must be a number >= 0.");
    int32_t start = BrenvikReadListOffset(prhs[4], "Fifth argument must be a number or a string.");

    void *bufList = nullptr;
    BvStatus status =
        BvSQLMGetRowListElements(statement, column, type, &bufList, count.place(), start);
    BrenvikDiagnose(status, "BvSQLMGetRowListElements (%d,%d,%s,%d,%d) (0x0%x)!\n%s\n", statement,
                    static_cast<int32_t>(column), BrenvikMarker(bufList, "bufList"),
                    static_cast<int32_t>(count.value), start);

    BrenvikStatusResult(plhs, status);
    BrenvikRequire(BrenvikListWidth(type) == 1,  // the byte lists alone
                   "Not implemented branch of BvSQLMGetRowListElements: no other number type "
                   "than BV_U8_LIST");
    if (nlhs > 1) plhs[1] = BrenvikListRow(type, bufList, count.value);
    if (nlhs > 2) plhs[2] = BrenvikUnsignedResult(count.value);
}
