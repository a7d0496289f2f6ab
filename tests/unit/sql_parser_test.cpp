/*
 * Checks the syntax trees that parseStatement builds and the exact errors it gives for bad text.
 * No database or schema is involved, so names such as T or Person need not exist. Good statements
 * go through parseOk and are then taken out of the Statement variant by type. Bad ones are
 * compared by status, position and full message, and the last test holds the parser to its limit
 * on complexity.
 */
#include "sql_parser.h"

#include <gtest/gtest.h>

#include "brenvik.h"

using namespace bv::sql;

namespace {

// Returns the statement even when parsing failed, after recording the failure. The callers'
// std::get then throws if the variant holds another kind of statement, which ends that test.
Statement parseOk(const char *text) {
    Statement s;
    SqlError e;
    EXPECT_TRUE(parseStatement(text, s, e)) << text << ": " << e.message;
    return s;
}

}  // namespace

// Mixes upper and lower case in keywords and type words on purpose, while names must come back
// exactly as written. Attributes and relationships share one list in the text but are collected
// separately, each in its own order.
TEST(SqlParser, CreateClassWithAttributesRelationshipsAndSuperclass) {
    Statement s = parseOk(
        "create class Person under Being (name STRING ENTRY POINT, age integer DEFAULT 3,\n"
        " scores DOUBLE_LIST, born TIMESTAMP, photo BYTES,\n"
        " friends RELATIONSHIP TO Person CARDINALITY MANY INVERSE friendOf,\n"
        " boss relationship to Person cardinality one)");
    auto &c = std::get<CreateClass>(s);
    EXPECT_EQ(c.name.text, "Person");
    // Checked with ASSERT because the next line dereferences it; the same goes for the default
    // value and the inverse below.
    ASSERT_TRUE(c.superclass);
    EXPECT_EQ(c.superclass->text, "Being");
    ASSERT_EQ(c.attributes.size(), 5u);
    EXPECT_EQ(c.attributes[0].type, BV_STRING);
    EXPECT_TRUE(c.attributes[0].entryPoint);
    EXPECT_EQ(c.attributes[1].type, BV_INTEGER);
    ASSERT_TRUE(c.attributes[1].defaultValue);
    EXPECT_EQ(c.attributes[1].defaultValue->integer, 3);
    EXPECT_EQ(c.attributes[2].type, BV_DOUBLE_LIST);
    EXPECT_EQ(c.attributes[3].type, BV_TIMESTAMP);
    EXPECT_EQ(c.attributes[4].type, BV_BYTES);
    EXPECT_EQ(c.attributes[2].name.at.line, 2);
    EXPECT_EQ(c.attributes[2].name.at.position, 2);
    ASSERT_EQ(c.relationships.size(), 2u);
    EXPECT_TRUE(c.relationships[0].many);
    ASSERT_TRUE(c.relationships[0].inverse);
    EXPECT_EQ(c.relationships[0].inverse->text, "friendOf");
    EXPECT_FALSE(c.relationships[1].many);
    // INVERSE may be left out, and the field is then empty.
    EXPECT_FALSE(c.relationships[1].inverse);
}

// Also shows that one closing semicolon is accepted, and that ASC gives the same result as no
// direction at all.
TEST(SqlParser, CreateIndexKeysAndOrders) {
    auto s = parseOk("CREATE INDEX byName ON Person (name, age DESC, born ASC);");
    auto &ix = std::get<CreateIndex>(s);
    EXPECT_EQ(ix.name.text, "byName");
    EXPECT_EQ(ix.className.text, "Person");
    ASSERT_EQ(ix.keys.size(), 3u);
    EXPECT_FALSE(ix.keys[0].descending);
    EXPECT_TRUE(ix.keys[1].descending);
    EXPECT_FALSE(ix.keys[2].descending);
}

