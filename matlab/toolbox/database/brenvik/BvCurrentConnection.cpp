// Hands back the handle of the current connection (no status):
//   handle = BvCurrentConnection()
// Library: BvCurrentConnection.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikRequire(nrhs == 0, "No input argument required.");
    BrenvikRequire(nlhs <= 1, "Only a number is returned");

    int32_t handle = BvCurrentConnection();

    plhs[0] = BrenvikSignedResult(handle);
}
