// Removes an object:
//   status = BvRemoveObject(object)
// Library: BvRemoveObject.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");

    BvStatus status = BvRemoveObject(object);
    // The cast matches %d, so an object number of 2147483648 or more prints as negative
    // (4294967295 as -1), although the library call received it unsigned; an odd status prints
    // nothing.
    BrenvikDiagnose(status, "BvRemoveObject (%d) returned status (0x0%x)!\n%s\n",
                    static_cast<int32_t>(object));

    BrenvikStatusResult(plhs, status);
}
