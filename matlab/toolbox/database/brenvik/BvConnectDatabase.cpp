// Connects a connection to a database on a host, with or without a user and password:
//   status = BvConnectDatabase(handle, host, database [, user, password])
// Library: BvConnectDatabase. The password is never printed: the diagnostic line shows a mask.
#include "BrenvikFrame.h"

namespace {
const char *const kPasswordMask = "********";
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 3 || nrhs == 5, "Three or five input arguments required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    BrenvikRequire(BrenvikIsNumberArg(prhs[0]), "First argument must be a number.");
    BrenvikRequire(BrenvikIsTextArg(prhs[1]), "Second argument must be string.");
    BrenvikRequire(BrenvikIsTextArg(prhs[2]), "Third argument must be string.");

    int32_t handle = BrenvikSignedForm(BrenvikScalar(prhs[0]));
    const char *host = BrenvikCopyText(prhs[1], "HostName");
    const char *database = BrenvikCopyText(prhs[2], "DatabaseName");
    const char *user = nullptr;
    const char *password = nullptr;
    if (nrhs == 5) {
        BrenvikRequire(BrenvikIsTextArg(prhs[3]), "Fourth argument must be string.");
        BrenvikRequire(BrenvikIsTextArg(prhs[4]), "Fifth argument must be string.");
        user = BrenvikCopyText(prhs[3], "UserName");
        password = BrenvikCopyText(prhs[4], "Password");
    }

    BvStatus status = BvConnectDatabase(handle, host, database, user, password);
    BrenvikDiagnose(status, "BvConnectDatabase (%d,%s,%s,%s,%s) (0x0%x)!\n%s\n", handle, host,
                    database, user ? user : "NULL", password ? kPasswordMask : "NULL");

    BrenvikStatusResult(plhs, status);
}
