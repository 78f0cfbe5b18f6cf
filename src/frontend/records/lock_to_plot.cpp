/*
 * Finds the point that the mouse locks to on a rectangular grid. A graph against a scale is handed
 * to cursor_lock_at_x, and its answer is repacked. A graph of values against themselves is
 * searched here: placed_points maps each curve into viewport units, the closest curve is chosen,
 * and its data point nearest the mouse is returned. The distances are squared throughout, which
 * leaves their order unchanged and needs no square root.
 */
#include "frontend/records/lock_to_plot.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "frontend/records/cursors.h"

namespace {

// One axis from data values to viewport units.
struct AxisMap {
    bool log = false;
    double origin = 0, factor = 0;

    AxisMap(double low, double high, int from, int to, bool logarithmic) : log(logarithmic) {
        const double a = log ? std::log10(low) : low, b = log ? std::log10(high) : high;
        origin = a;
        // Viewport units per data unit, or per decade on a log axis. An empty range makes this
        // infinite or NaN, and operator() then rejects the result.
        factor = (to - from) / (b - a);
    }
    // Nothing for a value the axis cannot show.
    std::optional<double> operator()(double v) const {
        if (log && !(v > 0)) return std::nullopt;
        const double u = ((log ? std::log10(v) : v) - origin) * factor;
        if (!std::isfinite(u)) return std::nullopt;
        return u;
    }
};

// Keeps the data value beside its viewport position, so the answer can be given in data units
// without mapping back.
struct Placed {
    double x = 0, y = 0;  // viewport units
    DataPoint data;
    int index = 0;
};

double real_at(const Vector& v, int j) {
    return v.is_real() ? v.real_data[j] : v.complex_data[j].re;
}

// The curve's points as drawn: against its scale, against the point index without one, and
// real against imaginary part on a graph of values against themselves.
std::vector<Placed> placed_points(const Graph& graph, const CurveNode& curve, const AxisMap& mx,
                                  const AxisMap& my) {
    const Vector& v = *curve.vector;
    const Vector* scale = curve.scale.get();
    int n = v.length();
    // The scale limits the count only when it supplies the abscissas; a graph of values against
    // themselves does not read it.
    if (!graph.one_value && scale) n = std::min(n, scale->length());
    std::vector<Placed> out;
    out.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int j = 0; j < n; j++) {
        // length() is not relied on to match the array being read, so the loop also ends where the
        // stored samples end.
        if (v.is_real() ? j >= int(v.real_data.size()) : j >= int(v.complex_data.size())) break;
        DataPoint d;
        if (graph.one_value) {
            d.x = real_at(v, j);
            d.y = v.is_real() ? v.real_data[j] : v.complex_data[j].im;
        } else {
            if (scale && (scale->is_real() ? j >= int(scale->real_data.size())
                                           : j >= int(scale->complex_data.size())))
                break;
            d.x = scale ? real_at(*scale, j) : double(j);
            d.y = real_at(v, j);
        }
        const std::optional<double> x = mx(d.x), y = my(d.y);
        // A point that cannot be placed is skipped, so positions in out may differ from sample
        // numbers; index keeps the sample's own number.
        if (x && y) out.push_back({*x, *y, d, j});
    }
    return out;
}

double squared(double x, double y) { return x * x + y * y; }

// The squared distance from (px, py) to the segment a-b.
double segment_distance(double px, double py, const Placed& a, const Placed& b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = squared(dx, dy);
    double t = len > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len : 0;
    // Limits the foot of the perpendicular to the segment. For a = (0, 0), b = (10, 0) and the
    // mouse at (13, 4), t is 1.3 and becomes 1, giving 9 + 16 = 25. Two coinciding points give t =
    // 0, hence the distance to a.
    t = std::clamp(t, 0.0, 1.0);
    return squared(px - (a.x + t * dx), py - (a.y + t * dy));
}

std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return name.substr(first, name.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::optional<LockedPoint> lock_to_plot(const Graph& graph, const ShownGraph& g, DataPoint mouse) {
    if (g.grid_type == GridType::Polar || g.grid_type == GridType::Smith) return std::nullopt;
    if (!graph.one_value) {
        const std::optional<CurveAtX> at = cursor_lock_at_x(graph, g, mouse);
        if (!at) return std::nullopt;
        // The curve name here is the legend text, so a label set on the curve is used when there
        // is one.
        return LockedPoint{at->point, at->curve, at->index};
    }
    const ViewportBounds& vp = g.viewport;
    if (vp.right <= vp.left || vp.top <= vp.bottom) return std::nullopt;
    if (!(g.xmax > g.xmin) || !(g.ymax > g.ymin)) return std::nullopt;
    const AxisMap mx(g.xmin, g.xmax, vp.left, vp.right, zoom_x_is_log(g.grid_type));
    const AxisMap my(g.ymin, g.ymax, vp.bottom, vp.top, zoom_y_is_log(g.grid_type));
    const std::optional<double> px = mx(mouse.x), py = my(mouse.y);
    if (!px || !py) return std::nullopt;

    const bool lines = graph.plot_type == PlotType::Lines;
    double best = std::numeric_limits<double>::infinity();
    std::optional<LockedPoint> found;
    // Oldest curve first, so that of two curves as near the first drawn wins.
    for (auto it = graph.curves.rbegin(); it != graph.curves.rend(); ++it) {
        if (!it->vector) continue;
        const std::vector<Placed> points = placed_points(graph, *it, mx, my);
        if (points.empty()) continue;
        double curve_distance = std::numeric_limits<double>::infinity();
        // Points into this curve's own list, so the data is copied into found before the list goes
        // away.
        const Placed* nearest = nullptr;
        double nearest_distance = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < points.size(); k++) {
            const double d = squared(*px - points[k].x, *py - points[k].y);
            if (d < nearest_distance) {
                nearest_distance = d;
                nearest = &points[k];
            }
            // Segments count only for a line plot, and the last point starts none.
            if (lines && k + 1 < points.size())
                curve_distance =
                    std::min(curve_distance, segment_distance(*px, *py, points[k], points[k + 1]));
        }
        // For plots without lines, or a line of one point, no segment was measured and this is
        // what gives the curve a distance.
        curve_distance = std::min(curve_distance, nearest_distance);
        if (curve_distance < best) {
            best = curve_distance;
            // The segment may decide which curve wins, but the result is one of its data points: a
            // mouse over the middle of a long segment still reads the nearer sample.
            found = LockedPoint{nearest->data, trimmed(it->vector->name), nearest->index};
        }
    }
    return found;
}
