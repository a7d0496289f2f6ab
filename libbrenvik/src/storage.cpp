// Database files: names, folders, creation, and the whole-file format 1.
#include "storage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <random>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "codec.h"
#include "files.h"
#include "table_file.h"

namespace bv {
namespace {

const char kMagic[8] = {'B', 'R', 'V', 'N', 'K', 'D', 'B', '\x1a'};
// The fields add up to it: 8 bytes of magic, two u32 and four u64. The payload starts right behind
// them.
constexpr size_t kLegacyHeaderSize = 48;

CommitStepHook gCommitStepHook = nullptr;

std::string errnoText() { return std::strerror(errno); }

// h carries a hash on: passing the hash of one range as h for the next gives the hash of the two
// joined, without copying them together.
uint64_t fnv1a(const uint8_t *p, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

Outcome damaged(const std::string &what) {
    return failure(Status::DBNOTINIT, "the database file is damaged: " + what);
}

}  // namespace

void setCommitStepHook(CommitStepHook hook) { gCommitStepHook = hook; }

void commitStepDone(int step) {
    if (gCommitStepHook) gCommitStepHook(step);
}

// ---- format 1

std::string encodeDatabase(const Database &db) {
    Writer w;
    w.u32(db.nextId);
    writeSchema(w, db.schema);
    // Pointers are gathered first because the count is written ahead of the objects. An object the
    // store passes as null is looked up by its identifier instead.
    std::vector<const Object *> objects;
    db.store.forEachObject([&](ObjectId id, const Object *o, const uint8_t *, size_t) {
        objects.push_back(o ? o : db.findObject(id));
        return success();
    });
    w.u32(static_cast<uint32_t>(objects.size()));
    for (const Object *o : objects) {
        w.u32(o->id);
        w.u32(o->cls);
        w.u32(static_cast<uint32_t>(o->values.size()));
        for (const Value &v : o->values) w.typedValue(v);
        w.u32(static_cast<uint32_t>(o->successors.size()));
        // Predecessors are not written; decodeDatabase derives them from the successors.
        for (const auto &list : o->successors) w.ids(list);
    }
    // w.out is a member, so without the move the return would copy the whole encoding.
    return std::move(w.out);
}

// Reads the fields in exactly the order encodeDatabase writes them; a change to one needs the same
// change in the other. The state is built in a local and moved to out at the very end, so a
// failure leaves out as it was.
Outcome decodeDatabase(const std::string &bytes, Database &out) {
    Reader r(bytes.data(), bytes.size());
    Database db;
    db.nextId = r.u32();
    // The test for at least 1 stands before the subtraction, which would wrap for 0. The highest
    // identifier in use is at most nextId - 1.
    if (r.bad() || db.nextId < 1 || db.nextId - 1 > kMaxObjectId || !readSchema(r, db.nextId, db.schema))
        return damaged("inconsistent schema");
    const Schema &s = db.schema;
    std::map<ObjectId, Object> objects;
    // An object takes at least 16 bytes: identifier, class, number of values and number of
    // successor lists, 4 bytes each.
    for (uint32_t n = r.count(16); n-- && !r.bad();) {
        Object o;
        o.id = r.u32();
        o.cls = r.u32();
        const ClassDef *c = s.findClass(o.cls);
        // Objects and schema definitions share one range of identifiers, so an object may not
        // carry one that names a definition. The null test on c also guards the uses of c below.
        if (!c || o.id < 1 || o.id >= db.nextId || s.kindOf(o.id) != SchemaKind::None) return damaged("bad object");
        uint32_t nv = r.count(4);
        // Values are stored without their attribute, by position: value i belongs to attribute i
        // of the class. Successor lists pair with relationships the same way.
        if (nv != c->attributes.size()) return damaged("object values do not match the class");
        o.values.resize(nv);
        for (uint32_t i = 0; i < nv && !r.bad(); ++i) {
            if (!r.typedValue(o.values[i])) return damaged("bad value");
            // A null fits an attribute of any type.
            if (!o.values[i].isNull() && o.values[i].type() != s.findAttribute(c->attributes[i])->type)
                return damaged("value of the wrong type");
        }
        uint32_t ns = r.count(4);
        if (ns != c->relationships.size()) return damaged("object links do not match the class");
        o.successors.resize(ns);
        for (uint32_t i = 0; i < ns && !r.bad(); ++i) o.successors[i] = r.ids();
        if (!objects.emplace(o.id, std::move(o)).second) return damaged("object stored twice");
    }
    // Bytes left over are damage too, so the caller must pass exactly one encoded database.
    if (r.bad() || !r.atEnd()) return damaged("bad object list");
    // Successors must be live objects of the destination class, each once; predecessors are
    // their reverse.
    for (auto &e : objects) {
        const ClassDef *c = s.findClass(e.second.cls);
        for (size_t i = 0; i < e.second.successors.size(); ++i) {
            const RelationshipDef *rel = s.findRelationship(c->relationships[i]);
            // The check sorts a copy, since the stored order of the successors must survive.
            // Sorting puts repeats side by side: 7, 3, 7 becomes 3, 7, 7.
            std::vector<ObjectId> seen = e.second.successors[i];
            std::sort(seen.begin(), seen.end());
            if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return damaged("repeated successor");
            if (rel->cardinality == Cardinality::One && seen.size() > 1) return damaged("too many successors");
            for (ObjectId sid : seen) {
                auto so = objects.find(sid);
                if (so == objects.end() || !s.isSubclassOf(so->second.cls, rel->destination))
                    return damaged("bad successor");
                // The map is walked by rising identifier, so the predecessors of an object come
                // out in that order whatever the order in the file.
                so->second.predecessors.emplace_back(rel->id, e.first);
            }
        }
    }
    // Objects move into the store after all links are checked, because the checks look up other
    // objects in this map.
    for (auto &e : objects) db.store.insert(std::move(e.second));
    db.rebuildDerived();
    out = std::move(db);
    return success();
}

Outcome readLegacyFile(const std::string &bytes, const std::string &path, Database &db, uint64_t &commitCount,
                       std::vector<LegacyVersion> &versions) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
    // The size is tested first so that the comparison and the header reads below stay inside the
    // bytes.
    if (bytes.size() < kLegacyHeaderSize || std::memcmp(p, kMagic, 8) != 0)
        return failure(Status::DBNOTINIT, path + " is not a database");
    Reader h(p + 8, kLegacyHeaderSize - 8);
    h.u32();
    h.u32();
    h.u64();  // nonce: format 2 draws its own
    // Declarators in one declaration are initialised from left to right, so these reads follow the
    // file: offsets 24, 32 and 40.
    const uint64_t generation = h.u64(), length = h.u64(), sum = h.u64();
    // The length must match exactly: a file of 1000 bytes has to state 952. A file cut short or
    // with bytes added fails here, before any hashing.
    if (length != bytes.size() - kLegacyHeaderSize) return damaged("wrong length");
    // The hash runs over the first 40 header bytes and goes on over the payload, leaving out just
    // the stored checksum itself.
    if (fnv1a(p + kLegacyHeaderSize, static_cast<size_t>(length), fnv1a(p, kLegacyHeaderSize - 8)) != sum)
        return damaged("checksum mismatch");
    Reader r(p + kLegacyHeaderSize, static_cast<size_t>(length));
    const uint64_t dbLength = r.u64();
    // The length is compared with what remains before it is used to cut out a piece.
    if (r.bad() || dbLength > r.remaining()) return damaged("bad payload");
    const size_t dbStart = kLegacyHeaderSize + 8;
    Database state;
    BV_TRY(decodeDatabase(bytes.substr(dbStart, static_cast<size_t>(dbLength)), state));
    r.skip(static_cast<size_t>(dbLength));
    std::vector<LegacyVersion> found;
    for (uint32_t n = r.count(12); n-- && !r.bad();) {
        LegacyVersion v;
        v.name = r.str();
        const uint64_t vlen = r.u64();
        if (r.bad() || vlen > r.remaining()) return damaged("bad version");
        // r counts from the start of the payload while bytes starts with the header, hence the
        // added header size. The version stays encoded: its inner consistency is not looked at
        // here.
        v.encoded = bytes.substr(kLegacyHeaderSize + r.pos(), static_cast<size_t>(vlen));
        r.skip(static_cast<size_t>(vlen));
        found.push_back(std::move(v));
    }
    if (r.bad() || !r.atEnd()) return damaged("bad version list");
    // The caller's places are set only now, when the whole file has been read, so a failure
    // changes none of them.
    db = std::move(state);
    commitCount = generation;
    versions = std::move(found);
    return success();
}

// ---- names and folders

Outcome checkPlainName(const std::string &name, size_t maxLength) {
    if (name.empty()) return failure(Status::EMPTYSTRING, "a name is needed");
    if (name.size() > maxLength)
        return failure(Status::DBNAMETOOLONG, "a name has at most " + std::to_string(maxLength) + " characters");
    for (char ch : name) {
        // Ranges are spelled out rather than left to isalnum, which follows the locale. Dots and
        // slashes are refused, so a name cannot leave the data folder or look like an archive's.
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
        if (!plain) return failure(Status::INVALARG, "a name holds only letters, digits and underscores: " + name);
    }
    return success();
}

Outcome dataFolder(std::string &out) {
    const char *data = std::getenv("BRENVIK_DATA");
    // A variable that is set but empty counts as unset.
    if (data && *data) {
        out = data;
        return success();
    }
    const char *home = std::getenv("HOME");
    if (home && *home) {
        out = std::string(home) + "/.brenvik/data";
        return success();
    }
    out = "/tmp/brenvik-" + std::to_string(static_cast<unsigned long>(getuid()));
    return success();
}

namespace {
// Declared ahead because databasePaths needs it before its definition below.
Outcome checkSharedFolder(const std::string &folder);
}  // namespace

std::string DatabasePaths::archive(uint64_t serial) const {
    // 5 is the length of ".bvdb": "/d/shop.bvdb" with serial 3 becomes "/d/shop.v3.bvdb". No
    // database can have that file, as a name holds no dot.
    return file.substr(0, file.size() - 5) + ".v" + std::to_string(serial) + ".bvdb";
}

Outcome databasePaths(const std::string &name, DatabasePaths &out) {
    BV_TRY(checkPlainName(name));
    DatabasePaths p;
    BV_TRY(dataFolder(p.folder));
    struct stat st;
    // A folder that does not exist yet is accepted, since createDatabaseFile asks for the paths
    // before it makes the folder.
    if (lstat(p.folder.c_str(), &st) == 0) BV_TRY(checkSharedFolder(p.folder));
    p.file = p.folder + "/" + name + ".bvdb";
    p.lock = p.folder + "/" + name + ".lock";
    p.temp = p.file + ".tmp.";
    out = std::move(p);
    return success();
}

namespace {

// Makes a folder and its missing parents, each mode 0700.
Outcome makeFolders(const std::string &path) {
    // Each slash after the first character, and the end of the path, closes a part: "/a/b" makes
    // "/a" and then "/a/b". Starting at 1 keeps the empty part before a leading slash from
    // reaching mkdir.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        // EEXIST also comes back when a plain file has that name, which is why the finished path
        // is checked below.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return failure(Status::SYSTEMERROR, "cannot make the folder " + part + ": " + errnoText());
    }
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))  // the data folder may be a link
        return failure(Status::SYSTEMERROR, "the data folder " + path + " is not a folder");
    return success();
}