// Both rows have eight values because the column list has eight names; another count would be
// refused by the parser itself.
TEST(SqlParser, InsertLiteralsOfEveryKind) {
    auto s = parseOk(
        "INSERT INTO T (a, b, c, d, e, f, g, h) VALUES "
        "(-5, 2.5e1, 'it''s', TIMESTAMP '02-Feb-1999 08:33:21.123456', LIST(1, 2, 3), {}, NULL, TRUE),"
        "(1, 2, 'x', NULL, {1.5}, {'p', 'q'}, FALSE, +7)");
    auto &ins = std::get<Insert>(s);
    ASSERT_EQ(ins.columns.size(), 8u);
    ASSERT_EQ(ins.rows.size(), 2u);
    const auto &r = ins.rows[0];
    EXPECT_EQ(r[0].kind, Literal::Kind::Integer);
    // A sign directly before a number is taken into the literal, for minus here and for plus in
    // the last value of the second row.
    EXPECT_EQ(r[0].integer, -5);
    EXPECT_EQ(r[1].kind, Literal::Kind::Real);
    EXPECT_DOUBLE_EQ(r[1].real, 25.0);
    EXPECT_EQ(r[2].text, "it's");
    EXPECT_EQ(r[3].kind, Literal::Kind::Timestamp);
    // The timestamp stays text in the tree, without its quotes.
    EXPECT_EQ(r[3].text, "02-Feb-1999 08:33:21.123456");
    EXPECT_EQ(r[4].kind, Literal::Kind::List);
    ASSERT_EQ(r[4].elements.size(), 3u);
    EXPECT_EQ(r[4].elements[2].integer, 3);
    EXPECT_EQ(r[5].kind, Literal::Kind::List);
    // Empty braces are a list with no elements, which is not the same as NULL.
    EXPECT_TRUE(r[5].elements.empty());
    EXPECT_EQ(r[6].kind, Literal::Kind::Null);
    EXPECT_EQ(r[7].kind, Literal::Kind::Boolean);
    EXPECT_EQ(ins.rows[1][7].integer, 7);
    auto all = parseOk("insert into T values (1, 'a')");
    // An empty column list records that none was written. How many values are then right depends
    // on the class, which the parser does not know.
    EXPECT_TRUE(std::get<Insert>(all).columns.empty());
}

TEST(SqlParser, UpdateAndDelete) {
    auto u = parseOk("UPDATE T SET a = 1, b = 'x' WHERE OID = 12");
    auto &up = std::get<Update>(u);
    ASSERT_EQ(up.assignments.size(), 2u);
    ASSERT_TRUE(up.where);
    EXPECT_EQ(up.where->kind, Expr::Kind::Compare);
    // OID has its own expression kind instead of being an ordinary column name, and the same
    // distinction is made by isOid in column lists and ORDER BY.
    EXPECT_EQ(up.where->left->kind, Expr::Kind::Oid);
    auto d = parseOk("DELETE FROM T");
    // A missing WHERE leaves the pointer null, so code that uses the tree has to test it first.
    EXPECT_FALSE(std::get<Delete>(d).where);
}

// NOT binds tightest, then AND, then OR, and parentheses override this. The condition is read as a
// = 1 OR ((NOT b < 2) AND (c LIKE 'x%' OR d IS NOT NULL)), so the outer OR is the root of the
// tree.
TEST(SqlParser, SelectConditionsBindAndBeforeOr) {
    auto s = parseOk(
        "SELECT OID, name FROM P WHERE a = 1 OR NOT b < 2 AND (c LIKE 'x%' OR d IS NOT NULL) "
        "ORDER BY name DESC, OID");
    auto &sel = std::get<Select>(s);
    EXPECT_FALSE(sel.star);
    ASSERT_EQ(sel.columns.size(), 2u);
    EXPECT_TRUE(sel.columns[0].isOid);
    EXPECT_FALSE(sel.columns[1].isOid);
    const Expr &w = *sel.where;
    ASSERT_EQ(w.kind, Expr::Kind::Or);
    EXPECT_EQ(w.left->kind, Expr::Kind::Compare);
    ASSERT_EQ(w.right->kind, Expr::Kind::And);
    EXPECT_EQ(w.right->left->kind, Expr::Kind::Not);
    // NOT has one operand, kept in left, and that operand is the whole comparison b < 2, not just
    // b.
    EXPECT_EQ(w.right->left->left->op, Expr::Op::Lt);
    ASSERT_EQ(w.right->right->kind, Expr::Kind::Or);
    EXPECT_EQ(w.right->right->left->kind, Expr::Kind::Like);
    EXPECT_EQ(w.right->right->right->kind, Expr::Kind::IsNull);
    // IS NOT NULL is an IsNull node with a flag, not a Not node around one.
    EXPECT_TRUE(w.right->right->right->negated);
    ASSERT_EQ(sel.orderBy.size(), 2u);
    EXPECT_TRUE(sel.orderBy[0].descending);
    EXPECT_TRUE(sel.orderBy[1].isOid);
    EXPECT_TRUE(std::get<Select>(parseOk("select * from P")).star);
}

