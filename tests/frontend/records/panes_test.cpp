/*
 * Covers windows split into stacked panes, from the command line to the drawn graphs. pane_lines
 * cuts a line into one plot command per pane, pane_bands divides the height, and pane_draw draws
 * each pane on the surface that a PaneTarget hands out. The first pane keeps its state in the
 * record's graph and the others in extra_panes, which drawing fits to the number of panes. A
 * changed command or zoom therefore shows in that state only after the next draw.
 */
#include "frontend/records/panes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "frontend/records/window_record.h"
#include "graphics/plot_fixture.h"
#include "session.h"

namespace {

TEST(PaneLines, SeveralPlotCommandsArePanesAnyOtherLineIsOneGraph) {
    struct Case {
        const char* line;
        std::vector<std::string> panes;
    };
    // An empty list means that the line is drawn as one graph. Empty parts between semicolons are
    // skipped, so "plot v(1) ;" holds one command and makes no panes. One part that is not a plot
    // command turns the whole line down, and a semicolon inside quotes does not split.
    const Case cases[] = {
        {"plot db(v(out)) xlog ; plot ph(v(out)) xlog",
         {"plot db(v(out)) xlog", "plot ph(v(out)) xlog"}},
        {"plot a;plot b;  plot c  ", {"plot a", "plot b", "plot c"}},
        {"plot a ; ; plot b", {"plot a", "plot b"}},
        {"plot v(1)", {}},
        {"plot v(1) ;", {}},
        {"plot a ; let x = 1", {}},
        {"plot a ; plotx b", {}},
        {"plot 'a;b' title \"x ; plot y\"", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(pane_lines(c.line), c.panes);
    }
    EXPECT_EQ(pane_line_added("plot a", "plot b"), "plot a ; plot b");
    EXPECT_EQ(pane_line_added("  ", "plot b"), "plot b");
}

TEST(PaneBands, SplitTheHeightAndFindThePaneUnderARow) {
    const std::vector<PaneBand> two = pane_bands(301, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].top, 0);
    EXPECT_EQ(two[0].height, 150);
    EXPECT_EQ(two[1].top, 150);
    // 301 rows do not halve evenly, so the last pane takes the odd row and the bands still fill
    // the area.
    EXPECT_EQ(two[1].height, 151);
    EXPECT_TRUE(pane_bands(100, 0).empty());
    // A tiny area still gives every pane a row.
    for (const PaneBand& b : pane_bands(2, 3)) EXPECT_GE(b.height, 1);

    WindowRecord r;
    r.command = "plot a ; plot b ; plot c";
    struct Case {
        int y, pane, local;
    };
    // Three panes share 300 rows, 100 each, so row 299 is row 99 of the last pane. Rows outside
    // the area go to the nearest pane without being cut: -5 stays -5 in the first, and 400 becomes
    // 400 - 200 = 200 in the last.
    for (const Case& c : {Case{0, 0, 0}, Case{99, 0, 99}, Case{100, 1, 0}, Case{299, 2, 99},
                          Case{-5, 0, -5}, Case{400, 2, 200}}) {
        SCOPED_TRACE(c.y);
        const PaneHit hit = pane_hit(r, 300, c.y);
        EXPECT_EQ(hit.pane, c.pane);
        EXPECT_EQ(hit.y, c.local);
    }
    r.command = "plot a";
    EXPECT_EQ(pane_hit(r, 300, 250).pane, 0);
    EXPECT_EQ(pane_hit(r, 300, 250).band.height, 300);
}

// Each pane on its own recording surface, as a window gives each its band.
class Recorder : public PaneTarget {
  public:
    FrameBuffer* begin_pane(int pane, const PaneBand& band) override {
        // Growing the vector can move the earlier surfaces, so a pointer handed out before may no
        // longer hold once a higher pane begins.
        if (surfaces.size() <= static_cast<std::size_t>(pane)) surfaces.resize(pane + 1);
        // A surface keeps only the latest drawing of its pane, while the bands add up until draw()
        // clears them.
        surfaces[pane].clear();
        bands.push_back(band);
        return &surfaces[pane];
    }
    void end_pane(int) override {}
    std::vector<RecordingSurface> surfaces;
    std::vector<PaneBand> bands;
};

class Panes : public PlotTest {
  protected:
    Panes() {
        set_option("graphstyle", VAR_STRING, 0, "modern");
        add_ac();
        add_transient();
        plot_make_current(s(), "ac1");
        r.command = kBode;
        r.graph.flags = PaintFlags{true, false};
    }
    void draw() {
        recorder.bands.clear();
        pane_draw(s(), r, pane_lines(r.command), 600, recorder, false);
    }
    static constexpr const char* kBode = "plot db(ac1.v(out)) xlog ; plot ph(ac1.v(out)) xlog";
    WindowRecord r;
    Recorder recorder;
};

TEST_F(Panes, ShareOneXAxisWithFramesOfOneWidth) {
    draw();
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(recorder.surfaces.size(), 2u);
    const GraphWindow& top = r.graph;
    ASSERT_EQ(r.extra_panes.size(), 1u);
    const GraphWindow& below = r.extra_panes[0];
    // dB labels ("-40") and degree labels ("-80") differ in width, yet the frames line up.
    EXPECT_EQ(top.viewport.left, below.viewport.left);
    EXPECT_EQ(top.viewport.right, below.viewport.right);
    EXPECT_DOUBLE_EQ(top.xmin, below.xmin);
    EXPECT_DOUBLE_EQ(top.xmax, below.xmax);
    EXPECT_NE(top.ymin, below.ymin);
    // Every pane owns a graph of its own.
    EXPECT_NE(top.last_graph_id, below.last_graph_id);
    std::string trace;
    for (std::size_t i = 0; i < recorder.surfaces.size(); i++) {
        char head[80];
        std::snprintf(head, sizeof head, "pane %zu band %d %d\n", i, recorder.bands[i].top,
                      recorder.bands[i].height);
        trace += head + recorder.surfaces[i].trace();
    }
    // golden_compare returns an empty string when the trace matches the stored one.
    EXPECT_EQ(golden_compare("modern/bode_panes.trace", trace), "");
}

TEST_F(Panes, ZoomInOnePaneMovesEveryPanesXAndOnlyItsOwnY) {
    draw();
    const double top_ymin = r.graph.ymin, top_ymax = r.graph.ymax;
    // The zoom is set on a copy and reaches the record only through pane_apply_zoom. Pane 1 there
    // is extra_panes[0], because pane 0 is the record's own graph.
    GraphWindow band = r.extra_panes[0];
    band.zoom_xlow = 100;
    band.zoom_xhigh = 1e4;
    band.zoom_ylow = -60;
    band.zoom_yhigh = -30;
    pane_apply_zoom(r, 1, band);
    draw();
    EXPECT_NEAR(r.graph.xmin, 100, 1e-9);
    EXPECT_NEAR(r.graph.xmax, 1e4, 1e-9);
    EXPECT_NEAR(r.extra_panes[0].xmin, 100, 1e-9);
    EXPECT_NEAR(r.extra_panes[0].xmax, 1e4, 1e-9);
    EXPECT_DOUBLE_EQ(r.graph.ymin, top_ymin);
    EXPECT_DOUBLE_EQ(r.graph.ymax, top_ymax);
    EXPECT_NEAR(r.extra_panes[0].ymin, -60, 1e-9);
    EXPECT_NEAR(r.extra_panes[0].ymax, -30, 1e-9);

    pane_unzoom(r);
    draw();
    // Without a zoom the x axis is back at the full range, 10 to 1e6.
    EXPECT_NEAR(r.graph.xmin, 10, 1e-9);
    EXPECT_NEAR(r.extra_panes[0].xmax, 1e6, 1e-3);
}

TEST_F(Panes, APaneTheLineDropsTakesItsGraphAlong) {
    r.command = std::string(kBode) + " ; plot mag(ac1.v(out)) xlog";
    draw();
    ASSERT_EQ(r.extra_panes.size(), 2u);
    // The id is noted now because the next draw removes the pane that holds it.
    const int third = r.extra_panes[1].last_graph_id;
    ASSERT_NE(graph_find(s(), third), nullptr);
    r.command = kBode;
    draw();
    EXPECT_EQ(r.extra_panes.size(), 1u);
    EXPECT_EQ(graph_find(s(), third), nullptr);
    const int second = r.extra_panes[0].last_graph_id;
    // Going back to a single graph destroys the second pane's graph and clears the first one's
    // in_panes mark.
    pane_single(s(), r);
    EXPECT_EQ(graph_find(s(), second), nullptr);
    EXPECT_FALSE(r.graph.pane.in_panes);
}

// A pane whose line fails says so and the others still draw.
TEST_F(Panes, AFailingPaneLeavesTheOthersDrawn) {
    r.command = "plot db(ac1.v(out)) xlog ; plot nosuchvector";
    draw();
    EXPECT_NE(t.sink.reports().find("nosuchvector"), std::string::npos) << t.sink.reports();
    // The failure of one pane must not switch off redrawing for the window.
    EXPECT_TRUE(r.graph.flags.run_on_paint) << t.sink.reports();
    EXPECT_FALSE(recorder.surfaces[0].primitives.empty());
    EXPECT_NE(graph_find(s(), r.graph.last_graph_id), nullptr);
}

}  // namespace
