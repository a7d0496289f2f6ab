// Typed values: makers' range checks, conversion between types, list slices and splices, and the
// C form of every storage.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

#include "gtest/gtest.h"
#include "values.h"

namespace {

// Tries values on and just past the edges of each type: a byte takes 255 but neither 256 nor -1,
// and a boolean takes 1 but not 2. The maker must refuse what does not fit and not cut it down.
TEST(Values, MakersKeepValuesInTheirTypesRange) {
    struct Case {
        int32_t type;
        int64_t value;
        bool fits;
    } cases[] = {
        {BV_BYTE, 255, true},          {BV_BYTE, 256, false},       {BV_BYTE, -1, false},
        {BV_SHORT, -32768, true},      {BV_SHORT, 32768, false},    {BV_INTEGER, INT32_MAX, true},
        {BV_INTEGER, int64_t{INT32_MAX} + 1, false}, {BV_BOOLEAN, 1, true}, {BV_BOOLEAN, 2, false},
        {BV_OID, 0xffffffffLL, true},  {BV_OID, -1, false},         {BV_LONG, INT64_MIN, true},
    };
    for (const Case &k : cases) {
        bv::Value v;
        EXPECT_EQ(bv::Value::integer(k.type, k.value, v).ok(), k.fits) << bv::typeName(k.type) << " " << k.value;
    }
    bv::Value v;
    // A maker also refuses a type outside its own family, even when the value itself could be
    // represented.
    EXPECT_EQ(bv::Value::integer(BV_DOUBLE, 1, v).status(), bv::Status::INCOMPTYPE);
    EXPECT_EQ(bv::Value::text(BV_INTEGER, "1", v).status(), bv::Status::INCOMPTYPE);
    // 1999 is no leap year, so 29 February does not exist.
    EXPECT_EQ(bv::Value::time(BV_TIMESTAMP, BvTimestamp{1999, 2, 29, 0, 0, 0, 0}, v).status(),
              bv::Status::INVALTIMESTAMP);
    ASSERT_TRUE(bv::Value::real(BV_FLOAT, 0.1, v).ok());
    // 0.1 is rounded to the nearest float when stored, so reading it back gives about 0.1000000015
    // and not the double 0.1.
    EXPECT_EQ(v.asReal(), static_cast<double>(0.1f)) << "a float holds what a float can";
    EXPECT_FALSE(bv::Value::real(BV_FLOAT, 1e300, v).ok());
}

TEST(Values, ConversionBetweenTypes) {
    bv::Value d, out;
    ASSERT_TRUE(bv::Value::real(BV_DOUBLE, -3.9, d).ok());
    ASSERT_TRUE(bv::convertValue(d, BV_INTEGER, out).ok());
    EXPECT_EQ(out.asInteger(), -3) << "toward zero";
    // The same -3.9 becomes -3, which lies below the byte range of 0 to 255.
    EXPECT_EQ(bv::convertValue(d, BV_BYTE, out).status(), bv::Status::EXCEEDSLIMIT);
    bv::Value nan;
    ASSERT_TRUE(bv::Value::real(BV_DOUBLE, std::nan(""), nan).ok());
    // NaN compares false with both limits, so a range check must be written to refuse it and not
    // merely to look for values outside.
    EXPECT_EQ(bv::convertValue(nan, BV_LONG, out).status(), bv::Status::EXCEEDSLIMIT);
    bv::Value big;
    // 2^63 is about 9.22e18, so this is just too large for a long.
    ASSERT_TRUE(bv::Value::real(BV_DOUBLE, 9.3e18, big).ok());
    EXPECT_EQ(bv::convertValue(big, BV_LONG, out).status(), bv::Status::EXCEEDSLIMIT);
    bv::Value i;
    ASSERT_TRUE(bv::Value::integer(BV_SHORT, -2, i).ok());
    ASSERT_TRUE(bv::convertValue(i, BV_DOUBLE, out).ok());
    EXPECT_EQ(out.asReal(), -2.0);
    EXPECT_EQ(bv::convertValue(i, BV_STRING, out).status(), bv::Status::INCOMPTYPE);
    bv::Value list;
    ASSERT_TRUE(bv::Value::reals(BV_DOUBLE_LIST, {1.0, 255.0, 128.7}, list).ok());
    // Lists are converted element by element under the same rules as single values: 128.7 becomes
    // 128, and 255.0 just fits a byte.
    ASSERT_TRUE(bv::convertValue(list, BV_BYTES, out).ok());
    EXPECT_EQ(out.asBytes(), (std::vector<uint8_t>{1, 255, 128}));
    // Source and target are the same object here, so the conversion must finish reading before it
    // replaces the target.
    ASSERT_TRUE(bv::convertValue(out, BV_INTEGER_LIST, out).ok());
    EXPECT_EQ(out.asIntegers(), (std::vector<int64_t>{1, 255, 128}));
    bv::Value t;
    ASSERT_TRUE(bv::Value::time(BV_TIMESTAMP, BvTimestamp{1999, 2, 2, 8, 33, 21, 5}, t).ok());
    ASSERT_TRUE(bv::convertValue(t, BV_DATE, out).ok());
    EXPECT_EQ(out.asTime().hour, 0);
    EXPECT_EQ(out.asTime().day, 2);
    EXPECT_EQ(out.toText(), "02-Feb-1999 00:00:00.000000");
}

// The limits apply to the truncated number: 2147483647.9 becomes 2147483647 and fits, while
// 2147483648.0 does not. For longs, doubles just below 2^63 lie 1024 apart, and INT64_MAX itself
// rounds up to 2^63 as a double. A check for "not greater than INT64_MAX" made in doubles would
// therefore let 2^63 through.
TEST(Values, RealsBecomeIntegersUpToTheEdgesOfTheRange) {
    struct Case {
        int32_t type;
        double real;
        bool fits;
        // Compared only when the conversion is expected to fit; the 0 in the other rows is a
        // filler.
        int64_t integer;
    } cases[] = {
        {BV_LONG, 9223372036854774784.0, true, INT64_C(9223372036854774784)},  // 2^63 - 1024
        {BV_LONG, 9223372036854775808.0, false, 0},                           // 2^63
        {BV_LONG, -9223372036854775808.0, true, INT64_MIN},
        {BV_INTEGER, 2147483647.9, true, INT32_MAX},
        {BV_INTEGER, 2147483648.0, false, 0},
        {BV_INTEGER, -2147483648.9, true, INT32_MIN},
        {BV_INTEGER, -2147483649.0, false, 0},
        {BV_OID, 4294967295.5, true, 4294967295},
        {BV_OID, 4294967296.0, false, 0},
    };
    for (const Case &k : cases) {
        bv::Value real, out;
        ASSERT_TRUE(bv::Value::real(BV_DOUBLE, k.real, real).ok());
        bv::Outcome o = bv::convertValue(real, k.type, out);
        if (k.fits) {
            ASSERT_TRUE(o.ok()) << bv::typeName(k.type) << " " << k.real << ": " << o.message();
            EXPECT_EQ(out.asInteger(), k.integer) << bv::typeName(k.type) << " " << k.real;
        } else {
            EXPECT_EQ(o.status(), bv::Status::EXCEEDSLIMIT) << bv::typeName(k.type) << " " << k.real;
        }
    }
}

// The last field of the timestamp counts microseconds, so 5 prints as .000005. A date sets
// everything below the day to zero, in a list as well as alone, but the day itself is still
// checked.
TEST(Values, DatesDropTheTimeOfDayAloneAndAsListElements) {
    const BvTimestamp morning{1999, 2, 2, 8, 33, 21, 5};
    const BvTimestamp impossible{1999, 2, 29, 0, 0, 0, 0};
    bv::Value v;
    ASSERT_TRUE(bv::Value::time(BV_DATE, morning, v).ok());
    EXPECT_EQ(v.toText(), "02-Feb-1999 00:00:00.000000");
    ASSERT_TRUE(bv::Value::times(BV_DATE_LIST, {morning, morning}, v).ok());
    EXPECT_EQ(v.toText(), "{02-Feb-1999 00:00:00.000000, 02-Feb-1999 00:00:00.000000}");
    ASSERT_TRUE(bv::Value::times(BV_TIMESTAMP_LIST, {morning}, v).ok());
    EXPECT_EQ(v.toText(), "{02-Feb-1999 08:33:21.000005}");
    EXPECT_EQ(bv::Value::time(BV_DATE, impossible, v).status(), bv::Status::INVALTIMESTAMP);
    // One impossible element refuses the whole list, even after a good one.
    EXPECT_EQ(bv::Value::times(BV_DATE_LIST, {morning, impossible}, v).status(),
              bv::Status::INVALTIMESTAMP);
    EXPECT_EQ(bv::Value::times(BV_TIMESTAMP_LIST, {impossible}, v).status(),
              bv::Status::INVALTIMESTAMP);
}

// slice takes an offset and a count, splice an offset and a flag that chooses between inserting
// and overwriting. For both, an offset equal to the list size is valid and a larger one is not.
TEST(Values, ListSlicesAndSplicesStayInBounds) {
    bv::Value list, part;
    ASSERT_TRUE(bv::Value::integers(BV_INTEGER_LIST, {1, 2, 3}, list).ok());
    ASSERT_TRUE(list.slice(1, 2, part).ok());
    EXPECT_EQ(part.asIntegers(), (std::vector<int64_t>{2, 3}));
    ASSERT_TRUE(list.slice(3, 0, part).ok());
    EXPECT_EQ(part.listSize(), 0u);
    // Offset 2 plus 2 elements needs 4, but the list has 3; the slice is refused, not shortened.
    EXPECT_EQ(list.slice(2, 2, part).status(), bv::Status::INVALLISTOFFSET);
    EXPECT_EQ(list.slice(4, 0, part).status(), bv::Status::INVALLISTOFFSET);
    // 1 + SIZE_MAX wraps to 0, so a check that adds offset and count would accept this. The count
    // has to be compared with what is left after the offset.
    EXPECT_EQ(list.slice(1, SIZE_MAX, part).status(), bv::Status::INVALLISTOFFSET);

    bv::Value more;
    ASSERT_TRUE(bv::Value::reals(BV_DOUBLE_LIST, {8.9, 9.0}, more).ok());
    EXPECT_EQ(list.splice(0, more, false).status(), bv::Status::INCOMPTYPE) << "another storage";
    ASSERT_TRUE(bv::Value::integers(BV_SHORT_LIST, {8, 9}, more).ok());
    // Without insertion, 8 replaces the 3 at offset 2 and 9 extends the list. A list of shorts is
    // accepted because it shares the integer storage.
    ASSERT_TRUE(list.splice(2, more, false).ok());
    EXPECT_EQ(list.asIntegers(), (std::vector<int64_t>{1, 2, 8, 9})) << "overwrites and grows";
    // With insertion the tail moves back: 8 and 9 go in after the 1, and 2, 8, 9 follow.
    ASSERT_TRUE(list.splice(1, more, true).ok());
    EXPECT_EQ(list.asIntegers(), (std::vector<int64_t>{1, 8, 9, 2, 8, 9}));
    ASSERT_TRUE(list.splice(6, more, false).ok());
    EXPECT_EQ(list.listSize(), 8u) << "at the end: appends";
    EXPECT_EQ(list.splice(9, more, false).status(), bv::Status::INVALLISTOFFSET);
    bv::Value wide;
    ASSERT_TRUE(bv::Value::integers(BV_INTEGER_LIST, {70000}, wide).ok());
    bv::Value shorts;
    ASSERT_TRUE(bv::Value::integers(BV_SHORT_LIST, {1}, shorts).ok());
    // The storage matches, but 70000 is over the short limit of 32767. The elements must be
    // checked before the list is touched, as it has to stay {1}.
    EXPECT_EQ(shorts.splice(0, wide, false).status(), bv::Status::EXCEEDSLIMIT);
    EXPECT_EQ(shorts.asIntegers(), std::vector<int64_t>{1});
}

// The bytes of elements of type T laid end to end.
template <typename T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> elements) {
    std::vector<uint8_t> bytes(elements.size() * sizeof(T));
    if (!bytes.empty()) std::memcpy(bytes.data(), elements.begin(), bytes.size());
    return bytes;
}

