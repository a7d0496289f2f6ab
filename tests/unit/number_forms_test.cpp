/*
 * Checks the 32-bit forms of double numbers, the number at the start of a text, and the byte size
 * of a room for identifiers. Most tests walk a table of inputs and exact results that crowds the
 * edges of the ranges. The signed form saturates where the unsigned one wraps, so the two have
 * separate tables and one test for the range where their bits must agree.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "BrenvikNumber.h"

namespace {

struct SignedCase {
    double in;
    int32_t out;
};

// A NaN goes to the limit that its sign bit picks, which is why copysign makes the negative one.
TEST(NumberForms, SignedFormTruncatesAndSaturates) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const SignedCase cases[] = {
        {2.9, 2},           {-2.9, -2},           {-0.5, 0},          {-1.5, -1},
        {2147483647.0, INT32_MAX}, {2147483648.0, INT32_MAX}, {-2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN}, {inf, INT32_MAX}, {-inf, INT32_MIN},
        {nan, INT32_MAX},   {std::copysign(nan, -1.0), INT32_MIN}, {1e300, INT32_MAX},
    };
    for (const SignedCase &c : cases) EXPECT_EQ(BrenvikSignedForm(c.in), c.out) << c.in;
}

struct UnsignedCase {
    double in;
    uint32_t out;
};

TEST(NumberForms, UnsignedFormTakesIntegerPartAndWrapsNegatives) {
    const UnsignedCase cases[] = {
        {4294967295.0, 4294967295u}, {3.99, 3u}, {0.7, 0u}, {2147483648.0, 2147483648u},
        {-1.0, 4294967295u},         {-2.0, 4294967294u}, {-1.5, 4294967295u},
        {4294967296.0, 0u},          {std::numeric_limits<double>::quiet_NaN(), 0u},
    };
    for (const UnsignedCase &c : cases) EXPECT_EQ(BrenvikUnsignedForm(c.in), c.out) << c.in;
}

// The values stop at -2147483648.0; below it the signed form saturates and the bits would part.
TEST(NumberForms, NegativeUnsignedKeepsTheSignedBits) {
    for (double v : {-1.0, -2.0, -12345.0, -2147483648.0})
        EXPECT_EQ(static_cast<int32_t>(BrenvikUnsignedForm(v)), BrenvikSignedForm(v)) << v;
}

TEST(NumberForms, ResultsAreExactInBothForms) {
    EXPECT_EQ(BrenvikUnsignedDouble(0xffffffffu), 4294967295.0);
    EXPECT_EQ(BrenvikSignedDouble(-1), -1.0);
    EXPECT_EQ(BrenvikSignedDouble(INT32_MIN), -2147483648.0);
}

struct TextCase {
    const char *in;
    int32_t out;
};

// The exponent counts as part of the number: 1e12 saturates instead of reading as 1.
TEST(NumberForms, NumberTextReadsTheLeadingNumber) {
    const TextCase cases[] = {
        {"12", 12}, {"-3.9", -3}, {"7 apples", 7}, {"  42", 42}, {"apples", 0}, {"", 0},
        {"1e12", INT32_MAX}, {"-1e12", INT32_MIN},
    };
    for (const TextCase &c : cases) EXPECT_EQ(BrenvikNumberText(c.in), c.out) << c.in;
}

// For a refused size, bytes is the 7 put in before the call, so the out-value must stay untouched.
struct RoomCase {
    uint32_t count;
    uint64_t limit;
    bool fits;
    uint64_t bytes;
};

// The room for the identifiers that a list command hands the library: sized in 64 bits, it holds
// what the library writes; one the host cannot allocate is refused, never wrapped to a small one.
TEST(NumberForms, ARoomOfIdentifiersIsSizedIn64Bits) {
    const uint64_t anySize = UINT64_MAX, size32 = UINT32_MAX;
    const RoomCase cases[] = {
        {0, anySize, true, 0},
        {4, anySize, true, 16},
        {(1u << 30) + 1, anySize, true, (uint64_t{1} << 32) + 4},  // 4 in 32 bits
        {UINT32_MAX, anySize, true, uint64_t{UINT32_MAX} * 4},
        {(1u << 30) - 1, size32, true, (uint64_t{1} << 32) - 4},
        {1u << 30, size32, false, 7},
        {(1u << 30) + 1, size32, false, 7},
    };
    for (const RoomCase &c : cases) {
        uint64_t bytes = 7;
        EXPECT_EQ(BrenvikRoomBytes(c.count, sizeof(uint32_t), c.limit, bytes), c.fits) << c.count;
        EXPECT_EQ(bytes, c.bytes) << c.count;
    }
}

}  // namespace
