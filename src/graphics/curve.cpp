// Curve drawing: the curve's set-up (style, colour, legend), the three ways of drawing it
// (straight, piecewise polynomial, resampled) and the segment routine they all end in.
#include "graphics/curve.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "graphics/clip.h"
#include "graphics/curve_reduce.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/modern.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/interpolate.h"
#include "vectors/types.h"

namespace {

constexpr int kMaxGridSize = 10000;
constexpr int kDefaultPolySteps = 10;
constexpr int kMaxPolyDegree = 20;
// A straight curve is drawn from its per-column reduction only when it has this many times
// more points than the viewport has columns; below that drawing every segment costs nothing.
constexpr int kReductionFactor = 2;
// Device coordinates are truncated to integers after clipping, so a point belongs to the
// viewport's last column (or row) for anything below the next one: the clip rectangle reaches
// that far to the right and upwards, and a curve along the top or right edge stays visible.
constexpr double kEdgeReach = 1.0 - 1e-9;

int option_number(Session& s, const char* name, int fallback) {
    int n = 0;
    return cp_getvar(s, name, VAR_NUM, &n) ? n : fallback;
}

double real_at(const Vector& v, int j) {
    return v.is_real() ? v.real_data[j] : v.complex_data[j].re;
}

std::vector<double> real_parts(const Vector& v, int n) {
    std::vector<double> out(static_cast<std::size_t>(n));
    for (int j = 0; j < n; j++) out[j] = real_at(v, j);
    return out;
}

// Rising when the second value exceeds the first; every step must then rise (equal neighbours
// break a rising scale), or every step must not rise.
bool monotonic(const Vector& xs) {
    if (xs.length() < 2) return true;
    bool rising = real_at(xs, 1) > real_at(xs, 0);
    for (int j = 0; j + 1 < xs.length(); j++)
        if ((real_at(xs, j) < real_at(xs, j + 1)) != rising) return false;
    return true;
}

// Complex values against themselves: real part on x, imaginary part on y.
void draw_one_value(Session& s, const Vector& v) {
    auto point = [&](int j, double* x, double* y) {
        if (v.is_real()) {
            *x = *y = v.real_data[j];
        } else {
            *x = v.complex_data[j].re;
            *y = v.complex_data[j].im;
        }
    };
    if (v.length() == 1) {
        double x, y;
        point(0, &x, &y);
        gr_segment(s, v, x, y, x, y, 1);
        return;
    }
    // The first point is drawn from itself: a line has no segment there (gr_segment leaves
    // index 0 out), a point or comb plot shows its mark or tooth.
    for (int j = 0; j < v.length(); j++) {
        double x, y, px, py;
        point(j, &x, &y);
        point(j > 0 ? j - 1 : 0, &px, &py);
        gr_segment(s, v, x, y, px, py, j);
    }
}

// Advances the colour counter for a new curve; the colour to draw it in. Colour 1 is the
// grid's, so a counter the device has not set (0, or one colour only) gives colour 2.
int curve_color(Session&, const Graph& g, int& color, int colors) {
    if (color > 0 && ++color == colors)
        color = (g.grid.grid_type == GridType::Smith && colors > 3) ? 4 : 2;
    return color > 1 ? color : 2;
}

bool reducible(Session& s, const Graph& g, int length) {
    return s.gr.curve_reduction && segment_style(s, g) == PlotType::Lines && !g.grid.is_circular &&
           g.ticmarks <= 0 && length > kReductionFactor * std::max(g.viewport.width, 1);
}

// Degree 1 without resampling: a segment from each point to the next.
void draw_straight(Session& s, const Vector& v, const Vector& xs, int n) {
    const Graph& g = *s.gr.current_graph;
    if (reducible(s, g, n)) {
        gr_draw_reduced(s, v, xs, n);
        return;
    }
    for (int j = 0; j < n; j++) {
        double px = j > 0 ? real_at(xs, j - 1) : 0.0;
        double py = j > 0 ? real_at(v, j - 1) : 0.0;
        gr_segment(s, v, real_at(xs, j), real_at(v, j), px, py, j);
    }
    if (n == 1) gr_segment(s, v, real_at(xs, 0), real_at(v, 0), real_at(xs, 0), real_at(v, 0), 1);
}

// The curve put onto gridsize evenly spaced abscissas; false after the error message.
bool draw_resampled(Session& s, const Vector& v, const Vector& xs, int n, int gridsize,
                    int degree) {
    std::vector<double> x = real_parts(xs, n), y = real_parts(v, n);
    double low = HUGE_VAL, high = -HUGE_VAL;
    for (double a : x) {
        low = std::min(low, a);
        high = std::max(high, a);
    }
    double step = (high - low) / gridsize;
    bool rising = n < 2 || x[1] > x[0];
    std::vector<double> nx(static_cast<std::size_t>(gridsize)), ny(nx.size(), 0.0);
    double at = rising ? low : high;
    for (double& a : nx) {
        a = at;
        at = rising ? at + step : at - step;
    }
    if (!ft_interpolate(s, y.data(), ny.data(), x.data(), n, nx.data(), gridsize, degree)) {
        out_errorf(s, s.cp.err_stream, "Error: can't put %s on gridsize %d\n", v.name.c_str(),
                   gridsize);
        return false;
    }
    for (int j = 0; j < gridsize; j++) {
        int p = j > 0 ? j - 1 : 0;
        gr_segment(s, v, nx[j], ny[j], nx[p], ny[p], -1);
    }
    return true;
}

// Sliding polynomial fits through degree + 1 points: y of x, else x of y (rotated), else a
// lower degree. The lowered degree stays for the rest of the curve.
class PolyCurve {
  public:
    PolyCurve(Session& s, const Vector& v, const Vector& xs, int n, int degree)
        : s_(s),
          v_(v),
          x_(real_parts(xs, n)),
          y_(real_parts(v, n)),
          degree_(degree),
          poly_(static_cast<std::size_t>(degree) + 1),
          scratch_((static_cast<std::size_t>(degree) + 1) * (degree + 2)) {}

