// The version section of a table: the named versions older than the table, each kept as its
// difference from the table's state (storage.h gives the design). The section is read on demand
// from the mapped table (VersionSection); a checkpoint builds the next one from it and from what
// happened since its table (SectionBuilder), copying the old forms as bytes.
//
// Layout (little-endian; offsets from the start of the section, which lies in the table):
//   four arrays of fixed-size records, each in chunks of up to 128 records, a chunk followed by
//   the checksum u64 of its records (seeded with the chunk's offset):
//     versions, oldest first: commit count u64 (0 for a version of format 1, which kept none),
//       next identifier u32, schema number u32
//     schemas, each distinct one once: offset u64, length u32, checksum u64 of the bytes
//     objects, by last version descending, then identifier ascending: identifier u32, table class
//       u32 (of the table's form; 0 when the table holds no such object), last version u32, first
//       run u32, run count u32, data offset u64
//     runs, each object's together and in version order: the last version it serves u32 (it
//       serves from the one after the run before, or from 0), offset u32 (from the object's data
//       offset), length u32 (kAbsentForm: the object did not exist), checksum u64 of the form
//       (seeded with the identifier and the last version)
//   then the data: the schemas (codec.h's encoding), then each object's forms (codec.h's object
//   form) in run order.
// The head, which the table's footer keeps: the four counts u32, the offsets of the four arrays
// and of the data u64, the section's length u64.
// Invariants: an object's runs cover the versions 0 to its last version, none of them empty and
// no two in a row of the same form; the last one's form is not the table's. At every version after
// its last one the object reads as the table holds it, so version j's difference is the leading
// objects whose last version is j or later. Every count, offset and length read is checked
// against the section before use, and each chunk, schema and form against its checksum when read;
// damage fails that read with BRENVIK_DBNOTINIT.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "status.h"
#include "values.h"

namespace bv {

class Database;

constexpr uint32_t kAbsentForm = UINT32_MAX;

// The form of an object at some state: codec.h's object form, or its absence. The bytes belong
// to whoever handed the form out.
struct Form {
    const uint8_t *bytes = nullptr;
    size_t length = 0;
    bool present = false;

    static Form absent() { return Form{}; }
    static Form of(const void *p, size_t n) { return Form{static_cast<const uint8_t *>(p), n, true}; }
    static Form of(const std::string &s) { return of(s.data(), s.size()); }
};
bool sameForm(const Form &a, const Form &b);

struct VersionInfo {
    uint64_t commitCount = 0;
    ObjectId nextId = 1;
    uint32_t schema = 0;  // its number in the section
};

class VersionSection {
public:
    VersionSection() = default;  // no versions

    // The section in `bytes` with the head the footer keeps (empty: no section); path names the
    // file in messages. BRENVIK_DBNOTINIT when the head does not fit the bytes.
    static Outcome open(const uint8_t *bytes, uint64_t length, const std::string &head, const std::string &path,
                        VersionSection &out);

    uint32_t versionCount() const { return versions_.count; }
    uint32_t objectCount() const { return objects_.count; }
    uint32_t runCount() const { return runs_.count; }

    Outcome version(uint32_t number, VersionInfo &out) const;
    // The encoded schema (codec.h) of that number.
    Outcome schema(uint32_t number, Form &out) const;
    // Calls f(id, table class, form) for each object of version `number`'s difference, with its
    // form at that version, stopping at the first failure f gives.
    Outcome forEachDifference(uint32_t number,
                              const std::function<Outcome(ObjectId, ObjectId, const Form &)> &f) const;

private:
    friend class SectionBuilder;
    friend Outcome versionState(const Database &, const VersionSection &, uint32_t, std::shared_ptr<Database> &);
    struct Array {
        uint64_t at = 0;
        uint32_t count = 0;
        uint32_t size = 0;
        mutable std::vector<uint8_t> checked;  // by chunk
    };
    struct Entry {
        ObjectId id = 0, tableClass = 0;
        uint32_t last = 0, firstRun = 0, runCount = 0;
        uint64_t data = 0;
    };
    struct Run {
        uint32_t last = 0, offset = 0, length = 0;
        uint64_t sum = 0;
    };