// The left side of the AND is read as ((a + 1) * (-b)) > (2 - (c / 4)). An opening parenthesis may
// begin either a value or a condition, and this statement has one of each.
TEST(SqlParser, ArithmeticBindsTighterThanComparisons) {
    auto s = parseOk("SELECT * FROM T WHERE (a + 1) * -b > 2 - c / 4 AND (x = 1)");
    const Expr &w = *std::get<Select>(s).where;
    ASSERT_EQ(w.kind, Expr::Kind::And);
    const Expr &cmp = *w.left;
    ASSERT_EQ(cmp.kind, Expr::Kind::Compare);
    EXPECT_EQ(cmp.op, Expr::Op::Gt);
    ASSERT_EQ(cmp.left->kind, Expr::Kind::Arith);
    EXPECT_EQ(cmp.left->arith, Expr::Arith::Mul);
    EXPECT_EQ(cmp.left->left->arith, Expr::Arith::Add);
    EXPECT_EQ(cmp.left->right->kind, Expr::Kind::Negate);
    ASSERT_EQ(cmp.right->kind, Expr::Kind::Arith);
    EXPECT_EQ(cmp.right->arith, Expr::Arith::Sub);
    EXPECT_EQ(cmp.right->right->arith, Expr::Arith::Div);
    // Parentheses leave no node of their own: (x = 1) is simply the comparison.
    EXPECT_EQ(w.right->kind, Expr::Kind::Compare);
    // A sign before a number is the literal's; a - 5 is a subtraction.
    auto n = parseOk("SELECT * FROM T WHERE a -5 = -5");
    const Expr &c = *std::get<Select>(n).where;
    EXPECT_EQ(c.left->kind, Expr::Kind::Arith);
    EXPECT_EQ(c.right->kind, Expr::Kind::Constant);
    EXPECT_EQ(c.right->constant.integer, -5);
}

