// Aborts the current connection's transaction:
//   status = BvAbortTransaction()
// Library: BvAbortTransaction.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikNoArgumentCommand(nlhs, plhs, nrhs, BvAbortTransaction,
        {
            "No input argument required.",
            "Only the latest status is returned",
            nullptr,
            "BvAbortTransaction () (0x0%x)!\n%s\n",
        });
}
