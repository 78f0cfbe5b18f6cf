// The built-in functions of the expression language: function_table and its unary kernels,
// plus the kernels of the unary operators "-" and "~". Every kernel works on a whole array in
// one tight loop per case and reports its own domain errors.
#include "vectors/functions.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#if defined(__unix__)
#include <unistd.h>
#endif

#include "interp/variables.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "vectors/interpolate.h"
#include "vectors/measure.h"

namespace {

// sin, cos and tan multiply their argument by this, while atan and ph multiply their result by
// kRadToDeg, so 90 becomes about 1.5708 on the way in and back again on the way out.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Returns false so that a kernel can report and fail in one return statement. Kernels call it
// after their loop, so a vector with many bad elements gives a single message.
bool domain_error(Session& s, const char* name) {
    out_errorf(s, s.cp.err_stream, "Error: argument out of range for %s\n", name);
    return false;
}

// Angles are in degrees while the option "units" says so (kept by its side effect).
bool degrees_mode(Session& s) { return s.var.units_degrees; }

double magnitude_of(const Complex& z) { return std::sqrt(z.re * z.re + z.im * z.im); }

// Applies f to every element into a real result.
template <class F>
void real_from_real(const UnaryInput& in, UnaryOutput& out, F f) {
    out.kind = KIND_REAL;
    // The array is sized before its data pointer is taken, because sizing may move the storage. It
    // may also throw when memory runs out; guarded catches that.
    ft_size_array(out.re, in.length);
    double* o = out.re.data();
    const double* x = in.re;
    for (std::size_t i = 0; i < in.length; ++i) o[i] = f(x[i]);
}

// Reads in.cx, so it is valid only when in.kind is KIND_COMPLEX; the kernels test the kind before
// they choose a helper.
template <class F>
void real_from_complex(const UnaryInput& in, UnaryOutput& out, F f) {
    out.kind = KIND_REAL;
    ft_size_array(out.re, in.length);
    double* o = out.re.data();
    const Complex* z = in.cx;
    for (std::size_t i = 0; i < in.length; ++i) o[i] = f(z[i]);
}

template <class F>
void complex_from_complex(const UnaryInput& in, UnaryOutput& out, F f) {
    out.kind = KIND_COMPLEX;
    ft_size_array(out.cx, in.length);
    Complex* o = out.cx.data();
    const Complex* z = in.cx;
    for (std::size_t i = 0; i < in.length; ++i) o[i] = f(z[i]);
}

// Used where real operands need an imaginary part, as in cx_j and in cx_sqrt with negative values.
template <class F>
void complex_from_real(const UnaryInput& in, UnaryOutput& out, F f) {
    out.kind = KIND_COMPLEX;
    ft_size_array(out.cx, in.length);
    Complex* o = out.cx.data();
    const double* x = in.re;
    for (std::size_t i = 0; i < in.length; ++i) o[i] = f(x[i]);
}

// Real data take the absolute value directly, without squaring. The table also reaches this kernel
// as "abs".
bool cx_mag(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return std::fabs(x); });
    } else {
        real_from_complex(in, out, [](const Complex& z) { return magnitude_of(z); });
    }
    return true;
}

bool cx_ph(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        // No element is computed for real data: the sized array is returned as it stands, so the
        // sign of a value plays no part.
        out.kind = KIND_REAL;
        ft_size_array(out.re, in.length);
        return true;
    }
    // atan2 gives radians from -pi to pi, and the factor turns them into degrees when asked: (0,
    // 1) gives 90 and (-1, 0) gives 180. Each element is taken alone, without unwrapping jumps
    // between neighbours.
    const double f = degrees_mode(s) ? kRadToDeg : 1.0;
    real_from_complex(in, out, [f](const Complex& z) { return std::atan2(z.im, z.re) * f; });
    return true;
}

// Multiplies by the imaginary unit, so the result is complex for either kind: 5 becomes (0, 5) and
// (3, 4) becomes (-4, 3).
bool cx_j(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        complex_from_real(in, out, [](double x) { return Complex{0.0, x}; });
    } else {
        complex_from_complex(in, out, [](const Complex& z) { return Complex{-z.im, z.re}; });
    }
    return true;
}

bool cx_real(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return x; });
    } else {
        real_from_complex(in, out, [](const Complex& z) { return z.re; });
    }
    return true;
}

// The imaginary part of real data is taken to be the data itself.
bool cx_imag(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return x; });
    } else {
        real_from_complex(in, out, [](const Complex& z) { return z.im; });
    }
    return true;
}

