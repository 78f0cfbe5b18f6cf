#include "vectors/interpolate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/capture_sink.h"

namespace {

constexpr double kUnset = -999.0;  // what the caller put into the new values beforehand

struct InterpCase {
    const char* what;
    std::vector<double> old_x, old_y, new_x;
    int degree;
    std::vector<double> expected;  // kUnset where nothing may be written
};

// clang-format off
const InterpCase kInterpCases[] = {
    {"straight line, degree 1", {0, 1, 2, 3}, {0, 2, 4, 6}, {0.5, 1.5, 2.5}, 1, {1, 3, 5}},
    {"before the first point extrapolates, beyond the last stays",
     {0, 1, 2, 3}, {0, 2, 4, 6}, {-1, 0, 3, 4}, 1, {-2, 0, 6, kUnset}},
    {"each abscissa uses the run that covers it",
     {0, 1, 2}, {0, 1, 0}, {0.5, 1.5}, 1, {0.5, 0.5}},
    {"two points fill up to the second", {0, 2}, {1, 5}, {-1, 0, 1, 2, 2.5}, 1,
     {-1, 1, 3, 5, kUnset}},
    {"falling scales", {3, 2, 1, 0}, {6, 4, 2, 0}, {2.5, 1.5, 0.5, -1}, 1,
     {5, 3, 1, kUnset}},
    {"one parabola through three points", {0, 1, 2}, {0, 1, 4}, {-1, 0.5, 1.5}, 2,
     {1, 0.25, 2.25}},
    {"cubic reproduces a cubic", {0, 1, 2, 3, 4}, {0, 1, 8, 27, 64}, {0.5, 2.5, 3.5}, 3,
     {0.125, 15.625, 42.875}},
    // Repeated new abscissas each get a value.
    {"repeated new abscissas", {0, 1, 2}, {0, 10, 20}, {1, 1, 1.5}, 1, {10, 10, 15}},
    // A repeated old abscissa (a simulator's breakpoint) holds its later value; these runs
    // once failed with an internal error.
    {"repeated abscissa inside", {0, 1, 1, 2}, {0, 1, 3, 3}, {0.5, 1, 1.5}, 1, {1.5, 3, 3}},
    {"repeated first abscissa", {1, 1, 2}, {5, 1, 2}, {1, 1.5}, 1, {1, 1.5}},
    {"repeated last abscissa", {0, 1, 2, 2}, {0, 1, 2, 3}, {0.5, 1.5, 2}, 1, {0.5, 2, 3}},
    {"falling scale starting with a repeat", {3, 3, 2, 1}, {9, 6, 4, 2}, {2.5, 1.5}, 1,
     {5, 3}},
    {"repeats leave fewer points than the degree wants", {0, 1, 1}, {0, 1, 2}, {0.5, 1}, 2,
     {1, 2}},
};
// clang-format on

TEST(Interpolate, ValuesOnTheNewScale) {
    for (const InterpCase& c : kInterpCases) {
        SCOPED_TRACE(c.what);
        TestSession t;
        std::vector<double> out(c.new_x.size(), kUnset);
        ASSERT_EQ(ft_interpolate(t.session, c.old_y.data(), out.data(), c.old_x.data(),
                                 static_cast<int>(c.old_x.size()), c.new_x.data(),
                                 static_cast<int>(c.new_x.size()), c.degree),
                  1);
        EXPECT_EQ(t.sink.reports(), "");
        ASSERT_EQ(out.size(), c.expected.size());
        for (std::size_t i = 0; i < out.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(out[i], c.expected[i], 1e-9);
        }
    }
}

struct RefuseCase {
    const char* what;
    std::vector<double> old_x, new_x;
    int degree;
    const char* message;
};

// clang-format off
const RefuseCase kRefuseCases[] = {
    {"old too short", {0}, {0, 1}, 1, "Error: lengths too small to interpolate.\n"},
    {"new too short", {0, 1}, {0}, 1, "Error: lengths too small to interpolate.\n"},
    {"degree not below the old length", {0, 1, 2}, {0, 1}, 3,
     "Error: degree is 3, can't interpolate.\n"},
    {"degree 0", {0, 1, 2}, {0, 1}, 0, "Error: degree is 0, can't interpolate.\n"},
    {"old scale turns back", {0, 1, 0.5, 2}, {0, 1}, 1, "Error: scale not monotonic\n"},
    {"new scale against the old direction", {0, 1, 2}, {1, 0}, 1,
     "Error: scale not monotonic\n"},
    {"NaN in the new scale", {0, 1, 2}, {0, std::numeric_limits<double>::quiet_NaN()}, 1,
     "Error: scale not monotonic\n"},
    {"one abscissa repeated throughout", {1, 1, 1}, {0, 1}, 1,
     "Error: lengths too small to interpolate.\n"},
};
// clang-format on

TEST(Interpolate, RefusalsReportAndFail) {
    for (const RefuseCase& c : kRefuseCases) {
        SCOPED_TRACE(c.what);
        TestSession t;
        std::vector<double> old_y(c.old_x.size(), 1.0);
        std::vector<double> out(c.new_x.size(), kUnset);
        EXPECT_EQ(ft_interpolate(t.session, old_y.data(), out.data(), c.old_x.data(),
                                 static_cast<int>(c.old_x.size()), c.new_x.data(),
                                 static_cast<int>(c.new_x.size()), c.degree),
                  0);
        EXPECT_EQ(t.sink.reports(), c.message);
    }
}

// No polynomial passes through a value that is not a number: the run that meets one fails.
TEST(Interpolate, RunsThatCannotBeFitted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TestSession t;
    const std::vector<double> x = {0, 1, 2, 3}, nx = {0.5, 1.5, 3};
    const std::vector<double> first = {nan, 1, 2, 3};
    std::vector<double> out(nx.size(), kUnset);
    EXPECT_EQ(ft_interpolate(t.session, first.data(), out.data(), x.data(), 4, nx.data(), 3, 1), 0);
    EXPECT_EQ(t.sink.reports(), "ft_interpolate: Internal Error.\n");
    // A later run: the values written so far stay.
    t.sink.clear();
    const std::vector<double> later = {0, 1, 2, nan};
    EXPECT_EQ(ft_interpolate(t.session, later.data(), out.data(), x.data(), 4, nx.data(), 3, 1), 0);
    EXPECT_EQ(t.sink.reports(), "interpolate: Internal Error.\n");
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[1], 1.5);
    EXPECT_EQ(out[2], kUnset);
}

