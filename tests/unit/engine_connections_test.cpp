// Connections through the C entries: handles, hosts, databases, options, the current connection,
// and what disconnect and free release.
#include <unistd.h>

#include "brenvik.h"
#include "engine_fixture.h"
#include "memory.h"
#include "selections.h"
#include "streams.h"

namespace {

// Adds handle allocation to the engine fixture, so that tests can mix the C entries with direct
// looks at the engine's own connection objects.
class ConnectionTest : public EngineTest {
protected:
    int32_t allocate() {
        // Starts at a value that is no valid handle, so a call that reports success without
        // storing one does not pass for a real handle.
        int32_t h = -5;
        EXPECT_EQ(BvAllocateConnection(&h), BRENVIK_SUCCESS);
        return h;
    }
};

// Freeing a must not make its number available again: c comes out as b + 1, so a stale copy of a
// can't reach a newer connection.
TEST_F(ConnectionTest, HandlesCountUpAndAreNeverReused) {
    int32_t a = allocate(), b = allocate();
    EXPECT_GT(a, 0);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(BvFreeConnection(a), BRENVIK_SUCCESS);
    int32_t c = allocate();
    EXPECT_EQ(c, b + 1);
    // Covers a freed handle, zero, a negative, a number not yet given out and the lowest int32_t.
    // The other arguments are kept plausible, such as option 1 with value 0, so that the handle is
    // what gets refused.
    for (int32_t stale : {a, 0, -1, c + 1000, INT32_MIN}) {
        EXPECT_EQ(BvFreeConnection(stale), BRENVIK_INVALCONNECTION) << stale;
        EXPECT_EQ(BvSetCurrentConnection(stale), BRENVIK_INVALCONNECTION) << stale;
        EXPECT_EQ(BvConnectDatabase(stale, "localhost", "db", nullptr, nullptr), BRENVIK_INVALCONNECTION);
        EXPECT_EQ(BvDisconnectDatabase(stale), BRENVIK_INVALCONNECTION);
        EXPECT_EQ(BvSetConnectionOption(stale, 1, 0), BRENVIK_INVALCONNECTION);
    }
    EXPECT_STRNE(BvError(), "");
    EXPECT_EQ(BvAllocateConnection(nullptr), BRENVIK_NULLPOINTER);
}

TEST_F(ConnectionTest, ConnectChecksHostAndDatabase) {
    ASSERT_EQ(BvCreateDatabase("localhost", "db"), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCreateDatabase("localhost", "db"), BRENVIK_INVALCREATION);
    EXPECT_EQ(BvCreateDatabase("elsewhere.example", "db2"), BRENVIK_NOSUCHHOST);
    EXPECT_EQ(BvCreateDatabase("localhost", "../db2"), BRENVIK_INVALARG);
    EXPECT_EQ(BvCreateDatabase(nullptr, "db2"), BRENVIK_NULLPOINTER);
    // Zero-filled, with one byte held back from gethostname, so the name ends in a zero byte even
    // if it is cut short.
    char me[256] = {};
    ASSERT_EQ(gethostname(me, sizeof me - 1), 0);

    struct Case {
        const char *host;
        const char *db;
        int32_t status;
    } cases[] = {
        {"remote.example", "db", BRENVIK_NOSUCHHOST},
        {"", "db", BRENVIK_NOSUCHHOST},
        {"localhost", "missing", BRENVIK_NOSUCHDB},
        {"localhost", "../etc/passwd", BRENVIK_INVALARG},
        {"localhost", "", BRENVIK_EMPTYSTRING},
        {nullptr, "db", BRENVIK_NULLPOINTER},
        {"localhost", nullptr, BRENVIK_NULLPOINTER},
        {"localhost", "db", BRENVIK_SUCCESS},
        {"127.0.0.1", "db", BRENVIK_SUCCESS},
        {me, "db", BRENVIK_SUCCESS},
    };
    for (const Case &k : cases) {
        // A fresh handle per row, so one row's connection state can't affect the next.
        int32_t h = allocate();
        EXPECT_EQ(BvConnectDatabase(h, k.host, k.db, "user", "secret"), k.status)
            << (k.host ? k.host : "null") << " " << (k.db ? k.db : "null") << ": " << BvError();
        if (k.status == BRENVIK_SUCCESS) {
            // Walks the states of one handle: a second connect is refused while connected, a
            // second disconnect is refused while not, and the handle can connect again after that.
            // The free below then happens while it is still connected.
            EXPECT_EQ(BvConnectDatabase(h, "localhost", "db", nullptr, nullptr), BRENVIK_INVALCONNECTIONSTATE);
            EXPECT_EQ(BvDisconnectDatabase(h), BRENVIK_SUCCESS);
            EXPECT_EQ(BvDisconnectDatabase(h), BRENVIK_INVALCONNECTIONSTATE);
            EXPECT_EQ(BvConnectDatabase(h, "localhost", "db", nullptr, nullptr), BRENVIK_SUCCESS) << "reconnect";
        }
        EXPECT_EQ(BvFreeConnection(h), BRENVIK_SUCCESS);
    }
}

// Follows the current connection from none, through a, b and none again, to a freed one. The
// second half then uses b for a transaction and for version access.
TEST_F(ConnectionTest, TheCurrentConnection) {
    ASSERT_EQ(BvCreateDatabase("localhost", "db"), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCurrentConnection(), 0);
    EXPECT_EQ(BvStartTransaction(0), BRENVIK_NOCURRENTCONNECTION);
    EXPECT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_NOCURRENTCONNECTION);
    int32_t a = allocate(), b = allocate();
    ASSERT_EQ(BvSetCurrentConnection(a), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCurrentConnection(), a);
    // Being current is not enough: a was allocated but never connected, so the status differs from
    // the one for no current connection above.
    EXPECT_EQ(BvStartTransaction(0), BRENVIK_INVALCONNECTIONSTATE) << "not connected";
    ASSERT_EQ(BvSetCurrentConnection(b), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCurrentConnection(), b);
    EXPECT_EQ(BvNoCurrentConnection(), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCurrentConnection(), 0);
    // Clearing when nothing is current still succeeds.
    EXPECT_EQ(BvNoCurrentConnection(), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSetCurrentConnection(a), BRENVIK_SUCCESS);
    ASSERT_EQ(BvFreeConnection(a), BRENVIK_SUCCESS);
    EXPECT_EQ(BvCurrentConnection(), 0) << "freeing the current connection leaves none current";

