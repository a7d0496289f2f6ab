// Database files: named versions through the log, by checkpoints and from archives; files of the
// whole-file format 1 and their conversion; commits that change nothing, and commits under failed
// writes, flushes, folder flushes and allocations; readers in other processes, which never read a
// commit before it is durable; the write lock and a second writer; a connection catching up with
// the commits of another.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "brenvik.h"
#include "codec.h"
#include "engine_fixture.h"
#include "sql_executor.h"

namespace {

// How a commit is made (database_file.h): by the steps it runs.
enum class Commit { ThroughLog, ThenCheckpoint, ByCheckpoint };

// A crowd of objects with long texts: a commit that adds one has a record past the log's share
// of a small table (kMinCheckpointLog), so that the checkpoint makes the commit.
constexpr uint32_t kCrowd = 100;
constexpr size_t kCrowdText = 1000;

std::vector<int> gSteps;
std::function<void(int)> gAtStep;  // called at each step of a commit, when set
void noteStep(int step) {
    gSteps.push_back(step);
    if (gAtStep) gAtStep(step);
}

// A named version and the state it must read, encoded (encodeDatabase), oldest first.
using Versions = std::vector<std::pair<std::string, std::string>>;

struct Committed {
    std::string version;  // empty when none was made
    std::string state;    // encodeDatabase of what the transaction committed
};

// A connection of its own to a database, for a child process (where a failed EXPECT goes unseen).
bv::Outcome ownConnection(bv::Connection *&out, const char *name = "db") {
    int32_t h = 0;
    BV_TRY(bv::allocateConnection(h));
    BV_TRY(bv::connectDatabase(h, "localhost", name, nullptr, nullptr));
    return bv::connection(h, out);
}

bv::Outcome mismatch(const std::string &what) { return bv::failure(bv::Status::FATAL, what); }

// The instances of cls in the latest state of a database, as a connection of its own reads them.
bv::Outcome latestInstances(const std::string &name, bv::ObjectId cls, std::vector<bv::ObjectId> &out) {
    bv::Connection *c = nullptr;
    BV_TRY(ownConnection(c, name.c_str()));
    BV_TRY(bv::startVersionAccess(*c, nullptr));
    const bv::Database *db = nullptr;
    BV_TRY(c->readView(db));
    return db->instances(cls, false, out);
}

// What version access reads on c, encoded: the latest state for a null name.
bv::Outcome accessedState(bv::Connection &c, const char *name, std::string &out) {
    BV_TRY(bv::startVersionAccess(c, name));
    const bv::Database *db = nullptr;
    bv::Outcome o = c.readView(db);
    if (o.ok()) out = bv::encodeDatabase(*db);
    bv::endVersionAccess(c);
    return o;
}

// On c each of these versions reads its state (others may be listed too).
bv::Outcome eachVersionReads(bv::Connection &c, const Versions &versions) {
    for (const auto &v : versions) {
        std::string state;
        BV_TRY(accessedState(c, v.first.c_str(), state));
        if (state != v.second) return mismatch(v.first + " reads another state than it named");
    }
    return bv::success();
}

// On c the database lists exactly these versions in order, and each reads its state.
bv::Outcome checkVersions(bv::Connection &c, const Versions &versions) {
    std::vector<std::string> listed, expected;
    BV_TRY(bv::listVersions(c, listed));
    for (const auto &v : versions) expected.push_back(v.first);
    if (listed != expected) {
        std::string names;
        for (const std::string &n : listed) names += " " + n;
        return mismatch("the versions listed are" + names);
    }
    return eachVersionReads(c, versions);
}

// The objects of a SELECT on c's open access, by identifier.
std::vector<int64_t> selected(bv::Connection &c, const std::string &statement) {
    bv::sql::ExecResult result;
    bv::sql::SqlError error;
    std::vector<int64_t> ids;
    EXPECT_TRUE(bv::sql::execute(c, statement, true, result, error)) << statement << ": " << error.message;
    for (const auto &row : result.rows) ids.push_back(row[0].asInteger());
    return ids;
}

uint64_t fnv1a(const std::string &bytes, uint64_t h = 0xcbf29ce484222325ull) {
    for (unsigned char ch : bytes) {
        h ^= ch;
        h *= 0x100000001b3ull;
    }
    return h;
}

// The payload of a file of format 1 (storage.h): the database, then the named versions.
std::string legacyPayload(const std::string &state, const Versions &versions) {
    bv::Writer w;
    w.u64(state.size());
    w.out += state;
    w.u32(static_cast<uint32_t>(versions.size()));
    for (const auto &v : versions) {
        w.str(v.first);
        w.u64(v.second.size());
        w.out += v.second;
    }
    return std::move(w.out);
}

// A whole file of format 1 around a payload, as earlier versions of the library wrote it.
std::string legacyFile(const std::string &payload, uint64_t generation) {
    bv::Writer w;
    w.out.assign("BRVNKDB\x1a", 8);
    w.u32(1);
    w.u32(0);
    w.u64(0x5eed5eed5eed5eedull);
    w.u64(generation);
    w.u64(payload.size());
    w.u64(fnv1a(payload, fnv1a(w.out)));
    return w.out + payload;
}

class FileTest : public EngineTest {
protected:
    // The data folder, as the engine makes it (owner-only).
    void makeDataFolder() {
        const std::string data = folder_ + "/data";
        ASSERT_TRUE(mkdir(data.c_str(), 0700) == 0 || errno == EEXIST) << data;
    }
    // Puts a file in the data folder as the engine would have made it (owner-only).
    void plant(const std::string &name, const std::string &bytes) {
        makeDataFolder();
        writeFile(dataPath(name), bytes);
        ASSERT_EQ(chmod(dataPath(name).c_str(), 0600), 0);
    }

    // Commits c's transaction with an optional version prefix, expecting it to be made as `kind`
    // says. A checkpoint after the commit is forced by the test hook, unless the state itself
    // is to need one (byPolicy).
    Committed commitAs(bv::Connection &c, Commit kind, const char *prefix = nullptr, bool byPolicy = false) {
        Committed out;
        out.state = bv::encodeDatabase(write(c));
        gSteps.clear();
        bv::setCommitStepHook(noteStep);
        bv::setCheckpointEveryCommit(kind == Commit::ThenCheckpoint && !byPolicy);
        const char *name = nullptr;
        bv::Outcome o = bv::commitTransaction(c, prefix, &name);
        bv::setCommitStepHook(nullptr);
        bv::setCheckpointEveryCommit(false);
        EXPECT_TRUE(o.ok()) << o.message();
        const std::vector<int> steps = kind == Commit::ThroughLog     ? std::vector<int>{1, 2}
                                       : kind == Commit::ByCheckpoint ? std::vector<int>{3, 4, 5, 6, 7}
                                                                      : std::vector<int>{1, 2, 3, 4, 5, 6, 7};
        EXPECT_EQ(gSteps, steps) << "the commit was not made as expected";
        if (name) out.version = name;
        return out;
    }

    // Every version reads its state on c, in a fresh connection and in another process.
    void expectVersions(bv::Connection &c, const Versions &versions, const std::string &when) {
        bv::Outcome here = checkVersions(c, versions);
        EXPECT_TRUE(here.ok()) << when << ", this connection: " << here.message();
        bv::Connection &fresh = connect();
        bv::Outcome there = checkVersions(fresh, versions);
        EXPECT_TRUE(there.ok()) << when << ", a fresh connection: " << there.message();
        EXPECT_TRUE(bv::freeConnection(fresh.handle).ok());
        bv::Outcome child = inChild([&] {
            bv::Connection *own = nullptr;
            BV_TRY(ownConnection(own));
            return checkVersions(*own, versions);
        });
        EXPECT_TRUE(child.ok()) << when << ", another process: " << child.message();
    }

    // The regular files in the data folder, each of them owner-only, as the folder is.
    std::set<std::string> dataFiles() const {
        struct stat folder;
        EXPECT_EQ(stat((folder_ + "/data").c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 0777, 0700u);
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data")) {
            struct stat st;
            EXPECT_EQ(lstat(entry.path().c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode)) << entry.path();
            EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Commit n's changes in a Person database: a new person aged n, the first person's age set
    // to n, the person made two commits back removed, and with `crowd` a crowd of people.
    void personCommit(bv::Database &db, int64_t n, bv::ObjectId first, std::vector<bv::ObjectId> &made,
                      bool crowd) {
        bv::ObjectId id = 0;
        ASSERT_TRUE(db.createObject(person_, id).ok());
        ASSERT_TRUE(db.setValue(id, age_, integer(n)).ok());
        ASSERT_TRUE(db.setValue(first, age_, integer(n)).ok());
        if (made.size() >= 2) {
            ASSERT_TRUE(db.removeObject(made[made.size() - 2]).ok());
        }
        made.push_back(id);
        if (crowd) addCrowd(db, person_, name_);
    }

    // A new database `name` with the Person class, and a connection to it whose open transaction
    // adds a person (id), with a crowd when the commit is to be made by a checkpoint.
    bv::Connection &addingAPerson(const std::string &name, Commit kind, bv::ObjectId &id) {
        bv::Connection &c = connect(name);
        makePersonClass(c);
        EXPECT_TRUE(bv::startTransaction(c, 0).ok());
        EXPECT_TRUE(write(c).createObject(person_, id).ok());
        if (kind == Commit::ByCheckpoint) addCrowd(write(c), person_, name_);
        return c;
    }

    // A crowd of objects of class cls, each with a long text in attribute attr.
    void addCrowd(bv::Database &db, bv::ObjectId cls, bv::ObjectId attr) {
        bv::ObjectId first = 0;
        ASSERT_TRUE(db.createObjects(cls, kCrowd, first).ok());
        for (bv::ObjectId id = first; id < first + kCrowd; ++id)
            ASSERT_TRUE(db.setValue(id, attr, text(std::string(kCrowdText, 'a' + id % 26))).ok());
    }

    bv::Value integer(int64_t n) {
        bv::Value v;
        EXPECT_TRUE(bv::Value::integer(BV_INTEGER, n, v).ok());
        return v;
    }
    bv::Value text(const std::string &s) {
        bv::Value v;
        EXPECT_TRUE(bv::Value::text(BV_STRING, s, v).ok());
        return v;
    }
};

// ---- named versions

TEST_F(FileTest, NamedVersionsReadTheirStateThroughCheckpointsAndOtherProcesses) {
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::Connection &early = connect();  // opened before any version, used only to read them
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId first = 0;
    ASSERT_TRUE(write(c).createObject(person_, first).ok());
    ASSERT_TRUE(write(c).setValue(first, name_, text("first")).ok());
    commitAs(c, Commit::ThroughLog);

    struct Step {
        const char *what;
        Commit kind;
        bool named;
        uint64_t serial;  // of the current file after the step
    };
    const Step steps[] = {
        {"a version through the log", Commit::ThroughLog, true, 1},
        {"a second version in the same log", Commit::ThroughLog, true, 1},
        {"a later commit", Commit::ThroughLog, false, 1},
        {"a version through the log, then a checkpoint (file 2's section holds the three)", Commit::ThenCheckpoint, true, 2},
        {"a version made by a checkpoint (in file 3's section)", Commit::ByCheckpoint, true, 3},
        {"a version in file 3's log", Commit::ThroughLog, true, 3},
        {"a checkpoint (file 4's section holds them all)", Commit::ThenCheckpoint, false, 4},
        {"another checkpoint", Commit::ThenCheckpoint, false, 5},
        {"a commit by checkpoint", Commit::ByCheckpoint, false, 6},
        {"a version after several checkpoints", Commit::ThroughLog, true, 6},
    };
    Versions versions;
    std::vector<bv::ObjectId> made;
    int64_t n = 0;
    for (const Step &k : steps) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok()) << k.what;
        personCommit(write(c), ++n, first, made, k.kind == Commit::ByCheckpoint);
        Committed done = commitAs(c, k.kind, k.named ? "v" : nullptr);
        EXPECT_EQ(done.version.empty(), !k.named) << k.what;
        if (k.named) versions.emplace_back(done.version, done.state);
        EXPECT_EQ(u64At(readFile(dataPath("db.bvdb")), 32), k.serial) << k.what;
        std::string latest;
        ASSERT_TRUE(accessedState(early, nullptr, latest).ok());
        EXPECT_EQ(latest, done.state) << k.what << ": the latest state";
        expectVersions(c, versions, k.what);
        bv::Outcome caught = checkVersions(early, versions);
        EXPECT_TRUE(caught.ok()) << k.what << ", a connection made before: " << caught.message();
        // The versions live in the database file: no other file is kept for them.
        EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << k.what;
    }
    EXPECT_EQ(versions.front().first, "v_3");
    EXPECT_EQ(versions.back().first, "v_12");

