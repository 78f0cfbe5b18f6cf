#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>

#include "plot_fixture.h"
#include "session.h"

namespace {

using CurveBegin = PlotTest;
using Segments = PlotTest;
using CurveModes = PlotTest;
using Reduction = PlotTest;
using KeptCopies = PlotTest;

struct Line {
    int x1, y1, x2, y2, slot;
};

std::vector<Line> lines_of(const std::vector<std::string>& primitives) {
    std::vector<Line> out;
    for (const std::string& p : primitives) {
        Line l{};
        if (std::sscanf(p.c_str(), "line %d %d %d %d %d", &l.x1, &l.y1, &l.x2, &l.y2, &l.slot) == 5)
            out.push_back(l);
    }
    return out;
}

std::unique_ptr<Vector> ramp(int n, double step = 1.0) {
    std::vector<double> v;
    for (int i = 0; i < n; i++) v.push_back(i * step);
    return db_real(v);
}

TEST_F(CurveBegin, ColoursStylesAndPointCharacters) {
    struct Case {
        const char* name;
        GridType grid;
        PlotType style;
        const char* pointchars;  // null: the default
        std::vector<int> colors;
        std::vector<int> styles;  // line styles, or point characters
    };
    const Case cases[] = {
        {"lines",
         GridType::Linear,
         PlotType::Lines,
         nullptr,
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 3},
         {2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 2, 3, 4}},
        {"smith",
         GridType::Smith,
         PlotType::Lines,
         nullptr,
         {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 4},
         {2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7}},
        {"points", GridType::Linear, PlotType::Points, nullptr, {2, 3, 4}, {'o', 'x', 'a'}},
        {"own characters",
         GridType::Linear,
         PlotType::Points,
         "ab",
         {2, 3, 4, 5},
         {'a', 'b', 'a', 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.pointchars)
            set_option("pointchars", VAR_STRING, 0, c.pointchars);
        else
            cp_remvar(s(), "pointchars");
        double xl[2] = {0, 1}, yl[2] = {0, 1};
        ASSERT_EQ(gr_init(s(), xl, yl, c.grid == GridType::Smith ? nullptr : "time", "t", nullptr,
                          1, 0, 0, c.grid, c.style, nullptr, nullptr, 0, 0, "tran1", "plot"),
                  1);
        for (std::size_t i = 0; i < c.colors.size(); i++) {
            auto v = ramp(2);
            v->name = "v" + std::to_string(i);
            gr_curve_begin(s(), *v);
            EXPECT_EQ(v->color_index, c.colors[i]) << i;
            EXPECT_EQ(v->line_style, c.styles[i]) << i;
            ASSERT_EQ(graph().curves.size(), i + 1);
            EXPECT_EQ(graph().curves.front().vector->color_index, c.colors[i]);
            EXPECT_NE(graph().curves.front().vector->flags & FLAG_PERMANENT, 0);
        }
        EXPECT_EQ(s().gr.curve_counter, static_cast<int>(c.colors.size()));
    }
}

TEST_F(CurveBegin, PolesAndZerosGetOnlyTheirMarkAndAColour) {
    ASSERT_EQ(init(0, 1, 0, 1), 1);
    surface.clear();
    // They were left in colour 0 (the background's slot); now each set takes the next curve
    // colour, never the grid's colour 1.
    int colour = 2;
    for (auto [type, mark] : {std::pair{"pole", 'x'}, std::pair{"zero", 'o'}}) {
        auto v = ramp(2);
        v->type = type_index(s(), type);
        gr_curve_begin(s(), *v);
        EXPECT_EQ(v->line_style, mark);
        EXPECT_EQ(v->color_index, colour++);
    }
    EXPECT_TRUE(graph().curves.empty());
    EXPECT_EQ(s().gr.curve_counter, 0);
    EXPECT_EQ(surface.trace(), "");
}

TEST_F(Segments, TicmarksCombsAndPoints) {
    set_option("ticmarks", VAR_NUM, 5);
    ASSERT_EQ(init(0, 20, 0, 20), 1);
    auto v = ramp(11, 2.0);
    auto xs = ramp(11, 2.0);
    surface.clear();
    plotcurve(s(), v.get(), xs.get());
    // Point 0 has no segment, so only points 5 and 10 get their mark.
    EXPECT_EQ(texts(), (std::vector<std::string>{"v", "x", "x"}));
    ASSERT_EQ(graph().texts.size(), 2u);
    EXPECT_EQ(lines_of(primitives("line")).size(), 1u + 10u);  // legend sample and segments

    cp_remvar(s(), "ticmarks");
    double xl[2] = {0, 20}, yl[2] = {0, 20};
    for (PlotType style : {PlotType::Comb, PlotType::Points}) {
        SCOPED_TRACE(static_cast<int>(style));
        gr_init(s(), xl, yl, "time", "t", nullptr, 1, 0, 0, GridType::Linear, style, nullptr,
                nullptr, 0, 0, "tran1", "plot");
        auto y = db_real({4, 30, 10});  // the second point lies above the grid
        auto x = db_real({2, 4, 6});
        surface.clear();
        plotcurve(s(), y.get(), x.get());
        double dx, dy;
        data_to_device(graph(), 2, 4, &dx, &dy);
        int x0 = static_cast<int>(dx), y0 = static_cast<int>(dy);
        std::vector<Line> lines = lines_of(primitives("line"));
        if (style == PlotType::Comb) {
            // Every tooth, the first included, rises from the bottom; the clipped one ends at
            // the top.
            const Viewport& vp = graph().viewport;
            ASSERT_EQ(lines.size(), 1u + 3u);
            EXPECT_EQ(lines[1].x1, x0);
            EXPECT_EQ(lines[1].y1, vp.y_offset);
            EXPECT_EQ(lines[1].y2, y0);
            EXPECT_EQ(lines[2].y2, vp.y_offset + vp.height);
        } else {
            // The point above the grid is not drawn at its clipped end.
            ASSERT_EQ(texts(), (std::vector<std::string>{"o : ", "v", "o", "o"}));
            EXPECT_EQ(primitives("text")[2], "text " + std::to_string(x0 - 4) + " " +
                                                 std::to_string(y0 - 6) + " 13 \"o\"");
        }
    }
}

TEST_F(Segments, OnePointVectorIsAZeroLengthSegment) {
    ASSERT_EQ(init(0, 20, 0, 20), 1);
    auto v = db_real({10});
    auto xs = db_real({5});
    surface.clear();
    plotcurve(s(), v.get(), xs.get());
    std::vector<Line> lines = lines_of(primitives("line"));
    ASSERT_EQ(lines.size(), 2u);
    double dx, dy;
    data_to_device(graph(), 5, 10, &dx, &dy);
    EXPECT_EQ(lines[1].x1, static_cast<int>(dx));
    EXPECT_EQ(lines[1].x1, lines[1].x2);
    EXPECT_EQ(lines[1].y1, lines[1].y2);
    EXPECT_EQ(lines[1].y1, static_cast<int>(dy));
}

TEST_F(CurveModes, GridsizeResamplesOnEvenSteps) {
    ASSERT_EQ(init(0, 1, 0, 1), 1);
    set_option("gridsize", VAR_NUM, 100);
    auto xs = ramp(11, 0.1);
    auto v = ramp(11, 0.1);
    surface.clear();
    plotcurve(s(), v.get(), xs.get());
    EXPECT_EQ(t.sink.reports(), "");
    std::vector<Line> lines = lines_of(primitives("line"));
    ASSERT_EQ(lines.size(), 1u + 100u);
    double dx, dy;
    data_to_device(graph(), 0.99, 0.99, &dx, &dy);
    EXPECT_EQ(lines.back().x2, static_cast<int>(dx));  // 0.99 is the last point; 1 is not drawn
    EXPECT_EQ(lines.back().y2, static_cast<int>(dy));

    // A scale that turns back cannot be resampled.
    auto bent = db_real({0, 0.5, 0.3, 1});
    auto y = db_real({0, 0.3, 0.6, 0.9});
    t.sink.clear();
    surface.clear();
    plotcurve(s(), y.get(), bent.get());
    EXPECT_EQ(t.sink.reports(), "Warning: scale not monotonic, gridsize not relevant.\n");
    EXPECT_EQ(lines_of(primitives("line")).size(), 1u + 3u);
}

TEST_F(CurveModes, PolynomialCurves) {
    ASSERT_EQ(init(-2, 2, 0, 4), 1);
    set_option("polydegree", VAR_NUM, 2);
    set_option("polysteps", VAR_NUM, 4);
    auto xs = db_real({-2, -1, 0, 1, 2});
    auto v = db_real({4, 1, 0, 1, 4});
    surface.clear();
    plotcurve(s(), v.get(), xs.get());
    EXPECT_EQ(t.sink.reports(), "");
    std::vector<Line> lines = lines_of(primitives("line"));
    ASSERT_EQ(lines.size(), 1u + 4u * 5u);  // four intervals of polysteps + 1 segments
    // Every drawn point lies on the parabola through the data.
    const Graph& g = graph();
    for (std::size_t i = 1; i < lines.size(); i++) {
        double x = (lines[i].x2 - g.viewport.x_offset) * g.aspect_x + g.data_window.xmin;
        double y = (lines[i].y2 - g.viewport.y_offset) * g.aspect_y + g.data_window.ymin;
        EXPECT_NEAR(y, x * x, 0.05) << i;
    }

    // A vertical run has no polynomial y(x): the windows are rotated and drawn as x(y).
    auto column = db_real({1, 1, 1, 1});
    auto rising = db_real({0, 1, 2, 3});
    surface.clear();
    plotcurve(s(), rising.get(), column.get());
    lines = lines_of(primitives("line"));
    ASSERT_GT(lines.size(), 1u);
    for (std::size_t i = 1; i < lines.size(); i++) EXPECT_EQ(lines[i].x1, lines[i].x2) << i;

    // Degree 3 on three points: the window is cut to the vector.
    set_option("polydegree", VAR_NUM, 3);
    auto three = db_real({0, 1, 4});
    auto x3 = db_real({0, 1, 2});
    surface.clear();
    plotcurve(s(), three.get(), x3.get());
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(lines_of(primitives("line")).size(), 1u + 2u * 5u);

    // No polynomial at all fits values that are not numbers.
    auto broken = db_real({NAN, NAN, NAN});
    surface.clear();
    plotcurve(s(), broken.get(), x3.get());
    EXPECT_EQ(t.sink.reports(), "plotcurve: Internal Error: ack...\n");
}

// Segments finer than the surface's units show nothing more: an absurd step count draws each
// interval in at most as many segments as the surface is wide, so the plot still ends.
class CurveModesTimed : public CurveModes {};

TEST_F(CurveModesTimed, HugePolystepsAreBoundedByTheSurfaceWidth) {
    ASSERT_EQ(init(-2, 2, 0, 4), 1);
    set_option("polydegree", VAR_NUM, 2);
    set_option("polysteps", VAR_NUM, 2000000000);
    auto xs = db_real({-2, -1, 0, 1, 2});
    auto v = db_real({4, 1, 0, 1, 4});
    surface.clear();
    plotcurve(s(), v.get(), xs.get());
    EXPECT_EQ(t.sink.reports(), "");
    EXPECT_EQ(lines_of(primitives("line")).size(), 1u + 4u * (kVxgWidth + 1u));
}

TEST_F(CurveModes, ComplexAgainstItself) {
    ASSERT_EQ(init_complex(-2, 2, -2, 2, GridType::Linear), 1);
    auto v = std::make_unique<Vector>();
    v->name = "z";
    v->flags = FLAG_COMPLEX;
    v->complex_data = {{0, 0}, {1, 1}, {1, -1}};
    surface.clear();
    plotcurve(s(), v.get(), nullptr);
    std::vector<Line> lines = lines_of(primitives("line"));
    ASSERT_EQ(lines.size(), 1u + 2u);
    double x0, y0, x1, y1, x2, y2;
    data_to_device(graph(), 0, 0, &x0, &y0);
    data_to_device(graph(), 1, 1, &x1, &y1);
    data_to_device(graph(), 1, -1, &x2, &y2);
    EXPECT_EQ(lines[1].x1, static_cast<int>(x0));
    EXPECT_EQ(lines[1].y2, static_cast<int>(y1));
    EXPECT_EQ(lines[2].y2, static_cast<int>(y2));
}

// For every column the lowest and highest end of a curve line, and the box around them all.
std::map<int, std::pair<int, int>> column_spans(const std::vector<Line>& lines) {
    std::map<int, std::pair<int, int>> spans;
    auto add = [&](int x, int y) {
        auto [it, fresh] = spans.try_emplace(x, y, y);
        if (!fresh) it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    };
    for (const Line& l : lines) {
        add(l.x1, l.y1);
        add(l.x2, l.y2);
    }
    return spans;
}

TEST_F(Reduction, SameColumnsAsEverySegment) {
    // A noisy signal of far more points than columns that leaves the grid now and then, on a
    // zoomed window so that points lie beyond both sides.
    const int n = 50000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; i++) {
        x[i] = i * 1e-4;
        y[i] = std::sin(i * 0.013) * 1.3 + 0.4 * std::sin(i * 1.7) + (i % 997 == 0 ? 50 : 0);
    }
    auto run = [&](bool reduce) {
        s().gr.curve_reduction = reduce;
        EXPECT_EQ(init(0.5, 4.5, -1.5, 1.5), 1);
        auto v = db_real(y);
        auto xs = db_real(x);
        surface.clear();
        plotcurve(s(), v.get(), xs.get());
        return lines_of(primitives("line"));
    };
    std::vector<Line> every = run(false), reduced = run(true);
    EXPECT_LT(reduced.size() * 5, every.size());
    EXPECT_EQ(column_spans(reduced), column_spans(every));
}

