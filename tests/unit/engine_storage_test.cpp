// Storage: round trip of every value type, names, modes, refusal of damaged or foreign files
// (offsets that wrap, damage before the last commit, damaged objects), long tails after the log,
// what is planted in the data folder, temporary files, failed system calls, and crashes after each
// commit step.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "codec.h"
#include "engine_fixture.h"
#include "database_file.h"
#include "selections.h"
#include "sql_executor.h"

namespace {

// v is taken by reference on purpose: callers pass the call that fills v and v itself in one
// argument list. The reference is read in the body, after both arguments are evaluated, so their
// order does not matter.
bv::Value made(bv::Outcome o, const bv::Value &v) {
    EXPECT_TRUE(o.ok()) << o.message();
    return v;
}

// One value of every storable type.
std::vector<bv::Value> everyTypeValue() {
    BvTimestamp t{1999, 2, 2, 8, 33, 21, 123456};
    std::vector<bv::Value> out;
    bv::Value v;
    for (int32_t type : {BV_OID, BV_BOOLEAN, BV_BYTE, BV_SHORT, BV_INTEGER, BV_LONG, BV_ENUM, BV_INTERVAL}) {
        // Booleans get 1, BV_LONG gets -1099511627776, which does not fit in 32 bits, and the
        // others get 7.
        out.push_back(made(bv::Value::integer(type, type == BV_BOOLEAN ? 1 : (type == BV_LONG ? -(int64_t{1} << 40) : 7), v), v));
    }
    // 2.5 has an exact binary form, as do 1.5 and -2.0 below, so even the narrower float type can
    // be compared for equality after the round trip.
    for (int32_t type : {BV_DOUBLE, BV_FLOAT, BV_NUMERIC}) out.push_back(made(bv::Value::real(type, 2.5, v), v));
    // The last letter takes two bytes in UTF-8, so the text is five bytes long for four
    // characters.
    for (int32_t type : {BV_STRING, BV_TEXT, BV_CHAR}) out.push_back(made(bv::Value::text(type, "caf\xc3\xa9", v), v));
    out.push_back(made(bv::Value::time(BV_TIMESTAMP, t, v), v));
    out.push_back(made(bv::Value::time(BV_DATE, t, v), v));
    for (int32_t type : {BV_BOOLEAN_LIST, BV_SHORT_LIST, BV_INTEGER_LIST, BV_LONG_LIST, BV_ENUM_LIST, BV_INTERVAL_LIST})
        out.push_back(made(bv::Value::integers(type, {0, 1, 1}, v), v));
    for (int32_t type : {BV_DOUBLE_LIST, BV_FLOAT_LIST, BV_NUMERIC_LIST})
        out.push_back(made(bv::Value::reals(type, {1.5, -2.0}, v), v));
    // The empty element in the middle would be lost if the list were stored without keeping track
    // of its elements.
    out.push_back(made(bv::Value::texts(BV_STRING_LIST, {"a", "", "c"}, v), v));
    out.push_back(made(bv::Value::times(BV_TIMESTAMP_LIST, {t, t}, v), v));
    out.push_back(made(bv::Value::times(BV_DATE_LIST, {t}, v), v));
    // A zero byte at the front catches code that treats binary data as C text.
    for (int32_t type : {BV_BYTES, BV_AUDIO, BV_IMAGE, BV_VIDEO})
        out.push_back(made(bv::Value::bytes(type, {0, 255, 128}, v), v));
    return out;
}

class StorageTest : public EngineTest {
protected:
    bv::Value v_;
};

// The objects reach the other connection through the log (a small commit) or through the table
// (a commit that checkpoints).
class RoundTripTest : public EngineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RoundTripTest, EveryValueTypeSchemaAndLinksSurviveCommitAndReopen) {
    const bool throughLog = GetParam();
    bv::Connection &c = connect();
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::Database &schema = write(c);
    bv::ObjectId thing = 0, part = 0, parts = 0, owner = 0, index = 0;
    ASSERT_TRUE(schema.createClass("Thing", 0, thing).ok());
    std::vector<bv::Value> values = everyTypeValue();
    std::vector<bv::ObjectId> attrs;
    for (size_t i = 0; i < values.size(); ++i) {
        bv::ObjectId a = 0;
        ASSERT_TRUE(schema.addAttribute(thing, "a" + std::to_string(i), values[i].type(), bv::Value(), false, a).ok());
        attrs.push_back(a);
    }
    ASSERT_TRUE(schema.createClass("Part", 0, part).ok());
    ASSERT_TRUE(schema.addRelationship(thing, "parts", part, bv::Cardinality::Many, parts).ok());
    ASSERT_TRUE(schema.addRelationship(part, "owner", thing, bv::Cardinality::One, owner).ok());
    ASSERT_TRUE(schema.setInverse(parts, owner).ok());
    ASSERT_TRUE(schema.createIndex("byA0", {thing}, {{attrs[0], 0, 0, 1}}, index).ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());

    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::Database &db = write(c);
    bv::ObjectId t1 = 0, p1 = 0;
    ASSERT_TRUE(db.createObject(thing, t1).ok());
    ASSERT_TRUE(db.createObjects(part, 2, p1).ok());
    for (size_t i = 0; i < values.size(); ++i) ASSERT_TRUE(db.setValue(t1, attrs[i], values[i]).ok()) << i;
    ASSERT_TRUE(db.addSuccessor(t1, parts, p1 + 1, BV_APPEND, 0).ok());
    ASSERT_TRUE(db.addSuccessor(t1, parts, p1, BV_FIRST, 0).ok());
    const bv::ObjectId nextId = db.nextId;  // db is the transaction's, gone with the commit
    bv::setCheckpointEveryCommit(!throughLog);
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    const std::string file = readFile(dataPath("db.bvdb"));
    EXPECT_EQ(file.size() > u64At(file, 40), throughLog) << "where the objects are";

    bv::Connection &other = connect();
    ASSERT_TRUE(bv::startVersionAccess(other, nullptr).ok());
    const bv::Database &back = read(other);
    for (size_t i = 0; i < values.size(); ++i) {
        const bv::Value *v = nullptr;
        bool isDefault = true;
        ASSERT_TRUE(back.getValue(t1, attrs[i], v, &isDefault).ok());
        EXPECT_TRUE(*v == values[i]) << bv::typeName(values[i].type()) << ": " << v->toText();
        EXPECT_FALSE(isDefault);
    }
    const std::vector<bv::ObjectId> *succ = nullptr;
    ASSERT_TRUE(back.successors(t1, parts, succ).ok());
    EXPECT_EQ(*succ, (std::vector<bv::ObjectId>{p1, p1 + 1}));
    std::vector<bv::ObjectId> preds;
    ASSERT_TRUE(back.predecessors(p1, parts, preds).ok());
    EXPECT_EQ(preds, std::vector<bv::ObjectId>{t1});
    ASSERT_TRUE(back.successors(p1, owner, succ).ok());
    EXPECT_EQ(*succ, std::vector<bv::ObjectId>{t1});
    EXPECT_EQ(back.indexEntryCount(*back.schema.findIndex("byA0")), 1u);
    EXPECT_EQ(back.nextId, nextId);
}