// /tmp/brenvik-<uid> is shared ground: use it only when it is our own real folder.
Outcome checkSharedFolder(const std::string &folder) {
    // 13 is the length of the prefix. Other folders pass without a check, while a BRENVIK_DATA
    // that points under this prefix is checked like the default.
    if (folder.compare(0, 13, "/tmp/brenvik-") != 0) return success();
    struct stat st;
    // lstat does not follow a link, so a link fails the folder test even when it leads to a
    // folder. Any permission bit for group or others is refused: 0700 passes, 0750 does not.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return failure(Status::SYSTEMERROR, "the data folder " + folder + " is not a private folder of this user");
    return success();
}

}  // namespace

// Flushing a file does not put its directory entry on disk; that takes a flush of the folder
// itself.
Outcome syncFolder(const std::string &folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure(Status::SYSTEMERROR, "cannot open the data folder: " + errnoText());
    int rc = sys::fsyncFolder(fd);
    ::close(fd);
    if (rc != 0) return failure(Status::SYSTEMERROR, "cannot flush the data folder: " + errnoText());
    return success();
}

uint64_t randomNonce() {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
}

std::string randomName() {
    // 16 digits and the closing NUL. The format pads with zeros, so a small number still gives the
    // 16 digits that isRandomName asks for.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(randomNonce()));
    return name;
}

