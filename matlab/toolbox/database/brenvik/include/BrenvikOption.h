// Connection option names and their value names to numbers.
#pragma once

#include <cstdint>

// 0 to 3 for the four option names, -1 for any other text.
int32_t BrenvikString2ConnectionOption(const char *name);

int32_t BrenvikString2ServerExecutionPriority(const char *name);  // 0 to 3, or -1
int32_t BrenvikString2LockWaitTime(const char *name);  // 0, -1, or the number the text holds
int32_t BrenvikString2DataAccessMode(const char *name);  // 0 to 2, or -1
int32_t BrenvikString2LockingPolicy(const char *name);   // 0 or 1, or -1

// The value routine of an option number; null for a number outside 0 to 3.
using BrenvikOptionValueRoutine = int32_t (*)(const char *);
BrenvikOptionValueRoutine BrenvikOptionValueReader(int32_t option);