// The graph's copies share the values they draw: the plot copies nothing, and a later change of
// the vectors gives them values of their own while the graph keeps what it drew.
TEST_F(KeptCopies, ShareTheValuesAndHoldThemAsDrawn) {
    for (int n : {1000, 300007}) {
        SCOPED_TRACE(n);
        add_transient(n);
        t.run({"plot v(in) v(out)"});
        ASSERT_EQ(t.sink.reports(), "");
        const Plot* p = s().vec.current_plot;
        const Vector* in = vec_find_in_plot(s(), "v(in)", s().vec.current_plot);
        const Vector* out = vec_find_in_plot(s(), "v(out)", s().vec.current_plot);
        ASSERT_TRUE(in && out && p->scale);
        {
            const Graph& g = graph();
            ASSERT_EQ(g.curves.size(), 2u);
            EXPECT_TRUE(g.curves[1].vector->real_data.shares_with(in->real_data));
            EXPECT_TRUE(g.curves[0].vector->real_data.shares_with(out->real_data));
            EXPECT_TRUE(g.curves[0].scale->real_data.shares_with(p->scale->real_data));
        }
        const std::vector<double> in_values = in->real_data, out_values = out->real_data,
                                  time_values = p->scale->real_data;
        t.run({"let v(in) = 0", "let time = 0", "let v(out)[2] = 17"});
        out = vec_find_in_plot(s(), "v(out)", s().vec.current_plot);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->real_data[2], 17);
        const Graph& g = graph();
        ASSERT_EQ(g.curves.size(), 2u);
        EXPECT_EQ(g.curves[1].vector->real_data, in_values);
        EXPECT_EQ(g.curves[0].vector->real_data, out_values);
        EXPECT_FALSE(g.curves[0].vector->real_data.shares_with(out->real_data));
        ASSERT_NE(g.curves[0].scale, nullptr);
        EXPECT_EQ(g.curves[0].scale, g.curves[1].scale);
        EXPECT_EQ(g.curves[0].scale->real_data, time_values);
        EXPECT_EQ(g.curves[0].vector->length(), n);
    }
}

