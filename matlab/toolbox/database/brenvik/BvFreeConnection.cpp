// Releases a connection:
//   status = BvFreeConnection(handle)
// Library: BvFreeConnection.
#include "BrenvikCommandForms.h"

// Binds BvFreeConnection and its message texts to BrenvikSignedArgumentCommand, the same form that
// BvDisconnectDatabase uses, so no argument handling is repeated here.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvFreeConnection,
        {
            "One input argument is required.",
            "Only the status is returned",
            "The argument must be a number.",
            "BvFreeConnection (%d) (0x0%x)!\n%s\n",
        });
}
