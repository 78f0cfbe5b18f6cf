// Long straight curves drawn from their per-column reduction. All points of a curve whose
// device x lies in one viewport column cover that column from the lowest to the highest, so
// the column's first, lowest, highest and last point draw the same picture; where the scale
// runs one way a column's points are found by search and its extremes read from the pyramid.
#include "graphics/curve_reduce.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "graphics/curve.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "session.h"
#include "vectors/minmax_pyramid.h"
#include "vectors/vectors.h"

namespace {

double real_at(const Vector& v, int j) {
    return v.is_real() ? v.real_data[j] : v.complex_data[j].re;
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

    // A whole column gathered elsewhere, coming after every point added so far.
    void add_group(const ColumnGroup& g) {
        finish();
        group_(g);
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

// A column with no more points than this is walked point by point.
constexpr int kFewPoints = 16;

// The first index in [from, to) at which before(j) is false; before is true, then false.
template <class Before>
int partition_index(int from, int to, Before before) {
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (before(mid))
            from = mid + 1;
        else
            to = mid;
    }
    return from;
}

// The reducer's input of a curve whose scale runs one way, on linear axes, given without
// visiting every point: the points the walk would hand it, in the same order, save runs beyond
// either side of the viewport, of which only the ends can be seen; a crowded column is handed
// over whole, its first, lowest, highest and last point found by search.
template <class Reducer>
class SortedCurve {
  public:
    SortedCurve(const Graph& g, const double* x, const double* y, int n, bool rising,
                const MinMaxPyramid& pyramid, Reducer& reducer)
        : g_(g),
          map_(g),
          outside_(g),
          x_(x),
          y_(y),
          n_(n),
          rising_(rising),
          pyramid_(pyramid),
          reducer_(reducer),
          left_(g.viewport.x_offset),
          right_(g.viewport.x_offset + g.viewport.width) {}

    // False, having drawn nothing, where the device x is not finite or not of one sign along
    // the viewport; the walk then draws the curve.
    bool draw() {
        if (!(g_.aspect_x > 0) || !std::isfinite(g_.aspect_y) || g_.aspect_y == 0 ||
            g_.viewport.x_offset < 0)
            return false;
        const int dir = rising_ ? -1 : 1;  // the side the curve comes from
        const int p = partition_index(0, n_, [&](int j) { return outside_.side(x_[j]) == dir; });
        const int q = partition_index(p, n_, [&](int j) { return outside_.side(x_[j]) == 0; });
        if (p < q && (!std::isfinite(raw_x(p)) || !std::isfinite(raw_x(q - 1)))) return false;
        run_ends(0, p);
        if (rising_) {
            const int c0 = partition_index(p, q, [&](int j) { return raw_x(j) < left_; });
            const int c1 = partition_index(c0, q, [&](int j) { return raw_x(j) < right_; });
            const int c2 = partition_index(c1, q, [&](int j) { return raw_x(j) <= right_ + 1; });
            run_ends(p, c0);
            columns(c0, c1);
            walk(c1, c2);
            run_ends(c2, q);
        } else {
            const int c0 = partition_index(p, q, [&](int j) { return raw_x(j) > right_ + 1; });
            const int c1 = partition_index(c0, q, [&](int j) { return raw_x(j) >= right_; });
            const int c2 = partition_index(c1, q, [&](int j) { return raw_x(j) >= left_; });
            run_ends(p, c0);
            walk(c0, c1);
            columns(c1, c2);
            run_ends(c2, q);
        }
        run_ends(q, n_);
        return true;
    }

  private:
    double raw_x(int j) const {
        return gr_linear_device(x_[j], g_.data_window.xmin, g_.aspect_x, g_.viewport.x_offset);
    }
    double raw_y(double y) const {
        return gr_linear_device(y, g_.data_window.ymin, g_.aspect_y, g_.viewport.y_offset);
    }
    DevicePoint point(int j) const {
        DevicePoint p;
        p.index = j;
        map_(x_[j], y_[j], &p.x, &p.y);
        return p;
    }
    void walk(int from, int to) {
        for (int j = from; j < to; j++) reducer_.add(point(j));
    }
    // Points from .. to - 1 lie beyond one side of the clip rectangle: the segments between
    // them draw nothing, only those to their first and from their last point can.
    void run_ends(int from, int to) {
        if (from >= to) return;
        reducer_.add(point(from));
        if (to - 1 > from) reducer_.add(point(to - 1));
    }
    void columns(int from, int to) {
        int j = from;
        while (j < to) {
            const long column = static_cast<long>(raw_x(j));
            const double next = static_cast<double>(column + 1), own = static_cast<double>(column);
            const int end = rising_
                                ? partition_index(j, to, [&](int k) { return raw_x(k) < next; })
                                : partition_index(j, to, [&](int k) { return raw_x(k) >= own; });
            if (end - j <= kFewPoints || !crowded_column(j, end, column)) walk(j, end);
            j = end;
        }
    }
    // A column's group from the pyramid; false where its values are not all finite on the
    // device (the walk then gathers it).
    bool crowded_column(int from, int to, long column) {
        const MinMaxPyramid::Range r = pyramid_.range(y_, from, to);
        if (r.has_nan) return false;
        const double a = raw_y(r.low), b = raw_y(r.high);
        if (!std::isfinite(a) || !std::isfinite(b)) return false;
        const double lowest = std::min(a, b), highest = std::max(a, b);
        auto block_low = [&](double lo, double hi) {
            return std::min(raw_y(lo), raw_y(hi)) <= lowest;
        };
        auto block_high = [&](double lo, double hi) {
            return std::max(raw_y(lo), raw_y(hi)) >= highest;
        };
        const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
        const std::size_t low =
            pyramid_.first(y_, f, t, block_low, [&](double v) { return raw_y(v) <= lowest; });
        const std::size_t high =
            pyramid_.first(y_, f, t, block_high, [&](double v) { return raw_y(v) >= highest; });
        if (low >= t || high >= t) return false;
        reducer_.add_group(ColumnGroup{column, point(from), point(static_cast<int>(low)),
                                       point(static_cast<int>(high)), point(to - 1)});
        return true;
    }

    const Graph& g_;
    const LinearMap map_;
    const OutsideX outside_;
    const double* x_;
    const double* y_;
    int n_;
    bool rising_;
    const MinMaxPyramid& pyramid_;
    Reducer& reducer_;
    double left_, right_;
};

// draw_reduced for a curve whose scale runs one way, reading its crowded columns from the
// pyramid of its values (made on first use and kept with them); false, having drawn nothing,
// where the scale does not run one way or the pyramid cannot be had.
bool draw_from_pyramid(Session& s, const Vector& v, const Vector& xs, int n) {
    const Graph& g = *s.gr.current_graph;
    std::shared_ptr<const ScaleOrder> order = xs.real_data.derived<ScaleOrder>(
        DerivedSlot::ScaleOrder, [](const std::vector<double>& values) {
            return std::make_shared<const ScaleOrder>(
                vec_scale_order(values.data(), values.size()));
        });
    if (!order || *order == ScaleOrder::None) return false;
    std::shared_ptr<const MinMaxPyramid> pyramid = v.real_data.derived<MinMaxPyramid>(
        DerivedSlot::MinMax, [](const std::vector<double>& values) {
            return std::make_shared<const MinMaxPyramid>(values.data(), values.size());
        });
    if (!pyramid) return false;
    SegmentEmitter emit(s, v);
    const bool snap = g.modern.on;
    auto group = [&emit, snap](const ColumnGroup& c) { emit_group(c, snap, emit); };
    ColumnReducer reducer(g, group, std::ref(emit));
    SortedCurve curve(g, xs.real_data.data(), v.real_data.data(), n, *order == ScaleOrder::Rising,
                      *pyramid, reducer);
    if (!curve.draw()) return false;
    reducer.finish();
    return true;
}

}  // namespace

void gr_draw_reduced(Session& s, const Vector& v, const Vector& xs, int n) {
    const Graph& g = *s.gr.current_graph;
    // Most long curves are real values on linear axes: those are mapped inline.
    if (DevMapsLikeGraph(s) && linear_axes(g) && v.is_real() && xs.is_real()) {
        if (s.gr.curve_pyramid && draw_from_pyramid(s, v, xs, n)) return;
        const double* x = xs.real_data.data();
        const double* y = v.real_data.data();
        auto x_at = [x](int j) { return x[j]; };
        auto y_at = [y](int j) { return y[j]; };
        if (!draw_reduced_parallel(s, v, g, n, x_at, y_at, LinearMap(g)))
            draw_reduced(s, v, g, n, x_at, y_at, LinearMap(g));
        return;
    }
    auto on_device = [&s, &g](double x, double y, double* dx, double* dy) {
        return DevDataToDevice(s, g, x, y, dx, dy) == 0;
    };
    auto real_x = [&xs](int j) { return real_at(xs, j); };
    auto real_y = [&v](int j) { return real_at(v, j); };
    draw_reduced(s, v, g, n, real_x, real_y, on_device);
}
