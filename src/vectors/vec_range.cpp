// The range of a vector's values, and the reshaping of its data that the plot command applies
// before drawing.
#include "vectors/vec_range.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "vectors/parallel_parts.h"
#include "vectors/vectors.h"

namespace {

// Vectors at least this long keep their range with their values.
constexpr std::size_t kKeptRange = 4096;

bool safe_int(double v, long long* out) {
    if (!std::isfinite(v) || std::fabs(v) > 9e18) return false;
    *out = static_cast<long long>(v);
    return true;
}

// The smallest and largest of n values that are finite (and, for a logarithmic axis,
// positive); HUGE_VAL and -HUGE_VAL when none is. Plots of millions of points scan their data
// here twice: the values are taken four at a time into four running limits without branches,
// which the processor overlaps. A value left out (NaN, an infinity, one at or below the floor)
// stands in as the limit's neutral value.
template <class Value>
MinMax minmax_of(int n, bool log, Value value) {
    const double floor = log ? 0.0 : -HUGE_VAL;
    auto low_of = [floor](double d) { return d > floor ? d : HUGE_VAL; };
    auto high_of = [floor](double d) { return d > floor && d < HUGE_VAL ? d : -HUGE_VAL; };
    double l0 = HUGE_VAL, l1 = HUGE_VAL, l2 = HUGE_VAL, l3 = HUGE_VAL;
    double h0 = -HUGE_VAL, h1 = -HUGE_VAL, h2 = -HUGE_VAL, h3 = -HUGE_VAL;
    int j = 0;
    for (; j + 4 <= n; j += 4) {
        const double a = value(j), b = value(j + 1), c = value(j + 2), d = value(j + 3);
        l0 = std::min(l0, low_of(a));
        l1 = std::min(l1, low_of(b));
        l2 = std::min(l2, low_of(c));
        l3 = std::min(l3, low_of(d));
        h0 = std::max(h0, high_of(a));
        h1 = std::max(h1, high_of(b));
        h2 = std::max(h2, high_of(c));
        h3 = std::max(h3, high_of(d));
    }
    for (; j < n; j++) {
        l0 = std::min(l0, low_of(value(j)));
        h0 = std::max(h0, high_of(value(j)));
    }
    MinMax m{std::min({l0, l1, l2, l3}), std::max({h0, h1, h2, h3})};
    // Among equal values the first one met counts, as in a plain walk: that decides the sign
    // of a zero limit.
    for (double* limit : {&m.low, &m.high}) {
        if (*limit != 0.0) continue;
        for (int i = 0; i < n; i++) {
            const double d = value(i);
            if (d == 0.0 && d > floor) {
                *limit = d;
                break;
            }
        }
    }
    return m;
}

// minmax_of over real values, a part on each of several cores for long vectors: the smallest
// of the parts' smallest is the smallest of all. A zero limit keeps the sign of the first zero
// met, as one pass gives: the first part holding a zero has the limit 0 (no later part gives a
// smaller one), and std::min and std::max keep the earlier of equal values.
MinMax parallel_minmax(const double* data, std::size_t n, bool log) {
    std::vector<MinMax> parts(kMaxParts);
    const unsigned used = vec_run_parts(n, [&](unsigned t, unsigned count) {
        const std::size_t from = vec_part_start(n, t, count), to = vec_part_start(n, t + 1, count);
        const double* at = data + from;
        parts[t] = minmax_of(static_cast<int>(to - from), log, [at](int j) { return at[j]; });
    });
    MinMax m{HUGE_VAL, -HUGE_VAL};
    for (unsigned t = 0; t < used; t++) {
        m.low = std::min(m.low, parts[t].low);
        m.high = std::max(m.high, parts[t].high);
    }
    return m;
}

}  // namespace

MinMax vec_minmax(const Vector& v, bool real, bool log) {
    if (v.is_real()) {
        auto scan = [log](const std::vector<double>& values) {
            return parallel_minmax(values.data(), values.size(), log);
        };
        // Each repaint of a long curve asks again: the answer is kept with the values.
        if (v.real_data.known_size() >= kKeptRange) {
            std::shared_ptr<const MinMax> kept =
                v.real_data.derived<MinMax>(log ? DerivedSlot::PositiveRange : DerivedSlot::Range,
                                            [&scan](const std::vector<double>& values) {
                                                return std::make_shared<const MinMax>(scan(values));
                                            });
            if (kept) return *kept;
        }
        return scan(v.real_data.values());
    }
    const Complex* data = v.complex_data.data();
    if (real) return minmax_of(v.length(), log, [data](int j) { return data[j].re; });
    return minmax_of(v.length(), log, [data](int j) { return data[j].im; });
}

void vec_extend(Vector& v, int n) {
    if (n < 0) n = 0;
    if (v.is_real()) {
        double last = v.real_data.empty() ? 0.0 : v.real_data.back();
        v.real_data.resize(static_cast<std::size_t>(n), last);
    } else {
        Complex last = v.complex_data.empty() ? Complex{} : v.complex_data.back();
        v.complex_data.resize(static_cast<std::size_t>(n), last);
    }
    if (v.num_dims <= 1) v.dims[0] = n;
}

void vec_compress(Vector& v, const std::vector<double>* compression,
                  const std::vector<double>* indices) {
    auto keep = [&](long long first, long long count, long long step) {
        // The kept values go to a block of their own: values shared with other copies stay.
        auto pick = [&](auto& data) {
            std::vector<typename std::remove_reference_t<decltype(data)>::value_type> kept;
            kept.reserve(static_cast<std::size_t>(step > 0 ? (count + step - 1) / step : 0));
            for (long long j = first; j < first + count; j += step) kept.push_back(data[j]);
            data = std::move(kept);
        };
        if (v.is_real())
            pick(v.real_data);
        else
            pick(v.complex_data);
        if (v.num_dims <= 1) v.dims[0] = v.length();
    };
    long long f, l;
    if (indices && indices->size() == 2 && safe_int((*indices)[0], &f) &&
        safe_int((*indices)[1], &l)) {
        // A range may start at index 0.
        if (f <= l && f >= 0 && f < v.length() && l > 1 && l <= v.length()) keep(f, l - f, 1);
    }
    long long n;
    if (compression && compression->size() == 1 && safe_int((*compression)[0], &n)) {
        if (n > 1 && n < v.length()) keep(0, v.length(), n);
    }
}
