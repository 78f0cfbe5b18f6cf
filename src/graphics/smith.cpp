// The Smith chart: the data window made square and symmetric about the real axis, and the
// grid of constant-resistance and constant-reactance circles drawn in groups.
#include <cmath>
#include <cstdlib>

#include "graphics/clip.h"
#include "graphics/device.h"
#include "graphics/graph.h"
#include "graphics/grid.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kLastDecade = 20;
// Circle radii beyond this cannot be drawn in device units.
constexpr double kMaxRadius = 1e8;

struct Chart {
    int cx, cy, radius;
};

// Four circles of radius r through the chart point (px, py) (relative to the centre): left and
// right of it in colour 5, above and below in colour 3, each leaving out the part near the
// point where the previous group of radius q lies; then the two resistance labels.
void circle_group(Session& s, const Graph& g, const Chart& c, int r, double q, double px, double py,
                  const std::string& left_label, const std::string& right_label) {
    double f = r > 0 ? std::atan(q / r) : 0;
    int x = gr_device_int(c.cx + px), y = gr_device_int(c.cy + py);
    DevSelectColor(s, 5);
    gr_arc_in_chart(s, x - r, y, r, 2 * f, 2 * kPi - 2 * f, c.cx, c.cy, c.radius);
    gr_arc_in_chart(s, x + r, y, r, 2 * f + kPi, kPi - 2 * f, c.cx, c.cy, c.radius);
    DevSelectColor(s, 3);
    gr_arc_in_chart(s, x, y + r, r, 2 * f + 3 * kPi / 2, 3 * kPi / 2 - 2 * f, c.cx, c.cy, c.radius);
    gr_arc_in_chart(s, x, y - r, r, 2 * f + kPi / 2, kPi / 2 - 2 * f, c.cx, c.cy, c.radius);
    DevSelectColor(s, 1);
    const Viewport& vp = g.viewport;
    auto inside = [&](int at) { return vp.x_offset < at && at < vp.x_offset + vp.width; };
    int ty = c.cy - g.font_height - 1;
    int lx = gr_device_int(c.cx + px - 2.0 * r -
                           static_cast<double>(left_label.size()) * g.font_width - 2);
    if (inside(lx)) DevDrawText(s, left_label, lx, ty);
    int rx = gr_device_int(c.cx + px + 2.0 * r -
                           static_cast<double>(right_label.size()) * g.font_width - 2);
    if (inside(rx) && px + 2.0 * r < c.radius) DevDrawText(s, right_label, rx, ty);
}

// The first decade whose circles have a usable device size, and its multiplier (1, 2 or 5);
// decade kLastDecade when there is none.
int first_decade(double radius, double mrad, int* mult) {
    for (int i = -kLastDecade; i < kLastDecade; i++) {
        double n = std::trunc(std::pow(10.0, i) * radius / mrad);
        if (n > 10)
            *mult = 1;
        else if (n > 5)
            *mult = 2;
        else if (n > 2)
            *mult = 5;
        else
            continue;
        return n < 21 ? i + 1 : i;
    }
    return kLastDecade;
}

}  // namespace

void gr_smith_setup(Session&, Graph& graph) {
    gr_square_viewport(graph);
    DataWindow& dw = graph.data_window;
    if (std::fabs(dw.ymin) <= std::fabs(dw.ymax))
        dw.ymin = -dw.ymax;
    else
        dw.ymax = -dw.ymin;
    double dx = dw.xmax - dw.xmin, dy = dw.ymax - dw.ymin;
    if (dy < dx) {
        dw.ymin -= (dx - dy) / 2;
        dw.ymax += (dx - dy) / 2;
    } else if (dy > dx) {
        dw.xmin -= (dy - dx) / 2;
        dw.xmax += (dy - dx) / 2;
    }
    dx = dw.xmax - dw.xmin;
    double d = std::hypot((dw.xmax + dw.xmin) / 2, (dw.ymax + dw.ymin) / 2);
    graph.grid.yaxis.circular.mrad = d + dx / 2;
    graph.grid.xaxis.circular.mrad = d - dx / 2;
    graph.grid.valid = dx > 0 && std::isfinite(dx);
}

void smithgrid(Session& s, Graph& graph) {
    const CircularAxis& xa = graph.grid.xaxis.circular;
    const CircularAxis& ya = graph.grid.yaxis.circular;
    const DataWindow& dw = graph.data_window;
    DevSelectColor(s, 1);
    DevSelectLinestyle(s, 0);
    double width = ya.mrad - xa.mrad;
    if (!(width > 0) || !(ya.mrad > 0)) return;
    Chart c{xa.center, ya.center, xa.radius};
    double scale = 2 * c.radius / width;
    int ox = gr_device_int(-((dw.xmin + dw.xmax) / 2) * scale);
    int oy = gr_device_int(-((dw.ymin + dw.ymax) / 2) * scale);
    double px = ox + scale;  // the chart point of reflection coefficient 1

    int mult = 1;
    int i = first_decade(c.radius, ya.mrad, &mult);
    double q = 0;
    double reach = scale + c.radius + std::abs(ox);
    while (i < kLastDecade) {
        double v = mult * std::pow(10.0, i);
        double rd = std::trunc(v * scale / 2);
        if (std::trunc(rd / 5) > reach || rd > kMaxRadius) break;
        int r = gr_device_int(rd);
        circle_group(s, graph, c, r, q, px, oy, string_printf("%lg", (2 - v) / v),
                     string_printf("-%lg", (v + 1) / v));
        if (c.radius + std::abs(ox) > 2.5 * r) q = r;
        if (mult == 1) {
            mult = 2;
        } else if (mult == 2) {
            mult = 5;
        } else {
            mult = 1;
            i++;
        }
    }
    if (i >= kLastDecade) {
        out_errorf(s, s.cp.err_stream, "smithgrid: Internal Error: screwed up\n");
        return;
    }
    vxg_arc(s, c.cx, c.cy, c.radius, 0, 0);
    if (-c.radius < px && px < c.radius) {
        double k = std::fabs(std::sin(std::acos(px / c.radius))) * c.radius;
        double x1 = c.cx + px, y1 = c.cy - k, x2 = c.cx + px, y2 = c.cy + k;
        if (clip_to_circle(x1, y1, x2, y2, c.cx, c.cy, c.radius) == 0)
            DevDrawLine(s, gr_device_int(x1), gr_device_int(y1), gr_device_int(x2),
                        gr_device_int(y2));
    }
    if (-c.radius < oy && oy < c.radius) {
        double k = std::fabs(std::cos(std::asin(static_cast<double>(oy) / c.radius))) * c.radius;
        DevDrawLine(s, gr_device_int(c.cx - k), c.cy + oy, gr_device_int(c.cx + k), c.cy + oy);
    }
    DevFlush(s);
}
