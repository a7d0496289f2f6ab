// Opens a property stream over the attributes of a class:
//   [status, stream] = BvOpenAttributesStream(number)
// Library: BvOpenAttributesStream.
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNumberStreamCommand(nlhs, plhs, nrhs, prhs, BvOpenAttributesStream,
                               "BvOpenAttributesStream (%d) returned (0x0%x)!\n%s\n");
}
