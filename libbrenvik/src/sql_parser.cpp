/*
 * Parses one statement by recursive descent. parseStatement() tokenizes the whole text, and
 * Parser::statement() picks a routine by the leading words, which fills its structure in grammar
 * order. Conditions go down a ladder from OR through AND, NOT, comparison, sum and product to sign
 * and operand; each rung calls the next, and that gives the precedence. The routines share the
 * token cursor and the error slot: the first failure fills the slot and throws Stop, which unwinds
 * to parseStatement(). No schema is consulted, so names are checked for form only.
 */
#include "sql_parser.h"

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "brenvik.h"
#include "sql_lexer.h"
#include "values.h"

namespace bv::sql {

namespace {

// Words that name() refuses as identifiers. OID, ONE, MANY, POINT and TIMESTAMP are matched by the
// grammar but left out, so they still work as names; OID has to stay out, since select() and
// operand() read it through name(). A word added here makes statements that use it as a name fail.
const char *const kReserved[] = {
    "AND",   "ASC",    "BY",     "CARDINALITY", "CLASS",  "CREATE",       "DEFAULT",
    "DELETE", "DESC",  "ENTRY",  "FALSE",       "FROM",   "INDEX",        "INSERT",
    "INTO",  "INVERSE", "IS",    "LIKE",        "LIST",   "NOT",          "NULL",
    "ON",    "OR",     "ORDER",  "RELATIONSHIP", "SELECT", "SET",         "TO",
    "TRUE",  "UNDER",  "UPDATE", "VALUES",      "WHERE",
};

bool isReserved(const Token &t) {
    if (t.kind != TokenKind::Word) return false;
    for (const char *k : kReserved) {
        if (equalsKeyword(t.text, k)) return true;
    }
    return false;
}

// Thrown inside the parser only, caught by parseStatement: the first error ends the parse.
struct Stop {};

class Parser {
public:
    // There must be at least one token, which tokenize() ensures, because peek() falls back on the
    // last. tokens_ does not change afterwards, so a reference to a token stays valid when the
    // cursor moves; many routines keep one across next().
    Parser(std::vector<Token> tokens, SqlError &error) : tokens_(std::move(tokens)), error_(error) {}

    Statement statement() {
        // The branches only look at the first word and leave it to the routine they call; CREATE
        // is consumed here because the word after it decides. No return is needed after
        // expected(), which does not come back.
        Statement result = [&]() -> Statement {
            if (peek().isWord("CREATE")) {
                next();
                if (peek().isWord("CLASS")) return createClass();
                if (peek().isWord("INDEX")) return createIndex();
                expected("CLASS or INDEX");
            }
            if (peek().isWord("INSERT")) return insert();
            if (peek().isWord("UPDATE")) return update();
            if (peek().isWord("DELETE")) return deleteFrom();
            if (peek().isWord("SELECT")) return select();
            expected("a statement (CREATE, INSERT, UPDATE, DELETE or SELECT)");
        }();
        if (peek().isSymbol(";")) next();
        // Refuses text left over after a complete statement, and also brings out a lexer error
        // that no routine ran into: DELETE FROM t # fails here with the lexer's message for #.
        if (!peek().is(TokenKind::End)) expected("end of statement");
        return result;
    }

private:
    std::vector<Token> tokens_;
    size_t at_ = 0;
    SqlError &error_;
    // Number of DepthGuards alive; it falls again as the routines return.
    int depth_ = 0;
    // AND, OR and arithmetic operators met so far in the statement; never lowered.
    int terms_ = 0;

