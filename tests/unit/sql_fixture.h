// A fresh data folder with one empty database, a current connection to it and an open
// read-write transaction, for the SQL tests. Everything is removed again at the end.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "connections.h"
#include "sql_executor.h"
#include "storage.h"
#include "transactions.h"

class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bvsql-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("BRENVIK_DATA", folder_.c_str(), 1);
        ASSERT_TRUE(bv::createDatabaseFile("t").ok());
        ASSERT_TRUE(bv::allocateConnection(handle_).ok());
        ASSERT_TRUE(bv::connectDatabase(handle_, "localhost", "t", nullptr, nullptr).ok());
        ASSERT_TRUE(bv::setCurrentConnection(handle_).ok());
        ASSERT_TRUE(bv::connection(handle_, connection_).ok());
        ASSERT_TRUE(bv::startTransaction(*connection_, 0).ok());
    }

    void TearDown() override {
        bv::freeConnection(handle_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // Runs one statement; fails the test when it does not succeed.
    bv::sql::ExecResult run(const std::string &text) {
        bv::sql::ExecResult result;
        bv::sql::SqlError error;
        EXPECT_TRUE(bv::sql::execute(*connection_, text, true, result, error))
            << text << "\n  -> " << error.message << " at " << error.at.line << ":" << error.at.position;
        return result;
    }

    // Runs one statement that must fail; gives its error.
    bv::sql::SqlError refuse(const std::string &text) {
        bv::sql::ExecResult result;
        bv::sql::SqlError error;
        EXPECT_FALSE(bv::sql::execute(*connection_, text, true, result, error)) << text;
        return error;
    }

    std::string folder_;
    int32_t handle_ = 0;
    bv::Connection *connection_ = nullptr;
};
