// Decoded objects: a table keeps those it holds within its budget, whatever reads them, and
// reading under a budget that drops every decoded object at each trim point reads exactly what it
// reads under the default budget (run under AddressSanitizer, a read of a dropped object fails).
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "selections.h"
#include "sql_executor.h"
#include "streams.h"

namespace {

using bv::Connection;
using bv::Database;
using bv::ObjectId;
using bv::Outcome;
using bv::Value;

// A statement's result: its objects, and with rows every row as text; a SELECT's objects made a
// selection, as BvSQLExec makes it.
std::string sql(Connection &c, const std::string &text, bool rows = true) {
    bv::sql::ExecResult result;
    bv::sql::SqlError error;
    if (!bv::sql::execute(c, text, rows, result, error)) return text + ": " + error.message + "\n";
    std::string out = text + ": " + result.message + "\n";
    for (const std::vector<Value> &row : result.rows) {
        for (const Value &v : row) out += v.toText() + " ";
        out += "\n";
    }
    if (!rows)
        for (ObjectId id : result.objects) out += std::to_string(id) + " ";
    if (result.resultType == BV_SQL_SELECT_RESULT) {
        int32_t selection = 0;
        const Database *db = nullptr;
        Outcome made = c.readView(db);
        if (made.ok()) made = bv::createSelectionFromIds(c, *db, "", result.cls, result.objects, selection);
        out += std::string(" selection ") + bv::statusName(made.status());
    }
    return out + "\n";
}

class DecodedObjectsTest : public EngineTest {
protected:
    static constexpr uint32_t kNodes = 1500;

    // A class Node (label STRING entry point, rank INTEGER indexed, note TEXT, weights
    // DOUBLE_LIST, next ONE, links MANY with the inverse backlinks) and kNodes nodes, each with a
    // long note, ten weights, the next node and two links, committed into the table of "name".
    void makeNodes(const std::string &name) {
        Connection &c = connect(name);
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        Database &db = write(c);
        ObjectId backlinks = 0, index = 0, first = 0;
        ASSERT_TRUE(db.createClass("Node", 0, node_).ok());
        ASSERT_TRUE(db.addAttribute(node_, "label", BV_STRING, Value(), true, label_).ok());
        ASSERT_TRUE(db.addAttribute(node_, "rank", BV_INTEGER, Value(), false, rank_).ok());
        ASSERT_TRUE(db.addAttribute(node_, "note", BV_TEXT, Value(), false, note_).ok());
        ASSERT_TRUE(db.addAttribute(node_, "weights", BV_DOUBLE_LIST, Value(), false, weights_).ok());
        ASSERT_TRUE(db.addRelationship(node_, "next", node_, bv::Cardinality::One, next_).ok());
        ASSERT_TRUE(db.addRelationship(node_, "links", node_, bv::Cardinality::Many, links_).ok());
        ASSERT_TRUE(db.addRelationship(node_, "backlinks", node_, bv::Cardinality::Many, backlinks).ok());
        ASSERT_TRUE(db.setInverse(links_, backlinks).ok());
        ASSERT_TRUE(db.createIndex("NodeRank", {node_}, {{rank_, 0, 0, 0}}, index).ok());
        ASSERT_TRUE(db.createObjects(node_, kNodes, first).ok());
        for (uint32_t i = 0; i < kNodes; ++i) {
            const ObjectId id = first + i;
            Value v;
            ASSERT_TRUE(Value::text(BV_STRING, "node" + std::to_string(i), v).ok());
            ASSERT_TRUE(db.setValue(id, label_, std::move(v)).ok());
            ASSERT_TRUE(Value::integer(BV_INTEGER, i % 97, v).ok());
            ASSERT_TRUE(db.setValue(id, rank_, std::move(v)).ok());
            ASSERT_TRUE(Value::text(BV_TEXT, "a note long enough to be held apart, of node " + std::to_string(i), v).ok());
            ASSERT_TRUE(db.setValue(id, note_, std::move(v)).ok());
            ASSERT_TRUE(Value::reals(BV_DOUBLE_LIST, std::vector<double>(10, i * 0.5), v).ok());
            ASSERT_TRUE(db.setValue(id, weights_, std::move(v)).ok());
            if (i + 1 < kNodes) {
                ASSERT_TRUE(db.addSuccessor(id, next_, id + 1, BV_APPEND, 0).ok());
            }
            for (uint32_t k : {7u, 13u})
                if ((i * k) % kNodes != i)
                    db.addSuccessor(id, links_, first + (i * k) % kNodes, BV_APPEND, 0);  // a repeat is refused
        }
        ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
        first_ = first;
        bv::freeAllConnections();  // the next connection opens the table anew, under the budget then
    }

