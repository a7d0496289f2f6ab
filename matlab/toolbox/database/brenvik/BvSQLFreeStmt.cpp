// Frees an SQL statement with its result:
//   status = BvSQLFreeStmt(statement)
// Library: BvSQLFreeStmt.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvSQLFreeStmt,
        {
            "One input argument is required.",
            "Only the status is returned",
            "The argument must be a number.",
            "BvSQLFreeStmt (%d) (0x0%x)!\n%s\n",
        });
}
