// Opens a stream over the instances of a class whose entry-point attribute equals a key. Class and
// attribute come as a pair: two numbers, two names, or a class name with the number 0 for no
// attribute name:
//   [status, stream] = BvOpenEntryPointStream(entryPoint, class, attribute, number)
// Library: BvOpenEntryPointStream (names), Bv_OpenEntryPointStream (numbers).
#include "BrenvikStreamFrame.h"

namespace {

const char kPairMessage[] =
    "The second and third input arguments must be both a number or both a string.";

// A number whose signed form is 0 (greater than -1 and less than 1; NaN is not) stands for no
// attribute name after a class name.
bool IsNoAttribute(const mxArray *array) {
    if (!BrenvikIsNumberArg(array)) return false;
    const double value = BrenvikScalar(array);
    return value > -1.0 && value < 1.0;
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 4, "Four input arguments are required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const char *entryPoint =
        BrenvikReadText(prhs[0], "The first input argument must be a string.", "EntryPoint");

    const bool byNumber = BrenvikIsNumberArg(prhs[1]) && BrenvikIsNumberArg(prhs[2]);
    int32_t classId = 0, attributeId = 0;
    const char *className = nullptr;
    const char *attributeName = nullptr;
    if (byNumber) {
        classId = BrenvikSignedForm(BrenvikScalar(prhs[1]));
        attributeId = BrenvikSignedForm(BrenvikScalar(prhs[2]));
    } else {
        const bool names = BrenvikIsTextArg(prhs[1]) && BrenvikIsTextArg(prhs[2]);
        BrenvikRequire(names || (BrenvikIsTextArg(prhs[1]) && IsNoAttribute(prhs[2])),
                       kPairMessage);
        className = BrenvikCopyText(prhs[1], "ClassName");
        if (names) attributeName = BrenvikCopyText(prhs[2], "AttributeName");
    }
    const uint32_t number =
        BrenvikReadUnsigned(prhs[3], "The fourth input argument must be a number.");

    int32_t stream = 0;
    BvStatus status;
    if (byNumber) {
        status = Bv_OpenEntryPointStream(&stream, entryPoint, classId, attributeId, number);
        BrenvikDiagnose(status,
                        "Bv_OpenEntryPointStream (%s, %d, %d, %d) returned %d (0x0%x)!\n%s\n",
                        entryPoint, classId, attributeId, static_cast<int32_t>(number), stream);
    } else {
        status = BvOpenEntryPointStream(&stream, entryPoint, className, attributeName, number);
        BrenvikDiagnose(status,
                        "BvOpenEntryPointStream (%s, %s, %s, %d) returned %d (0x0%x)!\n%s\n",
                        entryPoint, className, attributeName ? attributeName : "NULL",
                        static_cast<int32_t>(number), stream);
    }

    BrenvikStreamResults(plhs, status, stream);
}