    // An object as text: every value, its successors over each relationship and its predecessors
    // over links, each read by its own call, as the C entries read them.
    std::string describe(Connection &c, ObjectId id) {
        std::string out = std::to_string(id) + ":";
        for (ObjectId attr : {label_, rank_, note_, weights_}) {
            const Value *v = nullptr;
            Outcome o = read(c).getValue(id, attr, v, nullptr);
            out += " " + (o.ok() ? v->toText() : std::string(bv::statusName(o.status())));
        }
        const Database &db = read(c);
        for (ObjectId rel : db.schema.findClass(node_)->relationships) {
            const std::vector<ObjectId> *succ = nullptr;
            if (!read(c).successors(id, rel, succ).ok()) continue;
            out += " |";
            for (ObjectId s : *succ) out += " " + std::to_string(s);
        }
        std::vector<ObjectId> pred;
        if (read(c).predecessors(id, links_, pred).ok()) {
            out += " <";
            for (ObjectId p : pred) out += " " + std::to_string(p);
        }
        return out + "\n";
    }

    // Every object of an instances stream on c, described.
    std::string scan(Connection &c) {
        std::string out;
        int32_t s = 0;
        EXPECT_TRUE(bv::openInstancesStream(c, read(c), node_, true, s).ok());
        for (ObjectId id = 0; bv::nextObject(c, s, id).ok();) out += describe(c, id);
        bv::closeStream(c, s);
        return out;
    }

    // What a run of reads and changes on "name" (made first) reads, as text: streams, SQL with
    // relationships, an index made over existing objects, a version access kept open across a
    // commit whose checkpoint adopts the decoded objects, and the named version it made.
    std::string workload(const std::string &name) {
        makeNodes(name);
        std::string out;
        Connection &reader = connect(name);
        Connection &writer = connect(name);
        EXPECT_TRUE(bv::startVersionAccess(reader, nullptr).ok());
        out += scan(reader);
        int32_t s = 0;
        EXPECT_TRUE(bv::openEntryPointStream(reader, read(reader), "node1234", node_, 0, true, s).ok());
        for (ObjectId id = 0; bv::nextObject(reader, s, id).ok();) out += describe(reader, id);
        out += sql(reader, "SELECT label, rank, note, weights FROM Node WHERE note LIKE '%77%' ORDER BY rank DESC, label");
        out += sql(reader, "SELECT OID, label FROM Node WHERE rank >= 10 AND rank < 12 ORDER BY OID DESC");
        out += sql(reader, "SELECT * FROM Node WHERE rank = 3 OR rank > 95", false);

        EXPECT_TRUE(bv::startTransaction(writer, 0).ok());
        out += sql(writer, "UPDATE Node SET note = 'changed' WHERE rank = 5");
        out += sql(writer, "DELETE FROM Node WHERE rank = 6");
        out += sql(writer, "INSERT INTO Node (label, rank, links) VALUES ('new', 5, {" + std::to_string(first_ + 3) +
                               ", " + std::to_string(first_ + 1000) + "})");
        EXPECT_TRUE(write(writer).addSuccessor(first_ + 1, links_, first_ + 1499, BV_APPEND, 0).ok());
        out += sql(writer, "SELECT label, rank FROM Node WHERE rank = 5 ORDER BY label DESC");
        out += scan(writer);
        bv::setCheckpointEveryCommit(true);
        const char *version = nullptr;
        EXPECT_TRUE(bv::commitTransaction(writer, "after", &version).ok());
        bv::setCheckpointEveryCommit(false);
        const std::string versionName = version ? version : "";

        out += scan(reader);  // the state from before the commit, still open
        EXPECT_TRUE(bv::endVersionAccess(reader).ok());
        EXPECT_TRUE(bv::startTransaction(reader, 0).ok());  // from the new table and what it adopted
        out += scan(reader);
        out += sql(reader, "CREATE INDEX NodeNote ON Node (note)");
        out += sql(reader, "SELECT OID FROM Node WHERE note = 'changed' ORDER BY OID");
        EXPECT_TRUE(bv::abortTransaction(reader).ok());
        EXPECT_TRUE(bv::startVersionAccess(writer, versionName.c_str()).ok());
        out += scan(writer);
        out += sql(writer, "SELECT label FROM Node WHERE rank = 5 ORDER BY label");
        decodedAgain_ = read(writer).store.table()->decodedCount() > kNodes;
        bv::freeAllConnections();
        return out;
    }

