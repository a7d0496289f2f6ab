// What value reads and writes allocate inside libbrenvik.so.5, counted by this program's own
// operator new (a replacement holds for the whole program, the library included; so these cases
// have an executable of their own). A fixed-size value is read without allocating, a list is
// copied once on its way in and not at all on its way out into the caller's place, and the list
// storage handed out is reused, so that reading again and again does not grow the process.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "api_fixture.h"

namespace {

size_t allocations = 0;
size_t allocatedBytes = 0;

}  // namespace

void *operator new(size_t size) {
    ++allocations;
    allocatedBytes += size;
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

// The allocations made since it was made.
struct Allocations {
    size_t count = allocations;
    size_t bytes = allocatedBytes;
    size_t since() const { return allocations - count; }
    size_t bytesSince() const { return allocatedBytes - bytes; }
};

constexpr uint32_t kLong = 100000;

class ValuesAllocationTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        if (HasFatalFailure()) return;
        sql("CREATE CLASS Probe (n INTEGER, ratio DOUBLE, small SHORT, ref OID, stamp TIMESTAMP,"
            " big LONG, label STRING, doubles DOUBLE_LIST)");
        sql("INSERT INTO Probe (n, ratio, small, label) VALUES (7, 2.5, -3, 'seven')");
        ASSERT_EQ(BvCreateObject(&object_, "Probe"), BRENVIK_SUCCESS) << BvError();
        int32_t n = 7;
        ASSERT_EQ(BvSetValue(object_, "n", BV_INTEGER, &n, 0), BRENVIK_SUCCESS) << BvError();
        list_.resize(kLong);
        for (uint32_t i = 0; i < kLong; ++i) list_[i] = i / 4.0;
        ASSERT_EQ(BvSetValue(object_, "doubles", BV_DOUBLE_LIST, list_.data(), 1, kLong),
                  BRENVIK_SUCCESS)
            << BvError();
    }

    uint32_t object_ = 0;
    std::vector<double> list_;
};

TEST_F(ValuesAllocationTest, AFixedSizeValueIsReadWithoutAllocating) {
    uint32_t n = 0;
    ASSERT_EQ(BvGetClassAttribute(&n, "Probe", "n"), BRENVIK_SUCCESS);
    // {attribute, wanted type}: at its own type, converted, or at the type it has (0). The names
    // are short: a longer one than a string holds inline is copied to be looked up.
    const struct {
        const char *attribute;
        int32_t type;
    } reads[] = {
        {"n", BV_INTEGER},   {"n", BV_DOUBLE},      {"n", BV_SHORT},    {"n", 0},
        {"ratio", BV_FLOAT}, {"ratio", BV_LONG},    {"ref", BV_OID},    {"stamp", BV_TIMESTAMP},
        {"big", BV_LONG},    {"small", BV_INTEGER},
    };
    // The first read of an attribute without a value of its own makes the zero of its type, once
    // for the process; every read after that allocates nothing.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &read : reads) {
            alignas(8) unsigned char place[16] = {};
            int32_t type = read.type;
            uint32_t rank = 0, size = sizeof place, isDefault = 0;
            Allocations before;
            ASSERT_EQ(BvGetValue(object_, read.attribute, &type, place, &rank, &size, &isDefault),
                      BRENVIK_SUCCESS)
                << read.attribute << ": " << BvError();
            if (pass == 1) {
                EXPECT_EQ(before.since(), 0u) << read.attribute << " as " << read.type;
            }
        }
    }
    int32_t type = BV_INTEGER, value = 0;
    Allocations before;
    ASSERT_EQ(Bv_GetValue(object_, n, &type, &value, nullptr, nullptr, nullptr), BRENVIK_SUCCESS);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(before.since(), 0u) << "by identifier";
}

TEST_F(ValuesAllocationTest, ARowValueOfAFixedSizeIsReadWithoutAllocating) {
    int32_t statement = 0;
    ASSERT_EQ(BvSQLAllocStmt(&statement), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSQLExecDirect(statement, "SELECT n, ratio FROM Probe WHERE label = 'seven'"),
              BRENVIK_SUCCESS)
        << BvError();
    ASSERT_EQ(BvSQLNextRow(statement), BRENVIK_SUCCESS);
    for (int32_t wanted : {0, int32_t{BV_INTEGER}, int32_t{BV_DOUBLE}}) {
        int32_t type = wanted;
        double place = 0;
        uint32_t size = sizeof place;
        Allocations before;
        ASSERT_EQ(BvSQLGetRowValue(statement, 1, &type, &place, &size), BRENVIK_SUCCESS) << BvError();
        EXPECT_EQ(before.since(), 0u) << "wanted " << wanted;
    }
    BvSQLFreeStmt(statement);
}

TEST_F(ValuesAllocationTest, AListIsCopiedOnceOnItsWayInAndNotOnItsWayOut) {
    Allocations in;
    ASSERT_EQ(BvSetValue(object_, "doubles", BV_DOUBLE_LIST, list_.data(), 1, kLong),
              BRENVIK_SUCCESS);
    EXPECT_LT(in.bytesSince(), 2 * kLong * sizeof(double)) << "one copy of the list";

    std::vector<double> place(kLong + 1, -1);
    int32_t type = BV_DOUBLE_LIST;
    uint32_t size = static_cast<uint32_t>(place.size() * sizeof(double));
    Allocations out;
    ASSERT_EQ(BvGetValue(object_, "doubles", &type, place.data(), nullptr, &size, nullptr),
              BRENVIK_SUCCESS);
    EXPECT_EQ(out.since(), 0u);
    EXPECT_EQ(size, kLong * sizeof(double));
    EXPECT_TRUE(std::equal(list_.begin(), list_.end(), place.begin()));
    EXPECT_EQ(place[kLong], -1) << "nothing past the value";
}

TEST_F(ValuesAllocationTest, ListStorageIsReusedFromOneReadToTheNext) {
    const void *first = nullptr;
    uint32_t count = kLong;
    ASSERT_EQ(BvGetListElements(object_, "doubles", BV_DOUBLE_LIST, &first, &count, 0),
              BRENVIK_SUCCESS);
    ASSERT_EQ(count, kLong);
    EXPECT_EQ(std::memcmp(first, list_.data(), kLong * sizeof(double)), 0);
    // {type, count, offset}: the whole list again, a part, another type, none.
    const struct {
        int32_t type;
        uint32_t count;
        int32_t offset;
    } reads[] = {
        {BV_DOUBLE_LIST, kLong, 0},
        {BV_DOUBLE_LIST, 10, 5},
        {BV_DOUBLE_LIST, kLong, BV_END_OFFSET},
    };
    for (const auto &read : reads) {
        const void *list = nullptr;
        uint32_t n = read.count;
        Allocations before;
        ASSERT_EQ(BvGetListElements(object_, "doubles", read.type, &list, &n, read.offset),
                  BRENVIK_SUCCESS);
        EXPECT_EQ(before.since(), 0u) << read.count << " from " << read.offset;
        EXPECT_EQ(list, first) << "the same storage";
    }
    const void *list = nullptr;
    uint32_t n = kLong;
    ASSERT_EQ(BvGetListElements(object_, "doubles", BV_FLOAT_LIST, &list, &n, 0), BRENVIK_SUCCESS);
    float last = 0;
    std::memcpy(&last, static_cast<const char *>(list) + (kLong - 1) * sizeof(float), sizeof last);
    EXPECT_EQ(last, static_cast<float>(list_.back()));
    EXPECT_EQ(list, first) << "a converted read in the same storage";
}

}  // namespace
