// Index entries and the queries that read them (indexes.cpp, sql_executor.cpp's candidates): a
// WHERE whose AND chain compares an indexed attribute with a constant must select exactly what the
// scan of every instance selects. The scan is the same WHERE as NOT (NOT (...)), which is never read
// through an index (it is not in the top AND chain) and means the same. Both run on one state,
// in every place the entries can live: in memory, in the table, in the table with the log over it,
// in another process's commit, and in an index made over existing objects.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "sql_executor.h"
#include "timestamps.h"

namespace {

using bv::Connection;
using bv::Database;
using bv::ObjectId;
using bv::Outcome;
using bv::Value;

// Classes P (i INTEGER DEFAULT 2, d DOUBLE, s STRING DEFAULT 'm', t TIMESTAMP, n INTEGER) and
// Q UNDER P (e INTEGER), with an index on each of i, d, s and t; n and e get theirs later.
const char *const kSchema[] = {
    "CREATE CLASS P (i INTEGER DEFAULT 2, d DOUBLE, s STRING DEFAULT 'm', t TIMESTAMP, n INTEGER)",
    "CREATE CLASS Q UNDER P (e INTEGER)",
    "CREATE INDEX pi ON P (i)",
    "CREATE INDEX pd ON P (d)",
    "CREATE INDEX ps ON P (s)",
    "CREATE INDEX pt ON P (t)",
};
// Indexes made over the populated classes: a descending one, and one of a subclass with two keys.
const char *const kLateIndexes[] = {"CREATE INDEX pn ON P (n DESC)", "CREATE INDEX qe ON Q (e, i)"};

// A commit step hook that ends the process once a commit's record is durable in the log (step 2 of
// database_file.h), before any checkpoint.
constexpr int kEndedAfterFlush = 42;
void endAfterTheLogFlush(int step) {
    if (step == 2) _exit(kEndedAfterFlush);
}

// The values objects take, by attribute (duplicates come from drawing several times).
const int64_t kIntegers[] = {-3, -1, 0, 1, 2, 5};
const double kReals[] = {-2.5, -1, 0, 0.5, 2, 7.25, std::numeric_limits<double>::quiet_NaN()};
const char *const kTexts[] = {"", "a", "ab", "b", "B", "m", "z"};
const char *const kTimes[] = {"01-Jan-1990 00:00:00.000000", "02-Feb-1999 08:33:21.123456",
                              "02-Feb-1999 08:33:21.123457", "31-Dec-2030 23:59:59.999999"};

struct WhereCase {
    const char *where;
    bool onlyQ = false;  // names Q's own attribute
    bool empty = false;  // selects nothing on any data
};

// Each comparison on each indexed attribute, with the constant on the right and on the left;
// numbers of the other type; ranges, with ties of bounds, empty ones (NaN meets none) and open ones
// (NaN meets neither); indexed comparisons under AND with others; and forms that no index serves
// (OR, NOT, attributes without an index until the late ones are made).
const WhereCase kWheres[] = {
    {"i = 2"}, {"i < 1"}, {"i <= 0"}, {"i > 1"}, {"i >= -1"},
    {"2 = i"}, {"1 > i"}, {"0 >= i"}, {"1 < i"}, {"-1 <= i"}, {"i = -3"},
    {"i < 1.5"}, {"i = 2.0"}, {"i > -0.5"}, {"i = 2.5", false, true}, {"i <= -3.5", false, true},
    {"d = 0.5"}, {"d < 0.5"}, {"d <= 0"}, {"d > -1"}, {"d >= 2"},
    {"0.5 = d"}, {"0.5 > d"}, {"0 >= d"}, {"-1 < d"}, {"7 <= d"}, {"d = 0"},
    {"d = 2"}, {"2 = d"}, {"d > 1"}, {"d < -1"},
    {"s = 'm'"}, {"s < 'b'"}, {"s <= 'ab'"}, {"s > 'a'"}, {"s >= 'B'"},
    {"'b' = s"}, {"'b' > s"}, {"'ab' >= s"}, {"'m' < s"}, {"'a' <= s"}, {"s = ''"},
    {"t = TIMESTAMP '02-Feb-1999 08:33:21.123456'"}, {"t < TIMESTAMP '02-Feb-1999 08:33:21.123457'"},
    {"t <= '02-Feb-1999 08:33:21.123456'"}, {"t > TIMESTAMP '01-Jan-1990 00:00:00.000000'"},
    {"t >= '02-Feb-1999 08:33:21.123457'"},
    {"TIMESTAMP '31-Dec-2030 23:59:59.999999' = t"}, {"TIMESTAMP '01-Jan-2000 00:00:00.000000' > t"},
    {"TIMESTAMP '01-Jan-1990 00:00:00.000000' >= t"}, {"TIMESTAMP '02-Feb-1999 08:33:21.123456' < t"},
    {"TIMESTAMP '02-Feb-1999 08:33:21.123457' <= t"},
    {"i > -2 AND i < 2"}, {"i >= 0 AND i <= 2"}, {"2 <= i AND i < 3"}, {"i >= 2 AND i <= 2"},
    {"i < 2 AND i <= 2"}, {"i <= 2 AND i < 2"}, {"i >= 0 AND i > 0"}, {"d > 0.5 AND d >= 0.5"},
    {"i > 5 AND i < 3", false, true}, {"i > 1 AND i < 2", false, true},
    {"d > -1 AND d <= 2"}, {"d > 5 AND d < 3", false, true}, {"d >= 5 AND d <= 3", false, true},
    {"d < 100"}, {"d >= -100"},
    {"s >= 'a' AND s < 'b'"}, {"s > 'z' AND s < 'a'", false, true},
    {"t > TIMESTAMP '01-Jan-1990 00:00:00.000000' AND t < TIMESTAMP '31-Dec-2030 23:59:59.999999'"},
    {"i = 2 AND n = 1"}, {"n > 0 AND d < 2"}, {"s > 'a' AND n <> 2"}, {"i = 2 AND (n = 1 OR n = 3)"},
    {"i < 2 AND d > 0"}, {"d = 2 AND s < 'n' AND i >= 0"}, {"i = 2 OR d = 2"}, {"NOT (i = 2)"},
    {"n = 1"}, {"n > 2"}, {"n <= 1 AND i = 2"},
    {"e = 2", true}, {"e > 0 AND i = 2", true}, {"i < 2 AND e <= 1", true}, {"e >= 1 AND e < 3", true},
};

// Runs a statement on c; fails the test when it does not succeed.
bv::sql::ExecResult sql(Connection &c, const std::string &text) {
    bv::sql::ExecResult result;
    bv::sql::SqlError error;
    EXPECT_TRUE(bv::sql::execute(c, text, false, result, error)) << text << "\n  -> " << error.message;
    return result;
}

std::vector<ObjectId> select(Connection &c, const std::string &cls, const std::string &where) {
    return sql(c, "SELECT OID FROM " + cls + " WHERE " + where).objects;
}

// The objects of every case, as the scan finds them, in the order of kWheres and then P, Q.
using Results = std::vector<std::vector<ObjectId>>;

class IndexQueries : public EngineTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        bv::setCheckpointEveryCommit(GetParam());
    }

    static void begin(Connection &c) { ASSERT_TRUE(bv::startTransaction(c, 0).ok()); }
    static void commit(Connection &c) {
        Outcome o = bv::commitTransaction(c, nullptr, nullptr);
        ASSERT_TRUE(o.ok()) << o.message();
    }
    static void abort(Connection &c) { ASSERT_TRUE(bv::abortTransaction(c).ok()); }

    void learnSchema(const Database &db) {
        p_ = db.schema.findClass("P")->id;
        q_ = db.schema.findClass("Q")->id;
        for (const char *name : {"i", "d", "s", "t", "n"})
            attributes_.push_back(db.schema.findClassAttribute(p_, name)->id);
        e_ = db.schema.findClassAttribute(q_, "e")->id;
    }

    // Value number `pick` of the attribute's pool, in the attribute's type.
    Outcome poolValue(ObjectId attr, uint32_t pick, Value &out) const {
        if (attr == attributes_[1]) return Value::real(BV_DOUBLE, kReals[pick % std::size(kReals)], out);
        if (attr == attributes_[2]) return Value::text(BV_STRING, kTexts[pick % std::size(kTexts)], out);
        if (attr == attributes_[3]) {
            BvTimestamp when{};
            if (!bv::extractTimestamp(kTimes[pick % std::size(kTimes)], when))
                return bv::failure(bv::Status::FATAL, "a bad time");
            return Value::time(BV_TIMESTAMP, when, out);
        }
        return Value::integer(BV_INTEGER, kIntegers[pick % std::size(kIntegers)], out);
    }

    // The attributes an object of class cls has.
    std::vector<ObjectId> attributesOf(ObjectId cls) const {
        std::vector<ObjectId> out = attributes_;
        if (cls == q_) out.push_back(e_);
        return out;
    }

    // Sets attr of id to a value drawn from its pool, or (one time in five) clears it to its default.
    Outcome setDrawn(Database &db, std::mt19937 &rng, ObjectId id, ObjectId attr) const {
        Value v;
        if (rng() % 5) BV_TRY(poolValue(attr, static_cast<uint32_t>(rng()), v));
        return db.setValue(id, attr, std::move(v));
    }

    Outcome addObjects(Database &db, std::mt19937 &rng, int count) const {
        for (int k = 0; k < count; ++k) {
            const ObjectId cls = rng() % 3 ? p_ : q_;
            ObjectId id = 0;
            BV_TRY(db.createObject(cls, id));
            for (ObjectId attr : attributesOf(cls))
                if (rng() % 4) BV_TRY(setDrawn(db, rng, id, attr));
        }
        return bv::success();
    }

    // Adds new objects, then removes some objects (new ones among them) and sets values of others
    // (keys and non-keys).
    Outcome changeObjects(Database &db, std::mt19937 &rng, int additions, int removals, int changes) const {
        BV_TRY(addObjects(db, rng, additions));
        std::vector<ObjectId> ids;
        BV_TRY(db.instances(p_, true, ids));
        for (int k = 0; k < removals && !ids.empty(); ++k) {
            const size_t at = k == 0 ? ids.size() - 1 : rng() % ids.size();
            BV_TRY(db.removeObject(ids[at]));
            ids.erase(ids.begin() + static_cast<long>(at));
        }
        for (int k = 0; k < changes && !ids.empty(); ++k) {
            const ObjectId id = ids[rng() % ids.size()];
            ObjectId cls = 0;
            BV_TRY(db.classOf(id, cls));
            const std::vector<ObjectId> attrs = attributesOf(cls);
            BV_TRY(setDrawn(db, rng, id, attrs[rng() % attrs.size()]));
        }
        return bv::success();
    }

    // Changes every key of some objects and then changes it back to what it was: set again, or
    // cleared again when it was the default. Objects whose real is NaN are among them.
    Outcome changeKeysAndBack(Database &db) const {
        std::vector<ObjectId> ids;
        BV_TRY(db.instances(p_, true, ids));
        for (size_t k = 0; k < ids.size(); ++k) {
            const Value *d = nullptr;
            BV_TRY(db.getValue(ids[k], attributes_[1], d, nullptr));
            if (k >= 8 && !std::isnan(d->asReal())) continue;
            for (size_t a = 0; a < 4; ++a) {
                const Value *now = nullptr;
                bool isDefault = false;
                BV_TRY(db.getValue(ids[k], attributes_[a], now, &isDefault));
                const Value before = isDefault ? Value() : *now;
                Value other;
                BV_TRY(poolValue(attributes_[a], static_cast<uint32_t>(k + 1), other));
                BV_TRY(db.setValue(ids[k], attributes_[a], std::move(other)));
                BV_TRY(db.setValue(ids[k], attributes_[a], before));
            }
        }
        return bv::success();
    }

    // Every case selects through the index what the scan selects; gives the scan's objects.
    Results expectIndexedAsScan(Connection &c, const std::string &state) {
        Results scans;
        for (const WhereCase &w : kWheres) {
            for (const char *cls : {"P", "Q"}) {
                if (w.onlyQ && cls[0] == 'P') continue;
                const std::vector<ObjectId> indexed = select(c, cls, w.where);
                const std::vector<ObjectId> scan = select(c, cls, std::string("NOT (NOT (") + w.where + "))");
                EXPECT_EQ(indexed, scan) << state << ": FROM " << cls << " WHERE " << w.where;
                if (w.empty) {
                    EXPECT_TRUE(scan.empty()) << w.where;
                }
                scans.push_back(scan);
            }
        }
        return scans;
    }

    // A read of the committed state in a transaction of its own.
    Results expectCommittedIndexedAsScan(Connection &c, const std::string &state) {
        Results scans;
        begin(c);
        scans = expectIndexedAsScan(c, state);
        abort(c);
        return scans;
    }

    // A read of a named version, under version access.
    Results readVersion(Connection &c, const std::string &name, const std::string &state) {
        Results scans;
        Outcome o = bv::startVersionAccess(c, name.c_str());
        EXPECT_TRUE(o.ok()) << o.message();
        if (!o.ok()) return scans;
        scans = expectIndexedAsScan(c, state);
        EXPECT_TRUE(bv::endVersionAccess(c).ok());
        return scans;
    }

    const bv::TableFile &table(Connection &c) {
        const bv::TableFile *t = read(c).store.table();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    ObjectId indexId(Connection &c, const char *name) { return read(c).schema.findIndex(name)->id; }

    ObjectId p_ = 0, q_ = 0, e_ = 0;
    std::vector<ObjectId> attributes_;  // P's i, d, s, t, n
};

