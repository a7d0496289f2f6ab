// The version section: reading a version's difference, and building the next section.
#include "version_store.h"

#include <algorithm>
#include <cstring>

#include "codec.h"
#include "database.h"

namespace bv {
namespace {

// Reads the section in place and streams out its successor. On reading, the head fixes where the
// arrays lie, record() checks a chunk's checksum the first time it is touched, and entry(), run()
// and form() climb from there to a version's difference, which versionState lays over the table's
// store. On building, versions and changes gather in one timeline per touched object; write()
// turns these into runs, merges them with the untouched old objects and walks that merged order
// three times. The walks must agree, because run numbers and data offsets are handed out in the
// earlier ones and the bytes follow in the last.
constexpr uint32_t kChunkRecords = 128;
// Sums of the field widths, which the Writer calls in write() must match: a version is 8+4+4, a
// schema 8+4+8, an object five u32 and a u64, a run three u32 and a u64.
constexpr uint32_t kVersionRecord = 16, kSchemaRecord = 20, kObjectRecord = 28, kRunRecord = 20;
constexpr uint64_t kSchemaSeed = 0x5343484d41ull;

// Rounds the chunk count up, since a partly filled chunk carries its own checksum. For 200 records
// of 16 bytes that is 3200 + 2 * 8 = 3216; for no records it is 0. The count is widened first so
// that the product does not wrap at 32 bits.
uint64_t arrayBytes(uint32_t count, uint32_t size) {
    return uint64_t{count} * size + (uint64_t{count} + kChunkRecords - 1) / kChunkRecords * 8;
}

// Identifier in the high half, last version in the low: object 5 with last version 3 gives
// 0x0000000500000003. A run whose last version changes therefore needs a new checksum even when
// its bytes stay the same.
uint64_t formSeed(ObjectId id, uint32_t last) { return uint64_t{id} << 32 | last; }

uint64_t sumOf(const Form &f, uint64_t seed) { return checksum(f.bytes, f.length, seed); }

// Writes bytes in order and counts them.
struct Sink {
    const SectionBuilder::Put &put;
    uint64_t at = 0;

    // Counts an empty write without calling put, so a form of length 0 may have a null pointer.
    Outcome bytes(const void *p, size_t n) {
        at += n;
        return n ? put(p, n) : success();
    }
};

// An array of fixed-size records in checksummed chunks (the layout in version_store.h).
class ArrayWriter {
public:
    explicit ArrayWriter(Sink &sink) : sink_(sink) {}
    Outcome add(const Writer &record) {
        // Notes where the chunk starts, relative to the section because the sink counts from 0.
        // record() seeds its check with the same offset. Nothing else may use the sink while a
        // chunk is pending, or this offset would no longer be where the chunk lands.
        if (chunk_.empty()) at_ = sink_.at;
        chunk_ += record.out;
        if (++n_ == kChunkRecords) return flush();
        return success();
    }
    // Must follow the last add() of an array, or a partial chunk stays in memory. After an exact
    // multiple of 128 records nothing is pending and nothing is written, which agrees with
    // arrayBytes.
    Outcome finish() { return n_ ? flush() : success(); }

private:
    Outcome flush() {
        Writer sum;
        // Taken before the sum is appended, so it covers the records alone.
        sum.u64(checksum(chunk_.data(), chunk_.size(), at_));
        chunk_ += sum.out;
        Outcome o = sink_.bytes(chunk_.data(), chunk_.size());
        chunk_.clear();
        n_ = 0;
        return o;
    }

