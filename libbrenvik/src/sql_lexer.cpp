/*
 * Turns a statement text into a vector of tokens in one pass from left to right, and holds the
 * word and string helpers the parser applies to them. tokenize() builds a Lexer, whose run() calls
 * next() until it gives End or Error. next() skips blanks and comments, notes where the token
 * starts and picks its kind from the first characters. The cursor, line number and line start move
 * only in advance(), which keeps positions right across line breaks.
 */
#include "sql_lexer.h"

#include <cctype>

namespace bv::sql {

// Only word is folded to upper case, so keyword must already be upper case. The cast keeps bytes
// above 127 from reaching toupper as negative values, which would be undefined behaviour.
bool equalsKeyword(std::string_view word, std::string_view keyword) {
    if (word.size() != keyword.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != static_cast<unsigned char>(keyword[i]))
            return false;
    }
    return true;
}

bool Token::isWord(std::string_view keyword) const {
    return kind == TokenKind::Word && equalsKeyword(text, keyword);
}

std::string unquote(std::string_view quoted) {
    std::string out;
    if (quoted.size() < 2) return out;
    out.reserve(quoted.size() - 2);
    // The bounds leave out the outer quotes. For 'it''s' the loop copies i and t, copies the first
    // inner quote and skips the second, then copies s.
    for (size_t i = 1; i + 1 < quoted.size(); ++i) {
        out.push_back(quoted[i]);
        if (quoted[i] == '\'') ++i;  // '' stands for one quote
    }
    return out;
}

namespace {

bool isWordStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::vector<Token> run() {
        std::vector<Token> tokens;
        for (;;) {
            Token t = next();
            tokens.push_back(t);
            if (t.kind == TokenKind::End || t.kind == TokenKind::Error) break;
        }
        return tokens;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
    int32_t line_ = 1;
    size_t lineStart_ = 0;

    bool more(size_t ahead = 0) const { return at_ + ahead < text_.size(); }
    // Gives '\0' past the end, which matches none of the characters tested for, so lookahead needs
    // no bounds check. Loops that run until a character is found still need more().
    char peek(size_t ahead = 0) const { return more(ahead) ? text_[at_ + ahead] : '\0'; }

    void advance() {
        if (text_[at_] == '\n') {
            ++line_;
            lineStart_ = at_ + 1;
        }
        ++at_;
    }

    // The text runs from start to the cursor, which must already stand behind the token. Line and
    // line start are passed in because a string or comment may have moved line_ on since its first
    // character. With start 12 on a line that begins at 10, the position is 3.
    Token make(TokenKind kind, size_t start, int32_t line, size_t lineStart) const {
        Token t;
        t.kind = kind;
        t.text = text_.substr(start, at_ - start);
        t.line = line;
        t.position = static_cast<int32_t>(start - lineStart + 1);
        return t;
    }

    Token fail(size_t start, int32_t line, size_t lineStart, const char *why) const {
        Token t = make(TokenKind::Error, start, line, lineStart);
        t.error = why;
        return t;
    }

    // Skips blanks and comments; an unterminated block comment is reported at its start.
    const char *skipSpace(size_t &errStart, int32_t &errLine, size_t &errLineStart) {
        for (;;) {
            while (more() && std::isspace(static_cast<unsigned char>(peek()))) advance();
            if (peek() == '-' && peek(1) == '-') {
                while (more() && peek() != '\n') advance();
            } else if (peek() == '/' && peek(1) == '*') {
                errStart = at_;
                errLine = line_;
                errLineStart = lineStart_;
                advance();
                advance();
                while (more() && !(peek() == '*' && peek(1) == '/')) advance();
                if (!more()) return "unterminated comment";
                advance();
                advance();
            } else {
                return nullptr;
            }
        }
    }

    Token next() {
        size_t errStart = 0, errLineStart = 0;
        int32_t errLine = 0;
        if (const char *why = skipSpace(errStart, errLine, errLineStart)) {
            return fail(errStart, errLine, errLineStart, why);
        }
        const size_t start = at_;
        const int32_t line = line_;
        const size_t lineStart = lineStart_;
        if (!more()) return make(TokenKind::End, start, line, lineStart);

        const char c = peek();
        if (isWordStart(c)) {
            while (more() && isWordChar(peek())) advance();
            return make(TokenKind::Word, start, line, lineStart);
        }
        if (isDigit(c) || (c == '.' && isDigit(peek(1)))) return number(start, line, lineStart);
        if (c == '\'') {
            advance();
            for (;;) {
                if (!more()) return fail(start, line, lineStart, "unterminated string");
                if (peek() == '\'') {
                    advance();
                    // A second quote right behind the first is data and the loop goes on; anything
                    // else means the first one closed the string.
                    if (peek() != '\'') break;
                }
                advance();
            }
            return make(TokenKind::String, start, line, lineStart);
        }
        // Tried before the single characters, else <= would come out as < and =. A lone ! is in
        // neither list and ends as an unexpected character.
        static const char *const twoChar[] = {"<>", "!=", "<=", ">="};
        for (const char *op : twoChar) {
            if (c == op[0] && peek(1) == op[1]) {
                advance();
                advance();
                return make(TokenKind::Symbol, start, line, lineStart);
            }
        }
        if (std::string_view("=<>(),;.*{}+-/").find(c) != std::string_view::npos) {
            advance();
            return make(TokenKind::Symbol, start, line, lineStart);
        }
        advance();
        return fail(start, line, lineStart, "unexpected character");
    }

    Token number(size_t start, int32_t line, size_t lineStart) {
        bool real = false;
        while (more() && isDigit(peek())) advance();
        if (peek() == '.') {
            real = true;
            advance();
            while (more() && isDigit(peek())) advance();
        }
        // The e starts an exponent only when digits follow, signed or not: 2e-3 is one Real, while
        // the e of a bare 2e is left for the check below.
        if ((peek() == 'e' || peek() == 'E') &&
            (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
            real = true;
            advance();
            if (peek() == '+' || peek() == '-') advance();
            while (more() && isDigit(peek())) advance();
        }
        // 12abc becomes one Error token holding the whole run, not the Integer 12 and the Word
        // abc.
        if (more() && isWordChar(peek())) {
            while (more() && isWordChar(peek())) advance();
            return fail(start, line, lineStart, "malformed number");
        }
        return make(real ? TokenKind::Real : TokenKind::Integer, start, line, lineStart);
    }
};

}  // namespace

std::vector<Token> tokenize(std::string_view text) { return Lexer(text).run(); }

}  // namespace bv::sql
