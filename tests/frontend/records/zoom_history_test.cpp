// Wheel zoom, arrow-key panning and the per-window zoom history, with values worked out by hand.
#include "frontend/records/zoom_history.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Viewport logical (100, 100)-(1100, 600): x fraction = (x - 100) / 1000, y = (y - 100) / 500.
ShownGraph graph(GridType grid, double xmin, double xmax, double ymin, double ymax) {
    ShownGraph g;
    g.xmin = xmin;
    g.xmax = xmax;
    g.ymin = ymin;
    g.ymax = ymax;
    g.viewport = {100, 100, 1100, 600};
    g.grid_type = grid;
    return g;
}

void expect_near_rel(double got, double want) {
    EXPECT_NEAR(got, want, 1e-12 * std::max(1.0, std::fabs(want)));
}

}  // namespace

TEST(WheelZoom, AboutTheValueUnderTheMouse) {
    struct Case {
        const char* name;
        GridType grid;
        double xmin, xmax, ymin, ymax;
        LogicalPoint at;
        double notches;
        bool x, y;
        double xlow, xhigh, ylow, yhigh;
    };
    const double p = std::pow(10.0, 1.4), q = std::pow(10.0, 5.4);
    const Case cases[] = {
        // x 0..10 with the mouse at a quarter (2.5): one notch keeps 0.8 of each side.
        {"linear x",
         GridType::Linear,
         0,
         10,
         -1,
         1,
         {350, 300},
         1,
         true,
         false,
         2.5 - 2.5 * 0.8,
         2.5 + 7.5 * 0.8,
         -1,
         1},
        // One notch towards the user gives the span back (1 / 0.8).
        {"linear x out",
         GridType::Linear,
         0.5,
         8.5,
         -1,
         1,
         {350, 300},
         -1,
         true,
         false,
         2.5 - 2.0 / 0.8,
         2.5 + 6.0 / 0.8,
         -1,
         1},
        // y -1..1 with the mouse at 0.8 of it (0.6): two notches keep 0.64.
        {"linear y",
         GridType::Linear,
         0,
         10,
         -1,
         1,
         {600, 500},
         2,
         false,
         true,
         0,
         10,
         0.6 - 1.6 * 0.64,
         0.6 + 0.4 * 0.64},
        // Both at the middle: 0.8 of each span about (5, 0).
        {"both", GridType::Linear, 0, 10, -1, 1, {600, 350}, 1, true, true, 1, 9, -0.8, 0.8},
        // 10 Hz..1 MHz, mouse at 0.4 of five decades (1 kHz): 2 and 3 decades become 1.6, 2.4.
        {"xlog", GridType::XLog, 10, 1e6, -40, 0, {500, 300}, 1, true, false, p, q, -40, 0},
        // The mouse left of the viewport counts as its edge: the low limit stays.
        {"outside", GridType::Linear, 0, 10, -1, 1, {20, 300}, 1, true, false, 0, 8, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphWindow w;
        ASSERT_TRUE(zoom_wheel(w, graph(c.grid, c.xmin, c.xmax, c.ymin, c.ymax), c.at, c.notches,
                               c.x, c.y));
        EXPECT_TRUE(w.zoomed);
        expect_near_rel(w.zoom_xlow, c.xlow);
        expect_near_rel(w.zoom_xhigh, c.xhigh);
        expect_near_rel(w.zoom_ylow, c.ylow);
        expect_near_rel(w.zoom_yhigh, c.yhigh);
    }
}

TEST(WheelZoom, GoesOnFromTheZoomLimitsInForce) {
    // Zoomed to 1..9, shown rounded out to 0..10: the mouse at a quarter of the picture is
    // over 2.5, and 1..9 shrinks about it; y keeps its zoom limits.
    GraphWindow w;
    w.zoomed = true;
    w.zoom_xlow = 1;
    w.zoom_xhigh = 9;
    w.zoom_ylow = -0.5;
    w.zoom_yhigh = 0.5;
    ASSERT_TRUE(zoom_wheel(w, graph(GridType::Linear, 0, 10, -1, 1), {350, 300}, 1, true, false));
    expect_near_rel(w.zoom_xlow, 2.5 - 1.5 * 0.8);
    expect_near_rel(w.zoom_xhigh, 2.5 + 6.5 * 0.8);
    expect_near_rel(w.zoom_ylow, -0.5);
    expect_near_rel(w.zoom_yhigh, 0.5);
    // The arrow keys move the zoom limits by a tenth of their span.
    ASSERT_TRUE(zoom_pan(w, graph(GridType::Linear, 0, 10, -1, 1), kPanShare, false));
    expect_near_rel(w.zoom_xlow, 1.3 + 0.64);
    expect_near_rel(w.zoom_xhigh, 7.7 + 0.64);
}

TEST(WheelZoom, RefusesWhatItCannotShow) {
    GraphWindow w;
    // No viewport laid out yet.
    ShownGraph none = graph(GridType::Linear, 0, 10, -1, 1);
    none.viewport = {};
    EXPECT_FALSE(zoom_wheel(w, none, {500, 300}, 1, true, false));
    // A log axis without a positive span.
    EXPECT_FALSE(zoom_wheel(w, graph(GridType::XLog, 0, 10, -1, 1), {500, 300}, 1, true, false));
    EXPECT_FALSE(zoom_pan(w, graph(GridType::LogLog, 1, 10, -1, 1), 0.1, true));
    EXPECT_FALSE(w.zoomed);
}

TEST(WheelZoom, StopsAtAThousandTimesTheDataAndAtAMinimum) {
    // The data spans 2..6 (the graph shows it rounded out to 0..10): out stops at a span of
    // 4000 about the mouse's value, in at 4e-9; a notch past a bound changes nothing.
    struct Case {
        const char* name;
        GridType grid;
        double notches;
        double span;  // x span reached (decades on a log axis)
    };
    const Case cases[] = {
        {"linear out", GridType::Linear, -200, 4000},
        {"linear in", GridType::Linear, 500, 4e-9},
        {"log out: three decades past the data's one", GridType::XLog, -200, 1 + 3},
        {"log in", GridType::XLog, 500, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool log = c.grid == GridType::XLog;
        GraphWindow w;
        w.data_xlow = log ? 10 : 2;
        w.data_xhigh = log ? 100 : 6;
        w.data_ylow = -1;
        w.data_yhigh = 1;
        const ShownGraph shown = log ? graph(c.grid, 1, 1000, -1, 1) : graph(c.grid, 0, 10, -1, 1);
        ASSERT_TRUE(zoom_wheel(w, shown, {600, 300}, c.notches, true, false));
        const double span =
            log ? std::log10(w.zoom_xhigh) - std::log10(w.zoom_xlow) : w.zoom_xhigh - w.zoom_xlow;
        EXPECT_NEAR(span, c.span, 1e-6 * c.span);
        // The value under the mouse stays where it was (the middle of the picture).
        const double mid =
            log ? std::sqrt(w.zoom_xlow * w.zoom_xhigh) : (w.zoom_xlow + w.zoom_xhigh) / 2;
        EXPECT_NEAR(mid, log ? std::sqrt(1000.0) : 5.0, 1e-6 * mid);
        const GraphWindow before = w;
        EXPECT_FALSE(zoom_wheel(w, shown, {600, 300}, c.notches > 0 ? 1 : -1, true, false));
        EXPECT_EQ(w.zoom_xlow, before.zoom_xlow);
        EXPECT_EQ(w.zoom_xhigh, before.zoom_xhigh);
        // The other way it moves again.
        EXPECT_TRUE(zoom_wheel(w, shown, {600, 300}, c.notches > 0 ? -1 : 1, true, false));
    }
}

TEST(ArrowPan, ATenthOfTheSpan) {
    GraphWindow w;
    ASSERT_TRUE(zoom_pan(w, graph(GridType::Linear, 0, 10, -1, 1), kPanShare, false));
    expect_near_rel(w.zoom_xlow, 1);
    expect_near_rel(w.zoom_xhigh, 11);
    expect_near_rel(w.zoom_ylow, -1);
    expect_near_rel(w.zoom_yhigh, 1);
    // Five decades move by half a decade, to the left here.
    w = GraphWindow();
    ASSERT_TRUE(zoom_pan(w, graph(GridType::XLog, 10, 1e6, 1e-3, 1), -kPanShare, false));
    expect_near_rel(w.zoom_xlow, std::pow(10.0, 0.5));
    expect_near_rel(w.zoom_xhigh, std::pow(10.0, 5.5));
    expect_near_rel(w.zoom_ylow, 1e-3);
    EXPECT_TRUE(w.zoomed);
}

TEST(ZoomHistory, BackForwardAndANewBranch) {
    const ZoomView whole{false, 1, 2, 3, 4};
    const ZoomView a{true, 0, 5, -1, 1}, b{true, 1, 2, -1, 1}, c{true, 3, 4, -1, 1};
    ZoomHistory h;
    EXPECT_EQ(h.back(), nullptr);
    h.note(whole);
    h.note(ZoomView{false, 9, 9, 9, 9});  // the whole graph again, other stale limits
    EXPECT_EQ(h.size(), 1u);
    h.note(a);
    h.note(b);
    h.note(b);
    EXPECT_EQ(h.size(), 3u);
    ASSERT_NE(h.back(), nullptr);
    const ZoomView* v = h.back();
    ASSERT_NE(v, nullptr);
    EXPECT_FALSE(v->zoomed);
    EXPECT_EQ(h.back(), nullptr);
    EXPECT_EQ(*h.forward(), a);
    EXPECT_EQ(*h.forward(), b);
    EXPECT_EQ(h.forward(), nullptr);
    // A zoom after going back drops what lay ahead.
    h.back();
    h.note(c);
    EXPECT_FALSE(h.can_go_forward());
    EXPECT_EQ(*h.back(), a);
    h.clear();
    EXPECT_FALSE(h.can_go_back());
}

TEST(ArrowPan, UpAndDownMoveYAlone) {
    GraphWindow w;
    ASSERT_TRUE(zoom_pan(w, graph(GridType::Linear, 0, 10, -1, 1), kPanShare, true));
    expect_near_rel(w.zoom_xlow, 0);
    expect_near_rel(w.zoom_xhigh, 10);
    expect_near_rel(w.zoom_ylow, -0.8);
    expect_near_rel(w.zoom_yhigh, 1.2);
    // A log y axis by a tenth of its decades: 1e-3..1 down by 0.3 decades.
    w = GraphWindow();
    ASSERT_TRUE(zoom_pan(w, graph(GridType::LogLog, 10, 1e6, 1e-3, 1), -kPanShare, true));
    expect_near_rel(w.zoom_xlow, 10);
    expect_near_rel(w.zoom_ylow, std::pow(10.0, -3.3));
    expect_near_rel(w.zoom_yhigh, std::pow(10.0, -0.3));
}

TEST(ZoomHistory, AWheelBurstIsOneStep) {
    const ZoomView whole{false, 0, 0, 0, 0};
    auto zoomed = [](double x) { return ZoomView{true, 0, x, -1, 1}; };
    ZoomHistory h;
    h.note(whole);
    // Three notches 200 ms apart, then one 600 ms after the last: two steps.
    h.note_wheel(whole, zoomed(8), 1000);
    h.note_wheel(zoomed(8), zoomed(6), 1200);
    h.note_wheel(zoomed(6), zoomed(5), 1400);
    h.note(zoomed(5));  // the picture drawn for the last notch notes what it shows
    h.note_wheel(zoomed(5), zoomed(4), 2000);
    EXPECT_EQ(h.size(), 3u);
    EXPECT_EQ(*h.back(), zoomed(5));
    EXPECT_EQ(*h.back(), whole);
    EXPECT_FALSE(h.can_go_back());
    // After going back the next notch starts a step of its own, however soon it comes.
    h.note_wheel(whole, zoomed(7), 2100);
    EXPECT_EQ(h.size(), 2u);
    // A band zoom between two notches ends the burst.
    h.note(zoomed(3));
    h.note_wheel(zoomed(3), zoomed(2), 2200);
    EXPECT_EQ(h.size(), 4u);
    // A clock that went back (another time origin) starts a new burst too.
    h.note_wheel(zoomed(2), zoomed(1), 100);
    EXPECT_EQ(h.size(), 5u);
}

TEST(ZoomHistory, KeepsTheNewestHundred) {
    ZoomHistory h;
    for (int i = 0; i < 150; i++) h.note(ZoomView{true, double(i), double(i) + 1, 0, 1});
    EXPECT_EQ(h.size(), 100u);
    int steps = 0;
    const ZoomView* v = nullptr;
    while (const ZoomView* back = h.back()) {
        v = back;
        steps++;
    }
    EXPECT_EQ(steps, 99);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->xlow, 50.0);
}

TEST(ZoomHistory, AppliedViewsGoThroughTheZoomLimits) {
    GraphWindow w;
    w.zoom_xlow = 7;
    zoom_apply_view(w, ZoomView{true, 1, 2, 3, 4});
    EXPECT_TRUE(w.zoomed);
    EXPECT_EQ(zoom_view_of(w), (ZoomView{true, 1, 2, 3, 4}));
    zoom_apply_view(w, ZoomView{false, 0, 0, 0, 0});
    EXPECT_FALSE(w.zoomed);
    EXPECT_EQ(w.zoom_xlow, 1.0);
}