TEST_P(IndexQueries, IndexedQueriesSelectWhatTheScanSelects) {
    const bool checkpointEach = GetParam();
    std::mt19937 rng(7);
    Connection &c = connect();

    // (a) One transaction makes the schema, the indexes and the data: every entry is in memory.
    begin(c);
    for (const char *statement : kSchema) sql(c, statement);
    learnSchema(read(c));
    {
        Database &db = write(c);
        ASSERT_TRUE(addObjects(db, rng, 60).ok());
        // Keys the pools leave out: a NaN on a subclass object, and a negative zero.
        ObjectId id = 0;
        ASSERT_TRUE(db.createObject(q_, id).ok());
        Value nan, negativeZero;
        ASSERT_TRUE(Value::real(BV_DOUBLE, std::nan(""), nan).ok());
        ASSERT_TRUE(db.setValue(id, attributes_[1], nan).ok());
        ASSERT_TRUE(Value::real(BV_DOUBLE, -0.0, negativeZero).ok());
        ASSERT_TRUE(db.createObject(p_, id).ok());
        ASSERT_TRUE(db.setValue(id, attributes_[1], negativeZero).ok());
    }
    {
        const Results made = expectIndexedAsScan(c, "(a) in the making transaction");
        size_t at = 0;
        for (const WhereCase &w : kWheres) {
            const size_t fromP = at;
            at += w.onlyQ ? 1 : 2;
            if (!w.empty) {
                EXPECT_FALSE(made[fromP].empty()) << "the data leave nothing for " << w.where;
            }
        }
    }
    commit(c);

    // (b) The commit that made the indexes wrote a checkpoint: every entry is in the table.
    begin(c);
    for (const char *name : {"pi", "pd", "ps", "pt"}) EXPECT_TRUE(table(c).hasIndex(indexId(c, name))) << name;
    EXPECT_EQ(read(c).store.overlaySize(), 0u);
    abort(c);
    expectCommittedIndexedAsScan(c, "(b) after the commit");

    // (c) Keys changed (some changed and changed back), objects removed and added, a subclass
    // made after the indexes: through the log, or by a checkpoint of every commit.
    begin(c);
    ASSERT_TRUE(changeKeysAndBack(write(c)).ok());
    ASSERT_TRUE(changeObjects(write(c), rng, 8, 6, 25).ok());
    sql(c, "CREATE CLASS R UNDER P (r INTEGER)");
    sql(c, "INSERT INTO R (i, d, s, n) VALUES (2, 2, 'm', 1), (-1, 0.5, 'ab', 3), (7, -1, 'z', 0)");
    expectIndexedAsScan(c, "(c) in the changing transaction");
    const char *named = nullptr;
    ASSERT_TRUE(bv::commitTransaction(c, "v", &named).ok());
    const std::string version = named;
    begin(c);
    if (checkpointEach) {
        EXPECT_EQ(read(c).store.overlaySize(), 0u);
    } else {
        EXPECT_GT(read(c).store.overlaySize(), 0u) << "the changes are in the log, over the table";
    }
    abort(c);
    const Results committed = expectCommittedIndexedAsScan(c, "(c) after the second commit");
    EXPECT_EQ(readVersion(c, version, "(c) its named version"), committed);

    // (d) Further changes that are not committed, then (e) dropped by the abort.
    begin(c);
    ASSERT_TRUE(changeObjects(write(c), rng, 5, 5, 25).ok());
    ASSERT_TRUE(changeKeysAndBack(write(c)).ok());
    expectIndexedAsScan(c, "(d) in an open transaction");
    abort(c);
    EXPECT_EQ(expectCommittedIndexedAsScan(c, "(e) after the abort"), committed);

    // (f) Another process commits changes (one object it adds is marked n = 77); this connection's
    // next transaction reads them.
    const Outcome other = inChild([&]() -> Outcome {
        std::mt19937 otherRng(11);
        int32_t handle = 0;
        BV_TRY(bv::allocateConnection(handle));
        BV_TRY(bv::connectDatabase(handle, "localhost", "db", nullptr, nullptr));
        Connection *own = nullptr;
        BV_TRY(bv::connection(handle, own));
        BV_TRY(bv::startTransaction(*own, 0));
        Database *db = nullptr;
        BV_TRY(own->writeView(db));
        BV_TRY(changeKeysAndBack(*db));
        BV_TRY(changeObjects(*db, otherRng, 4, 4, 25));
        ObjectId marked = 0;
        Value mark;
        BV_TRY(db->createObject(q_, marked));
        BV_TRY(Value::integer(BV_INTEGER, 77, mark));
        BV_TRY(db->setValue(marked, attributes_[4], mark));
        return bv::commitTransaction(*own, nullptr, nullptr);
    });
    ASSERT_TRUE(other.ok()) << other.message();
    begin(c);
    EXPECT_EQ(select(c, "P", "n = 77").size(), 1u) << "the other process's commit is read";
    abort(c);
    const Results afterOther = expectCommittedIndexedAsScan(c, "(f) after another process's commit");

    // (g) A new connection reads the table and replays the log.
    Connection &fresh = connect();
    EXPECT_EQ(expectCommittedIndexedAsScan(fresh, "(g) on a new connection"), afterOther);

    // (h) Indexes made over populated classes. The first in another process that ends right after
    // its commit's record is flushed, before the checkpoint that an index calls for: its entries
    // are built from the log's schema, here by catching up and on a new connection.
    const pid_t maker = fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
        bv::setCommitStepHook(endAfterTheLogFlush);
        int32_t handle = 0;
        Connection *own = nullptr;
        bv::sql::ExecResult made;
        bv::sql::SqlError error;
        if (!bv::allocateConnection(handle).ok() ||
            !bv::connectDatabase(handle, "localhost", "db", nullptr, nullptr).ok() ||
            !bv::connection(handle, own).ok() || !bv::startTransaction(*own, 0).ok() ||
            !bv::sql::execute(*own, kLateIndexes[0], false, made, error))
            _exit(1);
        bv::commitTransaction(*own, nullptr, nullptr);
        _exit(2);  // not reached: the hook ends the process
    }
    int ended = 0;
    ASSERT_EQ(waitpid(maker, &ended, 0), maker);
    ASSERT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == kEndedAfterFlush);
    begin(c);
    EXPECT_FALSE(table(c).hasIndex(indexId(c, "pn"))) << "the checkpoint was not made";
    abort(c);
    expectCommittedIndexedAsScan(c, "(h) an index made through the log, caught up with");
    Connection &replayed = connect();
    expectCommittedIndexedAsScan(replayed, "(h) an index made through the log, on a new connection");

    // The second made here: its entries in memory, then, with the first, in the table; then a
    // commit that changes their keys.
    begin(replayed);
    sql(replayed, kLateIndexes[1]);
    expectIndexedAsScan(replayed, "(h) in the transaction that made an index");
    commit(replayed);
    begin(replayed);
    for (const char *name : {"pi", "pn", "qe"})
        EXPECT_TRUE(table(replayed).hasIndex(indexId(replayed, name))) << name;
    abort(replayed);
    expectCommittedIndexedAsScan(replayed, "(h) after its commit");
    begin(replayed);
    ASSERT_TRUE(changeObjects(write(replayed), rng, 3, 3, 30).ok());
    commit(replayed);
    expectCommittedIndexedAsScan(replayed, "(h) after a commit that changes their keys");
    expectCommittedIndexedAsScan(connect(), "(h) on a new connection");
    EXPECT_EQ(readVersion(replayed, version, "the version named in (c), at the end"), committed);
}

