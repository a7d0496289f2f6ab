// A persistent ordered set: a B+tree whose nodes are shared between copies and copied on change,
// the way id_trie.h does it (a node with one owner is changed in place).
//
// Invariants, with `less` a strict weak order on T:
// - every leaf holds 1 to kMax items in ascending order; no two items are equivalent;
// - an inner node holds 1 to kMax children; lows[i] (i >= 1) is at most every item under kids[i],
//   and every item under kids[i] is below lows[i + 1]; lows[0] is not used. A removal may leave a
//   low below its child's smallest item, which keeps both rules;
// - every leaf lies at depth height - 1.
// Cost: O(log n) per change and per start of a visit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "shared.h"

namespace bv {

template <class T, class Less>
class OrderedSet {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    bool contains(const T &x) const {
        const Node *n = root_.get();
        for (int h = height_; n; --h) {
            if (h == 1) {
                const auto &items = static_cast<const Leaf *>(n)->items;
                auto it = std::lower_bound(items.begin(), items.end(), x, less_);
                return it != items.end() && !less_(x, *it);
            }
            const Inner *in = static_cast<const Inner *>(n);
            n = in->kids[childFor(*in, x)].get();
        }
        return false;
    }

    // False when an equivalent item is in the set already.
    bool insert(const T &x) {
        if (!root_) {
            Leaf *leaf = new Leaf;
            leaf->items.push_back(x);
            root_ = Shared<Node>(leaf);
            height_ = 1;
            size_ = 1;
            return true;
        }
        T low{};
        Shared<Node> right;
        if (!insertBelow(root_, height_, x, low, right)) return false;
        if (right) {
            Inner *top = new Inner;
            top->lows = {T{}, std::move(low)};
            top->kids = {std::move(root_), std::move(right)};
            root_ = Shared<Node>(top);
            ++height_;
        }
        ++size_;
        return true;
    }

    // False when no equivalent item is in the set.
    bool erase(const T &x) {
        if (!contains(x)) return false;
        if (eraseBelow(root_, height_, x)) {
            root_ = Shared<Node>();
            height_ = 0;
        }
        while (height_ > 1 && static_cast<const Inner *>(root_.get())->kids.size() == 1) {
            Shared<Node> only = static_cast<const Inner *>(root_.get())->kids[0];
            root_ = std::move(only);
            --height_;
        }
        --size_;
        return true;
    }

    // Calls f(item) in ascending order from the first item for which before(item) is false
    // (before must hold for a prefix of the order), while f returns true.
    template <class Before, class F>
    void visitFrom(Before &&before, F &&f) const {
        bool started = false;
        if (root_) visitBelow(root_.get(), height_, before, started, f);
    }
    template <class F>
    void visit(F &&f) const {
        visitFrom([](const T &) { return false; }, f);
    }

private:
    static constexpr size_t kMax = 64;

    struct Node : Counted {
        virtual ~Node() = default;
        virtual Node *clone() const = 0;
    };
    struct Leaf final : Node {
        Node *clone() const override { return new Leaf(*this); }
        std::vector<T> items;
    };
    struct Inner final : Node {
        Node *clone() const override { return new Inner(*this); }
        std::vector<T> lows;
        std::vector<Shared<Node>> kids;
    };

    static Node *own(Shared<Node> &slot) {
        if (!slot.unique()) slot = Shared<Node>(slot->clone());
        return slot.get();
    }

    // The child whose range holds x: the last whose low is at most x, else the first.
    size_t childFor(const Inner &in, const T &x) const {
        auto it = std::upper_bound(in.lows.begin() + 1, in.lows.end(), x, less_);
        return static_cast<size_t>(it - in.lows.begin()) - 1;
    }

    // Inserts x under slot (false when an equivalent item is there); a node that grew past kMax
    // is split, its upper half handed back in right with its low.
    bool insertBelow(Shared<Node> &slot, int height, const T &x, T &low, Shared<Node> &right) {
        Node *n = own(slot);
        if (height == 1) {
            auto &items = static_cast<Leaf *>(n)->items;
            auto at = std::lower_bound(items.begin(), items.end(), x, less_);
            if (at != items.end() && !less_(x, *at)) return false;
            items.insert(at, x);
            if (items.size() <= kMax) return true;
            Leaf *upper = new Leaf;
            upper->items.assign(items.begin() + kMax / 2, items.end());
            items.resize(kMax / 2);
            low = upper->items.front();
            right = Shared<Node>(upper);
            return true;
        }
        Inner *in = static_cast<Inner *>(n);
        size_t i = childFor(*in, x);
        T childLow{};
        Shared<Node> childRight;
        if (!insertBelow(in->kids[i], height - 1, x, childLow, childRight)) return false;
        if (!childRight) return true;
        in->lows.insert(in->lows.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(childLow));
        in->kids.insert(in->kids.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(childRight));
        if (in->kids.size() <= kMax) return true;
        Inner *upper = new Inner;
        upper->lows.assign(in->lows.begin() + kMax / 2, in->lows.end());
        upper->kids.assign(in->kids.begin() + kMax / 2, in->kids.end());
        in->lows.resize(kMax / 2);
        in->kids.resize(kMax / 2);
        low = upper->lows.front();
        right = Shared<Node>(upper);
        return true;
    }

    // Removes x (known present) under slot; true when the node there is left empty.
    bool eraseBelow(Shared<Node> &slot, int height, const T &x) {
        Node *n = own(slot);
        if (height == 1) {
            auto &items = static_cast<Leaf *>(n)->items;
            items.erase(std::lower_bound(items.begin(), items.end(), x, less_));
            return items.empty();
        }
        Inner *in = static_cast<Inner *>(n);
        size_t i = childFor(*in, x);
        if (eraseBelow(in->kids[i], height - 1, x)) {
            in->kids.erase(in->kids.begin() + static_cast<std::ptrdiff_t>(i));
            in->lows.erase(in->lows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return in->kids.empty();
    }

    template <class Before, class F>
    static bool visitBelow(const Node *n, int height, Before &before, bool &started, F &f) {
        if (height == 1) {
            const auto &items = static_cast<const Leaf *>(n)->items;
            auto it = started ? items.begin() : std::partition_point(items.begin(), items.end(), before);
            started = true;
            for (; it != items.end(); ++it)
                if (!f(*it)) return false;
            return true;
        }
        const Inner *in = static_cast<const Inner *>(n);
        size_t start = 0;
        if (!started)
            start = static_cast<size_t>(std::partition_point(in->lows.begin() + 1, in->lows.end(), before) -
                                        in->lows.begin()) - 1;
        for (size_t i = start; i < in->kids.size(); ++i)
            if (!visitBelow(in->kids[i].get(), height - 1, before, started, f)) return false;
        return true;
    }

    Shared<Node> root_;
    int height_ = 0;
    size_t size_ = 0;
    Less less_{};
};

}  // namespace bv
