// Writes count elements of a real array into a list attribute at a start position:
//   status = BvSetListElements(object, attribute, type, list, count, offset, flag)
// The elements go to the library as doubles. A count larger than the array is refused, so that
// the library never reads past it.
// Library: BvSetListElements (attribute by name) or Bv_SetListElements (by identifier).
#include "BrenvikFrame.h"
#include "BrenvikValueFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 7, "Seven input arguments expected.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");

    uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    BrenvikNameOrId attribute = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "AttributeName");
    int32_t type = BrenvikReadTypeArg(prhs[2], "Third argument must be a number or a string.");
    std::size_t elements = 0;
    const double *list = BrenvikReadRealArray(
        prhs[3], "The fourth argument must be an array of real numbers.", &elements);
    uint32_t count = BrenvikReadUnsigned(prhs[4], "Fifth argument must be a number >= 0.");
    int32_t offset = BrenvikReadListOffset(prhs[5], "Sixth argument must be a number or a string.");
    uint32_t flag = BrenvikReadUnsigned(prhs[6], "Seventh argument must be a number.");
    BrenvikRequire(count <= elements,
                   "The count exceeds the number of elements of the fourth argument.");

    int32_t flagWord = static_cast<int32_t>(flag);
    BvStatus status =
        attribute.isName()
            ? BvSetListElements(object, attribute.name, type, list, count, offset, flagWord)
            : Bv_SetListElements(object, attribute.id, type, list, count, offset, flagWord);
    const char *flagText = flag ? "TRUE" : "FALSE";
    if (attribute.isName())
        BrenvikDiagnose(status, "BvSetListElements (%d,%s,%d,list,%d, %d, %s) (0x0%x)!\n%s\n",
                        static_cast<int>(object), attribute.name, type, static_cast<int>(count),
                        offset, flagText);
    else
        BrenvikDiagnose(status, "Bv_SetListElements (%d,%d,%d,list,%d, %d, %s) (0x0%x)!\n%s\n",
                        static_cast<int>(object), static_cast<int>(attribute.id), type,
                        static_cast<int>(count), offset, flagText);

    BrenvikStatusResult(plhs, status);
}