// A long curve is reduced on several cores, a stretch of points each: the segments drawn, and
// their order, are those of one walk over the points, also where whole stretches fall into one
// column or beyond the viewport.
TEST_F(Reduction, LongCurveOnSeveralCoresDrawsTheSameSegments) {
    const int n = 300000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; i++) {
        x[i] = i * 1e-5;
        y[i] = std::sin(i * 0.0013) * 1.3 + 0.4 * std::sin(i * 1.7) + (i % 9973 == 0 ? 50 : 0);
    }
    struct Limits {
        double x0, x1, y0, y1;
    };
    // All of it; a few columns of a wide axis; zoomed in; the last stretch past the right edge.
    const Limits kLimits[] = {
        {0, 3, -2, 2}, {-100, 300, -2, 2}, {0.5, 0.9, -1, 1}, {0, 2.1, -2, 2}};
    for (const Limits& l : kLimits) {
        SCOPED_TRACE(std::to_string(l.x0) + " to " + std::to_string(l.x1));
        auto run = [&](bool parallel) {
            s().gr.parallel_curves = parallel;
            EXPECT_EQ(init(l.x0, l.x1, l.y0, l.y1), 1);
            auto v = db_real(y);
            auto xs = db_real(x);
            surface.clear();
            plotcurve(s(), v.get(), xs.get());
            return primitives("line");
        };
        const std::vector<std::string> one = run(false), several = run(true);
        EXPECT_GT(one.size(), 10u);
        EXPECT_EQ(several, one);
    }
}

}  // namespace
