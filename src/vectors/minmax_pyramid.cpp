// The min/max pyramid and the scale order: one pass over the values each, split over several
// cores for long vectors (each core a stretch of its own, so the result is that of one pass).
#include "vectors/minmax_pyramid.h"

#include <algorithm>
#include <cmath>

#include "vectors/parallel_parts.h"

namespace {

// The order of one stretch, and its first value, to be joined with the stretch before it.
struct Stretch {
    bool rises = true, falls = true, finite = true;
    double first = 0.0;
};

Stretch stretch_order(const double* v, std::size_t from, std::size_t to) {
    Stretch s;
    if (from >= to) return s;
    s.first = v[from];
    for (std::size_t j = from; j < to; j++) {
        if (!std::isfinite(v[j])) {
            s.finite = false;
            return s;
        }
        if (j > from) {
            if (v[j] < v[j - 1]) s.rises = false;
            if (v[j] > v[j - 1]) s.falls = false;
        }
    }
    return s;
}

void block_bounds(const double* v, std::size_t from, std::size_t to, double* low, double* high) {
    double lo = v[from], hi = v[from];
    bool nan = false;
    for (std::size_t j = from; j < to; j++) {
        const double a = v[j];
        nan |= a != a;
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    *low = nan ? NAN : lo;
    *high = nan ? NAN : hi;
}

}  // namespace

ScaleOrder vec_scale_order(const double* v, std::size_t n) {
    if (n == 0) return ScaleOrder::Rising;
    std::vector<Stretch> parts(kMaxParts);
    const unsigned used = vec_run_parts(n, [&](unsigned t, unsigned count) {
        parts[t] = stretch_order(v, vec_part_start(n, t, count), vec_part_start(n, t + 1, count));
    });
    bool rises = true, falls = true;
    for (unsigned t = 0; t < used; t++) {
        const Stretch& s = parts[t];
        if (!s.finite) return ScaleOrder::None;
        rises &= s.rises;
        falls &= s.falls;
        if (t > 0 && vec_part_start(n, t, used) < vec_part_start(n, t + 1, used)) {
            const double before = v[vec_part_start(n, t, used) - 1];
            if (s.first < before) rises = false;
            if (s.first > before) falls = false;
        }
    }
    return rises ? ScaleOrder::Rising : falls ? ScaleOrder::Falling : ScaleOrder::None;
}

MinMaxPyramid::MinMaxPyramid(const double* v, std::size_t n) : n_(n) {
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    if (blocks == 0) return;
    low_.emplace_back(blocks);
    high_.emplace_back(blocks);
    std::vector<double>& low = low_.back();
    std::vector<double>& high = high_.back();
    vec_run_parts(n, [&](unsigned t, unsigned count) {
        for (std::size_t b = vec_part_start(blocks, t, count);
             b < vec_part_start(blocks, t + 1, count); b++)
            block_bounds(v, b * kBlock, std::min(n, (b + 1) * kBlock), &low[b], &high[b]);
    });
    while (low_.back().size() > 1) {
        const std::vector<double>& lo = low_.back();
        const std::vector<double>& hi = high_.back();
        const std::size_t up = (lo.size() + 1) / 2;
        std::vector<double> ulo(up), uhi(up);
        for (std::size_t i = 0; i < up; i++) {
            const std::size_t a = 2 * i, b = std::min(2 * i + 1, lo.size() - 1);
            const bool nan = std::isnan(lo[a]) || std::isnan(lo[b]);
            ulo[i] = nan ? NAN : std::min(lo[a], lo[b]);
            uhi[i] = nan ? NAN : std::max(hi[a], hi[b]);
        }
        low_.push_back(std::move(ulo));
        high_.push_back(std::move(uhi));
    }
}

void MinMaxPyramid::merge_range(std::size_t level, std::size_t lo, std::size_t hi, Range& r) const {
    auto take = [&](std::size_t i) {
        const double a = low_[level][i], b = high_[level][i];
        if (std::isnan(a)) r.has_nan = true;
        r.low = std::min(r.low, a);
        r.high = std::max(r.high, b);
    };
    while (lo < hi) {
        if (level + 1 == low_.size() || hi - lo <= 2) {
            for (std::size_t i = lo; i < hi; i++) take(i);
            return;
        }
        if (lo & 1) take(lo++);
        if (hi & 1) take(--hi);
        lo /= 2;
        hi /= 2;
        level++;
    }
}

MinMaxPyramid::Range MinMaxPyramid::range(const double* v, std::size_t from, std::size_t to) const {
    Range r{v[from], v[from], false};
    auto scan = [&](std::size_t a, std::size_t b) {
        for (std::size_t j = a; j < b; j++) {
            if (std::isnan(v[j])) r.has_nan = true;
            r.low = std::min(r.low, v[j]);
            r.high = std::max(r.high, v[j]);
        }
    };
    const std::size_t first_whole = (from + kBlock - 1) / kBlock, end_whole = to / kBlock;
    if (low_.empty() || first_whole >= end_whole) {
        scan(from, to);
    } else {
        scan(from, first_whole * kBlock);
        merge_range(0, first_whole, end_whole, r);
        scan(end_whole * kBlock, to);
    }
    if (std::isnan(r.low) || std::isnan(r.high)) r.has_nan = true;
    return r;
}

std::size_t MinMaxPyramid::bytes() const {
    std::size_t total = 0;
    for (const std::vector<double>& level : low_) total += 2 * level.size() * sizeof(double);
    return total;
}
