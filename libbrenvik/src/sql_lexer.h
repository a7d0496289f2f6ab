// The SQL lexer: cuts a statement text into tokens.
//
// A token is a view into the text it came from (the text must outlive the tokens) with the line
// and the position of its first character, both counted from 1; the position counts bytes from
// the start of the line, so on line 1 it counts from the start of the text. Words are not
// classified here: the parser compares them with its keywords without regard to case.
// Comments run from "--" to the end of the line, or from "/*" to "*/". A character that starts
// no token, an unterminated string or comment gives one Error token, which ends the stream.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bv::sql {

enum class TokenKind {
    End,         // after the last token; its location is just past the text
    Word,        // identifier or keyword: a letter or '_', then letters, digits, '_'
    Integer,     // digits only
    Real,        // digits with a '.' or an exponent
    String,      // '...' with '' for a quote; text holds the quotes, see unquote()
    Symbol,      // = <> != < <= > >= ( ) , ; . * { } + - /
    Error        // text holds the offending characters; message() says why
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string_view text;
    int32_t line = 1;
    int32_t position = 1;
    const char *error = nullptr;  // Error tokens only: what is wrong

    bool is(TokenKind k) const { return kind == k; }
    bool isSymbol(std::string_view s) const { return kind == TokenKind::Symbol && text == s; }
    // A word equal to keyword (upper case) without regard to case.
    bool isWord(std::string_view keyword) const;
};

// Tokenizes the whole text; the last token is End or Error.
std::vector<Token> tokenize(std::string_view text);

// The value of a String token: the quotes removed and each '' turned into one quote.
std::string unquote(std::string_view quoted);

// Case-insensitive comparison of a word with an upper-case keyword.
bool equalsKeyword(std::string_view word, std::string_view keyword);

}  // namespace bv::sql
