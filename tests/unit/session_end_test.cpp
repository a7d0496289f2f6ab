// How a session ends, through the C interface of libbrenvik.so.5: a program that ends with
// everything open, and a child made by fork that ends, or tries to end its parent's transaction.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "api_fixture.h"
#include "brenvik.h"
#include "child_process.h"

namespace {

// The fixture's database "api" with the class Part (name STRING, sizes INTEGER_LIST) holding one
// committed object named "kept" with an empty list; its connection, current, is left without a
// transaction and does not wait for the write lock.
class SessionEndTest : public ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        sql("CREATE CLASS Part (name STRING, sizes INTEGER_LIST)");
        sql("INSERT INTO Part (name) VALUES ('kept')");
        ASSERT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_SUCCESS) << BvError();
        ASSERT_EQ(BvSetConnectionOption(connection_, BV_LOCK_WAIT_TIME, 0), BRENVIK_SUCCESS);
    }

    // Each committed part as "name:number of sizes", read in a write transaction that starts at
    // once (so the write lock was free) and is aborted again; "write lock: <status>" when it
    // does not start.
    std::vector<std::string> committedParts() {
        BvSetCurrentConnection(connection_);
        const BvStatus started = BvStartTransaction(0);
        if (started != BRENVIK_SUCCESS) return {"write lock: " + std::to_string(started) + " " + BvError()};
        std::vector<std::string> parts;
        int32_t stream = 0;
        EXPECT_EQ(BvOpenInstancesStream(&stream, "Part", 0), BRENVIK_SUCCESS);
        for (uint32_t part = 0; BvNextObject(stream, &part) == BRENVIK_SUCCESS;) {
            char name[64] = {};
            uint32_t size = sizeof name;
            int32_t type = BV_STRING;
            EXPECT_EQ(BvGetValue(part, "name", &type, name, nullptr, &size, nullptr), BRENVIK_SUCCESS) << BvError();
            const void *list = nullptr;
            uint32_t count = 100;
            EXPECT_EQ(BvGetListElements(part, "sizes", BV_INTEGER_LIST, &list, &count, 0), BRENVIK_SUCCESS);
            parts.push_back(std::string(name) + ":" + std::to_string(count));
        }
        BvCloseStream(stream);
        EXPECT_EQ(BvAbortTransaction(), BRENVIK_SUCCESS);
        return parts;
    }

    uint64_t databaseFileSize() const {
        struct stat st;
        return stat((folder_ + "/api.bvdb").c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
};

const std::vector<std::string> kCommitted = {"kept:0"};

TEST_F(SessionEndTest, AProgramThatEndsWithEverythingOpenEndsCleanlyAndLeavesNoTrace) {
    for (const char *ending : {"return", "exit", "exit-handler"}) {
        SCOPED_TRACE(ending);
        std::string program = SESSION_END_PROGRAM, database = "api", how = ending;
        char *argv[] = {&program[0], &database[0], &how[0], nullptr};
        const ChildEnd end = runProgram(argv);
        EXPECT_TRUE(end.exitedWith(0)) << (end.exited ? "exit status " : "signal ") << end.status;
        EXPECT_EQ(end.written, "");
        EXPECT_EQ(committedParts(), kCommitted) << "the lock is free at once and the changes are gone";
    }
}

// A child made by fork shares its parent's lock file (flock belongs to the open file): it must
// neither release the lock nor end the transaction, however it ends.
TEST_F(SessionEndTest, AForkedChildNeitherEndsNorReleasesItsParentsTransaction) {
    enum class ChildEnds { WithTheConnectionOpen, ByFreeingIt, ByDisconnectingIt };
    const struct {
        const char *what;
        ChildEnds ends;
    } cases[] = {
        {"the child ends with the connection open", ChildEnds::WithTheConnectionOpen},
        {"the child frees the connection", ChildEnds::ByFreeingIt},
        {"the child disconnects", ChildEnds::ByDisconnectingIt},
    };
    std::vector<std::string> committed = kCommitted;
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_EQ(BvStartTransaction(0), BRENVIK_SUCCESS) << BvError();
        uint32_t made = 0;
        ASSERT_EQ(BvCreateObject(&made, "Part"), BRENVIK_SUCCESS);
        ASSERT_EQ(BvSetValue(made, "name", BV_STRING, k.what, 0), BRENVIK_SUCCESS);
        const uint64_t size = databaseFileSize();

        const ChildEnd child = runInChild(
            [&](int out) {
                std::string lines;
                const auto note = [&](BvStatus status) { lines += std::to_string(status) + " " + BvError() + "\n"; };
                note(BvCommitTransaction(nullptr, nullptr));
                note(BvAbortTransaction());
                if (k.ends == ChildEnds::ByFreeingIt) lines += std::to_string(BvFreeConnection(connection_)) + "\n";
                if (k.ends == ChildEnds::ByDisconnectingIt)
                    lines += std::to_string(BvDisconnectDatabase(connection_)) + "\n";
                return answer(out, lines);
            },
            ChildLeaves::ThroughExit);
        ASSERT_TRUE(child.exitedWith(0)) << (child.exited ? "exit status " : "signal ") << child.status;
        const std::string refused = std::to_string(BRENVIK_TRANSNOTALLOWED) + " ";
        const std::string why = "started by another process";
        std::vector<std::string> lines;
        for (size_t at = 0, next; (next = child.written.find('\n', at)) != std::string::npos; at = next + 1)
            lines.push_back(child.written.substr(at, next - at));
        ASSERT_GE(lines.size(), 2u) << child.written;
        EXPECT_EQ(lines[0].rfind(refused, 0), 0u) << "commit: " << lines[0];
        EXPECT_NE(lines[0].find(why), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1].rfind(refused, 0), 0u) << "abort: " << lines[1];
        if (k.ends != ChildEnds::WithTheConnectionOpen) {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[2], std::to_string(BRENVIK_SUCCESS)) << "the child may let its copy go";
        }
        EXPECT_EQ(databaseFileSize(), size) << "the child wrote nothing";

        // Another process still waits for the parent's lock.
        const ChildEnd other = runInChild(
            [&](int out) {
                int32_t h = 0;
                BvAllocateConnection(&h);
                BvConnectDatabase(h, "localhost", "api", nullptr, nullptr);
                BvSetConnectionOption(h, BV_LOCK_WAIT_TIME, 0);
                BvSetCurrentConnection(h);
                return answer(out, std::to_string(BvStartTransaction(0)));
            },
            ChildLeaves::Immediately);
        EXPECT_TRUE(other.exitedWith(0));
        EXPECT_EQ(other.written, std::to_string(BRENVIK_WRITEWAITTIME)) << "the parent's lock is free to take";

        ASSERT_EQ(BvCommitTransaction(nullptr, nullptr), BRENVIK_SUCCESS) << "the parent commits: " << BvError();
        committed.push_back(std::string(k.what) + ":0");
        EXPECT_EQ(committedParts(), committed);
    }
}

}  // namespace
