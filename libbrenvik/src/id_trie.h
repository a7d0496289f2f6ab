// A persistent map from identifiers to values: a radix trie of 64-way nodes over the key's bits,
// most significant first, so that it visits its keys in ascending order.
//
// Copying a map is O(1): the copy shares every node. A change copies each node on its path that
// is shared (Shared::unique, shared.h) and changes the others in place, so a map that one
// transaction owns pays for copying a path only on its first change there. Invariants:
// - keys are below 2^31 (object identifiers); the trie's height is the least that holds the
//   largest key it has held (0 when it never held one);
// - a node's `present` bit i is set exactly when slot i holds a value (a leaf) or a child that
//   holds at least one value (an inner node); a node without any is removed from its parent.
// Cost: find O(height), at most 6; a change O(height) plus the copies of shared nodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "shared.h"

namespace bv {

template <class V>
class IdTrie {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    const V *find(uint32_t key) const {
        if (!fits(key)) return nullptr;
        const Node *n = root_.get();
        for (int level = height_ - 1; n && level > 0; --level)
            n = static_cast<const Inner *>(n)->kids[digitOf(key, level)].get();
        if (!n || !(n->present >> digitOf(key, 0) & 1)) return nullptr;
        return &static_cast<const Leaf *>(n)->values[digitOf(key, 0)];
    }

    // The value of a key, made changeable in place: every node on its path is unshared.
    // Null when the key is absent (nothing is copied then).
    V *findMutable(uint32_t key) {
        if (!find(key)) return nullptr;
        Node *n = own(root_);
        for (int level = height_ - 1;; --level) {
            unsigned digit = digitOf(key, level);
            if (level == 0) return &static_cast<Leaf *>(n)->values[digit];
            n = own(static_cast<Inner *>(n)->kids[digit]);
        }
    }

    // Inserts or replaces.
    void set(uint32_t key, V value) {
        while (!fits(key)) grow();
        Shared<Node> *slot = &root_;
        for (int level = height_ - 1;; --level) {
            if (!*slot) *slot = level == 0 ? Shared<Node>(new Leaf) : Shared<Node>(new Inner);
            Node *n = own(*slot);
            unsigned digit = digitOf(key, level);
            if (level == 0) {
                Leaf *leaf = static_cast<Leaf *>(n);
                if (!(leaf->present >> digit & 1)) ++size_;
                leaf->present |= uint64_t{1} << digit;
                leaf->values[digit] = std::move(value);
                return;
            }
            n->present |= uint64_t{1} << digit;
            slot = &static_cast<Inner *>(n)->kids[digit];
        }
    }

    // Removes a key; false when it was absent.
    bool erase(uint32_t key) {
        if (!find(key)) return false;
        eraseBelow(root_, height_ - 1, key);
        --size_;
        return true;
    }

    // Calls f(key, value) for every key >= from in ascending order while f returns true; returns
    // false when f stopped it.
    template <class F>
    bool visit(uint32_t from, F &&f) const {
        if (!root_ || !fits(from)) return true;
        return visitBelow(root_.get(), height_ - 1, from, 0, f);
    }
    template <class F>
    bool visit(F &&f) const {
        return visit(0, f);
    }

private:
    static constexpr int kBits = 6;
    static constexpr unsigned kFan = 1u << kBits;

    struct Node : Counted {
        virtual ~Node() = default;
        virtual Node *clone() const = 0;
        uint64_t present = 0;
    };
    struct Leaf final : Node {
        Node *clone() const override { return new Leaf(*this); }
        V values[kFan] = {};
    };
    struct Inner final : Node {
        Node *clone() const override { return new Inner(*this); }
        Shared<Node> kids[kFan];
    };

    static unsigned digitOf(uint32_t key, int level) { return (key >> (kBits * level)) & (kFan - 1); }
    bool fits(uint32_t key) const { return height_ > 0 && (height_ >= 6 || key >> (kBits * height_) == 0); }

    static Node *own(Shared<Node> &slot) {
        if (!slot.unique()) slot = Shared<Node>(slot->clone());
        return slot.get();
    }

    void grow() {
        if (root_) {
            Shared<Node> top(new Inner);
            static_cast<Inner *>(top.get())->kids[0] = std::move(root_);
            top->present = 1;
            root_ = std::move(top);
        }
        ++height_;
    }

    // Clears key below slot; true when the node there has become empty (and was dropped).
    static bool eraseBelow(Shared<Node> &slot, int level, uint32_t key) {
        Node *n = own(slot);
        unsigned digit = digitOf(key, level);
        if (level == 0) {
            static_cast<Leaf *>(n)->values[digit] = V();
            n->present &= ~(uint64_t{1} << digit);
        } else if (eraseBelow(static_cast<Inner *>(n)->kids[digit], level - 1, key)) {
            n->present &= ~(uint64_t{1} << digit);
        }
        if (n->present) return false;
        slot = Shared<Node>();
        return true;
    }

    template <class F>
    static bool visitBelow(const Node *n, int level, uint32_t from, uint32_t prefix, F &f) {
        // The subtree under this node holds keys prefix .. prefix + 64^(level+1) - 1.
        unsigned start = 0;
        const uint64_t span = uint64_t{1} << (kBits * level);
        if (from > prefix) start = static_cast<unsigned>((from - prefix) / span);
        for (unsigned digit = start; digit < kFan; ++digit) {
            if (!(n->present >> digit & 1)) continue;
            uint32_t base = prefix + static_cast<uint32_t>(digit * span);
            if (level == 0) {
                if (base >= from && !f(base, static_cast<const Leaf *>(n)->values[digit])) return false;
            } else if (!visitBelow(static_cast<const Inner *>(n)->kids[digit].get(), level - 1,
                                   digit == start ? from : 0, base, f)) {
                return false;
            }
        }
        return true;
    }

    Shared<Node> root_;
    int height_ = 0;
    size_t size_ = 0;
};

}  // namespace bv
