// Leaves no connection current:
//   status = BvNoCurrentConnection()
// Library: BvNoCurrentConnection.
#include "BrenvikCommandForms.h"

// Leaves the argument checks, the call and its report to the shared no-argument command; the input
// array stays unnamed because nothing here reads it.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikNoArgumentCommand(nlhs, plhs, nrhs, BvNoCurrentConnection,
        {
            "No input argument required.",
            "Only the latest status is returned",
            nullptr,
            "BvNoCurrentConnection () (0x0%x)!\n%s\n",
        });
}
