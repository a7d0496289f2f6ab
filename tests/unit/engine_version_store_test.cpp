// The version section against a plain model: random histories of objects made, changed (also
// back to an earlier form) and removed, of schema changes and of named versions, kept through
// checkpoints that each build the next section from the last; every version, read back from the
// section over the table's state, is the state it named, and the section keeps the fewest forms
// that can give it. Damage anywhere in a section fails the reads that meet it and the next build,
// and never reads as another state.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "codec.h"
#include "table_file.h"
#include "version_store.h"

namespace {

// An object's form: a class (one varint byte, 5 to 8) and some payload.
using State = std::map<bv::ObjectId, std::string>;

struct NamedState {
    State objects;
    uint64_t commitCount = 0;
    bv::ObjectId nextId = 1;
    std::string schema;
};

struct Change {
    bv::ObjectId id;
    std::optional<std::string> form;  // none: removed
};

struct Commit {
    std::vector<Change> changes;
    bool named = false;
    uint64_t count = 0;
    bv::ObjectId nextId = 1;
    std::string schema;
};

bv::Form formOf(const std::optional<std::string> &f) { return f ? bv::Form::of(*f) : bv::Form::absent(); }

std::optional<std::string> find(const State &s, bv::ObjectId id) {
    auto it = s.find(id);
    if (it == s.end()) return std::nullopt;
    return it->second;
}

// A history with checkpoints. Each checkpoint builds the section of the new table from the last
// one's (the base state and its section) and the commits since.
class History {
public:
    struct Shape {
        uint32_t seed;
        int commits;
        int versionEvery;     // one commit in this many names a version (on average)
        int checkpointEvery;  // one commit in this many is followed by a checkpoint (on average)
        bool converted;       // the first checkpoint gets the versions before it whole, as a conversion does
    };

    explicit History(const Shape &shape) : shape_(shape), rng_(shape.seed) {}

