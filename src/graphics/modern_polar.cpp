// The polar chart in the modern style: magnitude rings at a 1-2-5 step labelled in SI form
// with the data's unit, angle spokes labelled in degrees, a light grey grid inside a black
// outer circle; and the round chart place both modern charts share.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/graph.h"
#include "graphics/grid.h"
#include "graphics/modern.h"
#include "graphics/modern_chart.h"
#include "graphics/modern_ticks.h"
#include "session.h"
#include "util/output.h"
#include "vectors/types.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLabelGap = 4.0;  // logical units between the outer circle and a label
// Past this the window's half-side would overflow (as the classic chart refuses it).
constexpr double kMaxRadius = 1e306;
constexpr int kMostRings = 6;
// Circles larger than this (logical units) are drawn as polylines through their visible part.
constexpr double kLargeArc = 1e4;
constexpr int kArcPoints = 96;

struct Label {
    std::string text;
    double x, y;
    TextStyle style;
};

// A label just outside the chart in the direction phi, aligned so that it never reaches in.
TextStyle outside_style(double phi) {
    double c = std::cos(phi), s = std::sin(phi);
    TextAlignH h = c > 0.3 ? TextAlignH::Left : c < -0.3 ? TextAlignH::Right : TextAlignH::Center;
    TextAlignV v = s > 0.3 ? TextAlignV::Bottom : s < -0.3 ? TextAlignV::Top : TextAlignV::Middle;
    return gr_text_style(kModernLabelSize, h, v);
}

// A ring's magnitude as the linear axes write their values: the prefix of its own size and
// the decimals the step needs (past the prefixes the exponent form), then the unit.
std::string ring_label(double value, double step, const std::string& unit) {
    int power = static_cast<int>(std::floor(std::log10(value) / 3 + 1e-9));
    int step_digits = static_cast<int>(std::floor(std::log10(step) + 1e-9));
    return gr_si_label(value, power, std::max(0, 3 * power - step_digits)) + unit;
}

bool centred(const DataWindow& dw) { return dw.xmin + dw.xmax == 0 && dw.ymin + dw.ymax == 0; }

// The far point where the ray from the origin at angle a leaves the chart, in data units;
// false when the ray misses it.
bool exit_point(const DataWindow& dw, double a, double* x, double* y) {
    double half = (dw.xmax - dw.xmin) / 2;
    if (!(half > 0)) return false;
    // In units of the chart's radius, so that no square overflows for huge charts.
    double cx = (dw.xmin + dw.xmax) / 2 / half, cy = (dw.ymin + dw.ymax) / 2 / half;
    double dx = std::cos(a), dy = std::sin(a);
    double along = dx * cx + dy * cy;
    double d = along * along - (cx * cx + cy * cy) + 1;
    if (!(d >= 0)) return false;
    double t = along + std::sqrt(d);
    if (!(t > 0)) return false;
    *x = t * half * dx;
    *y = t * half * dy;
    return std::isfinite(*x) && std::isfinite(*y);
}

void rings(ModernCanvas& c, const Graph& g, const ChartMap& m, const std::string& unit,
           std::vector<Label>& labels) {
    const DataWindow& dw = g.data_window;
    const CircularAxis& xa = g.grid.xaxis.circular;
    const CircularAxis& ya = g.grid.yaxis.circular;
    double step = gr_modern_polar_rings(ya.mrad - xa.mrad).step;
    if (!(step > 0)) return;
    // The labels run along the line from the origin through the chart's centre, or between
    // the first two spokes when the origin is the centre.
    double cx = (dw.xmin + dw.xmax) / 2, cy = (dw.ymin + dw.ymax) / 2;
    double a = centred(dw) ? 15 * kPi / 180 : std::atan2(cy, cx);
    TextStyle style =
        gr_text_style(kModernLabelSize, TextAlignH::Left, TextAlignV::Bottom, kModernTextRgb);
    // At most kMostRings + 1 rings cross the chart; far from the origin the ring radii may
    // no longer differ by a step in the last digits, and the count ends the loop.
    double first = std::max(1.0, std::ceil(xa.mrad / step - 1e-9));
    for (int i = 0; i <= kMostRings + 1; i++) {
        double r = (first + i) * step;
        if (!(r < ya.mrad * (1 - 1e-9))) break;
        gr_modern_chart_arc(c, g, m, 0, 0, r, 0, 0);
        double lx = r * std::cos(a), ly = r * std::sin(a);
        if (std::hypot(lx - cx, ly - cy) < (dw.xmax - dw.xmin) / 2)
            labels.push_back({ring_label(r, step, unit), m.x(lx) + 2, m.y(ly) + 2, style});
    }
    if (centred(dw))
        labels.push_back({ring_label(ya.mrad, step, unit), m.x(ya.mrad * std::cos(a)) + 2,
                          m.y(ya.mrad * std::sin(a)) + 2, style});
}