INSTANTIATE_TEST_SUITE_P(LogAndTable, RoundTripTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "ThroughTheLog" : "ThroughTheTable"; });

TEST_F(StorageTest, FilesAreOwnerOnlyAndNamesArePlain) {
    ASSERT_TRUE(bv::createDatabaseFile("plain_Name9").ok());
    struct stat st;
    ASSERT_EQ(stat(dataPath("plain_Name9.bvdb").c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((folder_ + "/data").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // An existing database is not overwritten by creating it again.
    EXPECT_STATUS(bv::createDatabaseFile("plain_Name9"), INVALCREATION);

    // Dots, slashes and spaces are refused, so a name cannot lead out of the data folder. The
    // length limit lies between 64 characters, accepted below, and 65.
    struct Case {
        std::string name;
        bv::Status status;
    } cases[] = {
        {"", bv::Status::EMPTYSTRING},
        {std::string(65, 'a'), bv::Status::DBNAMETOOLONG},
        {"../evil", bv::Status::INVALARG},
        {"a/b", bv::Status::INVALARG},
        {"a.b", bv::Status::INVALARG},
        {"white space", bv::Status::INVALARG},
    };
    for (const Case &k : cases) EXPECT_EQ(bv::createDatabaseFile(k.name).status(), k.status) << k.name;
    EXPECT_TRUE(bv::createDatabaseFile(std::string(64, 'a')).ok());
}

TEST_F(StorageTest, DataFolderDefaults) {
    // HOME is copied because the pointer from getenv may stop being valid once setenv changes the
    // variable.
    const char *savedHome = std::getenv("HOME");
    const std::string home = savedHome ? savedHome : "";
    std::string folder;
    ASSERT_TRUE(bv::dataFolder(folder).ok());
    EXPECT_EQ(folder, folder_ + "/data");
    // An empty BRENVIK_DATA counts as unset, so the folder under HOME is chosen.
    setenv("BRENVIK_DATA", "", 1);
    setenv("HOME", folder_.c_str(), 1);
    ASSERT_TRUE(bv::dataFolder(folder).ok());
    EXPECT_EQ(folder, folder_ + "/.brenvik/data");
    // Creating a database also makes the missing folders on the way, and the upper one is private
    // to its owner too.
    ASSERT_TRUE(bv::createDatabaseFile("in_home").ok());
    struct stat st;
    ASSERT_EQ(stat((folder_ + "/.brenvik").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Without HOME the path falls back to one in /tmp that carries the user number. The test asks
    // for the path alone and creates nothing there.
    unsetenv("HOME");
    ASSERT_TRUE(bv::dataFolder(folder).ok());
    EXPECT_EQ(folder, "/tmp/brenvik-" + std::to_string(getuid()));
    if (savedHome) setenv("HOME", home.c_str(), 1);
}

// A file whose table holds Ann (age 30) and whose log then sets her age to 31 and adds Bob.
struct TwoPartFile {
    std::string bytes;
    size_t tableEnd = 0, footer = 0;
    bv::ObjectId ann = 0, bob = 0;
};

TEST_F(StorageTest, DamagedOrForeignFilesAreRefusedAndLeftAlone) {
    bv::Connection &c = connect();
    makePersonClass(c);
    TwoPartFile f;
    bv::Value v;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).createObject(person_, f.ann).ok());
    ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 30, v).ok());
    ASSERT_TRUE(write(c).setValue(f.ann, age_, v).ok());
    bv::setCheckpointEveryCommit(true);
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    bv::setCheckpointEveryCommit(false);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 31, v).ok());
    ASSERT_TRUE(write(c).setValue(f.ann, age_, v).ok());
    ASSERT_TRUE(write(c).createObject(person_, f.bob).ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    bv::freeAllConnections();
    const std::string path = dataPath("db.bvdb");
    f.bytes = readFile(path);
    f.tableEnd = static_cast<size_t>(u64At(f.bytes, 40));
    f.footer = static_cast<size_t>(u64At(f.bytes, 48));
    ASSERT_GT(f.bytes.size(), f.tableEnd) << "the second commit is in the log";

    auto flipped = [&](size_t at) {
        std::string b = f.bytes;
        b[at] ^= 0x40;
        return b;
    };
    std::string newer = f.bytes;
    newer[8] = 99;
    struct Refused {
        const char *what;
        std::string bytes;
        bv::Status status;
    };
    const std::vector<Refused> refused = {
        {"a header byte flipped", flipped(20), bv::Status::DBNOTINIT},
        {"a footer byte flipped", flipped(f.footer + 2), bv::Status::DBNOTINIT},
        {"cut inside the table", f.bytes.substr(0, f.tableEnd - 3), bv::Status::DBNOTINIT},
        {"only the header", f.bytes.substr(0, 64), bv::Status::DBNOTINIT},
        {"a text file", "hello, this is not a database\n", bv::Status::DBNOTINIT},
        {"empty", "", bv::Status::DBNOTINIT},
        {"a newer format", newer, bv::Status::INCOMPVERSION},
    };
    for (const Refused &k : refused) {
        writeFile(path, k.bytes);
        int32_t h = 0;
        ASSERT_TRUE(bv::allocateConnection(h).ok());
        EXPECT_EQ(bv::connectDatabase(h, "localhost", "db", nullptr, nullptr).status(), k.status) << k.what;
        EXPECT_EQ(readFile(path), k.bytes) << k.what << ": the file must not be written";
        EXPECT_TRUE(bv::freeConnection(h).ok());
    }

    // A torn last commit is ignored: the state before it reads, and the next commit cuts it off.
    struct Torn {
        const char *what;
        std::string bytes;
    };
    const std::vector<Torn> torn = {
        {"the last commit cut short", f.bytes.substr(0, f.bytes.size() - 5)},
        {"a byte of the last commit flipped", flipped(f.bytes.size() - 12)},
        {"garbage after the table", f.bytes.substr(0, f.tableEnd) + std::string(40, '\x5a')},
    };
    for (const Torn &k : torn) {
        writeFile(path, k.bytes);
        bv::Connection &r = connect();
        ASSERT_TRUE(bv::startTransaction(r, 0).ok()) << k.what;
        const bv::Value *age = nullptr;
        ASSERT_TRUE(read(r).getValue(f.ann, age_, age, nullptr).ok()) << k.what;
        EXPECT_EQ(age->asInteger(), 30) << k.what;
        EXPECT_EQ(read(r).findObject(f.bob), nullptr) << k.what;
        bv::ObjectId carl = 0;
        ASSERT_TRUE(write(r).createObject(person_, carl).ok());
        ASSERT_TRUE(bv::commitTransaction(r, nullptr, nullptr).ok()) << k.what;
        bv::freeAllConnections();
        bv::Connection &again = connect();
        ASSERT_TRUE(bv::startTransaction(again, 0).ok());
        EXPECT_NE(read(again).findObject(carl), nullptr) << k.what << ": the commit after the torn one reads back";
        bv::freeAllConnections();
    }

    // Damage inside an object's block (the first, right after the header) is found when that
    // object is read from the table.
    std::string block = f.bytes.substr(0, f.tableEnd);
    block[64 + 20] ^= 0x40;
    writeFile(path, block);
    bv::Connection &r = connect();
    ASSERT_TRUE(bv::startTransaction(r, 0).ok());
    const bv::Value *age = nullptr;
    EXPECT_STATUS(read(r).getValue(f.ann, age_, age, nullptr), DBNOTINIT);
    bv::freeAllConnections();

    writeFile(path, f.bytes);
    bv::Connection &good = connect();
    EXPECT_TRUE(bv::startTransaction(good, 0).ok());
}

