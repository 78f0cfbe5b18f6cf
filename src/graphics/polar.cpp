// Circular charts: the square viewport both share, the arc clipped to the chart, and the
// polar grid of magnitude rings and angle lines.
#include <algorithm>
#include <cmath>

#include "graphics/clip.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/grid.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
// Arc pieces shorter than this (radians) are dropped: an empty piece would otherwise have
// equal angles and be drawn as a whole circle.
constexpr double kMinArc = 1e-9;
// Radii a chart is drawn for: below, the ring step would not be a normal number; above, the
// window's half-side (up to ten times the radius) would overflow.
constexpr double kMinRadius = 1e-300;
constexpr double kMaxRadius = 1e306;

double wrap(double a) {
    double w = std::fmod(a, kTwoPi);
    return w < 0 ? w + kTwoPi : w;
}

// One angle line from the data origin, clipped to the chart and labelled with its angle.
void radial_line(Session& s, const Graph& g, int ox, int oy, int degrees, double length) {
    const CircularAxis& xa = g.grid.xaxis.circular;
    const CircularAxis& ya = g.grid.yaxis.circular;
    double a = degrees * kPi / 180;
    double x1 = ox, y1 = oy, x2 = ox + length * std::cos(a), y2 = oy + length * std::sin(a);
    if (clip_to_circle(x1, y1, x2, y2, xa.center, ya.center, xa.radius) != 0) return;
    int ix1 = gr_device_int(x1), iy1 = gr_device_int(y1);
    int ix2 = gr_device_int(x2), iy2 = gr_device_int(y2);
    DevDrawLine(s, ix1, iy1, ix2, iy2);
    double dx = ix2 - ix1, dy = iy2 - iy1;
    if (std::sqrt(dx * dx + dy * dy) < 10) return;
    std::string label = string_printf("%d", degrees);
    int len = static_cast<int>(label.size());
    int w = (len + 1) * g.font_width;
    int h = static_cast<int>(1.5 * g.font_height);
    double phi = std::atan2(dy, dx);
    int r = gr_device_int(std::fabs(std::cos(phi)) * w / 2 + std::fabs(std::sin(phi)) * h / 2 + 5);
    int tx = gr_device_int(ix2 + std::cos(phi) * r - w / 2);
    int ty = gr_device_int(iy2 + std::sin(phi) * r - h / 2);
    DevDrawText(s, label, tx, ty);
    DevDrawText(s, "o", tx + len * g.font_width, ty + g.font_height / 2);
}

void radial_lines(Session& s, const Graph& g, int ox, int oy, int dist) {
    const DataWindow& dw = g.data_window;
    int radius = g.grid.xaxis.circular.radius;
    bool origin_inside = dw.xmin <= 0 && 0 <= dw.xmax && dw.ymin <= 0 && 0 <= dw.ymax;
    if (origin_inside || dist <= 0) {
        for (int a = 0; a < 360; a += 30) radial_line(s, g, ox, oy, a, 2.0 * radius);
        return;
    }
    // Seen from the origin the chart spans w degrees; the step gives more than three lines.
    double w = 2 * std::asin(std::min(1.0, static_cast<double>(radius) / dist)) * 180 / kPi;
    int step = w / 30 > 3 ? 30 : w / 15 > 3 ? 15 : w / 5 > 3 ? 5 : 1;
    for (int a = 0; a < 360; a += step) radial_line(s, g, ox, oy, a, 2.0 * dist);
}

}  // namespace

// The longer side of the viewport is cut to the shorter; the chart is the circle inside it.
void gr_square_viewport(Graph& g) {
    Viewport& vp = g.viewport;
    vp.width = vp.height = std::min(vp.width, vp.height);
    g.grid.xaxis.circular.center = vp.x_offset + vp.width / 2;
    g.grid.yaxis.circular.center = vp.y_offset + vp.height / 2;
    g.grid.xaxis.circular.radius = vp.width / 2;
}

void gr_arc_in_chart(Session& s, int x, int y, int radius, double start, double end, int cx, int cy,
                     int chart_radius) {
    if (radius <= 0 || chart_radius <= 0) return;
    double r = radius, R = chart_radius;
    double t = std::hypot(static_cast<double>(cx) - x, static_cast<double>(cy) - y);
    if (r + t < R) {
        vxg_arc(s, x, y, radius, start, end);
        return;
    }
    if (t - r >= R || r - t >= R) return;
    // The part of this circle inside the chart runs from beta - alpha to beta + alpha.
    double beta = std::atan2(static_cast<double>(cy) - y, static_cast<double>(cx) - x);
    double alpha = std::acos(std::clamp((r * r + t * t - R * R) / (2 * r * t), -1.0, 1.0));
    double from = wrap(start);
    double length = start == end ? kTwoPi : wrap(end - start);
    if (length == 0) length = kTwoPi;
    double inside_from = wrap(beta - alpha - from);
    for (double shift : {0.0, -kTwoPi}) {
        double a = std::max(inside_from + shift, 0.0);
        double b = std::min(inside_from + shift + 2 * alpha, length);
        if (b - a > kMinArc) vxg_arc(s, x, y, radius, from + a, from + b);
    }
}

