/*
 * Runs the vector function and operator kernels on small inputs and compares the results, return
 * values and error text. In the table-driven tests a row's operands are held as Val. Their real
 * parts are copied to a local array, the kernel's input struct is pointed at the arrays, and
 * expect_values judges the output of rows that should succeed. Named functions are reached through
 * ft_find_function, operators by calling the kernel directly. The input structs carry raw
 * pointers, so the arrays behind them must stay alive and unresized until the kernel returns.
 * Session variables such as units and polydegree change what a kernel does, so rows that set or
 * depend on them need a session without leftovers.
 */
#include "vectors/functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "interp/variables.h"
#include "support/capture_sink.h"
#include "support/constants.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Values of either kind; a real value list keeps only the real parts.
struct Val {
    int kind;
    // Both kinds are stored as Complex, with imaginary part 0 for real values, so this array can
    // be handed to a complex kernel directly, while a real one needs the copy made by reals().
    std::vector<Complex> v;
    // Read only by run_binary_case, which then leaves this operand out when it works out the
    // result length.
    bool broadcast = false;

    // Returns a fresh vector, so the caller has to keep it in a named local for as long as a
    // kernel input points into it.
    std::vector<double> reals() const {
        std::vector<double> r;
        for (const Complex& z : v) r.push_back(z.re);
        return r;
    }
};

Val R(std::initializer_list<double> xs) {
    Val val{KIND_REAL, {}};
    for (double x : xs) val.v.push_back({x, 0.0});
    return val;
}
Val C(std::initializer_list<Complex> zs) { return Val{KIND_COMPLEX, zs}; }
Val B(Val v) {  // one value standing for every position
    v.broadcast = true;
    return v;
}

// The tolerance is 1e-12 absolute for expected values up to 1 in size and relative above that: an
// expected 60 allows 6e-11. An expected 0 therefore accepts rounding residue such as the 6e-17
// that cos(pi/2) yields.
void expect_same(double got, double want) {
    // Infinities and NaN need their own branch: a tolerance scaled by an infinite expectation
    // would itself be infinite and accept finite results, and a NaN compares as near to nothing.
    if (std::isinf(want) || std::isnan(want)) {
        EXPECT_EQ(std::isinf(got), std::isinf(want)) << got;
        if (std::isinf(want)) {
            EXPECT_EQ(got < 0, want < 0);
        }
        EXPECT_EQ(std::isnan(got), std::isnan(want)) << got;
    } else {
        EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want)));
    }
}

// Looks only at the array that matches kind, so leftovers in the other one do not matter. The
// fatal assertions leave just this helper; the calling test carries on with its next row.
void expect_values(int kind, const std::vector<double>& re, const std::vector<Complex>& cx,
                   const Val& want) {
    ASSERT_EQ(kind, want.kind);
    if (kind == KIND_REAL) {
        // The sizes must agree before the loop, which indexes both arrays by the length of the
        // result.
        ASSERT_EQ(re.size(), want.v.size());
        for (std::size_t i = 0; i < re.size(); ++i) {
            SCOPED_TRACE(i);
            expect_same(re[i], want.v[i].re);
        }
    } else {
        ASSERT_EQ(cx.size(), want.v.size());
        for (std::size_t i = 0; i < cx.size(); ++i) {
            SCOPED_TRACE(i);
            expect_same(cx[i].re, want.v[i].re);
            expect_same(cx[i].im, want.v[i].im);
        }
    }
}

void set_string(Session& s, const char* name, const char* value) {
    Variable v;
    v.type = VAR_STRING;
    v.name = name;
    v.string = value;
    cp_vset(s, name, v);
}

// ---- unary kernels ----

struct UnaryCase {
    const char* func;
    // Its kind decides whether the kernel is given the real or the complex array.
    Val arg;
    Val want;             // ignored when message is an error
    const char* message;  // the whole error output
    // The expected return value of the kernel; want is compared only when this is true.
    bool ok;
};