TEST(SqlParser, BadStatementsReportWhereAndWhatWasExpected) {
    // Some errors point elsewhere than at a wrong word. A row of the wrong length is reported at
    // its opening parenthesis, 29, and an index with five keys at the fifth one, 34. A condition
    // used as a value is reported at the operator after it, or at its parenthesis when it is the
    // right operand. The message for the open string shows two quotes because the token's text
    // includes its own opening quote.
    struct Case {
        const char *text;
        bv::Status status;
        int32_t line, position;
        const char *message;
    } cases[] = {
        {"", bv::Status::SYNTAX_ERROR, 1, 1, "expected a statement (CREATE, INSERT, UPDATE, DELETE or SELECT), found end of text"},
        {"SELEC * FROM T", bv::Status::SYNTAX_ERROR, 1, 1, "expected a statement (CREATE, INSERT, UPDATE, DELETE or SELECT), found 'SELEC'"},
        {"SELECT * FORM T", bv::Status::SYNTAX_ERROR, 1, 10, "expected FROM, found 'FORM'"},
        {"SELECT *\nFROM T\nWHERE a = ", bv::Status::SYNTAX_ERROR, 3, 11, "expected a column name or a value, found end of text"},
        {"SELECT * FROM T WHERE a", bv::Status::SYNTAX_ERROR, 1, 24, "expected a comparison, LIKE or IS, found end of text"},
        {"SELECT * FROM select", bv::Status::SYNTAX_ERROR, 1, 15, "expected class name, found 'select'"},
        {"SELECT a b FROM T", bv::Status::SYNTAX_ERROR, 1, 10, "expected FROM, found 'b'"},
        {"SELECT * FROM T extra", bv::Status::SYNTAX_ERROR, 1, 17, "expected end of statement, found 'extra'"},
        {"SELECT * FROM T; SELECT * FROM T", bv::Status::SYNTAX_ERROR, 1, 18, "expected end of statement, found 'SELECT'"},
        {"SELECT * FROM T WHERE a = 'open", bv::Status::SYNTAX_ERROR, 1, 27, "unterminated string ''open'"},
        {"CREATE TABLE T (a INTEGER)", bv::Status::SYNTAX_ERROR, 1, 8, "expected CLASS or INDEX, found 'TABLE'"},
        {"CREATE CLASS T (a WHATEVER)", bv::Status::SYNTAX_ERROR, 1, 19, "expected a type word or RELATIONSHIP, found 'WHATEVER'"},
        {"CREATE CLASS T (a INTEGER", bv::Status::SYNTAX_ERROR, 1, 26, "expected ')', found end of text"},
        {"CREATE CLASS T (r RELATIONSHIP TO U CARDINALITY SOME)", bv::Status::SYNTAX_ERROR, 1, 49, "expected ONE or MANY, found 'SOME'"},
        {"CREATE INDEX i ON T (a, b, c, d, e)", bv::Status::SYNTAX_ERROR, 1, 34, "an index has at most 4 keys"},
        {"INSERT INTO T (a, b) VALUES (1)", bv::Status::SYNTAX_ERROR, 1, 29, "expected 2 values, found 1"},
        {"INSERT INTO T VALUES (1, )", bv::Status::SYNTAX_ERROR, 1, 26, "expected a value, found ')'"},
        {"INSERT INTO T VALUES (99999999999999999999)", bv::Status::INVALID_NUM_VALUE, 1, 23, "integer out of range"},
        {"INSERT INTO T VALUES (TIMESTAMP 5)", bv::Status::SYNTAX_ERROR, 1, 33, "expected a timestamp string, found '5'"},
        {"UPDATE T SET a 1", bv::Status::SYNTAX_ERROR, 1, 16, "expected '=', found '1'"},
        {"DELETE T", bv::Status::SYNTAX_ERROR, 1, 8, "expected FROM, found 'T'"},
        {"SELECT * FROM T WHERE a LIKE 3", bv::Status::SYNTAX_ERROR, 1, 30, "expected a pattern string, found '3'"},
        {"SELECT * FROM T ORDER name", bv::Status::SYNTAX_ERROR, 1, 23, "expected BY, found 'name'"},
        {"SELECT * FROM T WHERE a = 1 #", bv::Status::SYNTAX_ERROR, 1, 29, "unexpected character '#'"},
        {"SELECT * FROM T WHERE a + 1", bv::Status::SYNTAX_ERROR, 1, 28, "expected a comparison, LIKE or IS, found end of text"},
        {"SELECT * FROM T WHERE a AND b = 1", bv::Status::SYNTAX_ERROR, 1, 25, "expected a comparison, LIKE or IS, found 'AND'"},
        {"SELECT * FROM T WHERE NOT a", bv::Status::SYNTAX_ERROR, 1, 28, "expected a comparison, LIKE or IS, found end of text"},
        {"SELECT * FROM T WHERE (a = 1) + 2 = 3", bv::Status::SYNTAX_ERROR, 1, 31, "a condition is no value"},
        {"SELECT * FROM T WHERE a = (b = 1)", bv::Status::SYNTAX_ERROR, 1, 27, "a condition is no value"},
        {"SELECT * FROM T WHERE (a = 1", bv::Status::SYNTAX_ERROR, 1, 29, "expected ')', found end of text"},
        {"SELECT * FROM T WHERE a * = 2", bv::Status::SYNTAX_ERROR, 1, 27, "expected a column name or a value, found '='"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A new statement and error for each case, so that nothing left by the case before can
        // satisfy a check.
        Statement s;
        SqlError e;
        EXPECT_FALSE(parseStatement(c.text, s, e));
        EXPECT_EQ(e.status, c.status);
        EXPECT_TRUE(e.located);
        EXPECT_EQ(e.at.line, c.line);
        EXPECT_EQ(e.at.position, c.position);
        EXPECT_EQ(e.message, c.message);
    }
}

// Very deep input must be refused with a status instead of using up the stack. Three forms are
// tried: nested parentheses, nested lists and a long chain of conditions.
TEST(SqlParser, DeepNestingIsRefusedNotOverflowed) {
    std::string text = "SELECT * FROM T WHERE ";
    for (int i = 0; i < 100000; ++i) text += "(";
    Statement s;
    SqlError e;
    EXPECT_FALSE(parseStatement(text, s, e));
    // The parentheses are never closed, so a parser that read to the end would report a syntax
    // error. This status shows that the limit was reached first.
    EXPECT_EQ(e.status, bv::Status::STMT_TOO_COMPLEX);
    std::string lists = "INSERT INTO T VALUES (";
    for (int i = 0; i < 100000; ++i) lists += "{";
    EXPECT_FALSE(parseStatement(lists, s, e));
    EXPECT_EQ(e.status, bv::Status::STMT_TOO_COMPLEX);
    std::string chain = "SELECT * FROM T WHERE a = 1";
    // Even steps add OR and odd steps AND. The text has no nesting at all, so the limit must also
    // cover conditions that are merely strung together.
    for (int i = 0; i < 100000; ++i) chain += i % 2 ? " AND a = 1" : " OR a = 1";
    EXPECT_FALSE(parseStatement(chain, s, e));
    EXPECT_EQ(e.status, bv::Status::STMT_TOO_COMPLEX);
    std::string fits = "SELECT * FROM T WHERE a = 1";
    // The other side of the limit: 501 comparisons joined by AND are still accepted, so the limit
    // must not be lowered past that.
    for (int i = 0; i < 500; ++i) fits += " AND a = 1";
    EXPECT_TRUE(parseStatement(fits, s, e)) << e.message;
}
