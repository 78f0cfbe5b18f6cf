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

bool domain_error(Session& s, const char* name) {
    out_errorf(s, s.cp.err_stream, "Error: argument out of range for %s\n", name);
    return false;
}

bool complex_error(Session& s) {
    out_errorf(s, s.cp.err_stream, "Error: argument has complex data\n");
    return false;
}

// Reads the values of a kernel's operand: the real data, or one part of complex data.
struct Part {
    const double* re = nullptr;
    const Complex* cx = nullptr;
    bool imag = false;
    double operator()(std::size_t i) const {
        return re ? re[i] : imag ? cx[i].im : cx[i].re;
    }
};

// Reads a scale: its real values, the real parts of a complex one, or the index.
struct Abscissa {
    const double* re = nullptr;
    const Complex* cx = nullptr;
    double operator()(std::size_t i) const {
        return re ? re[i] : cx ? cx[i].re : static_cast<double>(i);
    }
};

// The scale a kernel weighs its operand's values with; false after the length message.
bool abscissa_of(Session& s, const UnaryInput& in, Abscissa* x) {
    *x = Abscissa{};
    if (!in.scale) return true;
    const std::size_t n = in.scale->is_real() ? in.scale->real_data.size()
                                              : in.scale->complex_data.size();
    if (std::min<std::size_t>(n, static_cast<std::size_t>(std::max(in.scale->length, 0))) !=
        in.length) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match\n");
        return false;
    }
    if (in.scale->is_real())
        x->re = in.scale->real_data.data();
    else
        x->cx = in.scale->complex_data.data();
    return true;
}

// Twice the trapezoid integral of f over x: the sum of step times (left + right). Four sums
// side by side, so the additions do not wait for one another.
template <class X, class F>
double trapezoid2(const X& x, const F& f, std::size_t n) {
    double acc[4] = {0.0, 0.0, 0.0, 0.0};
    std::size_t i = 1;
    for (; i + 3 < n; i += 4) {
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t j = i + k;
            acc[k] += (x(j) - x(j - 1)) * (f(j) + f(j - 1));
        }
    }
    for (; i < n; ++i) acc[0] += (x(i) - x(i - 1)) * (f(i) + f(i - 1));
    return (acc[0] + acc[1]) + (acc[2] + acc[3]);
}

void one_real(UnaryOutput& out, double value) {
    out.kind = KIND_REAL;
    out.re.assign(1, value);
}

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
    try {
        return f();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    out = UnaryOutput{};
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", name);
    return false;
}

// Cumulative trapezoid integral of f into o, starting at 0.
template <class X, class F>
void cumulative(const X& x, const F& f, std::size_t n, double* o) {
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
    bool ok = true;
    auto slope = [&](std::size_t a, std::size_t b) {
        const double dx = x(b) - x(a);
        ok &= dx != 0.0;
        return (f(b) - f(a)) / dx;
    };
    o[0] = slope(0, 1);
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
    if (in.length == 1) {
        out.kind = in.kind;
        if (in.kind == KIND_REAL)
            out.re.assign(1, in.re[0]);
        else
            out.cx.assign(1, in.cx[0]);
        return true;
    }
    Abscissa x;
    if (!abscissa_of(s, in, &x)) return false;
    const double span = x(in.length - 1) - x(0);
    if (span == 0.0) return domain_error(s, "avg");
    if (in.kind == KIND_REAL) {
        one_real(out, 0.5 * trapezoid2(x, Part{in.re}, in.length) / span);
        return true;
    }
    out.kind = KIND_COMPLEX;
    out.cx.assign(1, Complex{0.5 * trapezoid2(x, Part{nullptr, in.cx, false}, in.length) / span,
                             0.5 * trapezoid2(x, Part{nullptr, in.cx, true}, in.length) / span});
    return true;
}

bool ft_rms(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length == 0) return domain_error(s, "rms");
    auto square = [&](std::size_t i) {
        if (in.kind == KIND_REAL) return in.re[i] * in.re[i];
        return in.cx[i].re * in.cx[i].re + in.cx[i].im * in.cx[i].im;
    };
    if (in.length == 1) {
        one_real(out, std::sqrt(square(0)));
        return true;
    }
    Abscissa x;
    if (!abscissa_of(s, in, &x)) return false;
    const double span = x(in.length - 1) - x(0);
    if (span == 0.0) return domain_error(s, "rms");
    double twice;
    if (in.kind == KIND_REAL) {
        const double* y = in.re;
        twice = trapezoid2(x, [y](std::size_t i) { return y[i] * y[i]; }, in.length);
    } else {
        twice = trapezoid2(x, square, in.length);
    }
    one_real(out, std::sqrt(0.5 * twice / span));
    return true;
}

