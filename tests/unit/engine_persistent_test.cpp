// The persistent maps under the object store, IdTrie (id_trie.h) and OrderedSet (ordered_set.h),
// driven by random changes against std::map and std::set. Copies are taken along the way and
// changed too: each must keep its own contents whatever happens to the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "id_trie.h"
#include "ordered_set.h"

namespace {

// Sequences of changes are applied in step to a persistent container and to a standard-library
// model, and their results and contents are compared. runWithCopies drives the random runs for
// both containers: it picks which version to change, while the step and check passed in know how
// to change and compare one. KeySpread decides which keys such a run meets, and pickKey mixes them
// with keys already present. expectTrieHolds and expectSetHolds compare whole contents, order
// included, because the model iterates in ascending order. The remaining tests use chosen keys or
// sizes to reach growth, splitting, emptying and release of values.
constexpr uint32_t kMaxKey = 0x7fffffffu;  // the largest object identifier
// The tests that draw numbers seed their own generator with this, so a failure repeats. Adding or
// removing a single draw shifts every later choice in that run.
constexpr unsigned kSeed = 20240513;

// How the keys of a random run spread.
struct KeySpread {
    // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores, and no duplicates within a suite.
    const char *name;
    std::function<uint32_t(std::mt19937 &)> draw;
};

// Keys around the trie's digit boundaries (64^k) and at the ends of the identifier range.
uint32_t edgeKey(std::mt19937 &rng) {
    static const uint32_t edges[] = {0, 64, 4096, 262144, 16777216, 1073741824u, kMaxKey};
    const uint32_t e = edges[rng() % std::size(edges)];
    const uint32_t offset = rng() % 3;
    // Going down is allowed only when it cannot wrap below zero: edge 64 with offset 2 gives 62 or
    // 66, but edge 0 with offset 1 gives 1 either way. Going up from kMaxKey still fits in 32 bits
    // and is clamped back to kMaxKey.
    return rng() % 2 && e >= offset ? e - offset : std::min(kMaxKey, e + offset);
}

// Dense has 300 possible keys, so a run of 3000 steps keeps meeting the same ones. Wide takes the
// remainder by 2^31, which reaches kMaxKey itself. Edges draws from 0 to 99 one time in four, to
// mix small keys with the boundary ones.
const KeySpread kSpreads[] = {
    {"dense", [](std::mt19937 &rng) { return static_cast<uint32_t>(rng() % 300); }},
    {"wide", [](std::mt19937 &rng) { return static_cast<uint32_t>(rng() % (uint64_t{kMaxKey} + 1)); }},
    {"edges", [](std::mt19937 &rng) { return rng() % 4 ? edgeKey(rng) : static_cast<uint32_t>(rng() % 100); }},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the namespace of KeySpread.
void PrintTo(const KeySpread &spread, std::ostream *out) { *out << spread.name; }

// A key the model holds, or a fresh one, so that erasing and changing hit present keys often.
template <class Model>
uint32_t pickKey(std::mt19937 &rng, const Model &model, const KeySpread &spread) {
    // The empty test comes first so that the remainder by model.size() below never divides by
    // zero.
    if (model.empty() || rng() % 2) return spread.draw(rng);
    auto it = model.begin();
    std::advance(it, static_cast<long>(rng() % model.size()));
    // Set iterators give the key itself and map iterators a pair. The choice has to be made at
    // compile time, since neither return statement compiles for the other model.
    if constexpr (std::is_same_v<Model, std::set<uint32_t>>) return *it;
    else return it->first;
}

// A random run over a map or set and its model: versions[0] is the original, the others are copies
// taken every 200 steps, of it or of a copy. Each step changes one version, most often the
// original; every version is checked against its own model along the way and at the end.
template <class Version, class Step, class Check>
void runWithCopies(std::mt19937 &rng, Step step, Check check) {
    std::vector<Version> versions(1);
    auto checkAll = [&]() {
        for (size_t i = 0; i < versions.size(); ++i) check(versions[i], "version " + std::to_string(i));
    };
    // Copies are taken at steps 200, 400 and so on to 3000, so a run ends with 16 versions.
    for (int n = 1; n <= 3000; ++n) {
        if (n % 200 == 0) {
            Version copy = versions[rng() % 4 ? 0 : rng() % versions.size()];
            // This may reallocate the vector and move the versions, so a step must not keep the
            // reference it was given beyond its call.
            versions.push_back(std::move(copy));
        }
        // Both arms are elements of the vector, so the conditional yields a reference and the step
        // changes the stored version, not a temporary. With 16 versions the original is picked 3/4
        // + 1/64 of the time.
        step(rng() % 4 ? versions[0] : versions[rng() % versions.size()], n);
        if (n % 250 == 0) checkAll();
    }
    checkAll();
}

// ------------------------------------------------------------------------- IdTrie

using Trie = bv::IdTrie<uint64_t>;
using TrieModel = std::map<uint32_t, uint64_t>;
using Pairs = std::vector<std::pair<uint32_t, uint64_t>>;

Pairs trieContents(const Trie &t, uint32_t from = 0) {
    Pairs out;
    const bool whole = t.visit(from, [&](uint32_t k, const uint64_t &v) {
        out.emplace_back(k, v);
        return true;
    });
    EXPECT_TRUE(whole) << "a visit that f never stops reports it ran to the end";
    return out;
}

void expectTrieHolds(const Trie &t, const TrieModel &m, const std::string &what) {
    EXPECT_EQ(t.size(), m.size()) << what;
    EXPECT_EQ(t.empty(), m.empty()) << what;
    EXPECT_EQ(trieContents(t), Pairs(m.begin(), m.end())) << what;
    for (const auto &[key, value] : m) {
        const uint64_t *found = t.find(key);
        // A fatal assertion returns from this helper before the null pointer is read below. The
        // calling test goes on.
        ASSERT_NE(found, nullptr) << what << ": key " << key;
        EXPECT_EQ(*found, value) << what << ": key " << key;
    }
}

class IdTrieRandom : public ::testing::TestWithParam<KeySpread> {};

TEST_P(IdTrieRandom, ChangesMatchAMapAndCopiesKeepTheirOwnContents) {
    const KeySpread &spread = GetParam();
    std::mt19937 rng(kSeed);
    struct Version {
        Trie trie;
        TrieModel model;
    };
    auto step = [&](Version &v, int n) {
        const uint32_t key = pickKey(rng, v.model, spread);
        // Looked up before the change, so it tells whether the key was present beforehand and
        // serves as the expected answer of erase and findMutable.
        auto known = v.model.find(key);
        switch (rng() % 3) {
        case 0: {
            const uint64_t value = rng();
            v.trie.set(key, value);
            v.model[key] = value;
            break;
        }
        case 1:
            EXPECT_EQ(v.trie.erase(key), known != v.model.end()) << "erase " << key;
            // This invalidates known, which is why the return value is compared before it and the
            // model is searched again after the switch.
            if (known != v.model.end()) v.model.erase(known);
            break;
        default: {
            // The pointer leads into this version's trie. Adding 7 through it must not reach a
            // copy that holds the same key: the copy's own model lacks the 7, so the next check of
            // all versions would show it.
            uint64_t *value = v.trie.findMutable(key);
            ASSERT_EQ(value != nullptr, known != v.model.end()) << "findMutable " << key;
            if (value) {
                EXPECT_EQ(*value, known->second);
                *value += 7;
                known->second += 7;
            }
        }
        }
        const uint64_t *now = v.trie.find(key);
        auto expected = v.model.find(key);
        ASSERT_EQ(now != nullptr, expected != v.model.end()) << "key " << key << " at step " << n;
        if (now) {
            EXPECT_EQ(*now, expected->second);
        }
    };
    runWithCopies<Version>(rng, step, [](const Version &v, const std::string &what) {
        expectTrieHolds(v.trie, v.model, what);
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, IdTrieRandom, ::testing::ValuesIn(kSpreads),
                         [](const ::testing::TestParamInfo<KeySpread> &p) { return std::string(p.param.name); });

TEST(IdTrie, VisitFromAKeyGivesTheKeysFromThereInOrderAndStopsWhenAsked) {
    std::mt19937 rng(kSeed);
    Trie t;
    TrieModel m;
    EXPECT_TRUE(t.visit([](uint32_t, const uint64_t &) {
        ADD_FAILURE() << "an empty trie has nothing to visit";
        return true;
    }));
    for (int i = 0; i < 600; ++i) {
        // A third of the draws are edge keys, which have just 31 distinct values, so many repeat
        // and the trie ends with at most 431 keys rather than 600.
        const uint32_t key = i % 3 ? kSpreads[1].draw(rng) : edgeKey(rng);
        t.set(key, key + uint64_t{1});
        m[key] = key + uint64_t{1};
    }
    // The last two starts lie above every possible key, so the visit must give nothing and still
    // report that it ran to the end.
    std::vector<uint32_t> froms = {0, 1, 63, 64, 65, kMaxKey, kMaxKey - 1, 0x80000000u, 0xffffffffu};
    for (const auto &entry : m) {
        // The list begins with 9 starts and grows by two per key, so this stops after the 96
        // smallest keys. The random starts added afterwards reach the rest of the range.
        if (froms.size() > 200) break;
        froms.push_back(entry.first);
        // One past a key is usually absent, so the visit must begin at the next larger key. For
        // kMaxKey this gives 0x80000000 without wrapping.
        froms.push_back(entry.first + 1);
    }
    for (int i = 0; i < 100; ++i) froms.push_back(kSpreads[1].draw(rng));
    for (uint32_t from : froms)
        EXPECT_EQ(trieContents(t, from), Pairs(m.lower_bound(from), m.end())) << "from " << from;

    // f stops the visit at the k-th key: exactly k keys seen, from the smallest, and false returned.
    for (size_t k : {size_t{1}, size_t{2}, m.size() / 2, m.size()}) {
        Pairs seen;
        const bool whole = t.visit([&](uint32_t key, const uint64_t &v) {
            seen.emplace_back(key, v);
            return seen.size() < k;
        });
        // The last k equals the number of keys, so false is expected even when nothing was left to
        // visit: the result reflects what f answered, not whether keys remain.
        EXPECT_FALSE(whole) << "stopped at " << k;
        EXPECT_EQ(seen, Pairs(m.begin(), std::next(m.begin(), static_cast<long>(k))));
    }
}

// Keys that each need one more level: the trie grows over the keys it holds, and the copy taken
// before each growth keeps its own.
TEST(IdTrie, GrowsALevelAtATimeOverTheKeysItHolds) {
    Trie t;
    TrieModel m;
    std::vector<std::pair<Trie, TrieModel>> copies;
    // Neighbours such as 63 and 64 are the last key that fits in a number of base-64 digits and
    // the first that needs one more. 1073741824 is 64^5, the first with six digits.
    for (uint32_t key : {0u, 63u, 64u, 4095u, 4096u, 262143u, 262144u, 16777215u, 16777216u, 1073741823u,
                         1073741824u, kMaxKey}) {
        // Taken before the key is set, so the first copy is empty and the last lacks only kMaxKey.
        copies.emplace_back(t, m);
        t.set(key, key);
        m[key] = key;
        expectTrieHolds(t, m, "after " + std::to_string(key));
    }
    // Checked after all the growth, so that a late change leaking into an early copy is seen.
    for (size_t i = 0; i < copies.size(); ++i)
        expectTrieHolds(copies[i].first, copies[i].second, "copy " + std::to_string(i));
}

TEST(IdTrie, ErasedDownToEmptyItGrowsAgainAndCopiesKeepTheirKeys) {
    std::mt19937 rng(kSeed);
    Trie t;
    TrieModel m;
    for (int i = 0; i < 400; ++i) {
        const uint32_t key = i % 2 ? kSpreads[0].draw(rng) : edgeKey(rng);
        t.set(key, i);
        m[key] = i;
    }
    const Trie full = t;
    std::vector<uint32_t> keys;
    for (const auto &entry : m) keys.push_back(entry.first);
    std::shuffle(keys.begin(), keys.end(), rng);
    Trie halfway;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Taken before this round's erase, so it holds the keys from keys.size() / 2 onwards, the
        // same range the half model is built from. With 5 keys that is indices 2, 3 and 4.
        if (i == keys.size() / 2) halfway = t;
        EXPECT_TRUE(t.erase(keys[i]));
        EXPECT_FALSE(t.erase(keys[i])) << "erased twice";
        EXPECT_EQ(t.find(keys[i]), nullptr);
    }
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(trieContents(t), Pairs());
    EXPECT_EQ(t.findMutable(keys[0]), nullptr);
    EXPECT_EQ(t.size(), 0u) << "findMutable of an absent key adds nothing";
    expectTrieHolds(full, m, "the copy taken before the erasing");
    TrieModel half;
    for (size_t i = keys.size() / 2; i < keys.size(); ++i) half[keys[i]] = m[keys[i]];
    expectTrieHolds(halfway, half, "the copy taken half-way");

    // The emptied trie takes keys again, small ones and then the largest.
    TrieModel again;
    // 5 and 70 need one and two base-64 digits and kMaxKey six, so the trie has to grow by several
    // levels at once. 0 and 2^30 then go in beside what is there.
    for (uint32_t key : {uint32_t{5}, uint32_t{70}, kMaxKey, uint32_t{0}, uint32_t{1} << 30}) {
        t.set(key, key);
        again[key] = key;
        expectTrieHolds(t, again, "grown again");
    }
    expectTrieHolds(full, m, "the copy taken before the erasing, at the end");
}

TEST(IdTrie, ValuesAreReleasedOnceNoCopyHoldsThem) {
    auto value = std::make_shared<int>(1);
    bv::IdTrie<std::shared_ptr<int>> t;
    for (uint32_t key : {uint32_t{3}, uint32_t{4}, uint32_t{4000}, kMaxKey}) t.set(key, value);
    // Held by pointer so that it can be destroyed while t is still alive.
    auto copy = std::make_unique<bv::IdTrie<std::shared_ptr<int>>>(t);
    EXPECT_TRUE(t.erase(4000));
    ASSERT_NE(copy->find(4000), nullptr);
    EXPECT_EQ(copy->find(4000)->get(), value.get());
    EXPECT_TRUE(t.erase(4));  // beside a key that stays
    // The key stays in t with a null pointer as its value, which tests replacing a value as
    // opposed to erasing its key.
    t.set(3, nullptr);
    EXPECT_TRUE(t.erase(kMaxKey));
    // Four references belong to the copy's keys and one to the local variable. t has erased or
    // replaced all of its own.
    EXPECT_EQ(value.use_count(), 5) << "the copy holds every key still";
    copy.reset();
    EXPECT_EQ(value.use_count(), 1) << "an erased or replaced value is not held on to";
}

// ------------------------------------------------------------------------- OrderedSet

using Set = bv::OrderedSet<uint32_t, std::less<uint32_t>>;
using SetModel = std::set<uint32_t>;
using Items = std::vector<uint32_t>;

Items setContents(const Set &s) {
    Items out;
    s.visit([&](uint32_t x) {
        out.push_back(x);
        return true;
    });
    return out;
}

Items setContentsFrom(const Set &s, uint32_t from) {
    Items out;
    // The first function says which items lie before the start. It has to be true for a leading
    // run of the order and false from there on: with from = 98, 97 is skipped and 100 is the first
    // item given.
    s.visitFrom([&](uint32_t x) { return x < from; },
                [&](uint32_t x) {
                    out.push_back(x);
                    return true;
                });
    return out;
}

void expectSetHolds(const Set &s, const SetModel &m, const std::string &what) {
    EXPECT_EQ(s.size(), m.size()) << what;
    EXPECT_EQ(s.empty(), m.empty()) << what;
    EXPECT_EQ(setContents(s), Items(m.begin(), m.end())) << what;
}

class OrderedSetRandom : public ::testing::TestWithParam<KeySpread> {};

TEST_P(OrderedSetRandom, ChangesMatchASetAndCopiesKeepTheirOwnItems) {
    const KeySpread &spread = GetParam();
    std::mt19937 rng(kSeed);
    struct Version {
        Set set;
        SetModel model;
    };
    auto step = [&](Version &v, int n) {
        const uint32_t x = pickKey(rng, v.model, spread);
        const bool had = v.model.count(x) != 0;
        // Two steps in three insert, so the set tends to grow while erasing still happens
        // throughout.
        if (rng() % 3) {
            EXPECT_EQ(v.set.insert(x), !had) << "insert " << x;
            v.model.insert(x);
        } else {
            EXPECT_EQ(v.set.erase(x), had) << "erase " << x;
            v.model.erase(x);
        }
        ASSERT_EQ(v.set.contains(x), v.model.count(x) != 0) << x << " at step " << n;
    };
    runWithCopies<Version>(rng, step, [&](const Version &v, const std::string &what) {
        expectSetHolds(v.set, v.model, what);
        // Comparing contents does not exercise contains, so fresh draws are looked up too, many of
        // them absent in the wide spread. They use the run's generator and so are part of its
        // sequence.
        for (int probe = 0; probe < 50; ++probe) {
            const uint32_t x = spread.draw(rng);
            EXPECT_EQ(v.set.contains(x), v.model.count(x) != 0) << what << ": " << x;
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Keys, OrderedSetRandom, ::testing::ValuesIn(kSpreads),
                         [](const ::testing::TestParamInfo<KeySpread> &p) { return std::string(p.param.name); });

// More than 64 * 64 items: leaves and inner nodes split, the tree is three levels deep. Then it is
// erased down to nothing and filled again, with copies taken at each stage.
enum class Order { Ascending, Descending, Random };
void PrintTo(Order order, std::ostream *out) {
    *out << (order == Order::Ascending ? "ascending" : order == Order::Descending ? "descending" : "random");
}

class OrderedSetSplits : public ::testing::TestWithParam<Order> {};

TEST_P(OrderedSetSplits, ManyItemsSplitNodesAndEraseDownToEmpty) {
    std::mt19937 rng(kSeed);
    Items items;
    // Items are 1, 4, 7 and so on to 29998. The gaps leave absent values between neighbours for
    // the lookups and bounds below.
    for (uint32_t i = 0; i < 10000; ++i) items.push_back(i * 3 + 1);
    if (GetParam() == Order::Descending) std::reverse(items.begin(), items.end());
    if (GetParam() == Order::Random) std::shuffle(items.begin(), items.end(), rng);

    Set s;
    SetModel m;
    Set part;
    SetModel partModel;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 5000) {
            part = s;
            partModel = m;
        }
        EXPECT_TRUE(s.insert(items[i]));
        m.insert(items[i]);
    }
    EXPECT_FALSE(s.insert(items[17])) << "an item already in the set";
    expectSetHolds(s, m, "filled");
    expectSetHolds(part, partModel, "the copy taken half-way through filling");
    for (uint32_t x : {0u, 1u, 2u, 4u, 15001u, 29998u, 29999u, 30000u})
        EXPECT_EQ(s.contains(x), m.count(x) != 0) << x;

    // visitFrom starts at the first item not before its bound, inside a leaf or at a leaf's edge.
    for (uint32_t from : {0u, 1u, 2u, 97u, 98u, 6000u, 29998u, 29999u, 40000u}) {
        EXPECT_EQ(setContentsFrom(s, from), Items(m.lower_bound(from), m.end())) << "from " << from;
        // Filled in ascending order, part holds 1 to 14998; in descending order, 15001 to 29998.
        // The same bounds therefore fall before, inside or after its items depending on the order.
        EXPECT_EQ(setContentsFrom(part, from), Items(partModel.lower_bound(from), partModel.end())) << "from " << from;
    }
    // Stopped by f: exactly the items up to the stop.
    for (size_t k : {size_t{1}, size_t{64}, size_t{65}, size_t{4097}}) {
        Items seen;
        s.visitFrom([](uint32_t x) { return x < 100; },
                    [&](uint32_t x) {
                        seen.push_back(x);
                        return seen.size() < k;
                    });
        // 100 is itself an item, with 9967 items from there on, so stepping 4097 ahead stays
        // within the model.
        auto first = m.lower_bound(100);
        EXPECT_EQ(seen, Items(first, std::next(first, static_cast<long>(k))));
    }

    const Set full = s;
    const SetModel fullModel = m;
    // Shuffled anew, so the order of erasing does not follow the order of inserting.
    std::shuffle(items.begin(), items.end(), rng);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 9990) {
            part = s;
            partModel = m;
        }
        EXPECT_TRUE(s.erase(items[i]));
        m.erase(items[i]);
        if (i % 1000 == 0) {
            EXPECT_FALSE(s.erase(items[i])) << "erased twice";
            EXPECT_EQ(setContentsFrom(s, 15000), Items(m.lower_bound(15000), m.end()));
        }
    }
    expectSetHolds(s, SetModel(), "erased");
    EXPECT_EQ(setContentsFrom(s, 0), Items());
    expectSetHolds(part, partModel, "the copy taken with ten items left");
    expectSetHolds(full, fullModel, "the copy taken before the erasing");

    // The model was emptied along with the set, so both restart from nothing. 5000 items again
    // exceed 64 * 64.
    for (uint32_t x = 0; x < 5000; ++x) {
        EXPECT_TRUE(s.insert(x * 7));
        m.insert(x * 7);
    }
    expectSetHolds(s, m, "filled again");
}

INSTANTIATE_TEST_SUITE_P(InsertOrder, OrderedSetSplits,
                         ::testing::Values(Order::Ascending, Order::Descending, Order::Random));

// Items that the order holds equivalent are one item: the first one stays, and any equivalent one
// finds and erases it (as index entries whose keys compare equal do).
TEST(OrderedSet, AnEquivalentItemIsTheSameItem) {
    struct Tagged {
        uint32_t key;
        char tag;
    };
    // Ignores the tag, so two items with equal keys are equivalent: neither orders before the
    // other.
    struct ByKey {
        bool operator()(const Tagged &a, const Tagged &b) const { return a.key < b.key; }
    };
    bv::OrderedSet<Tagged, ByKey> s;
    EXPECT_TRUE(s.insert(Tagged{5, 'a'}));
    EXPECT_FALSE(s.insert(Tagged{5, 'b'}));
    EXPECT_TRUE(s.insert(Tagged{3, 'c'}));
    EXPECT_TRUE(s.contains(Tagged{5, 'z'}));
    std::string tags;
    s.visit([&](const Tagged &t) {
        tags += t.tag;
        return true;
    });
    // Key 3 comes before key 5, and the 'a' shows that the refused insert did not overwrite the
    // stored item; a replacement would give "cb".
    EXPECT_EQ(tags, "ca");
    EXPECT_TRUE(s.erase(Tagged{5, 'z'}));
    EXPECT_FALSE(s.contains(Tagged{5, 'a'}));
    EXPECT_EQ(s.size(), 1u);
}

}  // namespace