    Outcome damaged(const std::string &what) const;
    Outcome record(const Array &a, uint32_t index, const uint8_t *&out) const;
    Outcome schemaRecord(uint32_t number, uint64_t &offset, uint32_t &length, uint64_t &sum) const;
    Outcome entry(uint32_t index, Entry &out) const;
    // The k-th run of an entry; its form, checked.
    Outcome run(const Entry &e, uint32_t k, Run &out) const;
    Outcome form(const Entry &e, const Run &r, Form &out) const;
    // The run of an entry that serves version j (j <= e.last).
    Outcome runServing(const Entry &e, uint32_t j, Run &out) const;

    const uint8_t *bytes_ = nullptr;
    uint64_t length_ = 0;
    std::string path_;
    Array versions_, schemas_, objects_, runs_;
    uint64_t data_ = 0;
};

// The state of version `number`: the table's state (`table`, the table under no overlay, with the
// table's schema) under the version's difference, with its schema and next identifier.
// BRENVIK_DBNOTINIT when the section is damaged.
Outcome versionState(const Database &table, const VersionSection &section, uint32_t number,
                     std::shared_ptr<Database> &out);

// Builds the version section of a new table from the section of the table it replaces (the
// base) and from what happened since the base's state, in this order: the versions of archives
// being converted, each with its differences from the base state; then the commits since, each
// one's changes and then, when it named one, its version.
class SectionBuilder {
public:
    // base(id, form): the form the base state gives an object (absent when it holds none), valid
    // until the next call.
    using BaseForms = std::function<Outcome(ObjectId, Form &)>;
    // Writes bytes at the section's end.
    using Put = std::function<Outcome(const void *, size_t)>;

    SectionBuilder(const VersionSection &old, BaseForms base);
    ~SectionBuilder();
    SectionBuilder(const SectionBuilder &) = delete;
    SectionBuilder &operator=(const SectionBuilder &) = delete;

    // The next version: the state the changes so far made, or, for an archive's version given
    // whole, the base state with the differences that follow. Its number is handed back.
    Outcome addVersion(uint64_t commitCount, ObjectId nextId, const Form &schema, uint32_t &number);
    // An object in which the version added last, given whole, differs from the base state, once
    // each, with its form there; only before any change.
    Outcome differs(ObjectId id, const Form &form);
    // A change of a commit since the base state: the object's new form (absent: removed).
    Outcome change(ObjectId id, const Form &form);

    uint32_t versionCount() const;
    // Writes the section through put and gives its head (for the footer).
    Outcome write(const Put &put, std::string &head);

private:
    struct Segment {
        uint32_t start;  // the first version it serves
        Form form;
    };
    struct Timeline {
        Form base;
        std::vector<Segment> segments;  // [0] is the base's, whose start is set when written
        std::vector<Segment> old;       // the runs of the old section
        // Made when written.
        std::vector<VersionSection::Run> runs;
        std::vector<Form> forms;
        ObjectId tableClass = 0;
    };
    struct NewVersion {
        uint64_t commitCount;
        ObjectId nextId;
        uint32_t schema;
    };

    Outcome timeline(ObjectId id, Timeline *&out);
    Form keep(const Form &form);
    void addSegment(Timeline &t, uint32_t start, const Form &form);
    Outcome prepare();
    void finishTimeline(ObjectId id, Timeline &t);

    const VersionSection &old_;
    BaseForms base_;
    std::deque<std::string> kept_;  // the bytes of forms and schemas not in the old section
    std::unordered_map<ObjectId, Timeline> timelines_;
    std::vector<NewVersion> versions_;
    std::vector<Form> newSchemas_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> schemaBySum_;
    bool changed_ = false;
    bool givenWhole_ = false;  // the version added last was given whole
};

}  // namespace bv
