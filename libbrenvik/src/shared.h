// Reference counting for the pieces that committed states share: objects and the nodes of the
// persistent maps (id_trie.h, ordered_set.h).
//
// The count is intrusive and not atomic: the engine runs on its caller's one thread. A piece with
// a count of one is reachable through one owner only, so that owner may change it in place; any
// other change copies it first (see unique()). Copying a Counted piece starts the copy at zero,
// so a copy is never mistaken for the original's owners.
#pragma once

#include <cstdint>
#include <utility>

namespace bv {

class Counted {
public:
    Counted() = default;
    Counted(const Counted &) {}
    Counted &operator=(const Counted &) { return *this; }

private:
    template <class T>
    friend class Shared;
    uint32_t refs_ = 0;
};

// An owning reference to a Counted T (or a class derived from it, deleted through T).
template <class T>
class Shared {
public:
    Shared() = default;
    explicit Shared(T *p) : p_(p) {
        if (p_) ++p_->refs_;
    }
    Shared(const Shared &o) : p_(o.p_) {
        if (p_) ++p_->refs_;
    }
    Shared(Shared &&o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Shared &operator=(Shared o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~Shared() {
        if (p_ && --p_->refs_ == 0) delete p_;
    }

    template <class... Args>
    static Shared make(Args &&...args) {
        return Shared(new T(std::forward<Args>(args)...));
    }

    T *get() const { return p_; }
    T &operator*() const { return *p_; }
    T *operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    // Whether this is the only reference: the piece may then be changed in place.
    bool unique() const { return p_ && p_->refs_ == 1; }

private:
    T *p_ = nullptr;
};

}  // namespace bv
