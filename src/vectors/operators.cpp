// Kernels of the binary operators: arithmetic, comparison and logic on real or complex
// operands. Real pairs run through ft_map_real; anything complex runs through one loop per
// combination of operand shapes, chosen once per call, never per element.
#include <cmath>
#include <cstddef>

#include "session.h"
#include "util/output.h"
#include "vectors/functions.h"

namespace {

// Returns false so that a kernel can end with its result. The kernels call it after their loop,
// which gives one message however many elements were bad.
bool domain_error(Session& s, const char* name) {
    out_errorf(s, s.cp.err_stream, "Error: argument out of range for %s\n", name);
    return false;
}

bool both_real(const BinaryOperand& a, const BinaryOperand& b) {
    return a.kind == KIND_REAL && b.kind == KIND_REAL;
}

// Readers of one operand as complex values; a real element reads as (x, 0).
struct RealReader {
    const double* p;
    Complex operator()(std::size_t i) const { return {p[i], 0.0}; }
};
struct ComplexReader {
    const Complex* p;
    Complex operator()(std::size_t i) const { return p[i]; }
};
// Ignores the index, so a broadcast operand repeats its one value for the whole loop.
struct ConstantReader {
    Complex v;
    Complex operator()(std::size_t) const { return v; }
};

template <class G>
void with_reader(const BinaryOperand& x, G g) {
    // Broadcast is tested before kind, since such an operand is read at element 0 only. g is
    // instantiated for each reader type, so the nested use in complex_loop yields nine loops with
    // no shape test inside.
    if (x.broadcast) {
        g(ConstantReader{x.complex_at(0)});
    } else if (x.kind == KIND_COMPLEX) {
        g(ComplexReader{x.cx});
    } else {
        g(RealReader{x.re});
    }
}

// out[i] = f(a(i), b(i)) in complex arithmetic; R is double or Complex.
template <class R, class F>
void complex_loop(const BinaryOperand& a, const BinaryOperand& b, std::size_t n, R* out, F f) {
    with_reader(a, [&](auto ra) {
        with_reader(b, [&](auto rb) {
            for (std::size_t i = 0; i < n; ++i) out[i] = f(ra(i), rb(i));
        });
    });
}

// A real condition over the operands: real rule for two reals, complex rule otherwise.
template <class FR, class FC>
bool compare(const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out,
             FR real_rule, FC complex_rule) {
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out,
                    [real_rule](double x, double y) { return real_rule(x, y) ? 1.0 : 0.0; });
    } else {
        // The output stays double here: R is deduced from out, so a complex comparison still fills
        // a real vector.
        complex_loop(a, b, n, out, [complex_rule](const Complex& z1, const Complex& z2) {
            return complex_rule(z1, z2) ? 1.0 : 0.0;
        });
    }
    return true;
}

// The integer remainder of the rounded-down magnitudes; the divisor must be at least 1.
double mod_of(double x, double y, bool& bad) {
    // Signs and fractions are dropped before the remainder: -7.9 mod 3.2 becomes 7 mod 3, which is
    // 1. A divisor of magnitude below 1 floors to 0 and raises bad, and one such element fails the
    // whole call.
    const double m1 = std::floor(std::fabs(x));
    const double m2 = std::floor(std::fabs(y));
    bad |= m2 < 1.0;
    return std::fmod(m1, m2);
}

// exp(z2 * ln z1), with ln z1 = (ln |z1|, atan2(b, a)); a zero base gives zero.
Complex complex_power(const Complex& z1, const Complex& z2) {
    // Tested before the logarithm, which has no finite value at zero.
    if (z1.re == 0.0 && z1.im == 0.0) return {0.0, 0.0};
    const double lr = std::log(std::sqrt(z1.re * z1.re + z1.im * z1.im));
    const double li = std::atan2(z1.im, z1.re);
    // p + iq is the product z2 * ln z1, and the result has magnitude exp(p) and angle q. For z1 =
    // (0, 1) and z2 = (2, 0): lr = 0 and li = pi/2, so p = 0, q = pi and the result is -1, within
    // rounding.
    const double p = z2.re * lr - z2.im * li;
    const double q = z2.re * li + z2.im * lr;
    const double e = std::exp(p);
    return {e * std::cos(q), e * std::sin(q)};
}

}  // namespace

// Smith's method: working with the ratio of the smaller divisor part to the larger avoids squaring
// either, which could overflow. (1, 2) / (3, 4) takes the second branch with r = 0.75 and den =
// 6.25 and gives (0.44, 0.08). Callers must rule out a zero divisor first, because r would then be
// 0/0, a NaN, which den == 0.0 does not catch. On false, *out is left unwritten.
bool ft_smith_divide(const Complex& n, const Complex& d, Complex* out) {
    double r, den;
    if (std::fabs(d.re) > std::fabs(d.im)) {
        r = d.im / d.re;
        den = d.re + d.im * r;
        if (den == 0.0) return false;
        *out = {(n.re + n.im * r) / den, (n.im - n.re * r) / den};
    } else {
        r = d.re / d.im;
        den = d.im + d.re * r;
        if (den == 0.0) return false;
        *out = {(n.re * r + n.im) / den, (n.im * r - n.re) / den};
    }
    return true;
}

bool ft_plus(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
             double* out_re, Complex* out_cx) {
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out_re, [](double x, double y) { return x + y; });
    } else {
        complex_loop(a, b, n, out_cx, [](const Complex& z1, const Complex& z2) {
            return Complex{z1.re + z2.re, z1.im + z2.im};
        });
    }
    return true;
}