TEST(Values, TheCFormOfEveryStorageIsWrittenWithinItsSize) {
    const BvTimestamp t{1999, 2, 2, 8, 33, 21, 5};
    bv::Value v;
    // The value that a maker has just made in v (a braced list runs its makers in order).
    auto made = [&v](const bv::Outcome &outcome) {
        EXPECT_TRUE(outcome.ok()) << outcome.message();
        return v;
    };
    const struct Case {
        bv::Value value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {made(bv::Value::integer(BV_SHORT, -2, v)), bytesOf<int16_t>({-2})},
        {made(bv::Value::integer(BV_OID, 0xfffffffeLL, v)), bytesOf<uint32_t>({0xfffffffeu})},
        {made(bv::Value::integer(BV_BOOLEAN, 1, v)), bytesOf<uint8_t>({1})},
        {made(bv::Value::integer(BV_LONG, -5, v)), bytesOf<int64_t>({-5})},
        {made(bv::Value::real(BV_FLOAT, 0.5, v)), bytesOf<float>({0.5f})},
        {made(bv::Value::real(BV_DOUBLE, 0.1, v)), bytesOf<double>({0.1})},
        {made(bv::Value::text(BV_STRING, "ab", v)), {'a', 'b', 0}},
        {made(bv::Value::text(BV_TEXT, "", v)), {0}},
        {made(bv::Value::time(BV_TIMESTAMP, t, v)), bytesOf<BvTimestamp>({t})},
        {made(bv::Value::integers(BV_INTEGER_LIST, {1, -1}, v)), bytesOf<int32_t>({1, -1})},
        {made(bv::Value::integers(BV_SHORT_LIST, {-3}, v)), bytesOf<int16_t>({-3})},
        {made(bv::Value::integers(BV_BOOLEAN_LIST, {1, 0}, v)), bytesOf<uint8_t>({1, 0})},
        {made(bv::Value::integers(BV_INTERVAL_LIST, {-7}, v)), bytesOf<int64_t>({-7})},
        {made(bv::Value::reals(BV_FLOAT_LIST, {0.5, 2}, v)), bytesOf<float>({0.5f, 2.0f})},
        {made(bv::Value::reals(BV_DOUBLE_LIST, {1.5, -0.25}, v)), bytesOf<double>({1.5, -0.25})},
        {made(bv::Value::reals(BV_DOUBLE_LIST, {}, v)), {}},
        {made(bv::Value::texts(BV_STRING_LIST, {"a", ""}, v)), {'a', 0, 0}},
        {made(bv::Value::times(BV_TIMESTAMP_LIST, {t, t}, v)), bytesOf<BvTimestamp>({t, t})},
        {made(bv::Value::bytes(BV_BYTES, {7, 255}, v)), {7, 255}},
        {bv::Value(), {}},
    };

    constexpr uint8_t kCanary = 0xa5;
    for (const Case &k : cases) {
        const std::string what = k.value.toText() + " " + bv::typeName(k.value.type());
        ASSERT_EQ(bv::encodedSize(k.value), k.bytes.size()) << what;
        std::vector<uint8_t> place(k.bytes.size() + 8, kCanary);
        bv::encodeInto(k.value, place.data());
        EXPECT_EQ(std::vector<uint8_t>(place.begin(), place.begin() + k.bytes.size()), k.bytes) << what;
        EXPECT_EQ(std::vector<uint8_t>(place.begin() + k.bytes.size(), place.end()),
                  std::vector<uint8_t>(8, kCanary))
            << what << ": nothing past its size";
    }
}