// clang-format off
const UnaryCase kUnaryCases[] = {
    {"mag", R({-3, 0, 2}), R({3, 0, 2}), "", true},
    {"magnitude", C({{3, -4}}), R({5}), "", true},
    {"abs", C({{0, -2}}), R({2}), "", true},
    {"ph", R({-1, 0, 5}), R({0, 0, 0}), "", true},
    {"phase", C({{0, 1}, {-1, 0}, {1, -1}}), R({kPi / 2, kPi, -kPi / 4}), "", true},
    {"j", R({2}), C({{0, 2}}), "", true},
    {"j", C({{1, 2}}), C({{-2, 1}}), "", true},
    {"real", R({-1.5, 2}), R({-1.5, 2}), "", true},
    {"re", C({{1, 2}}), R({1}), "", true},
    {"imag", R({-1.5, 2}), R({-1.5, 2}), "", true},
    {"im", C({{1, 2}}), R({2}), "", true},
    {"db", R({0, 10, 1000}), R({-kInf, 20, 60}), "", true},
    {"db", C({{0, 0}, {0, 10}}), R({-kInf, 20}), "", true},
    {"db", R({1, -1}), {}, "Error: argument out of range for db\n", false},
    {"log", R({0, 100}), R({-kInf, 2}), "", true},
    {"log10", C({{0, 0}, {0, 10}}), C({{-kInf, 0}, {1, kPi / 2}}), "", true},
    {"log", R({-1}), {}, "Error: argument out of range for log\n", false},
    {"ln", R({0, M_E}), R({-kInf, 1}), "", true},
    {"ln", C({{-1, 0}}), C({{0, kPi}}), "", true},
    {"ln", R({-2}), {}, "Error: argument out of range for ln\n", false},
    {"exp", R({0, 1}), R({1, M_E}), "", true},
    {"exp", C({{1, kPi / 2}}), C({{std::exp(1) * std::cos(kPi / 2), M_E}}), "", true},
    {"sqrt", R({4, 0}), R({2, 0}), "", true},
    {"sqrt", R({-4}), C({{0, 2}}), "", true},
    {"sqrt", R({9, -4}), C({{3, 0}, {0, 2}}), "", true},
    // Every branch of the complex square root; with a negative imaginary part and a
    // real part of 0 or more the root with the negative real part is given.
    {"sqrt", C({{0, 0}, {0, 8}, {0, -8}, {9, 0}, {3, 4}, {3, -4}, {-9, 0}, {-3, 4}, {-3, -4}}),
     C({{0, 0}, {2, 2}, {-2, 2}, {3, 0}, {2, 1}, {-2, 1}, {0, 3}, {1, 2}, {1, -2}}), "", true},
    {"sin", R({0, kPi / 2}), R({0, 1}), "", true},
    {"sin", C({{kPi / 2, 1}}), C({{std::cosh(1), std::cos(kPi / 2) * std::sinh(1)}}), "",
     true},
    {"cos", R({0, kPi}), R({1, -1}), "", true},
    {"cos", C({{0, 1}}), C({{std::cosh(1), 0}}), "", true},
    {"tan", R({kPi / 4}), R({1}), "", true},
    // tan(j) = j tanh(1)
    {"tan", C({{0, 1}}), C({{0, std::tanh(1)}}), "", true},
    {"atan", R({1}), R({kPi / 4}), "", true},
    {"atan", C({{1, 5}}), R({kPi / 4}), "", true},
    {"norm", R({1, -4, 2}), R({0.25, -1, 0.5}), "", true},
    {"norm", C({{3, 4}, {0, 1}}), C({{0.6, 0.8}, {0, 0.2}}), "", true},
    {"norm", R({0, 0}), {}, "Error: can't normalize a 0 vector\n", false},
    {"norm", C({{0, 0}}), {}, "Error: can't normalize a 0 vector\n", false},
    {"pos", R({-1, 0, 2}), R({0, 0, 1}), "", true},
    {"pos", C({{1, -1}, {-1, 1}}), R({1, 0}), "", true},
    {"mean", R({1, 2, 6}), R({3}), "", true},
    {"mean", C({{1, 2}, {3, -4}}), C({{2, -1}}), "", true},
    {"length", C({{1, 2}, {3, 4}, {5, 6}}), R({3}), "", true},
    {"vector", R({5, 99}), R({0, 1, 2, 3, 4}), "", true},
    {"vector", R({0}), R({0}), "", true},
    {"vector", R({-2.9}), R({0, 1}), "", true},
    {"vector", C({{0, 3}}), R({0, 1, 2}), "", true},
    {"unitvec", R({3}), R({1, 1, 1}), "", true},
    {"unitvec", R({0.5}), R({1}), "", true},
    {"vector", R({1e12}), {}, "Error: argument out of range for vector\n", false},
    {"unitvec", R({kInf}), {}, "Error: argument out of range for unitvec\n", false},
    {"vector", R({NAN}), {}, "Error: argument out of range for vector\n", false},
    {"rnd", R({0, 0.5}), R({0, 0}), "", true},
};
// clang-format on

