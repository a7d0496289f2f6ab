// Runs one SQL query on the current connection and hands back its result record as a structure;
// an SQL error with a location also prints where in the query it lies, whatever the status:
//   [status, result] = BvSQLExec(query)
// Library: BvSQLExec (numbering 2).
#include <cstring>

#include "BrenvikFrame.h"

namespace {

// The message as text, read only within its field even when the library left no NUL there.
mxArray *MessageResult(const BvSQLExecResult &record) {
    char message[sizeof record.message + 1] = {};
    std::memcpy(message, record.message, sizeof record.message);
    return BrenvikTextResult(message);
}

mxArray *RecordResult(const BvSQLExecResult &record) {
    const char *fields[] = {"resultType",    "selection", "numberObjects", "message",
                            "errorPosition", "errorLine", "errorCode"};
    mxArray *result = mxCreateStructMatrix(1, 1, 7, fields);
    mxSetFieldByNumber(result, 0, 0, BrenvikSignedResult(record.resultType));
    mxSetFieldByNumber(result, 0, 1, BrenvikSignedResult(record.selection));
    mxSetFieldByNumber(result, 0, 2, BrenvikUnsignedResult(record.numberObjects));
    mxSetFieldByNumber(result, 0, 3, MessageResult(record));
    mxSetFieldByNumber(result, 0, 4, BrenvikSignedResult(record.errorPosition));
    mxSetFieldByNumber(result, 0, 5, BrenvikSignedResult(record.errorLine));
    mxSetFieldByNumber(result, 0, 6, BrenvikSignedResult(record.errorCode));
    return result;
}

// The rest of the query from the error position when line 1 holds it and the position lies
// within the query buffer; the line and position as numbers otherwise.
void PrintErrorLocation(const BvSQLExecResult &record, const char *query, std::size_t querySize) {
    if (record.resultType != BV_SQL_ERROR_RESULT) return;
    uint32_t position = static_cast<uint32_t>(record.errorPosition);
    if (record.errorLine == 1 && position > 0 && position < querySize)
        mexPrintf("SQL error 0x0%x at location (... %s)\n",
                  static_cast<unsigned>(record.errorCode), query + position - 1);
    else
        mexPrintf("SQL error 0x0%x at location %d,%d!\n", static_cast<unsigned>(record.errorCode),
                  record.errorLine, record.errorPosition);
}

}  // namespace

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 1, "One input argument is required.");
    BrenvikRequire(nlhs == 2, "Two output arguments required");
    const char *query = BrenvikReadText(prhs[0], "The input argument must be string.", "query");
    std::size_t querySize = mxGetM(prhs[0]) * mxGetN(prhs[0]) + 1;

    BvSQLExecResult record = {};
    BvStatus status = BvSQLExec(query, &record);
    BrenvikDiagnose(status, "BvSQLExec (%s) returned (0x0%x)!\n%s\n", query);
    PrintErrorLocation(record, query, querySize);

    BrenvikStatusResult(plhs, status);
    plhs[1] = RecordResult(record);
}
