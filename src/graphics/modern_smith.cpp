// The Smith chart in the modern style: the reflection-coefficient plane with the circles of
// constant resistance 0.2 to 5, the arcs of constant reactance +-0.2 to +-5 and their labels,
// a light grey grid inside a black unit circle, drawn through the styled canvas.
#include <cmath>
#include <vector>

#include "graphics/graph.h"
#include "graphics/grid.h"
#include "graphics/modern.h"
#include "graphics/modern_chart.h"
#include "session.h"
#include "util/output.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLabelGap = 4.0;  // logical units between the unit circle and a label

// A label just outside the chart at angle phi, aligned so that it never reaches into it.
TextStyle outside_style(double phi) {
    double c = std::cos(phi), s = std::sin(phi);
    TextAlignH h = c > 0.3 ? TextAlignH::Left : c < -0.3 ? TextAlignH::Right : TextAlignH::Center;
    TextAlignV v = s > 0.3 ? TextAlignV::Bottom : s < -0.3 ? TextAlignV::Top : TextAlignV::Middle;
    return gr_text_style(kModernLabelSize, h, v);
}

// Labels wait until the grid is drawn: the grid is cut to the chart, they are not.
struct Label {
    std::string text;
    double x, y;
    TextStyle style;
};

// Whether the chart point (u, v) lies on the part of the plane the chart shows.
bool shown(const Graph& g, double u, double v) {
    const DataWindow& dw = g.data_window;
    double cx = (dw.xmin + dw.xmax) / 2, cy = (dw.ymin + dw.ymax) / 2;
    double half = (dw.xmax - dw.xmin) / 2;
    return std::hypot(u - cx, v - cy) <= half * (1 + 1e-9);
}

void resistance_circles(ModernCanvas& c, const Graph& g, const ChartMap& m,
                        std::vector<Label>& labels) {
    for (double r : kSmithValues) {
        // Centre r / (1 + r) on the real axis, through the point 1.
        gr_modern_chart_arc(c, g, m, r / (1 + r), 0, 1 / (1 + r), 0, 0);
        double left = (r - 1) / (r + 1);
        if (shown(g, left, 0))
            labels.push_back(
                {gr_modern_smith_label(r, false), m.x(left) + 3, m.y(0) + 2,
                 gr_text_style(kModernLabelSize, TextAlignH::Left, TextAlignV::Bottom)});
    }
}

// The arc of reactance x (either sign) inside the unit circle: around (1, 1/x) from the
// chart's edge to the point 1, counter-clockwise.
void reactance_arc(ModernCanvas& c, const Graph& g, const ChartMap& m, double x,
                   std::vector<Label>& labels) {
    double cy = 1 / x;
    double eu = (x * x - 1) / (x * x + 1), ev = 2 * x / (x * x + 1);  // where it meets |G| = 1
    double to_edge = std::atan2(ev - cy, eu - 1);
    if (to_edge < 0) to_edge += 2 * kPi;
    double start = x > 0 ? to_edge : kPi / 2;
    double end = x > 0 ? 3 * kPi / 2 : to_edge;
    gr_modern_chart_arc(c, g, m, 1, cy, std::fabs(cy), start, end);
    if (!shown(g, eu, ev)) return;
    double phi = std::atan2(ev, eu);
    double reach = m.length(1) + kLabelGap;
    labels.push_back({gr_modern_smith_label(x, true),
                      m.x(0) + std::cos(phi) * reach / c.unit_aspect(),
                      m.y(0) + std::sin(phi) * reach, outside_style(phi)});
}

}  // namespace

const double kSmithValues[5] = {0.2, 0.5, 1, 2, 5};

std::string gr_modern_smith_label(double value, bool reactance) {
    std::string number = string_printf("%g", std::fabs(value));
    if (!reactance) return value < 0 ? "-" + number : number;
    return (value < 0 ? "-j" : "j") + number;
}

void gr_modern_smith_setup(Session& s, Graph& graph) {
    // The window as the classic chart makes it (symmetric about the real axis, square), on a
    // round chart with room for the reactance labels around it.
    const Viewport free = graph.viewport;
    gr_smith_setup(s, graph);
    graph.viewport = free;
    ModernCanvas c(s);
    TextStyle label = gr_text_style(kModernLabelSize, TextAlignH::Left, TextAlignV::Baseline);
    double margin_x = c.text_width("-j0.2", label) + 2 * kLabelGap;
    double margin_y = kModernLabelSize + 2 * kLabelGap;
    gr_modern_chart_viewport(graph, c.unit_aspect(), margin_x, margin_y);
}

void gr_modern_smith_grid(Session& s, Graph& graph) {
    if (!graph.grid.valid) return;
    ModernCanvas c(s);
    const ChartMap m = gr_modern_chart_map(graph);
    const CircularAxis& xa = graph.grid.xaxis.circular;
    const DataWindow& dw = graph.data_window;
    const double cx = m.x((dw.xmin + dw.xmax) / 2), cy = m.y((dw.ymin + dw.ymax) / 2);
    const double radius = xa.radius;

    std::vector<Label> labels;
    c.clip_circle(cx, cy, radius);
    c.pen(kModernGridRgb, kModernGridWidth);
    c.line(m.x(-1), m.y(0), m.x(1), m.y(0));
    resistance_circles(c, graph, m, labels);
    for (double x : kSmithValues) {
        reactance_arc(c, graph, m, x, labels);
        reactance_arc(c, graph, m, -x, labels);
    }
    // The unit circle; when the window is zoomed past it the chart's own edge frames the view.
    c.pen(kModernAxisRgb, kModernAxisWidth);
    const bool unit_is_edge =
        std::fabs(m.length(1) - radius) < 0.5 && std::hypot(m.x(0) - cx, m.y(0) - cy) < 0.5;
    if (!unit_is_edge) gr_modern_chart_arc(c, graph, m, 0, 0, 1, 0, 0);
    c.no_clip();
    c.circle_arc(cx, cy, radius, 0, 0);
    for (const Label& l : labels) c.text(l.text, l.x, l.y, l.style);
}
