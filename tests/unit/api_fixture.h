// A fresh data folder (BRENVIK_DATA) holding one empty database, a current connection to it and an
// open read-write transaction, all made through the C interface of libbrenvik.so.5 and removed
// again at the end. A test makes its schema and data with sql().
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "brenvik.h"

class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bv-api-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        setenv("BRENVIK_DATA", folder_.c_str(), 1);
        ASSERT_EQ(BvCreateDatabase("localhost", "api"), BRENVIK_SUCCESS) << BvError();
        ASSERT_EQ(BvAllocateConnection(&connection_), BRENVIK_SUCCESS);
        ASSERT_EQ(BvConnectDatabase(connection_, "localhost", "api", nullptr, nullptr),
                  BRENVIK_SUCCESS)
            << BvError();
        ASSERT_EQ(BvSetCurrentConnection(connection_), BRENVIK_SUCCESS);
        ASSERT_EQ(BvStartTransaction(0), BRENVIK_SUCCESS) << BvError();
    }
    void TearDown() override {
        BvAbortTransaction();
        BvNoCurrentConnection();
        BvFreeConnection(connection_);
        unsetenv("BRENVIK_DATA");
        std::filesystem::remove_all(folder_);
    }

    // Runs one SQL statement on a statement of its own; fails the test when it does not succeed.
    void sql(const char *text) {
        int32_t statement = 0;
        ASSERT_EQ(BvSQLAllocStmt(&statement), BRENVIK_SUCCESS) << BvError();
        EXPECT_EQ(BvSQLExecDirect(statement, text), BRENVIK_SUCCESS) << text << ": " << BvError();
        BvSQLFreeStmt(statement);
    }

    std::string folder_;
    int32_t connection_ = 0;
};