    void draw() {
        if (!fit_window(0, false)) return;
        for (int i = 0; i < degree_; i++) interval(i, i + 1);
        for (int k = degree_ + 1; k < static_cast<int>(x_.size()); k++) {
            if (!fit_window(k, true)) return;
            interval(k - 1, k);
        }
    }

  private:
    // Fits the window that starts at `at` (the first window) or ends at `at` (the others).
    bool fit_window(int at, bool ending) {
        for (;;) {
            int first = ending ? at - degree_ : at;
            if (poly_fit(&x_[first], &y_[first], poly_.data(), degree_, scratch_.data())) {
                rotated_ = false;
                return true;
            }
            if (poly_fit(&y_[first], &x_[first], poly_.data(), degree_, scratch_.data())) {
                rotated_ = true;
                return true;
            }
            if (degree_ == 1) {
                out_errorf(s_, s_.cp.err_stream, "plotcurve: Internal Error: ack...\n");
                return false;
            }
            degree_--;
        }
    }

    void interval(int i, int j) {
        const std::vector<double>& a = rotated_ ? y_ : x_;
        gr_poly_interval(s_, v_, a[i], a[j], poly_.data(), degree_, rotated_);
    }

    Session& s_;
    const Vector& v_;
    std::vector<double> x_, y_;
    int degree_;
    bool rotated_ = false;
    std::vector<double> poly_, scratch_;
};

// Starts a curve with no marks drawn: the pixel map spans the graph's area (marks outside it,
// which clipping lets through only at the edge, are always drawn).
void forget_marks(Session& s, const Graph& g) {
    GraphState& gr = s.gr;
    const bool marks = gr.curve_marks || g.plot_type != PlotType::Lines;
    gr.marks_width = marks ? std::max(g.absolute.width, 0) + 1 : 0;
    gr.marks_height = marks ? std::max(g.absolute.height, 0) + 1 : 0;
    gr.marks_drawn.assign(
        static_cast<std::size_t>(gr.marks_width) * static_cast<std::size_t>(gr.marks_height),
        false);
}

// True when the curve has put nothing at the pixel yet, which it now takes.
bool first_mark_at(Session& s, int x, int y) {
    GraphState& gr = s.gr;
    if (x < 0 || y < 0 || x >= gr.marks_width || y >= gr.marks_height) return true;
    std::vector<bool>::reference seen =
        gr.marks_drawn[static_cast<std::size_t>(y) * static_cast<std::size_t>(gr.marks_width) +
                       static_cast<std::size_t>(x)];
    if (seen) return false;
    seen = true;
    return true;
}

}  // namespace