    Sink &sink_;
    std::string chunk_;
    uint32_t n_ = 0;
    uint64_t at_ = 0;
};

}  // namespace

bool sameForm(const Form &a, const Form &b) {
    if (a.present != b.present) return false;
    // Two absent forms are equal whatever else they hold, and an absent form differs from a
    // present one of length 0. The length test keeps memcmp away from pointers that may be null.
    return !a.present || (a.length == b.length && (a.length == 0 || std::memcmp(a.bytes, b.bytes, a.length) == 0));
}

// ---- reading

Outcome VersionSection::open(const uint8_t *bytes, uint64_t length, const std::string &head, const std::string &path,
                             VersionSection &out) {
    VersionSection s;
    s.path_ = path;
    // Without a head the counts stay 0, so every record lookup fails its range check and bytes is
    // not touched.
    if (head.empty()) {
        out = std::move(s);
        return success();
    }
    // Only the pointer is kept: the bytes must outlive the section and each Form taken from it.
    s.bytes_ = bytes;
    s.length_ = length;
    Reader r(head.data(), head.size());
    Array *arrays[] = {&s.versions_, &s.schemas_, &s.objects_, &s.runs_};
    const uint32_t sizes[] = {kVersionRecord, kSchemaRecord, kObjectRecord, kRunRecord};
    for (int i = 0; i < 4; ++i) {
        arrays[i]->count = r.u32();
        arrays[i]->size = sizes[i];
    }
    for (Array *a : arrays) a->at = r.u64();
    s.data_ = r.u64();
    const uint64_t stated = r.u64();
    // The reads above are judged together here, before any value is used. atEnd also refuses a
    // head longer than its ten fields.
    if (r.bad() || !r.atEnd() || stated != length || s.data_ > length) return s.damaged("bad version section head");
    // The arrays lie back to back from the start, then the data.
    uint64_t at = 0;
    for (Array *a : arrays) {
        // Each offset must equal the running total, and the total must equal data_, which is at
        // most the length. Together this puts every record with an index below its count inside
        // the bytes, so record() needs no other bounds check.
        if (a->at != at) return s.damaged("bad version section head");
        at += arrayBytes(a->count, a->size);
        a->checked.assign((a->count + kChunkRecords - 1) / kChunkRecords, 0);
    }
    if (s.data_ != at) return s.damaged("bad version section head");
    out = std::move(s);
    return success();
}

Outcome VersionSection::damaged(const std::string &what) const {
    return failure(Status::DBNOTINIT, "the database file " + path_ + " is damaged: " + what);
}

// Finds the chunk, then the record in it. For index 130 of 200 records of 16 bytes: chunk 1 starts
// 1 * (2048 + 8) = 2056 after the array, holds min(128, 72) = 72 records, and the record lies 2 *
// 16 further on, at 2088. The pointer given back leads into the section's own bytes.
Outcome VersionSection::record(const Array &a, uint32_t index, const uint8_t *&out) const {
    if (index >= a.count) return damaged("a version section record out of range");
    const uint32_t chunk = index / kChunkRecords;
    const uint64_t at = a.at + chunk * (uint64_t{kChunkRecords} * a.size + 8);
    const uint32_t n = std::min(kChunkRecords, a.count - chunk * kChunkRecords);
    const size_t body = size_t{n} * a.size;
    // The checksum is computed once per chunk and remembered, so repeated lookups, as in the
    // binary search of runServing, do not hash the chunk again.
    if (!a.checked[chunk]) {
        if (checksum(bytes_ + at, body, at) != Reader(bytes_ + at + body, 8).u64())
            return damaged("bad version section chunk at " + std::to_string(at));
        a.checked[chunk] = 1;
    }
    out = bytes_ + at + size_t{index % kChunkRecords} * a.size;
    return success();
}

Outcome VersionSection::version(uint32_t number, VersionInfo &out) const {
    const uint8_t *p = nullptr;
    BV_TRY(record(versions_, number, p));
    Reader r(p, kVersionRecord);
    out.commitCount = r.u64();
    out.nextId = r.u32();
    out.schema = r.u32();
    // The schema number is checked here, but the schema's bytes are not read until schema() is
    // called.
    if (out.nextId < 1 || out.schema >= schemas_.count) return damaged("bad version record");
    return success();
}

// Gives the record without touching the schema's bytes, which lets the builder compare sums and
// copy records cheaply. Whoever goes on to read the bytes should use schema(), which checks them.
Outcome VersionSection::schemaRecord(uint32_t number, uint64_t &offset, uint32_t &length, uint64_t &sum) const {
    const uint8_t *p = nullptr;
    BV_TRY(record(schemas_, number, p));
    Reader r(p, kSchemaRecord);
    offset = r.u64();
    length = r.u32();
    sum = r.u64();
    // The offset is tested first so that the subtraction cannot wrap; entry() and run() order
    // their tests for the same reason.
    if (offset > length_ || length > length_ - offset) return damaged("bad schema record");
    return success();
}

Outcome VersionSection::schema(uint32_t number, Form &out) const {
    uint64_t offset = 0, sum = 0;
    uint32_t length = 0;
    BV_TRY(schemaRecord(number, offset, length, sum));
    Form f = Form::of(bytes_ + offset, length);
    if (sumOf(f, kSchemaSeed) != sum) return damaged("bad schema of a version");
    out = f;
    return success();
}

Outcome VersionSection::entry(uint32_t index, Entry &out) const {
    const uint8_t *p = nullptr;
    BV_TRY(record(objects_, index, p));
    Reader r(p, kObjectRecord);
    Entry e;
    e.id = r.u32();
    e.tableClass = r.u32();
    e.last = r.u32();
    e.firstRun = r.u32();
    e.runCount = r.u32();
    e.data = r.u64();
    // Once this holds, firstRun + k is a valid run for each k below runCount, and length_ - data
    // in run() cannot go below zero.
    if (e.id == 0 || e.last >= versions_.count || e.runCount < 1 || e.firstRun > runs_.count ||
        e.runCount > runs_.count - e.firstRun || e.data > length_)
        return damaged("bad object record in the version section");
    out = e;
    return success();
}

Outcome VersionSection::run(const Entry &e, uint32_t k, Run &out) const {
    const uint8_t *p = nullptr;
    BV_TRY(record(runs_, e.firstRun + k, p));
    Reader in(p, kRunRecord);
    Run r;
    r.last = in.u32();
    r.offset = in.u32();
    r.length = in.u32();
    r.sum = in.u64();
    const uint64_t room = length_ - e.data;
    // The entry's last run must end exactly at the entry's last version; runServing relies on it
    // to find a run for each version up to there. An absent form has the length UINT32_MAX, so it
    // is kept out of the bounds test.
    if (r.last > e.last || (k + 1 == e.runCount && r.last != e.last) ||
        (r.length != kAbsentForm && (r.offset > room || r.length > room - r.offset)))
        return damaged("bad run record in the version section");
    out = r;
    return success();
}

// Expects a run that came from run() with the same entry, since the bounds were checked there.
Outcome VersionSection::form(const Entry &e, const Run &r, Form &out) const {
    if (r.length == kAbsentForm) {
        out = Form::absent();
        return success();
    }
    Form f = Form::of(bytes_ + e.data + r.offset, r.length);
    if (sumOf(f, formSeed(e.id, r.last)) != r.sum)
        return damaged("bad form of object " + std::to_string(e.id) + " in the version section");
    out = f;
    return success();
}

// Binary search for the first run whose last version is j or later. With runs ending at 2, 5 and 9
// and j = 3, the probes are run 1 (5, so hi = 1) and run 0 (2, so lo = 1), giving run 1, which
// serves 3 to 5.
Outcome VersionSection::runServing(const Entry &e, uint32_t j, Run &out) const {
    uint32_t lo = 0, hi = e.runCount;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        Run probe;
        BV_TRY(run(e, mid, probe));
        if (probe.last < j) lo = mid + 1;
        else hi = mid;
    }
    if (lo == e.runCount) return damaged("the runs of object " + std::to_string(e.id) + " end early");
    return run(e, lo, out);
}

