// Gives the name of a selection given by number. The library hands the name out in its own
// memory; it is copied into MATLAB and then released with BvMFree, whatever the status:
//   [status, name] = BvGetSelectionName(selection)
// Library: BvMGetSelectionName, BvMFree.
// Built with BRENVIK_SQL_FORM as BvSQLGetSelectionName (numbering 2): BvSQLMGetSelectionName.
#include "BrenvikStreamFrame.h"

namespace {
const char kByNumber[] = BRENVIK_NAME_TEXT "MGetSelectionName (%d) returned %s (0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 2, "The status and one output argument is returned");
    const int32_t selection = BrenvikReadSigned(prhs[0], "The input argument must be a number.");

    // A call that hands out no name shows "NULL" and gives an empty name; there is nothing to
    // release then.
    char *name = nullptr;
    BvStatus status = BRENVIK_NAME_FORM(MGetSelectionName)(selection, &name);
    BrenvikDiagnose(status, kByNumber, selection, name ? name : "NULL");

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikTextResult(name ? name : "");
    if (name) BvMFree(name);
}