// Poles and zeros are marks whatever the graph's plot type.
PlotType segment_style(const Session& s, const Graph& g) {
    return s.gr.curve_marks ? PlotType::Points : g.plot_type;
}

namespace {

// A scale kept by the graph: its own record, the values shared with the database's.
std::shared_ptr<const Vector> scale_copy(const Vector& xs) {
    std::shared_ptr<Vector> copy = vec_dup(&xs, false);
    copy->scale = nullptr;
    copy->list_next = nullptr;
    copy->plot = nullptr;
    copy->copy_of = nullptr;
    copy->real_data = xs.real_data;
    copy->complex_data = xs.complex_data;
    return copy;
}

// Gives the curve just begun a copy of its scale, shared with the curve before it when that one
// was drawn against the same values.
void keep_scale(Graph& g, const Vector* xs) {
    if (!xs || g.curves.empty()) return;
    CurveNode& node = g.curves.front();
    if (g.curves.size() > 1) {
        const std::shared_ptr<const Vector>& prev = g.curves[1].scale;
        if (prev && vec_plain_name(prev.get()) == vec_plain_name(xs) &&
            prev->flags == (xs->flags & ~FLAG_PERMANENT) && prev->real_data == xs->real_data &&
            prev->length() == xs->length() &&
            std::equal(
                prev->complex_data.begin(), prev->complex_data.end(), xs->complex_data.begin(),
                xs->complex_data.end(),
                [](const Complex& a, const Complex& b) { return a.re == b.re && a.im == b.im; })) {
            node.scale = prev;
            return;
        }
    }
    node.scale = scale_copy(*xs);
}

}  // namespace

void plotcurve(Session& s, Vector* v, const Vector* xs) {
    Graph* g = s.gr.current_graph;
    if (!g || !v) return;
    int degree = option_number(s, "polydegree", 1);
    g->degree = degree;
    if (v->length() < degree) degree = v->length();
    // Each point costs a fit of degree + 1 equations: beyond kMaxPolyDegree a curve takes
    // minutes, and such fits fail their own check and fall back to lower degrees anyway.
    if (degree < 1 || degree > kMaxPolyDegree) {
        out_errorf(s, s.cp.err_stream, "Error: polydegree is %d, can't plot...\n", degree);
        return;
    }
    int gridsize = option_number(s, "gridsize", 0);
    if (gridsize < 0 || gridsize > kMaxGridSize) {
        out_errorf(s, s.cp.err_stream, "Error: bad grid size %d\n", gridsize);
        return;
    }
    if (gridsize != 0 && xs && !monotonic(*xs)) {
        out_errorf(s, s.cp.err_stream, "Warning: scale not monotonic, gridsize not relevant.\n");
        gridsize = 0;
    }
    std::size_t curves_before = g->curves.size();
    gr_curve_begin(s, *v);
    if (g->curves.size() > curves_before) {
        keep_scale(*g, xs);
        // Drawn against itself (a chart), the curve keeps the sweep its values came from, so
        // a read-out can name a point's frequency.
        if (!xs && v->scale && v->scale != v) g->curves.front().sweep = scale_copy(*v->scale);
    }
    if (!xs) {
        draw_one_value(s, *v);
        DevFlush(s);
        return;
    }
    int n = std::min(v->length(), xs->length());
    // A window of degree + 1 points must fit in the curve.
    if (degree > 1 && degree >= n) degree = std::max(n - 1, 1);
    if (degree == 1 && gridsize == 0) {
        draw_straight(s, *v, *xs, n);
        DevFlush(s);
        return;
    }
    if (gridsize < degree + 1) gridsize = 0;
    if (gridsize > 0) {
        if (draw_resampled(s, *v, *xs, n, gridsize, degree)) DevFlush(s);
        return;
    }
    if (n >= degree + 1) PolyCurve(s, *v, *xs, n, degree).draw();
    DevFlush(s);
}

