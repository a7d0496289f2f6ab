// Tells whether an object is an instance of a class (or of one of its subclasses):
//   [status, isInstance] = BvIsInstanceOf(object, class)
// The class is a name or an identifier. Library: BvIsInstanceOf, Bv_IsInstanceOf.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments expected.");
    BrenvikRequire(nlhs <= 2, "The status and a boolean are returned");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    const BrenvikNameOrId cls =
        BrenvikReadNameOrId(prhs[1], "Second argument must be a string.", "ClassName");

    uint32_t isInstance = 0;
    BvStatus status;
    if (cls.isName()) {
        status = BvIsInstanceOf(&isInstance, object, cls.name);
        BrenvikDiagnose(status, "BvIsInstanceOf (%d, %s) returned a pointer %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(object), cls.name, static_cast<int32_t>(isInstance));
    } else {
        status = Bv_IsInstanceOf(&isInstance, object, cls.id);
        BrenvikDiagnose(status, "Bv_IsInstanceOf (%d, %d) returned %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(object), static_cast<int32_t>(cls.id),
                        static_cast<int32_t>(isInstance));
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikUnsignedResult(isInstance);
}