void spokes(ModernCanvas& c, const Graph& g, const ChartMap& m, std::vector<Label>& labels) {
    const DataWindow& dw = g.data_window;
    double cx = (dw.xmin + dw.xmax) / 2, cy = (dw.ymin + dw.ymax) / 2;
    double half = (dw.xmax - dw.xmin) / 2;
    double dist = std::hypot(cx, cy);
    double span = dist <= half ? 360 : 2 * std::asin(half / dist) * 180 / kPi;
    int step = gr_modern_spoke_step(span);
    double gap = kLabelGap / c.unit_aspect();
    for (int deg = 0; deg < 360; deg += step) {
        double a = deg * kPi / 180, ex, ey;
        if (!exit_point(dw, a, &ex, &ey)) continue;
        c.line(m.x(0), m.y(0), m.x(ex), m.y(ey));
        // Outwards from the chart's centre at the exit point.
        double phi = std::atan2(ey - cy, ex - cx);
        labels.push_back({string_printf("%d\u00b0", deg), m.x(ex) + std::cos(phi) * gap,
                          m.y(ey) + std::sin(phi) * kLabelGap, outside_style(phi)});
    }
}

}  // namespace

void gr_modern_chart_viewport(Graph& graph, double aspect, double margin_x, double margin_y) {
    Viewport& vp = graph.viewport;
    if (!(aspect > 0) || !std::isfinite(aspect)) aspect = 1;
    double room_x = std::max(0.0, vp.width - 2 * margin_x);
    double room_y = std::max(0.0, vp.height - 2 * margin_y);
    // Side of the square on the target, in y units.
    double side = std::min(room_y, room_x * aspect);
    // Even sides put the chart's centre on a whole unit, where the data window's centre maps.
    int height = std::max(2, static_cast<int>(side / 2) * 2);
    int width = std::max(2, static_cast<int>(side / aspect / 2) * 2);
    vp.x_offset += (vp.width - width) / 2;
    vp.y_offset += (vp.height - height) / 2;
    vp.width = width;
    vp.height = height;
    graph.grid.xaxis.circular.center = vp.x_offset + width / 2;
    graph.grid.yaxis.circular.center = vp.y_offset + height / 2;
    graph.grid.xaxis.circular.radius = height / 2;
}

ChartMap gr_modern_chart_map(const Graph& graph) {
    const Viewport& vp = graph.viewport;
    const DataWindow& dw = graph.data_window;
    double sx = vp.width / (dw.xmax - dw.xmin), sy = vp.height / (dw.ymax - dw.ymin);
    // Curves are placed half a unit in (data_to_device), and the grid with them.
    return {vp.x_offset + 0.5 - dw.xmin * sx, vp.y_offset + 0.5 - dw.ymin * sy, sx, sy};
}

void gr_modern_chart_arc(ModernCanvas& c, const Graph& graph, const ChartMap& m, double u, double v,
                         double r, double start, double end) {
    if (!(r > 0) || !std::isfinite(r)) return;
    double length = start == end ? 2 * kPi : std::fmod(end - start + 4 * kPi, 2 * kPi);
    if (length == 0) length = 2 * kPi;
    if (m.length(r) <= kLargeArc) {
        c.circle_arc(m.x(u), m.y(v), m.length(r), start, start == end ? start : start + length);
        return;
    }
    const DataWindow& dw = graph.data_window;
    double cu = (dw.xmin + dw.xmax) / 2, cv = (dw.ymin + dw.ymax) / 2;
    double half = (dw.xmax - dw.xmin) / 2;
    double t = std::hypot(cu - u, cv - v);
    double gap = r - t;
    if (!(std::fabs(gap) < half)) return;
    // Half the angle of the part inside the chart, in a form that keeps its digits when the
    // circle is huge and the chart tiny: 1 - cos(alpha) = (h^2 - (r - t)^2) / (2 r t).
    // Everything in units of the chart's radius, so that no square overflows.
    double g = gap / half;
    double alpha =
        2 * std::asin(std::min(1.0, std::sqrt((1 - g * g) / (4 * (r / half) * (t / half)))));
    double from = std::atan2(cv - v, cu - u) - alpha - start;
    from = std::fmod(from + 4 * kPi, 2 * kPi);
    for (double shift : {0.0, -2 * kPi}) {
        double a = std::max(from + shift, 0.0), b = std::min(from + shift + 2 * alpha, length);
        if (!(b > a)) continue;
        std::vector<double> xy;
        for (int i = 0; i <= kArcPoints; i++) {
            double th = start + a + (b - a) * i / kArcPoints;
            xy.push_back(m.x(u + r * std::cos(th)));
            xy.push_back(m.y(v + r * std::sin(th)));
        }
        c.polyline(xy.data(), xy.size() / 2);
    }
}