void gr_curve_begin(Session& s, Vector& v) {
    Graph* g = s.gr.current_graph;
    if (!g) return;
    const DisplayDevice* d = s.gr.current_device;
    int styles = d ? d->num_linestyles : 0;
    int colors = d ? d->num_colors : 0;
    int& color = s.gr.color_counter;
    const char* type = type_name(s, v.type);
    bool pole = type && std::string_view(type) == "pole";
    bool zero = type && std::string_view(type) == "zero";
    s.gr.curve_marks = pole || zero;
    forget_marks(s, *g);
    if (s.gr.curve_marks) {
        // Marks in a colour of their own, not the grid's: poles and zeros get no legend, so
        // the colour is the only thing that sets them off the chart.
        v.line_style = pole ? 'x' : 'o';
        v.color_index = curve_color(s, *g, color, colors);
        return;
    }
    const std::string& chars = s.gr.point_chars;
    bool points = g->plot_type == PlotType::Points;
    int& style = s.gr.linestyle_counter;
    // A ghost takes the light pen and leaves the counters to the curves it stands under.
    const bool ghost = s.gr.curve_counter < g->ghost_curves;
    const int kept_style = style, kept_color = color;
    if (points) {
        if (style >= 1 && static_cast<std::size_t>(style - 1) < chars.size())
            style++;
        else
            style = 2;
    } else if (style > 0) {
        if (++style == styles) style = 2;
    }
    v.color_index = curve_color(s, *g, color, colors);
    if (ghost) v.color_index = kGhostColor;

    if (points) {
        std::size_t at = static_cast<std::size_t>(style - 2);
        v.line_style = at < chars.size() ? static_cast<unsigned char>(chars[at]) : 'o';
    } else {
        v.line_style = style;
    }
    if (ghost) {
        style = kept_style;
        color = kept_color;
    }

    std::unique_ptr<Vector> copy = vec_dup(&v, false);
    copy->line_style = v.line_style;
    copy->color_index = v.color_index;
    copy->flags |= FLAG_PERMANENT;
    // The copy lives with the graph, beyond the command that made the original: it must not
    // point into the database, whose temporaries go at the next command.
    copy->scale = nullptr;
    copy->list_next = nullptr;
    copy->plot = nullptr;
    copy->real_data = v.real_data;
    copy->complex_data = v.complex_data;
    g->curves.push_front(CurveNode{std::move(copy), nullptr});
    if (s.gr.next_legend.empty()) {
        gr_legend_entry(s, *g, s.gr.curve_counter, v);
    } else {
        Vector named;
        named.name = std::move(s.gr.next_legend);
        named.color_index = v.color_index;
        named.line_style = v.line_style;
        s.gr.next_legend.clear();
        gr_legend_entry(s, *g, s.gr.curve_counter, named);
    }
    s.gr.curve_counter++;
}

