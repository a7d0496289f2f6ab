// Reads up to count elements of a list attribute from a start position into a row:
//   [status, elements, count] = BvGetListElements(object, attribute, type, count, offset)
// The count 0 hands the library no count place (an empty row, count 0). The storage of the
// elements stays the library's. Types without a row conversion end the command after the call.
// Library: BvGetListElements (attribute by name) or Bv_GetListElements (by identifier).
#include "BrenvikFrame.h"
#include "BrenvikValueFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 5, "Five input arguments expected.");
    BrenvikRequire(nlhs <= 3, "The status and 2 other results are returned.");

    uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    BrenvikNameOrId attribute = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "AttributeName");
    int32_t type = BrenvikReadTypeArg(prhs[2], "Third argument must be a number or a string.");

    BrenvikCountPlace count = BrenvikReadCountPlace(prhs[3], "Fourth argument must be a number >= 0.");
    uint32_t *countPlace = count.place();

    int32_t offset = BrenvikReadListOffset(prhs[4], "Fifth argument must be a number or a string.");

    const void *bufList = nullptr;
    BvStatus status =
        attribute.isName()
            ? BvGetListElements(object, attribute.name, type, &bufList, countPlace, offset)
            : Bv_GetListElements(object, attribute.id, type, &bufList, countPlace, offset);
    const char *listMarker = BrenvikMarker(bufList, "bufList");
    if (attribute.isName())
        BrenvikDiagnose(status, "BvGetListElements (%d,%s,%d,%s,%d, %d) (0x0%x)!\n%s\n",
                        static_cast<int>(object), attribute.name, type, listMarker,
                        static_cast<int>(count.value), offset);
    else
        BrenvikDiagnose(status, "Bv_GetListElements (%d,%d,%d,%s,%d, %d) (0x0%x)!\n%s\n",
                        static_cast<int>(object), static_cast<int>(attribute.id), type, listMarker,
                        static_cast<int>(count.value), offset);

    BrenvikStatusResult(plhs, status);
    BrenvikRequire(BrenvikListWidth(type) != 0, "BvGetListElements only returns types BV_*_LIST");
    if (nlhs > 1) plhs[1] = BrenvikListRow(type, bufList, count.value);
    if (nlhs > 2) plhs[2] = BrenvikUnsignedResult(count.value);
}