// Offsets and lengths whose checksums are right but that point outside the file, also where
// offset + length wraps past 2^64: each is refused as damage, never read (a connect in a child, so
// that a crash fails the case instead of the suite).
TEST_F(StorageTest, OffsetsThatWrapAreRefused) {
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::freeAllConnections();
    const std::string path = dataPath("db.bvdb"), good = readFile(path);
    constexpr uint64_t kHeaderSeed = 0x4252564e4b484452ull;  // the header checksum's seed (table_file.cpp)
    const uint64_t nonce = u64At(good, 16), tableLength = u64At(good, 40), footer = u64At(good, 48);
    auto put = [](std::string &b, size_t at, uint64_t v) { std::memcpy(&b[at], &v, 8); };
    // The header with one field set, its checksum made right.
    auto header = [&](size_t field, uint64_t v) {
        std::string b = good;
        put(b, field, v);
        put(b, 56, bv::checksum(b.data(), 56, kHeaderSeed));
        return b;
    };
    // The footer with one field set, its checksum made right.
    auto footerField = [&](size_t field, uint64_t v) {
        std::string b = good;
        put(b, footer + field, v);
        put(b, tableLength - 8, bv::checksum(b.data() + footer, tableLength - 8 - footer, nonce));
        return b;
    };
    const uint64_t top = ~uint64_t{0};
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"footer offset 2^64 - 4", header(48, top - 3)},
        {"footer offset 2^64 - 8", header(48, top - 7)},
        {"footer offset 2^64 - 1", header(48, top)},
        {"footer offset past the table", header(48, tableLength - 7)},
        {"table length 2^64 - 1", header(40, top)},
        {"table length below a header", header(40, 8)},
        {"schema block at 2^64 - 16", footerField(0, top - 15)},
        {"schema block length 2^64 - 1", footerField(8, top)},
        {"block pages at 2^64 - 4096", footerField(32, top - 4095)},
    };
    for (const Case &k : cases) {
        writeFile(path, k.bytes);
        bv::Outcome o = inChild([] {
            int32_t h = 0;
            BV_TRY(bv::allocateConnection(h));
            return bv::connectDatabase(h, "localhost", "db", nullptr, nullptr);
        });
        EXPECT_STATUS(o, DBNOTINIT);
        EXPECT_NE(o.message().find("damaged"), std::string::npos) << k.what << ": " << o.message();
    }
}

// The start of each commit record in the log of a file, and the log's end.
std::vector<size_t> logRecords(const std::string &bytes) {
    std::vector<size_t> starts;
    uint64_t at = 0, length = 0;
    std::memcpy(&at, bytes.data() + 40, 8);
    while (at + 20 <= bytes.size()) {
        starts.push_back(static_cast<size_t>(at));
        std::memcpy(&length, bytes.data() + at + 4, 8);
        at += 20 + length;
    }
    starts.push_back(static_cast<size_t>(at));
    return starts;
}

// A commit record that fails its checksum or is cut short while a whole record follows it is
// damage, not a torn write: the database is refused, saying where, by a connect and by a
// connection catching up over it, and nothing is cut off.
TEST_F(StorageTest, DamageBeforeTheLastCommitIsRefusedAndNothingIsCut) {
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::Connection &early = connect();  // stands after the first record
    for (const char *name : {"Ann", "Bob", "Cy"}) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::ObjectId id = 0;
        bv::Value v;
        ASSERT_TRUE(write(c).createObject(person_, id).ok());
        ASSERT_TRUE(bv::Value::text(BV_STRING, name, v).ok());
        ASSERT_TRUE(write(c).setValue(id, name_, v).ok());
        ASSERT_TRUE(bv::commitTransaction(c, "v", nullptr).ok());
    }
    const std::string path = dataPath("db.bvdb"), good = readFile(path);
    const std::vector<size_t> at = logRecords(good);
    ASSERT_EQ(at.size(), 5u) << "four records";
    ASSERT_EQ(at.back(), good.size());
    auto changed = [&](size_t from, size_t n, char to) {
        std::string b = good;
        for (size_t i = from; i < from + n; ++i) b[i] = to == 0 ? 0 : static_cast<char>(b[i] ^ to);
        return b;
    };
    struct Case {
        const char *what;
        std::string bytes;
        size_t damaged;  // the record named
    } cases[] = {
        {"a payload bit of the second record", changed(at[1] + 30, 1, 0x10), at[1]},
        {"its magic", changed(at[1], 1, 0x01), at[1]},
        {"its length, a little longer", changed(at[1] + 4, 1, 0x02), at[1]},
        {"its length, past the file's end", changed(at[1] + 10, 1, 0x40), at[1]},
        {"its checksum", changed(at[2] - 3, 1, 0x01), at[1]},
        {"a payload bit of the third record", changed(at[2] + 30, 1, 0x04), at[2]},
        {"zeros from inside the second record into the third", changed(at[2] - 16, 32, 0), at[1]},
    };
    for (const Case &k : cases) {
        writeFile(path, k.bytes);
        int32_t h = 0;
        ASSERT_TRUE(bv::allocateConnection(h).ok());
        bv::Outcome opened = bv::connectDatabase(h, "localhost", "db", nullptr, nullptr);
        EXPECT_STATUS(opened, DBNOTINIT);
        EXPECT_NE(opened.message().find("at " + std::to_string(k.damaged)), std::string::npos)
            << k.what << ": " << opened.message();
        EXPECT_TRUE(bv::freeConnection(h).ok());
        bv::Outcome caughtUp = bv::startTransaction(early, 0);
        EXPECT_STATUS(caughtUp, DBNOTINIT);
        if (caughtUp.ok()) bv::abortTransaction(early);
        EXPECT_EQ(readFile(path), k.bytes) << k.what << ": the file must not be written";
    }
    writeFile(path, good);
    ASSERT_TRUE(bv::startVersionAccess(early, "v_4").ok());
    std::vector<bv::ObjectId> people;
    ASSERT_TRUE(read(early).instances(person_, false, people).ok());
    EXPECT_EQ(people.size(), 3u);
}