PolarRings gr_modern_polar_rings(double largest) {
    PolarRings r;
    if (!(largest > 0) || !std::isfinite(largest)) return r;
    double decade = std::pow(10.0, std::floor(std::log10(largest / kMostRings)));
    for (double mult : {1.0, 2.0, 5.0, 10.0, 20.0}) {
        double step = mult * decade;
        double n = std::ceil(largest / step - 1e-9);
        if (n <= kMostRings) {
            r.step = step;
            r.outer = n * step;
            return r;
        }
    }
    return r;
}

int gr_modern_spoke_step(double span) {
    for (int step : {30, 15, 10, 5, 2})
        if (span / step >= 3) return step;
    return 1;
}

void gr_modern_polar_setup(Session& s, Graph& graph) {
    DataWindow& dw = graph.data_window;
    CircularAxis& xa = graph.grid.xaxis.circular;
    CircularAxis& ya = graph.grid.yaxis.circular;
    double largest = std::max({std::hypot(dw.xmin, dw.ymin), std::hypot(dw.xmin, dw.ymax),
                               std::hypot(dw.xmax, dw.ymin), std::hypot(dw.xmax, dw.ymax)});
    // Below this the ring step would not be a normal number: the chart is widened.
    constexpr double kMinRadius = 1e-300;
    graph.grid.valid = false;
    if (largest == 0) {
        out_errorf(s, s.cp.err_stream, "Error: 0 radius in polargrid\n");
        return;
    }
    if (!(largest <= kMaxRadius)) {
        out_errorf(s, s.cp.err_stream, "Error: polar radius too large: %lg\n", largest);
        return;
    }
    if (dw.xmin <= 0 && 0 <= dw.xmax && dw.ymin <= 0 && 0 <= dw.ymax) {
        // The origin in view: the chart is centred on it, out to a whole ring past the data
        // (known for automatic limits: the window's corners may lie further out than any
        // value) or past the window's corners.
        const double data = s.gr.modern_request.polar_radius;
        if (data > 0 && data < largest && !gr_window(s).zoomed) largest = data;
        PolarRings r = gr_modern_polar_rings(std::max(largest, kMinRadius));
        if (!(r.outer > 0)) return;
        dw.xmin = dw.ymin = -r.outer;
        dw.xmax = dw.ymax = r.outer;
        xa.mrad = 0;
        ya.mrad = r.outer;
    } else {
        // A part of the plane away from the origin: the window made square about its centre.
        double cx = (dw.xmin + dw.xmax) / 2, cy = (dw.ymin + dw.ymax) / 2;
        double half = std::max(dw.xmax - dw.xmin, dw.ymax - dw.ymin) / 2;
        if (!(half > 0)) return;
        dw.xmin = cx - half;
        dw.xmax = cx + half;
        dw.ymin = cy - half;
        dw.ymax = cy + half;
        double dist = std::hypot(cx, cy);
        xa.mrad = std::max(0.0, dist - half);
        ya.mrad = dist + half;
    }
    ModernCanvas c(s);
    TextStyle label = gr_text_style(kModernLabelSize, TextAlignH::Left, TextAlignV::Baseline);
    double margin_x = c.text_width("330\u00b0", label) + 2 * kLabelGap;
    double margin_y = kModernLabelSize + 2 * kLabelGap;
    gr_modern_chart_viewport(graph, c.unit_aspect(), margin_x, margin_y);
    graph.grid.valid = true;
}

void gr_modern_polar_grid(Session& s, Graph& graph) {
    if (!graph.grid.valid) return;
    ModernCanvas c(s);
    const ChartMap m = gr_modern_chart_map(graph);
    const DataWindow& dw = graph.data_window;
    const double cx = m.x((dw.xmin + dw.xmax) / 2), cy = m.y((dw.ymin + dw.ymax) / 2);
    const double radius = graph.grid.xaxis.circular.radius;
    const char* units = type_units(s, graph.y_units);
    std::vector<Label> labels;
    c.clip_circle(cx, cy, radius);
    c.pen(kModernGridRgb, kModernGridWidth);
    rings(c, graph, m, units ? units : "", labels);
    spokes(c, graph, m, labels);
    c.no_clip();
    c.pen(kModernAxisRgb, kModernAxisWidth);
    c.circle_arc(cx, cy, radius, 0, 0);
    for (const Label& l : labels) c.text(l.text, l.x, l.y, l.style);
}
