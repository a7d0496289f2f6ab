// Command forms that several commands share whole: each such command is one call of its form
// with its own operation, texts and diagnostic format.
#pragma once

#include "BrenvikFrame.h"

struct BrenvikFormTexts {
    const char *argumentCount;  // error for a wrong argument count
    const char *resultCount;    // error for more than one result
    const char *argumentKind;   // error for an argument of the wrong kind (unused without one)
    const char *diagnostic;     // diagnostic format
};

// No argument, the status name out: status = Command()
void BrenvikNoArgumentCommand(int nlhs, mxArray *plhs[], int nrhs, BvStatus (*operation)(void),
                              const BrenvikFormTexts &texts);

// No argument, the status name and a new handle out: [status, handle] = Command(). The diagnostic
// format takes the handle variable as the call left it.
void BrenvikAllocateCommand(int nlhs, mxArray *plhs[], int nrhs, BvStatus (*operation)(int32_t *),
                            const char *diagnostic);

// One signed number in, the status name out: status = Command(number)
void BrenvikSignedArgumentCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                                  BvStatus (*operation)(int32_t), const BrenvikFormTexts &texts);

// BrenvikIsChar and BrenvikIsNumeric: one type code in, 1 or 0 out: flag = Command(type). It has
// a source of its own, so that the type helpers link no status table.
void BrenvikTypeClassCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                             int (*test)(int32_t));
