// Gives the identifier of the index of a name:
//   [status, id] = BvGetIndex(name)
// Library: BvGetIndex.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNameLookupCommand(nlhs, plhs, nrhs, prhs, BvGetIndex,
                             "BvGetIndex (%s) returned a pointer %d (0x0%x)!\n%s\n");
}
