// Engine figures (not a test), each at several database sizes: transaction start, a commit of one
// changed value, opening a database and reading one value, catching up with another connection's
// commit, an indexed query of 100 rows, point reads and writes, a full scan, the peak memory of a
// full read in a fresh process and a bulk load; the scan, the bulk load, the commit and the
// indexed query also through SQLite on the same data, in the same run, when SQLite is built in.
// Then what named versions cost: the disk the files take beside the live data and the changes,
// and the start of access to a version, for histories scaled from the size.
//
// Run build/tests/unit/engine_benchmark; it works in data folders of its own under /tmp. The
// sizes come from BRENVIK_BENCH_SIZES (objects, comma-separated; default 10000,100000,1000000).
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec.h"
#include "commit_log.h"
#include "connections.h"
#include "database_file.h"
#include "sql_executor.h"
#include "streams.h"

#ifdef BRENVIK_BENCH_SQLITE
#include <sqlite3.h>
#endif

namespace {

// Every data folder made, removed at the end.
std::vector<std::string> &folders() {
    static std::vector<std::string> made;
    return made;
}

std::string freshFolder(const char *what) {
    std::string pattern = std::string("/tmp/bv-bench-") + what + "-XXXXXX";
    folders().push_back(mkdtemp(&pattern[0]));
    return folders().back();
}

// A database of n objects of class P (x INTEGER, name STRING entry point, d DOUBLE, s STRING)
// with an index on x, loaded and committed in one transaction; x runs 0 .. n - 1.
struct Loaded {
    std::string folder;
    std::string name;
    uint32_t n = 0;
    bv::ObjectId cls = 0, x = 0, text = 0, d = 0, s = 0, first = 0;
};

bv::Connection &connect(const Loaded &db) {
    int32_t h = 0;
    bv::allocateConnection(h);
    bv::connectDatabase(h, "localhost", db.name.c_str(), nullptr, nullptr);
    bv::setCurrentConnection(h);
    bv::Connection *c = nullptr;
    bv::connection(h, c);
    return *c;
}

bv::Database &working(bv::Connection &c) {
    bv::Database *db = nullptr;
    c.writeView(db);
    return *db;
}

const bv::Database &reading(bv::Connection &c) {
    const bv::Database *db = nullptr;
    c.readView(db);
    return *db;
}

// Creates n objects with four values each in the open transaction of c (with consecutive
// identifiers, made at most 10^6 at a time).
void load(bv::Connection &c, Loaded &db) {
    bv::Database &w = working(c);
    for (uint32_t made = 0; made < db.n;) {
        const uint32_t count = std::min<uint32_t>(db.n - made, 1000000);
        bv::ObjectId first = 0;
        w.createObjects(db.cls, count, first);
        if (made == 0) db.first = first;
        made += count;
    }
    bv::Value v;
    for (uint32_t i = 0; i < db.n; ++i) {
        bv::Value::integer(BV_INTEGER, i, v);
        w.setValue(db.first + i, db.x, std::move(v));
        bv::Value::text(BV_STRING, "n" + std::to_string(i), v);
        w.setValue(db.first + i, db.text, std::move(v));
        bv::Value::real(BV_DOUBLE, i * 0.5, v);
        w.setValue(db.first + i, db.d, std::move(v));
        bv::Value::text(BV_STRING, "some text", v);
        w.setValue(db.first + i, db.s, std::move(v));
    }
}

void define(bv::Connection &c, Loaded &db) {
    bv::Database &w = working(c);
    w.createClass("P", 0, db.cls);
    w.addAttribute(db.cls, "x", BV_INTEGER, bv::Value(), false, db.x);
    w.addAttribute(db.cls, "name", BV_STRING, bv::Value(), true, db.text);
    w.addAttribute(db.cls, "d", BV_DOUBLE, bv::Value(), false, db.d);
    w.addAttribute(db.cls, "s", BV_STRING, bv::Value(), false, db.s);
    bv::ObjectId index = 0;
    w.createIndex("Px", {db.cls}, {{db.x, 0, 0, 0}}, index);
}

// Makes the database db.name (in the data folder set) and loads it in one transaction; gives the
// connection.
bv::Connection &makeLoaded(Loaded &db) {
    bv::createDatabaseFile(db.name);
    bv::Connection &c = connect(db);
    bv::startTransaction(c, 0);
    define(c, db);
    load(c, db);
    bv::commitTransaction(c, nullptr, nullptr);
    return c;
}

const Loaded &loaded(uint32_t n) {
    static std::map<uint32_t, std::unique_ptr<Loaded>> made;
    std::unique_ptr<Loaded> &db = made[n];
    if (db) return *db;
    db = std::make_unique<Loaded>();
    db->folder = freshFolder("engine");
    db->name = "bench";
    db->n = n;
    setenv("BRENVIK_DATA", db->folder.c_str(), 1);
    makeLoaded(*db);
    bv::freeAllConnections();
    return *db;
}

// Each benchmark works on the database of its size, in that database's data folder.
const Loaded &use(const benchmark::State &state) {
    const Loaded &db = loaded(static_cast<uint32_t>(state.range(0)));
    setenv("BRENVIK_DATA", db.folder.c_str(), 1);
    return db;
}

void WriteTransactionStartAndAbort(benchmark::State &state) {
    bv::Connection &c = connect(use(state));
    for (auto _ : state) {
        bv::startTransaction(c, 0);
        bv::abortTransaction(c);
    }
    bv::freeAllConnections();
}

void CommitOneValue(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::Value v;
    int64_t i = 0;
    for (auto _ : state) {
        bv::startTransaction(c, 0);
        bv::Value::real(BV_DOUBLE, static_cast<double>(i), v);
        working(c).setValue(db.first + static_cast<uint32_t>(i % db.n), db.d, std::move(v));
        bv::commitTransaction(c, nullptr, nullptr);
        ++i;
    }
    bv::freeAllConnections();
}

// With 100 commits in the log since the last checkpoint, at every size.
void OpenAndReadOne(benchmark::State &state) {
    const Loaded &db = use(state);
    {
        bv::Connection &c = connect(db);
        bv::Value v;
        for (int i = 0; i <= 100; ++i) {
            bv::setCheckpointEveryCommit(i == 0);
            bv::startTransaction(c, 0);
            bv::Value::real(BV_DOUBLE, -i, v);
            working(c).setValue(db.first + static_cast<uint32_t>(i), db.d, std::move(v));
            bv::commitTransaction(c, nullptr, nullptr);
        }
        bv::setCheckpointEveryCommit(false);
        bv::freeAllConnections();
    }
    uint32_t i = 0;
    for (auto _ : state) {
        bv::Connection &c = connect(db);
        bv::startVersionAccess(c, nullptr);
        bv::Value read;
        const bv::Value *v = nullptr;
        reading(c).getValue(db.first + (i++ * 7919) % db.n, db.x, read, v, nullptr);
        benchmark::DoNotOptimize(v);
        bv::freeAllConnections();
    }
}

// Another connection (its own view of the file, as another process has) commits one change; this
// one then starts version access, catching up with it.
void CatchUpOneCommit(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &writer = connect(db);
    bv::Connection &reader = connect(db);
    bv::startVersionAccess(reader, nullptr);
    bv::endVersionAccess(reader);
    bv::Value v;
    int64_t i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bv::startTransaction(writer, 0);
        bv::Value::real(BV_DOUBLE, static_cast<double>(i), v);
        working(writer).setValue(db.first + static_cast<uint32_t>(i++ % db.n), db.d, std::move(v));
        bv::commitTransaction(writer, nullptr, nullptr);
        state.ResumeTiming();
        bv::startVersionAccess(reader, nullptr);
        bv::endVersionAccess(reader);
    }
    bv::freeAllConnections();
}

