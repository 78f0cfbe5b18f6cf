// Ghosts: a window comparing with an earlier run draws the same expressions on that run's plot
// first, in lighter pens, under the curves it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/modern.h"
#include "plot_fixture.h"

namespace {

class Ghosts : public PlotTest {
  protected:
    // Two runs of one transient: the second one's v(out) twice the first one's.
    Ghosts() {
        add_run(1.0);
        add_run(2.0);  // tran2, current
    }
    void add_run(double gain) {
        std::vector<double> time, out;
        for (int i = 0; i <= 20; i++) {
            time.push_back(i * 1e-4);
            out.push_back(gain * i);
        }
        add_plot("Transient Analysis",
                 {{"time", "time", time, {}}, {"v(out)", "voltage", out, {}}});
    }
    void compare_with(const char* plot) {
        s().gr.ghost_plot = plot;
        s().gr.ghost_label = "Run 1";
    }
    // The legend's labels, oldest curve first.
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (auto it = graph().curves.rbegin(); it != graph().curves.rend(); ++it) {
            std::string text = it->label.empty() ? it->vector->name : it->label;
            out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
        }
        return out;
    }
};

TEST_F(Ghosts, DrawTheEarlierRunUnderTheCurvesInTheirColoursLightened) {
    t.run({"plot v(out)"});
    const double alone_ymax = graph().data_window.ymax;
    const int alone_color = graph().curves.front().vector->color_index;
    compare_with("tran1");
    t.run({"plot v(out) 2*v(out) as twice"});
    EXPECT_EQ(t.sink.reports(), "");
    ASSERT_EQ(graph().ghost_curves, 2);
    EXPECT_EQ(labels(),
              (std::vector<std::string>{"v(out) (Run 1)", "twice (Run 1)", "v(out)", "twice"}));
    // The ghosts hold the first run's values: 0 to 20 and 0 to 40 against 0 to 40 and 0 to 80.
    const Graph& g = graph();
    EXPECT_DOUBLE_EQ(g.curves[3].vector->real_data[20], 20.0);
    EXPECT_DOUBLE_EQ(g.curves[2].vector->real_data[20], 40.0);
    EXPECT_DOUBLE_EQ(g.curves[1].vector->real_data[20], 40.0);
    // Classic: the ghosts take the light pen and the curves keep the colours they had alone.
    EXPECT_EQ(g.curves[3].vector->color_index, kGhostColor);
    EXPECT_EQ(g.curves[1].vector->color_index, alone_color);
    EXPECT_GE(g.data_window.ymax, alone_ymax);
    // The classic legend names the ghosts with their run.
    const std::vector<std::string> drawn = texts();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "v(out) (Run 1)"), drawn.end());
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "twice (Run 1)"), drawn.end());

    // Modern: ghost k draws in curve k's colour, lightened; the curves' pens are unchanged.
    set_option("graphstyle", VAR_STRING, 0, "modern");
    t.run({"plot v(out) 2*v(out) as twice"});
    const Graph& m = graph();
    for (int k = 0; k < 2; k++) {
        SCOPED_TRACE(k);
        const std::uint32_t curve = gr_modern_curve_pen(k).rgb;
        EXPECT_EQ(gr_modern_ghost_pen(m, k + 2).rgb, curve);
        const std::uint32_t ghost = gr_modern_ghost_pen(m, k).rgb;
        EXPECT_NE(ghost, curve);
        for (int shift : {0, 8, 16}) EXPECT_GE((ghost >> shift) & 0xff, (curve >> shift) & 0xff);
    }
}

TEST_F(Ghosts, NoneWhereTheEarlierRunCannotDrawTheLine) {
    struct Case {
        const char* ghost_plot;
        const char* line;
    };
    const Case cases[] = {
        {"tran1", "plot v(nosuch)"},     // fails on both: the error is the line's own
        {"tran9", "plot v(out)"},        // no such plot
        {"tran2", "plot v(out)"},        // the plot shown
        {"tran1", "plot tran2.v(out)"},  // a name that reaches past the ghost plot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        compare_with(c.ghost_plot);
        t.sink.clear();
        t.run({c.line});
        if (std::string(c.line).find("nosuch") != std::string::npos) {
            EXPECT_EQ(t.sink.reports(), "Error: no such vector v(nosuch)\n");
            continue;
        }
        EXPECT_EQ(t.sink.reports(), "");
        EXPECT_EQ(graph().ghost_curves, 0);
        EXPECT_EQ(graph().curves.size(), 1u);
    }
    // A vector only the current run has draws without a ghost and without a word.
    Plot* second = s().vec.current_plot;
    auto extra = std::make_unique<Vector>();
    extra->name = "v(new)";
    extra->flags = FLAG_REAL | FLAG_PERMANENT;
    extra->real_data = std::vector<double>(21, 1.0);
    extra->plot = second;
    second->vectors.push_back(std::move(extra));
    compare_with("tran1");
    t.sink.clear();
    t.run({"plot v(new)"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(graph().ghost_curves, 0);
    EXPECT_EQ(graph().curves.size(), 1u);
}

}  // namespace
