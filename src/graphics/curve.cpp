// Curve drawing: the curve's set-up (style, colour, legend), the three ways of drawing it
// (straight, piecewise polynomial, resampled) and the segment routine they all end in.
#include "graphics/curve.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "graphics/clip.h"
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

struct DevicePoint {
    double x = 0.0;
    double y = 0.0;
    int index = 0;
};

// The points of one column of the viewport that a straight curve passes through in a row.
struct ColumnGroup {
    long column = 0;
    DevicePoint first, low, high, last;
};

// Draws the points a column keeps, in order: its first point, its lowest and highest (by
// index, when they are neither its first nor its last) and its last. With snap (the modern
// style, drawn with fractional coordinates) the points go to the column's middle, so that its
// segments cover it whole as the truncated ones do.
template <class Emit>
void emit_group(ColumnGroup g, bool snap, Emit& emit) {
    if (snap) {
        for (DevicePoint* p : {&g.first, &g.low, &g.high, &g.last})
            p->x = static_cast<double>(g.column) + 0.5;
    }
    emit(g.first);
    const DevicePoint* a = g.low.index < g.high.index ? &g.low : &g.high;
    const DevicePoint* b = g.low.index < g.high.index ? &g.high : &g.low;
    for (const DevicePoint* p : {a, b})
        if (p->index != g.first.index && p->index != g.last.index) emit(*p);
    if (g.last.index != g.first.index) emit(g.last);
}

// Draws a straight curve from fewer segments with the same picture. All points whose device
// x lies in one column of the viewport are joined by segments that are vertical once turned
// into integers, so together they cover that column from the lowest to the highest point;
// the first, lowest, highest and last point of the column cover the same pixels. Segments
// between columns, and points outside the viewport's columns, are drawn as they are. Each
// finished column goes to group(g), each point outside the columns to point(p).
template <class Group, class Point>
class ColumnReducer {
  public:
    ColumnReducer(const Graph& g, Group group, Point point)
        : group_(group),
          point_(point),
          left_(g.viewport.x_offset),
          right_(g.viewport.x_offset + g.viewport.width) {}

    void add(const DevicePoint& p) {
        bool in_columns = p.x >= left_ && p.x < right_;
        long column = in_columns ? static_cast<long>(p.x) : 0;
        if (active_ && in_columns && column == open_.column) {
            if (p.y < open_.low.y) open_.low = p;
            if (p.y > open_.high.y) open_.high = p;
            open_.last = p;
            return;
        }
        finish();
        if (in_columns) {
            active_ = true;
            open_ = ColumnGroup{column, p, p, p, p};
        } else {
            point_(p);
        }
    }

    void finish() {
        if (!active_) return;
        active_ = false;
        group_(open_);
    }

    // The column being gathered, not yet finished; null when none.
    const ColumnGroup* open() const { return active_ ? &open_ : nullptr; }

  private:
    Group group_;
    Point point_;
    double left_, right_;
    bool active_ = false;
    ColumnGroup open_;
};

// Draws the points handed to it, each as the segment from the point before it.
class SegmentEmitter {
  public:
    SegmentEmitter(Session& s, const Vector& v) : s_(s), v_(v) {}
    void operator()(const DevicePoint& p) {
        const DevicePoint& from = started_ ? previous_ : p;
        gr_segment_device(s_, v_, p.x, p.y, from.x, from.y, p.index);
        previous_ = p;
        started_ = true;
    }

  private:
    Session& s_;
    const Vector& v_;
    DevicePoint previous_;
    bool started_ = false;
};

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

// Which side of a linear x axis's viewport an abscissa lies on, two device columns clear of
// it: -1 left, 1 right, 0 near or inside (or not a number, or a log axis).
class OutsideX {
  public:
    explicit OutsideX(const Graph& g) {
        GridType t = g.grid.grid_type;
        if (t == GridType::LogLog || t == GridType::XLog || !(g.aspect_x > 0)) return;
        const double margin = 2 * g.aspect_x;
        left_ = g.data_window.xmin - margin;
        right_ = g.data_window.xmin + (g.viewport.width + 1) * g.aspect_x + margin;
    }
    int side(double x) const { return x < left_ ? -1 : x > right_ ? 1 : 0; }

  private:
    double left_ = -HUGE_VAL, right_ = HUGE_VAL;
};