// After every object was read once (as for the other reads), so that the figure is the index's.
void IndexedQuery100Rows(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startVersionAccess(c, nullptr);
    for (uint32_t k = 0; k < db.n; ++k) reading(c).findObject(db.first + k);
    uint32_t i = 0;
    for (auto _ : state) {
        const uint32_t from = (i++ * 7919) % (db.n - 100);
        bv::sql::ExecResult out;
        bv::sql::SqlError error;
        bv::sql::execute(c, "SELECT * FROM P WHERE x >= " + std::to_string(from) + " AND x < " +
                                std::to_string(from + 100), false, out, error);
        if (out.objects.size() != 100) state.SkipWithError("the query found other than 100 rows");
    }
    bv::freeAllConnections();
}

// Reads every object once before: the objects are decoded, as after a scan.
void ValueRead(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startTransaction(c, 0);
    const bv::Database &w = reading(c);
    for (uint32_t k = 0; k < db.n; ++k) w.findObject(db.first + k);
    uint32_t i = 0;
    bv::Value read;
    for (auto _ : state) {
        const bv::Value *v = nullptr;
        w.getValue(db.first + (i++ % db.n), db.x, read, v, nullptr);
        benchmark::DoNotOptimize(v);
    }
    bv::freeAllConnections();
}

