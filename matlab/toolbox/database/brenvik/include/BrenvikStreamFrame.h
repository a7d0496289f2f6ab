// The frame of the stream and selection commands: the plain and SQL operation forms of the twin
// sources, the selection argument, and the command forms that several openers share whole.
#pragma once

#include <cstdint>

#include "BrenvikFrame.h"

// A twin source is built once plain and once with BRENVIK_SQL_FORM. These pick the library
// operation of its form (Bv / Bv_ or BvSQL / BvSQL_) and the matching text for the diagnostic
// formats, so that the twin's logic is written once.
#ifdef BRENVIK_SQL_FORM
#define BRENVIK_NAME_FORM(operation) BvSQL##operation
#define BRENVIK_NUMBER_FORM(operation) BvSQL_##operation
#define BRENVIK_NAME_TEXT "BvSQL"
#define BRENVIK_NUMBER_TEXT "BvSQL_"
#else
#define BRENVIK_NAME_FORM(operation) Bv##operation
#define BRENVIK_NUMBER_FORM(operation) Bv_##operation
#define BRENVIK_NAME_TEXT "Bv"
#define BRENVIK_NUMBER_TEXT "Bv_"
#endif

// An existing selection given by number (signed form) or by name ("SelectionName"); numbers are
// asked first. name is null for a number.
struct BrenvikSelection {
    const char *name;
    int32_t number;
    bool isName() const { return name != nullptr; }
};
BrenvikSelection BrenvikReadSelection(const mxArray *array, const char *message);

// The two results of every opener: the status name and the stream handle in the signed form.
void BrenvikStreamResults(mxArray *plhs[], BvStatus status, int32_t stream);

// BvOpenAttributesStream, BvOpenRelationshipsStream, BvOpenInverseRelationshipStream:
//   [status, stream] = Command(number)
void BrenvikNumberStreamCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                                BvStatus (*open)(int32_t *stream, int32_t number),
                                const char *diagnostic);

// BvOpenSuccessorsStream and BvOpenPredecessorsStream:
//   [status, stream] = Command(object, relationship)
struct BrenvikLinkStreamForm {
    BvStatus (*byName)(int32_t *stream, uint32_t object, const char *relationshipName);
    BvStatus (*byNumber)(int32_t *stream, uint32_t object, uint32_t relationshipId);
    const char *nameDiagnostic;    // "...(%d, %s) returned (0x0%x)!\n%s\n"
    const char *numberDiagnostic;  // "...(%d, %d) returned (0x0%x)!\n%s\n"
};
void BrenvikLinkStreamCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                              const BrenvikLinkStreamForm &form);