    ObjectId node_ = 0, label_ = 0, rank_ = 0, note_ = 0, weights_ = 0, next_ = 0, links_ = 0, first_ = 0;
    bool decodedAgain_ = false;
};

TEST_F(DecodedObjectsTest, ReadingUnderABudgetThatDropsEveryObjectReadsWhatTheDefaultBudgetReads) {
    const std::string kept = workload("kept");
    EXPECT_FALSE(decodedAgain_) << "the default budget holds every node";
    bv::setDecodedBudget(1);
    const std::string dropped = workload("dropped");
    EXPECT_TRUE(decodedAgain_) << "the budget of one byte drops the nodes, which are decoded again";
    EXPECT_EQ(kept, dropped);
}

// Whatever reads the nodes, one by one or in one operation, on one connection or on four, the
// table holds at most the budget, and what one object and its chunk take, once it is done.
TEST_F(DecodedObjectsTest, TheTableHoldsItsBudgetWhateverReadsTheObjects) {
    constexpr size_t kBudget = 128 << 10;
    constexpr size_t kOneMore = 32 << 10;
    bv::setDecodedBudget(kBudget);
    makeNodes("db");
    struct Way {
        const char *name;
        std::function<void(std::vector<Connection *> &)> read;
    };
    const Way ways[] = {
        {"one value of each object, each by its own call",
         [&](std::vector<Connection *> &c) {
             for (uint32_t i = 0; i < kNodes; ++i) {
                 const Value *v = nullptr;
                 EXPECT_TRUE(read(*c[0]).getValue(first_ + i, rank_, v, nullptr).ok());
             }
         }},
        {"one value of each object into storage of the caller's, as the C entries read it",
         [&](std::vector<Connection *> &c) {
             Value scratch;
             for (uint32_t i = 0; i < kNodes; ++i) {
                 const Value *v = nullptr;
                 EXPECT_TRUE(read(*c[0]).getValue(first_ + i, note_, scratch, v, nullptr).ok());
             }
         }},
        {"an instances stream, describing each object", [&](std::vector<Connection *> &c) { scan(*c[0]); }},
        {"an entry-point stream, which tests every object",
         [&](std::vector<Connection *> &c) {
             int32_t s = 0;
             EXPECT_TRUE(bv::openEntryPointStream(*c[0], read(*c[0]), "node7", node_, 0, true, s).ok());
         }},
        {"a SELECT that tests every object, ordered, with rows",
         [&](std::vector<Connection *> &c) { sql(*c[0], "SELECT * FROM Node WHERE note LIKE '%' ORDER BY note DESC"); }},
        {"four connections, taking turns",
         [&](std::vector<Connection *> &c) {
             for (uint32_t i = 0; i < kNodes; ++i) describe(*c[i % 4], first_ + i);
         }},
    };
    for (const Way &way : ways) {
        std::vector<Connection *> connections;
        for (int k = 0; k < 4; ++k) {
            connections.push_back(&connect("db"));
            ASSERT_TRUE(bv::startVersionAccess(*connections.back(), nullptr).ok());
        }
        const bv::TableFile *table = read(*connections[0]).store.table();
        ASSERT_EQ(table, read(*connections[3]).store.table()) << "the connections share the table";
        way.read(connections);
        EXPECT_GE(table->decodedCount() + table->storedCount(), kNodes) << way.name << ": every object is read";
        EXPECT_LE(table->decodedBytes(), kBudget + kOneMore) << way.name;
        bv::freeAllConnections();
    }
}

// A value of a storable type for object i, different for each i: texts long enough to be held
// apart, lists of a few elements.
Value sampleValue(int32_t type, uint32_t i) {
    const int32_t element = bv::elementTypeOf(type);
    auto integer = [](int32_t t, uint32_t k) -> int64_t {
        return t == BV_BOOLEAN ? k % 2 : t == BV_INTERVAL ? -int64_t{k} * 1000003 : int64_t{k} * 37 % 200 + 1;
    };
    auto time = [](uint32_t k) { return BvTimestamp{uint16_t(1990 + k), uint16_t(1 + k % 12), uint16_t(1 + k % 28), 5, 6, 7, 8}; };
    auto text = [](uint32_t k) { return "text " + std::to_string(k) + std::string(k % 23, 'x'); };
    Value v;
    Outcome made;
    switch (bv::storageOf(type)) {
    case bv::Storage::Integer: made = Value::integer(type, integer(type, i), v); break;
    case bv::Storage::Real: made = Value::real(type, i * 0.25 - 3, v); break;
    case bv::Storage::Text: made = Value::text(type, text(i), v); break;
    case bv::Storage::Time: made = Value::time(type, time(i), v); break;
    case bv::Storage::Integers:
        made = Value::integers(type, {integer(element, i), integer(element, i + 1), integer(element, i + 2)}, v);
        break;
    case bv::Storage::Reals: made = Value::reals(type, std::vector<double>(i % 5, i * 1.5), v); break;
    case bv::Storage::Texts: made = Value::texts(type, {text(i), "", text(i + 3)}, v); break;
    case bv::Storage::Times: made = Value::times(type, {time(i), time(i + 5)}, v); break;
    case bv::Storage::Bytes: made = Value::bytes(type, std::vector<uint8_t>(i % 7, uint8_t(i)), v); break;
    case bv::Storage::None: break;
    }
    EXPECT_TRUE(made.ok()) << bv::typeName(type) << ": " << made.message();
    return v;
}

// A class Sample with an attribute of every storable type (every third with a default) and a
// relationship to itself, kObjects samples that set about two thirds of their values each and
// link to the next two, committed into the table; and a class Pair of two attributes.
class StoredValuesTest : public EngineTest {
protected:
    static constexpr uint32_t kObjects = 70;  // more than a block holds