// Far from the origin the 3x3 system loses every digit: the parabola through the first run
// misses its own points and the run is fitted again as a line. Near the origin a parabola
// would fit, but the lowered degree is kept for the rest of the data.
TEST(Interpolate, UnsoundFitLowersTheDegreeForGood) {
    TestSession t;
    const std::vector<double> x = {-1e8 - 2, -1e8 - 1, -1e8, 0, 1, 2}, y = {0, 1, 0, 0, 1, 0};
    const std::vector<double> nx = {-1e8 - 1.5, 1.5};
    std::vector<double> out(nx.size(), kUnset);
    std::vector<double> scratch(12), poly(3);
    ASSERT_EQ(poly_fit(x.data(), y.data(), poly.data(), 2, scratch.data()), 0);
    ASSERT_EQ(poly_fit(x.data() + 3, y.data() + 3, poly.data(), 2, scratch.data()), 1);
    ASSERT_EQ(ft_interpolate(t.session, y.data(), out.data(), x.data(), 6, nx.data(), 2, 2), 1);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_DOUBLE_EQ(out[1], 0.5);  // the line through (1, 1) and (2, 0); the parabola gives 0.75
}

TEST(PolyFit, SolvesWithPivotingAndChecksItself) {
    struct FitCase {
        const char* what;
        std::vector<double> x, y;
        int degree;
        int ok;
        std::vector<double> poly;
    };
    // clang-format off
    const FitCase cases[] = {
        // The first abscissa 0 would give a zero pivot without row exchanges.
        {"needs a row exchange", {0, 1, 2}, {1, 2, 5}, 2, 1, {1, 0, 1}},
        {"line", {2, 4}, {3, 7}, 1, 1, {-1, 2}},
        {"descending abscissas", {3, 2, 1}, {9, 4, 1}, 2, 1, {0, 0, 1}},
        {"equal abscissas are singular", {1, 1}, {0, 1}, 1, 0, {}},
    };
    // clang-format on
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> scratch((c.degree + 1) * (c.degree + 2)), poly(c.degree + 1);
        EXPECT_EQ(poly_fit(c.x.data(), c.y.data(), poly.data(), c.degree, scratch.data()), c.ok);
        for (std::size_t i = 0; i < c.poly.size(); ++i) EXPECT_NEAR(poly[i], c.poly[i], 1e-12);
    }
}

TEST(PolyEval, HornerAndNull) {
    const double p[] = {1, -2, 3};  // 1 - 2x + 3x^2
    EXPECT_DOUBLE_EQ(poly_eval(2.0, p, 2), 9.0);
    EXPECT_DOUBLE_EQ(poly_eval(-1.0, p, 2), 6.0);
    EXPECT_DOUBLE_EQ(poly_eval(5.0, p, 0), 1.0);
    EXPECT_DOUBLE_EQ(poly_eval(2.0, nullptr, 2), 0.0);
}

TEST(InterpFill, FillsUpToTheAbscissaInTheScaleDirection) {
    const double line[] = {0, 1};  // y = x
    const double rising[] = {0, 1, 2, 3};
    const double falling[] = {3, 2, 1, 0};
    double out[4] = {kUnset, kUnset, kUnset, kUnset};
    EXPECT_EQ(interp_fill(line, 1, out, -1, rising, 4, 1.0, 1), 1);
    EXPECT_EQ(out[1], 1.0);
    EXPECT_EQ(out[2], kUnset);
    // Nothing new to write: last stays.
    EXPECT_EQ(interp_fill(line, 1, out, 1, rising, 4, 1.5, 1), 1);
    EXPECT_EQ(interp_fill(line, 1, out, 1, rising, 4, 10.0, 1), 3);
    EXPECT_EQ(out[3], 3.0);
    double down[4] = {kUnset, kUnset, kUnset, kUnset};
    EXPECT_EQ(interp_fill(line, 1, down, -1, falling, 4, 2.0, -1), 1);
    EXPECT_EQ(down[0], 3.0);
    EXPECT_EQ(down[1], 2.0);
    EXPECT_EQ(down[2], kUnset);
}

}  // namespace
