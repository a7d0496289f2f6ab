// The value and list element operations of libbrenvik.so.5, through its C interface: values at the
// wanted or the attribute's own type, never written past the place the caller described, list
// storage owned and reused by the library, and nothing changed by a call that fails.
#include <cstring>
#include <vector>

#include "api_fixture.h"

namespace {

// Filler for the bytes around a result. As an unsigned value it must be compared with unsigned
// bytes, since a signed char holding it would be negative.
constexpr unsigned char kCanary = 0xa5;

// The fixture's database with one class and one object of it, and another class.
class ValuesApiTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        if (HasFatalFailure()) return;
        sql("CREATE CLASS Probe (label STRING, ratio DOUBLE, count INTEGER, stamp TIMESTAMP,"
            " doubles DOUBLE_LIST, shorts SHORT_LIST)");
        sql("CREATE CLASS Other (weight DOUBLE)");
        ASSERT_EQ(BvCreateObject(&object_, "Probe"), BRENVIK_SUCCESS) << BvError();
    }

    void setText(const char *attribute, const char *text) {
        // Rank 0 marks a single value, so no dimension follows.
        ASSERT_EQ(BvSetValue(object_, attribute, BV_STRING, text, 0), BRENVIK_SUCCESS) << BvError();
    }
    void setDoubles(const char *attribute, std::vector<double> list) {
        // A list goes in with rank 1, followed by one dimension, its element count as uint32_t.
        ASSERT_EQ(BvSetValue(object_, attribute, BV_DOUBLE_LIST, list.data(), 1,
                             static_cast<uint32_t>(list.size())),
                  BRENVIK_SUCCESS)
            << BvError();
    }
    // Up to count elements of the double list from offset, read as doubles.
    std::vector<double> doubles(int32_t offset = 0, uint32_t count = 100) {
        // count works both ways: it goes in as the most elements wanted and comes back as the
        // number delivered, which then sizes the vector.
        const void *list = nullptr;
        EXPECT_EQ(BvGetListElements(object_, "doubles", BV_DOUBLE_LIST, &list, &count, offset),
                  BRENVIK_SUCCESS)
            << BvError();
        std::vector<double> elements(count);
        // The elements are copied out because the library may reuse its list storage in a later
        // call. An empty vector may have no data address, so nothing is copied for it.
        if (count) std::memcpy(elements.data(), list, count * sizeof(double));
        return elements;
    }
    double ratio() {
        int32_t type = BV_DOUBLE;
        double value = 0;
        // A double has a fixed width, so the size can be left out, as can the rank and the default
        // word.
        EXPECT_EQ(BvGetValue(object_, "ratio", &type, &value, nullptr, nullptr, nullptr),
                  BRENVIK_SUCCESS)
            << BvError();
        return value;
    }

    uint32_t object_ = 0;
};

TEST_F(ValuesApiTest, AValueComesAtTheWantedTypeWithItsRankSizeAndDefaultWord) {
    double ratio = 2.75;
    ASSERT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &ratio, 0), BRENVIK_SUCCESS) << BvError();
    int32_t type = BV_INTEGER;
    int32_t value = 0;
    // The starting values differ from the expected results, so an output that was never written
    // shows up. A size of 0 going in does not matter for a fixed-width type.
    uint32_t rank = 9, size = 0, isDefault = 9;
    ASSERT_EQ(BvGetValue(object_, "ratio", &type, &value, &rank, &size, &isDefault),
              BRENVIK_SUCCESS);
    EXPECT_EQ(type, BV_INTEGER);
    // Conversion to integer drops the fraction: 2.75 becomes 2, not 3.
    EXPECT_EQ(value, 2);
    EXPECT_EQ(rank, 0u);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(isDefault, 0u);

    // count has never been set on this object, so its default word is 1, whereas ratio gave 0
    // after its write.
    ASSERT_EQ(BvGetValue(object_, "count", nullptr, nullptr, &rank, &size, &isDefault),
              BRENVIK_SUCCESS);
    EXPECT_EQ(size, 4u) << "no wanted type: the attribute's own";
    EXPECT_EQ(isDefault, 1u);
}

