// The frame of the object, successor and schema commands: identifier lists and the command forms
// that several of them share whole.
#pragma once

#include <cstdint>

#include "BrenvikFrame.h"

// The 32 bits of an address, for the %d place of a diagnostic line; 0 for null.
int32_t BrenvikAddressWord(const void *place);

// Zeroed room for count identifiers from mxCalloc, of the size BrenvikRoomBytes gives; room that
// cannot be had ends the command with "Not enough memory for <count> identifiers.".
uint32_t *BrenvikIdentifierRoom(uint32_t count);

// Operations of the identifier-list calls, by name and by identifier.
using BrenvikNamedListOp = BvStatus (*)(uint32_t *count, uint32_t *list, uint32_t object,
                                        const char *name);
using BrenvikNumberedListOp = BvStatus (*)(uint32_t *count, uint32_t *list, uint32_t object,
                                           uint32_t id);
using BrenvikNamedClassListOp = BvStatus (*)(uint32_t *count, uint32_t *list, const char *name);
using BrenvikNumberedClassListOp = BvStatus (*)(uint32_t *count, uint32_t *list, uint32_t id);

struct BrenvikListForm {
    const char *nameDiagnostic;    // diagnostic format of the name form
    const char *numberDiagnostic;  // diagnostic format of the identifier form
};

// BvGetSuccessors and BvGetPredecessors:
//   [status, count, ids] = Command(expected, wantList, object, relationship)
// mismatch: the line printed when a list was handed in and the library's count differs.
void BrenvikLinkListCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                            BrenvikNamedListOp byName, BrenvikNumberedListOp byNumber,
                            const BrenvikListForm &form, const char *mismatch);

// BvGetAllAttributes, BvGetAllRelationships and BvGetAllInverseRelationships:
//   [status, count, ids] = Command(class, capacity)  or  [status, count] = Command(class)
void BrenvikClassListCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                             BrenvikNamedClassListOp byName, BrenvikNumberedClassListOp byNumber,
                             const BrenvikListForm &form);

// BvGetAttribute, BvGetRelationship and BvGetIndex: [status, id] = Command(name)
void BrenvikNameLookupCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                              BvStatus (*lookup)(uint32_t *id, const char *name),
                              const char *diagnostic);
