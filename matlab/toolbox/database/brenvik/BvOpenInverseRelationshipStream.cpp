// Opens a property stream over the inverse relationships of a class (the command's name is
// singular, the library operation's plural):
//   [status, stream] = BvOpenInverseRelationshipStream(number)
// Library: BvOpenInverseRelationshipsStream.
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikNumberStreamCommand(nlhs, plhs, nrhs, prhs, BvOpenInverseRelationshipsStream,
                               "BvOpenInverseRelationshipsStream (%d) returned (0x0%x)!\n%s\n");
}
