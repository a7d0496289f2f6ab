// Starts a transaction on the current connection:
//   status = BvStartTransaction(number)
// Library: BvStartTransaction.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvStartTransaction,
        {
            "One input argument required.",
            "Only the latest status is returned",
            "The input argument must be numeric.",
            "BvStartTransaction (%d) (0x0%x)!\n%s\n",
        });
}
