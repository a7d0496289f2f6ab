// Outcomes of engine operations.
//
// Every engine operation that can fail returns an Outcome: a Status (one per name of the library's
// status table) and, on failure, a text for BvError. The engine never deals in numeric codes; the
// C layer turns a Status into the code of its command's numbering with code(), and runs its body
// inside guard(), which also turns every escaping C++ exception into a failure status. So no
// exception ever crosses the C interface.
#pragma once

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "brenvik.h"

namespace bv {

enum class Status : int {
#define BV_STATUS_ENUMERATOR(name, m1, m2, sev) name,
    BRENVIK_STATUS_TABLE(BV_STATUS_ENUMERATOR)
#undef BV_STATUS_ENUMERATOR
};

// The status code of a Status in numbering 1 or 2 (any other numbering is taken as 1).
int32_t code(Status status, int numbering);
// "BRENVIK_<NAME>" of a Status.
const char *statusName(Status status);
// A status is a success when its code is odd (SUCCESS alone in practice).
bool isSuccess(Status status);

class Outcome {
public:
    Outcome() = default;  // success
    Outcome(Status status, std::string message) : status_(status), message_(std::move(message)) {}

    bool ok() const { return status_ == Status::SUCCESS || isSuccess(status_); }
    explicit operator bool() const { return ok(); }
    Status status() const { return status_; }
    const std::string &message() const { return message_; }

private:
    Status status_ = Status::SUCCESS;
    std::string message_;
};

inline Outcome success() { return Outcome(); }
inline Outcome failure(Status status, std::string message) {
    return Outcome(status, std::move(message));
}

// Returns from the enclosing function when an Outcome-valued expression failed.
#define BV_TRY(expr)                          \
    do {                                      \
        ::bv::Outcome bv_try_outcome_ = (expr); \
        if (!bv_try_outcome_.ok()) return bv_try_outcome_; \
    } while (0)

// Turns an outcome into the status code of the given numbering; on failure the BvError text
// becomes the outcome's message.
int32_t finish(const Outcome &outcome, int numbering);

// Runs body (a callable returning Outcome) for a C entry: its outcome becomes the status code of
// the numbering; std::bad_alloc becomes BRENVIK_MEMORYFAULT and any other exception
// BRENVIK_INTERNALERROR, each with a text. Never throws.
template <class Body>
int32_t guard(int numbering, Body &&body) noexcept {
    try {
        return finish(body(), numbering);
    } catch (const std::bad_alloc &) {
        return finish(failure(Status::MEMORYFAULT, "out of memory"), numbering);
    } catch (const std::exception &e) {
        try {
            return finish(failure(Status::INTERNALERROR, std::string("internal error: ") + e.what()),
                          numbering);
        } catch (...) {
        }
    } catch (...) {
    }
    return code(Status::INTERNALERROR, numbering);
}

}  // namespace bv
