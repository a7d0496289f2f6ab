// Gives the number of the relationships of a class and, given a capacity, their identifiers:
//   [status, count, ids] = BvGetAllRelationships(class, capacity)
//   [status, count] = BvGetAllRelationships(class)
// The class is a name or an identifier. Library: BvGetAllRelationships, Bv_GetAllRelationships.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikClassListCommand(nlhs, plhs, nrhs, prhs, BvGetAllRelationships, Bv_GetAllRelationships,
                            {"BvGetAllRelationships (%s) returned %d and a pointer %d (0x0%x)!\n%s\n",
                             "BvGetAllRelationships (0x%x) returned %d and a pointer %d (0x0%x)!\n%s\n"});
}
