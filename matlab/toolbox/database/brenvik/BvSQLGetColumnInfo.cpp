// Describes one column of a statement's current result row: its type name, its name and the
// length of the name, into a name buffer of exactly the size given:
//   [status, typeName, columnName, length] = BvSQLGetColumnInfo(statement, column, bufferSize)
// A buffer size of 0 hands the library neither a buffer nor a length; the name is then "NULL".
// Library: BvSQLGetColumnInfo.
#include "BrenvikFrame.h"
#include "BrenvikTypes.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    BrenvikRequire(nrhs == 3, "Three input arguments expected.");
    BrenvikRequire(nlhs <= 4, "The status and 4 other results are returned.");
    int32_t statement = BrenvikReadSigned(prhs[0], "First argument must be a number.");
    uint32_t column = BrenvikReadUnsigned(prhs[1], "Second argument must be a number.");
    BrenvikCountPlace length =
        BrenvikReadCountPlace(prhs[2], "Third argument must be a number >= 0.");

    std::size_t bufferSize = length.given ? length.value : 0;
    char *name = bufferSize ? static_cast<char *>(mxCalloc(bufferSize, 1)) : nullptr;

    int32_t type = 0;
    BvStatus status = BvSQLGetColumnInfo(statement, column, &type, name, length.place());
    // The name is read within its buffer, whatever the library left there.
    if (name) name[bufferSize - 1] = '\0';
    const char *columnName = name ? name : "NULL";
    BrenvikDiagnose(status, "BvSQLGetColumnInfo (%d,%d,%d,%s,%d) (0x0%x)!\n%s\n", statement,
                    static_cast<int32_t>(column), type, columnName,
                    static_cast<int32_t>(length.value));

    BrenvikStatusResult(plhs, status);
    if (nlhs > 1) plhs[1] = BrenvikTextResult(BrenvikType2String(type));
    if (nlhs > 2) plhs[2] = BrenvikTextResult(columnName);
    if (nlhs > 3) plhs[3] = BrenvikUnsignedResult(length.value);
}
