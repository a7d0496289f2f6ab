// The SQL executor: runs one parsed statement against a connection's transaction.
//
// A SELECT reads through the connection's read view (transaction or version access); every
// other statement writes through its write view (a read-write transaction), schema definitions
// included. Names are resolved against the schema before anything changes, and each unknown
// name, wrong type or impossible value is reported at its token, so a statement that fails
// changes nothing:
// - INSERT converts every value of every row first, then makes the objects; should a later
//   step (a successor) still fail, the objects it made are removed again;
// - UPDATE converts its values and finds its objects first, and puts back the old values of
//   the objects already changed should a write fail;
// - DELETE finds its objects first, then removes them;
// - CREATE CLASS checks names, types, defaults and destinations first; should the model still
//   refuse a step, the schema is put back as it was.
// Conditions are checked for types before they run (a text compared with a number, LIKE on a
// number, arithmetic on a text: BRENVIK_TYPEMISMATCH); arithmetic is done in 64-bit integers
// when both operands are integers, else in doubles, and a division by zero or an integer
// overflow ends the statement (BRENVIK_DIVISION_BY_ZERO, BRENVIK_INVALID_NUM_VALUE) before it
// changes anything. Numbers compare as the numbers they are (an integer with a real exactly,
// Value::compare); a NaN meets no comparison but <>. Objects are tested in identifier order,
// and an AND chain tests its terms without arithmetic (which cannot fail) before the others, so
// an index, which leaves out only objects that such a term rejects, changes no result and no
// error.
// A SELECT covers the instances of its class and of its subclasses; its objects come in
// identifier order unless ORDER BY says otherwise: it sorts in Value::compare's order (NaN
// before every number; DESC the reverse), ties in identifier order. `*` selects every
// attribute of the class (inherited ones first); OID is the object identifier (BV_OID).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "connections.h"
#include "sql_parser.h"
#include "values.h"

namespace bv::sql {

struct ResultColumn {
    std::string name;
    int32_t type = 0;
    ObjectId attribute = 0;  // 0 for OID
};

struct ExecResult {
    int32_t resultType = 0;             // BV_SQL_*_RESULT
    uint32_t count = 0;                 // objects selected, inserted, updated or removed
    ObjectId cls = 0;                   // the class of a SELECT
    std::vector<ObjectId> objects;      // SELECT: the objects found, in result order
    std::vector<ResultColumn> columns;  // SELECT
    std::vector<std::vector<Value>> rows;  // SELECT with rows wanted: one per object
    std::string message;                // "3 objects selected", ...
};

// Parses and runs text on c. With wantRows a SELECT also copies its column values into rows.
// Returns false with error filled on failure.
bool execute(Connection &c, std::string_view text, bool wantRows, ExecResult &out, SqlError &error);

// Whether text matches an SQL LIKE pattern ('%' any run of characters, '_' one character). Both
// are read as UTF-8: a character is a well-formed sequence of 1 to 4 bytes, or else one byte;
// any other character of the pattern matches the same bytes.
bool likeMatch(std::string_view text, std::string_view pattern);

}  // namespace bv::sql
