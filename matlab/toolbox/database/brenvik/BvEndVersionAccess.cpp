// Ends the current connection's version access:
//   status = BvEndVersionAccess()
// Library: BvEndVersionAccess.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikNoArgumentCommand(nlhs, plhs, nrhs, BvEndVersionAccess,
        {
            "No input required.",
            "Only the status is returned",
            nullptr,
            "BvEndVersionAccess () returned (0x0%x)!\n%s\n",
        });
}
