// Allocates a connection and hands back its handle:
//   [status, handle] = BvAllocateConnection()
// Library: BvAllocateConnection.
#include "BrenvikCommandForms.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *[]) {
    BrenvikAllocateCommand(nlhs, plhs, nrhs, BvAllocateConnection,
                           "BvAllocateConnection returned a pointer %d (0x0%x)!\n%s\n");
}
