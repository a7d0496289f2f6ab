/*
 * Runs one SQL statement against a connection's database: the parsed statement goes to one runner
 * per kind, which takes a read or write view, resolves names in the schema and converts literals
 * to typed values before it changes anything. SELECT, UPDATE and DELETE share one search: the
 * WHERE tree is compiled into a condition with resolved attributes and typed constants, an index
 * range or a class scan gives candidates, and the whole condition is then tested on them one by
 * one. Failure travels as a false return with the details in a single SqlError, so a caller must
 * stop at the first false. Pointers to class and attribute definitions point into the schema of
 * the view and are used while that schema stands.
 */
#include "sql_executor.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>

#include "database.h"
#include "selections.h"
#include "timestamps.h"

namespace bv::sql {

namespace {

// Always returns false, so that a caller can fill the error and leave in one statement, as in
// return fail(...).
bool fail(SqlError &error, Status status, Location at, std::string message) {
    error.status = status;
    error.located = true;
    error.at = at;
    error.message = std::move(message);
    return false;
}

// A failure of the model that belongs to no single token (no transaction, ...).
bool failUnlocated(SqlError &error, const Outcome &outcome) {
    error.status = outcome.status();
    error.located = false;
    // Real locations count from 1, so 0, 0 cannot be taken for a place in the statement.
    error.at = Location{0, 0};
    error.message = outcome.message();
    return false;
}

// A model refusal reported at the token whose step it was.
bool failAt(SqlError &error, const Outcome &outcome, Location at) {
    return fail(error, outcome.status(), at, outcome.message());
}

// The type's name for messages, without its prefix: BV_LONG reads as LONG. The rfind from position
// 0 tests the start of the name and nothing further in. A code without a name gives UNKNOWN_TYPE,
// so the result is never built from a null pointer.
std::string typeWord(int32_t type) {
    const char *name = typeName(type);
    std::string s = name ? name : "UNKNOWN_TYPE";
    return s.rfind("BV_", 0) == 0 ? s.substr(3) : s;
}

// Counts for messages: 1 gives "1 object", while 0 and 2 give "0 objects" and "2 objects".
std::string plural(uint32_t n, const char *what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

// The attribute of cls (or of a superclass) that name names. An unknown name fails; a
// relationship of that name is named as such.
bool findAttribute(const Schema &schema, const ClassDef &cls, const Name &name, const AttributeDef *&out,
                   SqlError &error) {
    out = schema.findClassAttribute(cls.id, name.text);
    if (out) return true;
    // This lookup serves the message alone: the status is the same whether the name is a
    // relationship or unknown altogether.
    if (schema.findClassRelationship(cls.id, name.text)) {
        return fail(error, Status::INVALID_PROPERTY, name.at,
                    name.text + " is a relationship of class " + cls.name + ", not an attribute");
    }
    return fail(error, Status::INVALID_PROPERTY, name.at, "class " + cls.name + " has no attribute " + name.text);
}

// ------------------------------------------------------------------------- literals

// The value a literal stands for on its own: integers as BV_LONG, reals as BV_DOUBLE, texts as
// BV_STRING, timestamps as BV_TIMESTAMP, TRUE/FALSE as BV_BOOLEAN. Lists have no value of their
// own: they take the type of what they are stored into or compared with.
bool naturalValue(const Literal &lit, Value &out, SqlError &error) {
    // Set by the cases that build a value through a call that can refuse; they leave the switch by
    // break so that one test after it reports the refusal at the literal. The other cases return
    // on the spot.
    Outcome o;
    switch (lit.kind) {
    case Literal::Kind::Null:
        // NULL is accepted here, unlike in literalToValue: a condition may hold it, an attribute
        // may not.
        out = Value();
        return true;
    case Literal::Kind::Boolean:
        o = Value::integer(BV_BOOLEAN, lit.boolean ? 1 : 0, out);
        break;
    case Literal::Kind::Integer:
        o = Value::integer(BV_LONG, lit.integer, out);
        break;
    case Literal::Kind::Real:
        o = Value::real(BV_DOUBLE, lit.real, out);
        break;
    case Literal::Kind::String:
        o = Value::text(BV_STRING, lit.text, out);
        break;
    case Literal::Kind::Timestamp: {
        BvTimestamp t{};
        if (!extractTimestamp(lit.text.c_str(), t)) {
            return fail(error, Status::INVALID_TIMESTAMP, lit.at,
                        "invalid timestamp '" + lit.text + "' (expected like 02-Feb-1999 08:33:21.123456)");
        }
        o = Value::time(BV_TIMESTAMP, t, out);
        break;
    }
    case Literal::Kind::List:
        return fail(error, Status::TYPEMISMATCH, lit.at, "a list has no type of its own here");
    }
    if (!o.ok()) return failAt(error, o, lit.at);
    return true;
}

// Declared ahead because the two functions call each other: literalToValue hands list types to
// listToValue, which converts its elements through literalToValue.
bool literalToValue(const Literal &lit, int32_t type, Value &out, SqlError &error);

// Fills the one vector that fits the storage of the list type, then hands it over whole. An empty
// list skips the loop and gives an empty vector of the right kind, so its type still comes from
// the target and not from its elements.
bool listToValue(const Literal &lit, int32_t type, Value &out, SqlError &error) {
    const Storage storage = storageOf(type);
    // A text may stand for a byte list without brackets: its chars are taken over unchanged, so
    // 'ab' gives the two bytes 97 and 98.
    if (lit.kind == Literal::Kind::String && storage == Storage::Bytes) {
        Outcome o = Value::bytes(type, std::vector<uint8_t>(lit.text.begin(), lit.text.end()), out);
        return o.ok() || failAt(error, o, lit.at);
    }
    if (lit.kind != Literal::Kind::List) {
        return fail(error, Status::TYPEMISMATCH, lit.at, "expected a list for a " + typeWord(type) + " value");
    }
    const int32_t elementType = elementTypeOf(type);
    std::vector<int64_t> integers;
    std::vector<double> reals;
    std::vector<std::string> texts;
    std::vector<BvTimestamp> times;
    std::vector<uint8_t> bytes;
    for (const Literal &e : lit.elements) {
        Value v;
        // An element's failure is reported at the element, not at the list. Since literalToValue
        // refuses NULL, a list cannot hold one, and the as... reads below always meet a value of
        // the element type.
        if (!literalToValue(e, elementType, v, error)) return false;
        switch (storage) {
        case Storage::Integers: integers.push_back(v.asInteger()); break;
        case Storage::Reals: reals.push_back(v.asReal()); break;
        case Storage::Texts: texts.push_back(v.asText()); break;
        case Storage::Times: times.push_back(v.asTime()); break;
        case Storage::Bytes: bytes.push_back(static_cast<uint8_t>(v.asInteger())); break;
        // A storage that is no list storage is left to the second switch, which reports it once;
        // an empty list is refused there too.
        default: break;
        }
    }
    Outcome o;
    switch (storage) {
    case Storage::Integers: o = Value::integers(type, std::move(integers), out); break;
    case Storage::Reals: o = Value::reals(type, std::move(reals), out); break;
    case Storage::Texts: o = Value::texts(type, std::move(texts), out); break;
    case Storage::Times: o = Value::times(type, std::move(times), out); break;
    case Storage::Bytes: o = Value::bytes(type, std::move(bytes), out); break;
    default: return fail(error, Status::TYPEMISMATCH, lit.at, "no list can be a " + typeWord(type) + " value");
    }
    return o.ok() || failAt(error, o, lit.at);
}

// A literal converted to the given type, as stored into an attribute of that type. A text
// literal is read as a timestamp where a timestamp is wanted, and as bytes where bytes are.
// NULL is refused: an attribute always holds a value, and NULL must not turn into the type's zero.
bool literalToValue(const Literal &lit, int32_t type, Value &out, SqlError &error) {
    if (lit.kind == Literal::Kind::Null) {
        return fail(error, Status::TYPEMISMATCH, lit.at,
                    "NULL is no " + typeWord(type) + " value: an attribute always holds a value");
    }
    // List types leave here, before the check for list literals, so that check is reached with a
    // single-valued type alone.
    if (isListType(type)) return listToValue(lit, type, out, error);
    if (lit.kind == Literal::Kind::List) {
        return fail(error, Status::TYPEMISMATCH, lit.at, "a list cannot be a " + typeWord(type) + " value");
    }
    Value natural;
    if (lit.kind == Literal::Kind::String && storageOf(type) == Storage::Time) {
        // The copy changes just the kind, which makes naturalValue parse the text as a timestamp.
        // It keeps the location, so a text that is no timestamp is reported where it was written.
        Literal asTime = lit;
        asTime.kind = Literal::Kind::Timestamp;
        if (!naturalValue(asTime, natural, error)) return false;
    } else if (!naturalValue(lit, natural, error)) {
        return false;
    }
    Outcome o = convertValue(natural, type, out);
    if (o.ok()) return true;
    // The literal has the right sort of value but the target type cannot hold it, which is told
    // apart from a value of the wrong sort: one gives INVALID_NUM_VALUE, the other conversion
    // failures give TYPEMISMATCH.
    if (o.status() == Status::EXCEEDSLIMIT) {
        return fail(error, Status::INVALID_NUM_VALUE, lit.at, "value out of range for " + typeWord(type));
    }
    return fail(error, Status::TYPEMISMATCH, lit.at,
                "a " + typeWord(natural.type()) + " value cannot be a " + typeWord(type) + " value");
}

// ------------------------------------------------------------------------- conditions

// A value in a condition: a column, a constant, or arithmetic over them.
struct Operand {
    // The kind decides which fields count: attribute and column for Attribute, constant for
    // Constant, arith for Arith. Type is set for all kinds, because the compiler checks
    // comparisons by it before any object is read.
    enum class Kind { Attribute, Oid, Constant, Arith, Negate } kind = Kind::Constant;
    ObjectId attribute = 0;
    size_t column = 0;  // an attribute's place among those the condition reads (Row::columns)
    int32_t type = 0;  // the attribute's type, BV_OID, the constant's, or BV_LONG / BV_DOUBLE
    Value constant;
    Expr::Arith arith = Expr::Arith::Add;
    Location at;
    // Arith uses both; Negate uses a and leaves b null.
    std::unique_ptr<Operand> a, b;
};

// The form of a WHERE condition that is run for the objects. It holds nothing of the parsed tree
// or of the compiler, so it may outlive the compiler. Operands sit in left and right, nested
// conditions in a, b and terms.
struct Condition {
    Expr::Kind kind = Expr::Kind::Compare;
    Expr::Op op = Expr::Op::Eq;
    bool negated = false;
    bool arithmetic = false;  // holds arithmetic, the one part of a condition that can fail
    std::unique_ptr<Operand> left, right;
    std::string pattern;
    std::unique_ptr<Condition> a, b;               // Or: both; Not: a
    std::vector<std::unique_ptr<Condition>> terms;  // And: the whole chain, in the order tested
};

// Whether a condition holds arithmetic, from its operands and the flags of its parts.
bool holdsArithmetic(const Condition &c) {
    // Looking at the top of an operand is enough: arithmetic can be nested only inside other
    // arithmetic, so an operand that holds some is itself Arith or Negate. The flags of nested
    // conditions are read as they stand, so the parts must be compiled before this is called.
    auto computed = [](const std::unique_ptr<Operand> &o) {
        return o && (o->kind == Operand::Kind::Arith || o->kind == Operand::Kind::Negate);
    };
    auto holds = [](const std::unique_ptr<Condition> &t) { return t && t->arithmetic; };
    return computed(c.left) || computed(c.right) || holds(c.a) || holds(c.b) ||
           std::any_of(c.terms.begin(), c.terms.end(), holds);
}

// An attribute that a condition reads, read once for each object: the value points into the
// object, or to `read`; null while it is not read.
struct ColumnValue {
    Value read;
    const Value *value = nullptr;
};

// What a condition sees of one object, and where an evaluation error goes (division by zero,
// overflow), which ends the statement.
struct Row {
    const Database &db;
    ObjectId id;
    Value oid;
    SqlError &error;
    std::vector<ColumnValue> &columns;  // by Operand::column
    // Once set it stays set, and the caller must test it after evaluate, whose bool cannot tell an
    // error from a condition that does not hold.
    bool failed = false;
};

// The value as a double, for mixed arithmetic. It must be a number and not null. Integers beyond
// 2^53 may be rounded, since a double has 53 bits of precision.
double realOf(const Value &v) {
    return v.storage() == Storage::Integer ? static_cast<double>(v.asInteger()) : v.asReal();
}

bool arithmeticFails(Row &row, Status status, Location at, const char *what) {
    // The first error wins. Both sides of a comparison are evaluated even when the left one
    // failed, so in 1/0 = 2/0 the error reported is that of the left division.
    if (!row.failed) fail(row.error, status, at, what);
    row.failed = true;
    return false;
}

// A value of the row that could not be read (its object is damaged) fails the statement.
void readFails(Row &row, const Outcome &why) {
    if (!row.failed) failUnlocated(row.error, why);
    row.failed = true;
}

// l op r into out, as integers when type is BV_LONG, else as reals; null when either is null.
bool arithmetic(const Operand &op, const Value &l, const Value &r, Value &out, Row &row) {
    // Tested before the operator, so NULL / 0 is NULL and no division by zero.
    if (l.isNull() || r.isNull()) {
        out = Value();
        return true;
    }
    // The type was settled when the condition was compiled: BV_LONG means that both sides are
    // integers (or NULL, which has left above), so asInteger is valid for both.
    if (op.type == BV_LONG) {
        const int64_t x = l.asInteger(), y = r.asInteger();
        int64_t z = 0;
        bool overflow = false;
        switch (op.arith) {
        // The builtins report overflow and store the wrapped result, where the plain operators on
        // signed integers would be undefined behaviour.
        case Expr::Arith::Add: overflow = __builtin_add_overflow(x, y, &z); break;
        case Expr::Arith::Sub: overflow = __builtin_sub_overflow(x, y, &z); break;
        case Expr::Arith::Mul: overflow = __builtin_mul_overflow(x, y, &z); break;
        case Expr::Arith::Div:
            if (y == 0) return arithmeticFails(row, Status::DIVISION_BY_ZERO, op.at, "division by zero");
            // The one quotient that does not fit: -2^63 / -1 would be 2^63, one above INT64_MAX.
            // It must be caught before the division, which is undefined for these operands. Other
            // quotients are cut toward zero: 7 / 2 is 3 and -7 / 2 is -3.
            overflow = x == INT64_MIN && y == -1;
            if (!overflow) z = x / y;
            break;
        }
        if (overflow) return arithmeticFails(row, Status::INVALID_NUM_VALUE, op.at, "arithmetic overflow");
        return Value::integer(BV_LONG, z, out).ok();
    }
    // One side may still be an integer: 1 + 0.5 is computed as 1.0 + 0.5.
    const double x = realOf(l), y = realOf(r);
    double z = 0;
    switch (op.arith) {
    case Expr::Arith::Add: z = x + y; break;
    case Expr::Arith::Sub: z = x - y; break;
    case Expr::Arith::Mul: z = x * y; break;
    case Expr::Arith::Div:
        // Negative zero compares equal to 0.0 and is refused as well.
        if (y == 0.0) return arithmeticFails(row, Status::DIVISION_BY_ZERO, op.at, "division by zero");
        z = x / y;
        break;
    }
    return Value::real(BV_DOUBLE, z, out).ok();
}

// The value of an operand for a row; scratch holds what is computed.
const Value &operandValue(const Operand &op, Row &row, Value &scratch) {
    // The result refers to the object, the row, the condition or scratch, so it lasts no longer
    // than these. Two operands whose values are needed together must be given different scratch
    // values, or the second would overwrite the first.
    switch (op.kind) {
    case Operand::Kind::Attribute: {
        ColumnValue &column = row.columns[op.column];
        // Already read for this object by an earlier term or operand: a condition that names an
        // attribute twice reads it once.
        if (column.value) return *column.value;
        const Outcome read = row.db.getValue(row.id, op.attribute, column.read, column.value, nullptr);
        if (read.ok()) return *column.value;
        // The failure is kept in the row, and a null value lets the evaluation run on to its end
        // without a special path; matching then drops the outcome.
        readFails(row, read);
        scratch = Value();
        return scratch;
    }
    case Operand::Kind::Oid:
        return row.oid;
    case Operand::Kind::Constant:
        return op.constant;
    case Operand::Kind::Arith: {
        // The operands' own scratch values live just for this block. That suffices because the
        // result is computed into the caller's scratch before they go.
        Value ls, rs;
        const Value &l = operandValue(*op.a, row, ls);
        const Value &r = operandValue(*op.b, row, rs);
        if (!arithmetic(op, l, r, scratch, row)) scratch = Value();
        return scratch;
    }
    case Operand::Kind::Negate: {
        Value s;
        const Value &v = operandValue(*op.a, row, s);
        if (v.isNull()) {
            scratch = Value();
        } else if (op.type == BV_LONG) {
            // The positive counterpart, 2^63, does not fit in 64 bits, so this one value cannot be
            // negated.
            if (v.asInteger() == INT64_MIN) {
                arithmeticFails(row, Status::INVALID_NUM_VALUE, op.at, "arithmetic overflow");
                scratch = Value();
            } else {
                Value::integer(BV_LONG, -v.asInteger(), scratch);
            }
        } else {
            Value::real(BV_DOUBLE, -realOf(v), scratch);
        }
        return scratch;
    }
    }
    return op.constant;
}

// Tests a compiled condition on one row. There are two outcomes and no third for unknown: a
// comparison with NULL is false, and a NOT around it is therefore true. An evaluation error also
// tends to come out as false, so the result counts only while row.failed is false.
bool evaluate(const Condition &c, Row &row) {
    switch (c.kind) {
    case Expr::Kind::And:
        // The first term that does not hold ends the chain, so later terms, which may hold
        // arithmetic, are not evaluated for this object. This is what makes the order set by chain
        // matter.
        for (const auto &term : c.terms)
            if (!evaluate(*term, row)) return false;
        return true;
    case Expr::Kind::Or:
        // The right side is evaluated only when the left does not hold: in a = 0 OR 10 / a > 1 an
        // object with a = 0 is accepted without a division.
        return evaluate(*c.a, row) || evaluate(*c.b, row);
    case Expr::Kind::Not:
        return !evaluate(*c.a, row);
    case Expr::Kind::IsNull: {
        Value scratch;
        // The inequality of two bools flips the answer when negated is set: for a value that is
        // not null, false != true gives true for IS NOT NULL.
        return operandValue(*c.left, row, scratch).isNull() != c.negated;
    }
    case Expr::Kind::Like: {
        Value scratch;
        const Value &v = operandValue(*c.left, row, scratch);
        // NULL matches neither LIKE nor NOT LIKE, so this must come before the negation is
        // applied.
        if (v.isNull()) return false;
        return likeMatch(v.asText(), c.pattern) != c.negated;
    }
    case Expr::Kind::Compare: {
        Value ls, rs;
        const Value &l = operandValue(*c.left, row, ls);
        const Value &r = operandValue(*c.right, row, rs);
        // Must precede the NaN test, or NULL <> NaN would hold.
        if (l.isNull() || r.isNull()) return false;  // a comparison with NULL holds for nothing
        // A NaN is no number to be ordered: as in IEEE 754 it meets no comparison but <>.
        if (isNotANumber(l) || isNotANumber(r)) return c.op == Expr::Op::Ne;
        bool comparable = true;
        int cmp = Value::compare(l, r, &comparable);
        // Values that cannot be ordered against each other meet no comparison, <> included. The
        // compiler refuses such pairs by type already.
        if (!comparable) return false;
        switch (c.op) {
        case Expr::Op::Eq: return cmp == 0;
        case Expr::Op::Ne: return cmp != 0;
        case Expr::Op::Lt: return cmp < 0;
        case Expr::Op::Le: return cmp <= 0;
        case Expr::Op::Gt: return cmp > 0;
        case Expr::Op::Ge: return cmp >= 0;
        }
        return false;
    }
    default:
        return false;
    }
}

// Resolves names and types the constants of a WHERE condition against the class.
class ConditionCompiler {
public:
    ConditionCompiler(const Database &db, const ClassDef &cls, SqlError &error)
        : db_(db), cls_(cls), error_(error) {}

    // How many attributes the conditions compiled so far read.
    size_t columnCount() const { return columns_.size(); }

    // Compiles one condition and, through compileParts, those nested in it. On false, out may be
    // partly built and the error is set, so the caller must discard it.
    bool compile(const Expr &e, std::unique_ptr<Condition> &out) {
        out = std::make_unique<Condition>();
        Condition &c = *out;
        c.kind = e.kind;
        c.op = e.op;
        c.negated = e.negated;
        if (!compileParts(e, c)) return false;
        // Taken after the parts, since it is derived from their flags. The chain above this
        // condition, if there is one, reads it to order its terms.
        c.arithmetic = holdsArithmetic(c);
        return true;
    }

private:
    bool compileParts(const Expr &e, Condition &c) {
        switch (e.kind) {
        case Expr::Kind::And:
            return chain(e, c);
        case Expr::Kind::Or:
            return compile(*e.left, c.a) && compile(*e.right, c.b);
        case Expr::Kind::Not:
            return compile(*e.left, c.a);
        case Expr::Kind::IsNull:
            // IS NULL accepts a value of whatever type, so no type is checked here.
            return value(*e.left, nullptr, c.left);
        case Expr::Kind::Like:
            if (!value(*e.left, nullptr, c.left)) return false;
            // Evaluation calls asText on the value without looking at its type again, so a value
            // that is no text must be stopped here.
            if (!isTextType(c.left->type)) {
                return fail(error_, Status::TYPEMISMATCH, e.left->at, "LIKE needs a text value");
            }
            c.pattern = e.constant.text;
            return true;
        case Expr::Kind::Compare:
            return compare(e, c);
        default:
            // A value alone is no condition: WHERE a, with a column a, ends here even if a is a
            // boolean.
            return fail(error_, Status::SYNTAX_ERROR, e.at, "expected a condition");
        }
    }

    // The terms of the AND chain at e, however parenthesized, into c.terms: those without
    // arithmetic first, then the others, each in written order. A term without arithmetic cannot
    // fail, so an object reaches a term that can only when every such term holds for it; an
    // index, which leaves out only objects that a comparison of its attribute with a constant
    // rejects, thus changes neither the objects found nor the error met.
    bool chain(const Expr &e, Condition &c) {
        // For b / a > 2 AND a <> 0 the terms become a <> 0, then b / a > 2. An object with a = 0
        // fails the first and never reaches the division. With an index on a or without, the
        // outcome is the same.
        std::vector<const Expr *> written;
        gatherTerms(e, written);
        std::vector<std::unique_ptr<Condition>> withArithmetic;
        for (const Expr *t : written) {
            std::unique_ptr<Condition> term;
            // Compiled in written order, before any reordering, so that of two faulty terms the
            // one written first is reported.
            if (!compile(*t, term)) return false;
            (term->arithmetic ? withArithmetic : c.terms).push_back(std::move(term));
        }
        // Appended after the loop, when c.terms has all the terms without arithmetic.
        for (auto &term : withArithmetic) c.terms.push_back(std::move(term));
        return true;
    }

    // Collects the parts of nested ANDs from left to right, so (x AND y) AND z and x AND (y AND z)
    // both give x, y, z. It stops at other kinds: an AND inside an OR or a NOT stays with that
    // part and gets a chain of its own when that part is compiled.
    static void gatherTerms(const Expr &e, std::vector<const Expr *> &out) {
        if (e.kind != Expr::Kind::And) {
            out.push_back(&e);
            return;
        }
        gatherTerms(*e.left, out);
        gatherTerms(*e.right, out);
    }

    const Database &db_;
    const ClassDef &cls_;
    SqlError &error_;
    std::vector<ObjectId> columns_;  // the attributes the condition reads, by Operand::column

    // A value. A constant takes its type from the column it is compared with when that column is
    // not a number (a text read as a timestamp, a list as the column's list type); otherwise,
    // and in arithmetic, it keeps its own (numbers compare across numeric types).
    bool value(const Expr &e, const Operand *comparedWith, std::unique_ptr<Operand> &out) {
        out = std::make_unique<Operand>();
        Operand &op = *out;
        op.at = e.at;
        switch (e.kind) {
        case Expr::Kind::Oid:
            op.kind = Operand::Kind::Oid;
            op.type = BV_OID;
            return true;
        case Expr::Kind::Column: {
            // Looked up in the class and its superclasses; the identifier and the type are copied,
            // so that evaluation needs no lookup by name.
            const AttributeDef *a = nullptr;
            if (!findAttribute(db_.schema, cls_, e.column, a, error_)) return false;
            op.kind = Operand::Kind::Attribute;
            op.attribute = a->id;
            op.type = a->type;
            // An attribute gets one slot however often it appears: find gives its place, or the
            // size of the list when it is new, which is the index it then takes. In a > 1 AND b =
            // 2 AND a < 5, a has slot 0 both times and b has slot 1.
            op.column = static_cast<size_t>(std::find(columns_.begin(), columns_.end(), a->id) - columns_.begin());
            if (op.column == columns_.size()) columns_.push_back(a->id);
            return true;
        }
        case Expr::Kind::Constant: {
            op.kind = Operand::Kind::Constant;
            const Literal &lit = e.constant;
            // Number columns are left out on purpose: n < 2.5 on an integer column must compare
            // with 2.5, not with a converted 2. NULL is left out because literalToValue refuses
            // it, while in a condition it is allowed.
            const bool byColumn = comparedWith && comparedWith->kind == Operand::Kind::Attribute &&
                                  !isNumericType(comparedWith->type) && lit.kind != Literal::Kind::Null;
            if (byColumn ? !literalToValue(lit, comparedWith->type, op.constant, error_)
                         : !naturalValue(lit, op.constant, error_)) {
                return false;
            }
            // Taken from the value and not from the literal, as a text compared with a timestamp
            // column has become a timestamp by now. For NULL this is BV_NULL, which number and
            // compare let through.
            op.type = op.constant.type();
            return true;
        }
        case Expr::Kind::Arith:
        case Expr::Kind::Negate: {
            op.kind = e.kind == Expr::Kind::Arith ? Operand::Kind::Arith : Operand::Kind::Negate;
            op.arith = e.arith;
            if (!number(*e.left, op.a)) return false;
            // NULL counts as an integer here, so it does not change the type that the other
            // operand gives: NULL + 1 is BV_LONG and NULL + 1.5 is BV_DOUBLE.
            bool integers = op.a->type == BV_NULL || storageOf(op.a->type) == Storage::Integer;
            if (e.kind == Expr::Kind::Arith) {
                if (!number(*e.right, op.b)) return false;
                integers = integers && (op.b->type == BV_NULL || storageOf(op.b->type) == Storage::Integer);
            }
            // One real operand makes the whole operation real: 7 / 2 is 3, but 7 / 2.0 is 3.5. The
            // choice is made node by node, so 7 / 2 + 0.5 divides integers first and gives 3.5.
            op.type = integers ? BV_LONG : BV_DOUBLE;
            return true;
        }
        default:
            // Comparisons, LIKE, IS NULL and the logical operators yield no value, so (a = 1) = b
            // is refused here.
            return fail(error_, Status::SYNTAX_ERROR, e.at, "a condition is no value");
        }
    }

    // An operand of arithmetic: a number (or NULL).
    bool number(const Expr &e, std::unique_ptr<Operand> &out) {
        if (!value(e, nullptr, out)) return false;
        if (out->type != BV_NULL && !isNumericType(out->type)) {
            return fail(error_, Status::TYPEMISMATCH, e.at, "arithmetic needs numbers, not " + typeWord(out->type));
        }
        return true;
    }

    // Compiles the side that is no constant first, since a constant may take its type from it. For
    // a = '...' the left side is compiled, then the constant with the left as its guide; for '...'
    // = a the right side comes first and the constant last. Two constants have no guide and keep
    // their own types. The operands stay on the sides where they were written.
    bool compare(const Expr &e, Condition &c) {
        const bool leftConstant = e.left->kind == Expr::Kind::Constant;
        const bool rightConstant = e.right->kind == Expr::Kind::Constant;
        if (!leftConstant && !value(*e.left, nullptr, c.left)) return false;
        if (!value(*e.right, leftConstant ? nullptr : c.left.get(), c.right)) return false;
        if (leftConstant && !value(*e.left, rightConstant ? nullptr : c.right.get(), c.left)) return false;
        // Must come before the check below: NULL may be compared with a value of whatever type,
        // and evaluate answers false for it.
        if (c.left->type == BV_NULL || c.right->type == BV_NULL) return true;  // holds for nothing
        bool comparable = true;
        // Whether two types can be compared is found by comparing their zero values, so a mismatch
        // is reported once for the statement, even if the class has no instances.
        Value::compare(Value::zeroOf(c.left->type), Value::zeroOf(c.right->type), &comparable);
        if (!comparable) {
            return fail(error_, Status::TYPEMISMATCH, e.at,
                        "cannot compare " + typeWord(c.left->type) + " with " + typeWord(c.right->type));
        }
        return true;
    }
};

// ------------------------------------------------------------------------- helpers

bool findClass(const Database &db, const Name &name, const ClassDef *&out, SqlError &error) {
    out = db.schema.findClass(name.text);
    if (!out) return fail(error, Status::INVALID_CLASS, name.at, "no class " + name.text);
    return true;
}

// The key ranges that indexes covering the class give the conjuncts of c (the AND chain at its
// top) that compare an attribute with a constant, by index.
void indexedRanges(const Database &db, const ClassDef &cls, const Condition &c, std::map<ObjectId, KeyRange> &out) {
    // Only AND is entered. A range taken from one side of an OR, or from below a NOT, would leave
    // out objects that the whole condition accepts.
    if (c.kind == Expr::Kind::And) {
        for (const auto &term : c.terms) indexedRanges(db, cls, *term, out);
        return;
    }
    // The condition a <> 5 holds on both sides of 5, so it gives no single range.
    if (c.kind != Expr::Kind::Compare || c.op == Expr::Op::Ne) return;
    // If neither side is an attribute, the right one is taken for it and the next test rejects it.
    // If both are, the right one is taken for the constant and is rejected likewise.
    const bool attributeLeft = c.left->kind == Operand::Kind::Attribute;
    const Operand &attr = attributeLeft ? *c.left : *c.right;
    const Operand &constant = attributeLeft ? *c.right : *c.left;
    if (attr.kind != Operand::Kind::Attribute || constant.kind != Operand::Kind::Constant) return;
    switch (constant.constant.storage()) {
    case Storage::Integer: case Storage::Real: case Storage::Text: case Storage::Time: break;
    default: return;  // null (holds for nothing) or a list
    }
    // The comparison as key op constant.
    KeyComparison op = KeyComparison::Eq;
    // With the constant on the left the operator is mirrored: 5 < a means a > 5, so Lt becomes Gt.
    // Equality reads the same both ways and keeps the value set above.
    switch (c.op) {
    case Expr::Op::Lt: op = attributeLeft ? KeyComparison::Lt : KeyComparison::Gt; break;
    case Expr::Op::Le: op = attributeLeft ? KeyComparison::Le : KeyComparison::Ge; break;
    case Expr::Op::Gt: op = attributeLeft ? KeyComparison::Gt : KeyComparison::Lt; break;
    case Expr::Op::Ge: op = attributeLeft ? KeyComparison::Ge : KeyComparison::Le; break;
    default: break;
    }
    for (const CoveringIndex &covering : cls.coveringIndexes)
        if (covering.attribute == attr.attribute) out[covering.index].narrow(op, constant.constant);
}

// The objects a condition can hold for, ascending: the candidates of the narrowest index range
// that are instances of cls, else every instance of cls (and its subclasses).
Outcome candidates(const Database &db, const ClassDef &cls, const Condition *condition, std::vector<ObjectId> &out) {
    // The result may hold objects that the condition rejects but must not lack one that it
    // accepts; matching still tests the full condition on all of them.
    std::map<ObjectId, KeyRange> ranges;
    if (condition) indexedRanges(db, cls, *condition, ranges);
    const IndexDef *best = nullptr;
    const KeyRange *bestRange = nullptr;
    size_t bestBound = 0;
    // The map is ordered by index identifier and a later index must have a strictly smaller bound
    // to win, so ties go to the lowest identifier. The map is not changed after this, which keeps
    // bestRange valid.
    for (const auto &entry : ranges) {
        const IndexDef *index = db.schema.findIndex(entry.first);
        size_t bound = 0;
        BV_TRY(db.indexCandidateBound(*index, entry.second, bound));
        if (!best || bound < bestBound) {
            best = index;
            bestRange = &entry.second;
            bestBound = bound;
        }
    }
    if (!best) return db.instances(cls.id, true, out);
    std::vector<ObjectId> found;
    BV_TRY(db.indexCandidates(*best, *bestRange, found));
    out.clear();
    for (ObjectId id : found) {
        db.store.trimDecoded();
        ObjectForValues o;
        BV_TRY(db.store.lookupForValues(id, o));
        // An index may also give objects outside the queried class, for instance those of a
        // superclass that it covers. Objects that are no longer found are skipped.
        if (o && db.schema.isSubclassOf(o.cls(), cls.id)) out.push_back(id);
    }
    // An index yields objects by key, while the scan is ascending by identifier. Sorting keeps the
    // order of an unsorted SELECT the same whether or not an index was used, and erase with unique
    // needs equal identifiers side by side.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return success();
}

// The instances of cls and its subclasses matching where (every one without a condition), in
// identifier order.
bool matching(const Database &db, const ClassDef &cls, const Expr *where, std::vector<ObjectId> &out,
              SqlError &error) {
    std::unique_ptr<Condition> condition;
    std::vector<ColumnValue> columns;
    if (where) {
        ConditionCompiler compiler(db, cls, error);
        if (!compiler.compile(*where, condition)) return false;
        // Sized once, before the first row: a cached value may point into its own ColumnValue, so
        // the vector must not grow or move while rows are evaluated.
        columns.resize(compiler.columnCount());
    }
    std::vector<ObjectId> all;
    Outcome o = candidates(db, cls, condition.get(), all);
    if (!o.ok()) return failUnlocated(error, o);
    // Without a condition the candidates are the answer, so no object has to be tested.
    if (!condition) {
        out = std::move(all);
        return true;
    }
    out.clear();
    for (ObjectId id : all) {
        db.store.trimDecoded();
        // The cache belongs to one object. Without this reset the next object would be judged by
        // the values of the one before it, through pointers into an object that trimDecoded may
        // have let go.
        for (ColumnValue &column : columns) column.value = nullptr;
        Row row{db, id, Value(), error, columns};
        Value::integer(BV_OID, id, row.oid);
        const bool holds = evaluate(*condition, row);
        // Tested before holds is looked at: after a failed division the comparison gives false,
        // and a NOT above it would turn that into a match.
        if (row.failed) return false;
        if (holds) out.push_back(id);
    }
    return true;
}

// ------------------------------------------------------------------------- statements

bool runSelect(Connection &c, const Select &s, bool wantRows, ExecResult &out, SqlError &error) {
    // SELECT reads through the read view; the statements that change something ask for the write
    // view instead.
    const Database *db = nullptr;
    Outcome view = c.readView(db);
    if (!view.ok()) return failUnlocated(error, view);
    const ClassDef *cls = nullptr;
    if (!findClass(*db, s.className, cls, error)) return false;

    // Result columns and sort keys are resolved before the search, so an unknown name is reported
    // even when no object matches.
    out.columns.clear();
    if (s.star) {
        for (ObjectId a : cls->attributes) {
            const AttributeDef *def = db->schema.findAttribute(a);
            if (def) out.columns.push_back(ResultColumn{def->name, def->type, def->id});
        }
    } else {
        for (const SelectColumn &col : s.columns) {
            if (col.isOid) {
                // Attribute 0 marks the identifier column; the loop that builds the rows tests for
                // it and reads no attribute.
                out.columns.push_back(ResultColumn{"OID", BV_OID, 0});
                continue;
            }
            const AttributeDef *def = nullptr;
            if (!findAttribute(db->schema, *cls, col.name, def, error)) return false;
            out.columns.push_back(ResultColumn{def->name, def->type, def->id});
        }
    }

    struct Key {
        ObjectId attribute;  // 0 for OID
        bool descending;
    };
    std::vector<Key> keys;
    for (const OrderKey &k : s.orderBy) {
        if (k.isOid) {
            keys.push_back(Key{0, k.descending});
            continue;
        }
        const AttributeDef *def = nullptr;
        if (!findAttribute(db->schema, *cls, k.column, def, error)) return false;
        keys.push_back(Key{def->id, k.descending});
    }

    std::vector<ObjectId> ids;
    if (!matching(*db, *cls, s.where.get(), ids, error)) return false;

    if (!keys.empty()) {
        // Each object's keys are copied first (null where it has none), so that the sort reads no
        // object and each is read once; a key that cannot be read fails the statement, not the order.
        const size_t width = keys.size();
        // One flat array, with key k of object i at i * width + k: with two keys, the second key
        // of object 3 is at 3 * 2 + 1 = 7.
        std::vector<Value> keyValues(ids.size() * width);
        for (size_t i = 0; i < ids.size(); ++i) {
            db->store.trimDecoded();
            for (size_t k = 0; k < width; ++k) {
                // The slot of an OID key stays null and is not used, as the sort compares the
                // identifiers themselves.
                if (keys[k].attribute == 0) continue;
                Value &key = keyValues[i * width + k];
                const Value *v = nullptr;
                const Outcome read = db->getValue(ids[i], keys[k].attribute, key, v, nullptr);
                if (!read.ok()) return failUnlocated(error, read);
                // The value may have been put into key or may lie in the object. In the second
                // case it is copied now, because the object may be released on a later pass. The
                // test avoids copying a value onto itself.
                if (v != &key) key = *v;
            }
        }
        std::vector<size_t> order(ids.size());
        // Positions are sorted rather than identifiers, since keyValues is found by position.
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Stable, so that objects with equal keys keep the ascending identifier order in which
        // matching gave them, also under a descending key.
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            for (size_t k = 0; k < width; ++k) {
                int cmp = 0;
                if (keys[k].attribute == 0) cmp = ids[x] < ids[y] ? -1 : (ids[x] > ids[y] ? 1 : 0);
                else cmp = Value::compare(keyValues[x * width + k], keyValues[y * width + k]);
                // The first key that differs decides and later ones are not looked at. Descending
                // swaps the test instead of negating it, so equal keys still fall through to the
                // next key.
                if (cmp != 0) return keys[k].descending ? cmp > 0 : cmp < 0;
            }
            // Equal in all keys: the comparison must say "not less" both ways, or the sort would
            // lack a valid ordering.
            return false;
        });
        std::vector<ObjectId> sorted;
        sorted.reserve(ids.size());
        for (size_t i : order) sorted.push_back(ids[i]);
        ids = std::move(sorted);
    }

