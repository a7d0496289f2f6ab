// A fresh data folder per test (BRENVIK_DATA points at it) and a database in it, with helpers
// to open a connection and make a tiny schema.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "child_process.h"
#include "connections.h"
#include "database.h"
#include "database_file.h"
#include "files.h"
#include "storage.h"
#include "transactions.h"

// Storage calls that a test makes fail through the fault seam (files.h): the nth call of a kind,
// counted from 1 since planFaults, fails with `error`.
struct PlannedFault {
    bv::StorageCall call;
    int nth;
    int error;
};

struct FaultPlan {
    std::vector<PlannedFault> faults;
    std::map<bv::StorageCall, int> calls;
    int fired = 0;

    static FaultPlan &current() {
        static FaultPlan plan;
        return plan;
    }
    static int seam(bv::StorageCall call) {
        FaultPlan &p = current();
        const int n = ++p.calls[call];
        for (const PlannedFault &f : p.faults) {
            if (f.call == call && f.nth == n) {
                ++p.fired;
                return f.error;
            }
        }
        return 0;
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bv-engine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("BRENVIK_DATA", (folder_ + "/data").c_str(), 1);
    }
    void TearDown() override {
        bv::freeAllConnections();
        bv::setCommitStepHook(nullptr);
        bv::setCheckpointEveryCommit(false);
        bv::setDecodedBudget(bv::kDecodedBudget);
        bv::setFlushWaitMilliseconds(bv::kFlushWaitMilliseconds);
        bv::setStorageFault(nullptr);
        unsetenv("BRENVIK_DATA");
        std::filesystem::remove_all(folder_);
    }

    std::string dataPath(const std::string &file) const { return folder_ + "/data/" + file; }

    static std::string readFile(const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void writeFile(const std::string &path, const std::string &bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static uint64_t u64At(const std::string &bytes, size_t at) {
        uint64_t v = 0;
        std::memcpy(&v, bytes.data() + at, 8);
        return v;
    }

    // Makes the planned storage calls fail from now on (none: every call is made again).
    static void planFaults(std::vector<PlannedFault> faults) {
        FaultPlan::current() = FaultPlan();
        FaultPlan::current().faults = std::move(faults);
        bv::setStorageFault(FaultPlan::seam);
    }
    // How many planned faults were met, and how many calls of a kind were made, since planFaults.
    static int faultsFired() { return FaultPlan::current().fired; }
    static int callsMade(bv::StorageCall call) { return FaultPlan::current().calls[call]; }

    // Allocates and connects a connection to `name` (made when missing) and makes it current.
    bv::Connection &connect(const std::string &name = "db") {
        if (!std::filesystem::exists(dataPath(name + ".bvdb"))) {
            bv::Outcome made = bv::createDatabaseFile(name);
            EXPECT_TRUE(made.ok()) << made.message();
        }
        int32_t handle = 0;
        EXPECT_TRUE(bv::allocateConnection(handle).ok());
        bv::Outcome connected = bv::connectDatabase(handle, "localhost", name.c_str(), nullptr, nullptr);
        EXPECT_TRUE(connected.ok()) << connected.message();
        EXPECT_TRUE(bv::setCurrentConnection(handle).ok());
        bv::Connection *c = nullptr;
        EXPECT_TRUE(bv::connection(handle, c).ok());
        return *c;
    }

    static bv::Database &write(bv::Connection &c) {
        bv::Database *db = nullptr;
        bv::Outcome o = c.writeView(db);
        EXPECT_TRUE(o.ok()) << o.message();
        return *db;
    }
    static const bv::Database &read(bv::Connection &c) {
        const bv::Database *db = nullptr;
        bv::Outcome o = c.readView(db);
        EXPECT_TRUE(o.ok()) << o.message();
        return *db;
    }

    // A class Person (name STRING entry point, age INTEGER) in a committed transaction.
    void makePersonClass(bv::Connection &c) {
        // A failed ASSERT returns from this helper alone, and the calling test carries on.
        ASSERT_TRUE(bv::startTransaction(c, 0).ok());
        bv::Database &db = write(c);
        ASSERT_TRUE(db.createClass("Person", 0, person_).ok());
        ASSERT_TRUE(db.addAttribute(person_, "name", BV_STRING, bv::Value(), true, name_).ok());
        ASSERT_TRUE(db.addAttribute(person_, "age", BV_INTEGER, bv::Value(), false, age_).ok());
        ASSERT_TRUE(bv::commitTransaction(c, nullptr, nullptr).ok());
    }

    // Runs step in a child process (a copy of this one's engine state) and gives back its outcome.
    // An alarm ends a step that blocks, so that it fails the test instead of hanging the suite:
    // the outcome is then BRENVIK_FATAL, "no answer".
    static bv::Outcome inChild(const std::function<bv::Outcome()> &step, unsigned seconds = 20) {
        const ChildEnd end = runInChild(
            [&](int out) {
                bv::Outcome o = step();
                const int32_t status = static_cast<int32_t>(o.status());
                return answer(out, std::string(reinterpret_cast<const char *>(&status), sizeof status) + o.message());
            },
            ChildLeaves::Immediately, seconds);
        if (!end.exitedWith(0) || end.written.size() < sizeof(int32_t))
            return bv::failure(bv::Status::FATAL, "no answer: the step ended the child or did not return within " +
                                                         std::to_string(seconds) + " s");
        int32_t status = 0;
        end.written.copy(reinterpret_cast<char *>(&status), sizeof status);
        return bv::Outcome(static_cast<bv::Status>(status), end.written.substr(sizeof status));
    }

    bv::ObjectId person_ = 0, name_ = 0, age_ = 0;
    std::string folder_;
};

// Evaluates expr once and pastes expected after bv::Status::, so callers write the bare status
// name. The do/while makes it one statement.
#define EXPECT_STATUS(expr, expected)                                      \
    do {                                                                 \
        bv::Outcome bv_expect_outcome_ = (expr);                         \
        EXPECT_EQ(bv_expect_outcome_.status(), bv::Status::expected)       \
            << bv::statusName(bv_expect_outcome_.status()) << ": "      \
            << bv_expect_outcome_.message();                             \
    } while (0)
