/*
 * Checks how option texts become numbers, with no connection opened. One test maps option names to
 * option numbers; the other passes an option number to get the reader for its values, then calls
 * that reader on a text. Unknown texts give -1, except for the lock wait option, which reads them
 * as numbers.
 */
#include <gtest/gtest.h>

#include "BrenvikOption.h"

namespace {

struct NameCase {
    const char *name;
    int32_t number;
};

TEST(ConnectionOptions, OptionNames) {
    const NameCase cases[] = {{"BV_SERVER_EXECUTION_PRIORITY", 0}, {"BV_LOCK_WAIT_TIME", 1},
                              {"BV_DATA_ACCESS_MODE", 2},          {"BV_LOCKING_POLICY", 3},
                              {"bv_lock_wait_time", -1},           {"BV_LOCK_WAIT", -1},
                              {"", -1}};
    for (const NameCase &c : cases) EXPECT_EQ(BrenvikString2ConnectionOption(c.name), c.number) << c.name;
}

// A value name counts only under its own option: BV_DATA_READONLY is 1 for option 2 but -1 for
// option 0. Under option 1, -1 means BV_WAIT_FOREVER and marks no error, so "soon" gives 0.
TEST(ConnectionOptions, ValueNamesPerOption) {
    struct {
        int32_t option;
        const char *value;
        int32_t number;
    } cases[] = {
        {0, "BV_MIN_SERVER_EXECUTION_PRIORITY", 0},  {0, "BV_ABOVE_NORMAL_SERVER_EXECUTION_PRIORITY", 2},
        {0, "BV_MAX_SERVER_EXECUTION_PRIORITY", 3},  {0, "BV_DATA_READONLY", -1},
        {1, "BV_NO_WAIT", 0},   {1, "BV_WAIT_FOREVER", -1}, {1, "250", 250}, {1, "2.5", 2},
        {1, "soon", 0},         {1, "-7", -7},
        {2, "BV_DATA_MODIFICATION", 0}, {2, "BV_DATA_READONLY", 1}, {2, "BV_DATA_DEFINITION", 2},
        {2, "1", -1},
        {3, "BV_DEFAULT_ACCESS", 0}, {3, "BV_ACCESS_FOR_UPDATE", 1}, {3, "BV_NO_WAIT", -1},
    };
    for (const auto &c : cases) {
        BrenvikOptionValueRoutine read = BrenvikOptionValueReader(c.option);
        // Fatal on null, because the next line calls through the pointer.
        ASSERT_NE(read, nullptr) << c.option;
        EXPECT_EQ(read(c.value), c.number) << c.option << " " << c.value;
    }
    EXPECT_EQ(BrenvikOptionValueReader(-1), nullptr);
    EXPECT_EQ(BrenvikOptionValueReader(4), nullptr);
}

}  // namespace