    // The identifiers and columns are returned in any case; the values are read only for a caller
    // that wants them.
    if (wantRows) {
        out.rows.clear();
        out.rows.reserve(ids.size());
        for (ObjectId id : ids) {
            db->store.trimDecoded();
            std::vector<Value> row;
            row.reserve(out.columns.size());
            for (const ResultColumn &col : out.columns) {
                Value v;
                if (col.attribute == 0) {
                    Value::integer(BV_OID, id, v);
                } else {
                    const Value *p = nullptr;
                    const Outcome read = db->getValue(id, col.attribute, v, p, nullptr);
                    if (!read.ok()) return failUnlocated(error, read);
                    // As with the sort keys, a value that lies in the object is copied, so the
                    // finished rows depend on no object.
                    if (p != &v) v = *p;
                }
                row.push_back(std::move(v));
            }
            out.rows.push_back(std::move(row));
        }
    }
    out.resultType = BV_SQL_SELECT_RESULT;
    out.cls = cls->id;
    // Must be taken before the next line moves ids away.
    out.count = static_cast<uint32_t>(ids.size());
    out.objects = std::move(ids);
    out.message = plural(out.count, "object") + " selected";
    return true;
}

// One column of the INSERT. Exactly one pointer is set for a named column, and it decides how the
// literal at that place is read.
struct InsertColumn {
    const AttributeDef *attribute = nullptr;
    const RelationshipDef *relationship = nullptr;
};

bool runInsert(Connection &c, const Insert &ins, ExecResult &out, SqlError &error) {
    Database *db = nullptr;
    Outcome view = c.writeView(db);
    if (!view.ok()) return failUnlocated(error, view);
    const ClassDef *cls = nullptr;
    if (!findClass(*db, ins.className, cls, error)) return false;

    std::vector<InsertColumn> columns;
    std::vector<Location> columnAt;
    if (ins.columns.empty()) {
        // Without a column list the tuples give the class's attributes alone; relationships have
        // to be named to be set.
        for (ObjectId a : cls->attributes) columns.push_back(InsertColumn{db->schema.findAttribute(a), nullptr});
    } else {
        std::unordered_set<std::string> seen;
        for (const Name &n : ins.columns) {
            // The second insertion of a name reports false, so the repeated name is refused at its
            // second place.
            if (!seen.insert(n.text).second) {
                return fail(error, Status::INVALID_PROPERTY, n.at, n.text + " is named twice");
            }
            InsertColumn col;
            col.attribute = db->schema.findClassAttribute(cls->id, n.text);
            // Looked for as a relationship only if there is no attribute of that name.
            if (!col.attribute) col.relationship = db->schema.findClassRelationship(cls->id, n.text);
            if (!col.attribute && !col.relationship) {
                return fail(error, Status::INVALID_PROPERTY, n.at,
                            "class " + cls->name + " has no attribute or relationship " + n.text);
            }
            columns.push_back(col);
        }
    }

    // Every value of every row, converted before anything is made.
    struct PreparedRow {
        // Both vectors get one slot per column, so that one index serves both. A relationship's
        // slot in values stays null, and an attribute's slot in successors stays empty.
        std::vector<Value> values;                   // by column (attributes)
        std::vector<std::vector<ObjectId>> successors;  // by column (relationships)
        Location at;
    };
    std::vector<PreparedRow> prepared;
    prepared.reserve(ins.rows.size());
    for (const auto &row : ins.rows) {
        PreparedRow p;
        // An empty tuple has no token of its own to point at, so the class name stands in for it.
        p.at = row.empty() ? ins.className.at : row.front().at;
        if (row.size() != columns.size()) {
            return fail(error, Status::INVALID_REQUEST, p.at,
                        "expected " + std::to_string(columns.size()) + " values, found " +
                            std::to_string(row.size()));
        }
        p.values.resize(columns.size());
        p.successors.resize(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const Literal &lit = row[i];
            if (columns[i].attribute) {
                if (!literalToValue(lit, columns[i].attribute->type, p.values[i], error)) return false;
                continue;
            }
            const RelationshipDef &rel = *columns[i].relationship;
            std::vector<const Literal *> items;
            // A list gives its elements, a lone literal gives one item and NULL gives none, so (5)
            // and 5 as a single reference lead to the same successors.
            if (lit.kind == Literal::Kind::List) {
                for (const Literal &e : lit.elements) items.push_back(&e);
            } else if (lit.kind != Literal::Kind::Null) {
                items.push_back(&lit);
            }
            for (const Literal *item : items) {
                // The range is checked on the 64-bit value before the cast, so a number too large
                // for an identifier cannot turn into some other object's. An element that is
                // itself a list fails the kind test.
                if (item->kind != Literal::Kind::Integer || item->integer <= 0 ||
                    item->integer > static_cast<int64_t>(kMaxObjectId)) {
                    return fail(error, Status::TYPEMISMATCH, item->at,
                                "a relationship takes object identifiers");
                }
                ObjectId succ = static_cast<ObjectId>(item->integer);
                bool isInstance = false;
                const Object *found = nullptr;
                const Outcome read = db->store.lookup(succ, found);
                if (!read.ok()) return failAt(error, read, item->at);
                // A missing object and one of the wrong class are refused alike. Since this runs
                // before the first object is made, a row cannot refer to an object that the same
                // statement inserts.
                if (!found || !db->isInstanceOf(succ, rel.destination, isInstance).ok() || !isInstance) {
                    return fail(error, Status::INVALDESTINATION, item->at,
                                "object " + std::to_string(succ) + " is no instance of the destination of " +
                                    rel.name);
                }
                p.successors[i].push_back(succ);
            }
            // An empty set is accepted for a relationship of cardinality one; more than one
            // successor is refused here, before anything is made.
            if (rel.cardinality == Cardinality::One && p.successors[i].size() > 1) {
                return fail(error, Status::INVALSUCCSNB, lit.at, rel.name + " takes one successor");
            }
        }
        prepared.push_back(std::move(p));
    }

    std::vector<ObjectId> made;
    // Takes back the objects made so far, newest first, so a refused INSERT leaves none of its
    // rows. A caller must run it before it returns the error.
    auto undo = [&]() {
        for (auto it = made.rbegin(); it != made.rend(); ++it) removeObject(c, *db, *it);
    };
    for (const PreparedRow &p : prepared) {
        ObjectId id = 0;
        Outcome o = db->createObject(cls->id, id);
        if (!o.ok()) {
            undo();
            return failAt(error, o, p.at);
        }
        // Noted at once, before any value is set, so that undo also removes an object that was
        // made but not completely filled.
        made.push_back(id);
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].attribute) {
                o = db->setValue(id, columns[i].attribute->id, p.values[i]);
            }
            // Empty for an attribute column, so one of the two steps runs per column. The check
            // inside the loop stops at the first successor refused and leaves the outcome for the
            // test below.
            for (ObjectId succ : p.successors[i]) {
                if (!o.ok()) break;
                o = db->addSuccessor(id, columns[i].relationship->id, succ,
                                     static_cast<int32_t>(SuccessorPosition::Append), 0);
            }
            if (!o.ok()) {
                undo();
                return failAt(error, o, p.at);
            }
        }
    }
    out.resultType = BV_SQL_INSERT_RESULT;
    out.count = static_cast<uint32_t>(made.size());
    out.message = plural(out.count, "object") + " inserted";
    return true;
}

