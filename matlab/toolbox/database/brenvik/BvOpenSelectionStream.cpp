// Opens a stream over the objects of a selection given by number or name:
//   [status, stream] = BvOpenSelectionStream(selection)
// Library: BvOpenSelectionStream (name), Bv_OpenSelectionStream (number).
// Built with BRENVIK_SQL_FORM as BvSQLOpenSelectionStream (numbering 2) and BvSQLOpenStream
// (numbering 1), both calling BvSQLOpenSelectionStream and BvSQL_OpenSelectionStream.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "OpenSelectionStream (%s) returned (0x0%x)!\n%s\n";
const char kByNumber[] = BRENVIK_NUMBER_TEXT "OpenSelectionStream (%d) returned (0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const BrenvikSelection selection =
        BrenvikReadSelection(prhs[0], "The input argument must be a number or a string.");

    int32_t stream = 0;
    BvStatus status;
    if (selection.isName()) {
        status = BRENVIK_NAME_FORM(OpenSelectionStream)(&stream, selection.name);
        BrenvikDiagnose(status, kByName, selection.name);
    } else {
        status = BRENVIK_NUMBER_FORM(OpenSelectionStream)(&stream, selection.number);
        BrenvikDiagnose(status, kByNumber, selection.number);
    }

    BrenvikStreamResults(plhs, status, stream);
}
