/*
 * Checks which curve, sample and point lock_to_plot picks for a mouse position given in data
 * coordinates. The tests build a Graph from short curve descriptions, pair it with the axis ranges
 * and viewport it is shown in, and compare the result. Ordinary curves are read at the mouse's x
 * between two samples, and the nearest in height wins; values drawn against themselves lock to a
 * sample instead. The last test gathers the inputs that must give no point at all.
 */
#include "frontend/records/lock_to_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/vector_builder.h"

namespace {

// One curve to be built by graph_of; when x is given, each x belongs to the y at the same
// position.
struct CurveSpec {
    std::string name;
    std::vector<double> x;  // empty: drawn against the point index
    std::vector<double> y;
};

// The curves in the order drawn (the graph keeps them newest first).
Graph graph_of(const std::vector<CurveSpec>& specs, PlotType type = PlotType::Lines) {
    Graph g;
    g.plot_type = type;
    for (const CurveSpec& c : specs) {
        CurveNode node;
        node.vector = real_vector(c.name, c.y);
        // Without this the node has no scale, which is what makes the curve run against its point
        // index.
        if (!c.x.empty()) node.scale = real_vector("scale", c.x);
        g.curves.push_front(std::move(node));
    }
    return g;
}

// A viewport of 800 by 600 logical units.
ShownGraph shown(double xmin, double xmax, double ymin, double ymax, GridType grid) {
    // With a y range of 10 over the 600 units of height, one y unit is 60 viewport units; the
    // distances in the cases below follow from this.
    return {xmin, xmax, ymin, ymax, ViewportBounds{100, 80, 900, 680}, grid};
}

// Eleven samples, matching the eleven values that flat() gives its curves.
const std::vector<double> kTens = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

TEST(LockToPlot, NearestCurveAtTheMouseAbscissa) {
    struct Case {
        const char* name;
        Graph graph;
        ShownGraph shown;
        DataPoint mouse;
        std::string curve;
        // The sample that begins the segment around the mouse's x, not the nearest one: x = 6.6
        // between samples 6 and 7 gives 6.
        int index;
        DataPoint point;
    };
    std::vector<Case> cases;
    auto flat = [](const char* name, double y) {
        return CurveSpec{name, kTens, std::vector<double>(11, y)};
    };
    const ShownGraph lin = shown(0, 10, 0, 10, GridType::Linear);
    // The mouse is 2 above curve a (120 viewport units) and 8 below b (480). The locked point
    // keeps the mouse's x of 3.2 rather than moving to sample 3.
    cases.push_back({"the lower of two",
                     graph_of({flat("a", 0), flat(" b\t", 10)}),
                     lin,
                     {3.2, 2},
                     "a",
                     3,
                     {3.2, 0}});
    cases.push_back({"the upper, its name trimmed",
                     graph_of({flat("a", 0), flat(" b\t", 10)}),
                     lin,
                     {6.6, 9},
                     "b",
                     6,
                     {6.6, 10}});
    // At x = 5 the diagonal reads 5 (30 viewport units below the mouse), the flat line 8 (150
    // above); in two dimensions the flat line's sample (5, 8) would have been nearer than any
    // sample of the diagonal.
    const CurveSpec diagonal{"diag", {0, 10}, {0, 10}};
    const CurveSpec high = flat("high", 8);
    cases.push_back({"the value at x, not the nearest sample",
                     graph_of({high, diagonal}),
                     lin,
                     {5, 5.5},
                     "diag",
                     0,
                     {5, 5}});
    // The same input as the case before but drawn as points: the plot type must not turn the
    // search into one for the nearest sample.
    cases.push_back({"points follow x as lines do",
                     graph_of({high, diagonal}, PlotType::Points),
                     lin,
                     {5, 5.5},
                     "diag",
                     0,
                     {5, 5}});
    // Without a scale the samples stand at x = 0, 1, 2 and 3, so 1.9 falls in the segment that
    // begins at sample 1.
    cases.push_back({"against the point index",
                     graph_of({{"idx", {}, {1, 1, 1, 1}}}),
                     lin,
                     {1.9, 1.4},
                     "idx",
                     1,
                     {1.9, 1}});
    // Both are at distance 0. The list holds the newest curve first, so a scan from its front that
    // replaces only on a smaller distance would answer "then".
    cases.push_back({"of two alike the first drawn",
                     graph_of({flat("first", 5), flat("then", 5)}),
                     lin,
                     {4, 5},
                     "first",
                     4,
                     {4, 5}});
    // The sample at x = 0 has no place on a logarithmic axis, but it still counts in the index: x
    // = 10 is sample 1, and 40 lies in the segment after it.
    const CurveSpec decades{"dec", {0, 10, 100, 1000, 10000}, {5, 5, 5, 5, 5}};
    const ShownGraph xlog = shown(1, 1e4, 0, 10, GridType::XLog);
    cases.push_back({"log x by logarithms", graph_of({decades}), xlog, {40, 5}, "dec", 1, {40, 5}});
    // Log y over 1..1e3: 30 is 0.82 decades from 200 and 1.18 from 2.
    const ShownGraph ylog = shown(0, 10, 1, 1e3, GridType::YLog);
    // Measured linearly the answer would flip: 30 is 28 away from 2 but 170 away from 200.
    cases.push_back({"log y by logarithms",
                     graph_of({flat("low", 2), flat("hi", 200)}),
                     ylog,
                     {5, 30},
                     "hi",
                     5,
                     {5, 200}});
    cases.push_back({"loglog",
                     graph_of({decades}),
                     shown(1, 1e4, 1, 1e3, GridType::LogLog),
                     {3000, 4},
                     "dec",
                     3,
                     {3000, 5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LockedPoint> got = lock_to_plot(c.graph, c.shown, c.mouse);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->curve, c.curve);
        EXPECT_EQ(got->index, c.index);
        // The expected x is the mouse's own in every case here, since the curve is read at that
        // abscissa.
        EXPECT_DOUBLE_EQ(got->point.x, c.point.x);
        EXPECT_DOUBLE_EQ(got->point.y, c.point.y);
    }
}

TEST(LockToPlot, ValuesAgainstThemselvesAndComplexScales) {
    // A graph of complex values against themselves: real part across, imaginary part up.
    Graph self;
    // Marks the graph as having no separate abscissa. The mouse at (7, 3) lies exactly on the line
    // from (2, 8) to (8, 2), yet the answer is the sample (8, 2), so nothing is interpolated here.
    self.one_value = 1;
    CurveNode node;
    node.vector = complex_vector("z", {{0, 0}, {2, 8}, {8, 2}});
    self.curves.push_front(std::move(node));
    const std::optional<LockedPoint> a =
        lock_to_plot(self, shown(0, 10, 0, 10, GridType::Linear), {7, 3});
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->index, 2);
    EXPECT_DOUBLE_EQ(a->point.x, 8);
    EXPECT_DOUBLE_EQ(a->point.y, 2);
    // An AC scale is complex: its real parts place the points; a shorter scale ends the curve.
    Graph ac;
    CurveNode mag;
    // Four values against a scale of three points: the last one, -40, has no abscissa and must not
    // be reached.
    mag.vector = real_vector("vdb(out)", {0, -3, -20, -40});
    mag.scale = complex_vector("frequency", {{10, 0}, {100, 0}, {1000, 0}});
    ac.curves.push_front(std::move(mag));
    const ShownGraph xlog = shown(10, 1e4, -60, 0, GridType::XLog);
    // 900 Hz lies 0.954 decades on from 100 Hz: -3 + 0.954 * (-17) dB.
    const std::optional<LockedPoint> b = lock_to_plot(ac, xlog, {900, -10});
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->index, 1);
    EXPECT_DOUBLE_EQ(b->point.x, 900);
    // The fraction is taken in decades, giving about -19.2 dB; interpolating linearly in frequency
    // would give about -18.1.
    EXPECT_NEAR(b->point.y, -3 - 17 * std::log10(9.0), 1e-12);
    // Beyond the scale's last point the curve ends.
    EXPECT_FALSE(lock_to_plot(ac, xlog, {9000, -40}).has_value());
}

