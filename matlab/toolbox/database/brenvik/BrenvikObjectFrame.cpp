// Identifier lists and the shared forms of the successor, class-list and name-lookup commands.
//
// A row is made only from identifiers that the library delivered: after a success, or (class
// lists) when the library reported more identifiers than the room it had, which it fills first.
// Room that the library left untouched stays zero.
#include "BrenvikObjectFrame.h"

#include <cstdio>
#include <limits>

// Keeps the low 32 bits of the address, which serve only as a value to show in the diagnostics; on
// a 64-bit host they don't give the pointer back.
int32_t BrenvikAddressWord(const void *place) {
    return static_cast<int32_t>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(place)));
}

// Zero-filled room from mxCalloc, which MATLAB reclaims when the command ends. Only a null for a
// positive count is an error, so a count of 0 may return null. mexErrMsgTxt does not return, so a
// caller with a positive count gets a usable pointer.
uint32_t *BrenvikIdentifierRoom(uint32_t count) {
    uint64_t bytes = 0;
    void *room = nullptr;
    if (BrenvikRoomBytes(count, sizeof(uint32_t), std::numeric_limits<std::size_t>::max(), bytes))
        room = mxCalloc(static_cast<std::size_t>(bytes), 1);
    if (room == nullptr && count > 0) {
        char message[64];
        std::snprintf(message, sizeof message, "Not enough memory for %u identifiers.", count);
        mexErrMsgTxt(message);
    }
    return static_cast<uint32_t *>(room);
}

// The form of the fourth argument chooses between byName and byNumber. count goes in as the
// expected number and comes back as the library's, so it must be compared with expected before the
// list is turned into a row.
void BrenvikLinkListCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                            BrenvikNamedListOp byName, BrenvikNumberedListOp byNumber,
                            const BrenvikListForm &form, const char *mismatch) {
    BrenvikRequire(nrhs == 4, "Four input arguments expected.");
    BrenvikRequire(nlhs <= 3, "The status and 1 or 2 other results are returned.");
    const uint32_t expected = BrenvikReadUnsigned(prhs[0], "First argument must be a number.");
    const bool wantList = BrenvikReadFlag(prhs[1], "Second argument must be a number (0 or !0).");
    // With the flag off or an expected count of 0 the list stays null, and the command ends after
    // the status and the count.
    uint32_t *list = (wantList && expected > 0) ? BrenvikIdentifierRoom(expected) : nullptr;
    const uint32_t object = BrenvikReadUnsigned(prhs[2], "Third argument must be a number.");
    const BrenvikNameOrId relationship = BrenvikReadNameOrId(
        prhs[3], "Fourth argument must be a number or a string.", "RelationshipName");

    uint32_t count = expected;
    BvStatus status;
    if (relationship.isName()) {
        status = byName(&count, list, object, relationship.name);
        BrenvikDiagnose(status, form.nameDiagnostic, static_cast<int32_t>(count),
                        BrenvikAddressWord(list), static_cast<int32_t>(object), relationship.name);
    } else {
        status = byNumber(&count, list, object, relationship.id);
        BrenvikDiagnose(status, form.numberDiagnostic, static_cast<int32_t>(count),
                        BrenvikAddressWord(list), static_cast<int32_t>(object),
                        static_cast<int32_t>(relationship.id));
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs >= 2) plhs[1] = BrenvikUnsignedResult(count);
    if (list == nullptr) return;
    // The row needs an exact match: with 5 expected and 7 reported, only the mismatch line is
    // printed and plhs[2] stays unset, as list has just 5 entries.
    if (count != expected)
        mexPrintf(mismatch, static_cast<int32_t>(expected), static_cast<int32_t>(count));
    else if ((status & 1) && nlhs >= 3)
        plhs[2] = BrenvikUnsignedRow(list, count, count);
}

// The room is optional here, unlike in BrenvikLinkListCommand: without a second argument the
// capacity is 0 and the list null. A count above the capacity still yields a row.
void BrenvikClassListCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                             BrenvikNamedClassListOp byName, BrenvikNumberedClassListOp byNumber,
                             const BrenvikListForm &form) {
    BrenvikRequire(nrhs >= 1 && nrhs <= 2, "One or two input arguments are required.");
    BrenvikRequire(nlhs <= 3, "The status and one or two output arguments are returned");
    const BrenvikNameOrId cls = BrenvikReadNameOrId(
        prhs[0], "The input argument must be string or a number.", "Name");
    uint32_t capacity = 0;
    uint32_t *list = nullptr;
    if (nrhs == 2) {
        const BrenvikCountPlace room =
            BrenvikReadCountPlace(prhs[1], "Second argument must be a number > 0.");
        capacity = room.value;
        if (room.given) list = BrenvikIdentifierRoom(capacity);
    }

    uint32_t count = capacity;
    BvStatus status;
    if (cls.isName()) {
        status = byName(&count, list, cls.name);
        BrenvikDiagnose(status, form.nameDiagnostic, cls.name, static_cast<int32_t>(count),
                        BrenvikAddressWord(list));
    } else {
        status = byNumber(&count, list, cls.id);
        BrenvikDiagnose(status, form.numberDiagnostic, cls.id, static_cast<int32_t>(count),
                        BrenvikAddressWord(list));
    }

    BrenvikStatusResult(plhs, status);
    if (nlhs >= 2) plhs[1] = BrenvikUnsignedResult(count);
    if (nlhs < 3 || nrhs < 2) return;
    // With a capacity of 10 and 25 reported, 10 is passed as the filled part even under a failing
    // status, because list has no more entries. A failure with a count within the capacity passes
    // 0, so that untouched zeros are not taken for identifiers.
    const bool delivered = list != nullptr && ((status & 1) || count > capacity);
    plhs[2] = BrenvikUnsignedRow(list, delivered ? capacity : 0, count);
}

void BrenvikNameLookupCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                              BvStatus (*lookup)(uint32_t *id, const char *name),
                              const char *diagnostic) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const char *name = BrenvikReadText(prhs[0], "The input argument must be string.", "Name");

    // Remains the second result when the lookup fails without writing an id.
    uint32_t id = 0;
    BvStatus status = lookup(&id, name);
    BrenvikDiagnose(status, diagnostic, name, static_cast<int32_t>(id));

    BrenvikStatusResult(plhs, status);
    plhs[1] = BrenvikUnsignedResult(id);
}