// A transaction that writes one value of every object, over and over: the first write of an
// object copies it into the transaction, the others change it in place.
void ValueWrite(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startTransaction(c, 0);
    bv::Database &w = working(c);
    for (uint32_t k = 0; k < db.n; ++k) w.findObject(db.first + k);
    bv::Value v;
    uint32_t i = 0;
    for (auto _ : state) {
        bv::Value::real(BV_DOUBLE, i, v);
        w.setValue(db.first + (i++ % db.n), db.d, std::move(v));
    }
    bv::freeAllConnections();
}

// Steps an instances stream and reads one attribute of each object; adds the objects read to
// *count when given.
int64_t scan(bv::Connection &c, const Loaded &db, size_t *count = nullptr) {
    int32_t s = 0;
    bv::openInstancesStream(c, reading(c), db.cls, true, s);
    bv::ObjectId id = 0;
    int64_t sum = 0;
    bv::Value read;
    while (bv::nextObject(c, s, id).ok()) {
        const bv::Value *v = nullptr;
        reading(c).getValue(id, db.x, read, v, nullptr);
        sum += v->asInteger();
        if (count) ++*count;
    }
    bv::closeStream(c, s);
    return sum;
}

// After one scan outside the timing (the state SQLite's cache is in after its load).
void ScanReadOne(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startVersionAccess(c, nullptr);
    scan(c, db);
    for (auto _ : state) benchmark::DoNotOptimize(scan(c, db));
    state.SetItemsProcessed(state.iterations() * db.n);
    bv::freeAllConnections();
}

// Steps an instances stream only (the identifiers).
void InstancesStream(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startVersionAccess(c, nullptr);
    for (auto _ : state) {
        int32_t s = 0;
        bv::openInstancesStream(c, reading(c), db.cls, true, s);
        bv::ObjectId id = 0;
        while (bv::nextObject(c, s, id).ok()) benchmark::DoNotOptimize(id);
        bv::closeStream(c, s);
    }
    state.SetItemsProcessed(state.iterations() * db.n);
    bv::freeAllConnections();
}

// A query that no index answers: every instance is tested (after one run outside the timing).
void SqlFilterScan(benchmark::State &state) {
    const Loaded &db = use(state);
    bv::Connection &c = connect(db);
    bv::startVersionAccess(c, nullptr);
    auto query = [&] {
        bv::sql::ExecResult out;
        bv::sql::SqlError error;
        bv::sql::execute(c, "SELECT * FROM P WHERE d >= 1000 AND d < 1050", false, out, error);
        return out.objects.size();
    };
    query();
    for (auto _ : state) benchmark::DoNotOptimize(query());
    state.SetItemsProcessed(state.iterations() * db.n);
    bv::freeAllConnections();
}

// Connects and scans: every object is decoded from the file.
void ConnectAndScanReadOne(benchmark::State &state) {
    const Loaded &db = use(state);
    for (auto _ : state) {
        bv::Connection &c = connect(db);
        bv::startVersionAccess(c, nullptr);
        benchmark::DoNotOptimize(scan(c, db));
        bv::freeAllConnections();
    }
    state.SetItemsProcessed(state.iterations() * db.n);
}

