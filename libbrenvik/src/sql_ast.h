// The parsed form of one SQL statement.
//
// The tree owns copies of every name and text it needs, so it outlives the statement text.
// Every node that can be named in an error carries the location (line, position, from 1) of
// the token that starts it; the executor reports its own errors (unknown class, wrong type)
// at those locations. Names are kept as written; the executor matches them with the schema.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bv::sql {

struct Location {
    int32_t line = 1;
    int32_t position = 1;
};

struct Name {
    std::string text;
    Location at;
};

// A constant as written. Lists hold their elements; a timestamp keeps its text, which the
// executor reads (so an impossible date is reported at the literal).
struct Literal {
    enum class Kind { Null, Boolean, Integer, Real, String, Timestamp, List };
    Kind kind = Kind::Null;
    bool boolean = false;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;               // String, Timestamp
    std::vector<Literal> elements;  // List
    Location at;
};

// A WHERE condition. Operands of comparisons are values: columns (attributes, or the OID
// pseudo-column), literals, and arithmetic over them (Arith, Negate).
struct Expr {
    enum class Kind { Column, Oid, Constant, Arith, Negate, Compare, And, Or, Not, Like, IsNull };
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    enum class Arith { Add, Sub, Mul, Div };
    Kind kind = Kind::Constant;
    Op op = Op::Eq;                // Compare
    Arith arith = Arith::Add;      // Arith
    bool negated = false;          // NOT LIKE, IS NOT NULL
    Name column;                   // Column
    Literal constant;              // Constant; the pattern of Like
    std::unique_ptr<Expr> left;    // Arith, Negate, Compare, And, Or, Not, Like, IsNull
    std::unique_ptr<Expr> right;   // Arith, Compare, And, Or
    Location at;
};

struct AttributeDecl {
    Name name;
    int32_t type = 0;     // a BV_* type code
    Location typeAt;
    bool entryPoint = false;
    std::optional<Literal> defaultValue;
};

struct RelationshipDecl {
    Name name;
    Name destination;
    bool many = true;     // CARDINALITY MANY unless ONE is given
    std::optional<Name> inverse;
};

struct CreateClass {
    Name name;
    std::optional<Name> superclass;
    std::vector<AttributeDecl> attributes;
    std::vector<RelationshipDecl> relationships;
};

struct IndexKey {
    Name attribute;
    bool descending = false;
};

struct CreateIndex {
    Name name;
    Name className;
    std::vector<IndexKey> keys;  // 1 to 4
};

struct Insert {
    Name className;
    std::vector<Name> columns;              // empty: every attribute in schema order
    std::vector<std::vector<Literal>> rows; // one per VALUES tuple
};

struct Assignment {
    Name attribute;
    Literal value;
};

struct Update {
    Name className;
    std::vector<Assignment> assignments;
    std::unique_ptr<Expr> where;  // null: every instance
};

struct Delete {
    Name className;
    std::unique_ptr<Expr> where;
};

struct OrderKey {
    Name column;       // an attribute, or OID
    bool isOid = false;
    bool descending = false;
};

struct SelectColumn {
    Name name;
    bool isOid = false;
};

struct Select {
    bool star = false;
    std::vector<SelectColumn> columns;  // when not star
    Name className;
    std::unique_ptr<Expr> where;
    std::vector<OrderKey> orderBy;
};

using Statement = std::variant<CreateClass, CreateIndex, Insert, Update, Delete, Select>;

}  // namespace bv::sql