bool runUpdate(Connection &c, const Update &up, ExecResult &out, SqlError &error) {
    Database *db = nullptr;
    Outcome view = c.writeView(db);
    if (!view.ok()) return failUnlocated(error, view);
    const ClassDef *cls = nullptr;
    if (!findClass(*db, up.className, cls, error)) return false;

    struct Prepared {
        ObjectId attribute;
        Value value;
        Location at;
    };
    // All assignments are resolved and converted before the search, so a wrong type is reported
    // even if no object matches.
    std::vector<Prepared> sets;
    for (const Assignment &a : up.assignments) {
        const AttributeDef *def = nullptr;
        if (!findAttribute(db->schema, *cls, a.attribute, def, error)) return false;
        Prepared p{def->id, Value(), a.attribute.at};
        if (!literalToValue(a.value, def->type, p.value, error)) return false;
        sets.push_back(std::move(p));
    }
    std::vector<ObjectId> ids;
    // The identifiers are collected before the first change, so UPDATE t SET a = a's new value
    // cannot change which objects its own WHERE finds.
    if (!matching(*db, *cls, up.where.get(), ids, error)) return false;

    struct Old {
        ObjectId id, attribute;
        Value value;
    };
    std::vector<Old> old;
    for (ObjectId id : ids) {
        db->store.trimDecoded();
        for (const Prepared &p : sets) {
            const Value *v = nullptr;
            bool isDefault = false;
            Outcome o = db->getValue(id, p.attribute, v, &isDefault);
            if (o.ok()) {
                // Copied before setValue changes it. An attribute that held its default is noted
                // as a null value, which keeps it apart from one that was given an equal value.
                old.push_back(Old{id, p.attribute, isDefault || !v ? Value() : *v});
                o = db->setValue(id, p.attribute, p.value);
            }
            if (!o.ok()) {
                // Newest first, which matters when an attribute is assigned twice. If a was 1 and
                // the statement sets 2 and then 3, old holds 1 and then 2; going backwards
                // restores 2 and last 1.
                for (auto it = old.rbegin(); it != old.rend(); ++it) db->setValue(it->id, it->attribute, it->value);
                // Reported at the attribute of the assignment that was refused, the same for
                // whichever object it failed on.
                return failAt(error, o, p.at);
            }
        }
    }
    out.resultType = BV_SQL_UPDATE_RESULT;
    out.count = static_cast<uint32_t>(ids.size());
    out.message = plural(out.count, "object") + " updated";
    return true;
}