TEST(FunctionKernels, RealAndComplexRules) {
    for (const UnaryCase& c : kUnaryCases) {
        SCOPED_TRACE(c.func);
        // A new session for each row keeps the reports of one row out of the message check of the
        // next.
        TestSession t;
        const FunctionEntry* f = ft_find_function(c.func);
        ASSERT_NE(f, nullptr);
        // A table entry may have a null kernel, as "v" does, so this is checked before the call
        // through the pointer below.
        ASSERT_NE(f->kernel, nullptr);
        std::vector<double> re = c.arg.reals();
        UnaryInput in;
        in.kind = c.arg.kind;
        in.length = c.arg.v.size();
        // Only the pointer for the row's own kind is set; the other keeps the default that
        // UnaryInput gives it.
        if (c.arg.kind == KIND_REAL) {
            in.re = re.data();
        } else {
            in.cx = c.arg.v.data();
        }
        UnaryOutput out;
        EXPECT_EQ(f->kernel(t.session, in, out), c.ok);
        // Checked for succeeding rows too: their empty message demands that the kernel reports
        // nothing.
        EXPECT_EQ(t.sink.reports(), c.message);
        if (c.ok) expect_values(out.kind, out.re, out.cx, c.want);
    }
}

// The input is left at its defaults, with no data attached. The kernel must return false and
// report, since a mean over no values would divide by zero.
TEST(FunctionKernels, MeanOfNothingIsOutOfRange) {
    TestSession t;
    UnaryInput in;
    UnaryOutput out;
    EXPECT_FALSE(ft_find_function("mean")->kernel(t.session, in, out));
    EXPECT_EQ(t.sink.reports(), "Error: argument out of range for mean\n");
}

// The units variable affects both directions: sin, cos and tan take their argument in degrees,
// while atan and ph give their result in degrees. The phase of -1-j is -3/4 pi, so -135 is
// expected.
TEST(FunctionKernels, DegreesModeConvertsAnglesBothWays) {
    struct DegCase {
        const char* func;
        Val arg;
        Val want;
    };
    // clang-format off
    const DegCase cases[] = {
        {"sin", R({90, 30}), R({1, 0.5})},
        {"cos", R({180}), R({-1})},
        {"tan", R({45}), R({1})},
        {"atan", R({1}), R({45})},
        {"ph", C({{0, 1}, {-1, -1}}), R({90, -135})},
        {"sin", C({{90, 0}}), C({{1, 0}})},
    };
    // clang-format on
    for (const char* units : {"degrees", "Deg"}) {
        // One session serves all rows of a spelling, because the variable has to stay set across
        // the kernel calls.
        TestSession t;
        set_string(t.session, "units", units);
        for (const DegCase& c : cases) {
            SCOPED_TRACE(std::string(units) + " " + c.func);
            std::vector<double> re = c.arg.reals();
            UnaryInput in;
            in.kind = c.arg.kind;
            in.length = c.arg.v.size();
            in.re = re.data();
            in.cx = c.arg.v.data();
            // A complex row keeps both pointers set, with re holding just the real parts, so the
            // kernel has to choose its input by kind and not by which pointer is non-null.
            if (c.arg.kind == KIND_REAL) in.cx = nullptr;
            UnaryOutput out;
            ASSERT_TRUE(ft_find_function(c.func)->kernel(t.session, in, out));
            expect_values(out.kind, out.re, out.cx, c.want);
        }
    }
    // Any other text keeps radians.
    TestSession t;
    set_string(t.session, "units", "radians");
    const double x = 90;
    UnaryInput in;
    in.re = &x;
    in.length = 1;
    UnaryOutput out;
    ASSERT_TRUE(ft_find_function("sin")->kernel(t.session, in, out));
    // The sine of 90 radians is about 0.894, clearly apart from the 1 that degrees would give.
    EXPECT_DOUBLE_EQ(out.re[0], std::sin(90.0));
}