// The peak resident memory of this process so far, in bytes (the mapped file's pages that were
// read count too).
double peakResidentBytes() {
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kilobytes = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atof(line + 6);
    std::fclose(status);
    return kilobytes * 1024;
}

// In a fresh process (this program run with --full-read FOLDER NAME CONNECTIONS): opens that many
// connections with version access, then each reads one value of every object; prints the peak
// resident memory in bytes and the number of objects read.
int fullReadChild(int argc, char **argv) {
    if (argc != 5) return 2;
    setenv("BRENVIK_DATA", argv[2], 1);
    Loaded db;
    db.name = argv[3];
    std::vector<bv::Connection *> connections;
    for (int k = std::atoi(argv[4]); k > 0; --k) {
        connections.push_back(&connect(db));
        if (!bv::startVersionAccess(*connections.back(), nullptr).ok()) return 1;
    }
    const bv::Database &state = reading(*connections.front());
    db.cls = state.schema.findClass("P")->id;
    db.x = state.schema.findClassAttribute(db.cls, "x")->id;
    size_t objects = 0;
    for (bv::Connection *c : connections) benchmark::DoNotOptimize(scan(*c, db, &objects));
    std::printf("%.0f %zu\n", peakResidentBytes(), objects);
    bv::freeAllConnections();
    return 0;
}

// The peak memory of a full read (every object decoded from the file, one value read) with one or
// more connections, each in a fresh process so that the other figures' memory does not count.
void FullReadPeakMemory(benchmark::State &state) {
    const Loaded &db = use(state);
    const std::string connections = std::to_string(state.range(1));
    double peak = 0;
    for (auto _ : state) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const std::string command = "'" + self + "' --full-read '" + db.folder + "' " + db.name + " " + connections;
        std::FILE *child = popen(command.c_str(), "r");
        size_t objects = 0;
        if (!child || std::fscanf(child, "%lf %zu", &peak, &objects) != 2) peak = 0;
        if (!child || pclose(child) != 0 || peak <= 0 || objects != db.n * static_cast<size_t>(state.range(1)))
            state.SkipWithError("the full read failed");
    }
    struct stat st;
    const double file = stat((db.folder + "/" + db.name + ".bvdb").c_str(), &st) == 0 ? st.st_size : 0;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["file_MB"] = file / 1e6;
    state.counters["peak_above_file_MB"] = (peak - file) / 1e6;
}

// Makes a database of n objects with four values each in one transaction, from nothing.
void BulkLoad(benchmark::State &state) {
    Loaded db;
    db.folder = freshFolder("load");
    db.n = static_cast<uint32_t>(state.range(0));
    setenv("BRENVIK_DATA", db.folder.c_str(), 1);
    int made = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        db.name = "load" + std::to_string(made++);
        makeLoaded(db);
        bv::freeAllConnections();
        state.PauseTiming();
        struct stat st;
        if (stat((db.folder + "/" + db.name + ".bvdb").c_str(), &st) == 0) bytes = static_cast<uint64_t>(st.st_size);
        std::filesystem::remove(db.folder + "/" + db.name + ".bvdb");
        state.ResumeTiming();
    }
    state.counters["file_bytes_per_object"] = static_cast<double>(bytes) / db.n;
    state.SetItemsProcessed(state.iterations() * db.n);
    std::filesystem::remove_all(db.folder);
}

// ---- what named versions cost

// The bytes that the files of database `name` in `folder` hold, each file once (also one under
// two names).
uint64_t diskBytes(const std::string &folder, const std::string &name) {
    std::set<std::pair<dev_t, ino_t>> seen;
    uint64_t total = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(name + ".", 0) != 0) continue;
        struct stat st;
        if (lstat(entry.path().c_str(), &st) == 0 && S_ISREG(st.st_mode) && seen.insert({st.st_dev, st.st_ino}).second)
            total += static_cast<uint64_t>(st.st_size);
    }
    return total;
}