    for (const char *unknown : {"v_99", "v_", "v", "V_3", "v_3 ", "v_30"}) {
        EXPECT_STATUS(bv::startVersionAccess(c, unknown), NOSUCHVERSION);
        EXPECT_EQ(c.access.kind, bv::AccessKind::None) << unknown;
    }
    ASSERT_TRUE(bv::setCurrentConnection(c.handle).ok());
    EXPECT_EQ(BvStartVersionAccess("v_99"), BRENVIK_NOSUCHVERSION);
    EXPECT_EQ(BvStartVersionAccess(versions[2].first.c_str()), BRENVIK_SUCCESS);
    EXPECT_EQ(BvEndVersionAccess(), BRENVIK_SUCCESS);
}

// A file at an archive's name that no version of this database lives in (one left from an
// earlier database of this name, something else, a link) is not the engine's: checkpoints with
// versions neither read, write, follow nor remove it.
TEST_F(FileTest, AFileAtAnArchiveNameIsLeftAlone) {
    const std::string archive = dataPath("db.v1.bvdb"), outside = folder_ + "/outside";
    struct Case {
        const char *what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"a file that is no database", [&] { plant("db.v1.bvdb", "not a database\n"); }},
        {"a link to a file",
         [&] {
             makeDataFolder();
             writeFile(outside, "kept\n");
             ASSERT_EQ(symlink(outside.c_str(), archive.c_str()), 0);
         }},
    };
    for (const Case &k : cases) {
        k.plant();
        struct stat planted;
        ASSERT_EQ(lstat(archive.c_str(), &planted), 0);
        bv::Connection &c = connect();
        makePersonClass(c);
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::ObjectId id = 0;
        ASSERT_TRUE(write(c).createObject(person_, id).ok());
        ASSERT_TRUE(write(c).setValue(id, name_, text("new")).ok());
        Versions versions;
        Committed done = commitAs(c, Commit::ThroughLog, "v");
        versions.emplace_back(done.version, done.state);
        for (int64_t age : {7, 8}) {
            ASSERT_TRUE(bv::startTransaction(c, 0).ok());
            ASSERT_TRUE(write(c).setValue(id, age_, integer(age)).ok());
            done = commitAs(c, Commit::ThenCheckpoint, "v");
            versions.emplace_back(done.version, done.state);
        }
        expectVersions(c, versions, k.what);
        struct stat now;
        ASSERT_EQ(lstat(archive.c_str(), &now), 0) << k.what;
        EXPECT_EQ(now.st_ino, planted.st_ino) << k.what;
        EXPECT_EQ(now.st_mtime, planted.st_mtime) << k.what;
        if (std::filesystem::exists(outside)) {
            EXPECT_EQ(readFile(outside), "kept\n") << k.what;
        }
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
        std::filesystem::remove(outside);
    }
}

// A checkpoint ended after it flushed its new file (step 4) leaves the old file current with the
// commit before it standing, its versions readable, and its new file, which the next checkpoint
// removes.
TEST_F(FileTest, ACheckpointEndedBeforeItsRenameLeavesTheOldFile) {
    bv::Connection &c = connect();
    makePersonClass(c);
    Versions versions;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId id = 0;
    ASSERT_TRUE(write(c).createObject(person_, id).ok());
    Committed done = commitAs(c, Commit::ThroughLog, "v");
    versions.emplace_back(done.version, done.state);
    const uint64_t serial = u64At(readFile(dataPath("db.bvdb")), 32);

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        gAtStep = [](int step) {
            if (step == 4) _exit(42);
        };
        bv::setCommitStepHook(noteStep);
        bv::setCheckpointEveryCommit(true);
        bv::ObjectId more = 0;
        if (!bv::startTransaction(c, 0).ok() || !write(c).createObject(person_, more).ok()) _exit(1);
        bv::commitTransaction(c, "x", nullptr);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 42);
    EXPECT_EQ(u64At(readFile(dataPath("db.bvdb")), 32), serial) << "the old file is current";
    size_t temporary = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data"))
        temporary += entry.path().filename().string().rfind("db.bvdb.tmp.", 0) == 0;
    EXPECT_EQ(temporary, 1u) << "the ended checkpoint's new file, which the next checkpoint removes";
    std::string ended;
    ASSERT_TRUE(accessedState(c, nullptr, ended).ok());
    versions.emplace_back("x_3", ended);  // the ended commit stands, with its version

    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(id, age_, integer(3)).ok());
    done = commitAs(c, Commit::ThroughLog, "w");
    EXPECT_EQ(done.version, "w_4");
    versions.emplace_back(done.version, done.state);
    expectVersions(c, versions, "before the next checkpoint");
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(id, age_, integer(4)).ok());
    commitAs(c, Commit::ThenCheckpoint);
    EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"}));
    EXPECT_EQ(u64At(readFile(dataPath("db.bvdb")), 32), serial + 1);
    expectVersions(c, versions, "after the next checkpoint");
}

// The objects of class cls (with subclasses) whose attribute attr lies in [low, high), as a query
// that an index on attr answers finds them and as a scan of the instances finds them, on c's
// open access: the two must agree.
bv::Outcome queryAgreesWithScan(bv::Connection &c, bv::ObjectId cls, bv::ObjectId attr, int64_t low, int64_t high) {
    const bv::Database *db = nullptr;
    BV_TRY(c.readView(db));
    const bv::ClassDef *k = db->schema.findClass(cls);
    const bv::AttributeDef *a = db->schema.findAttribute(attr);
    if (!k || !a) return mismatch("no such class or attribute");
    bv::sql::ExecResult result;
    bv::sql::SqlError error;
    const std::string statement = "SELECT OID FROM " + k->name + " WHERE " + a->name + " >= " + std::to_string(low) +
                                  " AND " + a->name + " < " + std::to_string(high);
    if (!bv::sql::execute(c, statement, true, result, error)) return mismatch(statement + ": " + error.message);
    std::vector<bv::ObjectId> found, scanned, all;
    for (const auto &row : result.rows) found.push_back(static_cast<bv::ObjectId>(row[0].asInteger()));
    BV_TRY(db->instances(cls, true, all));
    for (bv::ObjectId id : all) {
        const bv::Value *v = nullptr;
        BV_TRY(db->getValue(id, attr, v, nullptr));
        if (v->asInteger() >= low && v->asInteger() < high) scanned.push_back(id);
    }
    std::sort(found.begin(), found.end());
    if (found != scanned) return mismatch(statement + " finds other objects than a scan");
    return bv::success();
}

