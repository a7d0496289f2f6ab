// Gives the number of the attributes of a class and, given a capacity, their identifiers:
//   [status, count, ids] = BvGetAllAttributes(class, capacity)
//   [status, count] = BvGetAllAttributes(class)
// The class is a name or an identifier. Library: BvGetAllAttributes, Bv_GetAllAttributes.
#include "BrenvikObjectFrame.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikClassListCommand(nlhs, plhs, nrhs, prhs, BvGetAllAttributes, Bv_GetAllAttributes,
                            {"BvGetAllAttributes (%s) returned %d and a pointer %d (0x0%x)!\n%s\n",
                             "BvGetAllAttributes (0x%x) returned %d and a pointer %d (0x0%x)!\n%s\n"});
}
