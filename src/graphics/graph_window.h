// What a plot window keeps of the graphs it shows (zoom and shown limits, viewport, paint
// flags), and what the plot command tells the next graph's layout: the records the session
// holds by value, apart from the graph records themselves.
#pragma once

#include <memory>
#include <string>

#include "util/output.h"
#include "vectors/kinds.h"

struct PlotReplay;

constexpr int kGraphBuckets = 16;

// What the plot command tells the modern layout before the graph is set up.
struct ModernRequest {
    bool x_typed = false;  // limits the user gave are kept exactly
    bool y_typed = false;
    std::string x_unit;
    std::string y_unit;      // shared by every curve, else ""
    std::string y_quantity;  // "voltage", "magnitude", ... shared by every curve, else ""
    // Polar grid with automatic limits: the largest magnitude of the curves' values (the
    // window's corners may lie up to a factor sqrt(2) further out); 0 when not known.
    double polar_radius = 0.0;
    // Curves of two units: the second unit's curves go on a right axis, whose values r
    // stand where the left axis has (r - y2_offset) / y2_scale.
    bool two_axes = false;
    std::string y2_unit;
    std::string y2_quantity;
    double y2_scale = 1.0;
    double y2_offset = 0.0;
};

// Edges of the viewport of the graph last laid out, for the coordinate read-out and zoom.
struct ViewportBounds {
    int left = 0;
    int bottom = 0;
    int right = 0;
    int top = 0;
};

// What a graph drawn as one of several panes stacked over one x axis is told, and tells back.
struct PaneLink {
    bool in_panes = false;  // the legend stays inside the frame, which keeps its width
    // Panes below the first take their x limits from it, zoomed or not; y stays their own.
    bool x_follows = false;
    double x_low = 0.0;
    double x_high = 0.0;
    // The modern layout keeps at least these margins (logical x units) beside the frame, so
    // every pane's frame spans the same x; it reports the margins it would have taken.
    double min_left = 0.0;
    double min_right = 0.0;
    double want_left = 0.0;
    double want_right = 0.0;
};

// The graph-related part of a plot window's record. Each front end owns one per window (the
// terminal program one for itself) and points GraphState::current_window at the one in use.
struct GraphWindow {
    // Zoom limits: the graph limits to use while zoomed; otherwise gr_init writes the limits
    // of each new graph into them.
    double zoom_xlow = 0.0;
    double zoom_xhigh = 0.0;
    double zoom_ylow = 0.0;
    double zoom_yhigh = 0.0;
    bool zoomed = false;
    // Shown limits: the data window of the graph last drawn, and its decade count.
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    double x_decades = 0.0;
    // The data window of the graph last drawn as it stood before the zoom limits replaced it:
    // the extent the window's zooms are measured against.
    double data_xlow = 0.0;
    double data_xhigh = 0.0;
    double data_ylow = 0.0;
    double data_yhigh = 0.0;
    // Viewport edges (logical units) and grid type of the graph last drawn for this window.
    ViewportBounds viewport;
    GridType grid_type = GridType::None;
    // Whether the window's line runs again at paint, and whether an error stopped tracking.
    PaintFlags flags;
    // The graph last drawn for this window (0 for none); it is destroyed when the window draws
    // a new one or closes, so repaints do not pile up graphs.
    int last_graph_id = 0;
    // Set only while the graph is drawn as a pane of a window of several.
    PaneLink pane;
    // The plot the window's line drew last, kept to draw it again for another view; null when
    // the line drew none.
    std::shared_ptr<const PlotReplay> replay;
};
