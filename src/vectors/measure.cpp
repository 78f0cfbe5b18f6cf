/*
 * Computes statistics, integrals and slopes of sampled data, and finds crossings, single values
 * and window statistics on a curve drawn straight between samples. The ft_ functions take an
 * operand with an optional scale, pick a reader for that scale through with_abscissa, run a kernel
 * made for it and fill the output; on failure they print a message and yield false. The meas_
 * functions work on bare x and y arrays, print nothing and yield an empty optional when there is
 * no answer. Nothing is kept between calls.
 */
#include "vectors/measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "session.h"
#include "util/memory.h"
#include "util/output.h"

namespace {

// Yields false so that callers can report and fail in one return statement.
bool domain_error(Session& s, const char* name) {
    out_errorf(s, s.cp.err_stream, "Error: argument out of range for %s\n", name);
    return false;
}

// Used by max, min and pp, because complex numbers have no order to compare them by.
bool complex_error(Session& s) {
    out_errorf(s, s.cp.err_stream, "Error: argument has complex data\n");
    return false;
}

// Readers of a kernel's operand: the real data, or one part of complex data.
struct RealValues {
    // Borrowed, as in the other readers: the operand's array must stay in place while a kernel
    // runs.
    const double* re;
    double operator()(std::size_t i) const { return re[i]; }
};
struct RealParts {
    const Complex* cx;
    double operator()(std::size_t i) const { return cx[i].re; }
};
struct ImagParts {
    const Complex* cx;
    double operator()(std::size_t i) const { return cx[i].im; }
};

// The three ways of reading a scale: its real values, the real parts of a complex one, or the
// index when there is none. Each kernel is made for each, so the loops stay plain.
struct RealAbscissa {
    const double* re;
    double operator()(std::size_t i) const { return re[i]; }
};
struct ComplexAbscissa {
    const Complex* cx;
    double operator()(std::size_t i) const { return cx[i].re; }
};
struct IndexAbscissa {
    // Neighbours are 1 apart, so without a scale an integral counts in samples and a slope is per
    // sample.
    double operator()(std::size_t i) const { return static_cast<double>(i); }
};

// Calls body with the reader of the operand's scale; false after the length message.
template <class Body>
bool with_abscissa(Session& s, const UnaryInput& in, Body body) {
    if (!in.scale) return body(IndexAbscissa{});
    // The kernels read the scale at the operand's indices, so the lengths must agree before one is
    // called.
    if (static_cast<std::size_t>(in.scale->length()) != in.length) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match\n");
        return false;
    }
    if (in.scale->is_real()) return body(RealAbscissa{in.scale->real_data.data()});
    // The imaginary parts of a complex scale are ignored.
    return body(ComplexAbscissa{in.scale->complex_data.data()});
}

// Twice the trapezoid integral of f over x: the sum of step times (left + right). Four sums
// side by side, so the additions do not wait for one another.
template <class X, class F>
double trapezoid2(const X& x, const F& f, std::size_t n) {
    // The factor one half is left to the caller. Steps are signed, so a falling scale gives a
    // negative sum; fewer than two samples give 0.
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    std::size_t i = 1;
    // Takes four steps at a time while sample i + 3 exists. With n = 6 one round covers the steps
    // ending at samples 1 to 4, and the loop below adds the one ending at 5.
    for (; i + 3 < n; i += 4) {
        a0 += (x(i) - x(i - 1)) * (f(i) + f(i - 1));
        a1 += (x(i + 1) - x(i)) * (f(i + 1) + f(i));
        a2 += (x(i + 2) - x(i + 1)) * (f(i + 2) + f(i + 1));
        a3 += (x(i + 3) - x(i + 2)) * (f(i + 3) + f(i + 2));
    }
    for (; i < n; ++i) a0 += (x(i) - x(i - 1)) * (f(i) + f(i - 1));
    // Regrouping these sums can change the last digits of a result, because floating-point
    // addition depends on its order.
    return (a0 + a1) + (a2 + a3);
}

void one_real(UnaryOutput& out, double value) {
    out.kind = KIND_REAL;
    out.re.assign(1, value);
}

// Needs at least one value, as y[0] is the start. Comparisons with a NaN are false, so a NaN
// further on is passed over, while one at y[0] stays to the end.
template <bool kMax>
double extreme(const double* y, std::size_t n) {
    double m = y[0];
    for (std::size_t i = 1; i < n; ++i) {
        if constexpr (kMax)
            m = y[i] > m ? y[i] : m;
        else
            m = y[i] < m ? y[i] : m;
    }
    return m;
}