TEST_F(ValuesApiTest, ATextThatDoesNotFitWritesNothingAndGivesTheNeededSize) {
    setText("label", "twelve chars");
    int32_t type = BV_STRING;
    char place[8];
    std::memset(place, kCanary, sizeof place);
    // The caller claims 5 bytes although the array has 8, so the canary check covers the claimed
    // bytes and those beyond. The needed size is 13: twelve characters and the zero byte.
    uint32_t size = 5, rank = 7;
    EXPECT_EQ(BvGetValue(object_, "label", &type, place, &rank, &size, nullptr),
              BRENVIK_ARRAYTOOSMALL);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(rank, 7u) << "nothing else is written";
    for (unsigned char byte : place) EXPECT_EQ(byte, kCanary);
}

TEST_F(ValuesApiTest, ATextFillsExactlyItsPlaceWithTheZeroByte) {
    setText("label", "abc");
    int32_t type = BV_STRING;
    char place[8];
    std::memset(place, kCanary, sizeof place);
    // Three characters and the zero byte make exactly 4, the smallest size that is accepted; bytes
    // 4 to 7 must keep the canary.
    uint32_t size = 4;
    ASSERT_EQ(BvGetValue(object_, "label", &type, place, nullptr, &size, nullptr),
              BRENVIK_SUCCESS);
    EXPECT_STREQ(place, "abc");
    EXPECT_EQ(size, 4u);
    for (size_t i = 4; i < sizeof place; ++i) EXPECT_EQ(static_cast<unsigned char>(place[i]), kCanary);
}

TEST_F(ValuesApiTest, AListThatDoesNotFitItsPlaceIsRefused) {
    setDoubles("doubles", {1, 2, 3});
    int32_t type = BV_DOUBLE_LIST;
    double place[3] = {-1, -1, -1};
    // 16 bytes would hold two of the three doubles, yet the call refuses the list as a whole
    // instead of delivering a part.
    uint32_t size = 16;
    EXPECT_EQ(BvGetValue(object_, "doubles", &type, place, nullptr, &size, nullptr),
              BRENVIK_ARRAYTOOSMALL);
    EXPECT_EQ(size, 24u);
    EXPECT_EQ(place[0], -1);
    // The refused call left 24 in size, which is also the true size of the array, so the same
    // variable serves for the second try.
    ASSERT_EQ(BvGetValue(object_, "doubles", &type, place, nullptr, &size, nullptr),
              BRENVIK_SUCCESS);
    EXPECT_EQ(place[2], 3);
}

TEST_F(ValuesApiTest, APlaceWithoutAFixedWidthNeedsASize) {
    int32_t type = BV_STRING;
    char place[16];
    EXPECT_EQ(BvGetValue(object_, "label", &type, place, nullptr, nullptr, nullptr),
              BRENVIK_INSUFARGS);
    // Type 0 names no fixed width either, so leaving out the size is refused in the same way.
    type = 0;
    EXPECT_EQ(BvGetValue(object_, "label", &type, place, nullptr, nullptr, nullptr),
              BRENVIK_INSUFARGS);
}