// Complex values go by their magnitude and cannot be out of range; real values are taken with
// their sign, so a negative one fails the function. 10 gives 20, 0.1 gives -20.
bool cx_db(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_COMPLEX) {
        // log10 of a zero magnitude is minus infinity, a value and not an error.
        real_from_complex(in, out,
                          [](const Complex& z) { return 20.0 * std::log10(magnitude_of(z)); });
        return true;
    }
    // The flag is gathered over the whole array and judged once afterwards. Zero and NaN are not
    // below 0, so they pass as minus infinity and NaN.
    bool negative = false;
    real_from_real(in, out, [&negative](double x) {
        negative |= x < 0.0;
        return 20.0 * std::log10(x);
    });
    // On failure out already holds computed values, so a caller must go by the returned flag and
    // not by the contents of out.
    return negative ? domain_error(s, "db") : true;
}

// Common and natural logarithms share the rules: negative reals are out of range, zero gives
// minus infinity, complex values give (log |z|, angle).
template <double (*Log)(double)>
bool logarithm(Session& s, const UnaryInput& in, UnaryOutput& out, const char* name) {
    if (in.kind == KIND_COMPLEX) {
        complex_from_complex(in, out, [](const Complex& z) {
            const double m = magnitude_of(z);
            // Answered before atan2 is asked, because atan2 of signed zeros can return pi; here
            // the angle of a zero value is 0 whatever the signs.
            if (m == 0.0) return Complex{kMinusInfinity, 0.0};
            // The angle stays in radians for both logarithms; the units option is not consulted
            // here.
            return Complex{Log(m), std::atan2(z.im, z.re)};
        });
        return true;
    }
    bool negative = false;
    real_from_real(in, out, [&negative](double x) {
        negative |= x < 0.0;
        return Log(x);
    });
    return negative ? domain_error(s, name) : true;
}

// std::log10 and std::log are overloaded, so these plain functions with a single signature serve
// as the template arguments of logarithm.
double log10_of(double x) { return std::log10(x); }
double ln_of(double x) { return std::log(x); }

bool cx_log(Session& s, const UnaryInput& in, UnaryOutput& out) {
    return logarithm<log10_of>(s, in, out, "log");
}

bool cx_ln(Session& s, const UnaryInput& in, UnaryOutput& out) {
    return logarithm<ln_of>(s, in, out, "ln");
}

bool cx_exp(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return std::exp(x); });
    } else {
        // Uses e^(a + jb) = e^a (cos b + j sin b), with b read as radians whatever the units
        // option says.
        complex_from_complex(in, out, [](const Complex& z) {
            const double e = std::exp(z.re);
            return Complex{e * std::cos(z.im), e * std::sin(z.im)};
        });
    }
    return true;
}

// Splits on the signs of both parts, and the branch taken decides which of the two square roots
// comes back. Every comparison is false for a NaN real part, which therefore falls through to the
// last return.
Complex complex_sqrt(const Complex& z) {
    const double a = z.re, b = z.im;
    if (a == 0.0) {
        if (b == 0.0) return {0.0, 0.0};
        if (b > 0.0) {
            // With no real part both parts of the root are equal in size: b = 8 gives e = 2 and
            // (2, 2), whose square is (0, 8).
            const double e = std::sqrt(b / 2.0);
            return {e, e};
        }
        // b is negative here, so -b keeps the argument of sqrt positive: b = -8 gives (-2, 2),
        // whose square is (0, -8).
        const double e = std::sqrt(-b / 2.0);
        return {-e, e};
    }
    if (a > 0.0) {
        if (b == 0.0) return {std::sqrt(a), 0.0};
        // With a > 0 the sum |z| + a cannot cancel, so the real part is found first and the
        // imaginary part follows from b = 2 * re * im. For (3, 4), f = sqrt((5 + 3) / 2) = 2 and
        // the root is (2, 1); for (3, -4), f turns to -2 and the root is (-2, 1).
        double f = std::sqrt((magnitude_of(z) + a) / 2.0);
        if (b < 0.0) f = -f;
        return {f, b / (2.0 * f)};
    }
    if (a < 0.0) {
        if (b == 0.0) return {0.0, std::sqrt(-a)};
        // The mirror case: with a < 0 it is |z| - a that cannot cancel, so the imaginary part
        // comes first. For (-3, 4), g = 2 and the root is (1, 2); for (-3, -4), g is -2 and the
        // root is (1, -2).
        double g = std::sqrt((magnitude_of(z) - a) / 2.0);
        if (b < 0.0) g = -g;
        return {b / (2.0 * g), g};
    }
    // Only a NaN real part is left.
    return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
}

