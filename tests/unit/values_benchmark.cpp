// Figures of values through the C interface of libbrenvik.so.5 (not a test): a list of 10^6
// doubles into and out of the caller's memory beside a plain copy of the same bytes, and a
// fixed-size read. Run build/tests/unit/values_benchmark; it works in a data folder of its own
// under /tmp.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "brenvik.h"

namespace {

constexpr uint32_t kElements = 1000000;
constexpr size_t kBytes = kElements * sizeof(double);

// One object of class Sample (n INTEGER, doubles DOUBLE_LIST) holding a list of kElements, in a
// read-write transaction of a current connection.
struct Fixture {
    std::string folder;
    uint32_t object = 0;
    std::vector<double> list = std::vector<double>(kElements);
    std::vector<double> place = std::vector<double>(kElements);

    Fixture() {
        char pattern[] = "/tmp/bv-values-bench-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("BRENVIK_DATA", folder.c_str(), 1);
        BvCreateDatabase("localhost", "bench");
        int32_t connection = 0;
        BvAllocateConnection(&connection);
        BvConnectDatabase(connection, "localhost", "bench", nullptr, nullptr);
        BvSetCurrentConnection(connection);
        BvStartTransaction(0);
        int32_t statement = 0;
        BvSQLAllocStmt(&statement);
        BvSQLExecDirect(statement, "CREATE CLASS Sample (n INTEGER, doubles DOUBLE_LIST)");
        BvSQLFreeStmt(statement);
        BvCreateObject(&object, "Sample");
        int32_t n = 7;
        BvSetValue(object, "n", BV_INTEGER, &n, 0);
        for (uint32_t i = 0; i < kElements; ++i) list[i] = i * 0.5;
        BvSetValue(object, "doubles", BV_DOUBLE_LIST, list.data(), 1, kElements);
    }
    ~Fixture() {
        BvAbortTransaction();
        std::filesystem::remove_all(folder);
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void PlainCopy(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        std::memcpy(f.place.data(), f.list.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMicrosecond);

void SetValueList(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state)
        BvSetValue(f.object, "doubles", BV_DOUBLE_LIST, f.list.data(), 1, kElements);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(SetValueList)->Unit(benchmark::kMicrosecond);

void GetValueList(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        int32_t type = BV_DOUBLE_LIST;
        uint32_t size = kBytes;
        BvGetValue(f.object, "doubles", &type, f.place.data(), nullptr, &size, nullptr);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(GetValueList)->Unit(benchmark::kMicrosecond);

void GetListElements(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        const void *elements = nullptr;
        uint32_t count = kElements;
        BvGetListElements(f.object, "doubles", BV_DOUBLE_LIST, &elements, &count, 0);
        benchmark::DoNotOptimize(elements);
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(GetListElements)->Unit(benchmark::kMicrosecond);

void GetValueInteger(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        int32_t type = BV_INTEGER, n = 0;
        BvGetValue(f.object, "n", &type, &n, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(GetValueInteger);

}  // namespace

BENCHMARK_MAIN();