INSTANTIATE_TEST_SUITE_P(Commits, IndexQueries, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return std::string(p.param ? "CheckpointEachCommit" : "ThroughTheLog");
                         });

// With thousands of objects in the table, a query through an index decodes the objects of the keys
// it reads and those of its binary searches, not every instance; its scan form decodes them all.
// So it is on the table alone, and with a commit in the log over it.
class IndexReads : public EngineTest {
protected:
    static constexpr uint32_t kObjects = 3000;  // in the table

    static Outcome setInteger(Database &db, ObjectId id, ObjectId attr, int64_t v) {
        Value value;
        BV_TRY(Value::integer(BV_INTEGER, v, value));
        return db.setValue(id, attr, std::move(value));
    }

    // Each query on a new connection, the only one (the connections of a process share a table
    // and what it decoded): the objects it decodes, and its objects against the scan's.
    void expectFewDecoded(bool logged, const std::string &state) {
        bv::freeAllConnections();
        for (const char *where : {"k = 500", "500 = k", "k < 2", "k >= 998", "k > 10 AND k < 13",
                                  "k = 500 AND n = 2", "n = 3 AND 13 > k AND k > 10", "name = 'item500'",
                                  "name >= 'item998'"}) {
            Connection &fresh = connect();
            ASSERT_TRUE(bv::startTransaction(fresh, 0).ok());
            const bv::TableFile *t = read(fresh).store.table();
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(read(fresh).store.overlaySize() != 0, logged) << state;
            const size_t before = t->decodedCount();
            const std::vector<ObjectId> indexed = select(fresh, "Item", where);
            EXPECT_LT(t->decodedCount() - before, 100u) << state << ": " << where;
            EXPECT_FALSE(indexed.empty()) << state << ": " << where;
            const std::vector<ObjectId> scan = select(fresh, "Item", std::string("NOT (NOT (") + where + "))");
            EXPECT_EQ(indexed, scan) << state << ": " << where;
            // Every object, each once; the log's changes need the table's form of an object they
            // changed only for its key, which is read from the record.
            EXPECT_LE(t->decodedCount(), kObjects) << state << ": an object decoded twice: " << where;
            EXPECT_GE(t->decodedCount(), kObjects - read(fresh).store.overlaySize())
                << state << ": the scan decodes every object the log did not change: " << where;
            bv::freeAllConnections();
        }
    }
};

