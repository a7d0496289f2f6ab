// Gives the number of the inverse relationships of a class (the relationships that lead to it)
// and, given a capacity, their identifiers:
//   [status, count, ids] = BvGetAllInverseRelationships(class, capacity)
//   [status, count] = BvGetAllInverseRelationships(class)
// The class is a name or an identifier. Library: BvGetAllInverseRelationships,
// Bv_GetAllInverseRelationships.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikClassListCommand(
        nlhs, plhs, nrhs, prhs, BvGetAllInverseRelationships, Bv_GetAllInverseRelationships,
        {"BvGetAllInverseRelationships (%s) returned %d and a pointer %d (0x0%x)!\n%s\n",
         "BvGetAllInverseRelationships (0x%x) returned %d and a pointer %d (0x0%x)!\n%s\n"});
}