void gr_segment(Session& s, const Vector& v, double x, double y, double px, double py, int index) {
    const Graph* g = s.gr.current_graph;
    if (!g) return;
    if (segment_style(s, *g) == PlotType::Lines && index == 0) return;
    double dx = 0, dy = 0, dpx = 0, dpy = 0;
    if (DevDataToDevice(s, *g, px, py, &dpx, &dpy) != 0) return;
    if (DevDataToDevice(s, *g, x, y, &dx, &dy) != 0) return;
    gr_segment_device(s, v, dx, dy, dpx, dpy, index);
}

void gr_segment_device(Session& s, const Vector& v, double x, double y, double px, double py,
                       int index) {
    Graph* g = s.gr.current_graph;
    if (!g) return;
    if (g->modern.on) return gr_modern_segment(s, *g, v, x, y, px, py, index);
    const PlotType style = segment_style(s, *g);
    if (style == PlotType::Lines && index == 0) return;
    double x1 = px, y1 = py, x2 = x, y2 = y;
    int outside;
    if (g->grid.is_circular) {
        const Grid& grid = g->grid;
        outside = clip_to_circle(x1, y1, x2, y2, grid.xaxis.circular.center,
                                 grid.yaxis.circular.center, grid.xaxis.circular.radius);
    } else {
        const Viewport& vp = g->viewport;
        outside =
            clip_to_rect(x1, y1, x2, y2, vp.x_offset, vp.y_offset,
                         vp.x_offset + vp.width + kEdgeReach, vp.y_offset + vp.height + kEdgeReach);
    }
    if (outside) return;
    bool moved = x2 != x || y2 != y;
    if (style == PlotType::Points) {
        if (moved) return;
    } else {
        DevSelectLinestyle(s, v.line_style);
    }
    DevSelectColor(s, v.color_index);
    int ex = gr_device_int(x2), ey = gr_device_int(y2);
    int mark_x = gr_device_int(static_cast<double>(ex) - g->font_width / 2);
    int mark_y = gr_device_int(static_cast<double>(ey) - g->font_height / 2);
    switch (style) {
        case PlotType::Lines:
            DevDrawLine(s, gr_device_int(x1), gr_device_int(y1), ex, ey);
            if (g->ticmarks > 0 && index >= 0 && index % g->ticmarks == 0) {
                DevDrawText(s, "x", mark_x, mark_y);
                graph_save_text(*g, "x", mark_x, mark_y);
            }
            break;
        case PlotType::Comb: {
            // A tooth from the foot to the point: one to the same point covers the same pixels.
            if (!first_mark_at(s, ex, ey)) break;
            double bx = 0, by = 0;
            if (DevDataToDevice(s, *g, 0.0, g->data_window.ymin, &bx, &by) != 0) return;
            DevDrawLine(s, ex, gr_device_int(by), ex, ey);
            break;
        }
        case PlotType::Points: {
            if (!first_mark_at(s, ex, ey)) break;
            char mark = static_cast<char>(v.line_style & 0xff);
            DevDrawText(s, std::string_view(&mark, 1), mark_x, mark_y);
            break;
        }
    }
}

void gr_poly_interval(Session& s, const Vector& v, double from, double to, const double* poly,
                      int degree, bool rotated) {
    // More segments than the surface has units across cannot show more of the curve; the
    // bound keeps an absurd step count from drawing for hours.
    int steps = std::clamp(option_number(s, "polysteps", kDefaultPolySteps), 0, kVxgWidth);
    double step = (to - from) / (steps + 1);
    auto at = [&](double t, double* x, double* y) {
        double p = poly_eval(t, poly, degree);
        *x = rotated ? p : t;
        *y = rotated ? t : p;
    };
    double px, py;
    at(from, &px, &py);
    for (int k = 1; k <= steps + 1; k++) {
        double x, y;
        at(from + k * step, &x, &y);
        gr_segment(s, v, x, y, px, py, -1);
        px = x;
        py = y;
    }
}