// Each case takes away one thing the lock depends on, and the answer must be an empty optional
// rather than some fallback point.
TEST(LockToPlot, NothingToLockTo) {
    struct Case {
        const char* name;
        Graph graph;
        ShownGraph shown;
        DataPoint mouse;
    };
    std::vector<Case> cases;
    cases.push_back({"polar",
                     graph_of({{"a", {0, 1}, {0, 1}}}),
                     shown(-1, 1, -1, 1, GridType::Polar),
                     {0.5, 0.5}});
    cases.push_back({"smith",
                     graph_of({{"a", {0, 1}, {0, 1}}}),
                     shown(-1, 1, -1, 1, GridType::Smith),
                     {0.5, 0.5}});
    cases.push_back({"no curves", Graph{}, shown(0, 1, 0, 1, GridType::Linear), {0.5, 0.5}});
    // The axis ranges are good, but with an empty viewport there is no size in which to measure a
    // distance.
    cases.push_back({"no viewport",
                     graph_of({{"a", {0, 1}, {0, 1}}}),
                     ShownGraph{0, 1, 0, 1, ViewportBounds{}, GridType::Linear},
                     {0.5, 0.5}});
    // x = 1.1 lies between the samples 0 and 10, and the logarithm of 0 does not exist, so the
    // segment cannot be interpolated even though 10 itself can be shown.
    cases.push_back({"log x between 0 and a positive sample",
                     graph_of({{"dec", {0, 10}, {5, 5}}}),
                     shown(1, 1e4, 0, 10, GridType::XLog),
                     {1.1, 5}});
    // The x values suit the axis, but both y values are negative and a logarithmic y axis has no
    // place for them.
    cases.push_back({"no point a log axis shows",
                     graph_of({{"neg", {1, 2}, {-1, -2}}}),
                     shown(1, 10, 1, 10, GridType::LogLog),
                     {2, 2}});
    cases.push_back(
        {"not finite",
         graph_of({{"nan", {0, 1}, {std::nan(""), std::numeric_limits<double>::infinity()}}}),
         shown(0, 1, 0, 1, GridType::Linear),
         {0.5, 0.5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(lock_to_plot(c.graph, c.shown, c.mouse).has_value());
    }
}

}  // namespace