// Random histories through the engine: objects made, changed, linked and removed; a subclass
// made later whose instances an index of its superclass covers; a class, an attribute and an
// index made later; versions named now and then; checkpoints by policy, forced, and made by a
// large commit. After every checkpoint each version reads exactly the state it named, and a query
// that the index answers finds what a scan finds, on this connection (a new version at once); now
// and then also on a fresh connection and in another process.
class VersionHistoryTest : public FileTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(VersionHistoryTest, EveryVersionReadsItsStateThroughARandomHistory) {
    std::mt19937 rng(GetParam());
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
    bv::Connection &c = connect();
    bv::ObjectId a = 0, x = 0, t = 0, next = 0, index = 0, b = 0, room = 0, size = 0, byT = 0;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    {
        bv::Database &db = write(c);
        ASSERT_TRUE(db.createClass("A", 0, a).ok());
        ASSERT_TRUE(db.addAttribute(a, "x", BV_INTEGER, integer(-1), false, x).ok());
        ASSERT_TRUE(db.addAttribute(a, "t", BV_STRING, bv::Value(), false, t).ok());
        ASSERT_TRUE(db.addRelationship(a, "next", a, bv::Cardinality::Many, next).ok());
        ASSERT_TRUE(db.createIndex("byX", {a}, {{x, 0, 0, 0}}, index).ok());
    }
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    std::vector<bv::ObjectId> live;  // instances of A and B
    Versions versions;
    uint64_t serial = 0;
    for (int n = 0; n < 100; ++n) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::Database &db = write(c);
        for (size_t k = 1 + pick(4); k-- > 0;) {
            const size_t what = live.empty() ? 0 : pick(11);
            const bv::ObjectId some = live.empty() ? 0 : live[pick(live.size())];
            if (what < 3) {
                bv::ObjectId id = 0;
                ASSERT_TRUE(db.createObject(b && pick(2) ? b : a, id).ok());
                ASSERT_TRUE(db.setValue(id, x, integer(static_cast<int64_t>(pick(50)))).ok());
                live.push_back(id);
            } else if (what < 5) {
                ASSERT_TRUE(db.setValue(some, x, integer(static_cast<int64_t>(pick(50)))).ok());
            } else if (what < 6) {
                ASSERT_TRUE(db.setValue(some, t, text(std::string(pick(3) ? 10 : 2000, char('a' + pick(26))))).ok());
            } else if (what < 7) {
                ASSERT_TRUE(db.removeObject(some).ok());
                live.erase(std::find(live.begin(), live.end(), some));
            } else if (what < 9) {
                db.addSuccessor(some, next, live[pick(live.size())], BV_APPEND, 0);  // may be one already
            } else if (what < 10) {
                const std::vector<bv::ObjectId> *succ = nullptr;
                ASSERT_TRUE(db.successors(some, next, succ).ok());
                if (!succ->empty()) {
                    ASSERT_TRUE(db.removeSuccessor(some, next, succ->front()).ok());
                }
            } else if (!b) {
                ASSERT_TRUE(db.createClass("B", a, b).ok());
            } else if (!room) {
                ASSERT_TRUE(db.createClass("Room", 0, room).ok());
                ASSERT_TRUE(db.addAttribute(room, "size", BV_INTEGER, bv::Value(), false, size).ok());
                ASSERT_TRUE(db.createIndex("byT", {a}, {{t, 0, 0, 0}}, byT).ok());
                bv::ObjectId r = 0;
                ASSERT_TRUE(db.createObject(room, r).ok());
                ASSERT_TRUE(db.setValue(r, size, integer(static_cast<int64_t>(n))).ok());
            }
        }
        if (pick(30) == 0) addCrowd(db, a, t);
        const std::string state = bv::encodeDatabase(db);
        bv::setCheckpointEveryCommit(pick(8) == 0);
        const char *name = nullptr;
        bv::Outcome committed = bv::commitTransaction(c, pick(4) == 0 ? "v" : nullptr, &name);
        bv::setCheckpointEveryCommit(false);
        ASSERT_TRUE(committed.ok()) << committed.message();
        if (name) versions.emplace_back(name, state);

        const uint64_t now = u64At(readFile(dataPath("db.bvdb")), 32);
        const bool checkpointed = now != serial;
        serial = now;
        bv::Outcome read = checkpointed ? checkVersions(c, versions) : bv::success();
        ASSERT_TRUE(read.ok()) << "commit " << n << ": " << read.message();
        for (const auto &v : versions) {
            if (!checkpointed && v.first != (name ? name : "")) continue;
            std::string got;
            ASSERT_TRUE(accessedState(c, v.first.c_str(), got).ok());
            EXPECT_EQ(got, v.second) << "commit " << n << ", " << v.first;
            ASSERT_TRUE(bv::startVersionAccess(c, v.first.c_str()).ok());
            bv::Outcome agrees = queryAgreesWithScan(c, a, x, 10, 30);
            ASSERT_TRUE(bv::endVersionAccess(c).ok());
            ASSERT_TRUE(agrees.ok()) << "commit " << n << ", " << v.first << ": " << agrees.message();
        }
        if (n % 20 == 19) {
            expectVersions(c, versions, "commit " + std::to_string(n));
            ASSERT_FALSE(HasFailure());
        }
    }
    EXPECT_GT(versions.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, VersionHistoryTest, ::testing::Values(1u, 2u, 3u, 4u, 5u));

// Starting access to a version decodes what the version differs in from the latest state (each
// changed object in its older form and, to place it in the index, in the table's), however old
// the version and however large the database.
TEST_F(FileTest, AVersionStartsFromWhatItDiffersIn) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId first = 0, index = 0;
    ASSERT_TRUE(write(c).createObjects(person_, 3000, first).ok());
    for (bv::ObjectId id = first; id < first + 3000; ++id) ASSERT_TRUE(write(c).setValue(id, age_, integer(id % 90)).ok());
    ASSERT_TRUE(write(c).createIndex("byAge", {person_}, {{age_, 0, 0, 0}}, index).ok());
    const std::string old = commitAs(c, Commit::ThenCheckpoint, "old", true).version;
    for (int k = 0; k < 30; ++k) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        ASSERT_TRUE(write(c).setValue(first + static_cast<bv::ObjectId>(k % 5), age_, integer(100 + k)).ok());
        commitAs(c, k % 10 == 9 ? Commit::ThenCheckpoint : Commit::ThroughLog, k % 3 ? nullptr : "v");
    }
    bv::freeAllConnections();
    bv::Connection &fresh = connect();
    ASSERT_TRUE(bv::startVersionAccess(fresh, old.c_str()).ok());
    const bv::TableFile *table = read(fresh).store.table();
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->decodedCount(), 10u) << "a version of 3000 objects that 5 changed since";
    EXPECT_TRUE(queryAgreesWithScan(fresh, person_, age_, 0, 200).ok());
}

// ---- files of format 1

class LegacyFileTest : public FileTest {
protected:
    // Person (name entry point, age, nicknames) and Club (title); Club.members (many) is the
    // inverse of Person.clubs (many); an index on age. Ann 30, Bob 45, Cy 17; the first club has
    // Bob and Ann, the second Ann. `stage` 1 stops after Ann, 2 after Bob and the first club.
    void build(bv::Database &db, int stage) {
        bv::ObjectId title = 0, clubs = 0, nicks = 0, index = 0;
        ASSERT_TRUE(db.createClass("Person", 0, person_).ok());
        ASSERT_TRUE(db.addAttribute(person_, "name", BV_STRING, bv::Value(), true, name_).ok());
        ASSERT_TRUE(db.addAttribute(person_, "age", BV_INTEGER, integer(-1), false, age_).ok());
        ASSERT_TRUE(db.addAttribute(person_, "nicknames", BV_STRING_LIST, bv::Value(), false, nicks).ok());
        ASSERT_TRUE(db.createClass("Club", 0, club_).ok());
        ASSERT_TRUE(db.addAttribute(club_, "title", BV_STRING, bv::Value(), false, title).ok());
        ASSERT_TRUE(db.addRelationship(club_, "members", person_, bv::Cardinality::Many, members_).ok());
        ASSERT_TRUE(db.addRelationship(person_, "clubs", club_, bv::Cardinality::Many, clubs).ok());
        ASSERT_TRUE(db.setInverse(members_, clubs).ok());
        ASSERT_TRUE(db.createIndex("byAge", {person_}, {{age_, 0, 0, 0}}, index).ok());
        ASSERT_TRUE(db.createObjects(person_, 3, ann_).ok());
        bob_ = ann_ + 1;
        cy_ = ann_ + 2;
        ASSERT_TRUE(db.createObjects(club_, 2, chess_).ok());
        go_ = chess_ + 1;
        bv::Value names;
        ASSERT_TRUE(bv::Value::texts(BV_STRING_LIST, {"Annie", "A"}, names).ok());
        ASSERT_TRUE(db.setValue(ann_, name_, text("Ann")).ok());
        ASSERT_TRUE(db.setValue(ann_, age_, integer(30)).ok());
        ASSERT_TRUE(db.setValue(ann_, nicks, names).ok());
        if (stage == 1) return;
        ASSERT_TRUE(db.setValue(bob_, name_, text("Bob")).ok());
        ASSERT_TRUE(db.setValue(bob_, age_, integer(45)).ok());
        ASSERT_TRUE(db.setValue(chess_, title, text("chess")).ok());
        ASSERT_TRUE(db.addSuccessor(chess_, members_, bob_, BV_APPEND, 0).ok());
        ASSERT_TRUE(db.addSuccessor(chess_, members_, ann_, BV_APPEND, 0).ok());
        if (stage == 2) return;
        ASSERT_TRUE(db.setValue(cy_, name_, text("Cy")).ok());
        ASSERT_TRUE(db.setValue(cy_, age_, integer(17)).ok());
        ASSERT_TRUE(db.setValue(go_, title, text("go")).ok());
        ASSERT_TRUE(db.addSuccessor(go_, members_, ann_, BV_APPEND, 0).ok());
    }

    // The whole state (stage 3) with Bob aged bobAge, as c reads it now: values, links both
    // ways, the schema, and the index through SQL.
    void expectContents(bv::Connection &c, int64_t bobAge, const std::string &when) {
        ASSERT_TRUE(bv::startVersionAccess(c, nullptr).ok()) << when;
        const bv::Database &db = read(c);
        const bv::Value *v = nullptr;
        ASSERT_TRUE(db.getValue(bob_, age_, v, nullptr).ok()) << when;
        EXPECT_EQ(v->asInteger(), bobAge) << when;
        ASSERT_TRUE(db.getValue(ann_, name_, v, nullptr).ok());
        EXPECT_EQ(v->asText(), "Ann") << when;
        const bv::AttributeDef *nicks = db.schema.findClassAttribute(person_, "nicknames");
        ASSERT_NE(nicks, nullptr) << when;
        ASSERT_TRUE(db.getValue(ann_, nicks->id, v, nullptr).ok());
        EXPECT_EQ(v->asTexts(), (std::vector<std::string>{"Annie", "A"})) << when;
        bool isDefault = false;
        ASSERT_TRUE(db.getValue(cy_, nicks->id, v, &isDefault).ok());
        EXPECT_TRUE(isDefault) << when;
        const std::vector<bv::ObjectId> *succ = nullptr;
        ASSERT_TRUE(db.successors(chess_, members_, succ).ok());
        EXPECT_EQ(*succ, (std::vector<bv::ObjectId>{bob_, ann_})) << when;
        std::vector<bv::ObjectId> preds;
        ASSERT_TRUE(db.predecessors(ann_, members_, preds).ok());
        EXPECT_EQ(preds, (std::vector<bv::ObjectId>{chess_, go_})) << when;
        const bv::RelationshipDef *clubs = db.schema.findClassRelationship(person_, "clubs");
        ASSERT_NE(clubs, nullptr) << when;
        EXPECT_EQ(clubs->inverse, members_) << when;
        ASSERT_TRUE(db.successors(ann_, clubs->id, succ).ok());
        EXPECT_EQ(*succ, (std::vector<bv::ObjectId>{chess_, go_})) << when;
        ASSERT_NE(db.schema.findClass("Club"), nullptr) << when;
        const bv::IndexDef *index = db.schema.findIndex("byAge");
        ASSERT_NE(index, nullptr) << when;
        EXPECT_EQ(db.indexEntryCount(*index), 3u) << when;
        EXPECT_EQ(db.nextId, go_ + 1) << when;
        struct Query {
            std::string where;
            std::vector<std::string> names;
        };
        const bool young = bobAge < 40;
        const Query queries[] = {
            {"age < 40", young ? std::vector<std::string>{"Ann", "Bob", "Cy"} : std::vector<std::string>{"Ann", "Cy"}},
            {"age >= 30 AND age <= 45", {"Ann", "Bob"}},
            {"age = 17", {"Cy"}},
            {"age > 40", young ? std::vector<std::string>{} : std::vector<std::string>{"Bob"}},
        };
        for (const Query &q : queries) {
            bv::sql::ExecResult result;
            bv::sql::SqlError error;
            const std::string statement = "SELECT name FROM Person WHERE " + q.where;
            ASSERT_TRUE(bv::sql::execute(c, statement, true, result, error)) << statement << ": " << error.message;
            std::vector<std::string> names;
            for (const auto &row : result.rows) names.push_back(row[0].asText());
            EXPECT_EQ(names, q.names) << when << ": " << statement;
        }
        ASSERT_TRUE(bv::endVersionAccess(c).ok());
    }

