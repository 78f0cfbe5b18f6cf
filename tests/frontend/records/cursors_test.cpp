#include "frontend/records/cursors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/capture_sink.h"
#include "support/vector_builder.h"

namespace {

CurveNode curve(const std::string& name, std::vector<double> x, std::vector<double> y,
                int x_type = 0, int y_type = 0) {
    CurveNode c;
    c.vector = real_vector(name, std::move(y), y_type);
    if (!x.empty()) c.scale = real_vector("time", std::move(x), x_type);
    return c;
}

// The curves in the order drawn (the graph keeps them newest first).
template <class... Curves>
Graph graph_of(Curves... curves) {
    Graph g;
    (g.curves.push_front(std::move(curves)), ...);
    return g;
}

ShownGraph shown(double xmin, double xmax, double ymin, double ymax, GridType grid) {
    return {xmin, xmax, ymin, ymax, ViewportBounds{100, 80, 900, 680}, grid};
}

TEST(CursorValue, BisectsAnyScaleAndInterpolates) {
    struct Case {
        const char* name;
        std::vector<double> x, y;
        double at;
        std::optional<double> want;
    };
    const Case cases[] = {
        {"rising", {0, 1, 2, 3}, {0, 10, 20, 40}, 2.5, 30.0},
        {"on a sample", {0, 1, 2, 3}, {0, 10, 20, 40}, 2.0, 20.0},
        {"the last sample", {0, 1, 2, 3}, {0, 10, 20, 40}, 3.0, 40.0},
        {"falling", {3, 2, 1, 0}, {40, 20, 10, 0}, 0.5, 5.0},
        {"uneven steps", {0, 0.1, 10}, {0, 1, 100}, 5.05, 50.5},
        {"before the first", {0, 1, 2}, {0, 1, 2}, -0.1, std::nullopt},
        {"after the last", {0, 1, 2}, {0, 1, 2}, 2.1, std::nullopt},
        {"one sample, at it", {5}, {7}, 5.0, 7.0},
        {"one sample, beside it", {5}, {7}, 5.5, std::nullopt},
        // Back and forth: bisection still ends on two samples either side of the abscissa.
        {"back and forth", {0, 4, 2, 6}, {0, 4, 2, 6}, 5.0, 5.0},
        {"against the index", {}, {0, 2, 4}, 1.5, 3.0},
        {"not finite", {0, 1}, {0, NAN}, 0.5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        g.curves.push_front(curve("v", c.x, c.y));
        const std::optional<double> got = cursor_value(g, g.curves.front(), c.at);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (c.want) {
            EXPECT_DOUBLE_EQ(*got, *c.want);
        }
    }
    // A complex AC scale places the samples by its real parts; a graph of values against
    // themselves has no abscissa to look up.
    Graph ac;
    CurveNode mag;
    mag.vector = real_vector("db(v(out))", {0, -3, -20});
    mag.scale = complex_vector("frequency", {{10, 0}, {100, 0}, {1000, 0}});
    ac.curves.push_front(std::move(mag));
    EXPECT_DOUBLE_EQ(*cursor_value(ac, ac.curves.front(), 550), -11.5);
    ac.one_value = 1;
    EXPECT_FALSE(cursor_value(ac, ac.curves.front(), 550).has_value());
}

TEST(CursorValue, LogarithmicBracketsByDecades) {
    const CurveNode c = curve("v", {1, 10, 100}, {0, 1, 2});
    const std::optional<ScaleBracket> b = cursor_bracket(c, std::sqrt(10.0), true);
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->index, 0);
    EXPECT_NEAR(b->t, 0.5, 1e-12);
    EXPECT_FALSE(cursor_bracket(c, 0.0, true).has_value());
}

class CursorTableTest : public ::testing::Test {
  protected:
    TestSession t_;
    Session& s_ = t_.session;
    // Types of the default table: 1 time, 3 voltage.
    Graph graph_ = graph_of(curve("v(out)", {0, 1, 2, 3, 4}, {0, 2, 4, 6, 8}, 1, 3),
                            curve(" v(in) ", {0, 1, 2, 3, 4}, {1, 1, 1, 1, 1}, 1, 3));
};

TEST_F(CursorTableTest, ValuesDifferencesAndSlopeInSI) {
    const CursorTable t = cursor_table(s_, graph_, CursorPair{1.0, 3.5});
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.x_unit, "s");
    EXPECT_EQ(t.rows[0].curve, "v(out)");
    EXPECT_EQ(t.rows[1].curve, "v(in)");
    EXPECT_DOUBLE_EQ(*t.rows[0].at_a, 2.0);
    EXPECT_DOUBLE_EQ(*t.rows[0].at_b, 7.0);
    const CursorText text = cursor_text(t);
    const std::vector<std::string> header = {"A = 1.000 s", "B = 3.500 s", "\u0394X = 2.500 s",
                                             "1/\u0394X = 400.0 mHz"};
    EXPECT_EQ(text.header, header);
    const std::vector<std::vector<std::string>> rows = {
        {"v(out)", "2.000 V", "7.000 V", "5.000 V", "2.000 V/s"},
        {"v(in)", "1.000 V", "1.000 V", "0.000 V", "0.000 V/s"}};
    EXPECT_EQ(text.rows, rows);
}

