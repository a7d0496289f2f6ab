// The shared form of BrenvikIsChar and BrenvikIsNumeric: a type code in, 1 or 0 out.
#include "BrenvikCommandForms.h"

void BrenvikTypeClassCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                             int (*test)(int32_t)) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 1, "Only 0 or ~0 is returned");
    int32_t type = BrenvikReadSigned(prhs[0], "The argument must be a number.");
    plhs[0] = BrenvikUnsignedResult(static_cast<uint32_t>(test(type)));
}
