// "Lock to plot" in the coordinate box: the read-out follows the curve nearest the mouse at
// the mouse's abscissa, read along the line as drawn, instead of the bare mouse position. On a
// graph of values against themselves (no abscissa to follow) it shows the nearest data point.
// Distances are measured as they look on the graph: each axis in viewport units, a logarithmic
// axis by its values' logarithms. No Qt here.
#pragma once

#include <optional>
#include <string>

#include "frontend/records/zoom_math.h"
#include "graphics/graph.h"

struct LockedPoint {
    DataPoint point;    // the point read: on the curve at the mouse's abscissa, or a data point
    std::string curve;  // the curve's legend text (its vector name without surrounding blanks)
    int index = 0;      // the sample at or before the point
};

// The point the read-out locks to for the mouse at data point mouse over graph, shown as g
// says. A graph against a scale: the curve whose value at the mouse's abscissa lies nearest
// (interpolated, see cursor_lock_at_x). A graph of values against themselves: the curve nearest
// the mouse (by its line for a line plot, by its points otherwise) and its point nearest the
// mouse. Points a logarithmic axis cannot show (at or below 0) and values that are not finite
// are passed over. Nothing for a polar or Smith grid, a graph without a viewport or one without
// a point to lock to.
std::optional<LockedPoint> lock_to_plot(const Graph& graph, const ShownGraph& g, DataPoint mouse);