// Runs a kernel; memory that cannot be had fails the function instead of the program.
template <class F>
bool guarded(Session& s, const char* name, UnaryOutput& out, F f) {
    // Both exceptions have empty handlers and continue at the shared clean-up below; a kernel that
    // finishes returns from inside the try.
    try {
        return f();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Partial results are dropped. ft_deriv relies on the empty output to tell a lack of memory
    // from a zero step.
    out = UnaryOutput{};
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", name);
    return false;
}

// Cumulative trapezoid integral of f into o, starting at 0.
template <class X, class F>
void cumulative(const X& x, const F& f, std::size_t n, double* o) {
    // The sum is carried along, so each entry is the integral up to its own sample: x = 0, 1, 3
    // with f = 2, 4, 4 gives 0, 3, 11. At least one sample is needed.
    double acc = 0.0;
    o[0] = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        acc += 0.5 * (x(i) - x(i - 1)) * (f(i) + f(i - 1));
        o[i] = acc;
    }
}

// Central differences inside, one-sided at the two ends; false when a step is 0.
template <class X, class F>
bool differences(const X& x, const F& f, std::size_t n, double* o) {
    // Once false it stays false, but the loop still runs to the end and leaves infinities or NaNs
    // in o, which the caller has to discard. At least two samples are needed.
    bool ok = true;
    auto slope = [&](std::size_t a, std::size_t b) {
        const double dx = x(b) - x(a);
        ok &= dx != 0.0;
        return (f(b) - f(a)) / dx;
    };
    o[0] = slope(0, 1);
    // Each inner slope spans two steps: x = 0, 1, 2 with f = 0, 1, 4 gives 1, 2, 3. It follows
    // that a repeated inner abscissa, as in x = 0, 1, 1, 2, does not by itself make a difference
    // zero.
    for (std::size_t i = 1; i + 1 < n; ++i) o[i] = slope(i - 1, i + 1);
    o[n - 1] = slope(n - 2, n - 1);
    return ok;
}

}  // namespace

bool ft_max(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_COMPLEX) return complex_error(s);
    if (in.length == 0) return domain_error(s, "max");
    one_real(out, extreme<true>(in.re, in.length));
    return true;
}

bool ft_min(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_COMPLEX) return complex_error(s);
    if (in.length == 0) return domain_error(s, "min");
    one_real(out, extreme<false>(in.re, in.length));
    return true;
}

bool ft_pp(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_COMPLEX) return complex_error(s);
    if (in.length == 0) return domain_error(s, "pp");
    double lo = in.re[0], hi = in.re[0];
    for (std::size_t i = 1; i < in.length; ++i) {
        lo = in.re[i] < lo ? in.re[i] : lo;
        hi = in.re[i] > hi ? in.re[i] : hi;
    }
    one_real(out, hi - lo);
    return true;
}

bool ft_avg(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length == 0) return domain_error(s, "avg");
    // A single value is its own average. It is answered before the scale is looked at, because the
    // span would be 0.
    if (in.length == 1) {
        out.kind = in.kind;
        if (in.kind == KIND_REAL)
            out.re.assign(1, in.re[0]);
        else
            out.cx.assign(1, in.cx[0]);
        return true;
    }
    return with_abscissa(s, in, [&](const auto& x) {
        // The span has the sign of the scale's direction, as the integral has, so the two cancel.
        // For y = 3 on x = 2, 1, 0 the integral is -6 and the span -2, which gives 3.
        const double span = x(in.length - 1) - x(0);
        if (span == 0.0) return domain_error(s, "avg");
        if (in.kind == KIND_REAL) {
            one_real(out, 0.5 * trapezoid2(x, RealValues{in.re}, in.length) / span);
            return true;
        }
        out.kind = KIND_COMPLEX;
        out.cx.assign(1, Complex{0.5 * trapezoid2(x, RealParts{in.cx}, in.length) / span,
                                 0.5 * trapezoid2(x, ImagParts{in.cx}, in.length) / span});
        return true;
    });
}