TEST_F(ValuesApiTest, RefusedWritesLeaveTheAttributeAsItWas) {
    double ratio = 1.5;
    ASSERT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &ratio, 0), BRENVIK_SUCCESS);
    double other = 9;
    BvTimestamp impossible = {1999, 2, 30, 0, 0, 0, 0};
    const char *text = "words";
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, nullptr, 0), BRENVIK_NOVALUE);
    EXPECT_EQ(BvSetValue(object_, "ratio", -1, &other, 0), BRENVIK_INVALTYPE);
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &other, 2, 1u), BRENVIK_INVALRANK);
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &other, 1, 1u), BRENVIK_INCOMPRANKVALUE);
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_STRING, text, 0), BRENVIK_INCOMPTYPE);
    EXPECT_EQ(BvSetValue(object_, "stamp", BV_TIMESTAMP, &impossible, 0), BRENVIK_INVALTIMESTAMP);
    EXPECT_EQ(BvSetValue(object_, nullptr, BV_DOUBLE, &other, 0), BRENVIK_NULLPOINTER);
    EXPECT_EQ(BvSetValue(object_, "missing", BV_DOUBLE, &other, 0), BRENVIK_NOSUCHATT);
    EXPECT_EQ(BvSetValue(object_, "weight", BV_DOUBLE, &other, 0), BRENVIK_NOSUCHCLASSATT);
    EXPECT_EQ(ratio, 1.5);
    EXPECT_EQ(this->ratio(), 1.5);
}

TEST_F(ValuesApiTest, AFailedReadLeavesEveryPlaceAsItWas) {
    int32_t type = BV_DOUBLE;
    double value = 42;
    uint32_t rank = 3, size = 5, isDefault = 6;
    // No such attribute at all, and one that only another class has, by name and by identifier.
    uint32_t weight = 0;
    ASSERT_EQ(BvGetClassAttribute(&weight, "Other", "weight"), BRENVIK_SUCCESS);
    EXPECT_EQ(BvGetValue(object_, "missing", &type, &value, &rank, &size, &isDefault),
              BRENVIK_NOSUCHATT);
    EXPECT_EQ(BvGetValue(object_, "weight", &type, &value, &rank, &size, &isDefault),
              BRENVIK_NOSUCHCLASSATT);
    EXPECT_EQ(Bv_GetValue(object_, 0x7ffffff0u, &type, &value, &rank, &size, &isDefault),
              BRENVIK_NOSUCHATT);
    EXPECT_EQ(Bv_GetValue(object_, weight, &type, &value, &rank, &size, &isDefault),
              BRENVIK_NOSUCHCLASSATT);
    type = BV_STRING;
    size = 64;
    EXPECT_EQ(BvGetValue(object_, "ratio", &type, &value, &rank, &size, &isDefault),
              BRENVIK_INCOMPTYPE);
    EXPECT_EQ(type, BV_STRING);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(rank, 3u);
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(isDefault, 6u);
}

TEST_F(ValuesApiTest, ListStorageBelongsToTheLibraryAndIsReused) {
    setDoubles("doubles", {1, 2, 3, 4});
    const void *first = nullptr;
    // Ten elements are asked for, but from offset 1 the list 1, 2, 3, 4 has only three left, so
    // count comes back as 3 and the shorts are 2, 3 and 4.
    uint32_t count = 10;
    ASSERT_EQ(BvGetListElements(object_, "doubles", BV_SHORT_LIST, &first, &count, 1),
              BRENVIK_SUCCESS);
    ASSERT_EQ(count, 3u);
    int16_t elements[3];
    // Copied before the next list call, which may overwrite the storage that first points to.
    std::memcpy(elements, first, sizeof elements);
    EXPECT_EQ(elements[0], 2);
    EXPECT_EQ(elements[2], 4);

    // Reading the same list at another type and length must give the right elements even though
    // the storage has just held shorts.
    EXPECT_EQ(doubles(0, 2), (std::vector<double>{1, 2}));

    // No elements are requested, from the end of the list. The call still succeeds and must
    // replace the null address.
    count = 0;
    const void *none = nullptr;
    ASSERT_EQ(BvGetListElements(object_, "doubles", BV_DOUBLE_LIST, &none, &count,
                                BV_END_OFFSET),
              BRENVIK_SUCCESS);
    EXPECT_EQ(count, 0u);
    EXPECT_NE(none, nullptr) << "a valid address also for no elements";
}