bool runDelete(Connection &c, const Delete &d, ExecResult &out, SqlError &error) {
    Database *db = nullptr;
    Outcome view = c.writeView(db);
    if (!view.ok()) return failUnlocated(error, view);
    const ClassDef *cls = nullptr;
    if (!findClass(*db, d.className, cls, error)) return false;
    std::vector<ObjectId> ids;
    // The search is finished before the first removal, so the loop below does not change what it
    // runs over.
    if (!matching(*db, *cls, d.where.get(), ids, error)) return false;
    for (ObjectId id : ids) {
        db->store.trimDecoded();
        // Goes through removeObject and not straight to the database, so that selections on this
        // database lose the object too.
        Outcome o = removeObject(c, *db, id);
        if (!o.ok()) return failAt(error, o, d.className.at);
    }
    out.resultType = BV_SQL_DELETE_RESULT;
    out.count = static_cast<uint32_t>(ids.size());
    out.message = plural(out.count, "object") + " removed";
    return true;
}

bool runCreateClass(Connection &c, const CreateClass &cc, ExecResult &out, SqlError &error) {
    Database *db = nullptr;
    Outcome view = c.writeView(db);
    if (!view.ok()) return failUnlocated(error, view);
    if (db->schema.findClass(cc.name.text)) {
        return fail(error, Status::CLASS_NAME_USED, cc.name.at, "class " + cc.name.text + " exists");
    }
    const ClassDef *super = nullptr;
    if (cc.superclass && !findClass(*db, *cc.superclass, super, error)) return false;

    // Names, types, defaults and destinations, checked before anything is made.
    std::unordered_set<std::string> names;
    // Attributes and relationships share one set of names, and inherited ones count as taken: a
    // relationship may not repeat the name of an attribute of this class or of its superclass.
    auto checkName = [&](const Name &n) {
        bool inherited = super && (db->schema.findClassAttribute(super->id, n.text) ||
                                   db->schema.findClassRelationship(super->id, n.text));
        if (inherited || !names.insert(n.text).second) {
            return fail(error, Status::MULTIPLYDEFINEDPROP, n.at, n.text + " is defined twice");
        }
        return true;
    };
    std::vector<Value> defaults;
    for (const AttributeDecl &a : cc.attributes) {
        if (!checkName(a.name)) return false;
        if (!isStorableType(a.type)) {
            return fail(error, Status::INVALATTTYPE, a.typeAt, typeWord(a.type) + " holds no value");
        }
        if (a.entryPoint && !isTextType(a.type)) {
            return fail(error, Status::INVALATTTYPE, a.name.at, "an entry point must be a text attribute");
        }
        Value v;
        if (a.defaultValue && !literalToValue(*a.defaultValue, a.type, v, error)) return false;
        // Pushed for attributes without a default as well, as a null value, so that defaults[i]
        // belongs to attribute i.
        defaults.push_back(std::move(v));
    }
    std::vector<ObjectId> destinations;
    for (const RelationshipDecl &r : cc.relationships) {
        if (!checkName(r.name)) return false;
        ObjectId dest = 0;
        // A relationship may lead to the class being created, which the schema does not know yet,
        // so a lookup would fail. The 0 noted for it is replaced by the new identifier once the
        // class exists.
        if (r.destination.text != cc.name.text) {
            const ClassDef *d = nullptr;
            if (!findClass(*db, r.destination, d, error)) return false;
            dest = d->id;
        }
        destinations.push_back(dest);  // 0: the class being made
    }

    // The model checks the rest; should it refuse a step, the schema is put back.
    const Schema before = db->schema;
    ObjectId clsId = 0;
    auto refuse = [&](const Outcome &o, Location at) {
        // Puts the whole schema back at once. Definition pointers obtained earlier must not be
        // used after this.
        db->schema = before;
        return failAt(error, o, at);
    };
    Outcome o = db->createClass(cc.name.text, super ? super->id : 0, clsId);
    if (!o.ok()) return refuse(o, cc.name.at);
    for (size_t i = 0; i < cc.attributes.size(); ++i) {
        const AttributeDecl &a = cc.attributes[i];
        ObjectId id = 0;
        o = db->addAttribute(clsId, a.name.text, a.type, defaults[i], a.entryPoint, id);
        if (!o.ok()) return refuse(o, a.name.at);
    }
    std::vector<ObjectId> rels;
    for (size_t i = 0; i < cc.relationships.size(); ++i) {
        const RelationshipDecl &r = cc.relationships[i];
        ObjectId id = 0;
        o = db->addRelationship(clsId, r.name.text, destinations[i] ? destinations[i] : clsId,
                                r.many ? Cardinality::Many : Cardinality::One, id);
        if (!o.ok()) return refuse(o, r.name.at);
        rels.push_back(id);
    }
    // Inverses: the destination's relationship of that name, made (cardinality MANY, back to
    // this class) when the destination lacks it.
    for (size_t i = 0; i < cc.relationships.size(); ++i) {
        const RelationshipDecl &r = cc.relationships[i];
        if (!r.inverse) continue;
        const ObjectId dest = destinations[i] ? destinations[i] : clsId;
        ObjectId inv = 0;
        if (const RelationshipDef *found = db->schema.findClassRelationship(dest, r.inverse->text)) {
            inv = found->id;
        } else if (db->schema.findClassAttribute(dest, r.inverse->text)) {
            return refuse(Outcome(Status::INVALIREL, r.inverse->text + " is an attribute"), r.inverse->at);
        } else {
            // This adds a relationship to an existing class when the destination is not the new
            // one; the saved schema undoes that as well if a later step is refused.
            o = db->addRelationship(dest, r.inverse->text, clsId, Cardinality::Many, inv);
            if (!o.ok()) return refuse(o, r.inverse->at);
        }
        const RelationshipDef *self = db->schema.findRelationship(rels[i]);
        // Two relationships of the new class may name each other. If x names y as its inverse and
        // y names x, the pair is made at x, and at y the inverse is found in place already.
        if (self && self->inverse == inv) continue;  // paired from the other side already
        o = db->setInverse(rels[i], inv);
        if (!o.ok()) return refuse(o, r.inverse->at);
    }
    out.resultType = BV_SQL_CLASS_RESULT;
    out.cls = clsId;
    out.message = "class " + cc.name.text + " created";
    return true;
}

