// The SQL parser: recursive descent over the lexer's tokens, one function per grammar rule.
//
//   statement   := createClass | createIndex | insert | update | delete | select  [';']
//   createClass := CREATE CLASS name [UNDER name] '(' member {',' member} ')'
//   member      := name typeWord {ENTRY POINT | DEFAULT literal}
//                | name RELATIONSHIP TO name [CARDINALITY (ONE | MANY)] [INVERSE name]
//   createIndex := CREATE INDEX name ON name '(' key {',' key} ')'      -- at most 4 keys
//   key         := name [ASC | DESC]
//   insert      := INSERT INTO name ['(' name {',' name} ')'] VALUES tuple {',' tuple}
//   tuple       := '(' literal {',' literal} ')'
//   update      := UPDATE name SET name '=' literal {',' name '=' literal} [WHERE condition]
//   delete      := DELETE FROM name [WHERE condition]
//   select      := SELECT ('*' | column {',' column}) FROM name [WHERE condition]
//                  [ORDER BY column [ASC | DESC] {',' column [ASC | DESC]}]
//   column      := OID | name
//   condition   := conjunction {OR conjunction}
//   conjunction := negation {AND negation}
//   negation    := NOT negation | predicate
//   predicate   := sum [compare sum | [NOT] LIKE string | IS [NOT] NULL]
//   compare     := '=' | '<>' | '!=' | '<' | '<=' | '>' | '>='
//   sum         := product {('+' | '-') product}
//   product     := unary {('*' | '/') unary}
//   unary       := '-' unary | operand
//   operand     := '(' condition ')' | column | literal
// A predicate without a comparison is a parenthesized condition or a value; where a condition
// must stand (WHERE, AND, OR, NOT) a value is an error, and so is a condition where a value must
// stand (compared, or in arithmetic).
//   literal     := NULL | TRUE | FALSE | ['+' | '-'] number | string | TIMESTAMP string
//                | LIST '(' [literal {',' literal}] ')' | '{' [literal {',' literal}] '}'
//
// Keywords are case-insensitive and reserved (they cannot name a class or an attribute); OID is
// the object identifier wherever a column may stand. Type words are the value type names
// without their BV_ prefix (STRING, INTEGER, DOUBLE_LIST, TIMESTAMP, BYTES, ...).
//
// The parser stops at the first error and reports the location of the offending token and
// what it expected there; it never touches the database, so a statement that fails to parse
// changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sql_ast.h"
#include "status.h"

namespace bv::sql {

// An SQL error: its status, its text, and where in the statement text it lies (located is
// false for failures that belong to no token: no transaction, no connection, ...).
struct SqlError {
    Status status = Status::SYNTAX_ERROR;
    bool located = false;
    Location at;
    std::string message;
};

// Parses one statement. Returns true and fills out, or false and fills error.
bool parseStatement(std::string_view text, Statement &out, SqlError &error);

// Deepest nesting of conditions and list literals, and most AND / OR terms in one statement;
// more gives BRENVIK_STMT_TOO_COMPLEX.
constexpr int kMaxConditionDepth = 200;
constexpr int kMaxConditionTerms = 1000;

}  // namespace bv::sql
