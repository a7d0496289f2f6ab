// Closes a stream:
//   status = BvCloseStream(stream)
// Library: BvCloseStream.
#include "BrenvikCommandForms.h"

// Supplies only the library function and its four texts; BrenvikSignedArgumentCommand handles the
// arguments and the result, so changes to that handling belong there.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvCloseStream,
        {
            "One input argument is required.",
            "Only the status is returned",
            "The input argument must be a number.",
            "BvCloseStream (%d) returned (0x0%x)!\n%s\n",
        });
}
