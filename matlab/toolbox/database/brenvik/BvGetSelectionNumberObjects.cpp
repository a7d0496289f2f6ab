// Counts the objects of a selection given by number or name (the kind message names only text):
//   [status, count] = BvGetSelectionNumberObjects(selection)
// Library: BvGetSelectionNumberObjects (name), Bv_GetSelectionNumberObjects (number).
// Built with BRENVIK_SQL_FORM as BvSQLGetSelectionNumberObjects (numbering 2):
// BvSQLGetSelectionNumberObjects, BvSQL_GetSelectionNumberObjects.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "GetSelectionNumberObjects (%s) returned %d(0x0%x)!\n%s\n";
const char kByNumber[] =
    BRENVIK_NUMBER_TEXT "GetSelectionNumberObjects (%d) returned %d(0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 2, "Two output arguments required");
    const BrenvikSelection selection =
        BrenvikReadSelection(prhs[0], "The first input argument must be a string.");

    uint32_t count = 0;
    BvStatus status;
    if (selection.isName()) {
        status = BRENVIK_NAME_FORM(GetSelectionNumberObjects)(&count, selection.name);
        BrenvikDiagnose(status, kByName, selection.name, static_cast<int32_t>(count));
    } else {
        status = BRENVIK_NUMBER_FORM(GetSelectionNumberObjects)(&count, selection.number);
        BrenvikDiagnose(status, kByNumber, selection.number, static_cast<int32_t>(count));
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikUnsignedResult(count);
}
