// The selection argument and the opener forms shared by several stream commands.
#include "BrenvikStreamFrame.h"

// Uses the signed conversion, so -1 stays -1; BrenvikReadNameOrId would turn it into 4294967295.
// Numbers beyond the int32_t range are clamped.
BrenvikSelection BrenvikReadSelection(const mxArray *array, const char *message) {
    const BrenvikNameOrNumber selection = BrenvikReadNameOrNumber(array, message, "SelectionName");
    if (selection.isName()) return {selection.name, 0};
    return {nullptr, BrenvikSignedForm(selection.number)};
}

// Writes plhs[1] without looking at nlhs, so a caller must first have required two outputs, as
// both commands below do.
void BrenvikStreamResults(mxArray *plhs[], BvStatus status, int32_t stream) {
    BrenvikStatusResult(plhs, status);
    plhs[1] = BrenvikSignedResult(stream);
}

void BrenvikNumberStreamCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                                BvStatus (*open)(int32_t *stream, int32_t number),
                                const char *diagnostic) {
    BrenvikRequire(nrhs == 1, "Only one input argument is required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const int32_t number = BrenvikReadSigned(prhs[0], "The first input argument must be a number.");

    // Goes back to the caller whatever the status is, so it starts at a defined value in case the
    // opener leaves it alone.
    int32_t stream = 0;
    BvStatus status = open(&stream, number);
    BrenvikDiagnose(status, diagnostic, number);

    BrenvikStreamResults(plhs, status, stream);
}

// Opens a stream from an object and a relationship given by name or number. The form pairs each
// opener with its own diagnostic text, and the kind of the second argument picks the pair; a
// numeral passed as text, such as '12', goes to the by-name opener.
void BrenvikLinkStreamCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                              const BrenvikLinkStreamForm &form) {
    BrenvikRequire(nrhs == 2, "Two input arguments are required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    const BrenvikNameOrId relationship = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "RelationshipName");

    int32_t stream = 0;
    BvStatus status;
    if (relationship.isName()) {
        status = form.byName(&stream, object, relationship.name);
        BrenvikDiagnose(status, form.nameDiagnostic, static_cast<int32_t>(object),
                        relationship.name);
    } else {
        status = form.byNumber(&stream, object, relationship.id);
        // The diagnostic takes identifiers as signed words, so 4294967295 is passed as -1; the
        // opener itself got the unsigned value.
        BrenvikDiagnose(status, form.numberDiagnostic, static_cast<int32_t>(object),
                        static_cast<int32_t>(relationship.id));
    }

    BrenvikStreamResults(plhs, status, stream);
}