    ASSERT_EQ(BvConnectDatabase(b, "localhost", "db", nullptr, nullptr), BRENVIK_SUCCESS);
    ASSERT_EQ(BvSetCurrentConnection(b), BRENVIK_SUCCESS);
    ASSERT_EQ(BvStartTransaction(3), BRENVIK_SUCCESS);
    // Neither null nor a readable string, so a commit that failed to set it could not slip through
    // the comparison below.
    const char *version = reinterpret_cast<const char *>(1);
    ASSERT_EQ(BvCommitTransaction("v", &version), BRENVIK_SUCCESS);
    // The stored version name is the given one with a suffix, "v" becoming "v_1", and that full
    // name is what version access takes next.
    EXPECT_STREQ(version, "v_1");
    EXPECT_EQ(BvStartVersionAccess("v_1"), BRENVIK_SUCCESS);
    // Version access does not nest, and a null name is refused for the same reason while one is
    // open.
    EXPECT_EQ(BvStartVersionAccess(nullptr), BRENVIK_NESTEDVERSION);
    EXPECT_EQ(BvEndVersionAccess(), BRENVIK_SUCCESS);
    EXPECT_EQ(BvEndVersionAccess(), BRENVIK_NOVERSIONACCESS);
    // The commit already ended the transaction, and version access did not start another.
    EXPECT_EQ(BvAbortTransaction(), BRENVIK_NOTRANS);
}