    void run() {
        for (int n = 0; n < shape_.commits; ++n) {
            commit();
            if (pick(shape_.checkpointEvery) == 0 || n + 1 == shape_.commits) {
                checkpoint();
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }

    // Every version reads its state; the section keeps the fewest forms and objects that can.
    void verify(const std::string &section, const std::string &head) const {
        bv::VersionSection s;
        ASSERT_TRUE(bv::VersionSection::open(bytes(section), section.size(), head, "test", s).ok());
        ASSERT_EQ(s.versionCount(), versions_.size());
        const std::map<bv::ObjectId, long> last = lastDiffering();
        std::map<std::string, uint32_t> schemaNumbers;
        std::set<uint32_t> numbers;
        for (uint32_t j = 0; j < versions_.size(); ++j) {
            const NamedState &v = versions_[j];
            bv::VersionInfo info;
            ASSERT_TRUE(s.version(j, info).ok());
            EXPECT_EQ(info.commitCount, v.commitCount) << "version " << j;
            EXPECT_EQ(info.nextId, v.nextId) << "version " << j;
            bv::Form schema;
            ASSERT_TRUE(s.schema(info.schema, schema).ok());
            EXPECT_EQ(std::string(reinterpret_cast<const char *>(schema.bytes), schema.length), v.schema);
            auto known = schemaNumbers.emplace(v.schema, info.schema);
            EXPECT_EQ(known.first->second, info.schema) << "one schema, one number";
            if (known.second) {
                EXPECT_TRUE(numbers.insert(info.schema).second) << "one number, one schema";
            }

            State got;
            size_t differences = 0;
            ASSERT_TRUE(read(s, j, table_, got, differences).ok());
            EXPECT_EQ(got, v.objects) << "version " << j;
            size_t expected = 0;
            for (const auto &o : last) expected += o.second >= static_cast<long>(j);
            EXPECT_EQ(differences, expected) << "version " << j << ": its difference";
        }
        size_t objects = 0;
        for (const auto &o : last) objects += o.second >= 0;
        EXPECT_EQ(s.runCount(), fewestRuns(last)) << "forms kept";
        EXPECT_EQ(s.objectCount(), objects) << "objects kept";
    }

    // Version j as the section gives it over the table's state.
    bv::Outcome read(const bv::VersionSection &s, uint32_t j, const State &table, State &out, size_t &differences) const {
        State got = table;
        differences = 0;
        BV_TRY(s.forEachDifference(j, [&](bv::ObjectId id, bv::ObjectId tableClass, const bv::Form &form) {
            ++differences;
            auto held = find(table_, id);
            const bv::ObjectId expected = held ? static_cast<unsigned char>((*held)[0]) : 0;
            if (tableClass != expected) return bv::failure(bv::Status::FATAL, "a wrong table class");
            if (form.present) got[id] = std::string(reinterpret_cast<const char *>(form.bytes), form.length);
            else got.erase(id);
            return bv::success();
        }));
        out = std::move(got);
        return bv::success();
    }

    const std::string &section() const { return section_; }
    const std::string &head() const { return head_; }
    const State &table() const { return table_; }
    size_t versionCount() const { return versions_.size(); }
    const NamedState &version(size_t j) const { return versions_[j]; }

    // Builds the next section from the current one with nothing new.
    bv::Outcome rebuild(const std::string &section, const std::string &head, std::string &out) const {
        bv::VersionSection old;
        BV_TRY(bv::VersionSection::open(bytes(section), section.size(), head, "test", old));
        bv::SectionBuilder builder(old, baseForms(table_));
        std::string newHead;
        return builder.write(appender(out), newHead);
    }

private:
    static const uint8_t *bytes(const std::string &s) { return reinterpret_cast<const uint8_t *>(s.data()); }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

    std::string newForm() {
        std::string f(1, static_cast<char>(5 + pick(4)));
        for (int n = pick(12); n-- > 0;) f += static_cast<char>('a' + pick(3));
        return f;
    }

    void commit() {
        Commit c;
        std::set<bv::ObjectId> touched;
        for (int k = 1 + pick(4); k-- > 0;) {
            const int what = pick(10);
            if (what < 3 || live_.empty()) {
                const bv::ObjectId id = nextId_++;
                c.changes.push_back({id, newForm()});
                live_[id] = c.changes.back().form.value();
                touched.insert(id);
                continue;
            }
            auto it = live_.begin();
            std::advance(it, pick(static_cast<int>(live_.size())));
            const bv::ObjectId id = it->first;
            if (!touched.insert(id).second) continue;
            if (what < 5) {
                c.changes.push_back({id, std::nullopt});
                live_.erase(id);
            } else {
                // A new form, or back to one the object had (the same bytes again).
                std::vector<std::string> &had = earlier_[id];
                std::string f = what < 7 && !had.empty() ? had[static_cast<size_t>(pick(static_cast<int>(had.size())))] : newForm();
                had.push_back(it->second);
                it->second = f;
                c.changes.push_back({id, f});
            }
        }
        if (pick(15) == 0) {
            schema_ = "schema " + std::to_string(++schemaCount_);
            nextId_ += 2;  // the schema's own identifiers
        }
        c.count = ++commits_;
        c.nextId = nextId_;
        c.schema = schema_;
        c.named = pick(shape_.versionEvery) == 0;
        if (c.named) versions_.push_back(NamedState{live_, c.count, nextId_, schema_});
        log_.push_back(std::move(c));
        states_.push_back(live_);
    }

    static bv::SectionBuilder::BaseForms baseForms(const State &base) {
        return [&base](bv::ObjectId id, bv::Form &out) {
            auto it = base.find(id);
            out = it == base.end() ? bv::Form::absent() : bv::Form::of(it->second);
            return bv::success();
        };
    }

    static bv::SectionBuilder::Put appender(std::string &out) {
        return [&out](const void *p, size_t n) {
            out.append(static_cast<const char *>(p), n);
            return bv::success();
        };
    }

    void checkpoint() {
        bv::VersionSection old;
        ASSERT_TRUE(bv::VersionSection::open(bytes(section_), section_.size(), head_, "test", old).ok());
        // The first checkpoint of a converted history starts from a state inside the log: the
        // versions named before it come whole, as archived versions do.
        size_t from = 0;
        State base = table_;
        std::vector<size_t> whole;
        if (shape_.converted && !convertedOnce_ && !log_.empty()) {
            convertedOnce_ = true;
            from = static_cast<size_t>(pick(static_cast<int>(log_.size())));
            base = states_[from];
            for (size_t j = 0; j < versions_.size() && versions_[j].commitCount <= log_[from].count; ++j) whole.push_back(j);
            ++from;
        }
        bv::SectionBuilder builder(old, baseForms(base));
        uint32_t number = 0;
        for (size_t j : whole) {
            const NamedState &v = versions_[j];
            ASSERT_TRUE(builder.addVersion(v.commitCount, v.nextId, bv::Form::of(v.schema), number).ok());
            ASSERT_EQ(number, j);
            std::set<bv::ObjectId> ids;
            for (const auto &o : v.objects) ids.insert(o.first);
            for (const auto &o : base) ids.insert(o.first);
            for (bv::ObjectId id : ids) {
                auto then = find(v.objects, id);
                if (then != find(base, id)) {
                    ASSERT_TRUE(builder.differs(id, formOf(then)).ok());
                }
            }
        }
        for (size_t k = from; k < log_.size(); ++k) {
            const Commit &c = log_[k];
            for (const Change &change : c.changes) ASSERT_TRUE(builder.change(change.id, formOf(change.form)).ok());
            if (!c.named) continue;
            ASSERT_TRUE(builder.addVersion(c.count, c.nextId, bv::Form::of(c.schema), number).ok());
            ASSERT_EQ(versions_[number].commitCount, c.count);
        }
        std::string section, head;
        ASSERT_TRUE(builder.write(appender(section), head).ok());
        section_ = std::move(section);
        head_ = std::move(head);
        table_ = live_;
        log_.clear();
        states_.clear();
        verify(section_, head_);
    }

    std::optional<std::string> formAt(size_t j, bv::ObjectId id) const { return find(versions_[j].objects, id); }

    // For every object of any version or the table, the last version at which its form is not
    // the table's (-1 for none).
    std::map<bv::ObjectId, long> lastDiffering() const {
        std::map<bv::ObjectId, long> last;
        for (const NamedState &v : versions_)
            for (const auto &o : v.objects) last[o.first] = -1;
        for (const auto &o : table_) last[o.first] = -1;
        for (auto &o : last)
            for (size_t j = versions_.size(); j-- > 0 && o.second < 0;)
                if (formAt(j, o.first) != find(table_, o.first)) o.second = static_cast<long>(j);
        return last;
    }

    // One run per stretch of versions with one form, up to the last that differs from the table.
    size_t fewestRuns(const std::map<bv::ObjectId, long> &last) const {
        size_t n = 0;
        for (const auto &o : last)
            for (long j = 0; j <= o.second; ++j)
                n += j == 0 || formAt(static_cast<size_t>(j), o.first) != formAt(static_cast<size_t>(j - 1), o.first);
        return n;
    }

    Shape shape_;
    std::mt19937 rng_;
    State live_, table_;
    std::map<bv::ObjectId, std::vector<std::string>> earlier_;
    bv::ObjectId nextId_ = 1;
    std::string schema_ = "schema 0";
    int schemaCount_ = 0;
    uint64_t commits_ = 0;
    std::vector<NamedState> versions_;
    std::vector<Commit> log_;
    std::vector<State> states_;  // after each commit of the log
    std::string section_, head_;
    bool convertedOnce_ = false;
};

void PrintTo(const History::Shape &k, std::ostream *os) {
    *os << "seed " << k.seed << ", " << k.commits << " commits, a version every " << k.versionEvery
        << ", a checkpoint every " << k.checkpointEvery << (k.converted ? ", converted" : "");
}

class VersionSectionTest : public ::testing::TestWithParam<History::Shape> {};

TEST_P(VersionSectionTest, EveryVersionReadsItsStateFromTheFewestForms) {
    History history(GetParam());
    history.run();
}

std::vector<History::Shape> shapes() {
    std::vector<History::Shape> out;
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        out.push_back({seed, 300, 8, 40, false});   // versions now and then, checkpoints more rarely
        out.push_back({seed, 200, 1, 25, false});   // a version at every commit
        out.push_back({seed, 200, 3, 3, false});    // checkpoints about as often as versions
        out.push_back({seed, 200, 6, 30, true});    // a conversion: the versions before the first checkpoint given whole
    }
    out.push_back({7, 100, 1000, 10, false});       // hardly a version
    return out;
}

INSTANTIATE_TEST_SUITE_P(RandomHistories, VersionSectionTest, ::testing::ValuesIn(shapes()),
                         [](const ::testing::TestParamInfo<History::Shape> &p) {
                             const History::Shape &k = p.param;
                             return "Seed" + std::to_string(k.seed) + "_VersionEvery" + std::to_string(k.versionEvery) +
                                    "_CheckpointEvery" + std::to_string(k.checkpointEvery) +
                                    (k.converted ? "_Converted" : "");
                         });

TEST(VersionSectionDamageTest, DamageFailsTheReadsThatMeetItAndTheNextBuild) {
    History history({11, 150, 3, 30, false});
    history.run();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string &good = history.section();
    ASSERT_GT(good.size(), 200u);
    std::string rebuilt;
    ASSERT_TRUE(history.rebuild(good, history.head(), rebuilt).ok());
    EXPECT_EQ(rebuilt, good) << "a section built again from itself, with nothing new";
    for (size_t at = 0; at < good.size(); at += 7) {
        std::string bad = good;
        bad[at] ^= 0x10;
        bv::VersionSection s;
        ASSERT_TRUE(bv::VersionSection::open(reinterpret_cast<const uint8_t *>(bad.data()), bad.size(), history.head(),
                                             "test", s)
                        .ok());
        int failed = 0;
        for (uint32_t j = 0; j < history.versionCount(); ++j) {
            State got;
            size_t differences = 0;
            bv::VersionInfo info;
            bv::Form schema;
            bv::Outcome o = s.version(j, info);
            if (o.ok()) o = s.schema(info.schema, schema);
            if (o.ok()) o = history.read(s, j, history.table(), got, differences);
            if (o.ok()) {
                EXPECT_EQ(got, history.version(j).objects) << "byte " << at << ", version " << j;
                EXPECT_EQ(info.nextId, history.version(j).nextId) << "byte " << at << ", version " << j;
            } else {
                EXPECT_EQ(o.status(), bv::Status::DBNOTINIT) << o.message();
                ++failed;
            }
        }
        std::string copy;
        bv::Outcome built = history.rebuild(bad, history.head(), copy);
        EXPECT_EQ(built.status(), bv::Status::DBNOTINIT) << "byte " << at << ": the damage was copied";
        EXPECT_GT(failed, 0) << "byte " << at << ": every byte is read by some version";
    }
}

TEST(VersionSectionDamageTest, AHeadThatDoesNotFitTheSectionIsRefused) {
    History history({12, 40, 2, 20, false});
    history.run();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const std::string &section = history.section(), &head = history.head();
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(section.data());
    bv::VersionSection s;
    struct Case {
        const char *what;
        uint64_t length;
        std::string head;
    };
    std::string longer = head, far = head;
    longer[0] = static_cast<char>(0x7f);  // more versions than the section holds
    far[16 + 8 * 2] = static_cast<char>(0xff);  // the objects' array elsewhere
    const Case cases[] = {
        {"cut short", section.size() - 1, head},
        {"a head cut short", section.size(), head.substr(0, head.size() - 1)},
        {"a head too long", section.size(), head + "x"},
        {"more versions than fit", section.size(), longer},
        {"an array out of its place", section.size(), far},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(bv::VersionSection::open(bytes, k.length, k.head, "test", s).status(), bv::Status::DBNOTINIT) << k.what;
    }
    EXPECT_TRUE(bv::VersionSection::open(bytes, section.size(), head, "test", s).ok());
    EXPECT_TRUE(bv::VersionSection::open(bytes, 0, "", "test", s).ok());
    EXPECT_EQ(s.versionCount(), 0u);
}

// A table written with a version section keeps it, and keeps its versions in each of their places
// and the archives left to remove; the section read from the mapped table gives every version
// over the table's records.
TEST(VersionSectionTableTest, ATableKeepsItsSectionItsVersionListAndItsArchivesLeft) {
    History history({13, 120, 3, 25, false});
    history.run();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    char path[] = "/tmp/bv-section-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    struct Closer {
        int fd;
        const char *path;
        ~Closer() {
            close(fd);
            unlink(path);
        }
    } closer{fd, path};