// A database file followed by a long tail of zeros (as a file system can leave after a crash),
// sparse or written: connecting and catching up read the log and not the tail, and the next
// commit cuts it off. Shown by the peak memory of a child that reads it.
TEST_F(StorageTest, ALongTailOfZerosAfterTheLogIsNotRead) {
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::Connection &early = connect();
    auto addPerson = [&] {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::ObjectId id = 0;
        ASSERT_TRUE(write(c).createObject(person_, id).ok());
        ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    };
    addPerson();
    const std::string path = dataPath("db.bvdb");
    struct Case {
        const char *what;
        uint64_t length;
        bool sparse;
    } cases[] = {
        {"a sparse tail of 1 GiB", uint64_t{1} << 30, true},
        {"a written tail of 48 MiB", uint64_t{48} << 20, false},
    };
    size_t people = 1;
    for (const Case &k : cases) {
        const uint64_t end = std::filesystem::file_size(path);
        if (k.sparse) {
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(end + k.length)), 0);
        } else {
            std::ofstream out(path, std::ios::binary | std::ios::app);
            const std::string zeros(1 << 20, '\0');
            for (uint64_t n = 0; n < k.length; n += zeros.size()) out << zeros;
        }
        bv::Outcome reading = inChild([&] {
            struct rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            BV_TRY(bv::startTransaction(early, 0));
            std::vector<bv::ObjectId> seen;
            BV_TRY(read(early).instances(person_, false, seen));
            int32_t h = 0;
            BV_TRY(bv::allocateConnection(h));
            BV_TRY(bv::connectDatabase(h, "localhost", "db", nullptr, nullptr));
            getrusage(RUSAGE_SELF, &after);
            const long grownKiB = after.ru_maxrss - before.ru_maxrss;
            if (seen.size() != people) return bv::failure(bv::Status::FATAL, "the log was not read to its end");
            if (grownKiB > 16 * 1024)
                return bv::failure(bv::Status::FATAL, "reading took " + std::to_string(grownKiB) + " KiB more memory");
            return bv::success();
        });
        EXPECT_TRUE(reading.ok()) << k.what << ": " << reading.message();
        addPerson();
        ++people;
        EXPECT_LT(std::filesystem::file_size(path), end + 1024) << k.what << ": the tail is cut off";
    }
    ASSERT_TRUE(bv::startTransaction(early, 0).ok());
    std::vector<bv::ObjectId> seen;
    ASSERT_TRUE(read(early).instances(person_, false, seen).ok());
    EXPECT_EQ(seen.size(), people);
}

// Every read that meets a damaged object (its block fails its checksum) fails with
// BRENVIK_DBNOTINIT, whatever reads it, whether it decodes the object or reads a value from its
// record (under a budget that keeps no object decoded): never a null value, a row left out or an
// object skipped, with success. Opening a file whose log changes such an object fails the same way.
TEST_F(StorageTest, EveryReadThatMeetsADamagedObjectFails) {
    bv::Connection &c = connect();
    makePersonClass(c);
    auto sql = [](bv::Connection &on, const std::string &statement) {
        bv::sql::ExecResult result;
        bv::sql::SqlError error;
        if (bv::sql::execute(on, statement, true, result, error)) return bv::success();
        return bv::failure(error.status, statement + ": " + error.message);
    };
    // Ann, Bob and 62 others fill the table's first block; the club, a member of which Ann is,
    // lies in the second.
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(sql(c, "CREATE CLASS Club (title STRING, members RELATIONSHIP TO Person)").ok());
    ASSERT_TRUE(sql(c, "INSERT INTO Person VALUES ('Ann', 30), ('Bob', 40)").ok());
    std::vector<bv::ObjectId> people;
    ASSERT_TRUE(read(c).instances(person_, false, people).ok());
    const std::string ann = std::to_string(people.at(0)), bob = std::to_string(people.at(1));
    bv::ObjectId others = 0;
    ASSERT_TRUE(write(c).createObjects(person_, 64, others).ok());
    ASSERT_TRUE(sql(c, "INSERT INTO Club (title, members) VALUES ('chess', " + ann + ")").ok());
    ASSERT_TRUE(sql(c, "CREATE INDEX byAge ON Person (age)").ok());
    bv::setCheckpointEveryCommit(true);
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    bv::setCheckpointEveryCommit(false);
    const std::string path = dataPath("db.bvdb");
    std::string damaged = readFile(path);
    damaged[64 + 20] ^= 0x40;  // in the first block
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(sql(c, "DELETE FROM Person WHERE age = 40").ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    std::string removing = readFile(path);  // its log also removes Bob
    removing[64 + 20] ^= 0x40;
    bv::freeAllConnections();

    writeFile(path, removing);
    int32_t h = 0;
    ASSERT_TRUE(bv::allocateConnection(h).ok());
    EXPECT_STATUS(bv::connectDatabase(h, "localhost", "db", nullptr, nullptr), DBNOTINIT);

    writeFile(path, damaged);
    bv::Connection *reader = nullptr;
    struct Read {
        const char *what;
        std::function<bv::Outcome()> run;
    };
    auto statement = [&](const char *what, std::string text) {
        return Read{what, [&, text] { return sql(*reader, text); }};
    };
    const Read reads[] = {
        statement("the values of a query", "SELECT name FROM Person"),
        statement("a condition on a value", "SELECT OID FROM Person WHERE name = 'Ann'"),
        statement("an order by a value", "SELECT OID FROM Person ORDER BY name"),
        statement("a condition through an index", "SELECT OID FROM Person WHERE age = 30"),
        statement("an update", "UPDATE Person SET age = 1"),
        statement("a delete", "DELETE FROM Person"),
        statement("a successor of a new object", "INSERT INTO Club (title, members) VALUES ('go', " + bob + ")"),
        statement("a new index", "CREATE INDEX byName ON Person (name)"),
        {"one value",
         [&] {
             bv::Value scratch;
             const bv::Value *v = nullptr;
             return read(*reader).getValue(static_cast<bv::ObjectId>(std::stoul(ann)), age_, scratch, v, nullptr);
         }},
        {"an entry point's matches",
         [&] {
             std::vector<bv::ObjectId> found;
             return read(*reader).entryPointMatches("Ann", person_, 0, false, found);
         }},
        {"removing an object linked to a damaged one",
         [&] {
             std::vector<bv::ObjectId> clubs;
             BV_TRY(read(*reader).instances(read(*reader).schema.findClass("Club")->id, false, clubs));
             return write(*reader).removeObject(clubs.at(0));
         }},
    };
    for (size_t budget : {bv::kDecodedBudget, size_t{1}}) {
        bv::setDecodedBudget(budget);
        bv::freeAllConnections();
        reader = &connect();
        for (const Read &k : reads) {
            ASSERT_TRUE(bv::startTransaction(*reader, 0).ok()) << k.what;
            bv::Outcome o = k.run();
            EXPECT_STATUS(o, DBNOTINIT);
            EXPECT_NE(o.message().find("damaged"), std::string::npos) << k.what << " (budget " << budget << "): " << o.message();
            ASSERT_TRUE(bv::abortTransaction(*reader).ok());
        }
    }
}

// A record whose block checksum holds but that a decode refuses (here its last value lies outside
// its type's range) is damage too: a read of any of its values fails with BRENVIK_DBNOTINIT, also
// one that reads only an earlier value from the record, since a record is checked whole the
// first time it is read.
TEST_F(StorageTest, ARecordThatADecodeRefusesFailsEveryReadOfItsValues) {
    bv::Connection &c = connect();
    bv::ObjectId reading = 0, n = 0, flag = 0, first = 0;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::Database &db = write(c);
    ASSERT_TRUE(db.createClass("Reading", 0, reading).ok());
    ASSERT_TRUE(db.addAttribute(reading, "n", BV_INTEGER, bv::Value(), false, n).ok());
    ASSERT_TRUE(db.addAttribute(reading, "flag", BV_BOOLEAN, bv::Value(), false, flag).ok());
    ASSERT_TRUE(db.createObjects(reading, 2, first).ok());
    for (bv::ObjectId id : {first, first + 1}) {
        bv::Value v;
        ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 5, v).ok());
        ASSERT_TRUE(db.setValue(id, n, v).ok());
        ASSERT_TRUE(bv::Value::integer(BV_BOOLEAN, 1, v).ok());
        ASSERT_TRUE(db.setValue(id, flag, v).ok());
    }
    bv::setCheckpointEveryCommit(true);
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    bv::setCheckpointEveryCommit(false);
    bv::freeAllConnections();

    // The first block follows the header; its first record is the first reading's: class, value
    // count 2, n (present, zigzag 5 = 10), flag (present, zigzag 1 = 2), no successors or
    // predecessors. Its flag becomes 2, its block's checksum right again.
    const std::string path = dataPath("db.bvdb");
    std::string bytes = readFile(path);
    const size_t blockPages = static_cast<size_t>(u64At(bytes, static_cast<size_t>(u64At(bytes, 48)) + 32));
    uint32_t count = 0, start = 0, length = 0;
    std::memcpy(&count, &bytes[64], 4);
    std::memcpy(&start, &bytes[64 + 4 + 4 * count], 4);
    std::memcpy(&length, &bytes[blockPages + 4 + 16], 4);
    const std::string record = bytes.substr(64 + start, 8);
    ASSERT_EQ(record.substr(1), std::string("\x02\x01\x0a\x01\x02\x00\x00", 7)) << "the record's layout";
    bytes[64 + start + 5] = 4;
    const uint64_t sum = bv::checksum(&bytes[64], length - 8, 64);
    std::memcpy(&bytes[64 + length - 8], &sum, 8);
    writeFile(path, bytes);

    for (size_t budget : {bv::kDecodedBudget, size_t{1}}) {
        bv::setDecodedBudget(budget);
        bv::freeAllConnections();
        bv::Connection &r = connect();
        ASSERT_TRUE(bv::startVersionAccess(r, nullptr).ok());
        bv::Value scratch;
        const bv::Value *v = nullptr;
        EXPECT_TRUE(read(r).getValue(first + 1, n, scratch, v, nullptr).ok()) << "the other reading is whole";
        for (bv::ObjectId attr : {n, flag}) {
            EXPECT_STATUS(read(r).getValue(first, attr, scratch, v, nullptr), DBNOTINIT);
            EXPECT_STATUS(read(r).getValue(first, attr, v, nullptr), DBNOTINIT);
        }
        bv::sql::ExecResult result;
        bv::sql::SqlError error;
        EXPECT_FALSE(bv::sql::execute(r, "SELECT OID FROM Reading WHERE n = 5", false, result, error));
        EXPECT_EQ(error.status, bv::Status::DBNOTINIT) << error.message;
    }
}