TEST_F(CursorTableTest, UnplacedAndOutsideCursorsLeaveBlanks) {
    // Only A placed: no differences; B beyond the data: no value at B.
    CursorText only_a = cursor_text(cursor_table(s_, graph_, CursorPair{0.5, std::nullopt}));
    EXPECT_EQ(only_a.header, std::vector<std::string>{"A = 500.0 ms"});
    EXPECT_EQ(only_a.rows[0], (std::vector<std::string>{"v(out)", "1.000 V", "", "", ""}));
    CursorText outside = cursor_text(cursor_table(s_, graph_, CursorPair{2.0, 9.0}));
    EXPECT_EQ(outside.rows[0], (std::vector<std::string>{"v(out)", "4.000 V", "", "", ""}));
    // Both cursors on one abscissa: no 1/ΔX and no slope.
    CursorText same = cursor_text(cursor_table(s_, graph_, CursorPair{2.0, 2.0}));
    EXPECT_EQ(same.header.size(), 3u);
    EXPECT_EQ(same.rows[0][4], "");
}

TEST(CursorLock, NearestCurveAtTheMouseAbscissa) {
    struct Case {
        const char* name;
        ShownGraph shown;
        DataPoint mouse;
        std::string curve;
        int index;
        DataPoint point;
    };
    // A steep diagonal and a flat line: in two dimensions the mouse at (2.5, 4) is nearest the
    // flat line's sample (3, 5) long before it is near a sample of the diagonal; at its abscissa
    // the diagonal (y = 2.5) and the flat line (y = 5) are 1.5 and 1 away.
    Graph g =
        graph_of(curve("diag", {0, 10}, {0, 10}),
                 curve("flat", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, std::vector<double>(11, 5)));
    const Case cases[] = {
        {"the nearer at x", shown(0, 10, 0, 10, GridType::Linear), {2.5, 4}, "flat", 2, {2.5, 5}},
        {"interpolated between samples",
         shown(0, 10, 0, 10, GridType::Linear),
         {2.5, 3},
         "diag",
         0,
         {2.5, 2.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<CurveAtX> got = cursor_lock_at_x(g, c.shown, c.mouse);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->curve, c.curve);
        EXPECT_EQ(got->index, c.index);
        EXPECT_NEAR(got->point.x, c.point.x, 1e-12);
        EXPECT_NEAR(got->point.y, c.point.y, 1e-12);
    }
    // On a log x axis the line runs straight in decades: at x = 1, halfway from 0.1 to 10 in
    // decades, the line from (0.1, 0) to (10, 10) reads 5 (straight in x it would read 0.91).
    Graph decades = graph_of(curve("ramp", {0.1, 10}, {0, 10}));
    const std::optional<CurveAtX> log =
        cursor_lock_at_x(decades, shown(0.1, 10, 0, 10, GridType::XLog), {1, 6});
    ASSERT_TRUE(log.has_value());
    EXPECT_NEAR(log->point.y, 5, 1e-12);
    // Outside every curve, on a chart, and without a viewport: nothing.
    EXPECT_FALSE(cursor_lock_at_x(g, shown(0, 20, 0, 10, GridType::Linear), {15, 5}));
    EXPECT_FALSE(cursor_lock_at_x(g, shown(-1, 1, -1, 1, GridType::Smith), {0.5, 0.5}));
    EXPECT_FALSE(cursor_lock_at_x(g, ShownGraph{0, 10, 0, 10, {}, GridType::Linear}, {5, 5}));
}

TEST(CursorLock, RightAxisCurvesAreMeasuredWhereTheyAreDrawn) {
    // Phase in degrees on the right axis: -90 deg stands where the left axis has 5
    // (right = -18 * left), so the phase curve at -90 is the one under the mouse at left 5.
    Graph g = graph_of(curve("db", {0, 10}, {0, 0}), curve("ph", {0, 10}, {-90, -90}));
    g.curves.front().y_axis = 1;
    g.modern.two_axes = true;
    g.modern.y2_scale = -18;
    g.modern.y2_offset = 0;
    const std::optional<CurveAtX> got =
        cursor_lock_at_x(g, shown(0, 10, 0, 10, GridType::Linear), {5, 4.5});
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->curve, "ph");
    EXPECT_DOUBLE_EQ(got->point.y, -90);
}