    void SetUp() override {
        EngineTest::SetUp();
        Connection &c = connect();
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        Database &db = write(c);
        ASSERT_TRUE(db.createClass("Sample", 0, sample_).ok());
        for (int32_t type = 0; type <= BV_MAX_TYPE; ++type) {
            if (!bv::isStorableType(type)) continue;
            ObjectId attr = 0;
            const Value byDefault = attributes_.size() % 3 == 1 ? sampleValue(type, 99) : Value();
            ASSERT_TRUE(db.addAttribute(sample_, std::string("a") + bv::typeName(type), type, byDefault, false, attr).ok());
            attributes_.push_back({attr, type});
        }
        ObjectId pair = 0, left = 0, right = 0;
        ASSERT_TRUE(db.createClass("Pair", 0, pair).ok());
        ASSERT_TRUE(db.addAttribute(pair, "left", BV_STRING, Value(), false, left).ok());
        ASSERT_TRUE(db.addAttribute(pair, "right", BV_DOUBLE, Value(), false, right).ok());
        attributes_.push_back({left, BV_STRING});  // of no sample: every read of it fails
        ASSERT_TRUE(db.addRelationship(sample_, "next", sample_, bv::Cardinality::Many, next_).ok());
        ObjectId extra = 0, index = 0;
        ASSERT_TRUE(db.createClass("Special", sample_, special_).ok());
        ASSERT_TRUE(db.addAttribute(special_, "extra", BV_INTEGER, Value(), false, extra).ok());
        ASSERT_TRUE(db.createIndex("SampleInteger", {sample_}, {{attributes_[integerSlot()].first, 0, 0, 0}}, index).ok());
        ASSERT_TRUE(db.createObjects(sample_, kObjects, first_).ok());
        for (uint32_t i = 0; i < kObjects; ++i) {
            for (size_t k = 0; k + 1 < attributes_.size(); ++k) {
                if ((i + k) % 3 == 0) continue;
                ASSERT_TRUE(db.setValue(first_ + i, attributes_[k].first, sampleValue(attributes_[k].second, i)).ok());
            }
            for (uint32_t step : {1u, 2u})
                ASSERT_TRUE(db.addSuccessor(first_ + i, next_, first_ + (i + step) % kObjects, BV_APPEND, 0).ok());
        }
        ASSERT_TRUE(db.createObjects(pair, 1, pair_).ok());
        ASSERT_TRUE(db.createObjects(special_, 10, firstSpecial_).ok());
        for (uint32_t i = 0; i < 10; ++i) {
            ASSERT_TRUE(db.setValue(firstSpecial_ + i, attributes_[integerSlot()].first, sampleValue(BV_INTEGER, i * 7)).ok());
            ASSERT_TRUE(db.setValue(firstSpecial_ + i, extra, sampleValue(BV_INTEGER, i)).ok());
        }
        bv::setCheckpointEveryCommit(true);
        ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
        bv::setCheckpointEveryCommit(false);
        bv::freeAllConnections();
        bv::setDecodedBudget(1);  // tables opened from now on keep no object decoded
    }

