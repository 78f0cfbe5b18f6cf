// What the modern polar and Smith charts share: the chart's round place on the target, the
// mapping of chart coordinates to logical units, and the choice of rings and circles (kept
// apart from drawing so that tests can check it without a surface).
#pragma once

#include <string>
#include <vector>

#include "graphics/modern.h"

struct Session;
struct Graph;

// Cuts the viewport to the largest square on the target that leaves margin_x (logical x
// units) and margin_y (y units) free on each side for labels, centred in the old one; the
// chart's centre and its radius in logical y units go into the circular axis records.
void gr_modern_chart_viewport(Graph& graph, double aspect, double margin_x, double margin_y);

// Data coordinates to logical units through the graph's data window and viewport, as the
// curves are placed (half a unit in from the viewport's corner); lengths along the chart in
// logical y units. The chart's centre is where the window's centre maps.
struct ChartMap {
    double x0, y0, sx, sy;
    double x(double data_x) const { return x0 + data_x * sx; }
    double y(double data_y) const { return y0 + data_y * sy; }
    double length(double data_length) const { return data_length * sy; }
};
ChartMap gr_modern_chart_map(const Graph& graph);

// The arc of the circle around (u, v) with radius r (data units), counter-clockwise from
// start to end (equal angles: the whole circle), in the current pen. A circle many times the
// chart's size (a zoomed chart) goes down as a polyline through the part of it in view, which
// stays exact where the target's curves of huge radius do not; one that misses the chart is
// not drawn.
void gr_modern_chart_arc(ModernCanvas& c, const Graph& graph, const ChartMap& m, double u, double v,
                         double r, double start, double end);

// The polar chart's rings: a 1-2-5 step giving three to six rings up to the data's largest
// magnitude, and the outer ring (a whole number of steps, at least the magnitude).
struct PolarRings {
    double step = 0.0;
    double outer = 0.0;
};
PolarRings gr_modern_polar_rings(double largest);
// The step between angle spokes (degrees) when the chart subtends `span` degrees seen from
// the origin: 30, 15, 10, 5, 2 or 1, giving at least three spokes where possible.
int gr_modern_spoke_step(double span);

// The resistances of the Smith chart's circles and the reactances of its arcs (both signs).
extern const double kSmithValues[5];
// A Smith chart value as it is labelled: "0.2", "1", "5"; with `reactance` "j0.5", "-j2".
std::string gr_modern_smith_label(double value, bool reactance);