TEST(FunctionKernels, RandomValuesStayBelowTheBound) {
    TestSession t;
    // With 2000 even draws from ten values, the chance that some value never turns up is around
    // 1e-90, so the check that each was seen does not fail by bad luck.
    std::vector<double> tens(2000, 10.0), negative(200, -3.5);
    UnaryInput in;
    in.re = tens.data();
    in.length = tens.size();
    UnaryOutput out;
    ASSERT_TRUE(ft_find_function("rnd")->kernel(t.session, in, out));
    std::vector<int> seen(10, 0);
    for (double v : out.re) {
        ASSERT_EQ(v, std::floor(v));
        // These bounds are fatal because v indexes seen, which has ten elements, a few lines down.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9);
        seen[static_cast<int>(v)]++;
    }
    for (int k = 0; k < 10; ++k) EXPECT_GT(seen[k], 0) << k;
    // floor(-3.5) = -4: the remainder lies in 0..3.
    in.re = negative.data();
    // The length must change together with the pointer: negative has 200 elements, while in still
    // carries the 2000 of the first run.
    in.length = negative.size();
    // Reusing out also shows that the kernel replaces earlier contents: leftovers of 4 to 9 from
    // the first run would break the bound of 3.
    ASSERT_TRUE(ft_find_function("rnd")->kernel(t.session, in, out));
    for (double v : out.re) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
    }
}

// These kernels are called directly instead of by name. One output object passes through all four
// calls, so each kernel must set the kind and replace the values of the call before; ft_not gives
// a real result even for complex input.
TEST(FunctionKernels, UnaryOperators) {
    TestSession t;
    const std::vector<double> x = {0, -2, 3};
    const std::vector<Complex> z = {{0, 0}, {0, 1}, {1, 0}, {-1, 2}};
    UnaryInput real_in;
    real_in.re = x.data();
    real_in.length = x.size();
    UnaryInput cx_in;
    cx_in.kind = KIND_COMPLEX;
    cx_in.cx = z.data();
    cx_in.length = z.size();
    UnaryOutput out;
    ASSERT_TRUE(ft_negate(t.session, real_in, out));
    expect_values(out.kind, out.re, out.cx, R({0, 2, -3}));
    ASSERT_TRUE(ft_negate(t.session, cx_in, out));
    expect_values(out.kind, out.re, out.cx, C({{0, 0}, {0, -1}, {-1, 0}, {1, -2}}));
    ASSERT_TRUE(ft_not(t.session, real_in, out));
    expect_values(out.kind, out.re, out.cx, R({1, 0, 0}));
    // Complex "not" is 1 only when both parts are zero.
    ASSERT_TRUE(ft_not(t.session, cx_in, out));
    expect_values(out.kind, out.re, out.cx, R({1, 0, 0, 0}));
}

TEST(FunctionTable, NamesAndOrder) {
    // clang-format off
    const char* names[] = {"mag",    "magnitude", "ph",     "phase",       "j",      "real",
                           "re",     "imag",      "im",     "db",          "log",    "log10",
                           "ln",     "exp",       "abs",    "sqrt",        "sin",    "cos",
                           "tan",    "atan",      "norm",   "rnd",         "pos",    "mean",
                           "vector", "unitvec",   "length", "interpolate", "v",
                           // the measurements, after the simulator's own functions
                           "max",    "min",       "pp",     "avg",         "rms",    "integ",
                           "deriv"};
    // clang-format on
    std::size_t i = 0;
    // The table has no stored length; an entry with a null name ends it.
    for (const FunctionEntry* f = function_table; f->name != nullptr; ++f, ++i) {
        // Fatal, so that a table longer than the list stops here instead of reading past the end
        // of names.
        ASSERT_LT(i, std::size(names));
        EXPECT_STREQ(f->name, names[i]);
        // Comparing addresses, not just names, also catches a duplicate: a lookup that returned
        // another entry of the same name would fail here.
        EXPECT_EQ(ft_find_function(names[i]), f);
    }
    // The loop alone would accept a table that ends early; this catches missing entries at the
    // end.
    EXPECT_EQ(i, std::size(names));
    // The name "v" is known but has nothing to call, so whoever looks up a function must test the
    // kernel before using it.
    EXPECT_EQ(ft_find_function("v")->kernel, nullptr);
    EXPECT_EQ(ft_find_function("abs")->kernel, ft_find_function("mag")->kernel);
    // Lookup is case-sensitive and needs the whole name: "ma" begins "mag", "magnitude" and "max"
    // but matches none of them.
    EXPECT_EQ(ft_find_function("MAG"), nullptr);
    EXPECT_EQ(ft_find_function("ma"), nullptr);
}

