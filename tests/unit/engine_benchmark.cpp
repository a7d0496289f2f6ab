// Engine figures (not a test): value read and write by attribute, instance iteration, an SQL
// query filtering 100,000 objects, and the commit of one change in a 100,000-object database.
// Run build/tests/unit/engine_benchmark; it works in a data folder of its own under /tmp.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "connections.h"
#include "sql_executor.h"
#include "streams.h"

namespace {

constexpr uint32_t kObjects = 100000;

// One database of kObjects objects of class P (x INTEGER, name STRING), committed, with a
// connection in a read-write transaction on it.
struct Fixture {
    std::string folder;
    bv::Connection *c = nullptr;
    bv::ObjectId cls = 0, x = 0, name = 0, first = 0;

    Fixture() {
        char pattern[] = "/tmp/bv-bench-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("BRENVIK_DATA", folder.c_str(), 1);
        bv::createDatabaseFile("bench");
        int32_t h = 0;
        bv::allocateConnection(h);
        bv::connectDatabase(h, "localhost", "bench", nullptr, nullptr);
        bv::setCurrentConnection(h);
        bv::connection(h, c);
        bv::startTransaction(*c, 0);
        bv::Database *db = nullptr;
        c->writeView(db);
        db->createClass("P", 0, cls);
        db->addAttribute(cls, "x", BV_INTEGER, bv::Value(), false, x);
        db->addAttribute(cls, "name", BV_STRING, bv::Value(), true, name);
        db->createObjects(cls, kObjects, first);
        bv::Value v;
        for (uint32_t i = 0; i < kObjects; ++i) {
            bv::Value::integer(BV_INTEGER, i, v);
            db->setValue(first + i, x, v);
            bv::Value::text(BV_STRING, "n" + std::to_string(i), v);
            db->setValue(first + i, name, v);
        }
        bv::commitTransaction(*c, nullptr, nullptr);
        bv::startTransaction(*c, 0);
    }
    ~Fixture() {
        bv::freeAllConnections();
        std::filesystem::remove_all(folder);
    }
    bv::Database &db() {
        bv::Database *d = nullptr;
        c->writeView(d);
        return *d;
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void ValueRead(benchmark::State &state) {
    Fixture &f = fixture();
    const bv::Database &db = f.db();
    uint32_t i = 0;
    for (auto _ : state) {
        const bv::Value *v = nullptr;
        db.getValue(f.first + (i++ % kObjects), f.x, v, nullptr);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(ValueRead);

void ValueWrite(benchmark::State &state) {
    Fixture &f = fixture();
    bv::Database &db = f.db();
    bv::Value v;
    uint32_t i = 0;
    for (auto _ : state) {
        bv::Value::integer(BV_INTEGER, i, v);
        db.setValue(f.first + (i++ % kObjects), f.x, v);
    }
}
BENCHMARK(ValueWrite);

void InstanceIteration(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        int32_t s = 0;
        bv::openInstancesStream(*f.c, f.db(), f.cls, true, s);
        bv::ObjectId id = 0;
        while (bv::nextObject(*f.c, s, id).ok()) benchmark::DoNotOptimize(id);
        bv::closeStream(*f.c, s);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(InstanceIteration)->Unit(benchmark::kMillisecond);

void SqlFilter(benchmark::State &state) {
    Fixture &f = fixture();
    for (auto _ : state) {
        bv::sql::ExecResult out;
        bv::sql::SqlError error;
        bv::sql::execute(*f.c, "SELECT * FROM P WHERE x >= 50000 AND x < 50100", false, out, error);
        benchmark::DoNotOptimize(out.objects.size());
    }
}
BENCHMARK(SqlFilter)->Unit(benchmark::kMillisecond);

// Start a transaction, change one value, commit: the whole file is written each time.
void CommitOneChange(benchmark::State &state) {
    Fixture &f = fixture();
    bv::commitTransaction(*f.c, nullptr, nullptr);
    bv::Value v;
    int64_t i = 0;
    for (auto _ : state) {
        bv::startTransaction(*f.c, 0);
        bv::Value::integer(BV_INTEGER, i++, v);
        f.db().setValue(f.first, f.x, v);
        bv::commitTransaction(*f.c, nullptr, nullptr);
    }
    bv::startTransaction(*f.c, 0);
}
BENCHMARK(CommitOneChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