bool runCreateIndex(Connection &c, const CreateIndex &ci, ExecResult &out, SqlError &error) {
    Database *db = nullptr;
    Outcome view = c.writeView(db);
    if (!view.ok()) return failUnlocated(error, view);
    if (db->schema.findIndex(ci.name.text)) {
        return fail(error, Status::INDEXEXISTS, ci.name.at, "index " + ci.name.text + " exists");
    }
    const ClassDef *cls = nullptr;
    if (!findClass(*db, ci.className, cls, error)) return false;
    // The criteria keep the written order of the keys. They carry the attribute's identifier and
    // type, so createIndex gets no names to resolve.
    std::vector<IndexCriterionDef> criteria;
    for (const IndexKey &k : ci.keys) {
        const AttributeDef *def = nullptr;
        if (!findAttribute(db->schema, *cls, k.attribute, def, error)) return false;
        IndexCriterionDef crit;
        crit.attribute = def->id;
        crit.type = def->type;
        // 1 stands for descending and 0 for ascending.
        crit.order = k.descending ? 1 : 0;
        criteria.push_back(crit);
    }
    ObjectId id = 0;
    Outcome o = db->createIndex(ci.name.text, {cls->id}, criteria, id);
    if (!o.ok()) return failAt(error, o, ci.name.at);
    out.resultType = BV_SQL_INDEX_RESULT;
    out.message = "index " + ci.name.text + " created";
    return true;
}