// Real data stay real unless some value is negative; then every element becomes complex.
bool cx_sqrt(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_COMPLEX) {
        complex_from_complex(in, out, [](const Complex& z) { return complex_sqrt(z); });
        return true;
    }
    // A result has one kind for all its elements, so the whole array is scanned before anything is
    // written. {4, 9} gives the reals {2, 3}, while {4, -9} gives {(2, 0), (0, 3)}. NaN does not
    // count as negative.
    bool any_negative = false;
    for (std::size_t i = 0; i < in.length; ++i) any_negative |= in.re[i] < 0.0;
    if (!any_negative) {
        real_from_real(in, out, [](double x) { return std::sqrt(x); });
    } else {
        complex_from_real(in, out, [](double x) {
            return x < 0.0 ? Complex{0.0, std::sqrt(-x)} : Complex{std::sqrt(x), 0.0};
        });
    }
    return true;
}

bool cx_sin(Session& s, const UnaryInput& in, UnaryOutput& out) {
    const double f = degrees_mode(s) ? kDegToRad : 1.0;
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [f](double x) { return std::sin(x * f); });
    } else {
        // sin(a + jb) = sin a cosh b + j cos a sinh b. In degrees mode the imaginary part is
        // scaled like the real one, since both belong to the same angle.
        complex_from_complex(in, out, [f](const Complex& z) {
            const double a = z.re * f, b = z.im * f;
            return Complex{std::sin(a) * std::cosh(b), std::cos(a) * std::sinh(b)};
        });
    }
    return true;
}

bool cx_cos(Session& s, const UnaryInput& in, UnaryOutput& out) {
    const double f = degrees_mode(s) ? kDegToRad : 1.0;
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [f](double x) { return std::cos(x * f); });
    } else {
        // cos(a + jb) = cos a cosh b - j sin a sinh b; the minus sign is the one difference in
        // pattern from the sine.
        complex_from_complex(in, out, [f](const Complex& z) {
            const double a = z.re * f, b = z.im * f;
            return Complex{std::cos(a) * std::cosh(b), -std::sin(a) * std::sinh(b)};
        });
    }
    return true;
}

bool cx_tan(Session& s, const UnaryInput& in, UnaryOutput& out) {
    const double f = degrees_mode(s) ? kDegToRad : 1.0;
    bool bad = false;
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [f, &bad](double x) {
            const double c = std::cos(x * f);
            // Only a cosine of exactly 0 is out of range. 90 degrees converted to a double falls
            // just beside pi/2, so its cosine is tiny but not 0 and the result is a very large
            // number.
            bad |= c == 0.0;
            return std::sin(x * f) / c;
        });
    } else {
        // Only a denominator that is zero in both parts is out of range.
        complex_from_complex(in, out, [f, &bad, &s](const Complex& z) {
            const double a = z.re * f, b = z.im * f;
            // The tangent is formed as sine over cosine, with the same expansions as in cx_sin and
            // cx_cos.
            const Complex num{std::sin(a) * std::cosh(b), std::cos(a) * std::sinh(b)};
            const Complex den{std::cos(a) * std::cosh(b), -std::sin(a) * std::sinh(b)};
            if (den.re == 0.0 && den.im == 0.0) {
                bad = true;
                return Complex{};
            }
            // ft_smith_divide leaves its output untouched when it declines, so the element then
            // keeps the default value of Complex.
            Complex q;
            if (!ft_smith_divide(num, den, &q))
                out_errorf(s, s.cp.err_stream, "Error: divide by 0\n");
            return q;
        });
    }
    return bad ? domain_error(s, "tan") : true;
}

bool cx_atan(Session& s, const UnaryInput& in, UnaryOutput& out) {
    const double f = degrees_mode(s) ? kRadToDeg : 1.0;
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [f](double x) { return std::atan(x) * f; });
    } else {
        // Only the real part enters the arc tangent, so complex data give a real result and the
        // imaginary part is dropped.
        real_from_complex(in, out, [f](const Complex& z) { return std::atan(z.re) * f; });
    }
    return true;
}