    bv::ObjectId club_ = 0, members_ = 0, ann_ = 0, bob_ = 0, cy_ = 0, chess_ = 0, go_ = 0;
};

TEST_F(LegacyFileTest, AFileOfFormat1ReadsTheSameAndIsConvertedAtItsNextCommit) {
    Versions versions;
    for (int stage : {1, 2}) {
        bv::Database db;
        build(db, stage);
        versions.emplace_back("old_" + std::to_string(2 * stage), bv::encodeDatabase(db));
    }
    bv::Database db;
    build(db, 3);
    const std::string legacy = legacyFile(legacyPayload(bv::encodeDatabase(db), versions), 5);
    plant("db.bvdb", legacy);

    bv::Connection &c = connect();
    expectContents(c, 45, "format 1");
    std::string state;
    ASSERT_TRUE(accessedState(c, nullptr, state).ok());
    EXPECT_EQ(state, bv::encodeDatabase(db));
    expectVersions(c, versions, "format 1");
    EXPECT_EQ(readFile(dataPath("db.bvdb")), legacy) << "reading writes nothing";
    bv::Connection &opened = connect();  // a reader of the old file, until its next start
    ASSERT_TRUE(bv::startVersionAccess(opened, "old_2").ok());
    ASSERT_TRUE(bv::endVersionAccess(opened).ok());

    // The first commit converts the file, and makes a version of its own.
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(bob_, age_, integer(35)).ok());
    ASSERT_TRUE(db.setValue(bob_, age_, integer(35)).ok());
    Committed converted = commitAs(c, Commit::ByCheckpoint, "conv");
    EXPECT_EQ(converted.version, "conv_6") << "the commit count goes on from the file's generation";
    EXPECT_EQ(converted.state, bv::encodeDatabase(db));
    versions.emplace_back(converted.version, converted.state);
    const std::string now = readFile(dataPath("db.bvdb"));
    ASSERT_GE(now.size(), 12u);
    EXPECT_EQ(now[8], 3) << "the file has the table format";
    EXPECT_EQ(u64At(now, 24), 6u) << "its commit count";
    EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << "its versions are in it";

    expectContents(c, 35, "converted");
    expectContents(opened, 35, "converted, a connection made before");
    EXPECT_TRUE(checkVersions(opened, versions).ok());
    bv::Connection &fresh = connect();
    expectContents(fresh, 35, "converted, a fresh connection");
    ASSERT_TRUE(accessedState(fresh, nullptr, state).ok());
    EXPECT_EQ(state, bv::encodeDatabase(db));
    expectVersions(c, versions, "converted");

    // Later commits, through the log and by checkpoints, keep the old versions readable.
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(bob_, age_, integer(36)).ok());
    Committed logged = commitAs(c, Commit::ThroughLog, "log");
    versions.emplace_back(logged.version, logged.state);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).setValue(bob_, age_, integer(35)).ok());
    commitAs(c, Commit::ThenCheckpoint);
    expectContents(c, 35, "after two more commits");
    expectVersions(c, versions, "after two more commits");
}

TEST_F(LegacyFileTest, ADamagedFileOfFormat1IsRefusedAndLeftAlone) {
    bv::Database db;
    build(db, 3);
    const std::string state = bv::encodeDatabase(db);
    const Versions versions = {{"old_2", state}};
    const std::string good = legacyFile(legacyPayload(state, versions), 5);
    auto flipped = [&](size_t at) {
        std::string b = good;
        b[at] ^= 0x01;
        return b;
    };
    std::string longer = legacyPayload(state, versions);
    longer[8 + state.size()] = 9;  // nine versions where one is stored
    struct Case {
        const char *what;
        std::string bytes;
    };
    const Case cases[] = {
        {"a payload byte flipped", flipped(48 + 8 + 20)},
        {"the generation changed", flipped(24)},
        {"the checksum changed", flipped(40)},
        {"cut short", good.substr(0, good.size() - 1)},
        {"a byte added", good + "x"},
        {"only the header", good.substr(0, 48)},
        {"a database that does not decode (checksum right)", legacyFile(legacyPayload(state + "x", {}), 5)},
        {"a version count past the end (checksum right)", legacyFile(longer, 5)},
    };
    for (const Case &k : cases) {
        plant("db.bvdb", k.bytes);
        int32_t h = 0;
        ASSERT_TRUE(bv::allocateConnection(h).ok());
        EXPECT_EQ(bv::connectDatabase(h, "localhost", "db", nullptr, nullptr).status(), bv::Status::DBNOTINIT) << k.what;
        EXPECT_EQ(readFile(dataPath("db.bvdb")), k.bytes) << k.what << ": the file must not be written";
        EXPECT_EQ(dataFiles(), std::set<std::string>{"db.bvdb"}) << k.what;
        EXPECT_TRUE(bv::freeConnection(h).ok());
    }
    plant("db.bvdb", good);
    bv::Connection &c = connect();
    expectContents(c, 45, "the undamaged file");
}

// ---- files of format 2

// A data folder that the library wrote before tables had a version section (format 2, with its
// archives: data/format2/README.md), copied into this test's data folder.
class Format2FileTest : public FileTest {
protected:
    // Plants the folder; gives its versions and sets latest_ to its latest state, each as the
    // library that wrote it read them.
    Versions plantFolder(const std::string &name) {
        const std::string from = std::string(BRENVIK_TEST_DATA) + "/format2/" + name;
        for (const auto &entry : std::filesystem::directory_iterator(from))
            if (entry.is_regular_file()) plant(entry.path().filename().string(), readFile(entry.path().string()));
        Versions versions;
        std::istringstream list(readFile(from + "/expected/versions"));
        for (std::string version; std::getline(list, version);)
            versions.emplace_back(version, readFile(from + "/expected/" + version));
        latest_ = readFile(from + "/expected/latest");
        return versions;
    }

    // Every file in the data folder with its bytes.
    std::map<std::string, std::string> folderBytes() const {
        std::map<std::string, std::string> files;
        for (const std::string &name : dataFiles()) files[name] = readFile(dataPath(name));
        return files;
    }

    std::string latest_;
};

TEST_F(Format2FileTest, AFolderOfFormat2ReadsAsTheLibraryThatWroteIt) {
    for (const char *name : {"archives", "from_format1"}) {
        const Versions versions = plantFolder(name);
        ASSERT_FALSE(versions.empty()) << name;
        const std::map<std::string, std::string> before = folderBytes();
        bv::Connection &c = connect();
        std::string state;
        ASSERT_TRUE(accessedState(c, nullptr, state).ok()) << name;
        EXPECT_EQ(state, latest_) << name;
        expectVersions(c, versions, name);
        std::map<std::string, std::string> after = folderBytes();
        after.erase("db.lock");
        EXPECT_EQ(after, before) << name << ": reading writes nothing";
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
    }
}

// A commit on c that makes a new object of class `cls` (by name), with a checkpoint after it,
// naming a version with the prefix: the version and its state.
Committed commitNewObject(bv::Connection &c, const char *cls, const char *prefix) {
    Committed out;
    bv::Database *db = nullptr;
    bv::ObjectId k = 0, id = 0;
    if (!bv::startTransaction(c, 0).ok() || !c.writeView(db).ok() || !db->schema.classByName(cls, k).ok() ||
        !db->createObject(k, id).ok())
        return out;
    out.state = bv::encodeDatabase(*db);
    bv::setCheckpointEveryCommit(true);
    const char *name = nullptr;
    if (bv::commitTransaction(c, prefix, &name).ok() && name) out.version = name;
    bv::setCheckpointEveryCommit(false);
    return out;
}

// The first checkpoint converts the file: every version of the archives, of the file's own table
// and of its log moves into the new file, which a connection made before, a fresh one and another
// process read as the library that wrote the old file did; the archives are gone, and later
// checkpoints keep it so.
TEST_F(Format2FileTest, AFolderOfFormat2IsConvertedWithoutLossAtItsNextCheckpoint) {
    for (const char *name : {"archives", "from_format1"}) {
        Versions versions = plantFolder(name);
        bv::Connection &before = connect();
        ASSERT_TRUE(checkVersions(before, versions).ok()) << name;
        bv::Connection &c = connect();
        for (const char *prefix : {"conv", "more"}) {
            Committed done = commitNewObject(c, "Person", prefix);
            ASSERT_FALSE(done.version.empty()) << name;
            versions.emplace_back(done.version, done.state);
            const std::string file = readFile(dataPath("db.bvdb"));
            EXPECT_EQ(file[8], 3) << name << ": the file has the table format";
            EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << name << ": the archives are gone";
            std::string state;
            ASSERT_TRUE(accessedState(before, nullptr, state).ok()) << name;
            EXPECT_EQ(state, done.state) << name;
            bv::Outcome old = checkVersions(before, versions);
            EXPECT_TRUE(old.ok()) << name << ", a connection made before: " << old.message();
            expectVersions(c, versions, std::string(name) + ", " + prefix);
        }
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
    }
}

