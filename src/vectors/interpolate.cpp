// Piecewise polynomial interpolation: sliding exact fits, Gauss-Jordan elimination with
// partial pivoting, and a self-check that rejects numerically unsound fits.
#include "vectors/interpolate.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "session.h"
#include "util/output.h"

namespace {

constexpr double kFitTolerance = 0.001;

// True when every step of the scale goes the given direction or stays put. NaN fails.
bool runs_in_direction(const double* scale, int length, int direction) {
    for (int i = 1; i < length; ++i) {
        if (!(direction * (scale[i] - scale[i - 1]) >= 0.0)) return false;
    }
    return true;
}

// Fits the first degree + 1 points of the run, lowering the degree until a fit passes.
// Yields the degree that fitted, or 0 when none did.
int fit_lowering(const double* run_x, const double* run_y, double* poly, int degree,
                 double* scratch) {
    while (degree > 0 && !poly_fit(run_x, run_y, poly, degree, scratch)) --degree;
    return degree;
}

// The direction of the first step that moves (1 when none does).
int scale_direction(const double* scale, int length) {
    for (int i = 1; i < length; ++i)
        if (scale[i] != scale[i - 1]) return scale[i] > scale[i - 1] ? 1 : -1;
    return 1;
}

// The old points with each repeated abscissa taken once, holding the later value: simulators
// repeat a time point at a breakpoint, and no polynomial passes through two values there.
// Empty when no abscissa repeats.
struct Distinct {
    std::vector<double> scale;
    std::vector<double> values;
};

Distinct distinct_points(const double* scale, const double* values, int length) {
    Distinct d;
    int i = 1;
    while (i < length && scale[i] != scale[i - 1]) ++i;
    if (i >= length) return d;
    d.scale.assign(scale, scale + i);
    d.values.assign(values, values + i);
    for (; i < length; ++i) {
        if (scale[i] == d.scale.back()) {
            d.values.back() = values[i];
        } else {
            d.scale.push_back(scale[i]);
            d.values.push_back(values[i]);
        }
    }
    return d;
}

}  // namespace

double poly_eval(double x, const double* poly, int degree) {
    if (poly == nullptr) return 0.0;
    double r = poly[degree];
    for (int k = degree - 1; k >= 0; --k) r = r * x + poly[k];
    return r;
}

int poly_fit(const double* x, const double* y, double* poly, int degree, double* scratch) {
    const int n = degree + 1;
    double* m = scratch;      // n x n, row major
    double* rhs = m + n * n;  // n values
    for (int i = 0; i < n; ++i) {
        double p = 1.0;
        for (int j = 0; j < n; ++j) {
            m[i * n + j] = p;
            p *= x[i];
        }
        rhs[i] = y[i];
    }
    // Forward elimination with partial pivoting.
    for (int i = 0; i < n; ++i) {
        int best = i;
        for (int r = i + 1; r < n; ++r) {
            if (std::fabs(m[r * n + i]) > std::fabs(m[best * n + i])) best = r;
        }
        if (best != i) {
            for (int j = 0; j < n; ++j) std::swap(m[i * n + j], m[best * n + j]);
            std::swap(rhs[i], rhs[best]);
        }
        const double pivot = m[i * n + i];
        if (pivot == 0.0) return 0;
        for (int r = i + 1; r < n; ++r) {
            const double f = m[r * n + i] / pivot;
            if (f == 0.0) continue;
            for (int j = i; j < n; ++j) m[r * n + j] -= f * m[i * n + j];
            rhs[r] -= f * rhs[i];
        }
    }
    // Back elimination: clear every column above its diagonal.
    for (int i = degree; i >= 1; --i) {
        for (int r = 0; r < i; ++r) {
            const double f = m[r * n + i] / m[i * n + i];
            if (f == 0.0) continue;
            for (int j = i; j < n; ++j) m[r * n + j] -= f * m[i * n + j];
            rhs[r] -= f * rhs[i];
        }
    }
    for (int j = 0; j < n; ++j) poly[j] = rhs[j] / m[j * n + j];
    for (int j = 0; j < n; ++j) {
        const double v = poly_eval(x[j], poly, degree);
        const double e = std::fabs(v - y[j]);
        // Written so that a NaN error fails the check too.
        if (!(e <= kFitTolerance)) return 0;
        if (!(e / std::max(std::fabs(v), kFitTolerance) <= kFitTolerance)) return 0;
    }
    return 1;
}

int interp_fill(const double* poly, int degree, double* new_values, int last,
                const double* new_scale, int new_length, double a, int direction) {
    int i = last + 1;
    while (i < new_length && !(new_scale[i] * direction > a * direction)) ++i;
    for (int j = last + 1; j < i; ++j) new_values[j] = poly_eval(new_scale[j], poly, degree);
    return i - 1;
}

int ft_interpolate(Session& s, const double* old_values, double* new_values,
                   const double* old_scale, int old_length, const double* new_scale, int new_length,
                   int degree) {
    if (old_length < 2 || new_length < 2) {
        out_errorf(s, s.cp.err_stream, "Error: lengths too small to interpolate.\n");
        return 0;
    }
    if (degree < 1 || degree >= old_length) {
        out_errorf(s, s.cp.err_stream, "Error: degree is %d, can't interpolate.\n", degree);
        return 0;
    }
    const int direction = scale_direction(old_scale, old_length);
    if (!runs_in_direction(old_scale, old_length, direction) ||
        !runs_in_direction(new_scale, new_length, direction)) {
        out_errorf(s, s.cp.err_stream, "Error: scale not monotonic\n");
        return 0;
    }
    const Distinct distinct = distinct_points(old_scale, old_values, old_length);
    if (!distinct.scale.empty()) {
        old_scale = distinct.scale.data();
        old_values = distinct.values.data();
        old_length = static_cast<int>(distinct.scale.size());
        if (old_length < 2) {
            out_errorf(s, s.cp.err_stream, "Error: lengths too small to interpolate.\n");
            return 0;
        }
        // Fewer distinct points allow no more than a fit through all of them.
        degree = std::min(degree, old_length - 1);
    }

    std::vector<double> scratch(static_cast<std::size_t>(degree + 1) * (degree + 2));
    std::vector<double> poly(degree + 1);

    // The first run: old points 0 .. degree.
    degree = fit_lowering(old_scale, old_values, poly.data(), degree, scratch.data());
    if (degree == 0) {
        out_errorf(s, s.cp.err_stream, "ft_interpolate: Internal Error.\n");
        return 0;
    }
    int last = interp_fill(poly.data(), degree, new_values, -1, new_scale, new_length,
                           old_scale[degree], direction);

    // Every later run ends at old point k and holds the degree + 1 points before it.
    for (int k = degree + 1; k < old_length; ++k) {
        const int first = k - degree;
        const int fitted = fit_lowering(old_scale + first, old_values + first, poly.data(), degree,
                                        scratch.data());
        if (fitted == 0) {
            out_errorf(s, s.cp.err_stream, "interpolate: Internal Error.\n");
            return 0;
        }
        degree = fitted;
        last = interp_fill(poly.data(), degree, new_values, last, new_scale, new_length,
                           old_scale[k], direction);
    }
    return 1;
}
