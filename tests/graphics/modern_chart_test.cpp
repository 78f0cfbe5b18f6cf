// The modern style's polar and Smith charts: ring, spoke and label choices, the round chart
// place on targets of any shape, the geometry of the Smith circles, and golden traces.
#include "graphics/modern_chart.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "graphics/modern_ticks.h"
#include "plot_fixture.h"
#include "session.h"
#include "support/constants.h"

namespace {

// The display device open on the recording surface, as while a plot command draws.
class ModernChart : public GraphicsTest {
  protected:
    ModernChart() { DevStart(s()); }
};

TEST(ModernPolarRings, StepAndOuterRing) {
    struct Case {
        double largest, step, outer;
    };
    const Case cases[] = {
        {1.0, 0.2, 1.0}, {1.4142, 0.5, 1.5},     {4.23, 1, 5},         {6, 1, 6},
        {6.01, 2, 8},    {0.0023, 5e-4, 2.5e-3}, {250e3, 50e3, 250e3}, {0.9617, 0.2, 1.0},
        {59.9, 10, 60},  {1e-12, 2e-13, 1e-12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.largest);
        PolarRings r = gr_modern_polar_rings(c.largest);
        EXPECT_NEAR(r.step, c.step, c.step * 1e-9);
        EXPECT_NEAR(r.outer, c.outer, c.outer * 1e-9);
    }
    for (double bad : {0.0, -1.0, HUGE_VAL, std::nan("")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(gr_modern_polar_rings(bad).step, 0.0);
    }
}

// Whatever the magnitude: three to six rings, the outer one holding the data, one step less
// would not.
TEST(ModernPolarRings, ThreeToSixRingsAcrossDecades) {
    for (double largest = 1e-9; largest < 1e9; largest *= 1.0137) {
        SCOPED_TRACE(largest);
        PolarRings r = gr_modern_polar_rings(largest);
        double n = r.outer / r.step;
        EXPECT_NEAR(n, std::round(n), 1e-6);
        EXPECT_GE(std::round(n), 3);
        EXPECT_LE(std::round(n), 6);
        EXPECT_GE(r.outer, largest * (1 - 1e-9));
        EXPECT_LT(r.outer - r.step, largest);
    }
}

// The tick loop of axes whose limits lie past 2^53 steps (found by fuzzing: it never ended),
// run under a watchdog of its own.
TEST(ModernTicksHang, LimitsPastTheIntegerStepsEnd) {
    const double cases[][2] = {{1e17, 1e17 + 64}, {-1e17 - 64, -1e17}, {9.1e15, 9.1e15 + 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TickChoice t = gr_linear_ticks(c[0], c[1], true);
            _exit(t.major.size() == t.labels.size() && t.major.size() <= 101 ? 0 : 1);
        }
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 500 && !ended; waited++) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) usleep(10000);
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "still running after 5 s";
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

TEST(ModernPolarSpokes, StepBySpan) {
    struct Case {
        double span;
        int step;
    };
    const Case cases[] = {{360, 30}, {90, 30}, {89, 15}, {45, 15}, {44, 10}, {30, 10},
                          {29, 5},   {15, 5},  {14, 2},  {6, 2},   {5.9, 1}, {0.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        EXPECT_EQ(gr_modern_spoke_step(c.span), c.step);
    }
}

TEST(ModernSmithLabels, ResistanceAndReactance) {
    struct Case {
        double value;
        bool reactance;
        const char* text;
    };
    const Case cases[] = {{0.2, false, "0.2"}, {5, false, "5"},   {1, false, "1"},
                          {0.5, true, "j0.5"}, {-2, true, "-j2"}, {-0.2, true, "-j0.2"},
                          {5, true, "j5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(gr_modern_smith_label(c.value, c.reactance), c.text);
    }
}

// A graph laid out by hand as the modern layout leaves it: the free area below the title.
Graph free_area(double xmin, double xmax, double ymin, double ymax) {
    Graph g;
    g.viewport = {640, 900, 80, 60};  // height, width, x offset, y offset
    g.data_window = {xmin, ymin, xmax, ymax, xmax - xmin, ymax - ymin};
    return g;
}

TEST_F(ModernChart, PolarSetupCentresOnTheOriginOrSquaresTheWindow) {
    struct Case {
        const char* name;
        double xmin, xmax, ymin, ymax;
        double wxmin, wxmax, wymin, wymax, low, high;
    };
    // clang-format off
    const Case cases[] = {
        {"automatic limits", -1, 1, -1, 1,         -1.5, 1.5, -1.5, 1.5, 0, 1.5},
        {"origin on an edge", 0, 0.9, -0.5, 0.5,   -1.2, 1.2, -1.2, 1.2, 0, 1.2},
        {"away from the origin", 20, 30, 20, 30,   20, 30, 20, 30, std::hypot(25, 25) - 5,
                                                   std::hypot(25, 25) + 5},
        {"wide window", 2, 3, -0.2, 0.2,           2, 3, -0.5, 0.5, 2, 3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g = free_area(c.xmin, c.xmax, c.ymin, c.ymax);
        gr_modern_polar_setup(s(), g);
        ASSERT_TRUE(g.grid.valid);
        EXPECT_DOUBLE_EQ(g.data_window.xmin, c.wxmin);
        EXPECT_DOUBLE_EQ(g.data_window.xmax, c.wxmax);
        EXPECT_DOUBLE_EQ(g.data_window.ymin, c.wymin);
        EXPECT_DOUBLE_EQ(g.data_window.ymax, c.wymax);
        EXPECT_NEAR(g.grid.xaxis.circular.mrad, c.low, 1e-12);
        EXPECT_NEAR(g.grid.yaxis.circular.mrad, c.high, 1e-12);
    }
    Graph g = free_area(0, 0, 0, 0);
    gr_modern_polar_setup(s(), g);
    EXPECT_FALSE(g.grid.valid);
    EXPECT_EQ(t.sink.reports(), "Error: 0 radius in polargrid\n");
}

// The chart is round on the target: on a target twice as wide as the logical picture's shape
// the viewport is half as many x units wide as it is high, centred in the free area, with room
// for the labels on every side.
TEST_F(ModernChart, ChartIsRoundOnTargetsOfAnyShape) {
    for (double aspect : {1.0, 2.0, 0.5}) {
        SCOPED_TRACE(aspect);
        surface.aspect = aspect;
        for (bool smith : {false, true}) {
            Graph g = free_area(-1, 1, -1, 1);
            if (smith)
                gr_modern_smith_setup(s(), g);
            else
                gr_modern_polar_setup(s(), g);
            const Viewport& vp = g.viewport;
            EXPECT_NEAR(vp.width * aspect, vp.height, aspect + 1);
            EXPECT_NEAR(vp.x_offset + vp.width / 2.0, 80 + 450, 1);
            EXPECT_NEAR(vp.y_offset + vp.height / 2.0, 60 + 320, 1);
            EXPECT_GE(vp.x_offset, 80 + 20 / aspect);
            EXPECT_GE(vp.y_offset, 60 + 13);
            EXPECT_LE(vp.x_offset + vp.width, 80 + 900 - 20 / aspect);
            EXPECT_LE(vp.y_offset + vp.height, 60 + 640 - 13);
            EXPECT_EQ(g.grid.xaxis.circular.radius, vp.height / 2);
            EXPECT_EQ(g.grid.xaxis.circular.center, vp.x_offset + vp.width / 2);
            EXPECT_EQ(g.grid.yaxis.circular.center, vp.y_offset + vp.height / 2);
        }
    }
}

// Where the chart's centre is drawn (and the curves' centre lies).
std::pair<double, double> chart_centre(const Graph& g) {
    const ChartMap m = gr_modern_chart_map(g);
    const DataWindow& dw = g.data_window;
    return {m.x((dw.xmin + dw.xmax) / 2), m.y((dw.ymin + dw.ymax) / 2)};
}

struct EllipseArc {
    double x, y, rx, ry, start, end;
};

std::vector<EllipseArc> arcs_of(const std::vector<std::string>& primitives) {
    std::vector<EllipseArc> out;
    for (const std::string& p : primitives) {
        EllipseArc a;
        if (std::sscanf(p.c_str(), "earc %lf %lf %lf %lf %lf %lf", &a.x, &a.y, &a.rx, &a.ry,
                        &a.start, &a.end) == 6)
            out.push_back(a);
    }
    return out;
}

std::vector<std::string> styled_texts(const std::vector<std::string>& primitives) {
    std::vector<std::string> out;
    for (const std::string& p : primitives) {
        if (p.compare(0, 6, "stext ") != 0) continue;
        std::size_t q = p.find('"');
        out.push_back(p.substr(q + 1, p.size() - q - 2));
    }
    return out;
}

// Every circle and arc of the Smith chart passes through the point 1 (the right end of the
// real axis); each reactance arc runs from the unit circle to that point and no further.
TEST_F(ModernChart, SmithCirclesMeetAtTheOpenCircuitPoint) {
    for (double aspect : {1.0, 2.0}) {
        SCOPED_TRACE(aspect);
        surface.clear();
        surface.aspect = aspect;
        Graph g = free_area(-1, 1, -1, 1);
        gr_modern_smith_setup(s(), g);
        ASSERT_TRUE(g.grid.valid);
        gr_modern_smith_grid(s(), g);
        const ChartMap m = gr_modern_chart_map(g);
        // Logical units back to the reflection-coefficient plane.
        auto u = [&](double x) { return (x - m.x0) / m.sx; };
        auto v = [&](double y) { return (y - m.y0) / m.sy; };
        std::vector<EllipseArc> arcs = arcs_of(surface.primitives);
        ASSERT_EQ(arcs.size(), 5 + 10 + 1u);  // circles, arcs, the outer circle
        for (std::size_t i = 0; i + 1 < arcs.size(); i++) {
            const EllipseArc& a = arcs[i];
            SCOPED_TRACE(i);
            EXPECT_NEAR(a.rx * aspect, a.ry, 2e-2);
            double r = a.ry / m.sy;
            // Through the point 1.
            EXPECT_NEAR(std::hypot(1 - u(a.x), 0 - v(a.y)), r, 1e-3);
            if (i < 5) {
                EXPECT_EQ(a.start, a.end);  // whole resistance circles
                continue;
            }
            for (double t : {a.start, a.end}) {
                double pu = u(a.x) + r * std::cos(t), pv = v(a.y) + r * std::sin(t);
                bool at_one = std::hypot(pu - 1, pv) < 1e-3;
                bool on_edge = std::fabs(std::hypot(pu, pv) - 1) < 1e-3;
                EXPECT_TRUE(at_one || on_edge) << pu << " " << pv;
            }
            // The middle of the arc is inside the chart.
            double mid = (a.start + a.end) / 2;
            EXPECT_LT(std::hypot(u(a.x) + r * std::cos(mid), v(a.y) + r * std::sin(mid)), 1);
        }
        EXPECT_EQ(joined(styled_texts(surface.primitives)),
                  "0.2 0.5 1 2 5 j0.2 -j0.2 j0.5 -j0.5 j1 -j1 j2 -j2 j5 -j5");
    }
}

// Zoomed into the chart: labels whose place is out of view are left out, and the unit circle
// is drawn inside the chart's own edge.
TEST_F(ModernChart, ZoomedSmithChartKeepsWhatIsInView) {
    Graph g = free_area(0.2, 1, -0.3, 0.3);
    gr_modern_smith_setup(s(), g);
    ASSERT_TRUE(g.grid.valid);
    gr_modern_smith_grid(s(), g);
    EXPECT_EQ(joined(styled_texts(surface.primitives)), "2 5");
    std::vector<EllipseArc> arcs = arcs_of(surface.primitives);
    ASSERT_EQ(arcs.size(), 5 + 10 + 2u);
    EXPECT_NE(arcs[arcs.size() - 2].ry, arcs.back().ry);
}

TEST_F(ModernChart, PolarRingLabelsCarryTheUnit) {
    struct Case {
        const char* name;
        double lim;
        int y_units;
        const char* rings;
    };
    const Case cases[] = {
        {"volts", 0.68, 3, "200mV 400mV 600mV 800mV 1V"},
        {"amperes", 3e-3, 4, "1mA 2mA 3mA 4mA 5mA"},
        {"no unit", 40, 0, "10 20 30 40 50 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.clear();
        Graph g = free_area(-c.lim, c.lim, -c.lim, c.lim);
        g.y_units = c.y_units;
        gr_modern_polar_setup(s(), g);
        gr_modern_polar_grid(s(), g);
        std::vector<std::string> texts = styled_texts(surface.primitives);
        std::vector<std::string> rings(texts.begin(), texts.end() - 12);
        EXPECT_EQ(joined(rings), c.rings);
        std::vector<std::string> spokes(texts.end() - 12, texts.end());
        EXPECT_EQ(joined(spokes),
                  "0\u00b0 30\u00b0 60\u00b0 90\u00b0 120\u00b0 150\u00b0 180\u00b0 210\u00b0 "
                  "240\u00b0 270\u00b0 300\u00b0 330\u00b0");
    }
}

// A chart near the largest doubles: no square of a distance may overflow, or the spokes go to
// infinity and vanish.
TEST_F(ModernChart, HugeChartKeepsItsSpokes) {
    Graph g = free_area(-1e300, 1e300, -1e300, 1e300);
    gr_modern_polar_setup(s(), g);
    ASSERT_TRUE(g.grid.valid);
    gr_modern_polar_grid(s(), g);
    const auto [cx, cy] = chart_centre(g);
    const double radius = g.grid.xaxis.circular.radius;
    int spokes = 0;
    for (const std::string& p : surface.primitives) {
        double x1, y1, x2, y2;
        if (std::sscanf(p.c_str(), "poly 2 %lf %lf %lf %lf", &x1, &y1, &x2, &y2) != 4) continue;
        spokes++;
        EXPECT_NEAR(std::hypot(x1 - cx, y1 - cy), 0, 0.01);
        EXPECT_NEAR(std::hypot(x2 - cx, y2 - cy), radius, 0.01);
    }
    EXPECT_EQ(spokes, 12);
    std::vector<std::string> texts = styled_texts(surface.primitives);
    ASSERT_EQ(texts.size(), 3 + 12u);
    // Past the prefixes the exponent form, its zeros kept.
    EXPECT_EQ(joined({texts.begin(), texts.begin() + 3}), "5e299 1e300 1.5e300");
}

// Away from the origin: the rings that cross the chart and the spokes that pass through it,
// at a step that gives at least three of them.
TEST_F(ModernChart, PolarChartAwayFromTheOrigin) {
    Graph g = free_area(20, 30, 20, 30);
    g.y_units = 3;
    gr_modern_polar_setup(s(), g);
    gr_modern_polar_grid(s(), g);
    // Seen from the origin the chart spans 2 asin(5 / 35.36) = 16.3 degrees: 5-degree spokes.
    EXPECT_EQ(joined(styled_texts(surface.primitives)),
              "32V 34V 36V 38V 40V 40\u00b0 45\u00b0 50\u00b0");
}

// Zoomed far from the origin the rings are circles thousands of times the chart's size: they
// go down as polylines through the part in view, every point on its ring and in the chart.
TEST_F(ModernChart, HugeRingsAreExactPolylines) {
    Graph g = free_area(1e6, 1e6 + 1, 0, 1);
    g.y_units = 3;
    gr_modern_polar_setup(s(), g);
    gr_modern_polar_grid(s(), g);
    const ChartMap m = gr_modern_chart_map(g);
    const auto [cx, cy] = chart_centre(g);
    const double radius = g.grid.xaxis.circular.radius;
    std::vector<double> radii;
    for (const std::string& p : surface.primitives) {
        std::istringstream in(p);
        std::string kind;
        std::size_t n = 0;
        in >> kind >> n;
        if (kind != "poly" || n < 3) continue;
        double r = 0;
        for (std::size_t i = 0; i < n; i++) {
            double x = 0, y = 0;
            in >> x >> y;
            EXPECT_LE(std::hypot(x - cx, y - cy), radius + 0.5);
            double here = std::hypot((x - m.x0) / m.sx, (y - m.y0) / m.sy);
            if (i == 0) r = here;
            EXPECT_NEAR(here, r, 1e-5);  // the recorded points carry two decimals
        }
        radii.push_back(r - 1e6);
    }
    ASSERT_EQ(radii.size(), 4u);
    for (std::size_t i = 0; i < radii.size(); i++) EXPECT_NEAR(radii[i], 0.2 * (i + 1), 1e-4);
    EXPECT_EQ(joined(styled_texts(surface.primitives)),
              "1.0000002MV 1.0000004MV 1.0000006MV 1.0000008MV 0\u00b0");
}

}  // namespace

namespace {

// Whole charts as the styled surface records them, compared with golden traces.
TEST_F(ModernChart, GoldenTraces) {
    struct Case {
        const char* golden;
        bool smith;
        double xmin, xmax, ymin, ymax;
    };
    const Case cases[] = {
        {"graphics/modern_polar.trace", false, -2.994, 2.994, -2.994, 2.994},
        {"graphics/modern_polar_off_origin.trace", false, 20, 30, 20, 30},
        {"graphics/modern_smith.trace", true, -1, 1, -1, 1},
        {"graphics/modern_smith_zoomed.trace", true, 0.2, 1, -0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        surface.clear();
        Graph g = free_area(c.xmin, c.xmax, c.ymin, c.ymax);
        g.y_units = 3;
        if (c.smith) {
            gr_modern_smith_setup(s(), g);
            gr_modern_smith_grid(s(), g);
        } else {
            gr_modern_polar_setup(s(), g);
            gr_modern_polar_grid(s(), g);
        }
        EXPECT_EQ(golden_compare(c.golden, surface.trace()), "");
    }
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace

namespace {

class ModernChartPlot : public PlotTest {
  protected:
    ModernChartPlot() { set_option("graphstyle", VAR_STRING, 0, "modern"); }
};

// With automatic limits the outer ring follows the largest magnitude of the data, not the
// corners of the window the data spans; typed or zoomed limits keep the window's corners.
TEST_F(ModernChartPlot, PolarOuterRingFollowsTheData) {
    add_ac();
    struct Case {
        const char* line;
        bool zoomed;
        double outer;
    };
    const Case cases[] = {
        {"plot ac1.v(out) polar", false, 1.0},
        {"plot 2*ac1.v(out) polar", false, 2.0},
        {"plot ac1.v(out) ac1.v(out)*(-0.7) polar", false, 1.0},
        {"plot ac1.v(out) polar xl -2 2 yl -2 2", false, 3.0},
        {"plot ac1.v(out) polar", true, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GraphWindow& w = gr_window(s());
        w.zoomed = c.zoomed;
        w.zoom_xlow = w.zoom_ylow = -1;
        w.zoom_xhigh = w.zoom_yhigh = 1;
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), "");
        EXPECT_DOUBLE_EQ(graph().grid.yaxis.circular.mrad, c.outer);
        EXPECT_DOUBLE_EQ(graph().data_window.xmax, c.outer);
    }
}

// On targets of any shape the curves are cut to the round chart, not to a circle in logical
// units: data well inside the unit circle is drawn whole (the same length in chart radii) on
// a tall, a wide and a 4:3 target.
TEST_F(ModernChartPlot, CurvesKeepToTheRoundChartOnAnyTarget) {
    add_ac();
    std::vector<double> lengths;
    for (double aspect : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(aspect);
        surface.clear();
        surface.aspect = aspect;
        t.run({"plot 0.8*ac1.v(out) smith"});
        const Grid& grid = graph().grid;
        const auto [cx, cy] = chart_centre(graph());
        const double radius = grid.xaxis.circular.radius;
        double length = 0;
        bool curve = false;
        for (const std::string& p : surface.primitives) {
            if (p.compare(0, 5, "fill ") == 0) break;  // the legend
            if (p.compare(0, 4, "pen ") == 0)
                curve = p.find(string_printf(" %.2f ", kModernCurveWidth)) != std::string::npos;
            if (!curve || p.compare(0, 5, "poly ") != 0) continue;
            std::istringstream in(p.substr(5));
            std::size_t n = 0;
            in >> n;
            double px = 0, py = 0;
            for (std::size_t i = 0; i < n; i++) {
                double x = 0, y = 0;
                in >> x >> y;
                EXPECT_LE(std::hypot((x - cx) * aspect, y - cy), radius + 0.01);
                if (i > 0) length += std::hypot((x - px) * aspect, y - py);
                px = x;
                py = y;
            }
        }
        lengths.push_back(length / radius);
    }
    // Half a circle of diameter 0.8 (the low pass from 0.8 down to 0), 51 points of it.
    EXPECT_NEAR(lengths[0], 0.4 * kPi, 0.02);
    EXPECT_NEAR(lengths[1], lengths[0], 1e-3);
    EXPECT_NEAR(lengths[2], lengths[0], 1e-3);
}

// A dense sweep on a chart keeps only the points that move its line by a quarter of a unit or
// more; every point of the data stays within that of what is drawn.
TEST_F(ModernChartPlot, DenseCurvesAreThinnedWithinAQuarterUnit) {
    const int n = 20000;
    std::vector<double> f, zero, re, im;
    for (int i = 0; i < n; i++) {
        double a = 2 * kPi * i / (n - 1);
        f.push_back(i + 1.0);
        zero.push_back(0);
        re.push_back(0.3 + 0.5 * std::cos(a));
        im.push_back(0.5 * std::sin(3 * a));
    }
    add_plot("AC Analysis", {{"frequency", "frequency", f, zero}, {"v(z)", "voltage", re, im}});
    t.run({"plot v(z) polar"});
    ASSERT_EQ(t.sink.reports(), "");
    std::vector<double> drawn;
    bool curve = false;
    for (const std::string& p : surface.primitives) {
        if (p.compare(0, 5, "fill ") == 0) break;
        if (p.compare(0, 4, "pen ") == 0)
            curve = p.find(string_printf(" %.2f ", kModernCurveWidth)) != std::string::npos;
        if (!curve || p.compare(0, 5, "poly ") != 0) continue;
        std::istringstream in(p.substr(5));
        std::size_t k = 0;
        in >> k;
        for (std::size_t i = 0; i < k; i++) {
            double x = 0, y = 0;
            in >> x >> y;
            // Every segment but a line's last is at least the quarter unit long.
            std::size_t at = drawn.size();
            if (i > 0 && i + 1 < k) {
                EXPECT_GE(std::hypot(x - drawn[at - 2], y - drawn[at - 1]), 0.25 - 0.01);
            }
            drawn.push_back(x);
            drawn.push_back(y);
        }
    }
    ASSERT_GE(drawn.size(), 4u);
    EXPECT_LT(drawn.size() / 2, std::size_t(n / 2));
    const ChartMap m = gr_modern_chart_map(graph());
    auto distance = [&](double x, double y) {
        double best = HUGE_VAL;
        for (std::size_t i = 0; i + 3 < drawn.size(); i += 2) {
            double ax = drawn[i], ay = drawn[i + 1], dx = drawn[i + 2] - ax, dy = drawn[i + 3] - ay;
            double l2 = dx * dx + dy * dy;
            double u = l2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0) : 0;
            best = std::min(best, std::hypot(x - ax - u * dx, y - ay - u * dy));
        }
        return best;
    };
    for (int i = 0; i < n; i += 7) {
        SCOPED_TRACE(i);
        // The recorded points carry two decimals.
        EXPECT_LE(distance(m.x(re[i]), m.y(im[i])), 0.25 + 0.01);
    }
}

// Whole modern chart plots, title, curves and legend included.
TEST_F(ModernChartPlot, GoldenTraces) {
    add_ac();
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"modern/polar_chart.trace", "plot ac1.v(out) polar title \"Low pass\""},
        {"modern/smith_chart.trace", "plot ac1.v(out) 0.5*ac1.v(out) smith"},
    };
    for (const Case& c : cases) expect_golden(c.name, c.line);
}

}  // namespace