// An archive that is missing or damaged keeps its version where it is, read (or refused) as
// before; the other versions are converted and their archives removed, the damaged one kept.
TEST_F(Format2FileTest, AVersionWhoseArchiveIsMissingOrDamagedStaysWhereItIs) {
    struct Case {
        const char *what;
        std::function<void()> harm;
        std::set<std::string> left;
        bv::Status status;
    };
    const Case cases[] = {
        {"a missing archive", [&] { std::filesystem::remove(dataPath("db.v2.bvdb")); }, {"db.bvdb", "db.lock"},
         bv::Status::NOSUCHDB},
        {"a damaged archive",
         [&] {
             std::string bytes = readFile(dataPath("db.v2.bvdb"));
             bytes[64 + 20] ^= 0x40;  // in the first block of objects
             writeFile(dataPath("db.v2.bvdb"), bytes);
         },
         {"db.bvdb", "db.lock", "db.v2.bvdb"}, bv::Status::DBNOTINIT},
    };
    for (const Case &k : cases) {
        Versions versions = plantFolder("archives");
        k.harm();
        // v_3, v_4 and v_6 lived in file 2.
        Versions readable;
        for (const auto &v : versions)
            if (v.first != "v_3" && v.first != "v_4" && v.first != "v_6") readable.push_back(v);
        bv::Connection &c = connect();
        for (int round = 0; round < 2; ++round) {
            for (const char *lost : {"v_3", "v_4", "v_6"}) {
                std::string state;
                bv::Outcome o = accessedState(c, lost, state);
                EXPECT_EQ(o.status(), k.status) << k.what << ", " << lost << ": " << o.message();
            }
            bv::Outcome read = eachVersionReads(c, readable);
            EXPECT_TRUE(read.ok()) << k.what << ": " << read.message();
            Committed done = commitNewObject(c, "Person", "after");
            ASSERT_FALSE(done.version.empty()) << k.what;
            readable.emplace_back(done.version, done.state);
            EXPECT_EQ(dataFiles(), k.left) << k.what;
        }
        std::vector<std::string> listed;
        ASSERT_TRUE(bv::listVersions(c, listed).ok());
        EXPECT_EQ(listed.size(), versions.size() + 2) << k.what << ": every version is still listed";
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
    }
}

// An archive that holds one version that converts and one that fails (not in it) is kept for the
// one that stays where it is.
TEST_F(Format2FileTest, AnArchiveAVersionStillReadsFromIsKept) {
    Versions versions = plantFolder("from_format1");
    const auto old2 = std::find_if(versions.begin(), versions.end(), [](const auto &v) { return v.first == "old_2"; });
    ASSERT_NE(old2, versions.end());
    plant("db.v0.bvdb", legacyFile(legacyPayload(latest_, {*old2}), 5));  // old_4 is not in it
    bv::Connection &c = connect();
    std::string state;
    EXPECT_STATUS(accessedState(c, "old_4", state), NOSUCHVERSION);
    ASSERT_FALSE(commitNewObject(c, "Person", "conv").version.empty());
    EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock", "db.v0.bvdb"}));
    EXPECT_STATUS(accessedState(c, "old_4", state), NOSUCHVERSION);
    ASSERT_TRUE(accessedState(c, "old_2", state).ok());
    EXPECT_EQ(state, old2->second);
    std::filesystem::remove(dataPath("db.v0.bvdb"));
    ASSERT_TRUE(accessedState(c, "old_2", state).ok()) << "old_2 reads from the database file";
    EXPECT_EQ(state, old2->second);
}

