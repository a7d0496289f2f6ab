// Disconnects a connection from its database:
//   status = BvDisconnectDatabase(handle)
// Library: BvDisconnectDatabase.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvDisconnectDatabase,
        {
            "One input argument is required.",
            "Only the status is returned",
            "The argument must be a number.",
            "BvDisconnectDatabase (%d) (0x0%x)!\n%s\n",
        });
}
