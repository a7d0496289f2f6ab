// Allocates an SQL statement on the current connection and hands back its handle:
//   [status, statement] = BvSQLAllocStmt()
// Library: BvSQLAllocStmt.
#include "BrenvikFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikRequire(nrhs == 0, "No input arguments required.");
    BrenvikRequire(nlhs <= 2, "a string and a number are returned");

    int32_t statement = 0;
    BvStatus status = BvSQLAllocStmt(&statement);
    BrenvikDiagnose(status, "BvSQLAllocStmt returned a pointer %d (0x0%x)!\n%s\n", statement);

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(statement);
}
