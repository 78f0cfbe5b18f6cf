#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/modern.h"
#include "plot_fixture.h"
#include "session.h"

namespace {

class ModernGraph : public PlotTest {
  protected:
    ModernGraph() { set_option("graphstyle", VAR_STRING, 0, "modern"); }

    // The primitives of a kind drawn before the legend's box (before == true) or after it.
    std::vector<std::string> around_legend(const std::string& kind, bool before) const {
        std::vector<std::string> out;
        bool seen = false;
        for (const std::string& p : surface.primitives) {
            if (p.compare(0, 5, "fill ") == 0) seen = true;
            if (seen != before && p.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(p);
        }
        return out;
    }
    // The points of every curve (a polyline in a curve's pen) drawn before the legend, as
    // x, y pairs.
    std::vector<std::vector<double>> polylines() const {
        std::vector<std::vector<double>> out;
        std::vector<std::string> curves;
        bool curve_pen = false;
        for (const std::string& p : surface.primitives) {
            if (p.compare(0, 5, "fill ") == 0) break;
            if (p.compare(0, 4, "pen ") == 0)
                curve_pen = p.find(string_printf(" %.2f ", kModernCurveWidth)) != std::string::npos;
            if (curve_pen && p.compare(0, 5, "poly ") == 0) curves.push_back(p);
        }
        for (const std::string& p : curves) {
            std::vector<double> xy;
            const char* at = p.c_str() + 5;
            int n = 0, used = 0;
            std::sscanf(at, "%d%n", &n, &used);
            at += used;
            double v;
            while (std::sscanf(at, "%lf%n", &v, &used) == 1) {
                xy.push_back(v);
                at += used;
            }
            out.push_back(xy);
        }
        return out;
    }
    // The field-th word (from 0) of every primitive of a kind, as a number.
    std::vector<double> word_values(const char* kind, int field) const {
        std::vector<double> out;
        for (const std::string& p : primitives(kind)) {
            std::istringstream words(p);
            std::string w;
            for (int i = 0; i <= field && words >> w; i++) {
            }
            out.push_back(std::stod(w));
        }
        return out;
    }
    // The legend's box: the one fill of the trace.
    bool legend_box(double* x, double* y, double* w, double* h) const {
        std::vector<std::string> fills = primitives("fill");
        if (fills.size() != 1) return false;
        return std::sscanf(fills[0].c_str(), "fill %lf %lf %lf %lf", x, y, w, h) == 4;
    }
    // The legend's texts, in order.
    std::vector<std::string> legend_texts() const {
        std::vector<std::string> out;
        for (const std::string& p : around_legend("stext", false)) {
            std::size_t q = p.find('"');
            out.push_back(p.substr(q + 1, p.size() - q - 2));
        }
        return out;
    }
    // Whether any curve segment (sampled finely) passes through the rectangle.
    bool curves_cross(double x, double y, double w, double h) const {
        for (const std::vector<double>& xy : polylines()) {
            for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
                for (int k = 0; k <= 20; k++) {
                    double px = xy[i - 2] + (xy[i] - xy[i - 2]) * k / 20;
                    double py = xy[i - 1] + (xy[i + 1] - xy[i - 1]) * k / 20;
                    if (px >= x && px <= x + w && py >= y && py <= y + h) return true;
                }
            }
        }
        return false;
    }
    Graph& graph() const { return *const_cast<ModernGraph*>(this)->s().gr.current_graph; }
};

TEST_F(ModernGraph, GoldenTraces) {
    add_transient();
    add_ac();
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"modern/linear_transient.trace", "plot tran1.v(in) tran1.v(out) title \"Two sines\""},
        {"modern/xlog_db_ac.trace", "plot db(ac1.v(out)) ph(ac1.v(out)) xlog"},
        {"modern/loglog_typed.trace", "plot mag(ac1.v(out)) loglog xl 20 5e5 yl 1e-3 2"},
        {"modern/points_labels.trace",
         "plot tran1.v(in) as \"Input\" tran1.v(out) as Output xcomp 10 pointplot"},
        {"modern/comb.trace", "plot tran1.v(out) xind 0 40 combplot"},
    };
    for (const Case& c : cases) expect_golden(c.name, c.line);
    // A target twice as wide for its height (--size 2098x787): tick marks, gaps and the
    // legend's samples keep their length on the target, so they are half as many x units.
    surface.clear();
    surface.aspect = 2;
    t.run({"plot tran1.v(in) tran1.v(out) as Lag"});
    EXPECT_EQ(golden_compare("modern/wide_target.trace", surface.trace()), "");
}