TEST_F(IndexReads, AnIndexedQueryDecodesFewObjectsOfTheTable) {
    Connection &c = connect();
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    sql(c, "CREATE CLASS Item (k INTEGER, name STRING, n INTEGER)");
    sql(c, "CREATE INDEX byK ON Item (k)");
    sql(c, "CREATE INDEX byName ON Item (name)");
    Database &db = write(c);
    const ObjectId item = db.schema.findClass("Item")->id;
    const ObjectId k = db.schema.findClassAttribute(item, "k")->id;
    const ObjectId name = db.schema.findClassAttribute(item, "name")->id;
    const ObjectId n = db.schema.findClassAttribute(item, "n")->id;
    ObjectId first = 0;
    ASSERT_TRUE(db.createObjects(item, kObjects, first).ok());
    for (uint32_t j = 0; j < kObjects; ++j) {
        Value text;
        ASSERT_TRUE(Value::text(BV_STRING, "item" + std::to_string(j % 1000), text).ok());
        ASSERT_TRUE(setInteger(db, first + j, k, j % 1000).ok());
        ASSERT_TRUE(db.setValue(first + j, name, std::move(text)).ok());
        ASSERT_TRUE(setInteger(db, first + j, n, j % 7).ok());
    }
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    expectFewDecoded(false, "the table");

    // Keys moved away from 500 and to it, one moved and moved back; an object of key 500 removed
    // and one added.
    Connection &changer = connect();
    ASSERT_TRUE(bv::startTransaction(changer, 0).ok());
    Database &changing = write(changer);
    ASSERT_TRUE(setInteger(changing, first + 500, k, 7).ok());
    ASSERT_TRUE(setInteger(changing, first + 7, k, 500).ok());
    ASSERT_TRUE(setInteger(changing, first + 1500, k, 9).ok());
    ASSERT_TRUE(setInteger(changing, first + 1500, k, 500).ok());
    ASSERT_TRUE(changing.removeObject(first + 2500).ok());
    ObjectId added = 0;
    ASSERT_TRUE(changing.createObject(item, added).ok());
    ASSERT_TRUE(setInteger(changing, added, k, 500).ok());
    ASSERT_TRUE(bv::commitTransaction(changer, nullptr, nullptr).ok());
    expectFewDecoded(true, "the table and the log");
    Connection &reader = connect();
    ASSERT_TRUE(bv::startTransaction(reader, 0).ok());
    EXPECT_EQ(select(reader, "Item", "k = 500"), (std::vector<ObjectId>{first + 7, first + 1500, added}));
    ASSERT_TRUE(bv::abortTransaction(reader).ok());
}

}  // namespace
