// Opens a property stream over the relationships of a class:
//   [status, stream] = BvOpenRelationshipsStream(number)
// Library: BvOpenRelationshipsStream.
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNumberStreamCommand(nlhs, plhs, nrhs, prhs, BvOpenRelationshipsStream,
                               "BvOpenRelationshipsStream (%d) returned (0x0%x)!\n%s\n");
}
