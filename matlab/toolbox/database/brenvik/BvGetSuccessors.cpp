// Gives the number of an object's successors over a relationship and, on request, their
// identifiers (call with the list request 0 for the number, then with that number):
//   [status, count, ids] = BvGetSuccessors(expected, wantList, object, relationship)
// Library: BvGetSuccessors, Bv_GetSuccessors.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikLinkListCommand(nlhs, plhs, nrhs, prhs, BvGetSuccessors, Bv_GetSuccessors,
                           {"BvGetSuccessors (%d,%d,%d,%s) (0x0%x)!\n%s\n",
                            "Bv_GetSuccessors (%d,%d,%d,%d) (0x0%x)!\n%s\n"},
                           "BvGetSuccessors expected %d != actual %d\n");
}
