// Handed-out names are tracked by address; only tracked addresses are ever freed.
#include "memory.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_set>

#include "process_state.h"

namespace bv {
namespace {
std::unordered_set<void *> &handedOut() { return processState().handedOutNames; }
}  // namespace

char *handOutName(const std::string &text) {
    char *p = static_cast<char *>(std::malloc(text.size() + 1));
    if (!p) throw std::bad_alloc();
    std::memcpy(p, text.c_str(), text.size() + 1);
    try {
        // The insert can throw while the set grows; the block is freed then, since neither the set
        // nor the caller would hold its address.
        handedOut().insert(p);
    } catch (...) {
        std::free(p);
        throw;
    }
    return p;
}

bool releaseName(void *name) {
    // The erase both tests and forgets the address, so it has left the set before free lets malloc
    // use it again.
    if (!name || handedOut().erase(name) == 0) return false;
    std::free(name);
    return true;
}

size_t handedOutNames() { return handedOut().size(); }

}  // namespace bv
