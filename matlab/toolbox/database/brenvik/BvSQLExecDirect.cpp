// Runs SQL text on a statement; its result rows then belong to the statement:
//   [status, statement] = BvSQLExecDirect(statement, query)
// Both argument kinds are tested before either is read. The second result is the handle given.
// Library: BvSQLExecDirect.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments are required.");
    BrenvikRequire(nlhs <= 2, "a string and a number are returned");
    BrenvikRequire(BrenvikIsNumberArg(prhs[0]), "First argument must be a number.");
    BrenvikRequire(BrenvikIsTextArg(prhs[1]), "The second argument must be string.");

    int32_t statement = BrenvikSignedForm(BrenvikScalar(prhs[0]));
    const char *query = BrenvikCopyText(prhs[1], "query");

    BvStatus status = BvSQLExecDirect(statement, query);
    BrenvikDiagnose(status, "BvSQLExecDirect (%s) returned (0x0%x)!\n%s\n", query);

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(statement);
}
