// Sets one option of a connection; the option and its value by number or by name:
//   status = BvSetConnectionOption(handle, option, value)
// Library: BvSetConnectionOption.
#include "BrenvikFrame.h"
#include "BrenvikOption.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 3, "Three input arguments required.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    int32_t handle = BrenvikReadSigned(prhs[0], "First argument must be numberic.");

    BrenvikNameOrNumber optionArg =
        BrenvikReadNameOrNumber(prhs[1], "Second argument must be number or string.", "OptionName");
    int32_t option = optionArg.isName() ? BrenvikString2ConnectionOption(optionArg.name)
                                        : BrenvikSignedForm(optionArg.number);

    BrenvikNameOrNumber valueArg =
        BrenvikReadNameOrNumber(prhs[2], "Third argument must be number or string.", "ValueName");
    int32_t value = BrenvikSignedForm(valueArg.number);
    if (valueArg.isName()) {
        // A value name for an option without a value table has no number of its own.
        BrenvikOptionValueRoutine readValue = BrenvikOptionValueReader(option);
        value = readValue ? readValue(valueArg.name) : -1;
    }

    BvStatus status = BvSetConnectionOption(handle, option, value);
    BrenvikDiagnose(status, "BvSetConnectionOption (%d,%d,%d) (0x0%x)!\n%s\n", handle, option,
                    value);

    BrenvikStatusResult(plhs, status);
}