TEST_F(ValuesApiTest, AnAttributeThatIsNoListGivesNoElements) {
    setText("label", "x");
    const void *list = nullptr;
    uint32_t count = 5;
    // The wanted type is a valid list type here, so the error speaks of the attribute, a single
    // string. Neither output may change.
    EXPECT_EQ(BvGetListElements(object_, "label", BV_DOUBLE_LIST, &list, &count, 0),
              BRENVIK_INCOMPTYPE);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 5u);
    const double one = 1;
    EXPECT_EQ(BvSetListElements(object_, "label", BV_DOUBLE_LIST, &one, 1, 0, 0),
              BRENVIK_INCOMPTYPE);
}

TEST_F(ValuesApiTest, FailedListCallsChangeNothing) {
    setDoubles("doubles", {1, 2});
    const double more[] = {7, 8};
    const void *list = nullptr;
    uint32_t count = 2;
    // With two elements the list ends at offset 2; writing at 3 would leave a gap, so it is
    // refused.
    EXPECT_EQ(BvSetListElements(object_, "doubles", BV_DOUBLE_LIST, more, 2, 3, 0),
              BRENVIK_INVALLISTOFFSET);
    EXPECT_EQ(BvSetListElements(object_, "doubles", BV_DOUBLE_LIST, nullptr, 2, 0, 0),
              BRENVIK_NULLPOINTER);
    // BV_STRING is no list type at all, which gives INVALTYPE; a proper list type on an attribute
    // that is no list gives INCOMPTYPE.
    EXPECT_EQ(BvSetListElements(object_, "doubles", BV_STRING, more, 2, 0, 0), BRENVIK_INVALTYPE);
    EXPECT_EQ(BvGetListElements(object_, "doubles", BV_DOUBLE_LIST, nullptr, &count, 0),
              BRENVIK_NULLPOINTER);
    // -1 and -2 are the named end and current offsets, so -3 is the first negative offset without
    // a meaning.
    EXPECT_EQ(BvGetListElements(object_, "doubles", BV_DOUBLE_LIST, &list, &count, -3),
              BRENVIK_INVALLISTOFFSET);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 2u);
    // One read after all the failures is enough, since a change by any of the refused writes would
    // still show here.
    EXPECT_EQ(doubles(), (std::vector<double>{1, 2}));
}

TEST_F(ValuesApiTest, TheCurrentOffsetFollowsTheLastElementsWritten) {
    const double first[] = {1, 2, 3};
    const double next[] = {4};
    // Only two of the three elements are written, so 3 never enters the list. Starting from an
    // empty list, this puts the current offset at 2.
    ASSERT_EQ(BvSetListElements(object_, "doubles", BV_DOUBLE_LIST, first, 2, BV_END_OFFSET, 0),
              BRENVIK_SUCCESS);
    // The 4 lands at offset 2, right behind the 2, without the caller giving a position.
    ASSERT_EQ(BvSetListElements(object_, "doubles", BV_DOUBLE_LIST, next, 1, BV_CURRENT_OFFSET, 1),
              BRENVIK_SUCCESS);
    EXPECT_EQ(doubles(), (std::vector<double>{1, 2, 4}));
}

TEST_F(ValuesApiTest, WritingNeedsATransaction) {
    // The earlier tests write without starting a transaction, so the fixture leaves one open; the
    // commit ends it.
    ASSERT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_SUCCESS) << BvError();
    double ratio = 3;
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &ratio, 0), BRENVIK_NOTRANS);
    int32_t type = BV_DOUBLE;
    // Reading fails too, but with a different code, because a read could also be served by a
    // version.
    EXPECT_EQ(BvGetValue(object_, "ratio", &type, &ratio, nullptr, nullptr, nullptr),
              BRENVIK_NOTRANORVERSION);
    // There is still no transaction, yet the same write now reports the missing connection, so
    // that check comes before the one for a transaction.
    EXPECT_EQ(BvNoCurrentConnection(), BRENVIK_SUCCESS);
    EXPECT_EQ(BvSetValue(object_, "ratio", BV_DOUBLE, &ratio, 0), BRENVIK_NOCURRENTCONNECTION);
}

}  // namespace
