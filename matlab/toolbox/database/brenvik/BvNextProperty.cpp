// Steps a stream to its next property and its flag; the end of the stream is the status
// BRENVIK_ENDOFSTREAM:
//   [status, property, flag] = BvNextProperty(stream)
// Library: BvNextProperty.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs == 3, "Three output arguments required");
    const int32_t stream = BrenvikReadSigned(prhs[0], "The input argument must be number.");

    uint32_t property = 0;
    uint32_t flag = 0;
    BvStatus status = BvNextProperty(stream, &property, &flag);
    BrenvikDiagnose(status, "BvNextProperty (%d) returned a pointer %d and flag %s (0x0%x)!\n%s\n",
                    stream, static_cast<int32_t>(property), flag ? "BV_TRUE" : "BV_FALSE");

    BrenvikStatusResult(plhs, status);
    plhs[1] = BrenvikUnsignedResult(property);
    plhs[2] = BrenvikUnsignedResult(flag);
}
