#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "interp/interp.h"
#include "plot_fixture.h"
#include "session.h"
#include "vectors/minmax_pyramid.h"

namespace {

// Curves read from the min/max pyramid against the walk over every point: the same trace.
class PyramidCurve : public PlotTest {
  protected:
    static constexpr int kPoints = 200003;  // 3,126 blocks: a pyramid of 13 levels

    // A transient whose scale runs up (or down) with a few repeated abscissas: v(noise),
    // v(steps) (flat stretches and sudden jumps, several extremes of equal value per column),
    // v(sine) and v(holes) (a sine with NaN and infinite values here and there).
    void add_curves(bool falling) {
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 1.0);
        std::vector<double> time, n, st, sine, holes;
        for (int i = 0; i < kPoints; i++) {
            const int k = falling ? kPoints - 1 - i : i;
            time.push_back((k - (k % 1000 == 1 ? 1 : 0)) * 1e-6);
            n.push_back(noise(rng));
            st.push_back(std::floor(i / 5000.0) * 0.25 - ((i / 977) % 2 ? 1 : 0));
            sine.push_back(std::sin(i * 3e-4));
            holes.push_back(i % 20011 == 5   ? NAN
                            : i % 30011 == 7 ? HUGE_VAL
                                             : std::sin(i * 7e-5) * 2);
        }
        add_plot("Transient Analysis", {{"time", "time", time, {}},
                                        {"v(noise)", "voltage", n, {}},
                                        {"v(steps)", "voltage", st, {}},
                                        {"v(sine)", "voltage", sine, {}},
                                        {"v(holes)", "voltage", holes, {}}});
    }

    std::vector<std::string> trace(bool pyramid, const std::string& line) {
        s().gr.curve_pyramid = pyramid;
        surface.clear();
        cp_evloop(s(), line.c_str());
        EXPECT_EQ(t.sink.reports(), "") << line;
        t.sink.clear();
        return surface.primitives;
    }

    bool pyramid_kept(const char* name) {
        const Vector* v = vec_find_in_plot(s(), name, s().vec.current_plot);
        return v && v->real_data.derived<MinMaxPyramid>(DerivedSlot::MinMax, [](const auto&) {
            return std::shared_ptr<const MinMaxPyramid>();
        }) != nullptr;
    }

    // Random views of each curve: whole, zoomed deep into a few hundred points, columns of a
    // wide axis, the data running off either edge, and cut off at top or bottom.
    void compare_random_views(bool falling) {
        add_curves(falling);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const double span = kPoints * 1e-6;
        int checked = 0;
        for (const char* name : {"v(noise)", "v(steps)", "v(sine)", "v(holes)"}) {
            std::vector<std::string> lines = {std::string("plot ") + name,
                                              std::string("plot ") + name + " xl -1 2"};
            for (int k = 0; k < 14; k++) {
                const double width = span * std::pow(10.0, -3.5 * unit(rng));
                const double x0 = -0.2 * span + 1.3 * span * unit(rng);
                const double y0 = -3 + 2 * unit(rng), y1 = y0 + 0.2 + 3 * unit(rng);
                char limits[160];
                std::snprintf(limits, sizeof limits, " xl %.9g %.9g yl %.6g %.6g", x0, x0 + width,
                              y0, y1);
                lines.push_back(std::string("plot ") + name + limits);
            }
            for (const std::string& line : lines) {
                SCOPED_TRACE(line);
                const std::vector<std::string> every = trace(false, line);
                const std::vector<std::string> read = trace(true, line);
                ASSERT_EQ(read, every);
                checked += every.size() > 40;
            }
            EXPECT_TRUE(pyramid_kept(name));
        }
        EXPECT_GT(checked, 30);  // most views show curves, not only a grid
    }
};

TEST_F(PyramidCurve, RandomViewsDrawWhatTheWalkDraws) {
    for (const char* style : {"classic", "modern"}) {
        for (bool falling : {false, true}) {
            SCOPED_TRACE(std::string(style) + (falling ? ", falling scale" : ", rising scale"));
            set_option("graphstyle", VAR_STRING, 0, style);
            compare_random_views(falling);
        }
    }
}

// Where the scale does not run one way, or an axis is logarithmic, the walk draws the curve
// and no pyramid is made.
TEST_F(PyramidCurve, NoPyramidOffItsPath) {
    std::vector<double> time, y, back;
    for (int i = 0; i < 20000; i++) {
        time.push_back(1e-6 * (i + 1));
        back.push_back(i % 2 ? 1e-6 * i : 1e-6 * (20000 - i));
        y.push_back(1 + std::sin(i * 0.01));
    }
    add_plot("Transient Analysis",
             {{"time", "time", time, {}}, {"v(a)", "voltage", y, {}}, {"v(b)", "voltage", y, {}}});
    trace(true, "plot v(a) xlog");
    EXPECT_FALSE(pyramid_kept("v(a)"));
    trace(true, "plot v(a) vs v(b)");
    trace(true, "plot v(a)");
    EXPECT_TRUE(pyramid_kept("v(a)"));
    std::vector<double> x = back;
    add_plot("Transient Analysis", {{"x", "time", x, {}}, {"v(c)", "voltage", y, {}}});
    const std::vector<std::string> every = trace(false, "plot v(c)");
    EXPECT_EQ(trace(true, "plot v(c)"), every);
    EXPECT_FALSE(pyramid_kept("v(c)"));
}

}  // namespace