// On a target with twice the size scale (half the pixels, or twice the dpi) every text size, pen
// width and gap is twice as many logical units, so the grid gives up room to them.
TEST_F(ModernGraph, SizesFollowTheSurfacesSizeScale) {
    add_transient();
    const char* line = "plot tran1.v(in) tran1.v(out) title \"Two sines\"";
    surface.clear();
    t.run({line});
    std::vector<double> text = word_values("stext", 3), pens = word_values("pen", 2);
    const Viewport one = graph().viewport;
    surface.clear();
    surface.sizes = 2;
    t.run({line});
    EXPECT_EQ(t.sink.reports(), "");
    std::vector<double> text2 = word_values("stext", 3), pens2 = word_values("pen", 2);
    const Viewport two = graph().viewport;
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(pens.empty());
    ASSERT_EQ(text2.size(), text.size());
    ASSERT_EQ(pens2.size(), pens.size());
    for (std::size_t i = 0; i < text.size(); i++) EXPECT_NEAR(text2[i], 2 * text[i], 0.016) << i;
    for (std::size_t i = 0; i < pens.size(); i++) EXPECT_NEAR(pens2[i], 2 * pens[i], 0.016) << i;
    EXPECT_GT(two.x_offset, one.x_offset);
    EXPECT_GT(two.y_offset, one.y_offset);
    EXPECT_LT(two.width, one.width);
    EXPECT_LT(two.height, one.height);
}

// A font chosen twice the nominal size doubles every text and leaves the pens alone.
TEST_F(ModernGraph, TextFollowsTheSurfacesTextScale) {
    add_transient();
    const char* line = "plot tran1.v(in) tran1.v(out) title \"Two sines\"";
    surface.clear();
    t.run({line});
    const std::vector<double> text = word_values("stext", 3), pens = word_values("pen", 2);
    const Viewport one = graph().viewport;
    surface.clear();
    surface.texts = 2;
    t.run({line});
    EXPECT_EQ(t.sink.reports(), "");
    const std::vector<double> text2 = word_values("stext", 3), pens2 = word_values("pen", 2);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(text2.size(), text.size());
    ASSERT_EQ(pens2.size(), pens.size());
    for (std::size_t i = 0; i < text.size(); i++) EXPECT_NEAR(text2[i], 2 * text[i], 0.016) << i;
    for (std::size_t i = 0; i < pens.size(); i++) EXPECT_NEAR(pens2[i], pens[i], 0.016) << i;
    // The larger labels take room from the grid.
    EXPECT_GT(graph().viewport.x_offset, one.x_offset);
    EXPECT_LT(graph().viewport.height, one.height);
}

// A title longer than the picture is wide ends in an ellipsis within the picture's edges.
TEST_F(ModernGraph, LongTitlesAreElided) {
    add_transient();
    const std::string words =
        "Output stage of the second amplifier with its bias network, the supply filter, the "
        "compensation and everything else the board carries";
    for (double texts : {1.0, 2.0}) {
        SCOPED_TRACE(texts);
        surface.clear();
        surface.texts = texts;
        t.run({("plot tran1.v(in) title \"" + words + "\"").c_str()});
        EXPECT_EQ(t.sink.reports(), "");
        const Graph& g = graph();
        std::string shown;
        double x = 0, size = 0;
        for (const std::string& p : primitives("stext")) {
            if (p.find("Output") == std::string::npos) continue;
            std::sscanf(p.c_str(), "stext %lf %*f %lf", &x, &size);
            shown = p.substr(p.find('"') + 1);
            shown.pop_back();
        }
        ASSERT_FALSE(shown.empty());
        EXPECT_LT(shown.size(), words.size());
        EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
        EXPECT_EQ(words.compare(0, shown.size() - 3, shown, 0, shown.size() - 3), 0) << shown;
        // Centred at x; the recording surface measures 0.6 of the size per character.
        const double half = (shown.size() - 2) * 0.6 * size / 2;
        EXPECT_GE(x - half, 0);
        EXPECT_LE(x + half, g.absolute.width);
    }
    // One that fits is left whole.
    surface.clear();
    surface.texts = 1;
    t.run({"plot tran1.v(in) title \"Short\""});
    bool whole = false;
    for (const std::string& p : primitives("stext"))
        whole = whole || p.find("\"Short\"") != std::string::npos;
    EXPECT_TRUE(whole);
}