Outcome VersionSection::forEachDifference(uint32_t number,
                                          const std::function<Outcome(ObjectId, ObjectId, const Form &)> &f) const {
    if (number >= versions_.count) return failure(Status::INVALARG, "no version of that number in the section");
    uint32_t previous = UINT32_MAX;
    for (uint32_t i = 0; i < objects_.count; ++i) {
        Entry e;
        BV_TRY(entry(i, e));
        if (e.last > previous) return damaged("the objects of the version section are out of order");
        previous = e.last;
        // The descending order makes this a stop and not a skip. With last versions 7, 4, 4, 1 and
        // number 4, the first three objects are given and the fourth ends the loop.
        if (e.last < number) break;
        Run r;
        Form form;
        BV_TRY(runServing(e, number, r));
        // The local variable form hides the method, hence the explicit this.
        BV_TRY(this->form(e, r, form));
        BV_TRY(f(e.id, e.tableClass, form));
    }
    return success();
}

Outcome versionState(const Database &table, const VersionSection &section, uint32_t number,
                     std::shared_ptr<Database> &out) {
    VersionInfo info;
    Form schema;
    BV_TRY(section.version(number, info));
    BV_TRY(section.schema(info.schema, schema));
    auto db = std::make_shared<Database>();
    db->nextId = info.nextId;
    Reader r(schema.bytes, schema.length);
    // The schema is read into db before any object, as readObject below decodes against it. A
    // version older than the table cannot have a higher next identifier than the table.
    if (info.nextId > table.nextId || !readSchema(r, info.nextId, db->schema) || !r.atEnd())
        return section.damaged("bad schema of version " + std::to_string(number));
    db->store = table.store;
    db->rebuildDerived();
    // Put over the table in identifier order, which is the table's, so that its records are
    // found one after another.
    struct Difference {
        ObjectId id, tableClass;
        Form form;
    };
    std::vector<Difference> differences;
    BV_TRY(section.forEachDifference(number, [&](ObjectId id, ObjectId tableClass, const Form &form) {
        // The forms point into the section's bytes, so gathering them copies no object data.
        differences.push_back(Difference{id, tableClass, form});
        return success();
    }));
    std::sort(differences.begin(), differences.end(), [](const Difference &a, const Difference &b) { return a.id < b.id; });
    for (const Difference &d : differences) {
        Shared<Object> then;
        // Stays as constructed when the object did not exist at this version, and is passed on so
        // to restoreObject.
        if (d.form.present) {
            then = Shared<Object>::make();
            Reader o(d.form.bytes, d.form.length);
            if (!readObject(o, db->schema, d.id, db->nextId, *then) || !o.atEnd() ||
                (d.tableClass && then->cls != d.tableClass))
                return section.damaged("bad form of object " + std::to_string(d.id) + " in version " + std::to_string(number));
        }
        // Looked up in the table's schema, not the version's, because it is the class of the form
        // the table holds.
        if (d.tableClass && !table.schema.findClass(d.tableClass))
            return section.damaged("bad table class of object " + std::to_string(d.id));
        BV_TRY(db->restoreObject(d.id, d.tableClass, std::move(then)));
    }
    // Set only once every difference has been applied, so a failure leaves out as it was.
    out = std::move(db);
    return success();
}

