// Tests whether a type code is in the numeric class:
//   flag = BrenvikIsNumeric(type)   -- 1 or 0
#include "BrenvikCommandForms.h"
#include "BrenvikTypes.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikTypeClassCommand(nlhs, plhs, nrhs, prhs, BrenvikIsNumeric);
}