bool ft_integ(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length == 0) return domain_error(s, "integ");
    Abscissa x;
    if (in.length > 1 && !abscissa_of(s, in, &x)) return false;
    return guarded(s, "integ", out, [&] {
        if (in.kind == KIND_REAL) {
            out.kind = KIND_REAL;
            ft_size_array(out.re, in.length);
            cumulative(x, Part{in.re}, in.length, out.re.data());
            return true;
        }
        // The two parts integrate apart; the result is written part by part.
        std::vector<double> re, im;
        ft_size_array(re, in.length);
        ft_size_array(im, in.length);
        cumulative(x, Part{nullptr, in.cx, false}, in.length, re.data());
        cumulative(x, Part{nullptr, in.cx, true}, in.length, im.data());
        out.kind = KIND_COMPLEX;
        ft_size_array(out.cx, in.length);
        for (std::size_t i = 0; i < in.length; ++i) out.cx[i] = Complex{re[i], im[i]};
        return true;
    });
}

bool ft_deriv(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.length < 2) return domain_error(s, "deriv");
    Abscissa x;
    if (!abscissa_of(s, in, &x)) return false;
    bool ok = guarded(s, "deriv", out, [&] {
        if (in.kind == KIND_REAL) {
            out.kind = KIND_REAL;
            ft_size_array(out.re, in.length);
            return differences(x, Part{in.re}, in.length, out.re.data());
        }
        std::vector<double> re, im;
        ft_size_array(re, in.length);
        ft_size_array(im, in.length);
        bool steps = differences(x, Part{nullptr, in.cx, false}, in.length, re.data());
        differences(x, Part{nullptr, in.cx, true}, in.length, im.data());
        out.kind = KIND_COMPLEX;
        ft_size_array(out.cx, in.length);
        for (std::size_t i = 0; i < in.length; ++i) out.cx[i] = Complex{re[i], im[i]};
        return steps;
    });
    if (ok) return true;
    if (!out.re.empty() || !out.cx.empty()) {
        // A step of zero length: the slope there is no number.
        out = UnaryOutput{};
        return domain_error(s, "deriv");
    }
    return false;
}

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
        if (d == 0.0) {
            if (!on_level) reached = i;
            on_level = true;
            continue;
        }
        const int now = d > 0.0 ? 1 : -1;
        if (side != 0 && now != side &&
            (edge == MeasEdge::Cross || (edge == MeasEdge::Rise) == (now > 0))) {
            double where;
            if (on_level) {
                where = x[reached];
            } else {
                const double y0 = y[at], y1 = y[i];
                where = x[at] + (level - y0) * (x[i] - x[at]) / (y1 - y0);
            }
            if (++seen == count) return where;
            last = where;
        }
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
    if (series.n == 1) return x[0] == at ? std::optional<double>(y[0]) : std::nullopt;
    for (std::size_t i = 0; i + 1 < series.n; ++i) {
        const double a = x[i], b = x[i + 1];
        if (at < std::min(a, b) || at > std::max(a, b)) continue;
        if (a == b) return y[i];
        return y[i] + (y[i + 1] - y[i]) * (at - a) / (b - a);
    }
    return std::nullopt;
}

std::optional<double> meas_window(const MeasSeries& series, MeasStat stat, double lo,
                                  double hi) {
    const double* x = series.x;
    const double* y = series.y;
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    double area = 0.0, square = 0.0, width = 0.0;
    bool found = false;
    auto take = [&](double v) {
        top = v > top ? v : top;
        bottom = v < bottom ? v : bottom;
        found = true;
    };
    if (series.n == 1 && x[0] >= lo && x[0] <= hi) take(y[0]);
    for (std::size_t i = 0; i + 1 < series.n; ++i) {
        double a = x[i], b = x[i + 1], ya = y[i], yb = y[i + 1];
        if (a > b) {
            std::swap(a, b);
            std::swap(ya, yb);
        }
        const double ca = std::max(a, lo), cb = std::min(b, hi);
        if (ca > cb) continue;
        double va = ya, vb = yb;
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
            if (width == 0.0) return std::nullopt;
            return 0.5 * area / width;
        case MeasStat::Rms:
            if (width == 0.0) return std::nullopt;
            return std::sqrt(0.5 * square / width);
    }
    return std::nullopt;
}