// ---- building

SectionBuilder::SectionBuilder(const VersionSection &old, BaseForms base) : old_(old), base_(std::move(base)) {}

SectionBuilder::~SectionBuilder() = default;

uint32_t SectionBuilder::versionCount() const {
    return old_.versionCount() + static_cast<uint32_t>(versions_.size());
}

// Copies the bytes into kept_. That is a deque because adding at its end leaves the earlier
// strings where they are; a container that moved them could leave Forms pointing at freed or moved
// bytes.
Form SectionBuilder::keep(const Form &form) {
    if (!form.present) return Form::absent();
    kept_.emplace_back(reinterpret_cast<const char *>(form.bytes), form.length);
    return Form::of(kept_.back());
}

// Asks for the base form once, at the first touch of an object, and copies it because it is valid
// only until the next call. The pointer handed out stays good while other objects are added, as
// unordered_map does not move its elements.
Outcome SectionBuilder::timeline(ObjectId id, Timeline *&out) {
    auto it = timelines_.find(id);
    if (it == timelines_.end()) {
        Form base;
        BV_TRY(base_(id, base));
        Timeline t;
        t.base = keep(base);
        t.segments.push_back(Segment{0, t.base});
        it = timelines_.emplace(id, std::move(t)).first;
    }
    out = &it->second;
    return success();
}

