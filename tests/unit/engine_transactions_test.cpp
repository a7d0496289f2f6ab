// Transactions and versions: access rules, abort, the write lock across processes, named
// versions and read-only access.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "selections.h"
#include "streams.h"

namespace {

// Tests start each connection with no access open, so each one calls startTransaction or
// startVersionAccess before it uses read() or write().
class TransactionTest : public EngineTest {};

// Takes one connection through four states in turn: no access, version access, a writable
// transaction and a read-only transaction. The refusal code depends on both what is open and what
// is asked for, so one state must be ended before the next can begin.
TEST_F(TransactionTest, ReadsNeedATransactionOrVersionAndWritesATransaction) {
    bv::Connection &c = connect();
    makePersonClass(c);
    const bv::Database *r = nullptr;
    bv::Database *w = nullptr;
    EXPECT_STATUS(c.readView(r), NOTRANORVERSION);
    EXPECT_STATUS(c.writeView(w), NOTRANS);
    EXPECT_STATUS(bv::commitTransaction(c, nullptr, nullptr), NOTRANS);
    EXPECT_STATUS(bv::abortTransaction(c), NOTRANS);
    EXPECT_STATUS(bv::endVersionAccess(c), NOVERSIONACCESS);

    ASSERT_TRUE(bv::startVersionAccess(c, nullptr).ok());
    EXPECT_TRUE(c.readView(r).ok());
    EXPECT_STATUS(c.writeView(w), VERSIONMODE);
    // Version access refuses a second version access with NESTEDVERSION but a transaction with
    // VERSIONMODE. The transaction block below mirrors this with NESTEDTRANS and TRANSOPENED.
    EXPECT_STATUS(bv::startVersionAccess(c, nullptr), NESTEDVERSION);
    EXPECT_STATUS(bv::startTransaction(c, 0), VERSIONMODE);
    ASSERT_TRUE(bv::endVersionAccess(c).ok());

    ASSERT_TRUE(bv::startTransaction(c, 7).ok());
    EXPECT_TRUE(c.readView(r).ok());
    EXPECT_TRUE(c.writeView(w).ok());
    EXPECT_STATUS(bv::startTransaction(c, 0), NESTEDTRANS);
    EXPECT_STATUS(bv::startVersionAccess(c, nullptr), TRANSOPENED);
    ASSERT_TRUE(bv::abortTransaction(c).ok());

    // Read-only data access mode: no write lock, reads only.
    ASSERT_TRUE(bv::setConnectionOption(c.handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    EXPECT_TRUE(c.readView(r).ok());
    EXPECT_STATUS(c.writeView(w), OPDENIED);
    // The writer starts while c's transaction is still open, so it would run into the lock if c
    // held one.
    bv::Connection &writer = connect();
    EXPECT_TRUE(bv::startTransaction(writer, 0).ok()) << "a read-only transaction holds no lock";
    // A prefix asks for a named version, which a read-only transaction may not make. The refusal
    // leaves the transaction open, as the plain commit after it succeeds.
    EXPECT_STATUS(bv::commitTransaction(c, "v", nullptr), OPDENIED);
    EXPECT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
}

TEST_F(TransactionTest, AbortRestoresTheStartStateExactly) {
    bv::Connection &c = connect();
    makePersonClass(c);
    bv::ObjectId ann = 0, bob = 0, carlId = 0, other = 0;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    {
        bv::Database &db = write(c);
        ASSERT_TRUE(db.createClass("Club", 0, other).ok());
        ASSERT_TRUE(db.createObjects(person_, 2, ann).ok());
        bob = ann + 1;
        bv::Value v;
        ASSERT_TRUE(bv::Value::text(BV_STRING, "Ann", v).ok());
        ASSERT_TRUE(db.setValue(ann, name_, v).ok());
    }
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    const std::string committed = bv::encodeDatabase(*c.file->state());

    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    int32_t sel = 0;
    ASSERT_TRUE(bv::createSelectionFromIds(c, read(c), "people", person_, {ann, bob}, sel).ok());
    {
        bv::Database &db = write(c);
        bv::Value v;
        ASSERT_TRUE(bv::Value::integer(BV_INTEGER, 41, v).ok());
        ASSERT_TRUE(db.setValue(ann, age_, v).ok());
        ASSERT_TRUE(bv::removeObject(c, db, bob).ok());
        bv::ObjectId carl = 0, attr = 0;
        ASSERT_TRUE(db.createObject(person_, carl).ok());
        carlId = carl;
        ASSERT_TRUE(bv::Value::text(BV_STRING, "x", v).ok());
        ASSERT_TRUE(db.addAttribute(other, "motto", BV_STRING, v, false, attr).ok());
        bv::Selection *s = nullptr;
        ASSERT_TRUE(bv::findSelection(c, sel, s).ok());
        ASSERT_TRUE(bv::addToSelection(c, db, *s, carl).ok());
        EXPECT_EQ(s->members, (std::vector<bv::ObjectId>{ann, carl}));
    }
    ASSERT_TRUE(bv::abortTransaction(c).ok());
    EXPECT_EQ(bv::encodeDatabase(*c.file->state()), committed);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    // The committed state, except that identifiers the aborted transaction handed out stay used.
    EXPECT_EQ(bv::encodeDatabase(read(c)).substr(4), committed.substr(4)) << "a new transaction sees the committed state";
    bv::Selection *s = nullptr;
    ASSERT_TRUE(bv::findSelection(c, sel, s).ok());
    EXPECT_EQ(s->members, (std::vector<bv::ObjectId>{ann, bob})) << "membership is restored too";
    // Identifiers handed out in the aborted transaction are not handed out again.
    bv::ObjectId next = 0;
    ASSERT_TRUE(write(c).createObject(person_, next).ok());
    EXPECT_GT(next, carlId);
    ASSERT_TRUE(bv::removeObject(c, write(c), bob).ok());
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
}

// A holder in this process could never commit while the start waits for it, so the start fails at
// once whatever the wait time. Each waiting start runs in a child under an alarm, which takes the
// holder's lock there itself: a lock taken before the fork is the parent's, a holder in another
// process.
TEST_F(TransactionTest, AStartFailsAtOnceWhileAnotherConnectionOfThisProcessHoldsTheWriteLock) {
    bv::Connection &holder = connect();
    makePersonClass(holder);
    bv::Connection &other = connect();
    struct Case {
        const char *what;
        bool set;
        int32_t wait;
    };
    const Case cases[] = {
        {"waiting forever", true, -1},
        {"a wait of an hour", true, 3600000},
        {"the default wait", false, 0},
        {"no wait", true, 0},
    };
    for (const Case &k : cases) {
        bv::Outcome refused = inChild([&] {
            BV_TRY(bv::startTransaction(holder, 0));
            if (k.set) BV_TRY(bv::setConnectionOption(other.handle, bv::kOptionLockWaitTime, k.wait));
            return bv::startTransaction(other, 0);
        });
        EXPECT_STATUS(refused, DEADLOCK);
        EXPECT_NE(refused.message().find("another connection of this process holds"), std::string::npos)
            << k.what << ": " << refused.message();
    }

    // The lock is known by its file, not by the path's text: a data folder reached through a link
    // leads to the same lock file.
    ASSERT_EQ(symlink((folder_ + "/data").c_str(), (folder_ + "/link").c_str()), 0);
    setenv("BRENVIK_DATA", (folder_ + "/link").c_str(), 1);
    bv::Connection &aliased = connect();
    ASSERT_NE(aliased.paths.lock, holder.paths.lock);
    ASSERT_TRUE(bv::startTransaction(holder, 0).ok());
    ASSERT_TRUE(bv::setConnectionOption(aliased.handle, bv::kOptionLockWaitTime, 0).ok());
    EXPECT_STATUS(bv::startTransaction(aliased, 0), DEADLOCK);
    EXPECT_EQ(aliased.access.kind, bv::AccessKind::None) << "a refused start leaves no access";

    // Read-only transactions take no lock; once the holder ends, the lock is another's to take.
    ASSERT_TRUE(bv::setConnectionOption(other.handle, bv::kOptionDataAccessMode, bv::kDataReadOnly).ok());
    EXPECT_TRUE(bv::startTransaction(other, 0).ok());
    ASSERT_TRUE(bv::abortTransaction(holder).ok());
    EXPECT_TRUE(bv::startTransaction(aliased, 0).ok());
    ASSERT_TRUE(bv::setConnectionOption(holder.handle, bv::kOptionLockWaitTime, 0).ok());
    EXPECT_STATUS(bv::startTransaction(holder, 0), DEADLOCK);
    ASSERT_TRUE(bv::commitTransaction(aliased, nullptr, nullptr).ok());
    EXPECT_TRUE(bv::startTransaction(holder, 0).ok());
}

TEST_F(TransactionTest, TheWriteLockMakesOtherProcessesWaitUpToTheWaitTime) {
    bv::Connection &a = connect();
    makePersonClass(a);
    bv::Connection &b = connect();
    ASSERT_TRUE(bv::startTransaction(a, 0).ok());

    // Another process gives up after its wait time.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int32_t h = 0;
        bv::allocateConnection(h);
        if (!bv::connectDatabase(h, "localhost", "db", nullptr, nullptr).ok()) _exit(1);
        bv::setConnectionOption(h, bv::kOptionLockWaitTime, 300);
        bv::Connection *c = nullptr;
        bv::connection(h, c);
        auto start = std::chrono::steady_clock::now();
        bv::Outcome o = bv::startTransaction(*c, 0);
        auto waited = std::chrono::steady_clock::now() - start;
        if (o.status() != bv::Status::WRITEWAITTIME) _exit(2);
        if (waited < std::chrono::milliseconds(290) || waited > std::chrono::seconds(5)) _exit(3);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // A process that waits long enough gets the lock once the holder commits, and sees its commit.
    bv::ObjectId made = 0;
    ASSERT_TRUE(write(a).createObject(person_, made).ok());
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int32_t h = 0;
        bv::allocateConnection(h);
        if (!bv::connectDatabase(h, "localhost", "db", nullptr, nullptr).ok()) _exit(1);
        bv::setConnectionOption(h, bv::kOptionLockWaitTime, 10000);
        bv::Connection *c = nullptr;
        bv::connection(h, c);
        if (!bv::startTransaction(*c, 0).ok()) _exit(2);
        const bv::Database *db = nullptr;
        c->readView(db);
        _exit(db->findObject(made) ? 0 : 3);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(bv::commitTransaction(a, nullptr, nullptr).ok());
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(bv::startTransaction(b, 0).ok());
}

TEST_F(TransactionTest, CommitWithAPrefixKeepsANamedVersionForReadOnlyAccess) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId first = 0;
    ASSERT_TRUE(write(c).createObject(person_, first).ok());
    // A marker that is neither null nor a version name, so that the commit is seen to write the
    // place.
    const char *name = "unset";
    ASSERT_TRUE(bv::commitTransaction(c, "release", &name).ok());
    ASSERT_NE(name, nullptr);
    // Copied because the later commits write to name again.
    const std::string version = name;
    EXPECT_EQ(version, "release_2");

    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    EXPECT_STATUS(bv::commitTransaction(c, "bad prefix", &name), INVALARG);
    EXPECT_EQ(c.access.kind, bv::AccessKind::Transaction) << "a bad prefix leaves the transaction open";
    bv::ObjectId second = 0;
    ASSERT_TRUE(write(c).createObject(person_, second).ok());
    // Without a prefix no named version is kept, and the caller's pointer is set to null instead
    // of being left alone.
    ASSERT_TRUE(bv::commitTransaction(c, nullptr, &name).ok());
    EXPECT_EQ(name, nullptr);

    bv::Connection &reader = connect();
    ASSERT_TRUE(bv::startVersionAccess(reader, version.c_str()).ok());
    std::vector<bv::ObjectId> people;
    ASSERT_TRUE(read(reader).instances(person_, true, people).ok());
    EXPECT_EQ(people, std::vector<bv::ObjectId>{first});
    bv::Database *w = nullptr;
    EXPECT_STATUS(reader.writeView(w), VERSIONMODE);
    ASSERT_TRUE(bv::endVersionAccess(reader).ok());
    ASSERT_TRUE(bv::startVersionAccess(reader, nullptr).ok());
    // The vector still holds the result of the previous call; instances replaces it, otherwise
    // first would be listed twice.
    ASSERT_TRUE(read(reader).instances(person_, true, people).ok());
    EXPECT_EQ(people, (std::vector<bv::ObjectId>{first, second})) << "no name: the latest state";
    ASSERT_TRUE(bv::endVersionAccess(reader).ok());
    EXPECT_STATUS(bv::startVersionAccess(reader, "release_9"), NOSUCHVERSION);
    std::vector<std::string> names;
    ASSERT_TRUE(bv::listVersions(reader, names).ok());
    EXPECT_EQ(names, std::vector<std::string>{version});
}

// The stream is opened on two objects; then one is removed and the abort undoes the creation of
// both. It still delivers both identifiers, so it must hold its own list and not read the database
// as it goes.
TEST_F(TransactionTest, StreamsAreSnapshotsAndEndAgainAndAgain) {
    bv::Connection &c = connect();
    makePersonClass(c);
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId first = 0;
    ASSERT_TRUE(write(c).createObjects(person_, 2, first).ok());
    int32_t s = 0;
    ASSERT_TRUE(bv::openInstancesStream(c, read(c), person_, false, s).ok());
    ASSERT_TRUE(bv::removeObject(c, write(c), first).ok());
    ASSERT_TRUE(bv::abortTransaction(c).ok());
    bv::ObjectId id = 0;
    ASSERT_TRUE(bv::nextObject(c, s, id).ok());
    EXPECT_EQ(id, first);
    ASSERT_TRUE(bv::nextObject(c, s, id).ok());
    EXPECT_EQ(id, first + 1);
    for (int i = 0; i < 3; ++i) EXPECT_STATUS(bv::nextObject(c, s, id), ENDOFSTREAM);
    uint32_t flag = 0;
    // An instance stream does not serve properties: asking the wrong kind of stream gives the same
    // status as a closed one.
    EXPECT_STATUS(bv::nextProperty(c, s, id, flag), INVALSTREAM);
    ASSERT_TRUE(bv::closeStream(c, s).ok());
    EXPECT_STATUS(bv::nextObject(c, s, id), INVALSTREAM);
    EXPECT_STATUS(bv::closeStream(c, s), INVALSTREAM);
}

}  // namespace
