// Opens a stream over an object's successors along a relationship given by name or identifier:
//   [status, stream] = BvOpenSuccessorsStream(object, relationship)
// Library: BvOpenSuccessorsStream (name), Bv_OpenSuccessorsStream (identifier).
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikLinkStreamCommand(nlhs, plhs, nrhs, prhs,
        {
            BvOpenSuccessorsStream,
            Bv_OpenSuccessorsStream,
            "BvOpenSuccessorsStream (%d, %s) returned (0x0%x)!\n%s\n",
            "Bv_OpenSuccessorsStream (%d, %d) returned (0x0%x)!\n%s\n",
        });
}
