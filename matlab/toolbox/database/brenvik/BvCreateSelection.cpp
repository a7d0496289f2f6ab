// Creates a selection under a name on a class given by name or number:
//   [status, selection] = BvCreateSelection(name, class)
// Library: BvCreateSelection (class name), Bv_CreateSelection (class number).
// Built with BRENVIK_SQL_FORM as BvSQLCreateSelection: BvSQLCreateSelection, BvSQL_CreateSelection.
#include "BrenvikStreamFrame.h"

namespace {
const char kByName[] = BRENVIK_NAME_TEXT "CreateSelection (%s, %s) returned %d(0x0%x)!\n%s\n";
const char kByNumber[] = BRENVIK_NUMBER_TEXT "CreateSelection (%s, %d) returned %d(0x0%x)!\n%s\n";
}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 2, "Two input argument is required.");
    BrenvikRequire(nlhs <= 2, "Two output arguments required");
    const char *name =
        BrenvikReadText(prhs[0], "The first input argument must be a string.", "SelectionName");
    const BrenvikNameOrNumber cls = BrenvikReadNameOrNumber(
        prhs[1], "The second input argument must be a number or a string.", "ClassName");

    int32_t selection = 0;
    BvStatus status;
    if (cls.isName()) {
        status = BRENVIK_NAME_FORM(CreateSelection)(&selection, name, cls.name);
        BrenvikDiagnose(status, kByName, name, cls.name, selection);
    } else {
        const int32_t classId = BrenvikSignedForm(cls.number);
        status = BRENVIK_NUMBER_FORM(CreateSelection)(&selection, name, classId);
        BrenvikDiagnose(status, kByNumber, name, classId, selection);
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(selection);
}