void gr_polar_setup(Session& s, Graph& graph) {
    gr_square_viewport(graph);
    DataWindow& dw = graph.data_window;
    CircularAxis& xa = graph.grid.xaxis.circular;
    CircularAxis& ya = graph.grid.yaxis.circular;
    double corners[] = {std::hypot(dw.xmin, dw.ymin), std::hypot(dw.xmin, dw.ymax),
                        std::hypot(dw.xmax, dw.ymin), std::hypot(dw.xmax, dw.ymax)};
    double largest = *std::max_element(std::begin(corners), std::end(corners));
    double smallest = *std::min_element(std::begin(corners), std::end(corners));
    ya.mrad = largest;
    xa.mrad = smallest;
    if (largest == 0) {
        out_errorf(s, s.cp.err_stream, "Error: 0 radius in polargrid\n");
        return;
    }
    if (!(largest <= kMaxRadius)) {
        out_errorf(s, s.cp.err_stream, "Error: polar radius too large: %lg\n", largest);
        return;
    }
    // Subnormal radii have no ring step that is a normal number: the chart is widened.
    largest = std::max(largest, kMinRadius);
    if (dw.xmin < 0 && 0 < dw.xmax && dw.ymin < 0 && 0 < dw.ymax) smallest = 0;
    int m = gr_clamp_int(std::floor(std::log10(largest)), -310, 310);
    double p = std::pow(10.0, m);
    int high = gr_clamp_int(largest / p, 0, 10);
    if (high * p < largest) high++;
    int low = gr_clamp_int(smallest / p, 0, 10);
    if (low * p > smallest) low--;
    ya.mrad = high * p;
    xa.mrad = low * p;
    double cx = (dw.xmin + dw.xmax) / 2, cy = (dw.ymin + dw.ymax) / 2;
    dw.xmin = cx - ya.mrad;
    dw.xmax = cx + ya.mrad;
    dw.ymin = cy - ya.mrad;
    dw.ymax = cy + ya.mrad;
    if (s.var.debug.graf)
        out_fprintf(s, s.cp.out_stream,
                    "polar: graph->grid.yaxis.circular.mrad = %g, center = (%g, %g)\n", ya.mrad, cx,
                    cy);
    xa.ring_low = low;
    ya.ring_exponent = m;
    ya.ring_kind = 1;
    int rings = high - low;
    if (smallest == 0 && rings > 5) ya.ring_kind = rings % 2 == 0 ? 2 : rings % 3 == 0 ? 3 : 1;
    graph.grid.valid = true;
}

void gr_polar_grid(Session& s, Graph& graph) {
    const CircularAxis& xa = graph.grid.xaxis.circular;
    const CircularAxis& ya = graph.grid.yaxis.circular;
    const DataWindow& dw = graph.data_window;
    if (!(ya.mrad > 0)) return;
    // The ring step of the set-up: recomputed from the rounded-up radius it would be ten
    // times larger whenever that radius is a power of ten, and no ring would be drawn.
    int m = ya.ring_exponent;
    double p = std::pow(10.0, m);
    // Device units per data unit: the chart radius spans the window's half-side.
    double scale = xa.radius / ya.mrad;
    int ox = gr_device_int(-((dw.xmin + dw.xmax) / 2) * scale);
    int oy = gr_device_int(-((dw.ymin + dw.ymax) / 2) * scale);
    int dist =
        gr_device_int(std::sqrt(static_cast<double>(ox) * ox + static_cast<double>(oy) * oy));
    int cx = xa.center, cy = ya.center, radius = xa.radius;

    DevSelectLinestyle(s, 0);
    vxg_arc(s, cx, cy, radius, 0, 0);
    DevSelectLinestyle(s, 1);
    double theta = (ox == 0 && oy == 0) ? kPi : std::atan2(oy, ox);
    int step = std::max(ya.ring_kind, 1);
    for (int i = std::max(xa.ring_low, 0);; i += step) {
        double rd = i * p * scale;
        if (rd > static_cast<double>(radius) + dist) break;
        int r = gr_device_int(rd);
        if (r > radius + dist) break;
        gr_arc_in_chart(s, cx + ox, cy + oy, r, 0, 0, cx, cy, radius);
        if (i == 0 || !(dist - radius < r)) continue;
        std::string label = string_printf("%d", i);
        int lx = gr_device_int(cx - std::cos(theta) * (r - dist));
        int ly = gr_device_int(cy - std::sin(theta) * (r - dist));
        if (theta == kPi) {
            lx -= static_cast<int>(label.size()) * graph.font_width + 3;
            ly -= graph.font_height + 2;
        }
        DevDrawText(s, label, lx, ly);
    }
    radial_lines(s, graph, cx + ox, cy + oy, dist);
    DevDrawText(s, string_printf("e%d", m), cx + radius, cy - radius);
    DevFlush(s);
}
