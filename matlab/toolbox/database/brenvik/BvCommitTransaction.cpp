// Commits the current connection's transaction; with a prefix, also keeps the committed state
// as a version and hands back its name:
//   status = BvCommitTransaction()
//   [status, version] = BvCommitTransaction(prefix)
// Library: BvCommitTransaction.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(!(nrhs == 1 && nlhs != 2),
                   "When a input argument is given, two arguments are returned.");
    BrenvikRequire(!(nrhs == 0 && nlhs != 1),
                   "When no input argument is given, only the status is returned.");
    BrenvikRequire(nrhs <= 1, "One or no input argument is required.");
    const char *prefix = nullptr;
    if (nrhs == 1) prefix = BrenvikReadText(prhs[0], "First argument must be a string.", "Prefix");

    const char *version = nullptr;  // the library's text; never freed here
    BvStatus status = BvCommitTransaction(prefix, &version);
    BrenvikDiagnose(status, "BvCommitTransaction (%s,%s) (0x0%x)!\n%s\n",
                    BrenvikMarker(prefix, "prefix"), BrenvikMarker(version, "version"));

    BrenvikStatusResult(plhs, status);
    if (nrhs == 1) plhs[1] = BrenvikTextResult(version ? version : "");
}