// The most the files took, sampled after every commit and at every step of one (the temporary
// file of a checkpoint lies beside the old file until the rename).
struct DiskPeak {
    std::string folder, name;
    uint64_t peak = 0;
    void sample() { peak = std::max(peak, diskBytes(folder, name)); }
};
DiskPeak *gDiskPeak = nullptr;
void sampleAtStep(int) {
    if (gDiskPeak) gDiskPeak->sample();
}

// A history as the figures name it at 10^6 objects; other sizes scale the objects and the commits.
struct NamingHistory {
    const char *name;
    uint32_t objects;       // at 10^6
    uint32_t commits;       // at 10^6
    uint32_t changed;       // objects a commit changes, each to a new text of 120 bytes
    uint32_t versionEvery;  // one commit in this many names a version (0: 3 % of them, at random)
};

const NamingHistory kNamingHistories[] = {
    {"VersionDiskLargeEvery100th", 1000000, 20000, 16, 100},
    {"VersionDiskSmallEvery10th", 25000, 3000, 8, 10},
    {"VersionDiskSmallEveryCommit", 25000, 3000, 8, 1},
    {"VersionDiskSmallThreePercent", 25000, 3000, 8, 0},
};

// Loads the objects, then runs the commits, some naming versions. Counters: the disk the files
// take (at the end and at their most) over the live data (the objects' encoded forms) plus the
// changes (the bytes of the commits' records after the load), the archives beside the file, and
// the start of version access to the oldest and the newest version on a new connection.
void VersionDisk(benchmark::State &state, const NamingHistory &h) {
    const double scale = static_cast<double>(state.range(0)) / 1e6;
    Loaded db;
    db.folder = freshFolder("versions");
    db.name = "hist";
    db.n = std::max<uint32_t>(10, static_cast<uint32_t>(h.objects * scale));
    const uint32_t commits = std::max<uint32_t>(3, static_cast<uint32_t>(h.commits * scale));
    setenv("BRENVIK_DATA", db.folder.c_str(), 1);
    DiskPeak peak{db.folder, db.name};
    uint64_t changes = 0, live = 0;
    double oldest = 0, newest = 0;
    std::mt19937 rng(7);
    for (auto _ : state) {
        bv::Connection &c = makeLoaded(db);
        gDiskPeak = &peak;
        bv::setCommitStepHook(sampleAtStep);
        bv::Value v;
        for (uint32_t k = 0; k < commits; ++k) {
            bv::startTransaction(c, 0);
            bv::Database &w = working(c);
            for (uint32_t i = 0; i < h.changed; ++i) {
                std::string text(120, static_cast<char>('a' + rng() % 26));
                text.replace(0, 12, std::to_string(k) + "/" + std::to_string(i));
                bv::Value::text(BV_STRING, text, v);
                w.setValue(db.first + rng() % db.n, db.s, std::move(v));
            }
            const bool named = h.versionEvery ? k % h.versionEvery == h.versionEvery - 1 : rng() % 100 < 3;
            const std::string name = "v_" + std::to_string(k);
            uint64_t chain = 0;
            changes += bv::encodeCommit(w, bv::LogPosition{}, named ? &name : nullptr, chain).size();
            bv::commitTransaction(c, named ? "v" : nullptr, nullptr);
            peak.sample();
        }
        bv::setCommitStepHook(nullptr);
        gDiskPeak = nullptr;
        bv::startVersionAccess(c, nullptr);
        reading(c).store.forEachObject([&](bv::ObjectId, const bv::Object *o, const uint8_t *, size_t length) {
            if (o) {
                bv::Writer form;
                bv::writeObject(form, reading(c).schema, *o);
                length = form.out.size();
            }
            live += length;
            return bv::success();
        });
        bv::endVersionAccess(c);
        std::vector<std::string> names;
        bv::listVersions(c, names);
        bv::freeAllConnections();
        auto timeAccess = [&](const std::string &version) {
            bv::Connection &fresh = connect(db);
            const auto start = std::chrono::steady_clock::now();
            bv::Outcome o = bv::startVersionAccess(fresh, version.c_str());
            const auto end = std::chrono::steady_clock::now();
            if (!o.ok()) state.SkipWithError(o.message().c_str());
            bv::freeAllConnections();
            return std::chrono::duration<double, std::micro>(end - start).count();
        };
        if (!names.empty()) {
            oldest = timeAccess(names.front());
            newest = timeAccess(names.back());
        }
    }
    size_t archives = 0;
    for (const auto &entry : std::filesystem::directory_iterator(db.folder))
        archives += entry.path().filename().string().rfind(db.name + ".v", 0) == 0;
    const double base = static_cast<double>(live + changes);
    state.counters["disk_over_live_and_changes"] = static_cast<double>(diskBytes(db.folder, db.name)) / base;
    state.counters["peak_over_live_and_changes"] = static_cast<double>(peak.peak) / base;
    state.counters["live_MB"] = static_cast<double>(live) / 1e6;
    state.counters["changes_MB"] = static_cast<double>(changes) / 1e6;
    state.counters["disk_MB"] = static_cast<double>(diskBytes(db.folder, db.name)) / 1e6;
    state.counters["archives"] = static_cast<double>(archives);
    state.counters["oldest_version_access_us"] = oldest;
    state.counters["newest_version_access_us"] = newest;
    std::filesystem::remove_all(db.folder);
}

