// Opens a stream over an object's predecessors along a relationship given by name or identifier:
//   [status, stream] = BvOpenPredecessorsStream(object, relationship)
// Library: BvOpenPredecessorsStream (name), Bv_OpenPredecessorsStream (identifier).
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikLinkStreamCommand(nlhs, plhs, nrhs, prhs,
        {
            BvOpenPredecessorsStream,
            Bv_OpenPredecessorsStream,
            "BvOpenPredecessorsStream (%d, %s) returned (0x0%x)!\n%s\n",
            "Bv_OpenPredecessorsStream (%d, %d) returned (0x0%x)!\n%s\n",
        });
}
