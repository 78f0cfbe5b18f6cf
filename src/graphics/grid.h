// Grid computation and drawing: round limits, labelled lines and captions of linear and
// logarithmic axes, and the polar and Smith charts. All positions are device units.
#pragma once

struct Session;
struct Graph;

constexpr int kAxisX = 0;
constexpr int kAxisY = 1;

// Low and high limit of an axis after rounding.
struct AxisLimits {
    double low = 0.0;
    double high = 0.0;
};

// Settles the grid of the graph: its kind, both axes and the final data window; may shrink
// the viewport. Bad limits are reported and leave the grid invalid.
void gr_fixgrid(Session& s, Graph& graph, double xdelta, double ydelta, int xtype, int ytype);
// Rounds a linear axis outwards, fills its record and may shrink the viewport along it.
AxisLimits gr_lin_limits(Session& s, Graph& graph, double low, double high, double delta, int type,
                         int axis);
// Rounds a logarithmic axis out to whole decades and fills its record.
AxisLimits gr_log_limits(Session& s, Graph& graph, double low, double high, int type, int axis);
// Draw an axis from its record: grid lines (not for grid type 0), labels, caption.
void gr_lin_axis(Session& s, Graph& graph, int axis);
void gr_log_axis(Session& s, Graph& graph, int axis);

// Cuts the longer side of the viewport to the shorter and sets the chart's centre and radius.
void gr_square_viewport(Graph& graph);
// Polar chart: square viewport, ring limits and a square data window around the origin's rings.
void gr_polar_setup(Session& s, Graph& graph);
void gr_polar_grid(Session& s, Graph& graph);
// Smith chart: square viewport and a square data window symmetric about the real axis.
void gr_smith_setup(Session& s, Graph& graph);
void smithgrid(Session& s, Graph& graph);
// Draws the parts of an arc (centre, radius, counter-clockwise from start to end; equal angles
// the whole circle) that lie inside the chart circle.
void gr_arc_in_chart(Session& s, int x, int y, int radius, double start, double end, int cx, int cy,
                     int chart_radius);
