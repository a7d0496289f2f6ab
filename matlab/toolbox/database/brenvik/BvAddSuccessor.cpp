// Adds an object as a successor of another over a relationship, at a position:
//   status = BvAddSuccessor(object, relationship, successor, where [, reference])
// The relationship is a name or an identifier; where is "BV_FIRST", "BV_AFTER", "BV_APPEND" or
// its number. The reference is read only for BV_AFTER (2). Library: BvAddSuccessor,
// Bv_AddSuccessor.
#include "BrenvikFrame.h"
#include "BrenvikWhere.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 4 || nrhs == 5, "Four or five input arguments expected.");
    BrenvikRequire(nlhs <= 1, "Only the status is returned");
    const uint32_t object = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    const BrenvikNameOrId relationship = BrenvikReadNameOrId(
        prhs[1], "Second argument must be a number or a string.", "RelationshipName");
    const uint32_t successor = BrenvikReadUnsigned(prhs[2], "Third argument must be a number.");
    const BrenvikNameOrNumber position = BrenvikReadNameOrNumber(
        prhs[3], "Fourth argument must be a number or a string.", "WhereName");
    const int32_t where = position.isName() ? BrenvikString2Where(position.name)
                                            : BrenvikSignedForm(position.number);
    uint32_t reference = 0;
    if (where == 2 && nrhs == 5)
        reference = BrenvikReadUnsigned(prhs[4], "Fifth argument must be a number.");

    BvStatus status;
    if (relationship.isName()) {
        status = BvAddSuccessor(object, relationship.name, successor, where, reference);
        BrenvikDiagnose(status, "BvAddSuccessor (%d,%s,%d,%d,%d) (0x0%x)!\n%s\n",
                        static_cast<int32_t>(object), relationship.name,
                        static_cast<int32_t>(successor), where, static_cast<int32_t>(reference));
    } else {
        status = Bv_AddSuccessor(object, relationship.id, successor, where, reference);
        BrenvikDiagnose(status, "Bv_BvAddSuccessor (%d,%d,%d,%d,%d) (0x0%x)!\n%s\n",
                        static_cast<int32_t>(object), static_cast<int32_t>(relationship.id),
                        static_cast<int32_t>(successor), where, static_cast<int32_t>(reference));
    }

    BrenvikStatusResult(plhs, status);
}