bool ft_rms(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length == 0) return domain_error(s, "rms");
    // For complex data this is the squared magnitude, so the result is real for both kinds. It
    // serves the single-value case; the kernels below get lambdas with the kind already settled
    // outside the loop.
    auto square = [&](std::size_t i) {
        if (in.kind == KIND_REAL) return in.re[i] * in.re[i];
        return in.cx[i].re * in.cx[i].re + in.cx[i].im * in.cx[i].im;
    };
    if (in.length == 1) {
        one_real(out, std::sqrt(square(0)));
        return true;
    }
    return with_abscissa(s, in, [&](const auto& x) {
        const double span = x(in.length - 1) - x(0);
        if (span == 0.0) return domain_error(s, "rms");
        double twice;
        if (in.kind == KIND_REAL) {
            const double* y = in.re;
            twice = trapezoid2(
                x, [y](std::size_t i) { return y[i] * y[i]; }, in.length);
        } else {
            const Complex* z = in.cx;
            twice = trapezoid2(
                x, [z](std::size_t i) { return z[i].re * z[i].re + z[i].im * z[i].im; }, in.length);
        }
        // The samples are squared first and the squares joined by straight lines: y = 0, 2 on x =
        // 0, 1 gives a mean square of 2 and a result of about 1.414.
        one_real(out, std::sqrt(0.5 * twice / span));
        return true;
    });
}

bool ft_integ(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length == 0) return domain_error(s, "integ");
    // Written apart from the call so that it can run with the index for one point and with the
    // real scale otherwise.
    auto body = [&](const auto& x) {
        return guarded(s, "integ", out, [&] {
            if (in.kind == KIND_REAL) {
                out.kind = KIND_REAL;
                ft_size_array(out.re, in.length);
                cumulative(x, RealValues{in.re}, in.length, out.re.data());
                return true;
            }
            // The two parts integrate apart; the result is written part by part.
            std::vector<double> re, im;
            ft_size_array(re, in.length);
            ft_size_array(im, in.length);
            cumulative(x, RealParts{in.cx}, in.length, re.data());
            cumulative(x, ImagParts{in.cx}, in.length, im.data());
            out.kind = KIND_COMPLEX;
            ft_size_array(out.cx, in.length);
            for (std::size_t i = 0; i < in.length; ++i) out.cx[i] = Complex{re[i], im[i]};
            return true;
        });
    };
    // One point has nothing to integrate over, whatever its scale.
    if (in.length == 1) return body(IndexAbscissa{});
    return with_abscissa(s, in, body);
}

bool ft_deriv(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length < 2) return domain_error(s, "deriv");
    // Tells whether the kernel was entered at all; if not, the scale's length did not fit and that
    // has been reported already.
    bool computed = false;
    bool ok = with_abscissa(s, in, [&](const auto& x) {
        return guarded(s, "deriv", out, [&] {
            computed = true;
            if (in.kind == KIND_REAL) {
                out.kind = KIND_REAL;
                ft_size_array(out.re, in.length);
                return differences(x, RealValues{in.re}, in.length, out.re.data());
            }
            std::vector<double> re, im;
            ft_size_array(re, in.length);
            ft_size_array(im, in.length);
            bool steps = differences(x, RealParts{in.cx}, in.length, re.data());
            // The result is not needed: both parts use the same scale, so a zero step shows up in
            // the first call too.
            differences(x, ImagParts{in.cx}, in.length, im.data());
            out.kind = KIND_COMPLEX;
            ft_size_array(out.cx, in.length);
            for (std::size_t i = 0; i < in.length; ++i) out.cx[i] = Complex{re[i], im[i]};
            return steps;
        });
    });
    if (ok) return true;
    // Three failures meet here. Output left behind by the kernel means a zero step, which still
    // needs its message; empty output means memory ran out, and an unentered kernel means a length
    // mismatch, both reported before.
    if (computed && (!out.re.empty() || !out.cx.empty())) {
        // A step of zero length: the slope there is no number.
        out = UnaryOutput{};
        return domain_error(s, "deriv");
    }
    return false;
}

