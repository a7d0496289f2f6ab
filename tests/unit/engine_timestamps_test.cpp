// Timestamp printing within the buffer and parsing with date checks.
#include <cstring>
#include <string>

#include "brenvik.h"
#include "gtest/gtest.h"

namespace {

// Fixes the text form of timestamps in both directions. Printing follows a layout with %
// directives and returns the number of characters without the terminator, while extraction takes
// text alone and accepts a single layout. The sample and its layout are shared, so the text that
// the print tests expect is the one that extraction must turn back into the sample.
const BvTimestamp kSample{1999, 2, 2, 8, 33, 21, 123456};
const char *const kLayout = "%D-%b-%Y %H:%M:%S.%U";

TEST(TimestampPrint, WritesTheLayoutAndOtherDirectives) {
    char buf[28];
    // 27 characters and the terminator fill the 28 bytes exactly.
    EXPECT_EQ(BvTimePrint(kSample, kLayout, buf, sizeof buf), 27);
    EXPECT_STREQ(buf, "02-Feb-1999 08:33:21.123456");
    char wide[64];
    BvTimePrint(BvTimestamp{5, 13, 7, 0, 0, 0, 5}, "%Y|%b|%D|%U|%%|%q|%", wide, sizeof wide);
    EXPECT_STREQ(wide, "0005|???|07|000005|%|%q|%");
    BvTimePrint(kSample, nullptr, wide, sizeof wide);
    EXPECT_STREQ(wide, "");
}

TEST(TimestampPrint, NeverWritesPastTheBuffer) {
    for (uint32_t size = 1; size <= 30; ++size) {
        char buf[40];
        // The filler makes a write beyond the given size visible.
        std::memset(buf, '#', sizeof buf);
        int32_t n = BvTimePrint(kSample, kLayout, buf, size);
        // Output is cut to leave room for the terminator: size 10 gives 9 characters, "02-Feb-19".
        EXPECT_EQ(n, static_cast<int32_t>(size < 28 ? size - 1 : 27)) << size;
        EXPECT_EQ(buf[n], '\0') << size;
        EXPECT_EQ(std::string(buf, n), std::string("02-Feb-1999 08:33:21.123456").substr(0, n));
        for (size_t i = size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << "size " << size << " byte " << i;
    }
    char one = '#';
    // With size 0 there is no room even for the terminator, so the byte stays as it was.
    EXPECT_EQ(BvTimePrint(kSample, kLayout, &one, 0), 0);
    EXPECT_EQ(one, '#');
    EXPECT_EQ(BvTimePrint(kSample, kLayout, nullptr, 10), 0);
}

TEST(TimestampExtract, ReadsTheLayoutBack) {
    BvTimestamp t{};
    ASSERT_NE(BvTimeExtract("02-Feb-1999 08:33:21.123456", &t), 0);
    EXPECT_EQ(std::memcmp(&t, &kSample, sizeof t), 0);
    // 2000 is divisible by 400 and so a leap year, unlike 1900 below.
    ASSERT_NE(BvTimeExtract("29-Feb-2000 23:59:59.999999", &t), 0);
    EXPECT_EQ(t.day, 29);
    ASSERT_NE(BvTimeExtract("31-Dec-9999 00:00:00.000000", &t), 0);
    EXPECT_EQ(t.month, 12);
}

TEST(TimestampExtract, ReadsTheTwelveMonthWordsInAnyCase) {
    struct Case {
        const char *word;
        uint16_t month;  // 0: refused
    } cases[] = {
        {"Jan", 1},  {"feb", 2}, {"FEB", 2}, {"fEb", 2},  {"MAR", 3}, {"apr", 4},  {"May", 5},
        {"jun", 6},  {"JUL", 7}, {"aug", 8}, {"Sep", 9},  {"oct", 10}, {"NOV", 11}, {"dec", 12},
        {"DEC", 12}, {"Xyz", 0}, {"Fe.", 0}, {"Fbe", 0},  {"De", 0},  {"", 0},
    };
    for (const Case &c : cases) {
        const std::string text = std::string("02-") + c.word + "-1999 08:33:21.123456";
        BvTimestamp t{1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(BvTimeExtract(text.c_str(), &t) != 0, c.month != 0) << text;
        EXPECT_EQ(t.month, c.month ? c.month : 1) << text;
    }
    // A text that ends inside the month word is refused without reading past it.
    BvTimestamp t{};
    EXPECT_EQ(BvTimeExtract("02-fe", &t), 0);
}

TEST(TimestampExtract, RefusesOtherTextsAndImpossibleDates) {
    const char *bad[] = {
        "29-Feb-1999 08:33:21.123456",  // not a leap year
        "29-Feb-1900 08:33:21.123456",  // century, not a leap year
        "30-Feb-2000 08:33:21.123456", "31-Apr-1999 08:33:21.123456", "00-Jan-1999 08:33:21.123456",
        "32-Jan-1999 08:33:21.123456", "02-Feb-0000 08:33:21.123456", "02-Feb-1999 24:00:00.000000",
        "02-Feb-1999 08:60:21.123456", "02-Feb-1999 08:33:60.123456", "2-Feb-1999 08:33:21.123456",  "02-Feb-1999 08:33:21",
        "02-Feb-1999 08:33:21.12345",  "02-Feb-1999 08:33:21.1234567", "02-Feb-1999  08:33:21.123456",
        " 02-Feb-1999 08:33:21.123456", "", "02/Feb/1999 08:33:21.123456",
    };
    for (const char *text : bad) {
        BvTimestamp t{1, 1, 1, 1, 1, 1, 1};
        EXPECT_EQ(BvTimeExtract(text, &t), 0) << text;
        EXPECT_EQ(t.year, 1) << "unchanged on failure: " << text;
    }
    BvTimestamp t{};
    EXPECT_EQ(BvTimeExtract(nullptr, &t), 0);
    EXPECT_EQ(BvTimeExtract("02-Feb-1999 08:33:21.123456", nullptr), 0);
}

}  // namespace