bool ft_minus(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
              double* out_re, Complex* out_cx) {
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out_re, [](double x, double y) { return x - y; });
    } else {
        complex_loop(a, b, n, out_cx, [](const Complex& z1, const Complex& z2) {
            return Complex{z1.re - z2.re, z1.im - z2.im};
        });
    }
    return true;
}

bool ft_times(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
              double* out_re, Complex* out_cx) {
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out_re, [](double x, double y) { return x * y; });
    } else {
        complex_loop(a, b, n, out_cx, [](const Complex& z1, const Complex& z2) {
            return Complex{z1.re * z2.re - z1.im * z2.im, z1.re * z2.im + z1.im * z2.re};
        });
    }
    return true;
}

bool ft_divide(Session& s, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
               double* out_re, Complex* out_cx) {
    bool bad = false;
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out_re, [&bad](double x, double y) {
            bad |= y == 0.0;
            return x / y;
        });
        return bad ? domain_error(s, "divide") : true;
    }
    complex_loop(a, b, n, out_cx, [&bad, &s](const Complex& z1, const Complex& z2) {
        Complex q;
        if (z2.re == 0.0 && z2.im == 0.0) {
            bad = true;
        } else if (!ft_smith_divide(z1, z2, &q)) {
            out_errorf(s, s.cp.err_stream, "Error: divide by 0\n");
        }
        return q;
    });
    return bad ? domain_error(s, "divide") : true;
}

bool ft_mod(Session& s, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
            double* out_re, Complex* out_cx) {
    bool bad = false;
    if (both_real(a, b)) {
        ft_map_real(a, b, n, out_re, [&bad](double x, double y) { return mod_of(x, y, bad); });
    } else {
        complex_loop(a, b, n, out_cx, [&bad](const Complex& z1, const Complex& z2) {
            // The parts are reduced separately: (7, 5) mod (4, 3) gives (3, 2). Each divisor part
            // must have a magnitude of at least 1, or the call fails.
            const double re = mod_of(z1.re, z2.re, bad);
            return Complex{re, mod_of(z1.im, z2.im, bad)};
        });
    }
    return bad ? domain_error(s, "mod") : true;
}

bool ft_power(Session& s, const BinaryOperand& a, const BinaryOperand& b, std::size_t n,
              double* out_re, Complex* out_cx) {
    if (!both_real(a, b)) {
        complex_loop(a, b, n, out_cx, complex_power);
        return true;
    }
    bool bad = false;
    ft_map_real(a, b, n, out_re, [&bad](double x, double y) {
        // floor and ceil differ when y has a fraction: (-2)^3 is -8, but (-8)^0.5 has no real
        // value and fails the call.
        bad |= x < 0.0 && std::floor(y) != std::ceil(y);
        return std::pow(x, y);
    });
    return bad ? domain_error(s, "power") : true;
}

// Two reals pair up as (x1, x2); with a complex operand the parts cross: (a + d, b + c).
bool ft_comma(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double*,
              Complex* out_cx) {
    // There is no real branch, so out_cx is filled even for two reals: 1 and 2 read as (1, 0) and
    // (2, 0) and give (1, 2). For (1, 2) and (3, 4) the result is (1 + 4, 2 + 3) = (5, 5).
    complex_loop(a, b, n, out_cx, [](const Complex& z1, const Complex& z2) {
        return Complex{z1.re + z2.im, z1.im + z2.re};
    });
    return true;
}

// Equality is exact, with no tolerance, and a real beside a complex operand equals it only when
// the imaginary part is 0.
bool ft_eq(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x == y; },
        [](const Complex& z1, const Complex& z2) { return z1.re == z2.re && z1.im == z2.im; });
}

bool ft_ne(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x != y; },
        [](const Complex& z1, const Complex& z2) { return z1.re != z2.re || z1.im != z2.im; });
}

// Both parts must be greater, which orders complex values only partially: (2, 1) and (1, 2) are
// neither greater, less nor equal. A real operand takes part with an imaginary part of 0.
bool ft_gt(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x > y; },
        [](const Complex& z1, const Complex& z2) { return z1.re > z2.re && z1.im > z2.im; });
}

bool ft_lt(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x < y; },
        [](const Complex& z1, const Complex& z2) { return z1.re < z2.re && z1.im < z2.im; });
}

// For complex values this is not the same as gt or eq: (2, 1) ge (1, 1) holds, while gt fails on
// the equal imaginary parts and eq on the real ones.
bool ft_ge(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x >= y; },
        [](const Complex& z1, const Complex& z2) { return z1.re >= z2.re && z1.im >= z2.im; });
}

bool ft_le(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x <= y; },
        [](const Complex& z1, const Complex& z2) { return z1.re <= z2.re && z1.im <= z2.im; });
}

bool ft_and(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
            Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x != 0.0 && y != 0.0; },
        [](const Complex& z1, const Complex& z2) {
            // Each of the four parts must be nonzero: (1, 1) and (2, 3) give 1, (1, 0) and (2, 3)
            // give 0.
            return z1.re != 0.0 && z1.im != 0.0 && z2.re != 0.0 && z2.im != 0.0;
        });
}

bool ft_or(Session&, const BinaryOperand& a, const BinaryOperand& b, std::size_t n, double* out_re,
           Complex*) {
    return compare(
        a, b, n, out_re, [](double x, double y) { return x != 0.0 || y != 0.0; },
        [](const Complex& z1, const Complex& z2) {
            // Tested part by part: (1, 0) or (0, 2) gives 1, since one operand supplies each part,
            // but (1, 0) or (3, 0) gives 0 for lack of an imaginary part.
            return (z1.re != 0.0 || z2.re != 0.0) && (z1.im != 0.0 || z2.im != 0.0);
        });
}