void SectionBuilder::addSegment(Timeline &t, uint32_t start, const Form &form) {
    std::vector<Segment> &s = t.segments;
    // The size test protects segment 0, the base's. If two changes fall between the same versions,
    // A to B and back to A, B is dropped here and A then equals what precedes it, so no trace is
    // left.
    if (s.size() > 1 && s.back().start == start) s.pop_back();  // no version saw it
    if (sameForm(s.back().form, form)) return;
    s.push_back(Segment{start, sameForm(form, t.base) ? t.base : keep(form)});
}

// Numbers go on from the old section's, for versions and schemas alike. With 3 old schemas the
// first new one is number 3 and sits at index 0 of newSchemas_.
Outcome SectionBuilder::addVersion(uint64_t commitCount, ObjectId nextId, const Form &schema, uint32_t &number) {
    if (schemaBySum_.empty()) {
        for (uint32_t k = 0; k < old_.schemas_.count; ++k) {
            uint64_t offset = 0, sum = 0;
            uint32_t length = 0;
            BV_TRY(old_.schemaRecord(k, offset, length, sum));
            schemaBySum_[sum].push_back(k);
        }
    }
    const uint64_t sum = sumOf(schema, kSchemaSeed);
    uint32_t found = UINT32_MAX;
    for (uint32_t k : schemaBySum_[sum]) {
        Form known;
        if (k < old_.schemas_.count) BV_TRY(old_.schema(k, known));
        else known = newSchemas_[k - old_.schemas_.count];
        // Equal sums only pick the candidates; the bytes decide.
        if (sameForm(known, schema)) {
            found = k;
            break;
        }
    }
    if (found == UINT32_MAX) {
        found = old_.schemas_.count + static_cast<uint32_t>(newSchemas_.size());
        newSchemas_.push_back(keep(schema));
        schemaBySum_[sum].push_back(found);
    }
    versions_.push_back(NewVersion{commitCount, nextId, found});
    // After the first change a version can no longer be given whole, as its differences would be
    // measured from a base state already left behind.
    givenWhole_ = !changed_;
    number = versionCount() - 1;
    return success();
}

Outcome SectionBuilder::differs(ObjectId id, const Form &form) {
    if (!givenWhole_) return failure(Status::INTERNALERROR, "a difference given after the changes");
    const uint32_t j = versionCount() - 1;
    Timeline *t = nullptr;
    BV_TRY(timeline(id, t));
    // Serves the form for version j alone and returns to the base at j + 1. If version 5 then
    // differs with the same form as version 4, the return at 5 is popped, the form continues, and
    // a new return is set at 6: one segment covers both.
    addSegment(*t, j, form);
    addSegment(*t, j + 1, t->base);
    return success();
}

Outcome SectionBuilder::change(ObjectId id, const Form &form) {
    changed_ = true;
    givenWhole_ = false;
    Timeline *t = nullptr;
    BV_TRY(timeline(id, t));
    // versionCount() is the number the next version will get, the first that can see this change.
    // Versions already added keep the form before it.
    addSegment(*t, versionCount(), form);
    return success();
}

