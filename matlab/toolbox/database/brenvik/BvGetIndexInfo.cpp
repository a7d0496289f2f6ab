// Describes an index: its number of entries, its key criteria, its number of classes and its
// classes, each answer only when its request flag is not 0:
//   [status, answers...] = BvGetIndexInfo(index, wantEntries, wantCriteria, wantClassCount,
//                                         wantClasses)
// The index is a name or an identifier. The requested answers follow the status in that order;
// the criteria come as a structure array with the fields attributeKey, type, size and order.
// Library: BvGetIndexInfo, Bv_GetIndexInfo.
#include "BrenvikFrame.h"

#include <algorithm>

namespace {

mxArray *CriteriaResult(const BvIndexInfo &info) {
    static const char *const kFields[] = {"attributeKey", "type", "size", "order"};
    const uint32_t count = std::min<uint32_t>(info.nbOfCriteria, BV_MAX_INDEX_CRITERIA);
    const mwSize dims[2] = {1, count};
    mxArray *criteria = mxCreateStructArray(2, dims, 4, const_cast<const char **>(kFields));
    for (uint32_t i = 0; i < count; ++i) {
        const BvIndexCriterion &criterion = info.criteria[i];
        mxSetField(criteria, i, "attributeKey", BrenvikUnsignedResult(criterion.attributeKey));
        mxSetField(criteria, i, "type", BrenvikSignedResult(criterion.type));
        mxSetField(criteria, i, "size", BrenvikSignedResult(criterion.size));
        mxSetField(criteria, i, "order", BrenvikSignedResult(criterion.order));
    }
    return criteria;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 5, "Five input arguments expected.");
    BrenvikRequire(nlhs <= 5, "The status and up to 4 other results are returned");
    const BrenvikNameOrId index = BrenvikReadNameOrId(
        prhs[0], "First argument must be a number or a string.", "IndexName");
    // The two counts go in as their flags' numbers.
    BrenvikCountPlace entries =
        BrenvikReadCountPlace(prhs[1], "Second argument must be a number (0 or !0).");
    const bool wantCriteria =
        BrenvikReadFlag(prhs[2], "Third argument must be a number (0 or !0).");
    BrenvikCountPlace classCount =
        BrenvikReadCountPlace(prhs[3], "Fourth argument must be a number (0 or !0).");
    const bool wantClasses =
        BrenvikReadFlag(prhs[4], "Fifth argument must be a number (0 or !0).");

    BvIndexInfo info = {};
    uint32_t classes[BV_MAX_INDEX_CLASSES] = {};
    uint32_t *entriesPlace = entries.place();
    BvIndexInfo *infoPlace = wantCriteria ? &info : nullptr;
    uint32_t *classCountPlace = classCount.place();
    uint32_t *classesPlace = wantClasses ? classes : nullptr;

    BvStatus status;
    const char *entriesMark = BrenvikMarker(entriesPlace, "&nbOfEntries");
    const char *infoMark = BrenvikMarker(infoPlace, "&indexInfo");
    const char *classCountMark = BrenvikMarker(classCountPlace, "&nbOfClassesP");
    const char *classesMark = BrenvikMarker(classesPlace, "&classes");
    if (index.isName()) {
        status = BvGetIndexInfo(index.name, entriesPlace, infoPlace, classCountPlace,
                                classesPlace);
        BrenvikDiagnose(status, "BvGetIndexInfo (%s,%s,%s,%s,%s) (0x0%x)!\n%s\n", index.name,
                        entriesMark, infoMark, classCountMark, classesMark);
    } else {
        status = Bv_GetIndexInfo(index.id, entriesPlace, infoPlace, classCountPlace, classesPlace);
        BrenvikDiagnose(status, "Bv_GetIndexInfo (%d,%s,%s,%s,%s) (0x0%x)!\n%s\n",
                        static_cast<int32_t>(index.id), entriesMark, infoMark, classCountMark,
                        classesMark);
    }

    BrenvikStatusResult(plhs, status);
    int slot = 1;
    if (entriesPlace && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(entries.value);
    if (infoPlace && slot < nlhs) plhs[slot++] = CriteriaResult(info);
    if (classCountPlace && slot < nlhs) plhs[slot++] = BrenvikUnsignedResult(classCount.value);
    // The class row: count long, the room's identifiers first, zeros after.
    if (classesPlace && slot < nlhs)
        plhs[slot++] = BrenvikUnsignedRow(classes, BV_MAX_INDEX_CLASSES, classCount.value);
}
