// Adds an object, its identifier read in the signed form, to a selection given by number or name:
//   status = BvAddObjectToSelection(selection, object)
// Library: BvAddObjectToSelection (name), Bv_AddObjectToSelection (number).
// Built with BRENVIK_SQL_FORM as BvSQLAddObjectToSelection: BvSQLAddObjectToSelection,
// BvSQL_AddObjectToSelection.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "AddObjectToSelection (%s, %d) returned (0x0%x)!\n%s\n";
const char kByNumber[] =
    BRENVIK_NUMBER_TEXT "AddObjectToSelection (%d, %d) returned (0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments are required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const BrenvikSelection selection =
        BrenvikReadSelection(prhs[0], "The first input argument must be a number or a string.");
    const int32_t object =
        BrenvikReadSigned(prhs[1], "The second input argument must be a number.");

    BvStatus status;
    if (selection.isName()) {
        status = BRENVIK_NAME_FORM(AddObjectToSelection)(selection.name, object);
        BrenvikDiagnose(status, kByName, selection.name, object);
    } else {
        status = BRENVIK_NUMBER_FORM(AddObjectToSelection)(selection.number, object);
        BrenvikDiagnose(status, kByNumber, selection.number, object);
    }

    BrenvikStatusResult(plhs, status);
}
