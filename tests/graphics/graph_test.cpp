/*
 * Checks how graphs are numbered, found and destroyed, what gr_init leaves in the graph, the
 * session and the window, how data values become device units, and how legend entries are drawn.
 * The four suite names are aliases of one fixture, so each test starts with its own session and
 * recording surface, and graph ids begin at 1 again. Results are read from three places: the
 * session's graphics state, the reports in the sink and the primitives on the surface. The graph()
 * helper dereferences the current graph, so a test calls gr_init before using it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "graph_fixture.h"
#include "session.h"

namespace {

using GraphTable = GraphicsTest;
using GraphInit = GraphicsTest;
using DataToDevice = GraphicsTest;
using Legend = GraphicsTest;

TEST_F(GraphTable, IdsBucketsAndDestruction) {
    std::vector<Graph*> made;
    // Ids 1 and 17 lie 16 apart and fall in the same bucket, so seventeen graphs are needed to get
    // a chain of two. The id 18 looked up below is the first one not given out.
    for (int i = 0; i < 17; i++) made.push_back(graph_new(s()));
    EXPECT_EQ(made[0]->graph_id, 1);
    EXPECT_EQ(made[16]->graph_id, 17);
    EXPECT_EQ(made[0]->degree, 1);
    EXPECT_EQ(made[0]->current_linestyle, -1);
    // 1 and 17 share bucket 1, the newer first.
    EXPECT_EQ(s().gr.graph_table[1].get(), made[16]);
    EXPECT_EQ(made[16]->hash_next.get(), made[0]);
    EXPECT_EQ(graph_find(s(), 1), made[0]);
    EXPECT_EQ(graph_find(s(), 18), nullptr);

    // Graph 17 is both the current graph and the head of its chain. Destroying it has to clear the
    // current pointer and leave graph 1 reachable as the new head. After this made[16] dangles and
    // must not be dereferenced.
    graph_set_current(s(), 17);
    EXPECT_EQ(s().gr.current_graph, made[16]);
    EXPECT_EQ(graph_destroy(s(), 17), 1);
    EXPECT_EQ(s().gr.current_graph, nullptr);
    EXPECT_EQ(graph_find(s(), 17), nullptr);
    EXPECT_EQ(graph_find(s(), 1), made[0]);
    EXPECT_EQ(graph_destroy(s(), 1), 1);
    EXPECT_EQ(s().gr.graph_table[1], nullptr);
    EXPECT_EQ(t.sink.reports(), "");

    // A second destroy of the same id returns 0 and reports it. The whole report is compared,
    // which works because the sink was still empty just before.
    EXPECT_EQ(graph_destroy(s(), 1), 0);
    EXPECT_EQ(t.sink.reports(), "internal error:  tried to destroy non-existent graph\n");

    // Graphs 2 to 16 are still in the table here.
    graph_destroy_all(s());
    for (const auto& head : s().gr.graph_table) EXPECT_EQ(head, nullptr);
    // Ids are never given out again.
    EXPECT_EQ(graph_new(s())->graph_id, 18);
}

TEST_F(GraphTable, SavedTextsAreNewestFirstWithTheCurrentColour) {
    Graph* g = graph_new(s());
    graph_save_text(*g, "x", 10, 20);
    // The colour is copied into a text when it is saved: "x" keeps 0 although the current colour
    // becomes 4 afterwards.
    g->current_color = 4;
    graph_save_text(*g, "y", 30, 40);
    ASSERT_EQ(g->texts.size(), 2u);
    EXPECT_EQ(g->texts[0].text, "y");
    EXPECT_EQ(g->texts[0].color, 4);
    EXPECT_EQ(g->texts[1].text, "x");
    EXPECT_EQ(g->texts[1].x, 10);
    EXPECT_EQ(g->texts[1].y, 20);
    EXPECT_EQ(g->texts[1].color, 0);
}

TEST_F(GraphInit, LaysOutTheDisplay) {
    ASSERT_EQ(init(0, 5, 0, 5), 1);
    Graph& g = graph();
    EXPECT_EQ(g.graph_id, 1);
    EXPECT_EQ(g.absolute.width, 1025);
    EXPECT_EQ(g.absolute.height, 769);
    EXPECT_EQ(g.viewport.x_offset, 64);
    EXPECT_EQ(g.viewport.y_offset, 48);
    // 897 x 673 shrunk to whole numbers of spaces: 5 x 179 and 5 x 134.
    EXPECT_EQ(g.viewport.width, 895);
    EXPECT_EQ(g.viewport.height, 670);
    // The aspects are data units per device unit, taken from the shrunk viewport rather than from
    // the 897 by 673 it started with.
    EXPECT_DOUBLE_EQ(g.aspect_x, 5.0 / 895);
    EXPECT_DOUBLE_EQ(g.aspect_y, 5.0 / 670);
    EXPECT_EQ(g.plot_name, "tran1: A title");
    EXPECT_EQ(g.command_line, "plot v(1)");
    EXPECT_EQ(g.x_label, std::optional<std::string>("time"));
    EXPECT_EQ(g.y_label, std::nullopt);
    EXPECT_EQ(g.one_value, 0);
    EXPECT_EQ(g.ticmarks, 0);
    EXPECT_FALSE(g.hardcopy_file);
    // The bounds also follow the shrunk viewport: 64 + 895 = 959 and 48 + 670 = 718.
    const ViewportBounds& b = s().gr.viewport_bounds;
    EXPECT_EQ(b.left, 64);
    EXPECT_EQ(b.bottom, 48);
    EXPECT_EQ(b.right, 959);
    EXPECT_EQ(b.top, 718);
    EXPECT_EQ(s().gr.point_chars, "oxabcdefhgijklmnpqrstuvwyz");
    EXPECT_EQ(s().gr.curve_counter, 0);
    EXPECT_EQ(s().gr.linestyle_counter, 1);
    EXPECT_EQ(s().gr.color_counter, 1);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(GraphInit, CaptionsAndNames) {
    // An explicit label wins over the name of the x vector. Without an x name the values are
    // plotted against themselves: one_value becomes 1 and the captions fall back to "real" and
    // "imag". With an x name and no y label, the y caption stays unset.
    struct Case {
        const char *xname, *xlabel, *ylabel, *title, *pname;
        std::optional<std::string> x_label, y_label;
        const char* plot_name;
        int one_value;
    };
    const Case cases[] = {
        {"time", nullptr, nullptr, "T", "tran1", "time", std::nullopt, "tran1: T", 0},
        {"time", "seconds", "volts", nullptr, nullptr, "seconds", "volts", "(unknown): (unknown)",
         0},
        {nullptr, nullptr, nullptr, "T", "ac1", "real", "imag", "ac1: T", 1},
        {nullptr, "re", "im", "T", "ac1", "re", "im", "ac1: T", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plot_name);
        double xl[2] = {0, 1}, yl[2] = {0, 1};
        ASSERT_EQ(gr_init(s(), xl, yl, c.xname, c.title, nullptr, 1, 0, 0, GridType::Linear,
                          PlotType::Lines, c.xlabel, c.ylabel, 0, 0, c.pname, "plot x"),
                  1);
        EXPECT_EQ(graph().x_label, c.x_label);
        EXPECT_EQ(graph().y_label, c.y_label);
        EXPECT_EQ(graph().plot_name, c.plot_name);
        EXPECT_EQ(graph().one_value, c.one_value);
    }
}

TEST_F(GraphInit, TicmarksOption) {
    // Numbers are taken as they are and reals are cut to an integer, 4.7 to 4. A boolean or a text
    // gives 10, whatever its value. The text "often" is passed on every pass but counts only for
    // VAR_STRING.
    struct Case {
        int type;
        double value;
        int ticmarks;
    };
    const Case cases[] = {
        {VAR_BOOL, 1, 10}, {VAR_NUM, 3, 3}, {VAR_REAL, 4.7, 4}, {VAR_STRING, 0, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        set_option("ticmarks", c.type, c.value, "often");
        ASSERT_EQ(init(0, 1, 0, 1), 1);
        EXPECT_EQ(graph().ticmarks, c.ticmarks);
    }
    set_option("pointchars", VAR_STRING, 0, "*+");
    init(0, 1, 0, 1);
    EXPECT_EQ(s().gr.point_chars, "*+");
}

TEST_F(GraphInit, ZoomAndShownLimits) {
    GraphWindow w;
    s().gr.current_window = &w;
    // Without a zoom the limits passed in become both the shown limits and the zoom limits of the
    // window. From 1 to 1000 is log10(1000 / 1) = 3 decades.
    ASSERT_EQ(init(1, 1000, 0, 5, GridType::XLog), 1);
    EXPECT_EQ(w.zoom_xlow, 1);
    EXPECT_EQ(w.zoom_xhigh, 1000);
    EXPECT_EQ(w.xmin, 1);
    EXPECT_EQ(w.xmax, 1000);
    EXPECT_DOUBLE_EQ(w.x_decades, 3);

    // With the zoomed flag set, the window's limits replace the ones passed in, and the decades
    // are counted from them: 10 to 100 is one.
    w.zoomed = true;
    w.zoom_xlow = 10;
    w.zoom_xhigh = 100;
    w.zoom_ylow = 1;
    w.zoom_yhigh = 2;
    ASSERT_EQ(init(1, 1000, 0, 5, GridType::XLog), 1);
    EXPECT_EQ(graph().data_window.xmin, 10);
    EXPECT_EQ(graph().data_window.xmax, 100);
    EXPECT_EQ(graph().data_window.ymin, 1);
    EXPECT_EQ(graph().data_window.ymax, 2);
    EXPECT_DOUBLE_EQ(w.x_decades, 1);
    EXPECT_EQ(w.zoom_xlow, 10);

    // With xmin 0 the decade count stays as it was.
    w.zoomed = false;
    ASSERT_EQ(init(0, 5, 0, 5), 1);
    EXPECT_EQ(w.xmin, 0);
    EXPECT_DOUBLE_EQ(w.x_decades, 1);
    // So it does with xmax 0 (the count was minus infinity).
    ASSERT_EQ(init(-5, 0, 0, 5), 1);
    EXPECT_EQ(w.xmax, 0);
    EXPECT_DOUBLE_EQ(w.x_decades, 1);
}

TEST_F(GraphInit, ZoomLimitsThatAreNotFiniteAreNotUsed) {
    GraphWindow w;
    s().gr.current_window = &w;
    // Limits that are not finite are not used: the graph shows its own limits.
    for (double bad : {HUGE_VAL, -HUGE_VAL, static_cast<double>(NAN)}) {
        SCOPED_TRACE(bad);
        // The flag is set on each pass because gr_init turns it off. One bad limit discards the
        // whole zoom: the finite 10 is dropped too, and the graph shows 1 to 1000.
        w.zoomed = true;
        w.zoom_xlow = 10;
        w.zoom_xhigh = bad;
        t.sink.clear();
        ASSERT_EQ(init(1, 1000, 0, 5, GridType::XLog), 1);
        EXPECT_EQ(t.sink.reports(), "");
        EXPECT_EQ(graph().data_window.xmin, 1);
        EXPECT_EQ(graph().data_window.xmax, 1000);
        EXPECT_FALSE(w.zoomed);
    }
    s().gr.current_window = nullptr;
}

TEST_F(GraphInit, AWindowKeepsOnlyItsLastGraph) {
    GraphWindow a, b;
    s().gr.current_window = &a;
    // Graphs 1 and 2 are made in window a and graph 3 in window b. Making graph 2 destroys graph
    // 1, while a graph in another window is left alone. Closing a then destroys graph 2 and resets
    // the remembered id to 0.
    init(0, 1, 0, 1);
    init(0, 1, 0, 1);
    s().gr.current_window = &b;
    init(0, 1, 0, 1);
    EXPECT_EQ(graph_find(s(), 1), nullptr);
    EXPECT_NE(graph_find(s(), 2), nullptr);
    EXPECT_NE(graph_find(s(), 3), nullptr);
    EXPECT_EQ(a.last_graph_id, 2);
    gr_window_closed(s(), a);
    EXPECT_EQ(graph_find(s(), 2), nullptr);
    EXPECT_EQ(a.last_graph_id, 0);
    // A graph destroyed behind the window's back is no fault.
    graph_destroy_all(s());
    // Window b still remembers graph 3, which is gone. Replacing it must not produce the
    // "non-existent graph" report.
    init(0, 1, 0, 1);
    EXPECT_EQ(t.sink.reports(), "");
}

TEST_F(GraphInit, Failures) {
    double yl[2] = {0, 1};
    EXPECT_EQ(gr_init(s(), nullptr, yl, "x", "t", nullptr, 1, 0, 0, GridType::Linear,
                      PlotType::Lines, nullptr, nullptr, 0, 0, "p", "plot x"),
              0);
    EXPECT_EQ(t.sink.reports(), "internal error:  gr_init:  no range specified\n");
    // The graph stays allocated and current.
    ASSERT_NE(s().gr.current_graph, nullptr);
    EXPECT_EQ(graph().graph_id, 1);
}

TEST_F(GraphInit, SmithGraphStartsColoursLater) {
    ASSERT_EQ(init(-1, 1, -1, 1, GridType::Smith), 1);
    // On a linear grid the counter starts at 1.
    EXPECT_EQ(s().gr.color_counter, 3);
    EXPECT_EQ(graph().grid.is_circular, 1);
}

TEST_F(DataToDevice, LinearAndLogarithmicAxes) {
    // The expected integers show the rounding: 50.5 lands on 64 + 448.5 = 512.5 and gives 513. The
    // value -1000 lands near -9005.67 and gives -9005, as adding a half and cutting towards zero
    // does. Values without a place, such as the logarithm of 0 or NaN, give INT_MIN, and one too
    // large gives INT_MAX.
    struct Case {
        GridType grid;
        double x, y;
        int dx, dy;
    };
    // Viewport 897 x 673 at (64, 48); data window 1 to 100 on both axes.
    const Case cases[] = {
        {GridType::Linear, 1, 1, 64, 48},          {GridType::Linear, 100, 100, 961, 721},
        {GridType::Linear, 50.5, 1, 513, 48},      {GridType::XLog, 10, 1, 513, 48},
        {GridType::YLog, 1, 10, 64, 385},          {GridType::LogLog, 100, 10, 961, 385},
        {GridType::Linear, -1000, 1, -9005, 48},   {GridType::YLog, 1, 0, 64, INT_MIN},
        {GridType::XLog, -5, 1, INT_MIN, 48},      {GridType::Linear, std::nan(""), 1, INT_MIN, 48},
        {GridType::Linear, 1e300, 1, INT_MAX, 48},
    };
    Graph g;
    // Height comes before width in Viewport, and both minima come before the maxima in DataWindow.
    g.viewport = {673, 897, 64, 48};
    g.data_window = {1, 1, 100, 100, 99, 99};
    g.aspect_x = 99.0 / 897;
    g.aspect_y = 99.0 / 673;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.grid) << " " << c.x << " " << c.y);
        g.grid.grid_type = c.grid;
        double dx, dy;
        data_to_device(g, c.x, c.y, &dx, &dy);
        EXPECT_EQ(gr_device_int(dx), c.dx);
        EXPECT_EQ(gr_device_int(dy), c.dy);
    }
    // The display device maps through the same routine.
    DevStart(s());
    double dx = 0, dy = 0;
    g.grid.grid_type = GridType::LogLog;
    EXPECT_EQ(DevDataToDevice(s(), g, 100, 10, &dx, &dy), 0);
    EXPECT_EQ(gr_device_int(dx), 961);
    EXPECT_EQ(gr_device_int(dy), 385);
}

TEST_F(Legend, EntriesFillRowsOfTwoAboveTheGrid) {
    ASSERT_EQ(init(0, 5, 0, 5), 1);
    Vector v;
    v.name = "v(out)";
    v.color_index = 2;
    v.line_style = 3;
    // Drops what gr_init drew, so the trace holds the legend alone.
    surface.clear();
    for (int i = 0; i < 4; i++) gr_legend_entry(s(), graph(), i, v);
    // Entry 0 in the middle, entry 1 at the left; entries 2 and 3 one row lower. The sample
    // line is 895 / 20 = 44 units long.
    EXPECT_EQ(surface.trace(),
              "line 447 752 491 752 13\n"
              "text 499 745 14 \"v(out)\"\n"
              "line 64 752 108 752 13\n"
              "text 116 745 14 \"v(out)\"\n"
              "line 447 740 491 740 13\n"
              "text 499 733 14 \"v(out)\"\n"
              "line 64 740 108 740 13\n"
              "text 116 733 14 \"v(out)\"\n");

    // In a point plot line_style holds the plot character, shown in place of the sample line. "x :
    // " takes the 32 units before the name, which stays at 499.
    graph().plot_type = PlotType::Points;
    v.line_style = 'x';
    surface.clear();
    gr_legend_entry(s(), graph(), 0, v);
    EXPECT_EQ(surface.trace(),
              "text 467 745 13 \"x : \"\n"
              "text 499 745 14 \"v(out)\"\n");
}

}  // namespace
