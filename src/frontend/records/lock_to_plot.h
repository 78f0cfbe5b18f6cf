// "Lock to plot" in the coordinate box: the read-out follows the curve nearest the mouse and
// shows that curve's data point nearest the mouse instead of the bare mouse position. Distances
// are measured as they look on the graph: each axis in viewport units, a logarithmic axis by
// its values' logarithms. No Qt here.
#pragma once

#include <optional>
#include <string>

#include "frontend/records/zoom_math.h"
#include "graphics/graph.h"

struct LockedPoint {
    DataPoint point;    // the data point, as the curve holds it
    std::string curve;  // the curve's vector name, without surrounding blanks
    int index = 0;      // the point's index in the curve
};

// The point the read-out locks to for the mouse at data point mouse over graph, shown as g
// says: the curve nearest the mouse (by its line for a line plot, by its points otherwise) and
// its point nearest the mouse. Points a logarithmic axis cannot show (at or below 0) and values
// that are not finite are passed over. Nothing for a polar or Smith grid, a graph without a
// viewport or one without a point to lock to.
std::optional<LockedPoint> lock_to_plot(const Graph& graph, const ShownGraph& g, DataPoint mouse);
