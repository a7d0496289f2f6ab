/*
 * Checks the type table in both directions, name to code and code to name, then the three class
 * predicates and the offset parser. Loops over kBrenvikTypes test that the table agrees with
 * itself, while codes written out as numbers pin the values callers depend on. The local mexPrintf
 * appends to commandWindow, a buffer shared by the tests, so a test that compares printed text has
 * to clear it first.
 */
#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "BrenvikTypeTable.h"
#include "BrenvikTypes.h"

namespace {
std::string commandWindow;  // what BrenvikType2String printed
}

// Stands in for the host's command window.
extern "C" int mexPrintf(const char *format, ...) {
    char line[256];
    va_list values;
    va_start(values, format);
    // At most 255 characters reach the buffer, but the returned length is that of the whole
    // formatted text.
    int length = std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    commandWindow += line;
    return length;
}

namespace {

TEST(TypeTable, EveryNamedCodeRoundTrips) {
    for (const BrenvikTypeEntry &entry : kBrenvikTypes) {
        EXPECT_EQ(BrenvikString2Type(entry.name), entry.code) << entry.name;
        // The round trip holds only if no two entries share a name or a code with different
        // partners. A missing name ends the test here, before the comparison.
        ASSERT_NE(BrenvikTypeName(entry.code), nullptr) << entry.code;
        EXPECT_STREQ(BrenvikTypeName(entry.code), entry.name);
    }
}

TEST(TypeTable, NamesAreExact) {
    // Wrong case, outer spaces, a cut name and an added character must all miss, because matching
    // is by the whole string.
    const char *unknown[] = {"bv_double", " BV_DOUBLE", "BV_DOUBLE ", "", "BV_", "BV_DOUBLE_"};
    for (const char *name : unknown) EXPECT_EQ(BrenvikString2Type(name), -1) << '"' << name << '"';
    // BV_ENUM is also the start of BV_ENUM_LIST, so a prefix match could mix up 58 and 59.
    EXPECT_EQ(BrenvikString2Type("BV_ENUM"), 58);
    EXPECT_EQ(BrenvikString2Type("BV_ENUM_LIST"), 59);
    EXPECT_EQ(BrenvikString2Type("BV_NUMERIC"), 54);
    EXPECT_EQ(BrenvikString2Type("BV_TIMESTAMP_LIST"), 31);
    EXPECT_EQ(BrenvikString2Type("BV_MIN_TYPE"), 0);
    EXPECT_EQ(BrenvikString2Type("BV_MAX_TYPE"), 62);
}

TEST(TypeTable, UnnamedCodesHaveNoName) {
    // -1 and 63 lie just outside the named ends 0 and 62; the values between them are gaps inside
    // the range.
    const int32_t unnamed[] = {-1, 2, 3, 12, 13, 17, 21, 25, 28, 29, 32, 33, 36, 37, 41,
                               45, 49, 52, 53, 56, 57, 60, 61, 63, 1000, INT32_MIN};
    for (int32_t code : unnamed) EXPECT_EQ(BrenvikTypeName(code), nullptr) << code;
}

TEST(TypeTable, CodeToNameNamesEveryNamedCodeSilently) {
    commandWindow.clear();
    for (const BrenvikTypeEntry &entry : kBrenvikTypes)
        EXPECT_STREQ(BrenvikType2String(entry.code), entry.name) << entry.code;
    EXPECT_EQ(commandWindow, "");
}

TEST(TypeTable, CodeToNamePrintsALineForACodeWithoutName) {
    const int32_t unnamed[] = {2, 61, -1, 63, 1000, INT32_MIN, INT32_MAX};
    for (int32_t code : unnamed) {
        commandWindow.clear();
        EXPECT_STREQ(BrenvikType2String(code), "UNKNOWN_TYPE") << code;
        // The whole buffer is compared, so exactly one line per call is allowed; code 61 gives
        // "BrenvikType2String (61)!".
        EXPECT_EQ(commandWindow, "BrenvikType2String (" + std::to_string(code) + ")!\n");
    }
}

TEST(TypeTable, ClassesMatchTheTable) {
    const std::set<int32_t> numeric = {1, 4, 10, 18, 22, 38, 42, 46, 50, 54, 58};
    const std::set<int32_t> character = {4, 8, 9, 14};
    const std::set<int32_t> list = {5, 6, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59};
    // The range runs past both ends of the table. Classes may overlap: 4 is both numeric and
    // character, and 0 is in none.
    for (int32_t code = -5; code <= 70; ++code) {
        EXPECT_EQ(BrenvikIsNumeric(code), numeric.count(code) ? 1 : 0) << code;
        EXPECT_EQ(BrenvikIsChar(code), character.count(code) ? 1 : 0) << code;
        EXPECT_EQ(BrenvikIsList(code), list.count(code) ? 1 : 0) << code;
    }
}

TEST(ListOffsets, NamesAndNumberText) {
    struct {
        const char *in;
        int32_t out;
    } cases[] = {{"BV_BEGIN_OFFSET", 0}, {"BV_CURRENT_OFFSET", -2}, {"BV_END_OFFSET", -1},
                 {"bv_end_offset", 0},   {"12", 12},              {"-3.9", -3},
                 {"7 then words", 7},    {"words", 0},            {"", 0}};
    // Names match by exact case; other text is read as a leading number cut towards zero, so
    // "-3.9" gives -3. Text without a number gives 0, the same result as BV_BEGIN_OFFSET.
    for (const auto &c : cases) EXPECT_EQ(BrenvikString2Offset(c.in), c.out) << c.in;
}

}  // namespace