TEST(Values, ElementRangesInTheCFormReuseTheirStorage) {
    bv::Value list, texts;
    ASSERT_TRUE(bv::Value::integers(BV_INTEGER_LIST, {10, 20, 30}, list).ok());
    ASSERT_TRUE(bv::Value::texts(BV_STRING_LIST, {"a", "bcd", ""}, texts).ok());
    EXPECT_EQ(bv::encodedElementsSize(list, 1, 2), 8u);
    EXPECT_EQ(bv::encodedElementsSize(texts, 1, 2), 5u) << "each text with its zero byte";
    bv::Value single;
    ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 4, single).ok());
    EXPECT_EQ(bv::encodedElementsSize(single, 0, 1), 0u) << "no list, no elements";

    std::vector<uint8_t> storage;
    bv::encodeElements(list, 1, 2, storage);
    EXPECT_EQ(storage, bytesOf<int32_t>({20, 30}));
    const uint8_t *first = storage.data();
    bv::encodeElements(list, 0, 1, storage);
    EXPECT_EQ(storage, bytesOf<int32_t>({10}));
    EXPECT_EQ(storage.data(), first) << "a shorter range in the same storage";
    bv::encodeElements(list, 3, 0, storage);
    EXPECT_TRUE(storage.empty());
    EXPECT_NE(storage.data(), nullptr);
    std::vector<uint8_t> none;
    bv::encodeElements(list, 0, 0, none);
    EXPECT_NE(none.data(), nullptr) << "a valid address also for no elements";
    bv::encodeElements(texts, 1, 1, storage);
    EXPECT_EQ(storage, (std::vector<uint8_t>{'b', 'c', 'd', 0}));
}

