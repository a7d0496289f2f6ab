/*
 * Checks the translation between status codes and their names under two numberings, in which the
 * same code can stand for different names. Fixed cases pin single codes, while
 * BRENVIK_STATUS_TABLE is expanded with local macros to run a check over each of its entries.
 * Other tests carry codes from one numbering to the other and capture standard output, which the
 * lookup writes to only for a code it does not know.
 */
#include <string>

#include <gtest/gtest.h>

#include "BrenvikStatus.h"
#include "brenvik.h"

namespace {

struct NameCase {
    uint32_t code;
    const char *numbering1;  // null: not in numbering 1
    const char *numbering2;
};

TEST(StatusNames, BothNumberings) {
    // The same code can change its meaning: 0x085a82e2 is BRENVIK_INVALOP in numbering 1 and
    // BRENVIK_INVALOVERRID in numbering 2. A code alone is therefore not enough to find a name.
    const NameCase cases[] = {
        {0x085a8009, "BRENVIK_SUCCESS", "BRENVIK_SUCCESS"},
        {0x085a0000, "BRENVIK_M_FACILITY", "BRENVIK_M_FACILITY"},
        {0x085a809a, "BRENVIK_ENDOFSTREAM", "BRENVIK_ENDOFSTREAM"},
        {0x085a82d2, "BRENVIK_INVALNB", "BRENVIK_INVALNB"},
        {0x085a82e2, "BRENVIK_INVALOP", "BRENVIK_INVALOVERRID"},
        {0x085a82da, nullptr, "BRENVIK_INVALOP"},
        {0x085a87ea, "BRENVIK_INVALID_LABEL", nullptr},
        {0x085a8772, nullptr, "BRENVIK_INVALID_LABEL"},
        {0x085a8001, nullptr, nullptr},
        {0x0, nullptr, nullptr},
        {0x085a0009, nullptr, nullptr},  // right facility, bit 15 clear
    };
    for (const NameCase &c : cases) {
        const int32_t code = static_cast<int32_t>(c.code);
        const char *one = BrenvikStatusName(code, 1);
        const char *two = BrenvikStatusName(code, 2);
        // Building a std::string from a null pointer is undefined, so a missing name is compared
        // as "-".
        EXPECT_EQ(std::string(one ? one : "-"), std::string(c.numbering1 ? c.numbering1 : "-"))
            << std::hex << c.code;
        EXPECT_EQ(std::string(two ? two : "-"), std::string(c.numbering2 ? c.numbering2 : "-"))
            << std::hex << c.code;
    }
}

TEST(StatusNames, TheTwoNumberingsAgreeUpToInvalNbAndDifferAfter) {
    int shared = 0, differing = 0;
// Each table entry becomes one increment, 220 in all. Adding or removing an entry changes a total,
// so the numbers below have to change with the table.
#define COUNT(name, m1, m2, sev) (m1 == m2 ? ++shared : ++differing);
    BRENVIK_STATUS_TABLE(COUNT)
#undef COUNT
    EXPECT_EQ(shared, 86);
    EXPECT_EQ(differing, 134);
}

TEST(StatusNames, ConstantsNameThemselves) {
    EXPECT_STREQ(BrenvikStatusName(BRENVIK_NOSUCHDB, 1), "BRENVIK_NOSUCHDB");
    EXPECT_STREQ(BrenvikStatusName(BRENVIK2_SQLERROR, 2), "BRENVIK_SQLERROR");
    EXPECT_EQ(static_cast<int32_t>(BRENVIK_ENDOFSTREAM), static_cast<int32_t>(BRENVIK2_ENDOFSTREAM));
}

TEST(StatusNames, UnknownCodeWritesTwoLinesToStandardOutput) {
    testing::internal::CaptureStdout();
    // This code is BRENVIK_INVALOP in numbering 2 only. That it counts as unknown shows that
    // BrenvikStatus2String goes by numbering 1.
    const char *name = BrenvikStatus2String(static_cast<int32_t>(0x085a82da));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_STREQ(name, "UNKNOWN_STATUS");
    EXPECT_EQ(out, std::string("BrenvikStatus2String (0x085a82da)!\nFailure -> ") + BvError() + "\n");

    testing::internal::CaptureStdout();
    BrenvikStatus2String(static_cast<int32_t>(0x085a8001));
    // Finding the text at position 0 with rfind is a prefix test, so the message after the arrow
    // is left open.
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("BrenvikStatus2String (0x085a8001)!\nSuccess -> ", 0), 0u);

    testing::internal::CaptureStdout();
    BrenvikStatus2String(0);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("BrenvikStatus2String (0x00)!\nFailure -> ", 0), 0u);
}

TEST(StatusNames, KnownCodePrintsNothing) {
    testing::internal::CaptureStdout();
    EXPECT_STREQ(BrenvikStatus2String(BRENVIK_SUCCESS), "BRENVIK_SUCCESS");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(StatusNames, RenumberCarriesACodeOverToTheOtherNumbering) {
    EXPECT_EQ(BrenvikRenumber(BRENVIK2_NOCURRENTCONNECTION, 2, 1), BRENVIK_NOCURRENTCONNECTION);
    EXPECT_EQ(BrenvikRenumber(BRENVIK_INVALOP, 1, 2), BRENVIK2_INVALOP);
    EXPECT_EQ(BrenvikRenumber(BRENVIK2_SUCCESS, 2, 1), BRENVIK_SUCCESS);
    EXPECT_EQ(BrenvikRenumber(BRENVIK2_INVALID_LABEL, 2, 2), BRENVIK2_INVALID_LABEL);
    EXPECT_EQ(BrenvikRenumber(0x12345678, 2, 1), 0x12345678);  // in no table: unchanged
}

TEST(StatusNames, EveryNameMapsBackToItsOwnCodeInEachNumbering) {
// Two entries sharing a code within one numbering would also fail here, since the lookup can
// return only one name for it.
#define CHECK_ENTRY(name, m1, m2, sev)                                                  \
    EXPECT_STREQ(BrenvikStatusName(BRENVIK_STATUS_CODE(m1, sev), 1), "BRENVIK_" #name); \
    EXPECT_STREQ(BrenvikStatusName(BRENVIK_STATUS_CODE(m2, sev), 2), "BRENVIK_" #name);
    BRENVIK_STATUS_TABLE(CHECK_ENTRY)
#undef CHECK_ENTRY
}

}  // namespace