// Whether point j of a curve whose abscissas x_at gives goes to the reducer: a segment whose
// two ends lie on the same side beyond the viewport is clipped away whole, so of a run of such
// points (most of a zoomed curve) only its first and last are drawn, the ones that join it to
// the rest. Walks j from a given point on, carrying the sides of the neighbours.
template <class X>
class PointFilter {
  public:
    PointFilter(const Graph& g, int n, X x_at, int from)
        : outside_(g),
          n_(n),
          x_at_(x_at),
          side_(from > 0 ? outside_.side(x_at(from - 1)) : 0),
          next_side_(from < n ? outside_.side(x_at(from)) : 0) {}
    // Point j, the one after the point asked for before.
    bool keeps(int j) {
        const int previous_side = side_;
        side_ = next_side_;
        next_side_ = j + 1 < n_ ? outside_.side(x_at_(j + 1)) : 0;
        return !(side_ != 0 && side_ == previous_side && side_ == next_side_);
    }

  private:
    const OutsideX outside_;
    int n_;
    X x_at_;
    int side_, next_side_;
};

// A curve of more points than columns through the reducer. map gives a point's device
// coordinates; false stops the curve.
template <class X, class Y, class Map>
void draw_reduced(Session& s, const Vector& v, const Graph& g, int n, X x_at, Y y_at, Map map) {
    SegmentEmitter emit(s, v);
    const bool snap = g.modern.on;
    auto group = [&emit, snap](const ColumnGroup& c) { emit_group(c, snap, emit); };
    ColumnReducer reducer(g, group, std::ref(emit));
    PointFilter filter(g, n, x_at, 0);
    for (int j = 0; j < n; j++) {
        if (!filter.keeps(j)) continue;
        double dx = 0, dy = 0;
        if (!map(x_at(j), y_at(j), &dx, &dy)) return;
        reducer.add(DevicePoint{dx, dy, j});
    }
    reducer.finish();
}

// What the reducer made of one stretch of a curve, started afresh: its finished columns and
// points in order, the column still open at its end, and the first point it was given.
struct ReducedStretch {
    struct Event {
        bool is_group = false;
        ColumnGroup group;  // when is_group
        DevicePoint point;  // otherwise
    };
    std::vector<Event> events;
    std::optional<ColumnGroup> open;
    int first_added = -1;  // -1: no point of the stretch went to the reducer
};

// Reduces points from .. to - 1 as draw_reduced does, recording instead of drawing.
template <class X, class Y, class Map>
void reduce_stretch(const Graph& g, int n, X x_at, Y y_at, Map map, int from, int to,
                    ReducedStretch& out) {
    auto group = [&out](const ColumnGroup& c) { out.events.push_back({true, c, {}}); };
    auto point = [&out](const DevicePoint& p) { out.events.push_back({false, {}, p}); };
    ColumnReducer reducer(g, group, point);
    PointFilter filter(g, n, x_at, from);
    for (int j = from; j < to; j++) {
        if (!filter.keeps(j)) continue;
        double dx = 0, dy = 0;
        map(x_at(j), y_at(j), &dx, &dy);
        if (out.first_added < 0) out.first_added = j;
        reducer.add(DevicePoint{dx, dy, j});
    }
    if (const ColumnGroup* open = reducer.open()) out.open = *open;
}

// Two stretches' shares of one column, as one reducer would have gathered them.
ColumnGroup joined(const ColumnGroup& before, const ColumnGroup& after) {
    ColumnGroup g = before;
    if (after.low.y < g.low.y) g.low = after.low;
    if (after.high.y > g.high.y) g.high = after.high;
    g.last = after.last;
    return g;
}

constexpr int kParallelCurvePoints = 1 << 18;
constexpr unsigned kMaxCurveThreads = 8;

