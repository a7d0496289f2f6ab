// Opens a stream over the objects of a selection given by number or name:
//   [status, stream] = BvOpenSelectionStream(selection)
// Library: BvOpenSelectionStream (name), Bv_OpenSelectionStream (number).
// Built with BRENVIK_SQL_FORM as BvSQLOpenSelectionStream (numbering 2) and BvSQLOpenStream
// (numbering 1), both calling BvSQLOpenSelectionStream and BvSQL_OpenSelectionStream.
#include "BrenvikStatus.h"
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
    BvStatus status = selection.isName()
                          ? BRENVIK_NAME_FORM(OpenSelectionStream)(&stream, selection.name)
                          : BRENVIK_NUMBER_FORM(OpenSelectionStream)(&stream, selection.number);
#ifdef BRENVIK_SQL_FORM
    // The library answers the SQL opener in numbering 2; BvSQLOpenStream names statuses in
    // numbering 1, so its code is carried over to that numbering before it is shown or named.
    status = BrenvikRenumber(status, 2, BRENVIK_NUMBERING);
#endif
    if (selection.isName())
        BrenvikDiagnose(status, kByName, selection.name);
    else
        BrenvikDiagnose(status, kByNumber, selection.number);

    BrenvikStreamResults(plhs, status, stream);
}