// The bytes of the character of UTF-8 that starts at s[at]: 2 to 4 for a well-formed sequence,
// 1 for an ASCII character and for a byte that starts none. The lead byte gives the length and
// the range of the second byte, which leaves out overlong forms, surrogates and what lies above
// U+10FFFF.
size_t characterLength(std::string_view s, size_t at) {
    // Read as unsigned: a plain char may be signed, and bytes from 0x80 up would then fail all the
    // range tests below.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[at + k]); };
    const unsigned char lead = byte(0);
    size_t n = 1;
    unsigned char low = 0x80, high = 0xbf;
    // For C3 A9, the lead C3 gives length 2 and A9 lies within 80 to BF, so the result is 2. For
    // E0 80 80 the lower limit is raised to A0, the second byte 80 misses it, and the result is 1.
    if (lead >= 0xc2 && lead <= 0xdf) {
        n = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        n = 3;
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        n = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    }
    // The length is compared with what is left before byte 1 is read, so a sequence cut off at the
    // end of the text counts as single bytes and nothing past the end is touched.
    if (n == 1 || n > s.size() - at || byte(1) < low || byte(1) > high) return 1;
    for (size_t k = 2; k < n; ++k)
        if (byte(k) < 0x80 || byte(k) > 0xbf) return 1;
    return n;
}

}  // namespace

