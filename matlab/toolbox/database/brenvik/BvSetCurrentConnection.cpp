// Makes a connection the current one:
//   status = BvSetCurrentConnection(handle)
// Library: BvSetCurrentConnection.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvSetCurrentConnection,
        {
            "One input argument is required.",
            "Only the latest status is returned",
            "The input argument must be a number.",
            "BvSetCurrentConnection (%d) (0x0%x)!\n%s\n",
        });
}