// Walks the samples and notes each change of side of the level. A count of 1 or more asks for that
// crossing in the wanted direction, 0 for the last one. A signal that starts on the level has no
// side yet, so leaving it is no crossing.
std::optional<double> meas_crossing(const MeasSeries& series, double level, MeasEdge edge,
                                    long count) {
    const double* x = series.x;
    const double* y = series.y;
    int side = 0;             // the side of the level the signal was last seen on
    std::size_t at = 0;       // the last sample off the level
    std::size_t reached = 0;  // the first sample of a run at the level after it
    bool on_level = false;
    long seen = 0;
    std::optional<double> last;
    for (std::size_t i = 0; i < series.n; ++i) {
        const double d = y[i] - level;
        // Samples exactly on the level decide nothing yet. If the signal goes back to the side it
        // came from, it only touched the level; if it comes out on the other side, the crossing is
        // placed at the first sample of the run.
        if (d == 0.0) {
            if (!on_level) reached = i;
            on_level = true;
            continue;
        }
        const int now = d > 0.0 ? 1 : -1;
        // The last comparison pairs the direction with the new side: a rise must end above the
        // level, a fall below it.
        if (side != 0 && now != side &&
            (edge == MeasEdge::Cross || (edge == MeasEdge::Rise) == (now > 0))) {
            double where;
            if (on_level) {
                where = x[reached];
            } else {
                // The two values lie on opposite sides, so their difference is not 0. From y = 0
                // at x = 1 to y = 4 at x = 3, level 1 is met at 1 + 1 * 2 / 4 = 1.5.
                const double y0 = y[at], y1 = y[i];
                where = x[at] + (level - y0) * (x[i] - x[at]) / (y1 - y0);
            }
            if (++seen == count) return where;
            last = where;
        }
        // Updated for changes in the unwanted direction as well; otherwise the next wanted change
        // would not be seen.
        side = now;
        at = i;
        on_level = false;
    }
    if (count == 0) return last;
    return std::nullopt;
}

std::optional<double> meas_value_at(const MeasSeries& series, double at) {
    const double* x = series.x;
    const double* y = series.y;
    if (series.n == 0) return std::nullopt;
    // One sample has no segment to interpolate on, so the abscissa must match it exactly.
    if (series.n == 1) return x[0] == at ? std::optional<double>(y[0]) : std::nullopt;
    for (std::size_t i = 0; i + 1 < series.n; ++i) {
        const double a = x[i], b = x[i + 1];
        // Taking the smaller and larger end lets the scale run either way. Both ends belong to the
        // segment, and the first segment that holds the place gives the value.
        if (at < std::min(a, b) || at > std::max(a, b)) continue;
        // Avoids dividing by 0. Only a series that begins with a repeated abscissa gets here,
        // since further on the segment before already ends at that place.
        if (a == b) return y[i];
        return y[i] + (y[i + 1] - y[i]) * (at - a) / (b - a);
    }
    return std::nullopt;
}

// Cuts the curve to the range from lo to hi and gathers what the statistics need in one pass, with
// values interpolated where a limit falls between samples.
std::optional<double> meas_window(const MeasSeries& series, MeasStat stat, double lo, double hi) {
    const double* x = series.x;
    const double* y = series.y;
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    // The sums area and square hold twice the integrals and are halved at the end.
    double area = 0.0, square = 0.0, width = 0.0;
    bool found = false;
    auto take = [&](double v) {
        top = v > top ? v : top;
        bottom = v < bottom ? v : bottom;
        found = true;
    };
    // A lone sample inside the range gives its value as max and min, and 0 for pp and integ; avg
    // and rms have no width to divide by and stay empty.
    if (series.n == 1 && x[0] >= lo && x[0] <= hi) take(y[0]);
    for (std::size_t i = 0; i + 1 < series.n; ++i) {
        double a = x[i], b = x[i + 1], ya = y[i], yb = y[i + 1];
        // Segments are turned to run upwards, so widths are never negative and the integral does
        // not change sign on a falling scale, unlike in ft_integ.
        if (a > b) {
            std::swap(a, b);
            std::swap(ya, yb);
        }
        const double ca = std::max(a, lo), cb = std::min(b, hi);
        // A segment that meets the range in a single point is kept: it adds no area, but its value
        // counts for max and min.
        if (ca > cb) continue;
        double va = ya, vb = yb;
        // Only a cut segment is interpolated. From (0, 0) to (10, 20) with limits 2 and 5 the end
        // values become 4 and 10, and the area grows by 3 * 14 = 42, an integral of 21.
        if (b > a && (ca != a || cb != b)) {
            const double slope = (yb - ya) / (b - a);
            va = ya + slope * (ca - a);
            vb = ya + slope * (cb - a);
        }
        take(va);
        take(vb);
        const double step = cb - ca;
        area += step * (va + vb);
        square += step * (va * va + vb * vb);
        width += step;
    }
    if (!found) return std::nullopt;
    switch (stat) {
        case MeasStat::Max:
            return top;
        case MeasStat::Min:
            return bottom;
        case MeasStat::Pp:
            return top - bottom;
        case MeasStat::Integ:
            return 0.5 * area;
        case MeasStat::Avg:
            // The range touched the curve in points only, so there is no stretch to average over.
            if (width == 0.0) return std::nullopt;
            return 0.5 * area / width;
        case MeasStat::Rms:
            if (width == 0.0) return std::nullopt;
            return std::sqrt(0.5 * square / width);
    }
    return std::nullopt;
}