#ifdef BRENVIK_BENCH_SQLITE
// The same work through SQLite: a table t (x INTEGER, name TEXT, d REAL, s TEXT) with an index on
// x, in WAL mode with full syncs and a cache that holds the whole database.
struct Sqlite {
    std::string folder;
    sqlite3 *db = nullptr;
    uint32_t n = 0;

    void exec(const char *sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
    void open(const std::string &path) {
        sqlite3_open(path.c_str(), &db);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA cache_size=-4000000");
    }
    void load() {
        exec("CREATE TABLE t (x INTEGER, name TEXT, d REAL, s TEXT)");
        exec("CREATE INDEX tx ON t (x)");
        exec("BEGIN");
        sqlite3_stmt *insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
        for (uint32_t i = 0; i < n; ++i) {
            std::string name = "n" + std::to_string(i);
            sqlite3_bind_int64(insert, 1, i);
            sqlite3_bind_text(insert, 2, name.c_str(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(insert, 3, i * 0.5);
            sqlite3_bind_text(insert, 4, "some text", 9, SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        exec("COMMIT");
    }
};

Sqlite &sqlite(uint32_t n) {
    static std::map<uint32_t, std::unique_ptr<Sqlite>> made;
    std::unique_ptr<Sqlite> &s = made[n];
    if (s) return *s;
    s = std::make_unique<Sqlite>();
    s->folder = freshFolder("sqlite");
    s->n = n;
    s->open(s->folder + "/bench.db");
    s->load();
    return *s;
}

void SqliteScanReadOne(benchmark::State &state) {
    Sqlite &s = sqlite(static_cast<uint32_t>(state.range(0)));
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT x FROM t", -1, &select, nullptr);
    for (auto _ : state) {
        int64_t sum = 0;
        while (sqlite3_step(select) == SQLITE_ROW) sum += sqlite3_column_int64(select, 0);
        sqlite3_reset(select);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(select);
    state.SetItemsProcessed(state.iterations() * s.n);
}

void SqliteBulkLoad(benchmark::State &state) {
    const std::string folder = freshFolder("sqlite-load");
    int made = 0;
    uint64_t bytes = 0;
    for (auto _ : state) {
        const std::string path = folder + "/load" + std::to_string(made++) + ".db";
        Sqlite s;
        s.n = static_cast<uint32_t>(state.range(0));
        s.open(path);
        s.load();
        sqlite3_close(s.db);
        state.PauseTiming();
        struct stat st;
        if (stat(path.c_str(), &st) == 0) bytes = static_cast<uint64_t>(st.st_size);
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    state.counters["file_bytes_per_object"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    std::filesystem::remove_all(folder);
}

void SqliteCommitOneValue(benchmark::State &state) {
    Sqlite &s = sqlite(static_cast<uint32_t>(state.range(0)));
    sqlite3_stmt *update = nullptr;
    sqlite3_prepare_v2(s.db, "UPDATE t SET d = ? WHERE rowid = ?", -1, &update, nullptr);
    static int64_t i = 0;  // new values in every run: SQLite writes nothing for an update that changes none
    for (auto _ : state) {
        s.exec("BEGIN");
        sqlite3_bind_double(update, 1, static_cast<double>(i));
        sqlite3_bind_int64(update, 2, 1 + i % s.n);
        sqlite3_step(update);
        sqlite3_reset(update);
        s.exec("COMMIT");
        ++i;
    }
    sqlite3_finalize(update);
}

void SqliteIndexedQuery100Rows(benchmark::State &state) {
    Sqlite &s = sqlite(static_cast<uint32_t>(state.range(0)));
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(s.db, "SELECT * FROM t WHERE x >= ? AND x < ?", -1, &select, nullptr);
    uint32_t i = 0;
    for (auto _ : state) {
        const uint32_t from = (i++ * 7919) % (s.n - 100);
        sqlite3_bind_int64(select, 1, from);
        sqlite3_bind_int64(select, 2, from + 100);
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) ++rows;
        sqlite3_reset(select);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
}
#endif

std::vector<int64_t> sizes() {
    const char *given = std::getenv("BRENVIK_BENCH_SIZES");
    std::stringstream in(given && *given ? given : "10000,100000,1000000");
    std::vector<int64_t> out;
    for (std::string item; std::getline(in, item, ',');)
        if (std::atoll(item.c_str()) > 100) out.push_back(std::atoll(item.c_str()));
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--full-read") == 0) return fullReadChild(argc, argv);
    const std::vector<int64_t> n = sizes();
    struct Figure {
        const char *name;
        void (*run)(benchmark::State &);
        benchmark::TimeUnit unit;
    };
    const std::vector<Figure> figures = {
        {"WriteTransactionStartAndAbort", WriteTransactionStartAndAbort, benchmark::kMicrosecond},
        {"CommitOneValue", CommitOneValue, benchmark::kMicrosecond},
        {"OpenAndReadOne", OpenAndReadOne, benchmark::kMicrosecond},
        {"CatchUpOneCommit", CatchUpOneCommit, benchmark::kMicrosecond},
        {"IndexedQuery100Rows", IndexedQuery100Rows, benchmark::kMicrosecond},
        {"ValueRead", ValueRead, benchmark::kNanosecond},
        {"ValueWrite", ValueWrite, benchmark::kNanosecond},
        {"InstancesStream", InstancesStream, benchmark::kMillisecond},
        {"ScanReadOne", ScanReadOne, benchmark::kMillisecond},
        {"SqlFilterScan", SqlFilterScan, benchmark::kMillisecond},
        {"ConnectAndScanReadOne", ConnectAndScanReadOne, benchmark::kMillisecond},
        {"BulkLoad", BulkLoad, benchmark::kMillisecond},
#ifdef BRENVIK_BENCH_SQLITE
        {"SqliteCommitOneValue", SqliteCommitOneValue, benchmark::kMicrosecond},
        {"SqliteIndexedQuery100Rows", SqliteIndexedQuery100Rows, benchmark::kMicrosecond},
        {"SqliteScanReadOne", SqliteScanReadOne, benchmark::kMillisecond},
        {"SqliteBulkLoad", SqliteBulkLoad, benchmark::kMillisecond},
#endif
    };
    // The memory figure first, on the database as loaded (the commits of later figures would add
    // their objects to each connection's state).
    for (int64_t size : n)
        for (int64_t connections : {1, 4})
            benchmark::RegisterBenchmark("FullReadPeakMemory", FullReadPeakMemory)
                ->Args({size, connections})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    for (const Figure &f : figures)
        for (int64_t size : n) benchmark::RegisterBenchmark(f.name, f.run)->Arg(size)->Unit(f.unit);
    for (const NamingHistory &h : kNamingHistories)
        for (int64_t size : n)
            benchmark::RegisterBenchmark(h.name, [&h](benchmark::State &state) { VersionDisk(state, h); })
                ->Arg(size)
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bv::freeAllConnections();
    for (const std::string &folder : folders()) std::filesystem::remove_all(folder);
    return 0;
}
