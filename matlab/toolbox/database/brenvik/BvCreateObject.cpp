// Creates an object of a class, or a numbered batch of them, and gives the new identifier:
//   [status, object] = BvCreateObject(class)
//   [status, object] = BvCreateObject(number, class)
// The class is a name or an identifier. Library: BvCreateObject, Bv_CreateObject,
// BvCreateNumObjects, Bv_CreateNumObjects.
#include "BrenvikFrame.h"

// Turns one or two arguments into one of four library calls, chosen by whether a number was given
// and whether the class came as a name or an identifier. The arguments are checked and read before
// the call, and each branch reports its own status through BrenvikDiagnose. Status and identifier
// are then both handed back, whatever the status was.
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1 || nrhs == 2, "One ore two input arguments expected.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const bool numbered = nrhs == 2;
    uint32_t number = 0;
    if (numbered) number = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    // The class is the last argument in both forms: prhs[0] alone, prhs[1] after a number.
    const BrenvikNameOrId cls = BrenvikReadNameOrId(
        prhs[nrhs - 1],
        numbered ? "Second argument must be a number or a string."
                 : "First argument must be a number or a string.",
        "ClassName");

    // Starts at 0 so that a call which sets no identifier still gives a defined result.
    uint32_t object = 0;
    BvStatus status;
    if (!numbered && cls.isName()) {
        status = BvCreateObject(&object, cls.name);
        BrenvikDiagnose(status, "BvCreateObject (%s) returned a pointer %d (0x0%x)!\n%s\n",
                        cls.name, static_cast<int32_t>(object));
    } else if (!numbered) {
        status = Bv_CreateObject(&object, cls.id);
        BrenvikDiagnose(status, "Bv_CreateObject (%d) returned a pointer %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(cls.id), static_cast<int32_t>(object));
    } else if (cls.isName()) {
        status = BvCreateNumObjects(number, &object, cls.name);
        BrenvikDiagnose(status,
                        "BvCreateNumObjects (%d, %s) returned a pointer %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(number), cls.name, static_cast<int32_t>(object));
    } else {
        status = Bv_CreateNumObjects(number, &object, cls.id);
        BrenvikDiagnose(status,
                        "Bv_CreateNumObjects (%d, %d) returned a pointer %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(number), static_cast<int32_t>(cls.id),
                        static_cast<int32_t>(object));
    }

    BrenvikStatusResult(plhs, status);
    // No test of nlhs is needed, since exactly two outputs were required above.
    plhs[1] = BrenvikUnsignedResult(object);
}
