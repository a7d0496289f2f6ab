// Gives the class of an object:
//   [status, class] = BvGetObjectClass(object)
// Library: BvGetObjectClass.
#include "BrenvikFrame.h"

// Turns one object identifier into the identifier of its class, passing the status through the
// shared diagnosis before both results are handed to MATLAB.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument expected.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "Argument must be a number.");

    uint32_t cls = 0;
    BvStatus status = BvGetObjectClass(&cls, object);
    BrenvikDiagnose(status, "BvGetObjectClass (%d) returned a pointer %d (0x0%x)!\n%s\n",
                    static_cast<int32_t>(object), static_cast<int32_t>(cls));

    BrenvikStatusResult(plhs, status);
    // No nlhs test is needed here, since exactly two outputs were required above.
    plhs[1] = BrenvikUnsignedResult(cls);
}