    bv::FileHeader header;
    header.nonce = 0x1234;
    header.serial = 5;
    header.commitCount = 9;
    bv::TableWriter writer(fd, path, header);
    bv::ObjectId nextId = 1;
    for (const auto &o : history.table()) {
        ASSERT_TRUE(writer.addObject(o.first, static_cast<unsigned char>(o.second[0]),
                                     reinterpret_cast<const uint8_t *>(o.second.data()), o.second.size())
                        .ok());
        nextId = o.first + 1;
    }
    const std::string &section = history.section();
    for (size_t at = 0; at < section.size(); at += 1000)
        ASSERT_TRUE(writer.addSectionBytes(section.data() + at, std::min<size_t>(1000, section.size() - at)).ok());
    bv::TableContents contents;
    contents.nextId = nextId + 100;
    contents.versions = {{"whole", 0, 0, bv::kVersionInWholeFile, 0},
                         {"in_a_file", 3, 4567, bv::kVersionInFile, 0},
                         {"in_the_section", 0, 0, bv::kVersionInSection, 2}};
    contents.leftArchives = {0, 3};
    contents.sectionHead = history.head();
    ASSERT_TRUE(writer.finish(contents).ok());

    const off_t size = lseek(fd, 0, SEEK_END);
    uint8_t head[bv::kFileHeaderSize];
    ASSERT_EQ(pread(fd, head, sizeof head, 0), static_cast<ssize_t>(sizeof head));
    bv::FileHeader read;
    ASSERT_TRUE(bv::parseFileHeader(head, sizeof head, read).ok());
    EXPECT_EQ(read.format, bv::kTableFormat);
    std::shared_ptr<const bv::TableFile> table;
    bv::TableContents back;
    bv::Outcome opened = bv::TableFile::open(fd, static_cast<uint64_t>(size), path, read, table, back);
    ASSERT_TRUE(opened.ok()) << opened.message();
    ASSERT_EQ(back.versions.size(), contents.versions.size());
    for (size_t k = 0; k < back.versions.size(); ++k) {
        const bv::NamedVersion &a = back.versions[k], &b = contents.versions[k];
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.place, b.place) << a.name;
        EXPECT_EQ(a.serial, b.serial) << a.name;
        EXPECT_EQ(a.offset, b.offset) << a.name;
        EXPECT_EQ(a.number, b.number) << a.name;
    }
    EXPECT_EQ(back.leftArchives, contents.leftArchives);

    State records;
    for (bv::ObjectId id = 1; id < contents.nextId; ++id) {
        bv::Form f;
        ASSERT_TRUE(table->record(id, f).ok());
        if (f.present) records[id] = std::string(reinterpret_cast<const char *>(f.bytes), f.length);
    }
    EXPECT_EQ(records, history.table());
    bv::VersionSection s;
    ASSERT_TRUE(table->versionSection(s).ok());
    ASSERT_EQ(s.versionCount(), history.versionCount());
    for (uint32_t j = 0; j < s.versionCount(); ++j) {
        State got;
        size_t differences = 0;
        ASSERT_TRUE(history.read(s, j, records, got, differences).ok());
        EXPECT_EQ(got, history.version(j).objects) << "version " << j;
    }
}

}  // namespace