    // Every value of every sample, and of a few identifiers that name none, as a read of one value
    // reads them: into storage of the caller's (from the record, where the object is not
    // decoded) or from the decoded object; with whether it is the default, or the failure.
    std::string values(Connection &c, bool intoScratch) {
        std::string out;
        std::vector<ObjectId> ids;
        for (uint32_t i = 0; i < kObjects; ++i) ids.push_back(first_ + i);
        ids.insert(ids.end(), {pair_, sample_, first_ + kObjects + 7, 0});
        for (ObjectId id : ids) {
            const Database &db = read(c);
            out += std::to_string(id) + ":";
            for (const auto &attr : attributes_) {
                Value scratch;
                const Value *v = nullptr;
                bool isDefault = false;
                const Outcome o = intoScratch ? db.getValue(id, attr.first, scratch, v, &isDefault)
                                              : db.getValue(id, attr.first, v, &isDefault);
                out += " " + (o.ok() ? v->toText() + (isDefault ? "*" : "") : std::string(bv::statusName(o.status())));
            }
            out += "\n";
        }
        return out;
    }

    // What the two forms read on c, which must agree; and whether the first read records.
    void expectSameValues(Connection &c, const std::string &what) {
        const bv::TableFile *table = read(c).store.table();
        const size_t stored = table->storedCount();
        const std::string fromRecords = values(c, true);
        EXPECT_GT(table->storedCount(), stored) << what << ": values are read from records";
        EXPECT_EQ(fromRecords, values(c, false)) << what;
    }

    // Changes the values of samples [from, from + 10) in c's transaction: sets some, clears
    // others back to their default.
    void change(Connection &c, uint32_t from) {
        Database &db = write(c);
        for (uint32_t i = from; i < from + 10; ++i)
            for (size_t k = i % 4; k + 1 < attributes_.size(); k += 4)
                ASSERT_TRUE(db.setValue(first_ + i, attributes_[k].first,
                                        (i + k) % 2 ? sampleValue(attributes_[k].second, i + 500) : Value()).ok());
    }

    size_t integerSlot() const {
        for (size_t k = 0; k < attributes_.size(); ++k)
            if (attributes_[k].second == BV_INTEGER) return k;
        return 0;
    }

