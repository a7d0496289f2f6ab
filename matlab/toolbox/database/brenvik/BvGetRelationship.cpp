// Gives the identifier of the relationship of a name:
//   [status, id] = BvGetRelationship(name)
// Library: BvGetRelationship.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNameLookupCommand(nlhs, plhs, nrhs, prhs, BvGetRelationship,
                             "BvGetRelationship (%s) returned a pointer %d (0x0%x)!\n%s\n");
}