// A FIFO at the database's name would block open until a writer came; a link would be read
// through. Each open runs in a child under an alarm, so that a wait fails instead of hanging.
TEST_F(StorageTest, OnlyARegularFileIsOpenedAsADatabaseAndNothingThereIsFollowedOrWaitedOn) {
    bv::Connection &c = connect();
    makePersonClass(c);
    const std::string path = dataPath("db.bvdb"), outside = folder_ + "/outside.bvdb", missing = folder_ + "/none";
    const std::string good = readFile(path);
    writeFile(outside, good);
    struct Case {
        const char *what;
        std::function<int()> plant;
        mode_t kind;
        const char *message;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return mkfifo(path.c_str(), 0600); }, S_IFIFO, "is not a regular file"},
        {"a link to a database", [&] { return symlink(outside.c_str(), path.c_str()); }, S_IFLNK, "is a symbolic link"},
        {"a dangling link", [&] { return symlink(missing.c_str(), path.c_str()); }, S_IFLNK, "is a symbolic link"},
        {"a folder", [&] { return mkdir(path.c_str(), 0700); }, S_IFDIR, "is not a regular file"},
    };
    for (const Case &k : cases) {
        std::filesystem::remove(path);
        ASSERT_EQ(k.plant(), 0) << k.what;
        bv::Outcome connected = inChild([] {
            int32_t h = 0;
            BV_TRY(bv::allocateConnection(h));
            return bv::connectDatabase(h, "localhost", "db", nullptr, nullptr);
        });
        EXPECT_STATUS(connected, DBNOTINIT);
        EXPECT_NE(connected.message().find(path + " " + k.message), std::string::npos) << k.what << ": " << connected.message();
        // A connection made before finds it at its next start, which reads the file's stamp.
        EXPECT_STATUS(inChild([&] { return bv::startTransaction(c, 0); }), DBNOTINIT);
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, k.kind) << k.what << ": left as it is";
        EXPECT_EQ(readFile(outside), good) << k.what;
        std::filesystem::remove(path);
        writeFile(path, good);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_TRUE(bv::startTransaction(c, 0).ok());
}

// Things another program may plant at a name in the data folder, with what is left of them: a
// link's target is kept or stays missing, a FIFO is never opened.
enum class Target { None, Missing, Kept };
struct Plant {
    const char *what;
    std::function<int(const std::string &)> plant;
    const char *message;  // when the engine refuses it
    Target target;
};
std::vector<Plant> linksAndFifos(const std::string &target, const std::string &kept) {
    return {
        {"a dangling link", [=](const std::string &at) { return symlink(target.c_str(), at.c_str()); },
         "is a symbolic link", Target::Missing},
        {"a link to a file",
         [=](const std::string &at) {
             std::ofstream(target, std::ios::binary) << kept;
             return symlink(target.c_str(), at.c_str());
         },
         "is a symbolic link", Target::Kept},
        {"a FIFO", [](const std::string &at) { return mkfifo(at.c_str(), 0600); }, "is not a regular file", Target::None},
    };
}