// draw_reduced for a long curve whose mapping cannot fail, the points reduced on several
// cores, a stretch each, and the stretches then drawn in order: a column that one stretch
// leaves open and the next goes on with is joined into one. False when it could not be done
// so (too short a curve, no threads to be had, no memory): draw_reduced then draws it.
template <class X, class Y, class Map>
bool draw_reduced_parallel(Session& s, const Vector& v, const Graph& g, int n, X x_at, Y y_at,
                           Map map) {
    const unsigned threads =
        std::min(std::max(1u, std::thread::hardware_concurrency()), kMaxCurveThreads);
    if (!s.gr.parallel_curves || n < kParallelCurvePoints || threads < 2) return false;
    std::vector<ReducedStretch> parts(threads);
    std::vector<char> done(threads, 0);
    auto work = [&](unsigned t) {
        const int from = static_cast<int>(static_cast<long long>(n) * t / threads);
        const int to = static_cast<int>(static_cast<long long>(n) * (t + 1) / threads);
        try {
            reduce_stretch(g, n, x_at, y_at, map, from, to, parts[t]);
            done[t] = 1;
        } catch (const std::bad_alloc&) {
        }
    };
    std::vector<std::thread> pool;
    try {
        for (unsigned t = 1; t < threads; t++) pool.emplace_back(work, t);
    } catch (const std::system_error&) {
        for (unsigned t = static_cast<unsigned>(pool.size()) + 1; t < threads; t++) work(t);
    }
    work(0);
    for (std::thread& t : pool) t.join();
    if (std::find(done.begin(), done.end(), 0) != done.end()) return false;

    SegmentEmitter emit(s, v);
    const bool snap = g.modern.on;
    std::optional<ColumnGroup> pending;
    for (const ReducedStretch& part : parts) {
        if (part.first_added < 0) continue;  // the open column goes on past it
        std::size_t next = 0;
        // The stretch's first column, when its first point began it.
        const ColumnGroup* head = nullptr;
        if (!part.events.empty() && part.events[0].is_group &&
            part.events[0].group.first.index == part.first_added)
            head = &part.events[0].group;
        else if (part.events.empty() && part.open && part.open->first.index == part.first_added)
            head = &*part.open;
        if (pending && head && head->column == pending->column) {
            ColumnGroup whole = joined(*pending, *head);
            pending.reset();
            if (head == &*part.open && part.events.empty()) {
                pending = whole;
                continue;
            }
            emit_group(whole, snap, emit);
            next = 1;
        } else if (pending) {
            emit_group(*pending, snap, emit);
            pending.reset();
        }
        for (std::size_t k = next; k < part.events.size(); k++) {
            const ReducedStretch::Event& e = part.events[k];
            if (e.is_group)
                emit_group(e.group, snap, emit);
            else
                emit(e.point);
        }
        pending = part.open;
    }
    if (pending) emit_group(*pending, snap, emit);
    return true;
}

// The mapping of data_to_device for a graph whose axes are both linear.
struct LinearMap {
    explicit LinearMap(const Graph& g)
        : xmin(g.data_window.xmin),
          ymin(g.data_window.ymin),
          aspect_x(g.aspect_x),
          aspect_y(g.aspect_y),
          x_offset(g.viewport.x_offset),
          y_offset(g.viewport.y_offset) {}
    bool operator()(double x, double y, double* dx, double* dy) const {
        double a = gr_linear_device(x, xmin, aspect_x, x_offset);
        double b = gr_linear_device(y, ymin, aspect_y, y_offset);
        *dx = std::isfinite(a) ? a : kDeviceFar;
        *dy = std::isfinite(b) ? b : kDeviceFar;
        return true;
    }
    double xmin, ymin, aspect_x, aspect_y;
    int x_offset, y_offset;
};

bool linear_axes(const Graph& g) {
    GridType t = g.grid.grid_type;
    return t != GridType::LogLog && t != GridType::XLog && t != GridType::YLog;
}

// Degree 1 without resampling: a segment from each point to the next.
void draw_straight(Session& s, const Vector& v, const Vector& xs, int n) {
    const Graph& g = *s.gr.current_graph;
    if (reducible(s, g, n)) {
        auto on_device = [&s, &g](double x, double y, double* dx, double* dy) {
            return DevDataToDevice(s, g, x, y, dx, dy) == 0;
        };
        auto real_x = [&xs](int j) { return real_at(xs, j); };
        auto real_y = [&v](int j) { return real_at(v, j); };
        // Most long curves are real values on linear axes: those are mapped inline.
        if (DevMapsLikeGraph(s) && linear_axes(g) && v.is_real() && xs.is_real()) {
            const double* x = xs.real_data.data();
            const double* y = v.real_data.data();
            auto x_at = [x](int j) { return x[j]; };
            auto y_at = [y](int j) { return y[j]; };
            if (!draw_reduced_parallel(s, v, g, n, x_at, y_at, LinearMap(g)))
                draw_reduced(s, v, g, n, x_at, y_at, LinearMap(g));
        } else {
            draw_reduced(s, v, g, n, real_x, real_y, on_device);
        }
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
    std::shared_ptr<Vector> copy = vec_dup(xs, false);
    copy->scale = nullptr;
    copy->list_next = nullptr;
    copy->plot = nullptr;
    copy->copy_of = nullptr;
    node.scale = copy;
    copy->real_data = xs->real_data;
    copy->complex_data = xs->complex_data;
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
    if (g->curves.size() > curves_before) keep_scale(*g, xs);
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
    gr_legend_entry(s, *g, s.gr.curve_counter, v);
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