// Only "modern" itself switches the style; the classic picture is the same whatever else
// graphstyle says.
TEST_F(ModernGraph, OtherValuesKeepTheClassicLook) {
    add_transient();
    std::vector<std::string> traces;
    for (const char* line : {"unset graphstyle", "set graphstyle = classic",
                             "set graphstyle = Modern", "set graphstyle"}) {
        SCOPED_TRACE(line);
        surface.clear();
        t.run({line, "plot v(in) v(out)"});
        traces.push_back(surface.trace());
        EXPECT_TRUE(primitives("poly").empty());
        EXPECT_TRUE(primitives("stext").empty());
        EXPECT_FALSE(primitives("line").empty());
    }
    for (const std::string& trace : traces) EXPECT_EQ(trace, traces.front());
}

TEST_F(ModernGraph, TypedLimitsAreKeptExactly) {
    add_transient();
    add_ac();
    struct Case {
        const char* line;
        double x0, x1, y0, y1;
    };
    const Case cases[] = {
        {"plot tran1.v(in) xl 0.1m 0.73m yl -0.37 0.81", 0.1e-3, 0.73e-3, -0.37, 0.81},
        {"plot mag(ac1.v(out)) loglog xl 20 5e5 yl 1e-3 2", 20, 5e5, 1e-3, 2},
        {"plot mag(ac1.v(out)) xlog xl 15 7e4 yl 0 1", 15, 7e4, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.run({c.line});
        const DataWindow& dw = graph().data_window;
        EXPECT_DOUBLE_EQ(dw.xmin, c.x0);
        EXPECT_DOUBLE_EQ(dw.xmax, c.x1);
        EXPECT_DOUBLE_EQ(dw.ymin, c.y0);
        EXPECT_DOUBLE_EQ(dw.ymax, c.y1);
    }
    // Automatic limits: a little headroom, so the sine's peaks are not on the frame.
    t.run({"plot tran1.v(in)"});
    EXPECT_LT(graph().data_window.ymax, 1.1);
    EXPECT_GT(graph().data_window.ymax, 1.02);
    EXPECT_LT(graph().data_window.ymin, -1.02);
}

TEST_F(ModernGraph, DeltasSetTheGridSteps) {
    add_transient();
    t.run({"plot v(in) xl 0 1m yl -1 1 xdelta 0.25m ydelta 0.5"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(joined(graph().modern.x.labels), "0 250µ 500µ 750µ 1m");
    EXPECT_EQ(joined(graph().modern.y.labels), "-1 -500m 0 500m 1");
    t.sink.clear();
    t.run({"plot v(in) xl 0 1m ydelta -2"});
    EXPECT_EQ(t.sink.reports(), "Warning: ydelta is negative -- ignored\n");
}

TEST_F(ModernGraph, CaptionsCarryTheUnits) {
    add_transient();
    add_ac();
    struct Case {
        const char* line;
        const char* x_caption;
        const char* y_caption;
        const char* y2_caption;  // "": one y axis
    };
    const Case cases[] = {
        {"plot tran1.v(in) tran1.v(out)", "time (s)", "voltage (V)", ""},
        {"plot db(ac1.v(out))", "frequency (Hz)", "magnitude (dB)", ""},
        {"set units = degrees", "", "", ""},
        {"plot ph(ac1.v(out))", "frequency (Hz)", "phase (deg)", ""},
        {"plot db(ac1.v(out)) ph(ac1.v(out))", "frequency (Hz)", "magnitude (dB)", "phase (deg)"},
        {"unset units", "", "", ""},
        {"plot ph(ac1.v(out))", "frequency (Hz)", "phase (rad)", ""},
        {"plot db(ac1.v(out)) ph(ac1.v(out))", "frequency (Hz)", "magnitude (dB)", "phase (rad)"},
        // The first unit named goes left.
        {"plot ph(ac1.v(out)) db(ac1.v(out))", "frequency (Hz)", "phase (rad)", "magnitude (dB)"},
        {"plot tran1.v(in) xlabel Time ylabel Swing", "Time (s)", "Swing (V)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        t.run({c.line});
        if (c.x_caption[0] == '\0' && c.y_caption[0] == '\0') continue;
        EXPECT_EQ(graph().modern.x.caption, c.x_caption);
        EXPECT_EQ(graph().modern.y.caption, c.y_caption);
        EXPECT_EQ(graph().modern.two_axes, c.y2_caption[0] != '\0');
        if (graph().modern.two_axes) {
            EXPECT_EQ(graph().modern.y2.caption, c.y2_caption);
        }
    }
}

// Curves of two units: the second unit's curves are drawn against a right axis of their own
// over the same height, and the graph keeps their values as they are.
TEST_F(ModernGraph, ASecondUnitGetsARightAxis) {
    std::vector<double> time, volts, amps, watts;
    for (int i = 0; i <= 100; i++) {
        time.push_back(i * 1e-3);
        volts.push_back((i + 1) * 0.01);  // 0.01 .. 1.01 V
        amps.push_back((i + 1) * 10.0);   // 10 .. 1010 A: alone it would squash the volts flat
        watts.push_back(i * i * 0.5);     // a third unit
    }
    add_plot("Transient Analysis", {{"time", "time", time, {}},
                                    {"v(1)", "voltage", volts, {}},
                                    {"i(1)", "current", amps, {}},
                                    {"v(2)", "voltage", volts, {}}});
    surface.clear();
    t.run({"plot v(1) i(1) v(2)"});
    ASSERT_TRUE(graph().modern.two_axes);
    EXPECT_EQ(graph().modern.y.caption, "voltage (V)");
    EXPECT_EQ(graph().modern.y2.caption, "current (A)");
    EXPECT_EQ(legend_texts(), (std::vector<std::string>{"v(1) (left axis)", "i(1) (right axis)",
                                                        "v(2) (left axis)"}));
    // v(1) and i(1) rise alike: drawn, they coincide point for point.
    const std::vector<std::vector<double>> lines = polylines();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].size(), lines[1].size());
    for (std::size_t k = 0; k < lines[0].size(); k++) EXPECT_NEAR(lines[0][k], lines[1][k], 1e-6);
    // The right axis is labelled in amperes (multiples of 200 A within the window).
    const ModernAxis& right = graph().modern.y2;
    ASSERT_FALSE(right.major.empty());
    for (double v : right.major) EXPECT_NEAR(std::remainder(v, 200.0), 0.0, 1e-9) << v;
    const Graph& g = graph();
    for (const CurveNode& c : g.curves) {
        SCOPED_TRACE(c.vector->name);
        const bool current = c.vector->name.find("i(1)") != std::string::npos;
        EXPECT_EQ(c.y_axis, current ? 1 : 0);
        EXPECT_DOUBLE_EQ(c.vector->real_data.back(), current ? 1010.0 : 1.01);
    }
    // Three units, a log y axis or typed y limits: one axis as before.
    for (const char* line :
         {"plot v(1) i(1) db(v(1))", "plot v(1) i(1) ylog", "plot v(1) i(1) ylimit 0 2"}) {
        SCOPED_TRACE(line);
        surface.clear();
        t.run({line});
        EXPECT_FALSE(graph().modern.two_axes);
        EXPECT_EQ(legend_texts()[0], "v(1)");
    }
}

TEST_F(ModernGraph, LegendKeepsOffTheCurves) {
    // Curves that fill one corner after another: the legend goes where none is, and outside on
    // the right when every corner is taken.
    std::vector<double> x, up, down, hump, noise;
    for (int i = 0; i <= 4000; i++) {
        x.push_back(i);
        up.push_back(i);
        down.push_back(4000 - i);
        hump.push_back(4000 - std::fabs(2000 - i) * 2);
        // Jumps between any two heights: the lines cross every part of the grid.
        double r = std::sin(i * 12.9898) * 43758.5453;
        noise.push_back((r - std::floor(r)) * 4000);
    }
    add_plot("Transient Analysis", {{"time", "time", x, {}},
                                    {"up", "voltage", up, {}},
                                    {"down", "voltage", down, {}},
                                    {"hump", "voltage", hump, {}},
                                    {"noise", "voltage", noise, {}}});
    struct Case {
        const char* line;
        bool outside;
    };
    const Case cases[] = {
        {"plot up", false},           {"plot down", false}, {"plot up down", false},
        {"plot up down hump", false}, {"plot noise", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        surface.clear();
        t.run({c.line});
        double bx, by, bw, bh;
        ASSERT_TRUE(legend_box(&bx, &by, &bw, &bh));
        const Viewport& vp = graph().viewport;
        EXPECT_EQ(bx >= vp.x_offset + vp.width, c.outside);
        EXPECT_FALSE(curves_cross(bx, by, bw, bh)) << surface.trace();
        // The box lies on the picture.
        EXPECT_GE(bx, 0);
        EXPECT_LE(bx + bw, graph().absolute.width + 1e-9);
    }
}

TEST_F(ModernGraph, AsLabelsNameTheCurves) {
    add_transient();
    struct Case {
        const char* line;
        const char* legend;  // the legend's entries, "|" between them
    };
    const Case cases[] = {
        {"plot v(in) as \"Input signal\" v(out) as out2", "Input signal|out2"},
        {"plot v(in) v(out) as Lag", "v(in)|Lag"},
        {"plot v(in) + 1 as Shifted", "Shifted"},
        {"plot v(in) as A vs time v(out)", "A|v(out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        surface.clear();
        t.sink.clear();
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), "");
        std::string legend;
        for (const std::string& text : legend_texts()) legend += (legend.empty() ? "" : "|") + text;
        EXPECT_EQ(legend, c.legend);
        // The stored line draws the same graph again.
        std::string first = surface.trace();
        std::string line = graph().command_line;
        surface.clear();
        t.run({line.c_str()});
        EXPECT_EQ(surface.trace(), first) << line;
    }
    // "as" with nothing after it is no label: the word is looked up as a vector.
    t.sink.clear();
    t.run({"plot v(in) as"});
    EXPECT_NE(t.sink.reports(), "");
}

// plot v(out) on an AC plot draws the real part of v(out) against the frequency: the legend
// says so, where a name alone reads as the whole (magnitude-like) value.
TEST_F(ModernGraph, AComplexCurveOnAScaleSaysItIsTheRealPart) {
    add_ac();
    struct Case {
        const char* line;
        const char* legend;  // the legend's entries, "|" between them
    };
    const Case cases[] = {
        {"plot v(out)", "v(out) (real part)"},
        {"plot v(out) mag(v(out)) xlog", "v(out) (real part)|mag(v(out))"},
        {"plot real(v(out)) imag(v(out))", "real(v(out))|imag(v(out))"},
        {"plot v(out) as Gain", "Gain"},
        // Polar and Smith charts draw both parts.
        {"plot v(out) polar", "v(out)"},
        {"plot v(out) smith", "v(out)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        surface.clear();
        t.sink.clear();
        t.run({c.line});
        EXPECT_EQ(t.sink.reports(), "");
        std::string legend;
        for (const std::string& text : legend_texts()) legend += (legend.empty() ? "" : "|") + text;
        EXPECT_EQ(legend, c.legend);
    }
    // The classic style draws the same line without a legend's word about it.
    set_option("graphstyle", VAR_STRING, 0, "classic");
    surface.clear();
    t.run({"plot v(out)"});
    EXPECT_EQ(surface.trace().find("real part"), std::string::npos);
}

TEST_F(ModernGraph, ElevenCurvesChangeDashesAfterTheTenColours) {
    for (int n = 0; n < 12; n++) {
        SCOPED_TRACE(n);
        StylePen pen = gr_modern_curve_pen(n);
        EXPECT_EQ(pen.rgb, kModernPalette[n % 10]);
        EXPECT_EQ(pen.dash, n < 10 ? DashPattern::Solid : DashPattern::Dash);
        for (int m = 0; m < n; m++) {
            StylePen other = gr_modern_curve_pen(m);
            EXPECT_FALSE(other.rgb == pen.rgb && other.dash == pen.dash) << m;
        }
    }
}

// A surface without styled drawing still shows the modern graph through its classic
// primitives.
TEST_F(ModernGraph, SurfaceWithoutStyledDrawingFallsBack) {
    add_transient();
    surface.styled_drawing = false;
    t.run({"plot v(in) v(out) as Lag"});
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_TRUE(primitives("poly").empty());
    EXPECT_TRUE(primitives("stext").empty());
    EXPECT_GT(primitives("line").size(), 400u);
    std::string all = joined(texts());
    for (const char* want : {"time (s)", "voltage (V)", "Lag", "200µ", "-1"})
        EXPECT_NE(all.find(want), std::string::npos) << want;
}

}  // namespace