bool cx_norm(Session& s, const UnaryInput& in, UnaryOutput& out) {
    // A first pass finds the largest magnitude and a second divides by it, so signs and angles
    // survive: {2, -4} becomes {0.5, -1}. fmax prefers a number to NaN, so a NaN element does not
    // become the divisor.
    double largest = 0.0;
    if (in.kind == KIND_REAL) {
        for (std::size_t i = 0; i < in.length; ++i)
            largest = std::fmax(largest, std::fabs(in.re[i]));
    } else {
        for (std::size_t i = 0; i < in.length; ++i)
            largest = std::fmax(largest, magnitude_of(in.cx[i]));
    }
    // Also reached by an empty vector and by one holding nothing but NaN, since neither raises
    // largest above 0.
    if (largest == 0.0) {
        out_errorf(s, s.cp.err_stream, "Error: can't normalize a 0 vector\n");
        return false;
    }
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [largest](double x) { return x / largest; });
    } else {
        complex_from_complex(in, out, [largest](const Complex& z) {
            return Complex{z.re / largest, z.im / largest};
        });
    }
    return true;
}

// A random integer below the value rounded down (0 for 0); the remainder keeps the sign
// rules of the C library, so a negative bound gives values 0 .. |m| - 1 as well.
double random_below(double x) {
    // floor moves towards minus infinity: 2.9 gives the bound 2 and so 0 or 1, while -0.5 gives
    // the bound -1 and so 0.
    const double m = std::floor(x);
    // Must come before the remainder, which is undefined for a divisor of 0. Returning ahead of
    // rand also means that such an element uses up no random number.
    if (m == 0.0) return 0.0;
    if (std::isnan(m)) return m;
    const int r = std::rand();
    // This test also guards the cast below: an infinite bound or one outside int never reaches it.
    if (std::fabs(m) > RAND_MAX) return r;  // the remainder is the number itself
    return r % static_cast<int>(m);
}

bool cx_rnd(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, random_below);
    } else {
        complex_from_complex(in, out, [](const Complex& z) {
            // The real part draws first, so the numbers from rand fall to the two parts in a fixed
            // order.
            const double re = random_below(z.re);
            return Complex{re, random_below(z.im)};
        });
    }
    return true;
}

bool cx_pos(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return x > 0.0 ? 1.0 : 0.0; });
    } else {
        // Complex values are judged by the real part alone. Zero and NaN give 0 for either kind.
        real_from_complex(in, out, [](const Complex& z) { return z.re > 0.0 ? 1.0 : 0.0; });
    }
    return true;
}

bool cx_mean(Session& s, const UnaryInput& in, UnaryOutput& out) {
    // Refused before the division, where n would be 0.
    if (in.length == 0) return domain_error(s, "mean");
    const double n = static_cast<double>(in.length);
    // The mean keeps the operand's kind but has a single element, whatever the input length.
    out.kind = in.kind;
    if (in.kind == KIND_REAL) {
        double sum = 0.0;
        for (std::size_t i = 0; i < in.length; ++i) sum += in.re[i];
        out.re.assign(1, sum / n);
    } else {
        Complex sum;
        for (std::size_t i = 0; i < in.length; ++i) {
            sum.re += in.cx[i].re;
            sum.im += in.cx[i].im;
        }
        out.cx.assign(1, Complex{sum.re / n, sum.im / n});
    }
    return true;
}

// Counts elements, not parts, so a complex value counts once. An empty operand gives 0, not an
// error.
bool cx_length(Session&, const UnaryInput& in, UnaryOutput& out) {
    out.kind = KIND_REAL;
    out.re.assign(1, static_cast<double>(in.length));
    return true;
}

// The size asked for by the first value: its magnitude truncated, 0 taken as 1. A size that
// a vector cannot hold (beyond int, not a number, or more than the memory available) is out of
// range.
bool sized_result(Session& s, const UnaryInput& in, UnaryOutput& out, const char* name) {
    // Starting from 0 makes an empty operand ask for one element, like the value 0 does.
    double n = 0.0;
    if (in.length > 0) n = in.kind == KIND_REAL ? std::fabs(in.re[0]) : magnitude_of(in.cx[0]);
    // Written as a negated comparison so that NaN fails too. The limit is one above the largest
    // int because the fraction is cut off afterwards: with a 32-bit int, 2147483647.9 still passes
    // as 2147483647.
    if (!(n < static_cast<double>(std::numeric_limits<int>::max()) + 1.0))
        return domain_error(s, name);
    // The range test above makes this conversion well defined. -3.7 has arrived as 3.7 and gives
    // 3.
    std::size_t count = static_cast<std::size_t>(n);
    if (count == 0) count = 1;
    out.kind = KIND_REAL;
    // Caught here rather than in guarded, so an oversized request is reported as an argument out
    // of range and not as a shortage of memory.
    try {
        ft_size_array(out.re, count);
    } catch (const std::bad_alloc&) {
        return domain_error(s, name);
    } catch (const std::length_error&) {
        return domain_error(s, name);
    }
    return true;
}

