// The range of a vector's values, and the reshaping of its data that the plot command applies
// before drawing.
#include "vectors/vec_range.h"

#include <cmath>

#include "vectors/vectors.h"

namespace {

bool safe_int(double v, long long* out) {
    if (!std::isfinite(v) || std::fabs(v) > 9e18) return false;
    *out = static_cast<long long>(v);
    return true;
}

}  // namespace

MinMax vec_minmax(const Vector& v, bool real, bool log) {
    // Plots of millions of points scan their data here twice, so the loops are kept tight:
    // a value beats the limit found so far only when it is finite (NaN fails every test).
    MinMax m{HUGE_VAL, -HUGE_VAL};
    const double floor = log ? 0.0 : -HUGE_VAL;
    auto scan = [&](auto value) {
        for (int j = 0; j < v.length(); j++) {
            double d = value(j);
            if (d < m.low && d > floor) m.low = d;
            if (d > m.high && d < HUGE_VAL && d > floor) m.high = d;
        }
    };
    if (v.is_real()) {
        const double* data = v.real_data.data();
        scan([data](int j) { return data[j]; });
    } else {
        const Complex* data = v.complex_data.data();
        if (real)
            scan([data](int j) { return data[j].re; });
        else
            scan([data](int j) { return data[j].im; });
    }
    return m;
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
        auto pick = [&](auto& data) {
            std::size_t out = 0;
            for (long long j = first; j < first + count; j += step) data[out++] = data[j];
            data.resize(out);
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
