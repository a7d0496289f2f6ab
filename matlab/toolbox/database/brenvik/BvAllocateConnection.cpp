// Allocates a connection and hands back its handle:
//   [status, handle] = BvAllocateConnection()
// Library: BvAllocateConnection.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikRequire(nrhs == 0, "No input arguments required.");
    BrenvikRequire(nlhs <= 2, "a string and a number are returned");

    int32_t handle = 0;
    BvStatus status = BvAllocateConnection(&handle);
    BrenvikDiagnose(status, "BvAllocateConnection returned a pointer %d (0x0%x)!\n%s\n", handle);

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(handle);
}