bool isRandomName(const std::string &name) {
    return name.size() == 16 && name.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void removeStaleFiles(const std::string &folder, const std::string &prefix, bool (*stale)(const std::string &rest)) {
    // prefix must begin with the folder and a slash: folder "/d" and prefix "/d/shop.bvdb.new."
    // leave "shop.bvdb.new.".
    const std::string start = prefix.substr(folder.size() + 1);  // the prefix's file name part
    DIR *dir = ::opendir(folder.c_str());
    // Cleaning up is best effort: neither an unreadable folder nor a failed unlink is reported to
    // the caller.
    if (!dir) return;
    while (const struct dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // stale is asked after the prefix has matched, and sees just what follows it.
        if (name.compare(0, start.size(), start) != 0 || !stale(name.substr(start.size()))) continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

namespace {

// "<pid>" (as earlier versions named it) or "<pid>.<random>": stale once that process has ended.
bool createEnded(const std::string &rest) {
    // Without a dot, find gives npos and the whole rest is taken as the number.
    const std::string pid = rest.substr(0, rest.find('.'));
    // At most 9 digits keeps the number within stol and a 32-bit pid_t; a longer one is treated as
    // not stale and the file stays.
    if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) return false;
    if (pid.size() < rest.size() && !isRandomName(rest.substr(pid.size() + 1))) return false;
    // Signal 0 sends nothing and just tests for the process. Only ESRCH means it has ended: EPERM
    // means it runs under another user. A number since taken by a new process keeps the file until
    // that one ends too.
    return ::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH;
}

}  // namespace

// A new file holds an empty table of serial 1; it appears under its name only complete (a link of
// a flushed temporary file), so a crash leaves no half-made database.
Outcome createDatabaseFile(const std::string &name) {
    DatabasePaths paths;
    BV_TRY(databasePaths(name, paths));
    BV_TRY(makeFolders(paths.folder));
    // databasePaths lets a missing folder pass, and makeFolders accepts one that someone else made
    // in the meantime, so the check has to be repeated now that the folder exists.
    BV_TRY(checkSharedFolder(paths.folder));
    const std::string prefix = paths.file + ".new.";
    removeStaleFiles(paths.folder, prefix, createEnded);
    struct stat st;
    // Gives the usual failure early, before a file is written. It does not settle a race between
    // two creates; the link below does.
    if (lstat(paths.file.c_str(), &st) == 0)
        return failure(Status::INVALCREATION, "a database named " + name + " exists");
    // The process number lets createEnded tell a leftover from a create still running; the random
    // part must have the form isRandomName accepts.
    const std::string temp = prefix + std::to_string(static_cast<long>(getpid())) + "." + randomName();
    int fd = -1;
    BV_TRY(openDataFile(temp, O_WRONLY | O_CREAT | O_EXCL, Status::SYSTEMERROR, fd, st));
    FileHeader header;
    header.nonce = randomNonce();
    header.serial = 1;
    TableWriter table(fd, temp, header);
    Outcome written = table.finish(TableContents{});
    // The contents are flushed before the link gives them the database's name, so that the name
    // cannot lead to an unwritten file after a crash.
    if (written.ok() && sys::fsync(fd) != 0)
        written = failure(Status::SYSTEMERROR, "cannot flush " + temp + ": " + errnoText());
    ::close(fd);
    // link fails with EEXIST when the name is taken, where a rename would replace the other
    // database. Of two creates racing for one name, one wins and the other gets INVALCREATION.
    if (written.ok() && sys::link(temp.c_str(), paths.file.c_str()) != 0)
        written = errno == EEXIST ? failure(Status::INVALCREATION, "a database named " + name + " exists")
                                  : failure(Status::SYSTEMERROR, "cannot create " + paths.file + ": " + errnoText());
    struct stat made;
    // Remembers which file was linked, for the check before taking the name back.
    const bool linked = written.ok() && ::lstat(paths.file.c_str(), &made) == 0;
    ::unlink(temp.c_str());
    // Returns only after the temporary name is removed, so a failed write or link leaves no file
    // behind on this path.
    BV_TRY(written);
    // The new name is on disk once the folder is flushed: a create that cannot make sure of that
    // takes the name back (while it is still the empty file it made) and is no create.
    Outcome flushed = syncFolder(paths.folder);
    if (!flushed.ok()) {
        struct stat now;
        // Same device and inode mean the name still leads to the file made here. The size must
        // match as well, because a commit appends to the file: if another process has already
        // committed into it, it is left in place.
        if (linked && ::lstat(paths.file.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
            now.st_size == made.st_size)
            ::unlink(paths.file.c_str());
        return failure(Status::SYSTEMERROR, flushed.message() + ": the database " + name + " is not created");
    }
    return success();
}

}  // namespace bv