TEST(CursorChart, SmithAndPolarReadOuts) {
    TestSession t;
    Graph g;
    g.one_value = 1;
    CurveNode c;
    c.vector = complex_vector("s11", {{0.9, 0}, {0, 0.5}, {-0.5, 0}});
    c.scale = real_vector("frequency", {1e3, 2e3, 3e3}, 2);
    g.curves.push_front(std::move(c));
    const ShownGraph smith = shown(-1, 1, -1, 1, GridType::Smith);
    // Γ = j0.5 is z = (1 + j0.5) / (1 - j0.5) = 0.6 + j0.8.
    std::optional<ChartReadout> r =
        cursor_chart_readout(t.session, g, smith, {0, 0.5}, false, true);
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->r, 0.6, 1e-12);
    EXPECT_NEAR(r->x, 0.8, 1e-12);
    EXPECT_NEAR(r->magnitude, 0.5, 1e-12);
    EXPECT_NEAR(r->angle, 90, 1e-12);
    EXPECT_EQ(cursor_chart_lines(*r, true),
              (std::vector<std::string>{"r + jx = 600.0m + j800.0m", "|\u0393| = 500.0m",
                                        "angle = 90.00 deg"}));
    // Locked, the nearest point of the curve is read with its frequency.
    r = cursor_chart_readout(t.session, g, smith, {0.05, 0.45}, true, true);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->curve, "s11");
    EXPECT_DOUBLE_EQ(r->point.y, 0.5);
    ASSERT_TRUE(r->scale_value.has_value());
    EXPECT_EQ(*r->scale_value, 2e3);
    EXPECT_EQ(cursor_chart_lines(*r, true).back(), "at 2.000 kHz");
    // Polar: magnitude and angle of the point, here in radians.
    r = cursor_chart_readout(t.session, g, shown(-5, 5, -5, 5, GridType::Polar), {-3, -4}, false,
                             false);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->smith);
    EXPECT_DOUBLE_EQ(r->magnitude, 5);
    EXPECT_NEAR(r->angle, std::atan2(-4.0, -3.0), 1e-12);
    EXPECT_FALSE(cursor_chart_readout(t.session, g, shown(0, 1, 0, 1, GridType::Linear), {0, 0},
                                      false, true));
}

}  // namespace