TEST(Values, ComparisonAndTypeTable) {
    bv::Value a, b;
    ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 2, a).ok());
    ASSERT_TRUE(bv::Value::real(BV_DOUBLE, 2.5, b).ok());
    bool comparable = false;
    // An integer and a double are compared as numbers, 2 against 2.5, with no conversion by the
    // caller.
    EXPECT_LT(bv::Value::compare(a, b, &comparable), 0);
    EXPECT_TRUE(comparable);
    ASSERT_TRUE(bv::Value::text(BV_STRING, "x", b).ok());
    // The result is ignored because the flag alone tells whether number and text can be ordered.
    bv::Value::compare(a, b, &comparable);
    EXPECT_FALSE(comparable);
    EXPECT_LT(bv::Value::compare(bv::Value(), a), 0) << "null first";
    EXPECT_EQ(bv::typeFromWord("double_list"), BV_DOUBLE_LIST);
    // An unknown word gives -1, not an error status, so callers have to test for it.
    EXPECT_EQ(bv::typeFromWord("DOUBLE_ARRAY"), -1);
    EXPECT_EQ(bv::typeFromWord("nothing"), -1);
    EXPECT_STREQ(bv::typeName(BV_TIMESTAMP), "BV_TIMESTAMP");
    EXPECT_STREQ(bv::typeName(3), "UNKNOWN_TYPE");
    EXPECT_EQ(bv::elementTypeOf(BV_AUDIO), BV_BYTE);
    EXPECT_FALSE(bv::isStorableType(BV_NULL));
    EXPECT_TRUE(bv::isListType(BV_BYTES));
}

}  // namespace