// The lock file: a link planted at its name must not make the engine create or lock its target,
// and a FIFO must not block.
TEST_F(StorageTest, NoFileTheEngineCreatesOrWritesFollowsALinkOrWaitsOnAFifo) {
    bv::Connection &c = connect();
    makePersonClass(c);
    const std::string target = folder_ + "/target", kept = "not the engine's\n", at = dataPath("db.lock");
    for (const Plant &plant : linksAndFifos(target, kept)) {
        bv::Outcome refused = inChild([&] {
            std::filesystem::remove(at);
            if (plant.plant(at) != 0) return bv::failure(bv::Status::FATAL, "cannot plant at " + at);
            return bv::startTransaction(c, 0);
        });
        EXPECT_STATUS(refused, SYSTEMERROR);
        EXPECT_NE(refused.message().find(plant.message), std::string::npos) << plant.what << ": " << refused.message();
        if (plant.target == Target::Missing) {
            EXPECT_FALSE(std::filesystem::exists(target)) << plant.what << ": the target was made";
        } else if (plant.target == Target::Kept) {
            EXPECT_EQ(readFile(target), kept) << plant.what << ": the target was written";
        }
        std::filesystem::remove(at);
        std::filesystem::remove(target);
    }
    EXPECT_TRUE(bv::startTransaction(c, 0).ok());
    EXPECT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
}

// The temporary files of a checkpoint and of a create get names nobody can take beforehand: what
// another program planted where the engine's temporary files once were (a link, a FIFO, another
// user's file open to all), in a folder all may write to, is left as it is, and the commit or
// create goes on with a file of its own, which becomes the database. A database file that another
// user owns is read, and never written.
TEST_F(StorageTest, TemporaryFilesHaveNamesNobodyCanTakeBeforehand) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_EQ(chmod((folder_ + "/data").c_str(), 01777), 0);
    const std::string target = folder_ + "/target", kept = "not the engine's\n";
    std::vector<Plant> plants = linksAndFifos(target, kept);
    // Another user's when this test may give it away (as root), else this user's.
    plants.push_back({"a file open to all",
                      [=](const std::string &at) {
                          std::ofstream(at, std::ios::binary) << kept;
                          if (chmod(at.c_str(), 0666) != 0) return -1;
                          return chown(at.c_str(), 65534, 65534) == 0 || geteuid() != 0 ? 0 : -1;
                      },
                      nullptr, Target::None});
    struct Place {
        const char *what;
        std::string name;  // where the engine's temporary file once was
        std::function<bv::Outcome()> step;
    };
    const Place places[] = {
        {"a commit by checkpoint", "db.bvdb.tmp",
         [&] {
             BV_TRY(bv::startTransaction(c, 0));
             bv::ObjectId first = 0;
             BV_TRY(write(c).createObjects(person_, 20000, first));
             return bv::commitTransaction(c, nullptr, nullptr);
         }},
        {"a create", "fresh.bvdb.new.", [] { return bv::createDatabaseFile("fresh"); }},
    };
    for (const Place &place : places) {
        for (const Plant &plant : plants) {
            const std::string what = std::string(place.what) + ", " + plant.what;
            bv::Outcome made = inChild([&] {
                // A create's name had its process's number.
                const std::string at = dataPath(place.name + (place.name.back() == '.' ? std::to_string(getpid()) : ""));
                if (plant.plant(at) != 0) return bv::failure(bv::Status::FATAL, "cannot plant at " + at);
                return place.step();
            });
            EXPECT_TRUE(made.ok()) << what << ": " << made.message();
            const std::string database = dataPath(place.name.substr(0, place.name.find('.')) + ".bvdb");
            struct stat st;
            ASSERT_EQ(lstat(database.c_str(), &st), 0) << what;
            EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
            EXPECT_EQ(st.st_uid, geteuid()) << what;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << what;
            if (plant.target == Target::Missing) {
                EXPECT_FALSE(std::filesystem::exists(target)) << what << ": the target was made";
            } else if (plant.target == Target::Kept) {
                EXPECT_EQ(readFile(target), kept) << what << ": the target was written";
            }
            size_t planted = 0;
            for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data")) {
                const std::string name = entry.path().filename().string();
                if (name.rfind(place.name, 0) != 0) continue;
                ++planted;
                if (entry.is_regular_file() && !entry.is_symlink()) {
                    EXPECT_EQ(readFile(entry.path()), kept) << what << ": the planted file was written";
                }
                std::filesystem::remove(entry.path());
            }
            EXPECT_EQ(planted, 1u) << what << ": the planted thing alone is left";
            std::filesystem::remove(target);
            std::filesystem::remove(dataPath("fresh.bvdb"));
        }
    }
    // A database file of another user (given away, where the test may) is read, never written.
    const std::string path = dataPath("db.bvdb");
    if (chown(path.c_str(), 65534, 65534) == 0) {
        const std::string before = readFile(path);
        int32_t h = 0;
        ASSERT_TRUE(bv::allocateConnection(h).ok());
        ASSERT_TRUE(bv::connectDatabase(h, "localhost", "db", nullptr, nullptr).ok());
        bv::Connection *other = nullptr;
        ASSERT_TRUE(bv::connection(h, other).ok());
        bv::Outcome refused = bv::startTransaction(*other, 0);
        EXPECT_STATUS(refused, OPDENIED);
        EXPECT_NE(refused.message().find("another user"), std::string::npos) << refused.message();
        ASSERT_TRUE(bv::setConnectionOption(h, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());
        ASSERT_TRUE(bv::startTransaction(*other, 0).ok());
        EXPECT_GT(read(*other).store.instanceCount(person_), 0u);
        EXPECT_TRUE(bv::commitTransaction(*other, nullptr, nullptr).ok());
        EXPECT_TRUE(bv::startVersionAccess(*other, nullptr).ok());
        EXPECT_TRUE(bv::endVersionAccess(*other).ok());
        EXPECT_EQ(readFile(path), before);
    }
}

// A killed create leaves its temporary file (named with its process's number); the next create of
// that name removes those of processes that have ended, and no other: they never pile up.
TEST_F(StorageTest, TheNextCreateRemovesWhatKilledCreatesLeft) {
    ASSERT_TRUE(bv::createDatabaseFile("other").ok());
    auto left = [&] {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data"))
            if (entry.path().filename().string().rfind("fresh.", 0) == 0) names.insert(entry.path().filename().string());
        return names;
    };
    for (int kill = 0; kill < 3; ++kill) {
        bv::Outcome killed = inChild([] {
            bv::setStorageFault([](bv::StorageCall call) -> int {
                if (call == bv::StorageCall::Flush) _exit(42);  // the create is killed before its flush
                return 0;
            });
            return bv::createDatabaseFile("fresh");
        });
        EXPECT_STATUS(killed, FATAL);
        EXPECT_EQ(left().size(), 1u) << "after kill " << kill << ": the last killed create's file alone";
    }
    // One of a process that runs still: another create of that name, in flight.
    const std::string running = "fresh.bvdb.new." + std::to_string(getpid()) + ".0123456789abcdef";
    writeFile(dataPath(running), "");
    EXPECT_TRUE(bv::createDatabaseFile("fresh").ok());
    EXPECT_EQ(left(), (std::set<std::string>{"fresh.bvdb", running}));
    EXPECT_TRUE(std::filesystem::exists(dataPath("other.bvdb")));
}