// The object's segments in order (the old section's runs, the base's, the new ones), each
// replacing one of the same start and continuing one of the same form; the last is the table's
// form and the ones before it are the runs.
void SectionBuilder::finishTimeline(ObjectId id, Timeline &t) {
    std::vector<Segment> seq;
    auto push = [&](const Segment &c) {
        // Replaces a segment that would serve no version, such as the base at 0 when no version
        // came before the first change.
        if (!seq.empty() && seq.back().start == c.start) seq.pop_back();
        if (!seq.empty() && sameForm(seq.back().form, c.form)) return;
        seq.push_back(c);
    };
    for (const Segment &c : t.old) push(c);
    for (const Segment &c : t.segments) push(c);
    const Form &table = seq.back().form;
    t.tableClass = 0;
    if (table.present) {
        Reader r(table.bytes, table.length);
        // The class is the first varint of an encoded object; 0 stays for an object the table does
        // not hold.
        t.tableClass = static_cast<ObjectId>(r.varint());
    }
    uint32_t offset = 0;
    for (size_t k = 0; k + 1 < seq.size(); ++k) {
        VersionSection::Run run;
        // Starts strictly rise after push, so each run covers at least one version. Segments (0,
        // A), (3, B), (5, C) give A with last version 2 and B with last version 4, while C is the
        // table's and gets no run. A single segment gives no runs, and the object leaves the
        // section.
        run.last = seq[k + 1].start - 1;
        run.offset = offset;
        run.length = seq[k].form.present ? static_cast<uint32_t>(seq[k].form.length) : kAbsentForm;
        // Computed anew even for forms from the old section, as joining equal neighbours can move
        // the last version that seeds it.
        run.sum = seq[k].form.present ? sumOf(seq[k].form, formSeed(id, run.last)) : 0;
        if (seq[k].form.present) offset += run.length;
        t.runs.push_back(run);
        t.forms.push_back(seq[k].form);
    }
}

// Joins the touched objects to their old runs and then finishes every timeline. Untouched old
// objects are passed over, to be copied by write(). Both steps append to the timelines, so this is
// to run once per builder.
Outcome SectionBuilder::prepare() {
    uint32_t previous = UINT32_MAX;
    for (uint32_t i = 0; i < old_.objects_.count; ++i) {
        VersionSection::Entry e;
        BV_TRY(old_.entry(i, e));
        if (e.last > previous) return old_.damaged("the objects of the version section are out of order");
        previous = e.last;
        auto it = timelines_.find(e.id);
        if (it == timelines_.end()) continue;
        Timeline &t = it->second;
        uint32_t start = 0;
        for (uint32_t k = 0; k < e.runCount; ++k) {
            VersionSection::Run r;
            Form f;
            BV_TRY(old_.run(e, k, r));
            BV_TRY(old_.form(e, r, f));
            if (r.last < start && k) return old_.damaged("the runs of object " + std::to_string(e.id) + " are out of order");
            t.old.push_back(Segment{start, f});
            start = r.last + 1;
        }
        // The base form takes over after the last old run, at the entry's last version plus 1. An
        // object with no old entry keeps start 0, having read as the base in all old versions.
        t.segments[0].start = start;
    }
    for (auto &entry : timelines_) finishTimeline(entry.first, entry.second);
    return success();
}

