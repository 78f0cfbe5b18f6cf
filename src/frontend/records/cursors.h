// The graph cursors: two vertical cursors A and B per window, every curve's value at each of
// them and their differences, and the read-outs of the circular charts (Smith: normalised
// impedance and reflection coefficient; polar: magnitude and angle). Lookups by abscissa
// bisect the scale, so they cost the same on ten points as on ten million. No Qt here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "frontend/records/zoom_math.h"
#include "graphics/graph.h"

struct Session;

// The cursors of one window, as abscissas in data units; a cursor not placed is empty.
struct CursorPair {
    std::optional<double> a;
    std::optional<double> b;
};

// Where abscissa x falls on a curve: between samples index and index + 1 (at index alone for a
// one-sample curve), fraction t of the way. Found by bisection between the first and the last
// sample, which finds a bracketing pair on any scale; nothing when x lies outside the first and
// last abscissas. With log the scale's values are compared by their logarithms, as a
// logarithmic axis draws them.
struct ScaleBracket {
    int index = 0;
    double t = 0.0;
};
std::optional<ScaleBracket> cursor_bracket(const CurveNode& curve, double x, bool log = false);

// The curve's value (the real part of complex data) at abscissa x, straight between the samples
// around it (the first-degree case of the piecewise interpolation); nothing outside the curve,
// for a graph of values against themselves, or when the value is not finite.
std::optional<double> cursor_value(const Graph& graph, const CurveNode& curve, double x);

// One curve of the cursor table.
struct CursorRow {
    std::string curve;  // the legend's text
    std::string unit;   // "" when the curve has none
    int y_axis = 0;     // 0 the left axis, 1 the right one
    std::optional<double> at_a, at_b;
};

struct CursorTable {
    std::optional<double> a, b;
    std::string x_unit;
    std::vector<CursorRow> rows;  // in the legend's order
};

// The table for the cursors over graph: a row per curve with its values at A and B.
CursorTable cursor_table(Session& s, const Graph& graph, const CursorPair& cursors);

// The table as the cursor dock shows it, every number in SI form with its unit: the lines
// "A = ...", "B = ...", "ΔX = ...", "1/ΔX = ..." (those whose cursors are placed), then per curve
// its name, value at A, at B, ΔY = B - A and the slope ΔY/ΔX ("" where not known).
struct CursorText {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;  // curve, A, B, ΔY, slope
};
CursorText cursor_text(const CursorTable& table);

// The read-out that "Lock to plot" shows: the curve nearest the mouse at the mouse's abscissa
// (by viewport distance, each curve's value interpolated along the drawn line), with that value.
// Nothing for a circular chart, a graph of values against themselves, without a viewport, or
// when no curve reaches the mouse's abscissa.
struct CurveAtX {
    std::string curve;
    int index = 0;  // the sample at or before the mouse's abscissa
    DataPoint point;
};
std::optional<CurveAtX> cursor_lock_at_x(const Graph& graph, const ShownGraph& g, DataPoint mouse);

// The read-out of a circular chart at the mouse. On a Smith chart the mouse stands on the
// reflection coefficient Γ; r + jx is the impedance it means, normalised. On a polar grid
// magnitude and angle are those of the point. With a curve to lock to, the nearest point of the
// nearest curve is read instead, with its scale's value (the frequency of a sweep).
struct ChartReadout {
    bool smith = false;
    DataPoint point;      // the point read (the mouse's, or the curve's)
    double r = 0, x = 0;  // Smith: normalised resistance and reactance
    double magnitude = 0;
    double angle = 0;   // degrees or radians, as the caller asked
    std::string curve;  // "" when not locked
    std::optional<double> scale_value;
    std::string scale_unit;
};
std::optional<ChartReadout> cursor_chart_readout(Session& s, const Graph& graph,
                                                 const ShownGraph& g, DataPoint mouse, bool lock,
                                                 bool degrees);
// Its lines for the coordinate box: "r + jx = 1.000 + j0.5000", "|Γ| = ...", "angle = ...",
// the curve and its scale value; polar: "|z| = ...", "angle = ...".
std::vector<std::string> cursor_chart_lines(const ChartReadout& r, bool degrees);
