#pragma once
// An ordered multiset of tile identities (the low 16 bits of a tile word) kept as a sorted
// inline array. The estimators copy and edit small multisets in their inner loops, so this
// avoids a heap node per tile. Identities are plain ints: runs of honours may name
// identities that are no tile (0x103, 0x204), and those are counted like any other.

#include <algorithm>
#include <initializer_list>

class TileMultiset {
public:
    // A whole tile set; nothing the estimators build is larger.
    static constexpr int kCapacity = 136;

    TileMultiset() = default;
    TileMultiset(std::initializer_list<int> tiles) {
        for (int t : tiles) insert(t);
    }
    template <class It>
    TileMultiset(It first, It last) {
        for (; first != last; ++first) insert(static_cast<int>(*first));
    }
    TileMultiset(const TileMultiset& other) : size_(other.size_) {
        std::copy_n(other.items_, other.size_, items_);
    }
    TileMultiset& operator=(const TileMultiset& other) {
        size_ = other.size_;
        std::copy_n(other.items_, other.size_, items_);
        return *this;
    }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const int* begin() const { return items_; }
    const int* end() const { return items_ + size_; }
    void clear() { size_ = 0; }

    int count(int t) const {
        const int* lo = std::lower_bound(begin(), end(), t);
        const int* hi = lo;
        while (hi != end() && *hi == t) ++hi;
        return static_cast<int>(hi - lo);
    }
    bool contains(int t) const {
        const int* lo = std::lower_bound(begin(), end(), t);
        return lo != end() && *lo == t;
    }

    // Adds one copy; a full multiset stays as it is.
    void insert(int t) {
        if (size_ >= kCapacity) return;
        int* pos = std::upper_bound(items_, items_ + size_, t);
        std::copy_backward(pos, items_ + size_, items_ + size_ + 1);
        *pos = t;
        ++size_;
    }
    void insert(int t, int copies) {
        for (int i = 0; i < copies; ++i) insert(t);
    }

    // Removes up to `copies` copies of t; returns how many were removed.
    int erase(int t, int copies) {
        int* lo = std::lower_bound(items_, items_ + size_, t);
        int* hi = lo;
        while (hi != items_ + size_ && *hi == t && hi - lo < copies) ++hi;
        const int removed = static_cast<int>(hi - lo);
        std::copy(hi, items_ + size_, lo);
        size_ -= removed;
        return removed;
    }
    // Removes every copy of t.
    int erase(int t) { return erase(t, kCapacity); }

    friend bool operator==(const TileMultiset& a, const TileMultiset& b) {
        return a.size_ == b.size_ && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    int size_ = 0;
    int items_[kCapacity];
};