bool likeMatch(std::string_view text, std::string_view pattern) {
    // Greedy match over characters with one backtrack point: the last '%' seen. The pattern's
    // '%' is tested first, so that it stays a wildcard where the text holds a '%' too. Both
    // positions stay at the starts of characters, so equal bytes there are equal characters.
    size_t t = 0, p = 0, starP = std::string_view::npos, starT = 0;
    // Each pass advances the text, steps over a '%' or moves the backtrack point one character on.
    // The comparison is byte for byte, so case matters, and the pattern has no escape: '%' and '_'
    // are wildcards wherever they stand.
    while (t < text.size()) {
        const size_t tn = characterLength(text, t);
        if (p < pattern.size() && pattern[p] == '%') {
            // The '%' first takes nothing: the text position stays, and the rest of the pattern is
            // tried from here. Forgetting an earlier '%' is harmless, because what stood between
            // the two has matched at its earliest place.
            starP = p++;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            const size_t pn = characterLength(pattern, p);
            // An underscore takes one whole character, so it steps over the two bytes of C3 A9 at
            // once. Otherwise the characters must have the same bytes.
            if (pattern[p] == '_' || text.substr(t, tn) == pattern.substr(p, pn)) {
                t += tn;
                p += pn;
                continue;
            }
        }
        if (starP == std::string_view::npos) return false;
        // The last '%' takes one character more and the pattern after it starts again. For "abcbd"
        // and "a%bd", "bd" is tried at the first b and fails on c, fails at c, then matches at the
        // second b.
        p = starP + 1;
        starT += characterLength(text, starT);
        t = starT;
    }
    while (p < pattern.size() && pattern[p] == '%') ++p;
    // The text is used up and a trailing '%' may match nothing, but other characters left in the
    // pattern need text: "ab" matches "ab%" and not "ab_". An empty text matches an empty pattern
    // or one made of '%' alone.
    return p == pattern.size();
}

bool execute(Connection &c, std::string_view text, bool wantRows, ExecResult &out, SqlError &error) {
    // Cleared first, so nothing of an earlier statement remains. After a failure it may still hold
    // part of a result, such as the columns, so it is to be read only when true is returned.
    out = ExecResult();
    Statement statement;
    if (!parseStatement(text, statement, error)) return false;
    // The type of the parsed alternative picks the runner at compile time. All six kinds of
    // statement have a branch, and a new kind would need one here, or it would return false
    // without an error being set.
    return std::visit(
        [&](const auto &s) -> bool {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, Select>) return runSelect(c, s, wantRows, out, error);
            if constexpr (std::is_same_v<T, Insert>) return runInsert(c, s, out, error);
            if constexpr (std::is_same_v<T, Update>) return runUpdate(c, s, out, error);
            if constexpr (std::is_same_v<T, Delete>) return runDelete(c, s, out, error);
            if constexpr (std::is_same_v<T, CreateClass>) return runCreateClass(c, s, out, error);
            if constexpr (std::is_same_v<T, CreateIndex>) return runCreateIndex(c, s, out, error);
            return false;
        },
        statement);
}

}  // namespace bv::sql
