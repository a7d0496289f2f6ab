// Frees a selection given by number or name:
//   status = BvFreeSelection(selection)
// Library: BvFreeSelection (name), Bv_FreeSelection (number).
// Built with BRENVIK_SQL_FORM as BvSQLFreeSelection (numbering 2): BvSQLFreeSelection,
// BvSQL_FreeSelection.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "FreeSelection (%s) returned (0x0%x)!\n%s\n";
const char kByNumber[] = BRENVIK_NUMBER_TEXT "FreeSelection (%d) returned (0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const BrenvikSelection selection =
        BrenvikReadSelection(prhs[0], "The input argument must be a number or a string.");

    BvStatus status;
    if (selection.isName()) {
        status = BRENVIK_NAME_FORM(FreeSelection)(selection.name);
        BrenvikDiagnose(status, kByName, selection.name);
    } else {
        status = BRENVIK_NUMBER_FORM(FreeSelection)(selection.number);
        BrenvikDiagnose(status, kByNumber, selection.number);
    }

    BrenvikStatusResult(plhs, status);
}
