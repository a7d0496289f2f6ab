// Steps a stream to its next object; the end of the stream is the status BRENVIK_ENDOFSTREAM:
//   [status, object] = BvNextObject(stream)
// Library: BvNextObject.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const int32_t stream = BrenvikReadSigned(prhs[0], "The input argument must be number.");

    uint32_t object = 0;
    BvStatus status = BvNextObject(stream, &object);
    BrenvikDiagnose(status, "BvNextObject (%d) returned a pointer %d (0x0%x)!\n%s\n", stream,
                    static_cast<int32_t>(object));

    BrenvikStatusResult(plhs, status);
    plhs[1] = BrenvikUnsignedResult(object);
}