// Options can be set on a handle that has never been connected. The order of the rows matters,
// because the checks after the loop read what the last accepted row of each option left behind.
TEST_F(ConnectionTest, OptionsAreValidated) {
    int32_t h = allocate();
    struct Case {
        int32_t option, value, status;
    } cases[] = {
        {0, 0, BRENVIK_SUCCESS}, {0, 3, BRENVIK_SUCCESS}, {0, 4, BRENVIK_INVALPRIO}, {0, -1, BRENVIK_INVALPRIO},
        {1, 0, BRENVIK_SUCCESS}, {1, -1, BRENVIK_SUCCESS}, {1, 250, BRENVIK_SUCCESS}, {1, -2, BRENVIK_INVALWAITTIME},
        {2, 0, BRENVIK_SUCCESS}, {2, 1, BRENVIK_SUCCESS}, {2, 2, BRENVIK_SUCCESS}, {2, -1, BRENVIK_INVALDATAACCESSMODE},
        {2, 3, BRENVIK_INVALDATAACCESSMODE}, {3, 0, BRENVIK_SUCCESS}, {3, 1, BRENVIK_SUCCESS},
        {3, 2, BRENVIK_INVALLOCK}, {-1, 0, BRENVIK_INVALCONNECTOPTION}, {4, 0, BRENVIK_INVALCONNECTOPTION},
    };
    for (const Case &k : cases)
        EXPECT_EQ(BvSetConnectionOption(h, k.option, k.value), k.status) << k.option << "," << k.value;
    bv::Connection *c = nullptr;
    ASSERT_TRUE(bv::connection(h, c).ok());
    // A refused value leaves the earlier one in place. Priority accepts 0 and 3, then refuses 4
    // and -1, so 3 remains; lock wait accepts 0, -1 and 250, then refuses -2, so 250 remains.
    EXPECT_EQ(c->options.priority, 3);
    EXPECT_EQ(c->options.lockWaitMilliseconds, 250);
    EXPECT_EQ(c->options.dataAccessMode, 2);
    EXPECT_EQ(c->options.lockingPolicy, 1);
}

// Leaves a transaction, a stream and a selection open on purpose, so that the free has all three
// to clean up.
TEST_F(ConnectionTest, FreeReleasesStreamsSelectionsAndAbortsTheTransaction) {
    bv::Connection &c = connect();
    makePersonClass(c);
    // Copied out while the connection exists; c must not be used after the free.
    const int32_t handle = c.handle;
    ASSERT_TRUE(bv::startTransaction(c, 0).ok());
    bv::ObjectId id = 0;
    ASSERT_TRUE(write(c).createObject(person_, id).ok());
    int32_t stream = 0, sel = 0;
    ASSERT_TRUE(bv::openInstancesStream(c, read(c), person_, true, stream).ok());
    ASSERT_TRUE(bv::createSelection(c, read(c), "s", person_, sel).ok());
    ASSERT_EQ(BvFreeConnection(handle), BRENVIK_SUCCESS);

    // A second connection looks for leftovers: the old stream and selection numbers must be
    // unknown to it, and the object created before the free must be gone.
    bv::Connection &d = connect();
    bv::ObjectId got = 0;
    EXPECT_STATUS(bv::nextObject(d, stream, got), INVALSTREAM);
    bv::Selection *s = nullptr;
    EXPECT_STATUS(bv::findSelection(d, sel, s), INVALSELECTION);
    ASSERT_TRUE(bv::startTransaction(d, 0).ok()) << "the aborted transaction left the lock";
    EXPECT_EQ(read(d).findObject(id), nullptr) << "its change was dropped";
}

TEST_F(ConnectionTest, MFreeReleasesOnlyHandedOutNames) {
    // The count is compared with this starting value, not with zero, so names still held from
    // elsewhere do not upset the test.
    const size_t before = bv::handedOutNames();
    char *name = bv::handOutName("selection");
    EXPECT_EQ(bv::handedOutNames(), before + 1);
    // An address that was never handed out. Passing it must leave the count alone, as must null.
    char local[4] = "abc";
    BvMFree(nullptr);
    BvMFree(local);
    EXPECT_EQ(bv::handedOutNames(), before + 1);
    BvMFree(name);
    EXPECT_EQ(bv::handedOutNames(), before);
    // Only the pointer's value is passed here; its text must not be read after the first release.
    BvMFree(name);  // a second release does nothing
    EXPECT_EQ(bv::handedOutNames(), before);
}

}  // namespace
