// bvsql: the SQL shell of the embedded database, and the library's first outside client (it
// includes brenvik.h and nothing else of the library).
//
//   bvsql [--create] [--host HOST] DATABASE [-e SQL | FILE]
//
// Reads a script (the -e text, the FILE, or standard input), cuts it into statements at the
// semicolons that stand outside texts and comments, and runs them one after the other in one
// transaction, committed at the end. The first failing statement aborts the transaction, so a
// script either takes effect whole or not at all. A SELECT prints its rows as a table. A script
// of SELECTs only runs in a read-only transaction: it takes no write lock (so it neither waits
// for a writer nor holds one up) and writes nothing, so it also reads a database it may not write.
// An SQL error is printed as "line:position: message", counted in the script, followed by the
// script's line and a caret under the position. Exit status: 0 on success, 1 when a statement
// failed, 2 for a usage, database or transaction failure. With --create, a run that fails leaves
// no database behind: the file it made is removed again (never one that was there before), so
// that the corrected script can be run with --create once more.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "brenvik.h"

namespace {

struct Piece {
    std::string text;
    int32_t line = 1;      // where the piece starts in the script
    int32_t position = 1;
};

// Cuts a script into statements. A piece runs from just after the previous ';' to its own ';'
// (or the end); pieces with nothing but blanks and comments are dropped.
std::vector<Piece> splitScript(const std::string &script) {
    std::vector<Piece> pieces;
    Piece current;
    bool significant = false;
    int32_t line = 1, position = 1;
    size_t start = 0;
    auto cut = [&](size_t end, int32_t nextLine, int32_t nextPosition) {
        current.text = script.substr(start, end - start);
        if (significant) pieces.push_back(current);
        significant = false;
        start = end;
        current.line = nextLine;
        current.position = nextPosition;
    };
    size_t i = 0;
    auto step = [&]() {
        if (script[i] == '\n') {
            ++line;
            position = 1;
        } else {
            ++position;
        }
        ++i;
    };
    while (i < script.size()) {
        char c = script[i];
        if (c == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n') step();
        } else if (c == '/' && i + 1 < script.size() && script[i + 1] == '*') {
            step();
            step();
            while (i < script.size() && !(script[i] == '*' && i + 1 < script.size() && script[i + 1] == '/')) step();
            if (i < script.size()) {
                step();
                step();
            } else {
                significant = true;  // let the library report the open comment
            }
        } else if (c == '\'') {
            significant = true;
            step();
            while (i < script.size() && script[i] != '\'') step();
            if (i < script.size()) step();
        } else if (c == ';') {
            step();
            cut(i, line, position);
        } else {
            if (!std::isspace(static_cast<unsigned char>(c))) significant = true;
            step();
        }
    }
    cut(script.size(), line, position);
    return pieces;
}

// The first word of a statement, after blanks and comments.
std::string firstWord(const std::string &text) {
    size_t i = 0;
    while (i < text.size()) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            ++i;
        } else if (text.compare(i, 2, "--") == 0) {
            i = text.find('\n', i);
        } else if (text.compare(i, 2, "/*") == 0) {
            i = text.find("*/", i + 2);
            if (i != std::string::npos) i += 2;
        } else {
            break;
        }
    }
    std::string word;
    for (; i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'); ++i)
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    return word;
}

// Whether every statement is a SELECT. A script with any other first word (a misspelt one too)
// runs as before, under the write lock.
bool onlyReads(const std::vector<Piece> &pieces) {
    return std::all_of(pieces.begin(), pieces.end(), [](const Piece &p) { return firstWord(p.text) == "SELECT"; });
}

std::string lineOf(const std::string &script, int32_t line) {
    std::istringstream in(script);
    std::string text;
    for (int32_t i = 1; i <= line && std::getline(in, text); ++i) {
    }
    return text;
}

