// How a session ends, through the C interface of libbrenvik.so.5: a program that ends with
// everything open.
#include <gtest/gtest.h>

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

}  // namespace
