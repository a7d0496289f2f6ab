// Opens a stream over the instances of a class given by name or number; the second number tells
// the library whether subclasses count:
//   [status, stream] = BvOpenInstancesStream(class, number)
// Library: BvOpenInstancesStream (name), Bv_OpenInstancesStream (number).
#include "BrenvikStreamFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments are required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const BrenvikNameOrNumber cls = BrenvikReadNameOrNumber(
        prhs[0], "The first input argument must be a number or a string.", "ClassName");
    const uint32_t number =
        BrenvikReadUnsigned(prhs[1], "The second input argument must be a number.");

    int32_t stream = 0;
    BvStatus status;
    if (cls.isName()) {
        status = BvOpenInstancesStream(&stream, cls.name, number);
        BrenvikDiagnose(status, "BvOpenInstancesStream (%s, %d) returned (0x0%x)!\n%s\n", cls.name,
                        static_cast<int32_t>(number));
    } else {
        const int32_t classId = BrenvikSignedForm(cls.number);
        status = Bv_OpenInstancesStream(&stream, classId, number);
        BrenvikDiagnose(status, "Bv_OpenInstancesStream (%d, %d) returned (0x0%x)!\n%s\n", classId,
                        static_cast<int32_t>(number));
    }

    BrenvikStreamResults(plhs, status, stream);
}