// The storage seam that, at the first file status it is asked for, has another process convert
// the file (a commit with a checkpoint) and waits for it.
bool gConvertAtNextStat = false;
int convertInAnotherProcess(bv::StorageCall call) {
    if (call != bv::StorageCall::Stat || !gConvertAtNextStat) return 0;
    gConvertAtNextStat = false;
    const pid_t child = fork();
    if (child == 0) {
        bv::setStorageFault(nullptr);
        alarm(20);
        bv::Connection *own = nullptr;
        _exit(ownConnection(own).ok() && !commitNewObject(*own, "Person", "conv").version.empty() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return EIO;
    return 0;
}

// Version access that starts while another process converts the file (right after this view
// has looked at the file, before it opens the version's archive, which the conversion removes)
// reads the version from the converted file.
TEST_F(Format2FileTest, AVersionReadsWhileAnotherProcessConvertsTheFile) {
    const Versions versions = plantFolder("archives");
    bv::Connection &c = connect();
    ASSERT_TRUE(checkVersions(c, versions).ok());
    const auto archived = std::find_if(versions.begin(), versions.end(), [](const auto &v) { return v.first == "v_3"; });
    ASSERT_NE(archived, versions.end());
    gConvertAtNextStat = true;
    bv::setStorageFault(convertInAnotherProcess);
    std::string state;
    const bv::Outcome read = accessedState(c, "v_3", state);
    bv::setStorageFault(nullptr);
    EXPECT_FALSE(gConvertAtNextStat) << "the other process converted the file meanwhile";
    EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << "the archives are gone";
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(state, archived->second);
}

// A checkpoint that converts a file, ended after any of its steps (and also one whose removal of
// the archives went part of the way), leaves every version readable, in the archives or in the
// new file; a later checkpoint removes what is left. So is the link that a checkpoint of the
// older format left when it ended between linking its archive and its rename (the current file
// under an archive's name). A conversion whose rename or folder flush fails keeps the archives,
// since the new file may not stay.
TEST_F(Format2FileTest, AConversionEndedAtAnyStepLosesNoVersion) {
    struct Case {
        int step;
        bool linkLeft;           // the current file is also linked as its own archive
        const char *removeFirst;  // an archive removed by hand after the crash
    };
    std::vector<Case> cases;
    for (int step = 1; step <= 7; ++step) cases.push_back({step, false, nullptr});
    cases.push_back({6, false, "db.v2.bvdb"});
    cases.push_back({4, true, nullptr});
    cases.push_back({7, true, nullptr});
    for (const Case &k : cases) {
        const std::string what = "step " + std::to_string(k.step) + (k.linkLeft ? ", a link left" : "");
        Versions versions = plantFolder("archives");
        if (k.linkLeft) {
            ASSERT_EQ(link(dataPath("db.bvdb").c_str(), dataPath("db.v5.bvdb").c_str()), 0);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(20);
            gAtStep = [&](int step) {
                if (step == k.step) _exit(42);
            };
            bv::setCommitStepHook(noteStep);
            bv::Connection *c = nullptr;
            if (!ownConnection(c).ok()) _exit(1);
            commitNewObject(*c, "Person", "conv");
            _exit(2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << what;
        ASSERT_EQ(WEXITSTATUS(status), 42) << what;
        if (k.removeFirst) std::filesystem::remove(dataPath(k.removeFirst));

        bv::Connection &c = connect();
        std::vector<std::string> listed;
        ASSERT_TRUE(bv::listVersions(c, listed).ok());
        ASSERT_GE(listed.size(), versions.size()) << what;
        bv::Outcome read = eachVersionReads(c, versions);
        EXPECT_TRUE(read.ok()) << what << ": " << read.message();
        Committed done = commitNewObject(c, "Person", "after");
        ASSERT_FALSE(done.version.empty()) << what;
        versions.emplace_back(done.version, done.state);
        EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << what;
        read = eachVersionReads(c, versions);
        EXPECT_TRUE(read.ok()) << what << ", later: " << read.message();
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
    }
    for (bv::StorageCall call : {bv::StorageCall::Rename, bv::StorageCall::FolderFlush}) {
        const std::string what = call == bv::StorageCall::Rename ? "a failed rename" : "a failed folder flush";
        Versions versions = plantFolder("archives");
        const std::set<std::string> planted = dataFiles();
        bv::Connection &c = connect();
        planFaults({{call, 1, EIO}});
        commitNewObject(c, "Person", "conv");
        bv::setStorageFault(nullptr);
        std::set<std::string> files = dataFiles();
        files.erase("db.lock");
        EXPECT_EQ(files, planted) << what << ": the archives stay";
        bv::Connection &fresh = connect();
        bv::Outcome read = eachVersionReads(fresh, versions);
        EXPECT_TRUE(read.ok()) << what << ": " << read.message();
        ASSERT_FALSE(commitNewObject(c, "Person", "after").version.empty()) << what;
        EXPECT_EQ(dataFiles(), (std::set<std::string>{"db.bvdb", "db.lock"})) << what;
        read = eachVersionReads(fresh, versions);
        EXPECT_TRUE(read.ok()) << what << ", later: " << read.message();
        bv::freeAllConnections();
        std::filesystem::remove_all(folder_ + "/data");
    }
}

// ---- commits

// A commit that changed nothing (also after a query) writes and flushes nothing; one that names a
// version still writes the record that names it.
TEST_F(FileTest, ACommitThatChangedNothingWritesNothing) {
    bv::Connection &c = connect();
    makePersonClass(c);
    const std::string path = dataPath("db.bvdb"), before = readFile(path);
    struct Case {
        const char *what;
        std::function<void()> work;
    } cases[] = {
        {"nothing", [] {}},
        {"a query", [&] { selected(c, "SELECT OID FROM Person WHERE age > 3"); }},
        {"a change taken back by the transaction itself",
         [&] {
             bv::ObjectId id = 0;
             ASSERT_TRUE(write(c).createObject(person_, id).ok());
             ASSERT_TRUE(write(c).removeObject(id).ok());
         }},
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok()) << k.what;
        k.work();
        planFaults({});
        gSteps.clear();
        bv::setCommitStepHook(noteStep);
        ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok()) << k.what;
        bv::setCommitStepHook(nullptr);
        const bool nothing = std::string(k.what) != "a change taken back by the transaction itself";
        EXPECT_EQ(gSteps.empty(), nothing) << k.what;
        EXPECT_EQ(callsMade(bv::StorageCall::Flush) == 0, nothing) << k.what;
        if (nothing) {
            EXPECT_EQ(readFile(path), before) << k.what;
        }
    }
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    const Committed named = commitAs(c, Commit::ThroughLog, "v");
    EXPECT_EQ(named.version, "v_3");
    const Versions versions = {{named.version, named.state}};
    expectVersions(c, versions, "an empty commit with a version name");
}

// A commit whose write or flush fails is taken back and is read as committed by no one: not by the
// same connection's next transaction, nor another process, nor after later commits. Its record is
// made invalid in place and the file cut back, then flushed. Where neither took, the connection
// keeps the file locked, so that readers wait and give up instead of reading the record, and makes
// no more commits; where the undo's own flush failed (a power loss may bring the record back), it
// makes no more commits. A new connection goes on.
TEST_F(FileTest, ACommitWhoseFlushFailedIsReadAsCommittedByNoOne) {
    enum class After { GoesOn, NoMoreCommits, Locked };
    using bv::StorageCall;
    struct Case {
        const char *what;
        std::vector<PlannedFault> faults;  // write 1 and flush 1 are the record's, the others the undo's
        After after;
    };
    const Case cases[] = {
        {"the flush", {{StorageCall::Flush, 1, EIO}}, After::GoesOn},
        {"the flush and the cut", {{StorageCall::Flush, 1, EIO}, {StorageCall::Truncate, 1, EIO}}, After::GoesOn},
        {"the flush and the overwrite", {{StorageCall::Flush, 1, EIO}, {StorageCall::Write, 2, EIO}}, After::GoesOn},
        {"the write", {{StorageCall::Write, 1, ENOSPC}}, After::GoesOn},
        {"the flush, the overwrite and the cut",
         {{StorageCall::Flush, 1, EIO}, {StorageCall::Write, 2, EIO}, {StorageCall::Truncate, 1, EIO}},
         After::Locked},
        {"the flush and the undo's flush", {{StorageCall::Flush, 1, EIO}, {StorageCall::Flush, 2, EIO}},
         After::NoMoreCommits},
    };
    int number = 0;
    for (const Case &k : cases) {
        const std::string name = "db" + std::to_string(++number);
        bv::ObjectId id = 0;
        bv::Connection &w = addingAPerson(name, Commit::ThroughLog, id);
        // Whether another process reads `count` people.
        auto peopleElsewhere = [&](size_t count) {
            return inChild([&] {
                bv::setFlushWaitMilliseconds(50);
                std::vector<bv::ObjectId> ids;
                BV_TRY(latestInstances(name, person_, ids));
                return ids.size() == count ? bv::success() : bv::failure(bv::Status::ERROR, std::to_string(ids.size()) + " people");
            });
        };
        planFaults(k.faults);
        EXPECT_STATUS(bv::commitTransaction(w, nullptr, nullptr), SYSTEMERROR);
        bv::setStorageFault(nullptr);
        EXPECT_EQ(faultsFired(), static_cast<int>(k.faults.size())) << k.what;
        EXPECT_EQ(w.access.kind, bv::AccessKind::Transaction) << k.what << ": the transaction stays open";
        ASSERT_TRUE(bv::abortTransaction(w).ok());

        bv::Outcome started = bv::startTransaction(w, 0);
        bv::Outcome elsewhere = peopleElsewhere(0);
        if (k.after == After::Locked) {
            EXPECT_STATUS(started, SYSTEMERROR);
            EXPECT_STATUS(elsewhere, WRITEWAITTIME);
        } else {
            ASSERT_TRUE(started.ok()) << k.what << ": " << started.message();
            std::vector<bv::ObjectId> ids;
            ASSERT_TRUE(read(w).instances(person_, false, ids).ok());
            EXPECT_TRUE(ids.empty()) << k.what << ": the same connection reads the failed commit";
            EXPECT_TRUE(elsewhere.ok()) << k.what << ", another process: " << elsewhere.message();
            ASSERT_TRUE(write(w).createObject(person_, id).ok());
            bv::Outcome next = bv::commitTransaction(w, nullptr, nullptr);
            if (k.after == After::GoesOn) {
                EXPECT_TRUE(next.ok()) << k.what << ": " << next.message();
            } else {
                EXPECT_STATUS(next, SYSTEMERROR);
                EXPECT_NE(next.message().find("no more commits"), std::string::npos) << k.what << ": " << next.message();
                ASSERT_TRUE(bv::abortTransaction(w).ok());
            }
        }
        // A new connection goes on, once the one that could not take its record back is gone.
        EXPECT_TRUE(bv::freeConnection(w.handle).ok());
        bv::Connection &again = connect(name);
        ASSERT_TRUE(bv::startTransaction(again, 0).ok()) << k.what;
        ASSERT_TRUE(write(again).createObject(person_, id).ok());
        ASSERT_TRUE(bv::commitTransaction(again, nullptr, nullptr).ok()) << k.what;
        EXPECT_TRUE(peopleElsewhere(k.after == After::GoesOn ? 2 : 1).ok()) << k.what << ": with the one just made";
        bv::freeAllConnections();
    }
}

// An allocation that fails at any point of a commit: before the commit point the commit fails
// (BRENVIK_MEMORYFAULT), the transaction stays open and no one reads it; after it (in the
// checkpoint that follows, or in reading the new file back) the commit is reported done and the
// transaction ends, and what failed fails only the checkpoint. No temporary file is left either way.
TEST_F(FileTest, ACommitIsReportedAsWhatTheFileHoldsWhenAnAllocationFails) {
    int number = 0;
    for (Commit kind : {Commit::ThenCheckpoint, Commit::ByCheckpoint}) {
        for (int nth = 1;; ++nth) {
            const std::string name = "db" + std::to_string(++number);
            const std::string what = std::string(kind == Commit::ByCheckpoint ? "by a checkpoint" : "then a checkpoint") +
                                     ", allocation " + std::to_string(nth);
            bv::ObjectId id = 0;
            bv::Connection &c = addingAPerson(name, kind, id);
            bv::setCheckpointEveryCommit(kind == Commit::ThenCheckpoint);
            planFaults({{bv::StorageCall::Allocate, nth, ENOMEM}});
            const BvStatus status = BvCommitTransaction(nullptr, nullptr);
            bv::setStorageFault(nullptr);
            bv::setCheckpointEveryCommit(false);
            if (faultsFired() == 0) {
                EXPECT_EQ(status, BRENVIK_SUCCESS) << what;
                break;
            }
            const bool done = status == BRENVIK_SUCCESS;
            EXPECT_TRUE(done || status == BRENVIK_MEMORYFAULT) << what << ": " << BvError();
            EXPECT_EQ(c.access.kind == bv::AccessKind::None, done) << what << ": the transaction ends exactly when it is done";
            const bv::Outcome seen = inChild([&] {
                std::vector<bv::ObjectId> ids;
                BV_TRY(latestInstances(name, person_, ids));
                const bool found = std::find(ids.begin(), ids.end(), id) != ids.end();
                return found == done ? bv::success() : bv::failure(bv::Status::ERROR, found ? "read" : "not read");
            });
            EXPECT_TRUE(seen.ok()) << what << ": another process: the commit is " << seen.message();
            for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data"))
                EXPECT_EQ(entry.path().filename().string().find(".bvdb.tmp"), std::string::npos)
                    << what << ": " << entry.path();
            bv::freeAllConnections();
            ASSERT_LT(nth, 20) << what;
        }
    }
}

// A failed flush of the data folder after a new file took a database's name is reported, never
// taken for success. A commit by checkpoint is then made (others read it, the transaction ends),
// and BRENVIK_SYSTEMERROR says that a power loss may undo it; a commit through the log was durable
// before its checkpoint and stands. Either way the connection's next commit writes the whole file
// and its name again (by a checkpoint). A create whose folder flush fails leaves no database.
TEST_F(FileTest, AFailedFolderFlushIsReported) {
    int number = 0;
    for (Commit kind : {Commit::ByCheckpoint, Commit::ThenCheckpoint}) {
        const std::string name = "db" + std::to_string(++number);
        const char *what = kind == Commit::ByCheckpoint ? "by a checkpoint" : "through the log, then a checkpoint";
        bv::ObjectId id = 0;
        bv::Connection &c = addingAPerson(name, kind, id);
        bv::setCheckpointEveryCommit(kind == Commit::ThenCheckpoint);
        planFaults({{bv::StorageCall::FolderFlush, 1, EIO}});
        const bv::Outcome committed = bv::commitTransaction(c, nullptr, nullptr);
        bv::setStorageFault(nullptr);
        bv::setCheckpointEveryCommit(false);
        EXPECT_EQ(faultsFired(), 1) << what;
        if (kind == Commit::ByCheckpoint) {
            EXPECT_STATUS(committed, SYSTEMERROR);
            EXPECT_NE(committed.message().find("a power loss may undo it"), std::string::npos) << committed.message();
        } else {
            EXPECT_TRUE(committed.ok()) << what << ": " << committed.message();
        }
        EXPECT_EQ(c.access.kind, bv::AccessKind::None) << what << ": the commit is made";
        const bv::Outcome seen = inChild([&] {
            std::vector<bv::ObjectId> ids;
            BV_TRY(latestInstances(name, person_, ids));
            return std::find(ids.begin(), ids.end(), id) != ids.end() ? bv::success()
                                                                      : bv::failure(bv::Status::ERROR, "not read");
        });
        EXPECT_TRUE(seen.ok()) << what << ": " << seen.message();
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        ASSERT_TRUE(write(c).createObject(person_, id).ok());
        commitAs(c, Commit::ByCheckpoint);
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        ASSERT_TRUE(write(c).createObject(person_, id).ok());
        commitAs(c, Commit::ThroughLog);
    }
    planFaults({{bv::StorageCall::FolderFlush, 1, EIO}});
    const bv::Outcome made = bv::createDatabaseFile("fresh");
    bv::setStorageFault(nullptr);
    EXPECT_STATUS(made, SYSTEMERROR);
    EXPECT_NE(made.message().find("is not created"), std::string::npos) << made.message();
    for (const auto &entry : std::filesystem::directory_iterator(folder_ + "/data"))
        EXPECT_NE(entry.path().filename().string().rfind("fresh", 0), 0u) << entry.path();
    EXPECT_TRUE(bv::createDatabaseFile("fresh").ok());
}

// ---- other processes and other connections

// The lock file replaced by another program between its open and its flock (the seam does it,
// right before acquire's flock, and holds the new file locked): the lock is taken on the file at
// the lock's name, so the holder of the new file is waited for, not joined.
std::string gLockPath;
int gLockHolder = -1;
int replaceLockFileBeforeFlock(bv::StorageCall call) {
    if (call != bv::StorageCall::Lock || gLockHolder >= 0) return 0;
    unlink(gLockPath.c_str());
    gLockHolder = open(gLockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (gLockHolder >= 0) flock(gLockHolder, LOCK_EX);
    return 0;
}

TEST_F(FileTest, TheWriteLockIsTakenOnTheFileAtTheLockName) {
    bv::Connection &c = connect();
    makePersonClass(c);
    gLockPath = dataPath("db.lock");
    gLockHolder = -1;
    ASSERT_TRUE(bv::setConnectionOption(c.handle, bv::kOptionLockWaitTime, 50).ok());
    bv::setStorageFault(replaceLockFileBeforeFlock);
    EXPECT_STATUS(bv::startTransaction(c, 0), WRITEWAITTIME);
    bv::setStorageFault(nullptr);
    ASSERT_GE(gLockHolder, 0);
    close(gLockHolder);
    EXPECT_TRUE(bv::startTransaction(c, 0).ok()) << "the lock is free once its holder lets go";
}

// Another program removes the lock file while a transaction holds it, so that a writer in another
// process takes a new one and commits. The first writer's commit then meets a record or a file it
// did not expect and fails, through the log or by a checkpoint, and the other's commit stands.
TEST_F(FileTest, ACommitNeverCutsOffOrReplacesAnotherWritersCommit) {
    int number = 0;
    for (Commit first : {Commit::ThroughLog, Commit::ByCheckpoint}) {
        for (Commit other : {Commit::ThroughLog, Commit::ByCheckpoint}) {
            const std::string name = "db" + std::to_string(++number);
            const std::string what = "case " + name;
            bv::ObjectId ann = 0;
            bv::Connection &a = addingAPerson(name, first, ann);
            std::filesystem::remove(dataPath(name + ".lock"));
            bv::ObjectId bob = 0;
            bv::Outcome committed = inChild([&] {
                bv::Connection *b = nullptr;
                BV_TRY(ownConnection(b, name.c_str()));
                BV_TRY(bv::startTransaction(*b, 0));
                BV_TRY(write(*b).createObject(person_, bob));
                if (other == Commit::ByCheckpoint) addCrowd(write(*b), person_, name_);
                return bv::commitTransaction(*b, nullptr, nullptr);
            });
            ASSERT_TRUE(committed.ok()) << what << ": " << committed.message();
            EXPECT_STATUS(bv::commitTransaction(a, nullptr, nullptr), SYSTEMERROR);
            EXPECT_EQ(a.access.kind, bv::AccessKind::Transaction) << what << ": the transaction stays open";
            ASSERT_TRUE(bv::abortTransaction(a).ok());
            std::vector<bv::ObjectId> people;
            ASSERT_TRUE(latestInstances(name, person_, people).ok()) << what;
            ASSERT_FALSE(people.empty()) << what;
            EXPECT_EQ(people.front(), ann) << what << ": the other writer's object (both start from one state)";
            EXPECT_EQ(people.size(), other == Commit::ByCheckpoint ? 1 + kCrowd : 1) << what;
            bv::freeAllConnections();
        }
    }
}

// A child reads in a loop, by read-only transactions, latest-state access and named versions,
// while the parent commits through the log, by checkpoints and with checkpoints after commits.
// Each commit n sets a tally's count and twin to n and adds items: every state read must have
// count = twin and the number of items commit `count` left, never go back, and end at the last.
TEST_F(FileTest, ReadersInOtherProcessesSeeOnlyCommittedStates) {
    bv::Connection &c = connect();
    bv::ObjectId tallyClass = 0, count = 0, twin = 0, item = 0, label = 0, tally = 0;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    ASSERT_TRUE(write(c).createClass("Tally", 0, tallyClass).ok());
    ASSERT_TRUE(write(c).addAttribute(tallyClass, "count", BV_INTEGER, bv::Value(), false, count).ok());
    ASSERT_TRUE(write(c).addAttribute(tallyClass, "twin", BV_INTEGER, bv::Value(), false, twin).ok());
    ASSERT_TRUE(write(c).createClass("Item", 0, item).ok());
    ASSERT_TRUE(write(c).addAttribute(item, "label", BV_STRING, bv::Value(), false, label).ok());
    ASSERT_TRUE(write(c).createObject(tallyClass, tally).ok());
    commitAs(c, Commit::ThroughLog);  // commit 1: count 0

    constexpr int64_t kCommits = 60;
    auto added = [](int64_t n) -> uint32_t { return n == 30 ? kCrowd : 1; };
    auto kind = [](int64_t n) {
        return n == 30 ? Commit::ByCheckpoint : n % 7 == 0 ? Commit::ThenCheckpoint : Commit::ThroughLog;
    };
    auto itemsAfter = [&](int64_t n) {
        size_t total = 0;
        for (int64_t k = 1; k <= n; ++k) total += added(k);
        return total;
    };
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Should the parent stop early, its reader is ended with it.
    struct Reaper {
        pid_t &pid;
        ~Reaper() {
            if (pid <= 0) return;
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } reaper{child};
    if (child == 0) {
        close(ready[0]);
        alarm(20);
        auto reader = [&]() -> int {
            bv::Connection *r = nullptr;
            if (!ownConnection(r).ok() ||
                !bv::setConnectionOption(r->handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok())
                return 10;
            if (::write(ready[1], "r", 1) != 1) return 11;
            int64_t seen = -1;
            for (int round = 0; seen < kCommits; ++round) {
                const int form = round % 3;
                std::string version;
                if (form == 2) {
                    std::vector<std::string> names;
                    if (!bv::listVersions(*r, names).ok()) return 12;
                    if (names.empty()) continue;
                    version = names[static_cast<size_t>(round) % names.size()];
                }
                bv::Outcome started = form == 0 ? bv::startTransaction(*r, 0)
                                                : bv::startVersionAccess(*r, form == 1 ? nullptr : version.c_str());
                if (!started.ok()) return 13;
                const bv::Database *db = nullptr;
                const bv::Value *a = nullptr, *b = nullptr;
                std::vector<bv::ObjectId> items;
                if (!r->readView(db).ok() || !db->getValue(tally, count, a, nullptr).ok() ||
                    !db->getValue(tally, twin, b, nullptr).ok() || !db->instances(item, false, items).ok())
                    return 14;
                const int64_t n = a->asInteger();
                const bool consistent = n == b->asInteger() && items.size() == itemsAfter(n);
                if (!(form == 0 ? bv::commitTransaction(*r, nullptr, nullptr) : bv::endVersionAccess(*r)).ok())
                    return 15;
                if (!consistent) return 2;
                if (form == 2) {
                    if (n + 1 != std::stoll(version.substr(2))) return 3;  // t_<commit count>
                } else {
                    if (n < seen) return 4;
                    seen = n;
                }
            }
            return 0;
        };
        _exit(reader());
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1) << "the reader did not start";
    close(ready[0]);
    for (int64_t n = 1; n <= kCommits; ++n) {
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::ObjectId first = 0;
        if (kind(n) == Commit::ByCheckpoint) {
            addCrowd(write(c), item, label);
        } else {
            ASSERT_TRUE(write(c).createObjects(item, added(n), first).ok());
        }
        ASSERT_TRUE(write(c).setValue(tally, count, integer(n)).ok());
        ASSERT_TRUE(write(c).setValue(tally, twin, integer(n)).ok());
        commitAs(c, kind(n), n % 5 == 0 ? "t" : nullptr);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    child = 0;
    ASSERT_TRUE(WIFEXITED(status)) << "the reader was ended (by its alarm?)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: an inconsistent state, 3: a version read another state, "
                                         "4: a state older than one seen before, 1x: a read failed";
}

// No reader in any process reads a commit before it is durable: one that comes while the commit's
// record is written and not yet flushed (step 1), or while its new file is in place and the folder
// not yet flushed (step 5 of a commit by checkpoint), waits for the flush. Here the readers come
// from the commit's own step hook, which holds the commit up, so their wait (made short) runs out
// and they are refused. So none reads a commit whose flush then fails and which is taken back.
TEST_F(FileTest, NoReaderInAnyProcessSeesACommitBeforeItIsDurable) {
    struct Case {
        const char *what;
        Commit kind;
        int step;
        bool flushFails;
    };
    const Case cases[] = {
        {"through the log", Commit::ThroughLog, 1, false},
        {"through the log, its flush failing", Commit::ThroughLog, 1, true},
        {"by a checkpoint", Commit::ByCheckpoint, 5, false},
    };
    int number = 0;
    for (const Case &k : cases) {
        const std::string name = "db" + std::to_string(++number);
        bv::ObjectId made = 0;
        bv::Connection &w = addingAPerson(name, k.kind, made);
        bv::Connection &r = connect(name);  // its view stands before the commit
        ASSERT_TRUE(bv::setConnectionOption(r.handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());
        // The people a reader reads: a failure when it reads the new one.
        auto people = [&](bv::Connection &c) -> bv::Outcome {
            const bv::Database *db = nullptr;
            BV_TRY(c.readView(db));
            std::vector<bv::ObjectId> ids;
            BV_TRY(db->instances(person_, false, ids));
            const bool sees = std::find(ids.begin(), ids.end(), made) != ids.end();
            return sees ? bv::failure(bv::Status::ERROR, "the commit is read") : bv::success();
        };
        struct Reader {
            const char *what;
            std::function<bv::Outcome()> read;
        };
        const Reader readers[] = {
            {"a read-only transaction of an open connection",
             [&] {
                 BV_TRY(bv::startTransaction(r, 0));
                 return people(r);
             }},
            {"version access of an open connection",
             [&] {
                 BV_TRY(bv::startVersionAccess(r, nullptr));
                 return people(r);
             }},
            {"a new connection",
             [&] {
                 bv::Connection *c = nullptr;
                 BV_TRY(ownConnection(c, name.c_str()));
                 BV_TRY(bv::startVersionAccess(*c, nullptr));
                 return people(*c);
             }},
        };
        std::vector<bv::Outcome> during;
        gAtStep = [&](int step) {
            if (step != k.step) return;
            for (const Reader &reader : readers)
                during.push_back(inChild([&] {
                    bv::setFlushWaitMilliseconds(50);
                    return reader.read();
                }));
        };
        if (k.flushFails) planFaults({{bv::StorageCall::Flush, 1, EIO}});
        bv::setCommitStepHook(noteStep);
        const bv::Outcome committed = bv::commitTransaction(w, nullptr, nullptr);
        bv::setCommitStepHook(nullptr);
        gAtStep = nullptr;
        bv::setStorageFault(nullptr);
        EXPECT_EQ(committed.ok(), !k.flushFails) << k.what << ": " << committed.message();
        ASSERT_EQ(during.size(), std::size(readers)) << k.what;
        for (size_t i = 0; i < during.size(); ++i) {
            EXPECT_EQ(during[i].status(), bv::Status::WRITEWAITTIME)
                << k.what << ", " << readers[i].what << ": " << bv::statusName(during[i].status()) << " "
                << during[i].message();
        }
        const bv::Outcome later = inChild([&] { return readers[2].read(); });
        EXPECT_EQ(later.ok(), k.flushFails) << k.what << ": after the commit, " << later.message();
        bv::freeAllConnections();
    }
}

// A reader that starts at a step of a commit (database_file.h) reads exactly the state before the
// commit or the state after it: after it once the record is flushed, or, for a commit by
// checkpoint, once the new file is in place and the folder flushed; in between it waits, and is
// refused here at once (its wait is made 0: the commit cannot go on while its step hook reads). A
// new index is read from the log's schema until the checkpoint that it calls for writes its
// entries; a query through it finds what a scan finds.
TEST_F(FileTest, AReaderStartedAtAnyStepOfACommitReadsTheStateBeforeOrAfterIt) {
    enum class Change { Values, Index, Crowd };
    enum class Seen { Before, After, Refused };
    struct Case {
        Commit kind;
        Change change;
        int step;
        Seen seen;
    };
    std::vector<Case> cases;
    for (int step = 1; step <= 7; ++step) {
        const Seen seen = step == 1 ? Seen::Refused : Seen::After;
        cases.push_back({Commit::ThenCheckpoint, Change::Values, step, seen});
        cases.push_back({Commit::ThenCheckpoint, Change::Index, step, seen});
    }
    for (int step = 3; step <= 7; ++step)
        cases.push_back({Commit::ByCheckpoint, Change::Crowd, step,
                         step < 5 ? Seen::Before : step == 5 ? Seen::Refused : Seen::After});
    bv::setFlushWaitMilliseconds(0);
    const std::string query = "SELECT OID FROM Person WHERE age > 0 AND age < 40";
    int number = 0;
    for (const Case &k : cases) {
        const std::string what = "case " + std::to_string(number) + ", step " + std::to_string(k.step);
        const std::string name = "db" + std::to_string(++number);
        bv::Connection &w = connect(name);
        makePersonClass(w);
        ASSERT_TRUE(bv::startTransaction(w, 0).ok());
        bv::ObjectId p = 0, q = 0;
        ASSERT_TRUE(write(w).createObjects(person_, 3, p).ok());
        const int64_t ages[] = {10, 50, 30};
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(write(w).setValue(p + i, age_, integer(ages[i])).ok());
        const std::string before = commitAs(w, Commit::ThroughLog).state;
        bv::Connection &r = connect(name);
        ASSERT_TRUE(bv::setConnectionOption(r.handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());

        ASSERT_TRUE(bv::startTransaction(w, 0).ok());
        bv::Database &db = write(w);
        ASSERT_TRUE(db.setValue(p, age_, integer(45)).ok());
        ASSERT_TRUE(db.setValue(p + 1, age_, integer(20)).ok());
        ASSERT_TRUE(db.createObject(person_, q).ok());
        ASSERT_TRUE(db.setValue(q, age_, integer(5)).ok());
        bv::ObjectId made = 0;
        if (k.change == Change::Index) {
            ASSERT_TRUE(db.createIndex("byAge", {person_}, {{age_, 0, 0, 0}}, made).ok());
        }
        if (k.change == Change::Crowd) addCrowd(db, person_, name_);
        std::string seen;
        std::vector<int64_t> young;
        bv::Outcome looked = bv::failure(bv::Status::FATAL, "the step was not reached");
        gAtStep = [&](int step) {
            if (step != k.step) return;
            looked = bv::startTransaction(r, 0);
            if (!looked.ok()) return;
            seen = bv::encodeDatabase(read(r));
            young = selected(r, query);
            EXPECT_TRUE(bv::commitTransaction(r, nullptr, nullptr).ok());
        };
        const std::string after = commitAs(w, k.kind, nullptr, k.change == Change::Index).state;
        gAtStep = nullptr;
        if (k.seen == Seen::Refused) {
            EXPECT_STATUS(looked, WRITEWAITTIME);
        } else {
            ASSERT_TRUE(looked.ok()) << what << ": " << looked.message();
            const bool isAfter = k.seen == Seen::After;
            EXPECT_EQ(seen, isAfter ? after : before) << what;
            const std::vector<int64_t> expected =
                isAfter ? std::vector<int64_t>{p + 1, p + 2, q} : std::vector<int64_t>{p, p + 2};
            EXPECT_EQ(young, expected) << what;
        }
        ASSERT_TRUE(bv::startTransaction(r, 0).ok());
        EXPECT_EQ(selected(r, query), (std::vector<int64_t>{p + 1, p + 2, q})) << what << ": after the commit";
        EXPECT_TRUE(bv::freeConnection(r.handle).ok());
        EXPECT_TRUE(bv::freeConnection(w.handle).ok());
    }
}

// A connection that read the database sees the commits of another connection (another view of
// the file, as another process has) at its next start: its read-only and read-write transactions
// and version access read the committed state exactly. A read-only transaction open across the
// commits keeps reading the state it started from, and the connection's own next commit follows.
TEST_F(FileTest, AConnectionCatchesUpWithTheCommitsOfAnother) {
    bv::Connection &w = connect();
    makePersonClass(w);
    bv::Connection &r = connect();
    ASSERT_TRUE(bv::startTransaction(w, 0).ok());
    bv::ObjectId ann = 0;
    ASSERT_TRUE(write(w).createObjects(person_, 2, ann).ok());
    std::string committed = commitAs(w, Commit::ThroughLog).state;

    bv::ObjectId club = 0, title = 0, members = 0;
    struct Case {
        const char *what;
        std::vector<Commit> missed;  // commits of a new person that w makes first
        Commit kind;
        std::function<void(bv::Database &)> change;
        bool byPolicy = false;  // the change itself calls for a checkpoint
    };
    const Case cases[] = {
        {"values through the log", {}, Commit::ThroughLog,
         [&](bv::Database &db) {
             ASSERT_TRUE(db.setValue(ann, age_, integer(30)).ok());
             bv::ObjectId id = 0;
             ASSERT_TRUE(db.createObject(person_, id).ok());
         }},
        {"a new class with objects through the log (the schema in the log)", {}, Commit::ThroughLog,
         [&](bv::Database &db) {
             ASSERT_TRUE(db.createClass("Club", 0, club).ok());
             ASSERT_TRUE(db.addAttribute(club, "title", BV_STRING, text("none"), false, title).ok());
             ASSERT_TRUE(db.addRelationship(club, "members", person_, bv::Cardinality::Many, members).ok());
             bv::ObjectId id = 0;
             ASSERT_TRUE(db.createObject(club, id).ok());
             ASSERT_TRUE(db.setValue(id, title, text("chess")).ok());
             ASSERT_TRUE(db.addSuccessor(id, members, ann, BV_APPEND, 0).ok());
         }},
        {"the new class's objects changed through the log", {}, Commit::ThroughLog,
         [&](bv::Database &db) {
             std::vector<bv::ObjectId> clubs;
             ASSERT_TRUE(db.instances(club, false, clubs).ok());
             ASSERT_EQ(clubs.size(), 1u);
             ASSERT_TRUE(db.addSuccessor(clubs[0], members, ann + 1, BV_FIRST, 0).ok());
             bv::ObjectId id = 0;
             ASSERT_TRUE(db.createObject(club, id).ok());
         }},
        {"a removal, then a checkpoint", {}, Commit::ThenCheckpoint,
         [&](bv::Database &db) { ASSERT_TRUE(db.removeObject(ann + 1).ok()); }},
        {"a class made by a commit, then a checkpoint", {}, Commit::ThenCheckpoint,
         [&](bv::Database &db) {
             bv::ObjectId cls = 0, attr = 0, id = 0;
             ASSERT_TRUE(db.createClass("Room", 0, cls).ok());
             ASSERT_TRUE(db.addAttribute(cls, "size", BV_DOUBLE, bv::Value(), false, attr).ok());
             ASSERT_TRUE(db.createObject(cls, id).ok());
         }},
        {"an index (the state then needs a checkpoint)", {}, Commit::ThenCheckpoint,
         [&](bv::Database &db) {
             bv::ObjectId index = 0;
             ASSERT_TRUE(db.createIndex("byAge", {person_}, {{age_, 0, 0, 0}}, index).ok());
         },
         true},
        {"a commit by checkpoint", {}, Commit::ByCheckpoint, [&](bv::Database &db) { addCrowd(db, person_, name_); }},
        {"a log commit, then a checkpoint", {Commit::ThroughLog}, Commit::ThenCheckpoint,
         [&](bv::Database &db) { ASSERT_TRUE(db.setValue(ann, age_, integer(32)).ok()); }},
        {"two checkpoints, then a log commit", {Commit::ThenCheckpoint, Commit::ThenCheckpoint}, Commit::ThroughLog,
         [&](bv::Database &db) { ASSERT_TRUE(db.setValue(ann, name_, text("Ann")).ok()); }},
        {"a new class through the log, then a checkpoint", {Commit::ThroughLog}, Commit::ThenCheckpoint,
         [&](bv::Database &db) {
             bv::ObjectId cls = 0, id = 0;
             ASSERT_TRUE(db.createClass("Hall", 0, cls).ok());
             ASSERT_TRUE(db.createObject(cls, id).ok());
         }},
    };
    for (const Case &k : cases) {
        ASSERT_TRUE(bv::setConnectionOption(r.handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());
        ASSERT_TRUE(bv::startTransaction(r, 0).ok()) << k.what;
        const std::string before = committed;
        for (Commit missed : k.missed) {
            ASSERT_TRUE(bv::startTransaction(w, 0).ok()) << k.what;
            bv::ObjectId id = 0;
            ASSERT_TRUE(write(w).createObject(person_, id).ok());
            commitAs(w, missed);
        }
        ASSERT_TRUE(bv::startTransaction(w, 0).ok()) << k.what;
        k.change(write(w));
        committed = commitAs(w, k.kind, nullptr, k.byPolicy).state;
        // Read only now, after the commits extended or replaced the file.
        EXPECT_EQ(bv::encodeDatabase(read(r)), before) << k.what << ": an open transaction keeps its state";
        ASSERT_TRUE(bv::commitTransaction(r, nullptr, nullptr).ok());

        for (int32_t mode : {bv::kDataReadOnly, bv::kDataModification}) {
            ASSERT_TRUE(bv::setConnectionOption(r.handle, bv::kOptionDataAccessMode, mode).ok());
            ASSERT_TRUE(bv::startTransaction(r, 0).ok()) << k.what;
            EXPECT_EQ(bv::encodeDatabase(read(r)), committed) << k.what << ", data access mode " << mode;
            ASSERT_TRUE(bv::abortTransaction(r).ok());
        }
        std::string latest;
        ASSERT_TRUE(accessedState(r, nullptr, latest).ok()) << k.what;
        EXPECT_EQ(latest, committed) << k.what << ": version access";

        // r's own commit follows w's, and w sees it in turn.
        ASSERT_TRUE(bv::startTransaction(r, 0).ok()) << k.what;
        bv::ObjectId id = 0;
        ASSERT_TRUE(write(r).createObject(person_, id).ok());
        committed = commitAs(r, Commit::ThroughLog).state;
        ASSERT_TRUE(bv::startTransaction(w, 0).ok()) << k.what;
        EXPECT_EQ(bv::encodeDatabase(read(w)), committed) << k.what << ": the other way";
        ASSERT_TRUE(bv::abortTransaction(w).ok());
    }
}

}  // namespace