// ---- binary kernels ----

struct BinaryCase {
    const char* what;
    BinaryKernel kernel;
    Val a, b;
    Val want;
    // Also decides success: an empty text means the kernel must return true, any other that it
    // must return false.
    const char* message;
};

// Their product is (1*3 + 2*4) + j(2*3 - 1*4) = 11 + 2j, so the multiplication row can be turned
// round for the division rows.
const Complex kZ1{1, 2}, kZ2{3, -4};

// clang-format off
const BinaryCase kBinaryCases[] = {
    {"plus real", ft_plus, R({1, 2}), R({10, 20}), R({11, 22}), ""},
    {"plus broadcast left", ft_plus, B(R({1})), R({10, 20}), R({11, 21}), ""},
    {"plus broadcast both", ft_plus, B(R({1})), B(R({2})), R({3, 3}), ""},
    {"plus mixed", ft_plus, R({1, 2}), C({kZ1, kZ2}), C({{2, 2}, {5, -4}}), ""},
    {"minus mixed broadcast", ft_minus, C({kZ1, kZ2}), B(R({1})), C({{0, 2}, {2, -4}}), ""},
    {"minus real", ft_minus, R({1}), R({3}), R({-2}), ""},
    {"times real broadcast", ft_times, R({1, -2}), B(R({3})), R({3, -6}), ""},
    {"times complex", ft_times, C({kZ1}), C({kZ2}), C({{11, 2}}), ""},
    {"times complex broadcast", ft_times, B(C({{0, 1}})), C({kZ1, kZ2}), C({{-2, 1}, {4, 3}}),
     ""},
    {"divide real", ft_divide, R({1, 6}), R({4, -3}), R({0.25, -2}), ""},
    {"divide real by 0", ft_divide, R({1, 6}), R({4, 0}), {}, "Error: argument out of range for divide\n"},
    // Both branches of Smith's division.
    {"divide complex", ft_divide, C({{11, 2}, {11, 2}}), C({kZ2, kZ1}), C({kZ1, kZ2}), ""},
    {"divide by complex 0", ft_divide, C({kZ1}), C({{0, 0}}), {},
     "Error: argument out of range for divide\n"},
    {"divide real by complex", ft_divide, R({2}), C({{0, 2}}), C({{0, -1}}), ""},
    {"mod", ft_mod, R({7, -7.9, 0, 9.5}), R({3, 3, 3, 2.5}), R({1, 1, 0, 1}), ""},
    {"mod by less than 1", ft_mod, R({7}), R({0.5}), {}, "Error: argument out of range for mod\n"},
    {"mod complex parts apart", ft_mod, C({{7, 9}}), C({{3, 4}}), C({{1, 1}}), ""},
    {"mod complex by zero imaginary", ft_mod, C({{7, 9}}), C({{3, 0}}), {},
     "Error: argument out of range for mod\n"},
    {"power real", ft_power, R({2, -8, -8, 0}), R({0.5, 2, -1, 0}),
     R({std::sqrt(2.0), 64, -0.125, 1}), ""},
    {"power real out of range", ft_power, R({-8}), B(R({1.0 / 3})), {},
     "Error: argument out of range for power\n"},
    {"power complex zero base", ft_power, C({{0, 0}}), C({{2, 1}}), C({{0, 0}}), ""},
    // A negative real base with a complex exponent keeps the angle pi.
    {"power complex negative base", ft_power, C({{-2, 0}}), R({3}), C({{-8, 0}}), ""},
    {"power j squared", ft_power, C({{0, 1}}), R({2}), C({{-1, 0}}), ""},
    {"comma real", ft_comma, R({1, 2}), R({3, 4}), C({{1, 3}, {2, 4}}), ""},
    {"comma complex", ft_comma, C({kZ1}), C({kZ2}), C({{1 - 4, 2 + 3}}), ""},
    {"eq real", ft_eq, R({1, 2}), B(R({2})), R({0, 1}), ""},
    {"eq complex", ft_eq, C({kZ1, kZ1}), C({kZ1, {1, 0}}), R({1, 0}), ""},
    {"ne real", ft_ne, R({1, 2}), B(R({2})), R({1, 0}), ""},
    // Not equal in one part is enough.
    {"ne complex", ft_ne, C({kZ1, kZ1, kZ1}), C({kZ1, {1, 0}, {0, 0}}), R({0, 1, 1}), ""},
    {"gt", ft_gt, R({1, 2, 3}), B(R({2})), R({0, 0, 1}), ""},
    // A complex operand with zero imaginary part is greater than nothing.
    {"gt complex", ft_gt, C({{5, 0}, {5, 1}}), R({1, 1}), R({0, 1}), ""},
    {"lt", ft_lt, R({1, 2, 3}), B(R({2})), R({1, 0, 0}), ""},
    {"lt complex", ft_lt, C({{0, 0}, {0, -1}}), C({{1, 1}, {1, 0}}), R({1, 1}), ""},
    {"ge", ft_ge, R({1, 2, 3}), B(R({2})), R({0, 1, 1}), ""},
    {"ge complex", ft_ge, C({{2, 1}, {2, 0}}), C({{2, 1}, {2, 1}}), R({1, 0}), ""},
    {"le", ft_le, R({1, 2, 3}), B(R({2})), R({1, 1, 0}), ""},
    {"le complex", ft_le, C({{2, 1}, {3, 1}}), C({{2, 1}, {2, 1}}), R({1, 0}), ""},
    {"and", ft_and, R({0, 1, 2, 0}), R({0, 0, 3, 4}), R({0, 0, 1, 0}), ""},
    {"and complex", ft_and, C({{1, 1}, {1, 0}}), C({{2, 2}, {2, 2}}), R({1, 0}), ""},
    {"or", ft_or, R({0, 1, 0}), R({0, 0, 3}), R({0, 1, 1}), ""},
    {"or complex", ft_or, C({{1, 0}, {1, 0}, {0, 0}}), C({{0, 1}, {0, 0}, {0, 0}}),
     R({1, 0, 0}), ""},
};
// clang-format on