// A file whose kind cannot be read (fstat fails) is reported as that failure, whichever of the
// operation's fstat calls it is, never as a file of the wrong kind.
TEST_F(StorageTest, AFailedFstatIsReportedAsWhatItIs) {
    bv::Connection &c = connect();
    makePersonClass(c);
    struct Step {
        const char *what;
        std::function<bv::Outcome()> prepare, run;  // the faults are planned between the two
    };
    auto none = [] { return bv::success(); };
    const Step steps[] = {
        {"connect", none,
         [] {
             int32_t h = 0;
             BV_TRY(bv::allocateConnection(h));
             return bv::connectDatabase(h, "localhost", "db", nullptr, nullptr);
         }},
        {"a transaction start", none, [&] { return bv::startTransaction(c, 0); }},
        {"a commit",
         [&] {
             BV_TRY(bv::startTransaction(c, 0));
             bv::ObjectId id = 0;
             return write(c).createObject(person_, id);
         },
         [&] { return bv::commitTransaction(c, nullptr, nullptr); }},
    };
    for (const Step &step : steps) {
        for (int nth = 1; nth < 10; ++nth) {
            bv::Outcome o = inChild([&] {
                BV_TRY(step.prepare());
                planFaults({{bv::StorageCall::Stat, nth, EIO}});
                bv::Outcome done = step.run();
                return faultsFired() ? done : bv::failure(bv::Status::ENDOFSTREAM, "not reached");
            });
            if (o.status() == bv::Status::ENDOFSTREAM) break;
            const std::string where = std::string(step.what) + ", fstat " + std::to_string(nth) + ": " + o.message();
            EXPECT_STATUS(o, SYSTEMERROR);
            EXPECT_NE(o.message().find(std::strerror(EIO)), std::string::npos) << where;
            EXPECT_EQ(o.message().find("not a regular file"), std::string::npos) << where;
        }
    }
}

