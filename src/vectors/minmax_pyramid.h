// Summaries of a vector's values kept beside them: the smallest and largest value of every
// block of 64 values, of every two such blocks and so on up (a min/max pyramid), and whether
// the values run one way (a scale a curve can be searched along). Both read values only.
#pragma once

#include <cstddef>
#include <vector>

// Which way a scale's values run: every value finite and none below (Rising) or above
// (Falling) the one before it; anything else is None. A constant scale counts as Rising.
enum class ScaleOrder { None = 0, Rising = 1, Falling = 2 };

// The order of v[0 .. n), looked at on several cores when n is large.
ScaleOrder vec_scale_order(const double* v, std::size_t n);

class MinMaxPyramid {
  public:
    static constexpr std::size_t kBlock = 64;  // values per block of the lowest level

    // The pyramid of v[0 .. n); its lowest level is made on several cores when n is large.
    // Throws std::bad_alloc when its memory (about a sixteenth of the values') cannot be had.
    MinMaxPyramid(const double* v, std::size_t n);

    struct Range {
        double low = 0.0, high = 0.0;
        bool has_nan = false;  // low and high then tell nothing
    };
    // The smallest and largest of v[from .. to), from < to <= n; v the values it was made of.
    Range range(const double* v, std::size_t from, std::size_t to) const;

    // The first index in [from, to) whose value passes value_test, or to when none does.
    // block_test(low, high) says whether a stretch of values with those bounds, all within
    // [from, to), holds one that passes: exactly, since the search goes down where it says yes.
    template <class BlockTest, class ValueTest>
    std::size_t first(const double* v, std::size_t from, std::size_t to, BlockTest block_test,
                      ValueTest value_test) const;

    std::size_t bytes() const;
    std::size_t levels() const { return low_.size(); }

  private:
    template <class BlockTest>
    std::size_t first_block(std::size_t level, std::size_t lo, std::size_t hi,
                            BlockTest& test) const;
    template <class BlockTest>
    std::size_t descend(std::size_t level, std::size_t node, BlockTest& test) const;
    void merge_range(std::size_t level, std::size_t lo, std::size_t hi, Range& r) const;

    std::size_t n_ = 0;
    // low_[k][i], high_[k][i]: bounds of node i of level k, which covers nodes 2i and 2i + 1 of
    // level k - 1 (level 0: values i * kBlock on). A block holding a NaN has NaN bounds.
    std::vector<std::vector<double>> low_, high_;
};

template <class BlockTest>
std::size_t MinMaxPyramid::descend(std::size_t level, std::size_t node, BlockTest& test) const {
    while (level > 0) {
        level--;
        const std::size_t left = 2 * node;
        const bool right_exists = left + 1 < low_[level].size();
        node = (!right_exists || test(low_[level][left], high_[level][left])) ? left : left + 1;
    }
    return node;
}

template <class BlockTest>
std::size_t MinMaxPyramid::first_block(std::size_t level, std::size_t lo, std::size_t hi,
                                       BlockTest& test) const {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    if (lo >= hi) return kNone;
    auto passes = [&](std::size_t i) { return test(low_[level][i], high_[level][i]); };
    if (level + 1 == low_.size() || hi - lo <= 2) {
        for (std::size_t i = lo; i < hi; i++)
            if (passes(i)) return descend(level, i, test);
        return kNone;
    }
    if (lo & 1) {
        if (passes(lo)) return descend(level, lo, test);
        lo++;
    }
    const std::size_t tail = (hi & 1) ? hi - 1 : kNone;
    const std::size_t found = first_block(level + 1, lo / 2, hi / 2, test);
    if (found != kNone) return found;
    if (tail != kNone && passes(tail)) return descend(level, tail, test);
    return kNone;
}

template <class BlockTest, class ValueTest>
std::size_t MinMaxPyramid::first(const double* v, std::size_t from, std::size_t to,
                                 BlockTest block_test, ValueTest value_test) const {
    auto scan = [&](std::size_t a, std::size_t b) {
        for (std::size_t j = a; j < b; j++)
            if (value_test(v[j])) return j;
        return to;
    };
    const std::size_t first_whole = (from + kBlock - 1) / kBlock, end_whole = to / kBlock;
    if (low_.empty() || first_whole >= end_whole) return scan(from, to);
    const std::size_t head = scan(from, first_whole * kBlock);
    if (head != to) return head;
    const std::size_t block = first_block(0, first_whole, end_whole, block_test);
    if (block != static_cast<std::size_t>(-1)) {
        const std::size_t at = scan(block * kBlock, (block + 1) * kBlock);
        if (at != to) return at;
    }
    return scan(end_whole * kBlock, to);
}