// Runs one case; with in_place the result is written over a copy of the first operand's own
// array, as the evaluator does with temporaries it made itself.
void run_binary_case(const BinaryCase& c, bool in_place) {
    TestSession t;
    std::vector<double> ra = c.a.reals(), rb = c.b.reals();
    // Copies, because an in-place run writes over the first operand and the table rows are const
    // and used by two tests.
    std::vector<Complex> ca = c.a.v, cb = c.b.v;
    // Stores pointers into the vectors passed by reference, so it must be given the locals of the
    // enclosing function, not temporaries.
    auto operand = [](const Val& v, const std::vector<double>& re, const std::vector<Complex>& cx) {
        BinaryOperand o;
        o.kind = v.kind;
        o.broadcast = v.broadcast;
        if (v.kind == KIND_REAL) {
            o.re = re.data();
        } else {
            o.cx = cx.data();
        }
        return o;
    };
    const BinaryOperand a = operand(c.a, ra, ca), b = operand(c.b, rb, cb);
    // A broadcast operand has one element and says nothing about the result length, so it counts
    // as 0 here. With a broadcast 1 and {10, 20} the second operand makes n 2.
    std::size_t n = c.a.broadcast ? 0 : c.a.v.size();
    if (!c.b.broadcast) n = std::max(n, c.b.v.size());
    // Two broadcast operands leave the length open; 2 is chosen here, which is why that row
    // expects {3, 3}.
    if (n == 0) n = 2;
    const bool ok = *c.message == '\0';
    std::vector<double> re(n);
    std::vector<Complex> cx(n);
    // A passing case gets only the array of its result's kind, as from the evaluator.
    double* out_re = !ok || c.want.kind == KIND_REAL ? re.data() : nullptr;
    Complex* out_cx = !ok || c.want.kind == KIND_COMPLEX ? cx.data() : nullptr;
    // The first operand's arrays are long enough for n results only because the caller leaves out
    // rows in which that operand is broadcast.
    if (in_place) {
        out_re = ra.data();
        out_cx = ca.data();
    }
    EXPECT_EQ(c.kernel(t.session, a, b, n, out_re, out_cx), ok);
    EXPECT_EQ(t.sink.reports(), c.message);
    // An in-place run leaves re and cx untouched, so the result is read from the operand's copies.
    if (ok && in_place) expect_values(c.want.kind, ra, ca, c.want);
    if (ok && !in_place) expect_values(c.want.kind, re, cx, c.want);
}