    ObjectId sample_ = 0, special_ = 0, next_ = 0, first_ = 0, firstSpecial_ = 0, pair_ = 0;
    std::vector<std::pair<ObjectId, int32_t>> attributes_;  // (attribute, type)
};

TEST_F(StoredValuesTest, ValuesReadFromRecordsAreThoseOfTheDecodedObjectsInEveryState) {
    Connection &reader = connect();
    ASSERT_TRUE(bv::startVersionAccess(reader, nullptr).ok());
    expectSameValues(reader, "the table");

    Connection &writer = connect();
    ASSERT_TRUE(bv::startTransaction(writer, 0).ok());
    change(writer, 0);
    ASSERT_TRUE(write(writer).removeObject(first_ + 3).ok());
    expectSameValues(writer, "a transaction that changed and removed samples");
    const char *version = nullptr;
    ASSERT_TRUE(bv::commitTransaction(writer, "kept", &version).ok());
    const std::string kept = version;

    ASSERT_TRUE(bv::startTransaction(writer, 0).ok());
    change(writer, 20);
    ASSERT_TRUE(bv::commitTransaction(writer, nullptr, nullptr).ok());
    bv::freeAllConnections();
    Connection &later = connect();
    ASSERT_TRUE(bv::startVersionAccess(later, nullptr).ok());
    ASSERT_GT(read(later).store.overlaySize(), 0u);
    expectSameValues(later, "commits in the log since the checkpoint");
    ASSERT_TRUE(bv::endVersionAccess(later).ok());
    ASSERT_TRUE(bv::startVersionAccess(later, kept.c_str()).ok());
    expectSameValues(later, "a named version");
    ASSERT_TRUE(bv::endVersionAccess(later).ok());

    // Once a checkpoint has taken both commits into the table, the version is built over it.
    Connection &last = connect();
    ASSERT_TRUE(bv::startTransaction(last, 0).ok());
    change(last, 40);
    bv::setCheckpointEveryCommit(true);
    ASSERT_TRUE(bv::commitTransaction(last, nullptr, nullptr).ok());
    bv::setCheckpointEveryCommit(false);
    bv::freeAllConnections();
    Connection &older = connect();
    ASSERT_TRUE(bv::startVersionAccess(older, kept.c_str()).ok());
    expectSameValues(older, "a named version older than the table");
}

// What reads only an object's class or a few of its values finds from records as from decoded
// objects: class tests, attributes by name, queries through an index over a class and its
// subclass (whose candidates are tested for their class), orders and rows, an index made over the
// table's objects, the selections made of results, and the successors an INSERT is given.
TEST_F(StoredValuesTest, ClassesQueriesAndIndexesReadFromRecordsAsFromDecodedObjects) {
    auto reads = [&] {
        Connection &c = connect();
        EXPECT_TRUE(bv::startTransaction(c, 0).ok());
        std::string out;
        std::vector<ObjectId> ids;
        for (ObjectId id = first_; id < firstSpecial_ + 12; ++id) ids.push_back(id);
        ids.insert(ids.end(), {sample_, 0});
        for (ObjectId id : ids) {
            const Database &db = read(c);
            ObjectId cls = 0, attr = 0;
            bool isSample = false, isSpecial = false;
            const Outcome classOf = db.classOf(id, cls), sampleOf = db.isInstanceOf(id, sample_, isSample),
                          specialOf = db.isInstanceOf(id, special_, isSpecial),
                          named = db.objectAttribute(id, "aBV_STRING", attr);
            out += std::to_string(id) + ": " + bv::statusName(classOf.status()) + " " + std::to_string(cls) + " " +
                   bv::statusName(sampleOf.status()) + " " + std::to_string(isSample) + std::to_string(isSpecial) + " " +
                   bv::statusName(specialOf.status()) + " " + bv::statusName(named.status()) + " " +
                   std::to_string(attr) + "\n";
        }
        const std::string integer = std::string("aBV_INTEGER"), text = "aBV_STRING";
        // The ranges hold the values unset ones read (0, or the attribute's default).
        out += sql(c, "SELECT OID, " + text + " FROM Sample WHERE " + integer + " >= 0 AND " + integer +
                          " < 120 ORDER BY " + text + " DESC");
        out += sql(c, "SELECT OID, extra FROM Special WHERE " + integer + " >= 14 ORDER BY extra DESC");
        out += sql(c, "SELECT OID FROM Sample WHERE " + integer + " = 38 OR aBV_DOUBLE > 10", false);
        out += sql(c, "CREATE INDEX SampleDouble ON Sample (aBV_DOUBLE)");
        out += sql(c, "SELECT OID, aBV_DOUBLE FROM Sample WHERE aBV_DOUBLE >= -1 AND aBV_DOUBLE < 30");
        for (ObjectId succ : {firstSpecial_ + 1, pair_, first_ + 3})
            out += sql(c, "INSERT INTO Sample (next) VALUES (" + std::to_string(succ) + ")");
        EXPECT_TRUE(bv::abortTransaction(c).ok());
        bv::freeAllConnections();
        return out;
    };
    const std::string fromRecords = reads();
    bv::setDecodedBudget(bv::kDecodedBudget);
    EXPECT_EQ(fromRecords, reads());
}

}  // namespace
