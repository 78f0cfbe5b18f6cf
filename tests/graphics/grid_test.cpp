/*
 * Checks the layout and drawing of linear and logarithmic graph axes through what reaches a
 * recording surface. A limits call comes first: it rounds the given range, stores the line spacing
 * in g.grid and, on a linear axis without a delta, may shorten the viewport. The matching axis
 * call then draws from that stored state, and the tests compare the recorded lines and texts.
 * gr_fixgrid does the layout of both axes from g.data_window, so it stands in for the two limits
 * calls. Because g carries its state from call to call, tests that check a span put the viewport
 * back before each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "graph_fixture.h"
#include "session.h"

namespace {

// Type codes choose the unit in the caption: 3 prints V, while 0 prints no unit and leaves only
// the exponent, as in "e0".
constexpr int kVoltage = 3;
constexpr int kNoType = 0;

// A graph laid out as on the display: x axis 897 units from 64, y axis 673 units from 48.
class GridTest : public GraphicsTest {
  protected:
    GridTest() {
        DevStart(s());
        g.absolute = {0, 0, 1025, 769};
        g.font_width = 8;
        g.font_height = 12;
        // Height comes before width here, then the x and y offsets. Swapping the first two would
        // move nearly all the expected positions below.
        g.viewport = {673, 897, 64, 48};
        g.grid.grid_type = GridType::Linear;
    }
    // x positions of the vertical lines drawn.
    std::vector<int> vertical_lines() const {
        // A line counts as vertical when both its ends share the same x, so horizontal lines are
        // left out. The order of drawing is kept, and the expected lists rely on it.
        std::vector<int> xs;
        for (const std::string& p : primitives("line")) {
            int x1, y1, x2, y2, slot;
            std::sscanf(p.c_str(), "line %d %d %d %d %d", &x1, &y1, &x2, &y2, &slot);
            if (x1 == x2) xs.push_back(x1);
        }
        return xs;
    }
    Graph g;
};

// One range on the x axis and what it should become. The labels are counted in the caption's unit,
// so 0..1 reads 0 to 10 in steps of 2 under "e-1V". span_after is the width cut down to a whole
// number of equal spaces: 897 / 5 gives 179, and 5 * 179 = 895; with 8 spaces it is 8 * 112 = 896.
struct LinCase {
    double low, high;
    int type;
    double new_low, new_high;
    const char* labels_and_caption;
    int span_after;
};

// clang-format off
const LinCase kLinear[] = {
    {0, 5,      kVoltage, 0, 5,   "0 1 2 3 4 5 V",                 895},
    {0, 0.5,    kVoltage, 0, 0.5, "0.0 0.1 0.2 0.3 0.4 0.5 V",     895},
    {0, 50,     kVoltage, 0, 50,  "0 10 20 30 40 50 V",            895},
    {0, 500,    kVoltage, 0, 500, "0.0 0.1 0.2 0.3 0.4 0.5 KV",    895},
    {0, 7.3,    kVoltage, 0, 8,   "0 1 2 3 4 5 6 7 8 V",           896},
    {0, 1,      kVoltage, 0, 1,   "0 2 4 6 8 10 e-1V",             895},
    {-0.3, 0.7, kNoType,  -1, 1,  "-1 0 1 e0",                     896},
    {0, 2e-6,   kVoltage, 0, 2e-6, "0 1 2 uV",                     896},
    {-2.5, 2.5, 1,        -3, 3,  "-3 -2 -1 0 1 2 3 S",            894},
    // The caption keeps at most 15 characters.
    {0, 1,      5,        0, 1,   "0 2 4 6 8 10 e-1(V or A)^2/H",  895},
};
// clang-format on

TEST_F(GridTest, LinearLimitsLabelsCaptionsAndSpans) {
    for (const LinCase& c : kLinear) {
        SCOPED_TRACE(c.labels_and_caption);
        // A fresh graph for each case: the limits call shortens the viewport and can set the
        // spread flag, and either would leak into the next row's result.
        g = Graph();
        g.absolute = {0, 0, 1025, 769};
        g.font_width = 8;
        g.font_height = 12;
        g.viewport = {673, 897, 64, 48};
        g.grid.grid_type = GridType::Linear;
        AxisLimits l = gr_lin_limits(s(), g, c.low, c.high, 0, c.type, kAxisX);
        // The tolerance scales with the expected range, so 0..2e-6 is held as tightly as 0..500.
        EXPECT_NEAR(l.low, c.new_low, 1e-12 * std::fabs(c.new_high - c.new_low));
        EXPECT_NEAR(l.high, c.new_high, 1e-12 * std::fabs(c.new_high - c.new_low));
        EXPECT_EQ(g.viewport.width, c.span_after);
        surface.clear();
        gr_lin_axis(s(), g, kAxisX);
        EXPECT_EQ(joined(texts()), c.labels_and_caption);
    }
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(GridTest, LinearAxisPlacesLinesLabelsAndCaption) {
    // Both limits calls must come before either axis is drawn. The vertical lines end at 720 = 48
    // + 672, which is the height only after the y limits have shortened it from 673.
    gr_lin_limits(s(), g, 0, 5, 0, kVoltage, kAxisX);
    gr_lin_limits(s(), g, -1, 1, 0, kVoltage, kAxisY);
    surface.clear();
    gr_lin_axis(s(), g, kAxisX);
    gr_lin_axis(s(), g, kAxisY);
    // Colour slot 0 throughout: no colour has been selected on this surface.
    EXPECT_EQ(surface.trace(),
              "line 64 48 64 720 0\n"
              "text 64 30 0 \"0\"\n"
              "line 243 48 243 720 0\n"
              "text 243 30 0 \"1\"\n"
              "line 422 48 422 720 0\n"
              "text 422 30 0 \"2\"\n"
              "line 601 48 601 720 0\n"
              "text 601 30 0 \"3\"\n"
              "line 780 48 780 720 0\n"
              "text 780 30 0 \"4\"\n"
              "line 959 48 959 720 0\n"
              "text 959 30 0 \"5\"\n"
              "text 937 12 0 \"V\"\n"
              "line 64 48 959 48 0\n"
              "text 40 42 0 \"-1\"\n"
              "line 64 384 959 384 0\n"
              "text 48 378 0 \"0\"\n"
              "line 64 720 959 720 0\n"
              "text 48 714 0 \"1\"\n"
              "text 8 576 0 \"V\"\n");
    // Two spaces of 673 / 2 = 336 units make 672, so one unit is given up.
    EXPECT_EQ(g.viewport.height, 672);
}

TEST_F(GridTest, TinyRangeIsSpreadOnlyOnce) {
    // The range is far too narrow to label, so it is widened by about 1e-6 on each side and the
    // spread flag is set in g. The second call depends on that flag, so g must not be reset
    // between the two.
    AxisLimits first = gr_lin_limits(s(), g, 1, 1 + 1e-9, 0, kVoltage, kAxisX);
    EXPECT_EQ(g.grid.xaxis.lin.spread, 1);
    EXPECT_LT(first.low, 1 - 0.9e-6);
    EXPECT_GT(first.high, 1 + 0.9e-6);
    // A second layout of the same (already widened) limits does not widen them again.
    AxisLimits second = gr_lin_limits(s(), g, 1 - 1e-7, 1 + 1e-7, 0, kVoltage, kAxisX);
    EXPECT_GT(second.low, 1 - 1e-6);
    EXPECT_LT(second.high, 1 + 1e-6);
}

TEST_F(GridTest, RangesThatCannotBeLabelledAreWidened) {
    // The third row spans 2e308, more than a double can hold. A finite width is only possible if
    // the limits move inwards, hence kept_inside is false there. At 1e10 neighbouring doubles lie
    // about 1.9e-6 apart, so the second row is only some five steps wide.
    struct Case {
        double low, high;
        bool kept_inside;  // the rounded limits still hold the given ones
    };
    const Case cases[] = {
        {0, 0, true}, {1e10, 1e10 + 1e-5, true}, {-1e308, 1e308, false}, {3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        g.grid.xaxis.lin.spread = 1;  // already spread: nothing else keeps the range open
        g.viewport.width = 897;
        AxisLimits l = gr_lin_limits(s(), g, c.low, c.high, 0, kVoltage, kAxisX);
        EXPECT_LT(l.low, l.high);
        EXPECT_TRUE(std::isfinite(l.high - l.low));
        if (c.kept_inside) {
            EXPECT_LE(l.low, c.low);
            EXPECT_GE(l.high, c.high);
        }
        EXPECT_LE(g.grid.xaxis.lin.low_limit, g.grid.xaxis.lin.high_limit);
        surface.clear();
        gr_lin_axis(s(), g, kAxisX);
        // The count includes the caption. The bound catches a label loop that runs on over a range
        // it cannot step through.
        EXPECT_LE(texts().size(), 21u);
    }
}

TEST_F(GridTest, ExplicitDelta) {
    // An accepted delta leaves the span at 897 and cuts the spacing to whole units: 897 / 5 = 179
    // and 897 / 10 = 89. A refused delta gives one warning and the automatic layout, whose span is
    // shortened to 5 * 179 = 895.
    struct Case {
        double delta;
        const char* reports;
        int spaces, spacing, span;
    };
    // clang-format off
    const Case cases[] = {
        {1,     "",                                            5, 179, 897},
        {0.5,   "",                                            10, 89, 897},
        {-1,    "Warning: xdelta is negative -- ignored\n",    5, 179, 895},
        {1e-5,  "Warning: xdelta is too small -- ignored\n",   5, 179, 895},
        // A delta wider than the axis leaves no interval (ydelta 1e300 hung the plot).
        {6,     "Warning: xdelta is too large -- ignored\n",   5, 179, 895},
        {1e300, "Warning: xdelta is too large -- ignored\n",   5, 179, 895},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        t.sink.clear();
        g.viewport.width = 897;
        gr_lin_limits(s(), g, 0, 5, c.delta, kVoltage, kAxisX);
        EXPECT_EQ(t.sink.reports(), c.reports);
        EXPECT_EQ(g.grid.xaxis.lin.num_spaces, c.spaces);
        EXPECT_EQ(g.grid.xaxis.lin.spacing, c.spacing);
        EXPECT_EQ(g.viewport.width, c.span);
    }
    // The same refusal on the other axis, where the warning has to name ydelta.
    g.viewport.height = 673;
    t.sink.clear();
    gr_lin_limits(s(), g, 0, 5, -2, kVoltage, kAxisY);
    EXPECT_EQ(t.sink.reports(), "Warning: ydelta is negative -- ignored\n");
}

// With a delta the lines were spaced by it but labelled in steps of distance / spaces, and the
// walk ran on past the viewport: on 0..10 "xdelta 4" read 0, 5, 10 at the lines 0, 4, 8.
TEST_F(GridTest, DeltaLinesStandAtItsMultiplesAndShowTheirValues) {
    // Each position comes from the line's value and is then cut to a whole unit, so rounding does
    // not add up. On 0..10 with delta 4 the lines lie at 64 + 358.8 and 64 + 717.6, giving 422 and
    // 781. In the y case the axis runs from -200 to 0, so the first multiple, -180, stands at 48 +
    // 67.3, giving 115, and the lower edge has no line.
    struct Case {
        int axis;
        double low, high, delta;
        int type;
        const char* labels_and_caption;
        std::vector<int> lines;  // positions along the axis
    };
    // clang-format off
    const Case cases[] = {
        {kAxisX, 0, 10, 4,    kVoltage, "0 40 80 e-1V",                    {64, 422, 781}},
        {kAxisX, 0, 10, 1.5,  kVoltage, "0 15 30 45 60 75 90 e-1V",
         {64, 198, 333, 467, 602, 736, 871}},
        {kAxisX, 0, 5, 1,     kVoltage, "0 1 2 3 4 5 V",           {64, 243, 422, 602, 781, 961}},
        // "plot p yl -180 0 ydel 45" (limits as the plot command tightens them) read -77 where
        // the data said -90.
        {kAxisY, -179.82, -0.18, 45, kNoType, "-1.8 -1.35 -0.9 -0.45 0 e2",
         {115, 266, 418, 569, 721}},
        {kAxisX, 0, 1, 0.3,   kVoltage, "0 3 6 9 e-1V",                    {64, 333, 602, 871}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels_and_caption);
        // The whole viewport is put back because the cases use both axes.
        g.viewport = {673, 897, 64, 48};
        t.sink.clear();
        gr_lin_limits(s(), g, c.low, c.high, c.delta, c.type, c.axis);
        EXPECT_EQ(t.sink.reports(), "");
        surface.clear();
        gr_lin_axis(s(), g, c.axis);
        EXPECT_EQ(joined(texts()), c.labels_and_caption);
        std::vector<int> at;
        for (const std::string& p : primitives("line")) {
            int x1, y1, x2, y2, slot;
            std::sscanf(p.c_str(), "line %d %d %d %d %d", &x1, &y1, &x2, &y2, &slot);
            // Lines of the x axis are vertical and differ in x; those of the y axis are horizontal
            // and differ in y.
            at.push_back(c.axis == kAxisX ? x1 : y1);
        }
        EXPECT_EQ(at, c.lines);
        // No line beyond the viewport.
        for (int a : at) EXPECT_LE(a, c.axis == kAxisX ? 64 + 897 : 48 + 673);
    }
}

// Subnormal and overflowing ranges made gr_lin_limits convert out-of-range quotients to
// integers (and the plot command loop for ever): they are widened to a drawable range.
TEST_F(GridTest, SubnormalAndHugeRangesGetADrawableAxis) {
    // The first pair are neighbouring doubles with nothing between them, and the width of
    // -1.7e308..1.7e308 overflows to infinity.
    struct Case {
        double low, high;
    };
    const Case cases[] = {
        {5e-324, 1e-323}, {6e-323, 7e-323}, {-1e-310, 1e-310}, {-1.7e308, 1.7e308}, {0, 4.9e-324}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        g.viewport.width = 897;
        // Each case starts as not yet spread, since a flag left by the one before would change how
        // the range is widened.
        g.grid.xaxis.lin.spread = 0;
        AxisLimits l = gr_lin_limits(s(), g, c.low, c.high, 0, kVoltage, kAxisX);
        EXPECT_LT(l.low, l.high);
        EXPECT_TRUE(std::isfinite(l.high - l.low));
        EXPECT_GE(l.high - l.low, 1e-300);
        surface.clear();
        gr_lin_axis(s(), g, kAxisX);
        // At least two labels beside the caption; a single one would give no scale.
        EXPECT_GE(texts().size(), 3u);
        EXPECT_LE(texts().size(), 21u);
    }
}

// The labels hold no caption, as the logarithmic axis draws none. The lines include the unlabelled
// ones inside a decade.
struct LogCase {
    double low, high;
    double new_low, new_high;
    const char* labels;
    std::vector<int> lines;
    int decades_per_label;
};

TEST_F(GridTest, LogarithmicLimitsLabelsAndSubLines) {
    // Lines inside a decade get fewer as it narrows. Three decades have 299 units each and only
    // the line at 5: 64 + 299 * 0.699 gives 272. Two decades of 448 units have lines at 3 and 5.
    // Sixteen decades get 56 units each, too few for a label apiece, so labels and lines come
    // every third decade, 168 units apart.
    const LogCase cases[] = {
        {1, 1000, 1, 1000, "e0 e1 e2 e3", {64, 272, 363, 571, 662, 870, 961}, 1},
        // One decade: its lines at 2 and 5 are labelled too.
        {1, 10, 1, 10, "e0 2e0 5e0 e1", {64, 334, 491, 604, 690, 822, 874, 919, 961}, 1},
        {20, 90, 10, 100, "e1 2e1 5e1 e2", {64, 334, 491, 604, 690, 822, 874, 919, 961}, 1},
        {2, 50, 1, 100, "e0 e1 e2", {64, 277, 377, 468, 512, 725, 825, 916, 960}, 1},
        {1e-8, 1e8, 1e-8, 1e8, "e-8 e-5 e-2 e1 e4 e7", {64, 232, 400, 568, 736, 904}, 3},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.labels);
        g.grid.grid_type = GridType::XLog;
        g.viewport.width = 897;
        AxisLimits l = gr_log_limits(s(), g, c.low, c.high, kVoltage, kAxisX);
        EXPECT_DOUBLE_EQ(l.low, c.new_low);
        EXPECT_DOUBLE_EQ(l.high, c.new_high);
        // Unlike the linear axis, the width is not shortened: two decades of 448 units end at 960,
        // one unit short of the viewport's edge at 961.
        EXPECT_EQ(g.viewport.width, 897);
        EXPECT_EQ(g.grid.xaxis.log.decades_per_label, c.decades_per_label);
        surface.clear();
        gr_log_axis(s(), g, kAxisX);
        EXPECT_EQ(joined(texts()), c.labels);
        EXPECT_EQ(vertical_lines(), c.lines);
    }
}

TEST_F(GridTest, LogAxisWithoutPositiveLowLimit) {
    // Without a positive low limit the results match a low limit of a tenth of the high one,
    // rounded down to a decade: 1000 gives 100, and 50 gives 5 and so 1. With both at 0 the axis
    // falls back to 1..10, and equal positive limits open one decade upwards.
    struct Case {
        double low, high, new_low, new_high;
    };
    const Case cases[] = {{0, 1000, 100, 1000}, {-5, 50, 1, 100}, {0, 0, 1, 10}, {10, 10, 10, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        AxisLimits l = gr_log_limits(s(), g, c.low, c.high, kVoltage, kAxisY);
        EXPECT_DOUBLE_EQ(l.low, c.new_low);
        EXPECT_DOUBLE_EQ(l.high, c.new_high);
        EXPECT_GT(g.grid.yaxis.log.decade_spacing, 0);
    }
}

// A frequency scale ending at 1.000000000000003e+05 got an axis to 1e6, a sixth of it empty.
TEST_F(GridTest, LogLimitsNextToADecadeKeepIt) {
    // Rounding noise must not open a decade on either side: 9.999999999999998 counts as 10, where
    // plain rounding down would start the axis at 1.
    struct Case {
        double low, high, new_low, new_high;
    };
    const Case cases[] = {
        {10, 1.000000000000003e5, 10, 1e5},
        {9.999999999999998, 1000, 10, 1000},
        {10, 1.00001e5, 10, 1e6},  // a real step past the decade still opens the next one
        // Beyond the normal numbers the axis stops at 1e-307 and 1e308.
        {5e-324, 1e-320, 1e-307, 1e-306},
        {1, 1.7e308, 1, 1e308},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        g.grid.grid_type = GridType::XLog;
        g.viewport.width = 897;
        AxisLimits l = gr_log_limits(s(), g, c.low, c.high, kVoltage, kAxisX);
        EXPECT_DOUBLE_EQ(l.low, c.new_low);
        EXPECT_DOUBLE_EQ(l.high, c.new_high);
        // The longest axis here has 308 decades on 897 units, under 3 units each, so the spacing
        // comes close to zero but must not reach it.
        EXPECT_GT(g.grid.xaxis.log.decade_spacing, 0);
    }
}

TEST_F(GridTest, FixgridRefusesBadLimits) {
    // The window is given as xmin, ymin, xmax, ymax, but the report prints both x limits first, so
    // {2, 0, 1, 1} reads 2, 1, 0, 1. The NaN row matters because any ordered comparison with NaN
    // is false, so a test for low above high alone would let it pass.
    struct Case {
        DataWindow dw;
        const char* report;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {{2, 0, 1, 1}, "gr_fixgrid: Internal Error - bad limits: 2, 1, 0, 1\r\n"},
        {{0, 3, 1, 2}, "gr_fixgrid: Internal Error - bad limits: 0, 1, 3, 2\r\n"},
        {{0, nan, 1, 1}, "gr_fixgrid: Internal Error - bad limits: 0, 1, nan, 1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        t.sink.clear();
        g.data_window = c.dw;
        gr_fixgrid(s(), g, 0, 0, kVoltage, kVoltage);
        EXPECT_EQ(t.sink.reports(), c.report);
        // A refusal leaves the grid marked invalid and the caller's window as it was.
        EXPECT_FALSE(g.grid.valid);
        EXPECT_EQ(g.data_window.xmin, c.dw.xmin);
    }
}

TEST_F(GridTest, NogridKeepsAxesLabelsAndCaptionsButNoGridLines) {
    g.grid.grid_type = GridType::None;
    g.data_window = {0, -1, 5, 1, 0, 0};
    gr_fixgrid(s(), g, 0, 0, kVoltage, kVoltage);
    EXPECT_EQ(g.grid.grid_type, GridType::None);
    EXPECT_TRUE(g.grid.valid);
    EXPECT_DOUBLE_EQ(g.data_window.xmax, 5);
    surface.clear();
    gr_lin_axis(s(), g, kAxisX);
    gr_lin_axis(s(), g, kAxisY);
    EXPECT_EQ(joined(texts()), "0 1 2 3 4 5 V -1 0 1 V");
    // Just the two axis lines remain, with nothing at the inner labels. They end at 959 = 64 + 895
    // and 720 = 48 + 672, so the spans are shortened as they are with a grid.
    EXPECT_EQ(joined(primitives("line")), "line 64 48 959 48 14 line 64 48 64 720 14");
}

}  // namespace
