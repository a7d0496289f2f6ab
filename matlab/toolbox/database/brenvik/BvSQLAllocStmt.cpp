// Allocates an SQL statement on the current connection and hands back its handle:
//   [status, statement] = BvSQLAllocStmt()
// Library: BvSQLAllocStmt.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikAllocateCommand(nlhs, plhs, nrhs, BvSQLAllocStmt,
                           "BvSQLAllocStmt returned a pointer %d (0x0%x)!\n%s\n");
}