// Counts up from 0: vector(3) gives 0, 1, 2, and vector(0) gives the single value 0.
bool cx_vector(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (!sized_result(s, in, out, "vector")) return false;
    double* o = out.re.data();
    for (std::size_t i = 0; i < out.re.size(); ++i) o[i] = static_cast<double>(i);
    return true;
}

bool cx_unitvec(Session& s, const UnaryInput& in, UnaryOutput& out) {
    if (!sized_result(s, in, out, "unitvec")) return false;
    for (double& v : out.re) v = 1.0;
    return true;
}

// An increasing scale (second value above the first) must rise at every step; any other
// must never rise.
bool scale_is_monotonic(const double* x, std::size_t n) {
    if (n < 2) return true;
    // The first step alone picks the rule. {0, 1, 1} fails because a rising scale may not pause,
    // while {2, 1, 1} passes; {1, 1, 2} fails because its equal start puts it under the second
    // rule.
    if (x[1] > x[0]) {
        for (std::size_t i = 1; i < n; ++i)
            if (!(x[i] > x[i - 1])) return false;
    } else {
        for (std::size_t i = 1; i < n; ++i)
            if (x[i] > x[i - 1]) return false;
    }
    return true;
}

// Puts the argument, sampled on its plot's scale, onto the current plot's scale.
bool cx_interpolate(Session& s, const UnaryInput& in, UnaryOutput& out) {
    // The interpolation reads in.re, which is not set for complex data.
    if (in.kind == KIND_COMPLEX) {
        out_errorf(s, s.cp.err_stream, "Error: argument has complex data\n");
        return false;
    }
    // The old abscissa is the one the values lie on: a computed argument (tran1.v * 2) lives
    // in the current plot but keeps the abscissa of the vector it came from.
    const Vector* old_scale = in.scale ? in.scale : in.plot ? in.plot->scale : nullptr;
    // All the pointers are tested here, before the checks below read the scales through them.
    if (old_scale == nullptr || in.current_plot == nullptr || in.current_plot->scale == nullptr) {
        out_errorf(s, s.cp.err_stream, "Internal error: cx_interpolate: bad scale\n");
        return false;
    }
    const Vector* new_scale = in.current_plot->scale;
    if (!new_scale->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: new scale has complex data\n");
        return false;
    }
    if (!old_scale->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: old scale has complex data\n");
        return false;
    }
    const std::size_t old_length = old_scale->real_data.size();
    const std::size_t new_length = new_scale->real_data.size();
    // Each value belongs to the abscissa at the same index, and ft_interpolate reads old_length
    // values from in.re, so a shorter operand would be read past its end.
    if (in.length != old_length) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match\n");
        return false;
    }
    if (!scale_is_monotonic(old_scale->real_data.data(), old_length)) {
        out_errorf(s, s.cp.err_stream, "Error: old scale not monotonic\n");
        return false;
    }
    // Each scale is judged by itself here. Two scales that run in opposite directions pass both
    // tests and are refused by ft_interpolate, which holds the new scale to the direction of the
    // old one.
    if (!scale_is_monotonic(new_scale->real_data.data(), new_length)) {
        out_errorf(s, s.cp.err_stream, "Error: new scale not monotonic\n");
        return false;
    }
    int degree = 1;
    // Without a usable polydegree the degree is set back to 1, which joins neighbouring points by
    // straight lines.
    if (!cp_getvar(s, "polydegree", VAR_NUM, &degree)) degree = 1;
    out.kind = KIND_REAL;
    // The result takes its length from the new scale, not from the operand.
    ft_size_array(out.re, new_length);
    // ft_interpolate reports its own errors and returns 1 only on success; it also refuses scales
    // shorter than 2 and a degree below 1 or not below the old length. With degree 1, values {0,
    // 10, 40} at {0, 1, 2} read at {0.5, 1.5} give 5 from the first line and 25 from the second.
    return ft_interpolate(s, in.re, out.re.data(), old_scale->real_data.data(),
                          static_cast<int>(old_length), new_scale->real_data.data(),
                          static_cast<int>(new_length), degree) == 1;
}

bool negate(Session&, const UnaryInput& in, UnaryOutput& out) {
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return -x; });
    } else {
        complex_from_complex(in, out, [](const Complex& z) { return Complex{-z.re, -z.im}; });
    }
    return true;
}

