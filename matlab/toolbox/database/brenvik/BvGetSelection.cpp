// Finds the number of a selection by its name; without a name the library picks the selection:
//   [status, selection] = BvGetSelection(name)   or   [status, selection] = BvGetSelection()
// Library: BvGetSelection.
// Built with BRENVIK_SQL_FORM as BvSQLGetSelection (numbering 2): BvSQLGetSelection.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "GetSelection (%s) returned %d(0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs <= 1, "Zero or one input arguments required.");
    BrenvikRequire(nlhs <= 2, "Two output arguments required");
    const char *name = nullptr;
    if (nrhs == 1)
        name = BrenvikReadText(prhs[0], "The first input argument must be a string.",
                               "SelectionName");

    int32_t selection = 0;
    BvStatus status = BRENVIK_NAME_FORM(GetSelection)(&selection, name);
    BrenvikDiagnose(status, kByName, name ? name : "Null", selection);

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(selection);
}
