/*
 * Checks how SQL text is cut into tokens: their kind, raw text, line and position. The parser's
 * error positions rest on these numbers, so a change here shows up in the parser and executor
 * tests too. Bad input does not throw; it ends the token list with an error token.
 */
#include "sql_lexer.h"

#include <gtest/gtest.h>

using bv::sql::Token;
using bv::sql::TokenKind;
using bv::sql::tokenize;

TEST(SqlLexer, EveryTokenKeepsItsLineAndPosition) {
    auto tokens = tokenize("SELECT a,\n  b FROM  c\n-- note\n\tWHERE x>=1.5");
    struct Want {
        TokenKind kind;
        const char *text;
        int32_t line, position;
    } want[] = {
        {TokenKind::Word, "SELECT", 1, 1}, {TokenKind::Word, "a", 1, 8},  {TokenKind::Symbol, ",", 1, 9},
        {TokenKind::Word, "b", 2, 3},      {TokenKind::Word, "FROM", 2, 5}, {TokenKind::Word, "c", 2, 11},
        {TokenKind::Word, "WHERE", 4, 2},  {TokenKind::Word, "x", 4, 8},  {TokenKind::Symbol, ">=", 4, 9},
        {TokenKind::Real, "1.5", 4, 11},   {TokenKind::End, "", 4, 14},
    };
    // Stops the test on a different count, because the loop uses the same index for both lists.
    ASSERT_EQ(tokens.size(), std::size(want));
    for (size_t i = 0; i < tokens.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i].kind, want[i].kind);
        EXPECT_EQ(tokens[i].text, want[i].text);
        EXPECT_EQ(tokens[i].line, want[i].line);
        EXPECT_EQ(tokens[i].position, want[i].position);
    }
}

TEST(SqlLexer, KeywordsAreCaseInsensitive) {
    auto tokens = tokenize("sElEcT");
    EXPECT_TRUE(tokens[0].isWord("SELECT"));
    // The whole word has to match, not just its beginning.
    EXPECT_FALSE(tokens[0].isWord("SELECTS"));
}

// A token keeps its text as written, quotes and doubled quotes included. Turning 'it''s' into it's
// is the separate job of unquote.
TEST(SqlLexer, NumbersStringsAndSymbols) {
    struct Case {
        const char *text;
        TokenKind kind;
        const char *tokenText;
    } cases[] = {
        {"42", TokenKind::Integer, "42"},   {"4.", TokenKind::Real, "4."},
        {".5", TokenKind::Real, ".5"},      {"1e-3", TokenKind::Real, "1e-3"},
        {"'it''s'", TokenKind::String, "'it''s'"}, {"''", TokenKind::String, "''"},
        {"<>", TokenKind::Symbol, "<>"},    {"!=", TokenKind::Symbol, "!="},
        {"<=", TokenKind::Symbol, "<="},    {"{", TokenKind::Symbol, "{"},
        {"/* c */x", TokenKind::Word, "x"}, {"_a1", TokenKind::Word, "_a1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = tokenize(c.text);
        EXPECT_EQ(tokens[0].kind, c.kind);
        EXPECT_EQ(tokens[0].text, c.tokenText);
    }
    EXPECT_EQ(bv::sql::unquote("'it''s'"), "it's");
    EXPECT_EQ(bv::sql::unquote("''"), "");
}

// The position is where the bad token starts, not where the text runs out: for the open string it
// is the opening quote at 3. Digits followed directly by letters are one malformed number, not a
// number and a word.
TEST(SqlLexer, BadInputGivesOneLocatedErrorToken) {
    struct Case {
        const char *text;
        int32_t line, position;
        const char *error;
    } cases[] = {
        {"a 'open", 1, 3, "unterminated string"},
        {"a\n  #", 2, 3, "unexpected character"},
        {"x /* never closed", 1, 3, "unterminated comment"},
        {"12ab", 1, 1, "malformed number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        auto tokens = tokenize(c.text);
        // Tokens before the error stay in the list, so the error token is looked for at the end.
        const Token &last = tokens.back();
        EXPECT_EQ(last.kind, TokenKind::Error);
        EXPECT_EQ(last.line, c.line);
        EXPECT_EQ(last.position, c.position);
        EXPECT_STREQ(last.error, c.error);
    }
}
