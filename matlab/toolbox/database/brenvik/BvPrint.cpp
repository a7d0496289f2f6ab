// Appends the library's description of an object to a text file ("tmp123" in the working
// folder when no name is given):
//   status = BvPrint(object [, fileName])
// The file name is read first; the file is opened only once both arguments are accepted and is
// closed after the status is made, whatever it is. Library: BvPrint.
#include "BrenvikObjectFrame.h"

#include <cstdio>

namespace {
const char *const kDefaultPrintFile = "tmp123";
}

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1 || nrhs == 2, "One ore two input arguments expected.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const char *fileName = kDefaultPrintFile;
    if (nrhs == 2)
        fileName = BrenvikReadText(prhs[1], "Second argument must be a string.", "FileName");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number");

    FILE *file = std::fopen(fileName, "a");
    BrenvikRequire(file != nullptr, "The print file cannot be opened for appending.");

    BvStatus status = BvPrint(object, file);
    BrenvikDiagnose(status, "BvPrint (%d, %d) returned (0x0%x)!\n%s\n",
                    static_cast<int32_t>(object), BrenvikAddressWord(file));

    BrenvikStatusResult(plhs, status);
    std::fclose(file);
}
