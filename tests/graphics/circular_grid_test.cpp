#include <gtest/gtest.h>

#include <cmath>

#include "graph_fixture.h"
#include "session.h"
#include "support/constants.h"

namespace {

using PolarGrid = GraphicsTest;
using SmithGrid = GraphicsTest;
using ArcInChart = GraphicsTest;
using WholeGraphs = GraphicsTest;

TEST_F(PolarGrid, SetupRoundsRingsAndSquaresTheWindow) {
    struct Case {
        const char* name;
        double xmin, xmax, ymin, ymax;
        double high_mrad, low_mrad;
        int ring_low, ring_kind;
        double new_xmin, new_xmax, new_ymin, new_ymax;
    };
    // clang-format off
    const Case cases[] = {
        {"origin inside",      -2.994, 2.994, -2.994, 2.994, 5, 0, 0, 1, -5, 5, -5, 5},
        {"origin on the edge", 0, 9, -0.5, 0.5,              10, 0, 0, 1, -5.5, 14.5, -10, 10},
        {"even ring count",    -0.1, 9, -0.5, 0.5,           10, 0, 0, 2, -5.55, 14.45, -10, 10},
        {"nine rings",         -8.9, 8.9, -0.1, 0.1,         9, 0, 0, 3, -9, 9, -9, 9},
        {"seven rings",        -6.5, 6.5, -0.1, 0.1,         7, 0, 0, 1, -7, 7, -7, 7},
        {"away from origin",   20, 30, 20, 30,               50, 20, 2, 1, -25, 75, -25, 75},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(init_complex(c.xmin, c.xmax, c.ymin, c.ymax, GridType::Polar), 1);
        const Graph& g = graph();
        EXPECT_TRUE(g.grid.valid);
        EXPECT_EQ(g.grid.is_circular, 1);
        EXPECT_DOUBLE_EQ(g.grid.yaxis.circular.mrad, c.high_mrad);
        EXPECT_DOUBLE_EQ(g.grid.xaxis.circular.mrad, c.low_mrad);
        EXPECT_EQ(g.grid.xaxis.circular.ring_low, c.ring_low);
        EXPECT_EQ(g.grid.yaxis.circular.ring_kind, c.ring_kind);
        EXPECT_DOUBLE_EQ(g.data_window.xmin, c.new_xmin);
        EXPECT_DOUBLE_EQ(g.data_window.xmax, c.new_xmax);
        EXPECT_DOUBLE_EQ(g.data_window.ymin, c.new_ymin);
        EXPECT_DOUBLE_EQ(g.data_window.ymax, c.new_ymax);
        // The square viewport and its chart.
        EXPECT_EQ(g.viewport.width, 673);
        EXPECT_EQ(g.viewport.height, 673);
        EXPECT_EQ(g.grid.xaxis.circular.center, 400);
        EXPECT_EQ(g.grid.yaxis.circular.center, 384);
        EXPECT_EQ(g.grid.xaxis.circular.radius, 336);
    }
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(PolarGrid, RingsRadialLinesAndLabels) {
    ASSERT_EQ(init_complex(-2.994, 2.994, -2.994, 2.994, GridType::Polar), 1);
    EXPECT_EQ(joined(texts()),
              "real imag 1 2 3 4 5 0 o 30 o 60 o 90 o 120 o 150 o 180 o 210 o 240 o 270 o 300 o "
              "330 o e0");
    // The chart circle, then rings of 67, 134, ... device units around the centre (the fifth
    // is the chart's own edge and is not drawn again).
    EXPECT_EQ(joined(primitives("arc")),
              "arc 400 384 336 0.0000 0.0000 14 arc 400 384 67 0.0000 0.0000 14 "
              "arc 400 384 134 0.0000 0.0000 14 arc 400 384 201 0.0000 0.0000 14 "
              "arc 400 384 268 0.0000 0.0000 14");
    // Ring labels sit inside their ring, just below the positive real axis.
    EXPECT_EQ(primitives("text")[2], "text 456 370 14 \"1\"");
    EXPECT_EQ(primitives("line")[0], "line 400 384 736 384 14");
}

// With the largest corner distance in (0.9, 1] times a power of ten the grid took a ring
// step ten times the set-up's and drew no ring (data of magnitude 0.64 to 0.71).
TEST_F(PolarGrid, RadiusJustBelowAPowerOfTenKeepsItsRings) {
    ASSERT_EQ(init_complex(-0.68, 0.68, -0.68, 0.68, GridType::Polar), 1);
    EXPECT_DOUBLE_EQ(graph().grid.yaxis.circular.mrad, 1.0);
    // Rings 0.2, 0.4, ... 1.0 (ring step 2 of 0.1), labelled in tenths; the fifth is the edge.
    EXPECT_EQ(joined(primitives("arc")),
              "arc 400 384 336 0.0000 0.0000 14 arc 400 384 67 0.0000 0.0000 14 "
              "arc 400 384 134 0.0000 0.0000 14 arc 400 384 201 0.0000 0.0000 14 "
              "arc 400 384 268 0.0000 0.0000 14");
    std::vector<std::string> labels = texts();
    ASSERT_GE(labels.size(), 6u);
    EXPECT_EQ(joined({labels.begin() + 2, labels.begin() + 6}), "2 4 6 8");
    EXPECT_EQ(labels.back(), "e-1");
}

// Subnormal radii had no ring step; radii beyond 1e306 overflow the window.
TEST_F(PolarGrid, SubnormalRadiusIsWidenedAndAHugeOneRefused) {
    ASSERT_EQ(init_complex(-1e-310, 1e-310, -1e-310, 1e-310, GridType::Polar), 1);
    EXPECT_TRUE(graph().grid.valid);
    EXPECT_GT(graph().grid.yaxis.circular.mrad, 0);
    EXPECT_TRUE(std::isfinite(graph().data_window.xmax));
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(init_complex(-1e307, 1e307, -1e307, 1e307, GridType::Polar), 1);
    EXPECT_FALSE(graph().grid.valid);
    EXPECT_EQ(t.sink.reports(), "Error: polar radius too large: 1.41421e+307\n");
}

TEST_F(PolarGrid, ZeroRadiusIsRefused) {
    EXPECT_EQ(init_complex(0, 0, 0, 0, GridType::Polar), 1);
    EXPECT_EQ(t.sink.reports(), "Error: 0 radius in polargrid\n");
    EXPECT_FALSE(graph().grid.valid);
    EXPECT_TRUE(primitives("arc").empty());
}

TEST_F(PolarGrid, DebugMessage) {
    s().var.debug.graf = true;
    init_complex(0, 9, -0.5, 0.5, GridType::Polar);
    EXPECT_EQ(t.sink.output(), "polar: graph->grid.yaxis.circular.mrad = 10, center = (4.5, 0)\n");
}

TEST_F(PolarGrid, OriginOutsideTheWindowSpacesLinesByTheChartsWidth) {
    // A window that leaves out the origin (only a hand-made graph has one: the set-up always
    // centres the window's rings on the origin).
    ASSERT_EQ(init_complex(-2, 2, -2, 2, GridType::Polar), 1);
    Graph& g = graph();
    g.data_window = {3, -1, 5, 1, 2, 2};
    g.grid.yaxis.circular.mrad = 1;
    surface.clear();
    gr_polar_grid(s(), g);
    // The origin is 4 x 336 units left of the centre: the chart spans 2 asin(1/4) = 29 degrees
    // from it, so lines are 5 degrees apart, and only 0, 5, 10 and their mirror images reach it.
    // Rings 4 and 5 reach into the chart and are labelled.
    EXPECT_EQ(joined(texts()), "4 5 0 o 5 o 10 o 350 o 355 o e0");
}

TEST_F(SmithGrid, SetupMakesTheWindowSquareAndSymmetric) {
    struct Case {
        double xmin, xmax, ymin, ymax;
        double new_xmin, new_xmax, new_ymin, new_ymax;
        double high_mrad, low_mrad;
    };
    // clang-format off
    const Case cases[] = {
        {-1, 1, -1, 1,        -1, 1, -1, 1,          1, -1},
        {0, 1, -0.2, 0.5,     0, 1, -0.5, 0.5,       1, 0},
        {-0.5, 0.5, -2, 1,    -2, 2, -2, 2,          2, -2},
        {0, 4, 0, 1,          0, 4, -2, 2,           4, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.xmin << " " << c.xmax << " " << c.ymin << " " << c.ymax);
        ASSERT_EQ(init_complex(c.xmin, c.xmax, c.ymin, c.ymax, GridType::Smith), 1);
        const Graph& g = graph();
        EXPECT_DOUBLE_EQ(g.data_window.xmin, c.new_xmin);
        EXPECT_DOUBLE_EQ(g.data_window.xmax, c.new_xmax);
        EXPECT_DOUBLE_EQ(g.data_window.ymin, c.new_ymin);
        EXPECT_DOUBLE_EQ(g.data_window.ymax, c.new_ymax);
        EXPECT_DOUBLE_EQ(g.grid.yaxis.circular.mrad, c.high_mrad);
        EXPECT_DOUBLE_EQ(g.grid.xaxis.circular.mrad, c.low_mrad);
    }
}

TEST_F(SmithGrid, UnitChartDrawsTheRealAxisButNotTheEdgeLine) {
    ASSERT_EQ(init_complex(-1, 1, -1, 1, GridType::Smith), 1);
    EXPECT_EQ(joined(primitives("line")), "line 64 384 736 384 14");
    // Resistance labels 3 (v = 0.5) and 1 (v = 1); the circle of 0 starts left of the chart.
    EXPECT_EQ(joined(texts()), "real imag 3 1");
    EXPECT_EQ(primitives("text")[2], "text 558 371 14 \"3\"");
    EXPECT_EQ(t.sink.reports(), "");
    // Resistance circles in colour 5 (slot 10), reactance circles in colour 3 (slot 12).
    std::vector<std::string> arcs = primitives("arc");
    ASSERT_FALSE(arcs.empty());
    EXPECT_EQ(arcs.front(), "arc 652 384 84 0.0000 6.2832 10");
    EXPECT_EQ(arcs.back(), "arc 400 384 336 0.0000 0.0000 14");
}

TEST_F(SmithGrid, ZoomedOutChartDrawsTheVerticalLine) {
    ASSERT_EQ(init_complex(-2, 2, -2, 2, GridType::Smith), 1);
    // The point of reflection coefficient 1 is half-way out: a chord at x = 400 + 168.
    std::vector<std::string> lines = primitives("line");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "line 568 93 568 674 14");
    EXPECT_EQ(lines[1], "line 64 384 736 384 14");
}

TEST_F(SmithGrid, NoUsableCircleSize) {
    ASSERT_EQ(init_complex(-1, 1, -1, 1, GridType::Smith), 1);
    Graph& g = graph();
    g.grid.yaxis.circular.mrad = 1e30;
    g.grid.xaxis.circular.mrad = 1e30 - 1e15;
    surface.clear();
    t.sink.clear();
    smithgrid(s(), g);
    EXPECT_EQ(t.sink.reports(), "smithgrid: Internal Error: screwed up\n");
    EXPECT_TRUE(primitives("arc").empty());
}

TEST_F(ArcInChart, PiecesInsideTheChart) {
    struct Case {
        const char* name;
        int x, y, r;
        double start, end;
        const char* arcs;
    };
    // Chart of radius 100 around (0, 0).
    const Case cases[] = {
        {"zero radius", 0, 0, 0, 0, 0, ""},
        {"inside", 10, 0, 20, 0, 0, "arc 10 0 20 0.0000 0.0000 0"},
        {"outside", 300, 0, 10, 0, 0, ""},
        {"around the chart", 0, 0, 300, 0, 0, ""},
        {"crossing, whole circle", 100, 0, 100, 0, 0, "arc 100 0 100 2.0944 4.1888 0"},
        {"crossing, upper half", 100, 0, 100, 0, kPi, "arc 100 0 100 2.0944 3.1416 0"},
        {"crossing, right half only", 100, 0, 100, 3 * kPi / 2, kPi / 2, ""},
        {"inside part wraps past 0", -100, 0, 100, 0, 0,
         "arc -100 0 100 5.2360 6.2832 0 arc -100 0 100 0.0000 1.0472 0"},
    };
    DevStart(s());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.clear();
        gr_arc_in_chart(s(), c.x, c.y, c.r, c.start, c.end, 0, 0, 100);
        EXPECT_EQ(joined(primitives("arc")), c.arcs);
    }
}

// Whole grids as the display draws them, compared with golden traces.
TEST_F(WholeGraphs, GoldenTraces) {
    struct Case {
        const char* golden;
        GridType grid;
        double x0, x1, y0, y1;
        bool complex;
    };
    const Case cases[] = {
        {"graphics/linear_grid.trace", GridType::Linear, 0, 1e-3, -1.2, 2.5, false},
        {"graphics/xlog_grid.trace", GridType::XLog, 10, 1e6, -60, 10, false},
        {"graphics/nogrid.trace", GridType::None, 0, 1e-3, -1.2, 2.5, false},
        {"graphics/polar_grid.trace", GridType::Polar, -2.994, 2.994, -2.994, 2.994, true},
        {"graphics/smith_grid.trace", GridType::Smith, -1, 1, -1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        surface.clear();
        int ok = c.complex ? init_complex(c.x0, c.x1, c.y0, c.y1, c.grid)
                           : init(c.x0, c.x1, c.y0, c.y1, c.grid);
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(golden_compare(c.golden, surface.trace()), "");
    }
    EXPECT_EQ(t.sink.reports(), "");
}

}  // namespace
