// Renames a selection given by number or name:
//   status = BvSetSelectionName(selection, newName)
// Library: BvSetSelectionName (name), Bv_SetSelectionName (number).
// Built with BRENVIK_SQL_FORM as BvSQLSetSelectionName (numbering 2): BvSQLSetSelectionName,
// BvSQL_SetSelectionName.
#include "BrenvikStreamFrame.h"

namespace {
// Adjacent literals join at compile time, so the build's prefix becomes part of the format. The
// caller supplies the first two values; BrenvikDiagnose appends the status and BvError's text for
// the last two.
const char kByName[] = BRENVIK_NAME_TEXT "SetSelectionName (%s, %s) returned (0x0%x)!\n%s\n";
const char kByNumber[] = BRENVIK_NUMBER_TEXT "SetSelectionName (%d, %s) returned (0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input arguments are required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned.");
    const BrenvikSelection selection =
        BrenvikReadSelection(prhs[0], "The first input argument must be a number or a string.");
    // Read before the library call, so an argument of the wrong kind ends the command with nothing
    // renamed.
    const char *newName =
        BrenvikReadText(prhs[1], "The second input argument must be a a string.", "The new name");

    BvStatus status;
    // Each branch needs its own format: the first value is text for %s here, a number for %d
    // below.
    if (selection.isName()) {
        status = BRENVIK_NAME_FORM(SetSelectionName)(selection.name, newName);
        BrenvikDiagnose(status, kByName, selection.name, newName);
    } else {
        status = BRENVIK_NUMBER_FORM(SetSelectionName)(selection.number, newName);
        BrenvikDiagnose(status, kByNumber, selection.number, newName);
    }

    BrenvikStatusResult(plhs, status);
}
