// C entries for SQL statements, rows and SQL execution records. Each checks its pointers and
// sizes, then the handle, then the state, and calls one engine operation; guard() turns every
// failure into the status of the entry's numbering and the BvError text. BvSQLExec and
// BvSQLNextRow answer in numbering 2, the others in numbering 1.
#include <cstring>

#include "brenvik.h"
#include "connections.h"
#include "selections.h"
#include "sql_executor.h"
#include "sql_statements.h"
#include "status.h"

using bv::failure;
using bv::Outcome;
using bv::Status;
using bv::success;

namespace {

// As much of text as fits in size bytes (size > 0) with its terminating zero.
void copyTruncated(char *place, size_t size, const std::string &text) {
    // One byte is kept for the zero. With size 5 the text "select" gives n = 4 and the place holds
    // "sele" and the zero. A size of 0 would make size - 1 wrap to a huge value, so callers must
    // rule it out.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(place, text.data(), n);
    place[n] = '\0';
}

// Taking the array by reference makes the compiler reject a field of another length, so the size
// passed on cannot disagree with the field.
void copyMessage(char (&field)[BV_SQL_MESSAGE_SIZE], const std::string &text) {
    copyTruncated(field, BV_SQL_MESSAGE_SIZE, text);
}

// The record of a failure: located SQL errors carry their line and position.
Outcome recordFailure(BvSQLExecResult &r, const bv::sql::SqlError &e) {
    // Besides filling the record this returns the failure for guard(). The code is computed in
    // numbering 2, the one BvSQLExec uses, so record and returned status agree. The record holds
    // the bare message, while the Outcome carries the text made by errorText.
    r.resultType = e.located ? BV_SQL_ERROR_RESULT : BV_SQL_FAILURE_RESULT;
    r.errorLine = e.located ? e.at.line : 0;
    r.errorPosition = e.located ? e.at.position : 0;
    r.errorCode = bv::code(e.status, 2);
    copyMessage(r.message, e.message);
    return failure(e.status, bv::sql::errorText(e));
}

// For failures that come from the engine and not from the SQL text: status and message are carried
// over, and no line or position is set.
Outcome recordFailure(BvSQLExecResult &r, const Outcome &o) {
    bv::sql::SqlError e;
    e.status = o.status();
    e.message = o.message();
    return recordFailure(r, e);
}

}  // namespace

extern "C" BV_API BvStatus BvSQLAllocStmt(int32_t *statement) {
    return bv::guard(1, [&]() -> Outcome {
        if (!statement) return failure(Status::NULLPOINTER, "no place for the statement handle");
        int32_t handle = 0;
        BV_TRY(bv::sql::allocStatement(handle));
        *statement = handle;
        return success();
    });
}

extern "C" BV_API BvStatus BvSQLFreeStmt(int32_t statement) {
    return bv::guard(1, [&]() -> Outcome { return bv::sql::freeStatement(statement); });
}

// The text is tested before the handle, so a null query is reported even when the statement is
// unknown.
extern "C" BV_API BvStatus BvSQLExecDirect(int32_t statement, const char *query) {
    return bv::guard(1, [&]() -> Outcome {
        if (!query) return failure(Status::NULLPOINTER, "no SQL text");
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        return bv::sql::execDirect(*s, query);
    });
}

extern "C" BV_API BvStatus BvSQLNextRow(int32_t statement) {
    return bv::guard(2, [&]() -> Outcome {
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        return bv::sql::nextRow(*s);
    });
}

