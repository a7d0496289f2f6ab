// Gives the identifier of the attribute of a name:
//   [status, id] = BvGetAttribute(name)
// Library: BvGetAttribute.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNameLookupCommand(nlhs, plhs, nrhs, prhs, BvGetAttribute,
                             "BvGetAttribute (%s) returned a pointer %d (0x0%x)!\n%s\n");
}