// Prints a located error against the script, with the line and a caret under the position.
void printLocated(const std::string &script, int32_t line, int32_t position, const std::string &message) {
    std::fprintf(stderr, "%d:%d: %s\n", line, position, message.c_str());
    std::string text = lineOf(script, line);
    std::fprintf(stderr, "%s\n", text.c_str());
    std::string caret;
    for (int32_t i = 1; i < position; ++i) {
        caret += (static_cast<size_t>(i - 1) < text.size() && text[i - 1] == '\t') ? '\t' : ' ';
    }
    std::fprintf(stderr, "%s^\n", caret.c_str());
}

// One cell of the current row as text, whatever its type.
std::string cellText(int32_t statement, uint32_t column) {
    std::vector<char> buffer(64);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int32_t type = BV_STRING;
        uint32_t size = static_cast<uint32_t>(buffer.size());
        BvStatus status = BvSQLGetRowValue(statement, column, &type, buffer.data(), &size);
        if (status == BRENVIK_NOTENOUGHSPACE && attempt == 0) {
            buffer.assign(size, '\0');
            continue;
        }
        if (!(status & 1)) return std::string("?");
        if (type == BV_NULL) return "NULL";
        return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }
    return "?";
}

// Prints a query's rows as an aligned table; returns false when stepping failed.
bool printRows(int32_t statement) {
    std::vector<std::string> names;
    for (uint32_t column = 1;; ++column) {
        uint32_t length = 0;
        if (!(BvSQLGetColumnInfo(statement, column, nullptr, nullptr, &length) & 1)) break;
        std::vector<char> name(length + 1, '\0');
        length = static_cast<uint32_t>(name.size());
        if (!(BvSQLGetColumnInfo(statement, column, nullptr, name.data(), &length) & 1)) break;
        names.emplace_back(name.data());
    }
    if (names.empty()) return true;  // not a query
    std::vector<std::vector<std::string>> rows;
    for (;;) {
        BvStatus status = BvSQLNextRow(statement);
        if (status == BRENVIK_ENDOFSTREAM) break;
        if (!(status & 1)) {
            std::fprintf(stderr, "bvsql: %s\n", BvError());
            return false;
        }
        std::vector<std::string> row;
        for (uint32_t column = 1; column <= names.size(); ++column) row.push_back(cellText(statement, column));
        rows.push_back(std::move(row));
    }
    std::vector<size_t> width(names.size());
    for (size_t c = 0; c < names.size(); ++c) {
        width[c] = names[c].size();
        for (const auto &row : rows) width[c] = std::max(width[c], row[c].size());
    }
    auto printLine = [&](const std::vector<std::string> &cells) {
        std::string out;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (c) out += " | ";
            out += cells[c];
            if (c + 1 < cells.size()) out.append(width[c] - cells[c].size(), ' ');
        }
        std::printf("%s\n", out.c_str());
    };
    printLine(names);
    std::string rule;
    for (size_t c = 0; c < names.size(); ++c) {
        if (c) rule += "-+-";
        rule.append(width[c], '-');
    }
    std::printf("%s\n", rule.c_str());
    for (const auto &row : rows) printLine(row);
    std::printf("(%zu row%s)\n", rows.size(), rows.size() == 1 ? "" : "s");
    return true;
}