    const Token &peek(size_t ahead = 0) const {
        size_t i = at_ + ahead;
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token &next() {
        const Token &t = tokens_[at_];
        // The cursor does not pass the last token, so reading on at the end yields the same End or
        // Error token again.
        if (at_ + 1 < tokens_.size()) ++at_;
        return t;
    }
    static Location where(const Token &t) { return Location{t.line, t.position}; }

    // Stop carries nothing, so error_ has to be complete before the throw.
    [[noreturn]] void failAt(const Token &t, Status status, std::string message) {
        error_.status = status;
        error_.located = true;
        error_.at = where(t);
        error_.message = std::move(message);
        throw Stop{};
    }

    // Names what was expected and what was found instead; a lexer error reports itself.
    [[noreturn]] void expected(const std::string &what) {
        // The error is placed at the current token, so a caller must not consume the offending
        // token first.
        const Token &t = peek();
        if (t.is(TokenKind::Error)) {
            failAt(t, Status::SYNTAX_ERROR, std::string(t.error) + " '" + std::string(t.text) + "'");
        }
        std::string found = t.is(TokenKind::End) ? "end of text" : "'" + std::string(t.text) + "'";
        failAt(t, Status::SYNTAX_ERROR, "expected " + what + ", found " + found);
    }

    void keyword(const char *kw) {
        if (!peek().isWord(kw)) expected(kw);
        next();
    }

    bool acceptKeyword(const char *kw) {
        if (!peek().isWord(kw)) return false;
        next();
        return true;
    }

    void symbol(const char *s) {
        if (!peek().isSymbol(s)) expected(std::string("'") + s + "'");
        next();
    }

    bool acceptSymbol(const char *s) {
        if (!peek().isSymbol(s)) return false;
        next();
        return true;
    }

    // [ASC | DESC] after a key: whether it is descending.
    bool descending() {
        if (acceptKeyword("DESC")) return true;
        acceptKeyword("ASC");
        return false;
    }

    Name name(const char *what) {
        const Token &t = peek();
        if (!t.is(TokenKind::Word) || isReserved(t)) expected(what);
        next();
        return Name{std::string(t.text), where(t)};
    }

    // CREATE CLASS name [UNDER name] '(' member {',' member} ')'
    Statement createClass() {
        keyword("CLASS");
        CreateClass c;
        c.name = name("class name");
        if (acceptKeyword("UNDER")) c.superclass = name("superclass name");
        symbol("(");
        do {
            member(c);
        } while (acceptSymbol(","));
        symbol(")");
        return c;
    }

    void member(CreateClass &c) {
        Name n = name("attribute or relationship name");
        // The name is read before the kind of member is known; RELATIONSHIP behind it decides, and
        // anything else must be a type word.
        if (acceptKeyword("RELATIONSHIP")) {
            RelationshipDecl r;
            r.name = std::move(n);
            keyword("TO");
            r.destination = name("destination class name");
            if (acceptKeyword("CARDINALITY")) {
                // Only ONE changes the field, so leaving the clause out declares the same as MANY.
                // The next() below consumes either word.
                if (peek().isWord("ONE")) {
                    r.many = false;
                } else if (!peek().isWord("MANY")) {
                    expected("ONE or MANY");
                }
                next();
            }
            if (acceptKeyword("INVERSE")) r.inverse = name("inverse relationship name");
            c.relationships.push_back(std::move(r));
            return;
        }
        AttributeDecl a;
        a.name = std::move(n);
        const Token &t = peek();
        a.typeAt = where(t);
        // A negative result means that the word names no type. The token is consumed only after
        // the check, so the error points at the word itself.
        a.type = t.is(TokenKind::Word) ? typeFromWord(std::string(t.text)) : -1;
        if (a.type < 0) expected("a type word or RELATIONSHIP");
        next();
        // ENTRY POINT and DEFAULT may come in either order.
        for (;;) {
            if (acceptKeyword("ENTRY")) {
                keyword("POINT");
                a.entryPoint = true;
            } else if (acceptKeyword("DEFAULT")) {
                a.defaultValue = literal();
            } else {
                break;
            }
        }
        c.attributes.push_back(std::move(a));
    }

    // CREATE INDEX name ON name '(' key {',' key} ')'
    Statement createIndex() {
        keyword("INDEX");
        CreateIndex ix;
        ix.name = name("index name");
        keyword("ON");
        ix.className = name("class name");
        symbol("(");
        do {
            // Checked before the key is read, so the error stands at the first key too many. The
            // message spells the limit out and has to follow BV_MAX_INDEX_CRITERIA.
            if (ix.keys.size() == BV_MAX_INDEX_CRITERIA) {
                failAt(peek(), Status::SYNTAX_ERROR, "an index has at most 4 keys");
            }
            IndexKey k;
            k.attribute = name("attribute name");
            k.descending = descending();
            ix.keys.push_back(std::move(k));
        } while (acceptSymbol(","));
        symbol(")");
        return ix;
    }

    // INSERT INTO name ['(' name {',' name} ')'] VALUES tuple {',' tuple}
    Statement insert() {
        keyword("INSERT");
        keyword("INTO");
        Insert ins;
        ins.className = name("class name");
        if (acceptSymbol("(")) {
            do {
                ins.columns.push_back(name("attribute name"));
            } while (acceptSymbol(","));
            symbol(")");
        }
        keyword("VALUES");
        do {
            const Token &open = peek();
            symbol("(");
            std::vector<Literal> row;
            do {
                row.push_back(literal());
            } while (acceptSymbol(","));
            // Lengths can be compared only when columns are listed; without a list the number of
            // attributes is unknown here and the row passes as it is. With two columns, VALUES (1)
            // gives "expected 2 values, found 1", placed at the row's opening parenthesis.
            if (!ins.columns.empty() && row.size() != ins.columns.size()) {
                failAt(open, Status::SYNTAX_ERROR,
                       "expected " + std::to_string(ins.columns.size()) + " values, found " +
                           std::to_string(row.size()));
            }
            symbol(")");
            ins.rows.push_back(std::move(row));
        } while (acceptSymbol(","));
        return ins;
    }

    // UPDATE name SET name '=' literal {',' ...} [WHERE condition]
    Statement update() {
        keyword("UPDATE");
        Update up;
        up.className = name("class name");
        keyword("SET");
        do {
            Assignment a;
            a.attribute = name("attribute name");
            symbol("=");
            // Takes a literal, not an expression: SET a = b fails at b, and in SET a = 1 + 2 the +
            // is refused because the value ended with the 1.
            a.value = literal();
            up.assignments.push_back(std::move(a));
        } while (acceptSymbol(","));
        if (acceptKeyword("WHERE")) up.where = whereCondition();
        return up;
    }

    // DELETE FROM name [WHERE condition]
    Statement deleteFrom() {
        keyword("DELETE");
        keyword("FROM");
        Delete d;
        d.className = name("class name");
        if (acceptKeyword("WHERE")) d.where = whereCondition();
        return d;
    }

    // SELECT ('*' | column {',' column}) FROM name [WHERE condition] [ORDER BY ...]
    Statement select() {
        keyword("SELECT");
        Select s;
        if (acceptSymbol("*")) {
            s.star = true;
        } else {
            do {
                SelectColumn c;
                // Has to be asked before name() consumes the word.
                c.isOid = peek().isWord("OID");
                c.name = name("'*' or a column name");
                s.columns.push_back(std::move(c));
            } while (acceptSymbol(","));
        }
        keyword("FROM");
        s.className = name("class name");
        if (acceptKeyword("WHERE")) s.where = whereCondition();
        if (acceptKeyword("ORDER")) {
            keyword("BY");
            do {
                OrderKey k;
                k.isOid = peek().isWord("OID");
                k.column = name("column name");
                k.descending = descending();
                s.orderBy.push_back(std::move(k));
            } while (acceptSymbol(","));
        }
        return s;
    }

    // Bounds the recursion, and so the stack, by counting nested calls of condition(), negation(),
    // unary() and literal(). A condition such as a = 1 reaches depth 4, and each pair of
    // parentheses around it adds 3. Nested lists count too, also in the values of INSERT and
    // UPDATE and in defaults.
    struct DepthGuard {
        Parser &p;
        explicit DepthGuard(Parser &parser) : p(parser) {
            // A throw from a constructor skips the destructor, so depth_ stays raised; this has no
            // effect, as the parse ends here.
            if (++p.depth_ > kMaxConditionDepth) {
                p.failAt(p.peek(), Status::STMT_TOO_COMPLEX, "condition nested too deeply");
            }
        }
        ~DepthGuard() { --p.depth_; }
    };

    // A chain of AND / OR makes a tree as deep as it is long, which its users walk
    // recursively; so the terms of one statement are bounded too.
    void countTerm() {
        // x AND y AND z counts 2, and so does a + b * c. Comparisons, LIKE and IS do not count,
        // since they cannot be chained.
        if (++terms_ > kMaxConditionTerms) {
            failAt(peek(), Status::STMT_TOO_COMPLEX, "condition has too many terms");
        }
    }

    // Also makes the nodes with one operand: Not, Like, IsNull and Negate pass nullptr as r. The
    // caller sets op, arith, negated or constant afterwards where the kind needs it.
    static std::unique_ptr<Expr> binary(Expr::Kind kind, std::unique_ptr<Expr> l, std::unique_ptr<Expr> r,
                                        Location at) {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->at = at;
        e->left = std::move(l);
        e->right = std::move(r);
        return e;
    }

    // The top node alone decides. Columns and constants are values, even TRUE, so WHERE TRUE is
    // refused and a flag has to be written as flag = TRUE.
    static bool isCondition(const Expr &e) {
        switch (e.kind) {
        case Expr::Kind::Compare:
        case Expr::Kind::And:
        case Expr::Kind::Or:
        case Expr::Kind::Not:
        case Expr::Kind::Like:
        case Expr::Kind::IsNull:
            return true;
        default:
            return false;
        }
    }

    // A value where a condition must stand: what should follow it is missing.
    void requireCondition(const Expr &e) {
        if (!isCondition(e)) expected("a comparison, LIKE or IS");
    }

    // A condition where a value must stand (an operand of a comparison or of arithmetic).
    void requireValue(const Expr &e, const Token &at) {
        if (isCondition(e)) failAt(at, Status::SYNTAX_ERROR, "a condition is no value");
    }

    // The condition of a WHERE clause.
    std::unique_ptr<Expr> whereCondition() {
        auto e = condition();
        requireCondition(*e);
        return e;
    }

    // condition := conjunction {OR conjunction}
    std::unique_ptr<Expr> condition() {
        DepthGuard guard(*this);
        auto e = conjunction();
        while (peek().isWord("OR")) {
            // Done while the cursor still stands on OR, so a OR b = 1 reports that a comparison
            // was expected where 'OR' was found.
            requireCondition(*e);
            Location at = where(next());
            countTerm();
            auto right = conjunction();
            requireCondition(*right);
            // The tree so far becomes the left operand: x OR y OR z groups as (x OR y) OR z.
            e = binary(Expr::Kind::Or, std::move(e), std::move(right), at);
        }
        return e;
    }

    // conjunction := negation {AND negation}
    std::unique_ptr<Expr> conjunction() {
        auto e = negation();
        // AND sits one rung below OR and so binds tighter: x OR y AND z means x OR (y AND z).
        while (peek().isWord("AND")) {
            requireCondition(*e);
            Location at = where(next());
            countTerm();
            auto right = negation();
            requireCondition(*right);
            e = binary(Expr::Kind::And, std::move(e), std::move(right), at);
        }
        return e;
    }

    // negation := NOT negation | predicate
    std::unique_ptr<Expr> negation() {
        DepthGuard guard(*this);
        if (peek().isWord("NOT")) {
            Location at = where(next());
            // The operand is another negation, not a conjunction: NOT NOT x is accepted, and NOT a
            // = 1 AND b = 2 means (NOT a = 1) AND b = 2.
            auto e = negation();
            requireCondition(*e);
            return binary(Expr::Kind::Not, std::move(e), nullptr, at);
        }
        return predicate();
    }

    // predicate := sum [compare sum | [NOT] LIKE string | IS [NOT] NULL]
    // Without a comparison the sum stands alone: a parenthesized condition, or a value that
    // arithmetic or a comparison further out takes (its consumer checks which it needs).
    std::unique_ptr<Expr> predicate() {
        auto left = sum();
        const Token &t = peek();
        static const std::pair<const char *, Expr::Op> ops[] = {
            {"=", Expr::Op::Eq}, {"<>", Expr::Op::Ne}, {"!=", Expr::Op::Ne}, {"<", Expr::Op::Lt},
            {"<=", Expr::Op::Le}, {">", Expr::Op::Gt}, {">=", Expr::Op::Ge}};
        // At most one comparison is taken. In a = b = c the second = stays unread and is refused
        // further out.
        for (const auto &[text, op] : ops) {
            if (t.isSymbol(text)) {
                // The left side can be a condition only if it came in parentheses, as in (a = 1) =
                // b. Its start is not kept, so the error stands at the operator.
                requireValue(*left, t);
                next();
                const Token &rightAt = peek();
                auto right = sum();
                requireValue(*right, rightAt);
                auto e = binary(Expr::Kind::Compare, std::move(left), std::move(right), where(t));
                e->op = op;
                return e;
            }
        }
        bool negated = false;
        // NOT is consumed only with LIKE right behind it; otherwise it stays unread for a caller
        // to refuse.
        if (t.isWord("NOT") && peek(1).isWord("LIKE")) {
            requireValue(*left, t);
            next();
            negated = true;
        }
        if (peek().isWord("LIKE")) {
            requireValue(*left, peek());
            Location at = where(next());
            // With this check literal() below can only return a String, so a pattern is never a
            // column or an expression.
            if (!peek().is(TokenKind::String)) expected("a pattern string");
            auto e = binary(Expr::Kind::Like, std::move(left), nullptr, at);
            e->negated = negated;
            e->constant = literal();
            return e;
        }
        if (peek().isWord("IS")) {
            requireValue(*left, peek());
            Location at = where(next());
            bool isNot = acceptKeyword("NOT");
            keyword("NULL");
            auto e = binary(Expr::Kind::IsNull, std::move(left), nullptr, at);
            e->negated = isNot;
            return e;
        }
        return left;
    }

    // sum := product {('+' | '-') product}
    std::unique_ptr<Expr> sum() {
        auto e = product();
        // Looping instead of recursing groups from the left: 10 - 4 - 3 is (10 - 4) - 3, which is
        // 3. In a -5 the sign is taken here as the operator, because the left operand is already
        // complete.
        for (;;) {
            const Token &t = peek();
            Expr::Arith op;
            if (t.isSymbol("+")) {
                op = Expr::Arith::Add;
            } else if (t.isSymbol("-")) {
                op = Expr::Arith::Sub;
            } else {
                return e;
            }
            requireValue(*e, t);
            next();
            countTerm();
            const Token &rightAt = peek();
            auto right = product();
            requireValue(*right, rightAt);
            e = binary(Expr::Kind::Arith, std::move(e), std::move(right), where(t));
            e->arith = op;
        }
    }

    // product := unary {('*' | '/') unary}
    std::unique_ptr<Expr> product() {
        auto e = unary();
        // The whole product is built before sum() looks for its own operator, so 2 + 3 * 4
        // multiplies first.
        for (;;) {
            const Token &t = peek();
            Expr::Arith op;
            if (t.isSymbol("*")) {
                op = Expr::Arith::Mul;
            } else if (t.isSymbol("/")) {
                op = Expr::Arith::Div;
            } else {
                return e;
            }
            requireValue(*e, t);
            next();
            countTerm();
            const Token &rightAt = peek();
            auto right = unary();
            requireValue(*right, rightAt);
            e = binary(Expr::Kind::Arith, std::move(e), std::move(right), where(t));
            e->arith = op;
        }
    }

    // unary := '-' unary | operand     (a sign before a number belongs to the literal)
    std::unique_ptr<Expr> unary() {
        DepthGuard guard(*this);
        const Token &t = peek();
        // A sign directly before a number is left to literal(), which needs it for the range
        // check. Other operands, as in -a or -(a + b), get a Negate node; - -5 is a Negate over
        // the literal -5.
        if ((t.isSymbol("-") || t.isSymbol("+")) &&
            !(peek(1).is(TokenKind::Integer) || peek(1).is(TokenKind::Real))) {
            next();
            const Token &operandAt = peek();
            auto e = unary();
            requireValue(*e, operandAt);
            // A plus leaves no node, but its operand has still been checked to be a value.
            if (t.isSymbol("+")) return e;
            return binary(Expr::Kind::Negate, std::move(e), nullptr, where(t));
        }
        return operand();
    }

    // operand := '(' condition ')' | column | literal
    std::unique_ptr<Expr> operand() {
        const Token &t = peek();
        if (t.isSymbol("(")) {
            next();
            // What stands inside may be a condition or a value, so it is returned unchecked and
            // the consumer decides. The parentheses leave no node, only the grouping.
            auto e = condition();
            symbol(")");
            return e;
        }
        auto e = std::make_unique<Expr>();
        e->at = where(t);
        // TIMESTAMP opens a literal only with a string right behind it; otherwise it is read as a
        // column of that name.
        if (t.is(TokenKind::Word) && !isReserved(t) &&
            !(t.isWord("TIMESTAMP") && peek(1).is(TokenKind::String))) {
            e->kind = t.isWord("OID") ? Expr::Kind::Oid : Expr::Kind::Column;
            e->column = name("column name");
            return e;
        }
        if (!startsLiteral(t)) expected("a column name or a value");
        e->kind = Expr::Kind::Constant;
        e->constant = literal();
        return e;
    }

    // Has to agree with the openings that literal() accepts. operand() asks here first so that its
    // error can offer a column name as well as a value.
    bool startsLiteral(const Token &t) const {
        return t.is(TokenKind::Integer) || t.is(TokenKind::Real) || t.is(TokenKind::String) ||
               t.isSymbol("-") || t.isSymbol("+") || t.isSymbol("{") || t.isWord("NULL") ||
               t.isWord("TRUE") || t.isWord("FALSE") || t.isWord("LIST") ||
               (t.isWord("TIMESTAMP") && peek(1).is(TokenKind::String));
    }

    // literal := NULL | TRUE | FALSE | ['+'|'-'] number | string | TIMESTAMP string | list
    Literal literal() {
        DepthGuard guard(*this);
        Literal lit;
        const Token &t = peek();
        lit.at = where(t);
        // A Literal as constructed stands for NULL, so only its location has been set.
        if (t.isWord("NULL")) {
            next();
            return lit;
        }
        if (t.isWord("TRUE") || t.isWord("FALSE")) {
            lit.kind = Literal::Kind::Boolean;
            lit.boolean = t.isWord("TRUE");
            next();
            return lit;
        }
        if (t.is(TokenKind::String)) {
            lit.kind = Literal::Kind::String;
            lit.text = unquote(t.text);
            next();
            return lit;
        }
        if (t.isWord("TIMESTAMP")) {
            next();
            if (!peek().is(TokenKind::String)) expected("a timestamp string");
            lit.kind = Literal::Kind::Timestamp;
            lit.text = unquote(next().text);
            return lit;
        }
        if (t.isWord("LIST") || t.isSymbol("{")) {
            // The opening picks the closing sign: { ends with }, while LIST needs a parenthesis on
            // both sides. Both forms may be empty, and elements may be lists themselves.
            const char *close = t.isSymbol("{") ? "}" : ")";
            next();
            if (*close == ')') symbol("(");
            lit.kind = Literal::Kind::List;
            if (!acceptSymbol(close)) {
                do {
                    lit.elements.push_back(literal());
                } while (acceptSymbol(","));
                symbol(close);
            }
            return lit;
        }
        bool negative = false;
        if (t.isSymbol("-") || t.isSymbol("+")) {
            negative = t.isSymbol("-");
            next();
        }
        const Token &n = peek();
        if (n.is(TokenKind::Integer)) {
            lit.kind = Literal::Kind::Integer;
            // The sign is converted together with the digits: -9223372036854775808 fits in 64
            // bits, but 9223372036854775808 without the sign does not and is refused.
            std::string digits = (negative ? "-" : "") + std::string(n.text);
            errno = 0;
            char *end = nullptr;
            long long v = std::strtoll(digits.c_str(), &end, 10);
            if (errno == ERANGE) failAt(n, Status::INVALID_NUM_VALUE, "integer out of range");
            lit.integer = v;
            next();
            return lit;
        }
        if (n.is(TokenKind::Real)) {
            lit.kind = Literal::Kind::Real;
            std::string digits = (negative ? "-" : "") + std::string(n.text);
            errno = 0;
            double v = std::strtod(digits.c_str(), nullptr);
            // strtod may report ERANGE for results too small as well as too large. The size test
            // refuses only the large ones: 1e999 fails, while 1e-999 passes as zero or a value
            // next to it.
            if (errno == ERANGE && (v > 1.0 || v < -1.0)) {
                failAt(n, Status::INVALID_NUM_VALUE, "number out of range");
            }
            lit.real = v;
            next();
            return lit;
        }
        expected("a value");
    }
};

}  // namespace

bool parseStatement(std::string_view text, Statement &out, SqlError &error) {
    try {
        Parser p(tokenize(text), error);
        // Assigned only once the whole text has parsed, so a failed parse leaves out as it was.
        // Only Stop is caught; other exceptions, such as a failed allocation, go on to the caller.
        out = p.statement();
        return true;
    } catch (const Stop &) {
        return false;
    }
}

}  // namespace bv::sql
