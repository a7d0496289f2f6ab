// SQL statements: the table of statement handles, their results and the storage they hand out.
//
// Handles are 1, 2, 3, ... in allocation order and never reused while the library is loaded; a
// handle that names no live statement gives BRENVIK_INVALID_REQUEST. A statement belongs to the
// connection that was current when it was allocated, runs against that connection, and is freed
// when the connection is disconnected or freed (a connection release hook): a later connect, to the
// same database or another, never brings it back.
//
// States of a statement: Fresh (never executed) -> Executed, before its first row -> on row k
// -> after its last row. Each execution starts again before the first row; a failed execution
// leaves the statement Executed with no result (no columns, no rows) and its located error.
// Results are made whole when the statement runs (rows copied out of the transaction), so
// stepping and reading need no transaction and see no later change.
//
// Storage handed out: the list storage of BvSQLMGetRowListElements is one buffer per column of
// the current row, reused by the next call for that column and released at the next row, the
// next execution and the statement's free. So a loop over rows does not grow the process.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sql_executor.h"
#include "status.h"
#include "values.h"

namespace bv::sql {

struct ListCursor {
    std::vector<uint8_t> storage;
    uint32_t position = 0;  // the element after the last one handed out
};

struct SqlStatement {
    int32_t handle = 0;
    int32_t connection = 0;
    bool executed = false;
    ExecResult result;
    size_t row = 0;           // 0 before the first row; k on row k (1-based); size + 1 after
    SqlError lastError;       // of the last execution; located false when it succeeded
    std::map<uint32_t, ListCursor> lists;  // by column, for the current row

    bool onRow() const { return executed && row >= 1 && row <= result.rows.size(); }
};

// A new statement on the current connection (BRENVIK_NOCURRENTCONNECTION).
Outcome allocStatement(int32_t &handle);
Outcome freeStatement(int32_t handle);
Outcome findStatement(int32_t handle, SqlStatement *&out);
// Frees every statement of a connection (its release hook: disconnect and free).
void freeStatementsOf(int32_t connection);
// Number of live statements (tests).
size_t liveStatements();

// The pointers that the C entries check before the handle are not checked again here: text and
// list are not null, and a name place comes with its length.

// Runs text on the statement's connection; on failure the Outcome's text carries the location.
Outcome execDirect(SqlStatement &s, const char *text);
// BRENVIK_ENDOFSTREAM after the last row; BRENVIK_INVALSTATUS when never executed.
Outcome nextRow(SqlStatement &s);
Outcome columnInfo(const SqlStatement &s, uint32_t column, int32_t *type, char *name, uint32_t *length);
Outcome rowValue(SqlStatement &s, uint32_t column, int32_t *type, void *value, uint32_t *size);
Outcome rowListElements(SqlStatement &s, uint32_t column, int32_t type, void **list, uint32_t *count,
                        int32_t start);

// The text of an SQL error for BvError: "<message> at line L, position P" when located.
std::string errorText(const SqlError &error);

// The size of a type's fixed C form (encodeInto in values.h), 0 for texts and lists.
uint32_t fixedSize(int32_t type);

}  // namespace bv::sql