TEST(OperatorKernels, RealAndComplexRules) {
    for (const BinaryCase& c : kBinaryCases) {
        SCOPED_TRACE(c.what);
        run_binary_case(c, false);
    }
}

// Guards the order of reads and writes in a kernel. For (1+2j)(3-4j), storing the real part 11
// before computing the imaginary part would give 11*(-4) + 2*3 = -38 instead of 1*(-4) + 2*3 = 2.
TEST(OperatorKernels, ResultOverTheFirstOperand) {
    for (const BinaryCase& c : kBinaryCases) {
        // Left out are a broadcast first operand, whose single element cannot hold the result,
        // rows that fail and have no result, and rows whose result kind differs from the
        // operand's, such as comparisons of complex values.
        if (c.a.broadcast || *c.message != '\0' || c.a.kind != c.want.kind) continue;
        SCOPED_TRACE(c.what);
        run_binary_case(c, true);
    }
}

}  // namespace

namespace {

// Scales as plots carry them: a real or complex scale vector of a plot.
struct ScalePlot {
    // Plot and scale point at each other, so an instance must stay where it was built: after a
    // move, scale->plot would still refer to the old object's plot.
    Plot plot;
    std::unique_ptr<Vector> scale;

    // Takes the values by copy, which lets the real branch move them while the const table row
    // stays intact.
    explicit ScalePlot(std::vector<double> values, bool complex = false) {
        scale = std::make_unique<Vector>();
        scale->name = "x";
        if (complex) {
            scale->flags = FLAG_COMPLEX;
            // The imaginary parts are all 0, so the rows that expect "has complex data" show that
            // the kernel goes by the vector's flag and not by its values.
            for (double v : values) scale->complex_data.push_back({v, 0});
        } else {
            scale->flags = FLAG_REAL;
            scale->real_data = std::move(values);
        }
        scale->plot = &plot;
        // A non-owning pointer; the scale member keeps the vector alive.
        plot.scale = scale.get();
    }
};

struct InterpFnCase {
    const char* what;
    // The old scale belongs to the argument's plot and gives the abscissas of arg; the new one
    // belongs to the current plot and sets the length of the result.
    std::vector<double> old_scale, new_scale;
    bool old_complex, new_complex;
    Val arg;
    // Written as text but converted and set as a number; when it is null the kernel runs with the
    // degree it uses by default.
    const char* polydegree;  // null: unset
    Val want;
    const char* message;
};

// clang-format off
const InterpFnCase kInterpFnCases[] = {
    {"line onto a finer scale", {0, 1, 2}, {0, 0.5, 1, 1.5, 2}, false, false, R({0, 2, 4}),
     nullptr, R({0, 1, 2, 3, 4}), ""},
    {"falling scales", {2, 1, 0}, {2, 1.5, 0.5}, false, false, R({4, 2, 0}), nullptr,
     R({4, 3, 1}), ""},
    {"beyond the old scale stays 0", {0, 1}, {0.5, 3}, false, false, R({0, 2}), nullptr,
     R({1, 0}), ""},
    {"polydegree 2", {0, 1, 2}, {0.5, 1.5}, false, false, R({0, 1, 4}), "2", R({0.25, 2.25}),
     ""},
    // A level old scale holds one distinct abscissa: too few points, not an internal error.
    {"level old scale", {1, 1}, {1, 1}, false, false, R({0, 1}), nullptr,
     {}, "Error: lengths too small to interpolate.\n"},
    {"complex argument", {0, 1}, {0, 1}, false, false, C({{0, 0}, {1, 1}}), nullptr, {},
     "Error: argument has complex data\n"},
    {"complex new scale", {0, 1}, {0, 1}, false, true, R({0, 1}), nullptr, {},
     "Error: new scale has complex data\n"},
    {"complex old scale", {0, 1}, {0, 1}, true, false, R({0, 1}), nullptr, {},
     "Error: old scale has complex data\n"},
    {"lengths", {0, 1, 2}, {0, 1}, false, false, R({0, 1}), nullptr, {},
     "Error: lengths don't match\n"},
    {"rising old scale must rise at every step", {0, 1, 1}, {0, 1}, false, false, R({0, 1, 2}),
     nullptr, {}, "Error: old scale not monotonic\n"},
    {"falling new scale must never rise", {0, 1}, {3, 2, 2.5}, false, false, R({0, 1}), nullptr,
     {}, "Error: new scale not monotonic\n"},
    {"directions differ", {0, 1}, {1, 0}, false, false, R({0, 1}), nullptr, {},
     "Error: scale not monotonic\n"},
    {"degree too high", {0, 1}, {0, 1}, false, false, R({0, 1}), "4", {},
     "Error: degree is 4, can't interpolate.\n"},
};
// clang-format on

TEST(FunctionKernels, InterpolateOntoTheCurrentPlotsScale) {
    for (const InterpFnCase& c : kInterpFnCases) {
        SCOPED_TRACE(c.what);
        // Without a new session for each row, a polydegree set by one row would still hold for the
        // rows after it.
        TestSession t;
        if (c.polydegree) {
            Variable v;
            v.type = VAR_NUM;
            v.number = std::atoi(c.polydegree);
            cp_vset(t.session, "polydegree", v);
        }
        // Built in place as named locals, because in.plot and in.current_plot point into them
        // during the call.
        ScalePlot from(c.old_scale, c.old_complex), to(c.new_scale, c.new_complex);
        std::vector<double> re = c.arg.reals();
        UnaryInput in;
        in.kind = c.arg.kind;
        in.length = c.arg.v.size();
        if (c.arg.kind == KIND_REAL) {
            in.re = re.data();
        } else {
            in.cx = c.arg.v.data();
        }
        in.plot = &from.plot;
        in.current_plot = &to.plot;
        UnaryOutput out;
        // As with the binary rows, an empty message stands for success.
        const bool ok = *c.message == '\0';
        EXPECT_EQ(ft_find_function("interpolate")->kernel(t.session, in, out), ok);
        EXPECT_EQ(t.sink.reports(), c.message);
        if (ok) expect_values(out.kind, out.re, out.cx, c.want);
    }
}

// Either side can lack a scale in two ways, by a plot without one or by no plot at all, and the
// kernel must test the plot pointer before it follows it. All four combinations give the same
// internal error.
TEST(FunctionKernels, InterpolateNeedsBothScales) {
    TestSession t;
    ScalePlot with({0, 1});
    Plot without;
    const double x[] = {1, 2};
    UnaryInput in;
    in.re = x;
    in.length = 2;
    // clang-format off
    const std::pair<Plot*, Plot*> cases[] = {
        {&with.plot, &without}, {&without, &with.plot}, {nullptr, &with.plot}, {&with.plot, nullptr}};
    for (const auto& [from, to] : cases) {
        // The session is shared by the four rounds, so the sink is emptied first; otherwise the
        // reports would add up and the exact comparison fail from the second round on.
        t.sink.clear();
        in.plot = from;
        in.current_plot = to;
        UnaryOutput out;
        EXPECT_FALSE(ft_find_function("interpolate")->kernel(t.session, in, out));
        EXPECT_EQ(t.sink.reports(), "Internal error: cx_interpolate: bad scale\n");
    }
}

}  // namespace
