// The owner of the process-wide state and its teardown.
#include "process_state.h"

namespace bv {
namespace {

ProcessState *gState = nullptr;  // constant-initialised: null before any code of the library runs

// Made when the library is loaded, before any state: destroyed after every static made later and
// after every exit handler registered later.
struct Teardown {
    ~Teardown() {
        if (!gState) return;
        try {
            freeAllConnections();
        } catch (...) {
            // Out of memory while ending a transaction: the system releases the rest.
        }
        delete gState;
        gState = nullptr;
    }
} gTeardown;

}  // namespace

ProcessState &processState() {
    if (!gState) gState = new ProcessState;
    return *gState;
}

}  // namespace bv
