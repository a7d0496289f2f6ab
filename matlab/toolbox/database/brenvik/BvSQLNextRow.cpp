// Steps an executed SQL statement to its next result row; the end of the rows comes back as a
// status name like any other:
//   status = BvSQLNextRow(statement)
// Library: BvSQLNextRow (numbering 2).
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikSignedArgumentCommand(nlhs, plhs, nrhs, prhs, BvSQLNextRow,
        {
            "One input argument is required.",
            "Only the status is returned",
            "The input argument must be number.",
            "BvSQLNextRow (%d) (0x0%x)!\n%s\n",
        });
}