// Once result is known to be usable, each failure goes through recordFailure so that record and
// status tell the same story. A null result can be reported by the status alone.
extern "C" BV_API BvStatus BvSQLExec(const char *query, BvSQLExecResult *result) {
    return bv::guard(2, [&]() -> Outcome {
        if (!result) return failure(Status::NULLPOINTER, "no place for the SQL execution record");
        BvSQLExecResult &r = *result;
        // Clears the selection, the object count and the error place, so a failed call shows zeros
        // there and not values from an earlier use of the record.
        std::memset(&r, 0, sizeof r);
        // Stands until the outcome is known, so that even an escaping failure leaves a record.
        r.resultType = BV_SQL_FAILURE_RESULT;
        r.errorCode = bv::code(Status::INTERNALERROR, 2);
        copyMessage(r.message, "internal error");
        // Tested after the record is prepared, so that a missing text is recorded too.
        if (!query) return recordFailure(r, failure(Status::NULLPOINTER, "no SQL text"));
        bv::Connection *c = nullptr;
        // BV_TRY is avoided here because it would return at once and leave the provisional
        // internal error in the record.
        Outcome current = bv::currentConnection(c);
        if (!current.ok()) return recordFailure(r, current);

        bv::sql::ExecResult done;
        bv::sql::SqlError error;
        if (!bv::sql::execute(*c, query, false, done, error)) return recordFailure(r, error);
        int32_t selection = 0;
        // Other kinds of statement keep selection 0. For a select, the found objects become a new
        // selection of the connection, and a failure to make it is recorded as the failure of the
        // whole call, although the statement itself has run.
        if (done.resultType == BV_SQL_SELECT_RESULT) {
            const bv::Database *db = nullptr;
            Outcome o = c->readView(db);
            if (o.ok()) o = bv::createSelectionFromIds(*c, *db, "", done.cls, done.objects, selection);
            if (!o.ok()) return recordFailure(r, o);
        }
        // Replaces the provisional failure written above. The error line and position need no
        // reset, as they are still zero from the clearing.
        r.resultType = done.resultType;
        r.selection = selection;
        r.numberObjects = done.count;
        r.errorCode = 0;
        copyMessage(r.message, done.message);
        return success();
    });
}

// A name place without length is refused because its size would be unknown. Length without a name
// is allowed, and type goes on unchecked.
extern "C" BV_API BvStatus BvSQLGetColumnInfo(int32_t statement, uint32_t column, int32_t *type, char *name,
                                              uint32_t *length) {
    return bv::guard(1, [&]() -> Outcome {
        if (name && !length) return failure(Status::NULLPOINTER, "a column name place needs its size");
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        return bv::sql::columnInfo(*s, column, type, name, length);
    });
}

extern "C" BV_API BvStatus BvSQLGetRowValue(int32_t statement, uint32_t column, int32_t *type, void *value,
                                            uint32_t *size) {
    return bv::guard(1, [&]() -> Outcome {
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        return bv::sql::rowValue(*s, column, type, value, size);
    });
}

// Only the place for the list is required here; count, type and start reach rowListElements as
// given.
extern "C" BV_API BvStatus BvSQLMGetRowListElements(int32_t statement, uint32_t column, int32_t type, void **list,
                                                    uint32_t *count, int32_t start) {
    return bv::guard(1, [&]() -> Outcome {
        if (!list) return failure(Status::NULLPOINTER, "no place for the list");
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        return bv::sql::rowListElements(*s, column, type, list, count, start);
    });
}

// Reads the error kept in the statement and does not clear it, so repeated calls give the same
// answer. Each out-place is optional, and an error without a location gives 0 for line and
// position. The size test keeps copyTruncated from being called with 0.
extern "C" BV_API BvStatus BvSQLGetError(int32_t statement, int32_t *line, int32_t *position, char *message,
                                         uint32_t size) {
    return bv::guard(1, [&]() -> Outcome {
        bv::sql::SqlStatement *s = nullptr;
        BV_TRY(bv::sql::findStatement(statement, s));
        const bv::sql::SqlError &e = s->lastError;
        if (line) *line = e.located ? e.at.line : 0;
        if (position) *position = e.located ? e.at.position : 0;
        if (message && size > 0) copyTruncated(message, size, e.message);
        return success();
    });
}
