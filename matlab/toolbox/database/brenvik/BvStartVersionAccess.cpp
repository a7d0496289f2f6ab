// Starts version access on the current connection, to a named version or (without a text) to
// the library's default:
//   status = BvStartVersionAccess([version])
// Library: BvStartVersionAccess. An argument that is not text counts as no name.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs <= 1, "One or no input required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const char *version = nullptr;
    if (nrhs == 1 && BrenvikIsTextArg(prhs[0])) version = BrenvikCopyText(prhs[0], "VersionName");

    BvStatus status = BvStartVersionAccess(version);
    BrenvikDiagnose(status, "BvStartVersionAccess (%s) returned (0x0%x)!\n%s\n",
                    version ? version : "NULL");

    BrenvikStatusResult(plhs, status);
}