Outcome SectionBuilder::write(const Put &put, std::string &head) {
    BV_TRY(prepare());
    // The objects in order: the old section's that nothing changed, merged with the changed ones
    // that still have runs, by last version descending, then identifier.
    std::vector<std::pair<ObjectId, Timeline *>> changed;
    uint64_t runCount = 0;
    for (auto &entry : timelines_) {
        // The object came back to one form throughout, so nothing older than the table's form has
        // to be kept.
        if (entry.second.runs.empty()) continue;
        changed.emplace_back(entry.first, &entry.second);
        runCount += entry.second.runs.size();
    }
    auto lastOf = [](const Timeline *t) { return t->runs.back().last; };
    std::sort(changed.begin(), changed.end(), [&](const auto &a, const auto &b) {
        return lastOf(a.second) != lastOf(b.second) ? lastOf(a.second) > lastOf(b.second) : a.first < b.first;
    });
    uint64_t objectCount = changed.size();
    // The totals are needed before the first byte is written, since the array offsets and the data
    // offsets in the records follow from them.
    for (uint32_t i = 0; i < old_.objects_.count; ++i) {
        VersionSection::Entry e;
        BV_TRY(old_.entry(i, e));
        if (timelines_.count(e.id)) continue;
        ++objectCount;
        runCount += e.runCount;
    }
    if (objectCount > UINT32_MAX || runCount > UINT32_MAX)
        return failure(Status::EXCEEDSLIMIT, "too many older forms of objects to keep");

    // Calls f(old entry, or null and the identifier and timeline of a changed one) for each object
    // in order.
    using Visit = std::function<Outcome(const VersionSection::Entry *, ObjectId, const Timeline *)>;
    auto forEachObject = [&](const Visit &f) -> Outcome {
        size_t next = 0;
        // Runs one step past the old objects so that the changed ones left over are given too.
        // With old (last 7, id 3), (4, 9) and changed (7, 5), (4, 2) the order is 3, 5, 2, 9.
        for (uint32_t i = 0; i <= old_.objects_.count; ++i) {
            VersionSection::Entry e;
            const bool end = i == old_.objects_.count;
            if (!end) {
                BV_TRY(old_.entry(i, e));
                // A touched object's old runs are already part of its timeline; giving the entry
                // as well would store it twice.
                if (timelines_.count(e.id)) continue;
            }
            for (; next < changed.size(); ++next) {
                const uint32_t last = lastOf(changed[next].second);
                if (!end && (last < e.last || (last == e.last && changed[next].first > e.id))) break;
                BV_TRY(f(nullptr, changed[next].first, changed[next].second));
            }
            if (!end) BV_TRY(f(&e, e.id, nullptr));
        }
        return success();
    };
    // The bytes of an untouched old object's forms.
    auto oldDataLength = [&](const VersionSection::Entry &e, uint64_t &out) -> Outcome {
        VersionSection::Run r;
        BV_TRY(old_.run(e, e.runCount - 1, r));
        // An object's forms lie back to back, so the end of the last run is the whole length. An
        // absent last run still records the offset reached before it.
        out = uint64_t{r.offset} + (r.length == kAbsentForm ? 0 : r.length);
        return success();
    };

    const uint32_t versions = versionCount();
    const uint32_t schemas = old_.schemas_.count + static_cast<uint32_t>(newSchemas_.size());
    const uint64_t versionsAt = 0, schemasAt = versionsAt + arrayBytes(versions, kVersionRecord);
    const uint64_t objectsAt = schemasAt + arrayBytes(schemas, kSchemaRecord);
    const uint64_t runsAt = objectsAt + arrayBytes(static_cast<uint32_t>(objectCount), kObjectRecord);
    const uint64_t dataAt = runsAt + arrayBytes(static_cast<uint32_t>(runCount), kRunRecord);
    Sink sink{put};

    ArrayWriter versionArray(sink);
    for (uint32_t k = 0; k < versions; ++k) {
        Writer w;
        if (k < old_.versionCount()) {
            const uint8_t *p = nullptr;
            BV_TRY(old_.record(old_.versions_, k, p));
            // Copied unchanged: old schemas keep their numbers because they are written before the
            // new ones.
            w.bytes(p, kVersionRecord);
        } else {
            const NewVersion &v = versions_[k - old_.versionCount()];
            w.u64(v.commitCount);
            w.u32(v.nextId);
            w.u32(v.schema);
        }
        BV_TRY(versionArray.add(w));
    }
    BV_TRY(versionArray.finish());

    // The next free data offset, carried through the schemas and then the objects. The bytes
    // written at the end must follow in this same order.
    uint64_t data = dataAt;
    ArrayWriter schemaArray(sink);
    for (uint32_t k = 0; k < schemas; ++k) {
        uint64_t offset = 0, sum = 0;
        uint32_t length = 0;
        if (k < old_.schemas_.count) {
            BV_TRY(old_.schemaRecord(k, offset, length, sum));
        } else {
            const Form &f = newSchemas_[k - old_.schemas_.count];
            length = static_cast<uint32_t>(f.length);
            sum = sumOf(f, kSchemaSeed);
        }
        Writer w;
        // Only the offset is new for an old schema; its sum does not depend on where it lies.
        w.u64(data);
        w.u32(length);
        w.u64(sum);
        data += length;
        BV_TRY(schemaArray.add(w));
    }
    BV_TRY(schemaArray.finish());

    ArrayWriter objectArray(sink);
    uint32_t firstRun = 0;
    BV_TRY(forEachObject([&](const VersionSection::Entry *e, ObjectId id, const Timeline *t) -> Outcome {
        Writer w;
        uint64_t length = 0;
        if (e) {
            BV_TRY(oldDataLength(*e, length));
            w.u32(e->id);
            w.u32(e->tableClass);
            w.u32(e->last);
            // Runs are renumbered from 0 in the merged order, because objects may have joined,
            // left or moved since the old section.
            w.u32(firstRun);
            w.u32(e->runCount);
            firstRun += e->runCount;
        } else {
            const VersionSection::Run &last = t->runs.back();
            length = uint64_t{last.offset} + (last.length == kAbsentForm ? 0 : last.length);
            w.u32(id);
            w.u32(t->tableClass);
            w.u32(last.last);
            w.u32(firstRun);
            w.u32(static_cast<uint32_t>(t->runs.size()));
            firstRun += static_cast<uint32_t>(t->runs.size());
        }
        w.u64(data);
        data += length;
        return objectArray.add(w);
    }));
    BV_TRY(objectArray.finish());

    ArrayWriter runArray(sink);
    BV_TRY(forEachObject([&](const VersionSection::Entry *e, ObjectId, const Timeline *t) -> Outcome {
        if (e) {
            for (uint32_t k = 0; k < e->runCount; ++k) {
                const uint8_t *p = nullptr;
                BV_TRY(old_.record(old_.runs_, e->firstRun + k, p));
                Writer w;
                // A run can be copied as it is: its offset counts from the object's data, and its
                // checksum is seeded with the identifier and last version, not with a position.
                w.bytes(p, kRunRecord);
                BV_TRY(runArray.add(w));
            }
            return success();
        }
        for (const VersionSection::Run &r : t->runs) {
            Writer w;
            w.u32(r.last);
            w.u32(r.offset);
            w.u32(r.length);
            w.u64(r.sum);
            BV_TRY(runArray.add(w));
        }
        return success();
    }));
    BV_TRY(runArray.finish());

    // The records must end exactly where the offsets already written into them say the data
    // begins.
    if (sink.at != dataAt) return failure(Status::INTERNALERROR, "the version section's records are misplaced");
    for (uint32_t k = 0; k < schemas; ++k) {
        Form f;
        if (k < old_.schemas_.count) BV_TRY(old_.schema(k, f));
        else f = newSchemas_[k - old_.schemas_.count];
        BV_TRY(sink.bytes(f.bytes, f.length));
    }
    BV_TRY(forEachObject([&](const VersionSection::Entry *e, ObjectId, const Timeline *t) -> Outcome {
        if (e) {
            uint64_t offset = 0;
            for (uint32_t k = 0; k < e->runCount; ++k) {
                VersionSection::Run r;
                Form f;
                BV_TRY(old_.run(*e, k, r));
                // Reading through form() checks each checksum, so a damaged old form stops the
                // write and is not carried into the new section.
                BV_TRY(old_.form(*e, r, f));
                // The records written above took the forms to be without gaps, both in
                // oldDataLength and in the copied offsets, so an old section laid out otherwise
                // must fail here.
                if (r.offset != offset) return old_.damaged("the forms of object " + std::to_string(e->id) + " are misplaced");
                if (f.present) BV_TRY(sink.bytes(f.bytes, f.length));
                offset += f.present ? f.length : 0;
            }
            return success();
        }
        for (const Form &f : t->forms)
            if (f.present) BV_TRY(sink.bytes(f.bytes, f.length));
        return success();
    }));
    if (sink.at != data) return failure(Status::INTERNALERROR, "the version section's forms are misplaced");

    // The same order in which open() reads the head: four counts, five offsets, then the length,
    // which is data as it now stands at the section's end.
    Writer h;
    h.u32(versions);
    h.u32(schemas);
    h.u32(static_cast<uint32_t>(objectCount));
    h.u32(static_cast<uint32_t>(runCount));
    for (uint64_t at : {versionsAt, schemasAt, objectsAt, runsAt, dataAt}) h.u64(at);
    h.u64(data);
    head = std::move(h.out);
    return success();
}

}  // namespace bv