std::string readAll(std::istream &in) {
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int usage() {
    std::fprintf(stderr, "usage: bvsql [--create] [--host HOST] DATABASE [-e SQL | FILE]\n");
    return 2;
}

// The file of a database, by the rule that brenvik.h gives for BvCreateDatabase.
std::string databaseFile(const std::string &name) {
    const char *data = std::getenv("BRENVIK_DATA");
    const char *home = std::getenv("HOME");
    std::string folder = data && *data   ? std::string(data)
                         : home && *home ? std::string(home) + "/.brenvik/data"
                                         : "/tmp/brenvik-" + std::to_string(static_cast<unsigned long>(getuid()));
    return folder + "/" + name + ".bvdb";
}

// Removes the file that this run's create made, when it is still that very file: one that took its
// place meanwhile (another process's commit, or another create after a removal) is not ours.
// True when it was removed.
bool removeMade(const std::string &file, const struct stat &made) {
    struct stat now;
    return lstat(file.c_str(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == made.st_dev &&
           now.st_ino == made.st_ino && unlink(file.c_str()) == 0;
}

// Runs the script's statements in one transaction on the database (read-only when they only
// read); the exit status.
int runScript(const std::string &host, const std::string &database, const std::string &script) {
    int32_t connection = 0;
    if (!(BvAllocateConnection(&connection) & 1) ||
        !(BvConnectDatabase(connection, host.c_str(), database.c_str(), nullptr, nullptr) & 1) ||
        !(BvSetCurrentConnection(connection) & 1)) {
        std::fprintf(stderr, "bvsql: %s\n", BvError());
        if (connection) BvFreeConnection(connection);
        return 2;
    }
    const std::vector<Piece> pieces = splitScript(script);
    int exitStatus = 0;
    int32_t statement = 0;
    if ((onlyReads(pieces) && !(BvSetConnectionOption(connection, BV_DATA_ACCESS_MODE, 1) & 1)) ||
        !(BvStartTransaction(0) & 1) || !(BvSQLAllocStmt(&statement) & 1)) {
        std::fprintf(stderr, "bvsql: %s\n", BvError());
        exitStatus = 2;
    }
    if (exitStatus == 0) {
        for (const Piece &piece : pieces) {
            if (!(BvSQLExecDirect(statement, piece.text.c_str()) & 1)) {
                int32_t line = 0, position = 0;
                char message[512] = {0};
                BvSQLGetError(statement, &line, &position, message, sizeof message);
                if (line > 0) {
                    int32_t scriptLine = piece.line + line - 1;
                    int32_t scriptPosition = line == 1 ? piece.position + position - 1 : position;
                    printLocated(script, scriptLine, scriptPosition, message);
                } else {
                    std::fprintf(stderr, "bvsql: %s\n", BvError());
                }
                exitStatus = 1;
                break;
            }
            if (!printRows(statement)) {
                exitStatus = 1;
                break;
            }
        }
    }
    if (statement) BvSQLFreeStmt(statement);
    if (exitStatus == 0) {
        const char *version = nullptr;
        if (!(BvCommitTransaction(nullptr, &version) & 1)) {
            std::fprintf(stderr, "bvsql: %s\n", BvError());
            exitStatus = 2;
        }
    } else {
        BvAbortTransaction();
    }
    BvDisconnectDatabase(connection);
    BvFreeConnection(connection);
    return exitStatus;
}

}  // namespace

int main(int argc, char **argv) {
    bool create = false;
    std::string host = "localhost";
    std::string database, inlineSql, file;
    bool haveInline = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--create") {
            create = true;
        } else if (arg == "--host" && i + 1 < argc) {
            host = argv[++i];
        } else if (arg == "-e" && i + 1 < argc) {
            inlineSql = argv[++i];
            haveInline = true;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage();
        } else if (database.empty()) {
            database = arg;
        } else if (file.empty() && !haveInline) {
            file = arg;
        } else {
            return usage();
        }
    }
    if (database.empty()) return usage();

    std::string script;
    if (haveInline) {
        script = inlineSql;
    } else if (!file.empty() && file != "-") {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "bvsql: cannot read %s\n", file.c_str());
            return 2;
        }
        script = readAll(in);
    } else {
        script = readAll(std::cin);
    }

    struct stat made;
    bool madeHere = false;
    if (create) {
        if (!(BvCreateDatabase(host.c_str(), database.c_str()) & 1)) {
            std::fprintf(stderr, "bvsql: %s\n", BvError());
            return 2;
        }
        madeHere = lstat(databaseFile(database).c_str(), &made) == 0;
    }
    int exitStatus = runScript(host, database, script);
    if (exitStatus != 0 && madeHere && removeMade(databaseFile(database), made))
        std::fprintf(stderr, "bvsql: the database %s is not created, since its script failed\n", database.c_str());
    return exitStatus;
}