TEST_F(StorageTest, TheDataFolderMayBeALink) {
    ASSERT_EQ(mkdir((folder_ + "/real").c_str(), 0700), 0);
    ASSERT_EQ(symlink((folder_ + "/real").c_str(), (folder_ + "/data").c_str()), 0);
    bv::Connection &c = connect();
    makePersonClass(c);
    struct stat st;
    ASSERT_EQ(lstat((folder_ + "/real/db.bvdb").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(lstat((folder_ + "/data").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    bv::Connection &again = connect();
    ASSERT_TRUE(bv::startVersionAccess(again, nullptr).ok());
    EXPECT_NE(read(again).schema.findClass(person_), nullptr);
}

// A commit whose flush fails is taken back out of the file; a view that had read it reads the
// file anew once another commit stands in its place, even one of the very same size.
TEST_F(StorageTest, AViewWhoseLastCommitWasTakenBackReadsTheFileAnew) {
    bv::Connection &a = connect();
    makePersonClass(a);
    const std::string path = dataPath("db.bvdb");
    const off_t before = static_cast<off_t>(readFile(path).size());
    auto addPerson = [&](bv::Connection &c, const char *name) {
        bv::ObjectId id = 0;
        bv::Value v;
        EXPECT_TRUE(bv::startTransaction(c, 0).ok());
        EXPECT_TRUE(write(c).createObject(person_, id).ok());
        EXPECT_TRUE(bv::Value::text(BV_STRING, name, v).ok());
        EXPECT_TRUE(write(c).setValue(id, name_, v).ok());
        EXPECT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
        return id;
    };
    const bv::ObjectId ann = addPerson(a, "Ann");
    ASSERT_EQ(truncate(path.c_str(), before), 0);
    bv::Connection &b = connect();
    const bv::ObjectId bob = addPerson(b, "Bob");
    ASSERT_EQ(bob, ann) << "the same identifier, so that the records have the same size";
    ASSERT_TRUE(bv::startTransaction(a, 0).ok());
    const bv::Value *name = nullptr;
    ASSERT_TRUE(read(a).getValue(bob, name_, name, nullptr).ok());
    EXPECT_EQ(name->asText(), "Bob");
}

TEST_F(StorageTest, DecodingRejectsInconsistentDatabases) {
    bv::Database db;
    bv::ObjectId cls = 0, attr = 0, obj = 0;
    ASSERT_TRUE(db.createClass("K", 0, cls).ok());
    ASSERT_TRUE(db.addAttribute(cls, "x", BV_SHORT, bv::Value(), false, attr).ok());
    ASSERT_TRUE(db.createObject(cls, obj).ok());
    std::string bytes = bv::encodeDatabase(db);
    bv::Database back;
    ASSERT_TRUE(bv::decodeDatabase(bytes, back).ok());
    // Every truncation of a valid encoding is refused, never read past.
    for (size_t n = 0; n < bytes.size(); ++n) {
        bv::Database cut;
        EXPECT_STATUS(bv::decodeDatabase(bytes.substr(0, n), cut), DBNOTINIT);
    }
    // Surplus bytes are refused too: an encoding has to be used up exactly.
    EXPECT_STATUS(bv::decodeDatabase(bytes + "x", back), DBNOTINIT);
}

// A disk of a fixed size under the data folder, as the fault seam sees it: a write fails with
// ENOSPC while the files in the folder hold that much or more.
struct SmallDisk {
    static std::string &folder() {
        static std::string path;
        return path;
    }
    static uint64_t &size() {
        static uint64_t bytes = 0;
        return bytes;
    }
    static uint64_t used() {
        uint64_t total = 0;
        for (const auto &entry : std::filesystem::directory_iterator(folder()))
            if (entry.is_regular_file()) total += entry.file_size();
        return total;
    }
    static int seam(bv::StorageCall call) { return call == bv::StorageCall::Write && used() >= size() ? ENOSPC : 0; }
};

// A full disk fails the commit that needs the space and changes nothing. Once space is freed,
// commits succeed again, and go on succeeding: also commits that name versions and checkpoint
// every time, whose files stay within the disk.
TEST_F(StorageTest, AFullDiskIsNeverPermanent) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId first = 0;
    ASSERT_TRUE(write(c).createObjects(person_, 300, first).ok());
    for (bv::ObjectId id = first; id < first + 300; ++id)
        ASSERT_TRUE(write(c).setValue(id, name_, made(bv::Value::text(BV_STRING, std::string(200, 'a'), v_), v_)).ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    const std::string other = dataPath("other");  // whatever else fills the disk
    writeFile(other, std::string(1 << 20, 'x'));
    SmallDisk::folder() = folder_ + "/data";
    SmallDisk::size() = SmallDisk::used();
    bv::setStorageFault(SmallDisk::seam);

    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(first, age_, made(bv::Value::integer(BV_INTEGER, 1, v_), v_)).ok());
    bv::setCheckpointEveryCommit(true);
    EXPECT_STATUS(bv::commitTransaction(c, "v", nullptr), SYSTEMERROR);
    ASSERT_TRUE(bv::abortTransaction(c).ok());
    bv::Connection &fresh = connect();
    ASSERT_TRUE(bv::startVersionAccess(fresh, nullptr).ok());
    bool isDefault = false;
    const bv::Value *age = nullptr;
    ASSERT_TRUE(read(fresh).getValue(first, age_, age, &isDefault).ok());
    EXPECT_TRUE(isDefault) << "the failed commit changed nothing";
    ASSERT_TRUE(bv::endVersionAccess(fresh).ok());

    std::filesystem::remove(other);
    std::vector<std::pair<std::string, std::string>> versions;
    for (int k = 0; k < 60; ++k) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        for (bv::ObjectId id = first + 5 * (k % 60); id < first + 5 * (k % 60) + 5; ++id)
            ASSERT_TRUE(write(c).setValue(id, name_, made(bv::Value::text(BV_STRING, std::string(200, 'b' + k % 20), v_), v_)).ok());
        const std::string state = bv::encodeDatabase(write(c));
        const char *name = nullptr;
        bv::Outcome o = bv::commitTransaction(c, "v", &name);
        ASSERT_TRUE(o.ok()) << "commit " << k << " after the space was freed: " << o.message() << " (the files hold "
                            << SmallDisk::used() << " bytes of " << SmallDisk::size() << ")";
        versions.emplace_back(name, state);
    }
    bv::setCheckpointEveryCommit(false);
    EXPECT_LT(SmallDisk::used(), SmallDisk::size());
    for (const auto &version : versions) {
        ASSERT_TRUE(bv::startVersionAccess(fresh, version.first.c_str()).ok()) << version.first;
        EXPECT_EQ(bv::encodeDatabase(read(fresh)), version.second) << version.first;
        ASSERT_TRUE(bv::endVersionAccess(fresh).ok());
    }
}

// A child process commits and is ended right after step k of database_file.h; the parent then
// finds the last committed state or the new one, as the step says, readable either way.
enum class CommitKind { ThroughLogThenCheckpoint, ByCheckpoint };
enum class After { Either, Old, New };
struct CrashCase {
    CommitKind kind;
    int step;
    After expected;
    bool version = false;  // the commit names a version, which the checkpoint must keep
};

class CommitCrashTest : public EngineTest, public ::testing::WithParamInterface<CrashCase> {};

// The steps under test begin at 1, so 0 matches none of them.
int gCrashStep = 0;
void crashAtStep(int step) {
    // _exit skips destructors, exit handlers and the flushing of streams, which comes close to a
    // sudden end of the process.
    if (step == gCrashStep) _exit(42);
}

TEST_P(CommitCrashTest, CrashAfterStepLeavesACommittedState) {
    const CrashCase k = GetParam();
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::ObjectId before = 0;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).createObject(person_, before).ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    // Enough new objects that their record passes the log's share of a small table.
    const uint32_t made = k.kind == CommitKind::ByCheckpoint ? 20000 : 1;

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gCrashStep = k.step;
        bv::setCommitStepHook(crashAtStep);
        bv::setCheckpointEveryCommit(k.kind == CommitKind::ThroughLogThenCheckpoint);
        bv::ObjectId first = 0;
        if (!bv::startTransaction(c, 0).ok() || !write(c).createObjects(person_, made, first).ok()) _exit(1);
        bv::commitTransaction(c, k.version ? "v" : nullptr, nullptr);
        _exit(2);  // not reached when the hook ends the process
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42);

    bv::Connection &after = connect();
    ASSERT_TRUE(bv::startTransaction(after, 0).ok()) << "the child's write lock must be gone";
    std::vector<bv::ObjectId> people;
    ASSERT_TRUE(read(after).instances(person_, false, people).ok());
    ASSERT_FALSE(people.empty());
    EXPECT_EQ(people.front(), before);
    const bool isNew = people.size() == 1 + made, isOld = people.size() == 1;
    EXPECT_TRUE(isNew || isOld) << people.size() << " people: a mixture";
    if (k.expected == After::New) {
        EXPECT_TRUE(isNew);
    }
    if (k.expected == After::Old) {
        EXPECT_TRUE(isOld);
    }
    if (k.version && isNew) {
        // The third commit named it; it reads what that commit made.
        bv::Connection &version = connect();
        ASSERT_TRUE(bv::startVersionAccess(version, "v_3").ok());
        std::vector<bv::ObjectId> then;
        ASSERT_TRUE(read(version).instances(person_, false, then).ok());
        EXPECT_EQ(then.size(), 1 + made);
    }
    // A later commit still works over whatever the crash left (also a checkpoint where the crash
    // left an archive made), and reads back.
    bv::ObjectId more = 0;
    ASSERT_TRUE(write(after).createObject(person_, more).ok());
    bv::setCheckpointEveryCommit(k.version);
    ASSERT_TRUE(bv::commitTransaction(after, nullptr, nullptr).ok());
    bv::Connection &last = connect();
    ASSERT_TRUE(bv::startTransaction(last, 0).ok());
    EXPECT_NE(read(last).findObject(more), nullptr);
    if (k.version && isNew) {
        ASSERT_TRUE(bv::abortTransaction(last).ok());
        ASSERT_TRUE(bv::startVersionAccess(last, "v_3").ok());
        std::vector<bv::ObjectId> then;
        ASSERT_TRUE(read(last).instances(person_, false, then).ok());
        EXPECT_EQ(then.size(), 1 + made) << "the version, after the next checkpoint";
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, CommitCrashTest,
    ::testing::Values(CrashCase{CommitKind::ThroughLogThenCheckpoint, 1, After::Either},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 2, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 3, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 4, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 5, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 6, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 7, After::New},
                      CrashCase{CommitKind::ByCheckpoint, 3, After::Old},
                      CrashCase{CommitKind::ByCheckpoint, 4, After::Old},
                      CrashCase{CommitKind::ByCheckpoint, 5, After::New},
                      CrashCase{CommitKind::ByCheckpoint, 6, After::New},
                      CrashCase{CommitKind::ByCheckpoint, 7, After::New},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 2, After::New, true},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 4, After::New, true},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 5, After::New, true},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 6, After::New, true},
                      CrashCase{CommitKind::ThroughLogThenCheckpoint, 7, After::New, true},
                      CrashCase{CommitKind::ByCheckpoint, 4, After::Old, true},
                      CrashCase{CommitKind::ByCheckpoint, 5, After::New, true},
                      CrashCase{CommitKind::ByCheckpoint, 7, After::New, true}));

}  // namespace
