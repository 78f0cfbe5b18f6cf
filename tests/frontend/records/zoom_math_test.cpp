/*
 * Checks the arithmetic that turns mouse pixels into logical units, data values and zoom limits,
 * and the text of the coordinate readout built from them. Most tests walk a table of cases under
 * SCOPED_TRACE, so a failure names its row. A pixel first becomes a logical point, then a data
 * value by its place in the viewport, linearly or by decades as the grid type asks. Zoom results
 * land in a GraphWindow, so the tests also look at what a refused request leaves there. The
 * readout tests carry a ReadoutState from press to press, which makes the order of their steps
 * matter.
 */
#include "frontend/records/zoom_math.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/capture_sink.h"

namespace {

// A client area of 1049 x 787 pixels maps one pixel to one logical unit: logical x is the
// pixel x less 26, logical y is 768 less the pixel y.
constexpr ClientSize kOneToOne{1049, 787};

// A graph whose viewport spans logical x 100..900 and y 80..680.
ShownGraph graph(double xmin, double xmax, double ymin, double ymax, GridType grid) {
    // The viewport is 800 by 600 logical units, so limits of 0..8 and -3..3 give 100 units to one
    // data unit on both axes, which keeps the expected values easy to work out by hand.
    return {xmin, xmax, ymin, ymax, ViewportBounds{100, 80, 900, 680}, grid};
}

TEST(ZoomMapping, PixelsToLogicalUnits) {
    struct Case {
        PixelPoint pixel;
        ClientSize size;
        int logical_height;
        LogicalPoint logical;
    };
    // Row two: 226 - 26 = 200 and 768 - 388 = 380. In the doubled window the distance from the
    // origin is halved: (252 - 52) / 2 = 100 and (1535 - 1435) / 2 = 50.
    const Case cases[] = {
        {{26, 768}, kOneToOne, 768, {0, 0}},
        {{226, 388}, kOneToOne, 768, {200, 380}},
        {{1049, 0}, kOneToOne, 768, {1023, 768}},
        // Twice the size: origin (52, 1535), two pixels a unit.
        {{252, 1435}, {2098, 1574}, 768, {100, 50}},
        // With the toolbar the logical space is 1049 x 889: origin at pixel y 867.
        {{26, 867}, {1049, 889}, 868, {0, 0}},
        {{126, 67}, {1049, 889}, 868, {100, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel.x) + "," + std::to_string(c.pixel.y));
        LogicalPoint p = zoom_logical_point(c.pixel, c.size, c.logical_height);
        EXPECT_EQ(p.x, c.logical.x);
        EXPECT_EQ(p.y, c.logical.y);
    }
}

TEST(ZoomBand, LimitsByGridType) {
    // The band from pixel (226, 388) to (626, 88) covers logical (200, 380)..(600, 680): an
    // eighth to five eighths of the viewport's width, half to all of its height.
    struct Case {
        const char* name;
        ShownGraph g;
        double xlow, xhigh, ylow, yhigh;
    };
    // Linear axes interpolate the limits: 0 + 8/8 = 1 and 0 + 8 * 5/8 = 5. Log axes interpolate
    // the exponent: 1..1e8 gives 10^1 and 10^5, and half of 1e-3..1e3 gives 10^0 = 1. Polar and
    // Smith grids count as linear, so -2..2 gives -2 + 4/8 = -1.5.
    const Case cases[] = {
        {"linear", graph(0, 8, -3, 3, GridType::Linear), 1, 5, 0, 3},
        {"xlog: eight decades", graph(1, 1e8, -3, 3, GridType::XLog), 10, 1e5, 0, 3},
        {"ylog: six decades", graph(0, 8, 1e-3, 1e3, GridType::YLog), 1, 5, 1, 1e3},
        {"loglog", graph(1, 1e8, 1e-3, 1e3, GridType::LogLog), 10, 1e5, 1, 1e3},
        {"polar: linear on the shown limits", graph(-2, 2, -2, 2, GridType::Polar), -1.5, 0.5, 0,
         2},
        {"smith", graph(-1, 1, -1, 1, GridType::Smith), -0.75, 0.25, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Either corner may be the anchor.
        for (bool reversed : {false, true}) {
            GraphWindow w;
            PixelPoint a{226, 388}, b{626, 88};
            // With the corners swapped the drag starts at the upper right, and the low limits must
            // still come out below the high ones.
            if (reversed) std::swap(a, b);
            ASSERT_TRUE(zoom_to_band(w, c.g, a, b, kOneToOne, 768));
            EXPECT_TRUE(w.zoomed);
            // The absolute 1e-12 is needed where the expected limit is 0, since the relative part
            // of the tolerance vanishes there.
            EXPECT_NEAR(w.zoom_xlow, c.xlow, 1e-9 * std::fabs(c.xlow) + 1e-12);
            EXPECT_NEAR(w.zoom_xhigh, c.xhigh, 1e-9 * std::fabs(c.xhigh) + 1e-12);
            EXPECT_NEAR(w.zoom_ylow, c.ylow, 1e-9 * std::fabs(c.ylow) + 1e-12);
            EXPECT_NEAR(w.zoom_yhigh, c.yhigh, 1e-9 * std::fabs(c.yhigh) + 1e-12);
        }
    }
}

TEST(ZoomBand, FlatBandsAndMissingViewportChangeNothing) {
    ShownGraph g = graph(0, 8, -3, 3, GridType::Linear);
    GraphWindow w;
    // A marker value: finding 7 again afterwards shows that a refused band wrote no limit.
    w.zoom_xlow = 7;
    EXPECT_FALSE(zoom_to_band(w, g, {226, 388}, {226, 88}, kOneToOne, 768));   // same x
    EXPECT_FALSE(zoom_to_band(w, g, {226, 388}, {626, 388}, kOneToOne, 768));  // same y
    // The same corners make a good band in the test above, so the refusal here comes from the
    // empty viewport alone.
    g.viewport = {};
    EXPECT_FALSE(zoom_to_band(w, g, {226, 388}, {626, 88}, kOneToOne, 768));
    EXPECT_FALSE(w.zoomed);
    EXPECT_EQ(w.zoom_xlow, 7);
    // The flag was false until now, which could only show that a refusal does not set it. Starting
    // from true shows that it does not clear it either.
    w.zoomed = true;
    EXPECT_FALSE(
        zoom_to_band(w, graph(0, 8, -3, 3, GridType::Linear), {1, 1}, {1, 5}, kOneToOne, 768));
    EXPECT_TRUE(w.zoomed) << "a flat band leaves the zoomed flag as it was";
}

TEST(ZoomAxisLimits, ValidationAndReading) {
    TestSession t;
    struct Case {
        const char* name;
        GridType grid;
        std::array<std::string, 4> fields;
        AxisLimitsOutcome outcome;
        double xlow, xhigh, ylow, yhigh;  // the zoom limits afterwards (start: 9 each)
    };
    using O = AxisLimitsOutcome;
    const GridType lin = GridType::Linear, xlog = GridType::XLog, ylog = GridType::YLog,
                   loglog = GridType::LogLog, polar = GridType::Polar;
    // The fields are x low, x high, y low, y high, and each limit is stored as it is read. A
    // refused field therefore leaves itself and the later ones at 9, while an Invalid outcome,
    // judged after the reading, leaves all four new values in place. With "1", "abc" only x low
    // changes, to 1.
    const Case cases[] = {
        {"increasing", lin, {"1", "5", "-3", "3e0"}, O::Accepted, 1, 5, -3, 3},
        {"x decreasing", lin, {"5", "1", "0", "3"}, O::Invalid, 5, 1, 0, 3},
        {"y equal", lin, {"1", "5", "3", "3"}, O::Invalid, 1, 5, 3, 3},
        {"empty field stops the reading", lin, {"1", "5", "", "3"}, O::Refused, 1, 5, 9, 9},
        {"first field empty", lin, {"", "5", "1", "3"}, O::Refused, 9, 9, 9, 9},
        {"not a number is refused", lin, {"1", "abc", "2", "4"}, O::Refused, 1, 9, 9, 9},
        {"suffixes and units",
         lin,
         {"100u", "1k", " -2V", "10meg"},
         O::Accepted,
         100e-6,
         1e3,
         -2,
         10e6},
        {"xlog refuses 0", xlog, {"0", "10", "-1", "1"}, O::Invalid, 0, 10, -1, 1},
        {"xlog takes a negative y", xlog, {"1e-3", "10", "-1", "1"}, O::Accepted, 1e-3, 10, -1, 1},
        {"ylog refuses a negative y", ylog, {"-1", "1", "-2", "1"}, O::Invalid, -1, 1, -2, 1},
        {"loglog refuses either", loglog, {"1", "10", "0", "1"}, O::Invalid, 1, 10, 0, 1},
        {"loglog above 0", loglog, {"1", "10", "1e-3", "1"}, O::Accepted, 1, 10, 1e-3, 1},
        {"polar is linear", polar, {"-1", "1", "-1", "1"}, O::Accepted, -1, 1, -1, 1},
        {"no infinity", lin, {"-inf", "inf", "0", "1"}, O::Refused, 9, 9, 9, 9},
        {"no overflow", lin, {"-1e999", "1", "0", "1"}, O::Refused, 9, 9, 9, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphWindow w;
        w.zoom_xlow = w.zoom_xhigh = w.zoom_ylow = w.zoom_yhigh = 9;
        // Starting zoomed shows that a refused or invalid entry clears the flag, unlike a flat
        // band, which leaves it alone.
        w.zoomed = true;
        const AxisLimitsResult r = zoom_axis_limits(t.session, w, c.grid, c.fields);
        EXPECT_EQ(r.outcome, c.outcome);
        // Only Refused carries a message; an Invalid outcome comes back with empty refusal text.
        EXPECT_EQ(r.refusal.empty(), c.outcome != O::Refused);
        EXPECT_EQ(w.zoomed, c.outcome == O::Accepted);
        EXPECT_DOUBLE_EQ(w.zoom_xlow, c.xlow);
        EXPECT_DOUBLE_EQ(w.zoom_xhigh, c.xhigh);
        EXPECT_DOUBLE_EQ(w.zoom_ylow, c.ylow);
        EXPECT_DOUBLE_EQ(w.zoom_yhigh, c.yhigh);
    }
}

TEST(ZoomReadout, DataPointsOnEachAxisKind) {
    struct Case {
        const char* name;
        ShownGraph g;
        LogicalPoint p;
        double x, y;
    };
    // In the ylog row, y 230 is (230 - 80) / 600 = a quarter of the way up six decades: 10^(-3 +
    // 1.5) = 10^-1.5, written as 1e-2 times the root of 10. Points outside the viewport are
    // extrapolated, not clamped: logical (0, 0) lies 100 left of and 80 below the corner, giving
    // -1 and -3.8.
    const Case cases[] = {
        {"linear", graph(0, 8, -3, 3, GridType::Linear), {200, 380}, 1, 0},
        {"xlog", graph(1, 1e8, -3, 3, GridType::XLog), {200, 380}, 10, 0},
        {"ylog", graph(0, 8, 1e-3, 1e3, GridType::YLog), {900, 230}, 8, 1e-2 * std::sqrt(10.0)},
        {"loglog at the corner", graph(1, 1e8, 1e-3, 1e3, GridType::LogLog), {100, 80}, 1, 1e-3},
        {"outside the viewport", graph(0, 8, -3, 3, GridType::Linear), {0, 0}, -1, -3.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<DataPoint> d = zoom_data_point(c.g, c.p);
        ASSERT_TRUE(d.has_value());
        EXPECT_NEAR(d->x, c.x, 1e-9 * std::fabs(c.x) + 1e-12);
        EXPECT_NEAR(d->y, c.y, 1e-9 * std::fabs(c.y) + 1e-12);
    }
    ShownGraph none = graph(0, 8, -3, 3, GridType::Linear);
    // Zeroing one edge is enough: the top now lies under the bottom edge at 80, and no data point
    // is returned.
    none.viewport.top = 0;
    EXPECT_FALSE(zoom_data_point(none, {200, 380}).has_value());
}

TEST(ZoomReadout, DifferencesAndTheFirstClick) {
    struct Step {
        DataPoint p;
        ReadoutFields shown;
    };
    // The fields after x and y are dx, dy, slope dy/dx and frequency 1/|dx|. From (1, 2) to (3, 6)
    // that is 2, 4, 2 and 0.5. An unchanged x would divide by zero, so even dy stays blank, yet
    // that press still becomes the reference: the next dy is 8 - 7 = 1. A negative dx keeps its
    // sign in the slope but not in the frequency.
    const Step steps[] = {
        // The first click after a dialog shows the point only.
        {{1, 2}, {"1.000000e+00", "2.000000e+00", "", "", "", ""}},
        {{3, 6},
         {"3.000000e+00", "6.000000e+00", "2.000000e+00", "4.000000e+00", "2.000000e+00",
          "5.000000e-01"}},
        // The same x again: no differences.
        {{3, 7}, {"3.000000e+00", "7.000000e+00", "", "", "", ""}},
        {{1, 8},
         {"1.000000e+00", "8.000000e+00", "-2.000000e+00", "1.000000e+00", "-5.000000e-01",
          "5.000000e-01"}},
        {{-1234.5, 1e-300},
         {"-1.234500e+03", "1.000000e-300", "-1.235500e+03", "-8.000000e+00", "6.475111e-03",
          "8.093889e-04"}},
    };
    ReadoutState state;
    state.first_click = true;
    int n = 0;
    // One state runs through all the steps, so reordering or removing a step changes the
    // differences expected after it.
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        ReadoutFields f = readout_press(state, s.p);
        EXPECT_EQ(f.x, s.shown.x);
        EXPECT_EQ(f.y, s.shown.y);
        EXPECT_EQ(f.dx, s.shown.dx);
        EXPECT_EQ(f.dy, s.shown.dy);
        EXPECT_EQ(f.slope, s.shown.slope);
        EXPECT_EQ(f.freq, s.shown.freq);
        EXPECT_FALSE(state.first_click);
        EXPECT_EQ(state.last_x, s.p.x);
    }
    // Without a dialog first, the first press differs from the point (0, 0).
    ReadoutState fresh;
    EXPECT_EQ(readout_press(fresh, {2, 1}).dx, "2.000000e+00");
    // A move shows the point and keeps the last press.
    ReadoutFields moved = readout_move({5, 5});
    EXPECT_EQ(moved.x, "5.000000e+00");
    EXPECT_EQ(moved.dx, "");
    // readout_move takes no state, so the differences of the next press are still measured from
    // (2, 1).
    EXPECT_EQ(fresh.last_x, 2);
}

TEST(ZoomReadout, ModernStyleWritesSiWithUnits) {
    const ReadoutUnits units{true, "Hz", "dB"};
    ReadoutFields moved = readout_move({11100, -13.7312}, units);
    EXPECT_EQ(moved.x, "11.10 kHz");
    EXPECT_EQ(moved.y, "-13.73 dB");
    ReadoutState state{0, 0, true};
    // This press only sets the reference point, because the state starts with first_click true;
    // its fields are not looked at.
    readout_press(state, {1e-3, 0.5}, {true, "s", "V"});
    // dx is 0.5 ms and dy 0.5 V, so the slope is 0.5 / 0.5e-3 = 1000 V/s and the frequency 1 /
    // 0.5e-3 = 2000 Hz. Values carry four significant digits, trailing zeros included.
    ReadoutFields f = readout_press(state, {1.5e-3, 1.0}, {true, "s", "V"});
    EXPECT_EQ(f.dx, "500.0 µs");
    EXPECT_EQ(f.dy, "500.0 mV");
    EXPECT_EQ(f.slope, "1.000 kV/s");
    EXPECT_EQ(f.freq, "2.000 kHz");
    // Without units the numbers keep their SI form; the classic style keeps "%.6e".
    EXPECT_EQ(readout_move({2500, 0.25}, {true, "", ""}).x, "2.500k");
    EXPECT_EQ(readout_move({2500, 0.25}).x, "2.500000e+03");
}

TEST(ZoomReadout, ReadsRealsLikeTheDialogs) {
    struct Case {
        const char* text;
        double value;
    };
    // The longest leading number counts and the rest is ignored: "1e" has no exponent digits and
    // reads as 1. Text without a number yields 0, where the axis limit fields would be refused.
    const Case cases[] = {{"2.5e3x", 2500}, {"  +4", 4}, {"-1.5", -1.5}, {"k", 0},
                          {"", 0},          {"1e", 1},   {".5", 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(zoom_read_real(c.text), c.value);
    }
}

// Data to pixels is the inverse of pixels to data: every grid kind's round trip lands on the
// pixel it started from, and a log axis cannot place a point at or below 0.
TEST(ZoomPixelPoint, InverseOfTheReadOut) {
    const ViewportBounds vp{80, 48, 1000, 700};
    const ClientSize size{1049, 787};
    for (GridType grid : {GridType::Linear, GridType::XLog, GridType::YLog, GridType::LogLog}) {
        SCOPED_TRACE(static_cast<int>(grid));
        // Both ranges lie above 0, so the same limits serve the log grids too.
        ShownGraph g{10, 1e5, 0.5, 50, vp, grid};
        // The first and last pixels are the viewport's corners: (106 - 26, 768 - 720) = (80, 48)
        // and (1026 - 26, 768 - 68) = (1000, 700). The middle one lies inside.
        for (PixelPoint px : {PixelPoint{106, 720}, PixelPoint{500, 300}, PixelPoint{1026, 68}}) {
            std::optional<DataPoint> d = zoom_data_point(g, zoom_logical_point(px, size, 768));
            ASSERT_TRUE(d);
            std::optional<PixelPointF> back = zoom_pixel_point(g, *d, size, 768);
            ASSERT_TRUE(back);
            EXPECT_NEAR(back->x, px.x, 1e-9);
            EXPECT_NEAR(back->y, px.y, 1e-9);
        }
    }
    ShownGraph log{10, 1e5, 0.5, 50, vp, GridType::LogLog};
    // Each call spoils one coordinate only, x at 0 and then y below 0, so both axes are shown to
    // be checked.
    EXPECT_FALSE(zoom_pixel_point(log, {0, 1}, size, 768));
    EXPECT_FALSE(zoom_pixel_point(log, {100, -1}, size, 768));
    ShownGraph none{0, 1, 0, 1, ViewportBounds{}, GridType::Linear};
    EXPECT_FALSE(zoom_pixel_point(none, {0.5, 0.5}, size, 768));
}

}  // namespace
