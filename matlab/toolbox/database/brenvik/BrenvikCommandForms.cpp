/*
 * Runs library operations that share one of three call shapes: no argument, a handle delivered
 * through a pointer, or one signed number. Each form checks the argument counts before it calls
 * the operation, then passes the status to the diagnostic and makes the results last, so a refused
 * call never reaches the library.
 */
#include "BrenvikCommandForms.h"

void BrenvikNoArgumentCommand(int nlhs, mxArray *plhs[], int nrhs, BvStatus (*operation)(void),
                              const BrenvikFormTexts &texts) {
    BrenvikRequire(nrhs == 0, texts.argumentCount);
    BrenvikRequire(nlhs <= 1, texts.resultCount);

    BvStatus status = operation();
    BrenvikDiagnose(status, texts.diagnostic);

    BrenvikStatusResult(plhs, status);
}

void BrenvikAllocateCommand(int nlhs, mxArray *plhs[], int nrhs, BvStatus (*operation)(int32_t *),
                            const char *diagnostic) {
    BrenvikRequire(nrhs == 0, "No input arguments required.");
    BrenvikRequire(nlhs <= 2, "a string and a number are returned");

    int32_t handle = 0;
    BvStatus status = operation(&handle);
    BrenvikDiagnose(status, diagnostic, handle);

    BrenvikStatusResult(plhs, status);
    // The host gives plhs one usable slot even when nlhs is 0; the second exists only when it was
    // asked for.
    if (nlhs > 1) plhs[1] = BrenvikSignedResult(handle);
}

void BrenvikSignedArgumentCommand(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[],
                                  BvStatus (*operation)(int32_t), const BrenvikFormTexts &texts) {
    BrenvikRequire(nrhs == 1, texts.argumentCount);
    BrenvikRequire(nlhs <= 1, texts.resultCount);
    int32_t number = BrenvikReadSigned(prhs[0], texts.argumentKind);

    BvStatus status = operation(number);
    BrenvikDiagnose(status, texts.diagnostic, number);

    BrenvikStatusResult(plhs, status);
}
