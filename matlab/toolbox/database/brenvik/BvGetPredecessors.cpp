// Gives the number of an object's predecessors over a relationship and, on request, their
// identifiers (call with the list request 0 for the number, then with that number):
//   [status, count, ids] = BvGetPredecessors(expected, wantList, object, relationship)
// Library: BvGetPredecessors, Bv_GetPredecessors.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikLinkListCommand(nlhs, plhs, nrhs, prhs, BvGetPredecessors, Bv_GetPredecessors,
                           {"BvGetPredecessors (%d,%d,%d,%s) (0x0%x)!\n%s\n",
                            "Bv_GetPredecessors (%d,%d,%d,%d) (0x0%x)!\n%s\n"},
                           "BvGetPredecessors expected %d != actual %d\n");
}
