/*
 * Runs SQL text under numbered handles and hands the results out piece by piece. The handles live
 * in one table in the process state, where findStatement turns a number into the SqlStatement that
 * the other calls work on. A caller allocates, executes with execDirect, steps with nextRow and
 * then reads cells with rowValue or rowListElements; columnInfo needs the execution but no row.
 * Both readers go through cellOf, which checks the column and the row before touching the result.
 * Execution and stepping both drop the list buffers, so list pointers must be used before either.
 */
#include "sql_statements.h"

#include <cstring>
#include <limits>

#include "connections.h"
#include "process_state.h"

namespace bv::sql {

namespace {

StatementTable &table() { return processState().statements; }

// The pointer leads into s.result, so it lasts until the next execution replaces that. After a
// failed execution there are no columns, so column 1 gives INVALFIELD, not INVALSTATUS.
const ResultColumn *columnOf(const SqlStatement &s, uint32_t column, Outcome &why) {
    if (!s.executed) {
        why = failure(Status::INVALSTATUS, "the statement has not been executed");
        return nullptr;
    }
    if (column < 1 || column > s.result.columns.size()) {
        why = failure(Status::INVALFIELD, "no column " + std::to_string(column) + " (the result has " +
                                               std::to_string(s.result.columns.size()) + " columns, from 1)");
        return nullptr;
    }
    return &s.result.columns[column - 1];
}

// The cell of the current row, or a failure.
const Value *cellOf(const SqlStatement &s, uint32_t column, Outcome &why) {
    if (!columnOf(s, column, why)) return nullptr;
    if (!s.onRow()) {
        why = failure(Status::INVALSTATUS, "the statement stands on no row");
        return nullptr;
    }
    // Both numbers count from 1 and are in range by now: row 1, column 2 reads rows[0][1].
    return &s.result.rows[s.row - 1][column - 1];
}

// A cell at the wanted type in out: the cell itself when it is null or of that type, else
// converted: numbers among numeric types, texts among text types, and any value to a text type
// as its printed form.
Outcome convertCell(const Value &v, int32_t wanted, Value &converted, const Value *&out) {
    // out may point at v or at converted, so both must outlive its use. A null passes through
    // whatever type is wanted, without a conversion that could fail.
    out = &v;
    if (v.isNull() || wanted == v.type()) return success();
    out = &converted;
    if (isTextType(wanted) && !isTextType(v.type())) {
        return Value::text(wanted, v.toText(), converted);
    }
    return convertValue(v, wanted, converted);
}

}  // namespace

uint32_t fixedSize(int32_t type) {
    switch (type) {
    case BV_BYTE:
    case BV_BOOLEAN: return 1;
    case BV_SHORT: return 2;
    case BV_OID:
    case BV_INTEGER:
    case BV_ENUM:
    case BV_FLOAT: return 4;
    case BV_LONG:
    case BV_INTERVAL:
    case BV_DOUBLE:
    case BV_NUMERIC: return 8;
    case BV_TIMESTAMP:
    case BV_DATE: return sizeof(BvTimestamp);
    default: return 0;
    }
}

std::string errorText(const SqlError &error) {
    if (!error.located) return error.message;
    return error.message + " at line " + std::to_string(error.at.line) + ", position " +
           std::to_string(error.at.position);
}

Outcome allocStatement(int32_t &handle) {
    // The hook goes in before the statement is stored, so that releasing the connection also frees
    // this statement.
    addConnectionReleaseHook(freeStatementsOf);
    Connection *c = nullptr;
    BV_TRY(currentConnection(c));
    StatementTable &t = table();
    // Stopping here keeps t.next++ from overflowing: the last handle given out is 2147483646.
    if (t.next == std::numeric_limits<int32_t>::max()) {
        return failure(Status::EXCEEDSLIMIT, "no statement handle is left");
    }
    SqlStatement s;
    s.handle = t.next++;
    // The connection's handle is kept, not its pointer: execDirect looks it up again and so
    // notices when the connection has gone.
    s.connection = c->handle;
    handle = s.handle;
    t.live.emplace(s.handle, std::move(s));
    return success();
}

// out points into the table and dangles once the statement is freed, by handle or with its
// connection.
Outcome findStatement(int32_t handle, SqlStatement *&out) {
    auto &live = table().live;
    auto it = live.find(handle);
    if (it == live.end()) return failure(Status::INVALID_REQUEST, "no statement " + std::to_string(handle));
    out = &it->second;
    return success();
}

Outcome freeStatement(int32_t handle) {
    SqlStatement *s = nullptr;
    // The lookup comes first so that freeing an unknown or already freed handle fails with
    // INVALID_REQUEST.
    BV_TRY(findStatement(handle, s));
    table().live.erase(handle);
    return success();
}

void freeStatementsOf(int32_t connection) {
    auto &live = table().live;
    for (auto it = live.begin(); it != live.end();) {
        if (it->second.connection == connection) {
            // erase yields the next entry; advancing the erased iterator would be undefined.
            it = live.erase(it);
        } else {
            ++it;
        }
    }
}

size_t liveStatements() { return table().live.size(); }

Outcome execDirect(SqlStatement &s, const char *text) {
    // Everything from the last execution goes before anything can fail. Because executed is set
    // even for a run that fails, a following nextRow finds no rows and gives ENDOFSTREAM instead
    // of INVALSTATUS.
    s.result = ExecResult();
    s.lists.clear();
    s.row = 0;
    s.executed = true;
    s.lastError = SqlError();
    Connection *c = nullptr;
    Outcome found = connection(s.connection, c);
    if (!found.ok()) {
        s.lastError.status = found.status();
        s.lastError.message = "the statement's connection is gone";
        return failure(found.status(), s.lastError.message);
    }
    // The run fills a local result, so whatever a failing run leaves in it never reaches the
    // statement.
    ExecResult result;
    if (!execute(*c, text, true, result, s.lastError)) return failure(s.lastError.status, errorText(s.lastError));
    s.result = std::move(result);
    return success();
}

Outcome nextRow(SqlStatement &s) {
    if (!s.executed) return failure(Status::INVALSTATUS, "the statement has not been executed");
    s.lists.clear();
    // The counter stops one past the last row. With two rows it goes 0, 1, 2, 3; the third call
    // gives ENDOFSTREAM, and further calls leave it at 3 and give the same.
    if (s.row <= s.result.rows.size()) ++s.row;
    if (s.row > s.result.rows.size()) return failure(Status::ENDOFSTREAM, "no row is left");
    return success();
}

Outcome columnInfo(const SqlStatement &s, uint32_t column, int32_t *type, char *name, uint32_t *length) {
    Outcome why;
    const ResultColumn *col = columnOf(s, column, why);
    if (!col) return why;
    const uint32_t needed = static_cast<uint32_t>(col->name.size());
    // The place must also hold the closing NUL, but the reported length leaves it out: "price"
    // needs 6 bytes and reports 5, so a caller adds one when making room.
    if (name && needed + 1 > *length) {
        const uint32_t size = *length;
        *length = needed;
        if (type) *type = col->type;
        return failure(Status::NOTENOUGHSPACE, "the column name needs " + std::to_string(needed + 1) +
                                                   " bytes, the place has " + std::to_string(size));
    }
    if (name) std::memcpy(name, col->name.c_str(), needed + 1);
    if (length) *length = needed;
    if (type) *type = col->type;
    return success();
}

Outcome rowValue(SqlStatement &s, uint32_t column, int32_t *type, void *value, uint32_t *size) {
    Outcome why;
    const Value *cell = cellOf(s, column, why);
    if (!cell) return why;
    // Without a type place the caller cannot learn the type, so it gets the value as text.
    int32_t wanted = type ? (*type != 0 ? *type : s.result.columns[column - 1].type) : BV_STRING;
    Value converted;
    const Value *delivered = nullptr;
    BV_TRY(convertCell(*cell, wanted, converted, delivered));
    const uint32_t needed = static_cast<uint32_t>(encodedSize(*delivered));
    // A null is reported as BV_NULL, not as the column's type, which is how the caller tells it
    // from a value.
    const int32_t outType = delivered->isNull() ? BV_NULL : delivered->type();
    if (value) {
        // Without a size the place is taken to have the type's fixed size. Types without one are
        // refused here unless the value takes no bytes, as nothing would bound the write.
        uint32_t room = size ? *size : fixedSize(outType);
        if (!size && room == 0 && needed > 0) {
            return failure(Status::NULLPOINTER, "a value of type " + std::string(typeName(outType)) +
                                                    " needs the size of its place");
        }
        // Nothing is written on a shortage. A value of 12 bytes offered 8 sets *size to 12, so the
        // caller can come back with enough room; with a null value pointer the same size is learnt
        // without a failure.
        if (needed > room) {
            if (size) *size = needed;
            return failure(Status::NOTENOUGHSPACE, "the value needs " + std::to_string(needed) +
                                                       " bytes, the place has " + std::to_string(room));
        }
        encodeInto(*delivered, value);
    }
    if (type) *type = outType;
    if (size) *size = needed;
    return success();
}

Outcome rowListElements(SqlStatement &s, uint32_t column, int32_t type, void **list, uint32_t *count,
                        int32_t start) {
    Outcome why;
    const Value *cell = cellOf(s, column, why);
    if (!cell) return why;
    const int32_t wanted = type != 0 ? type : s.result.columns[column - 1].type;
    if (!isListType(wanted)) {
        return failure(Status::INVALTYPE, std::string(typeName(wanted)) + " is not a list type");
    }
    const Value *whole = cell;
    Value converted;
    // A null cell is read as the zero value of the wanted list type, so it is no failure.
    if (cell->isNull()) {
        converted = Value::zeroOf(wanted);
        whole = &converted;
    } else if (wanted != cell->type()) {
        BV_TRY(convertValue(*cell, wanted, converted));
        whole = &converted;
    }
    // The first read of a column on a row creates its cursor at position 0, so BV_CURRENT_OFFSET
    // then starts at the first element.
    ListCursor &cursor = s.lists[column];
    const size_t n = whole->listSize();
    size_t first = 0;
    if (start == BV_END_OFFSET) {
        first = n;
    } else if (start == BV_CURRENT_OFFSET) {
        // A start equal to n is allowed below and gives no elements; a failing start leaves the
        // buffer from the previous call as it was.
        first = cursor.position;
    } else if (start < 0 || static_cast<size_t>(start) > n) {
        return failure(Status::INVALLISTOFFSET, "position " + std::to_string(start) + " lies outside a list of " +
                                                    std::to_string(n) + " elements");
    } else {
        first = static_cast<size_t>(start);
    }
    // Keeps the unsigned n - first from wrapping if the stored position lies past the end.
    if (first > n) first = n;
    size_t give = n - first;
    // With 10 elements, start 4 and *count 3, elements 4 to 6 are given and the position becomes
    // 7, where BV_CURRENT_OFFSET goes on. A null count asks for the whole rest.
    if (count && *count < give) give = *count;
    encodeElements(*whole, first, give, cursor.storage);
    cursor.position = static_cast<uint32_t>(first + give);
    *list = cursor.storage.data();
    if (count) *count = static_cast<uint32_t>(give);
    return success();
}

}  // namespace bv::sql