// A complex element is "not" exactly when both of its parts are zero.
bool logical_not(Session&, const UnaryInput& in, UnaryOutput& out) {
    // The result is real for either kind. NaN does not equal 0, so its "not" is 0.
    if (in.kind == KIND_REAL) {
        real_from_real(in, out, [](double x) { return x == 0.0 ? 1.0 : 0.0; });
    } else {
        real_from_complex(in, out,
                          [](const Complex& z) { return z.re == 0.0 && z.im == 0.0 ? 1.0 : 0.0; });
    }
    return true;
}

// Runs a kernel; memory that cannot be had fails the function instead of the program.
template <UnaryKernel K>
bool guarded(Session& s, const UnaryInput& in, UnaryOutput& out) {
    try {
        // Only the two exceptions that a vector throws when it cannot grow are turned into a
        // failure; others pass through to the caller.
        return K(s, in, out);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    // Drops whatever the kernel had built, so a failed call leaves an empty output and frees its
    // memory before the message is made.
    out = UnaryOutput{};
    // The defaults serve the two operator kernels, which have no row in function_table.
    const char* name = K == logical_not ? "not" : "minus";
    for (const FunctionEntry* f = function_table; f->name != nullptr; ++f) {
        // Each kernel has its own instantiation of guarded, whose address identifies its row. The
        // first match supplies the name, so a failure in abs is reported under "mag", the first
        // row sharing that kernel.
        if (f->kernel == &guarded<K>) {
            name = f->name;
            break;
        }
    }
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", name);
    return false;
}

}  // namespace

// Goes through guarded like the table's functions, so running out of memory in an operator also
// fails only the expression.
bool ft_negate(Session& s, const UnaryInput& in, UnaryOutput& out) {
    return guarded<negate>(s, in, out);
}

bool ft_not(Session& s, const UnaryInput& in, UnaryOutput& out) {
    return guarded<logical_not>(s, in, out);
}

// clang-format off
const FunctionEntry function_table[] = {
    {"mag",         guarded<cx_mag>,           false},
    {"magnitude",   guarded<cx_mag>,           false},
    {"ph",          guarded<cx_ph>,            true},
    {"phase",       guarded<cx_ph>,            true},
    {"j",           guarded<cx_j>,             false},
    {"real",        guarded<cx_real>,          false},
    {"re",          guarded<cx_real>,          false},
    {"imag",        guarded<cx_imag>,          false},
    {"im",          guarded<cx_imag>,          false},
    {"db",          guarded<cx_db>,            true},
    {"log",         guarded<cx_log>,           false},
    {"log10",       guarded<cx_log>,           false},
    {"ln",          guarded<cx_ln>,            false},
    {"exp",         guarded<cx_exp>,           false},
    {"abs",         guarded<cx_mag>,           false},
    {"sqrt",        guarded<cx_sqrt>,          false},
    {"sin",         guarded<cx_sin>,           false},
    {"cos",         guarded<cx_cos>,           false},
    {"tan",         guarded<cx_tan>,           false},
    {"atan",        guarded<cx_atan>,          false},
    {"norm",        guarded<cx_norm>,          false},
    {"rnd",         guarded<cx_rnd>,           false},
    {"pos",         guarded<cx_pos>,           false},
    {"mean",        guarded<cx_mean>,          false},
    {"vector",      guarded<cx_vector>,        false},
    {"unitvec",     guarded<cx_unitvec>,       false},
    {"length",      guarded<cx_length>,        false},
    {"interpolate", guarded<cx_interpolate>,   false},
    {"v",           nullptr,                   false},
    // Measurements against the scale, beyond the simulator's own set.
    {"max",         ft_max,                    false},
    {"min",         ft_min,                    false},
    {"pp",          ft_pp,                     false},
    {"avg",         ft_avg,                    false},
    {"rms",         ft_rms,                    false},
    {"integ",       ft_integ,                  true},
    {"deriv",       ft_deriv,                  true},
    {nullptr,       nullptr,                   false},
};
// clang-format on

const FunctionEntry* ft_find_function(std::string_view name) {
    // The loop stops on the null name before it can be compared, since a string_view cannot be
    // compared with a null pointer. The row found for "v" has a null kernel, so callers must check
    // that before calling through it.
    for (const FunctionEntry* f = function_table; f->name != nullptr; ++f) {
        if (name == f->name) return f;
    }
    return nullptr;
}
