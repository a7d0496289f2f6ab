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

    // A statement's result: its objects, and with rows every row as text.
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
        EXPECT_GE(table->decodedCount(), kNodes) << way.name;
        EXPECT_LE(table->decodedBytes(), kBudget + kOneMore) << way.name;
        bv::freeAllConnections();
    }
}

}  // namespace
