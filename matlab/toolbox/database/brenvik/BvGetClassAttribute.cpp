// Gives the identifier of a class's attribute (own or inherited) by its name:
//   [status, attribute] = BvGetClassAttribute(class, attributeName)
// The class is a name or an identifier. Library: BvGetClassAttribute, Bv_GetClassAttribute.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments expected.");
    BrenvikRequire(nlhs <= 2, "The status and a number are returned");
    const BrenvikNameOrId cls = BrenvikReadNameOrId(
        prhs[0], "First argument must be a number or a string.", "ClassName");
    const char *attributeName =
        BrenvikReadText(prhs[1], "Second argument must be a string.", "AttributeName");

    uint32_t attribute = 0;
    BvStatus status;
    if (cls.isName()) {
        status = BvGetClassAttribute(&attribute, cls.name, attributeName);
        BrenvikDiagnose(status, "BvGetClassAttribute (%s, %s) returned a pointer %d (0x0%x)!\n%s\n",
                        cls.name, attributeName, static_cast<int32_t>(attribute));
    } else {
        status = Bv_GetClassAttribute(&attribute, cls.id, attributeName);
        BrenvikDiagnose(status,
                        "Bv_GetClassAttribute (%d, %s) returned a pointer %d (0x0%x)!\n%s\n",
                        static_cast<int32_t>(cls.id), attributeName,
                        static_cast<int32_t>(attribute));
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikUnsignedResult(attribute);
}
