// The arithmetic behind a graph window's mouse and Axis Limits: client pixels to logical
// units, logical units to data values on linear and logarithmic axes, the rubber-band zoom,
// the Axis Limits check and the coordinate read-out. No Qt here: widgets turn their events
// into these calls.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "graphics/graph.h"

struct Session;

// What the graph last drawn for a window left behind: its shown limits, the edges of its
// viewport in logical units (right and top 0: none laid out) and its grid type.
struct ShownGraph {
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    ViewportBounds viewport;
    GridType grid_type = GridType::None;
};

ShownGraph shown_graph(const GraphWindow& w, const ViewportBounds& viewport, GridType grid);

// True when the grid type draws that axis logarithmically (x: loglog and xlog; y: loglog and
// ylog).
bool zoom_x_is_log(GridType grid);
bool zoom_y_is_log(GridType grid);

struct PixelPoint {
    int x = 0, y = 0;  // client pixels, y downwards
};
struct ClientSize {
    int width = 0, height = 0;
};
struct LogicalPoint {
    int x = 0, y = 0;  // logical units, y upwards
};
struct DataPoint {
    double x = 0, y = 0;
};

// The logical width, and the logical heights without and with the toolbar.
constexpr int kZoomLogicalWidth = 1024;
constexpr int kZoomLogicalHeight = 768;
constexpr int kZoomLogicalHeightToolbar = 868;

// The logical point under a client pixel, rounded to whole units, for a client area of size
// whose logical space is 1024 by logical_height (the mapping every target of the program uses).
LogicalPoint zoom_logical_point(PixelPoint p, ClientSize size, int logical_height);

// The data values at a logical point of the graph, or nothing when no viewport is known.
// Linear axes interpolate the shown limits; logarithmic ones interpolate their decades.
std::optional<DataPoint> zoom_data_point(const ShownGraph& g, LogicalPoint p);
// The inverse: where data point p lies in a client area of the given size, in pixels (not
// rounded); nothing when the graph has no viewport or a log axis cannot show p.
struct PixelPointF {
    double x = 0, y = 0;
};
std::optional<PixelPointF> zoom_pixel_point(const ShownGraph& g, DataPoint p, ClientSize size,
                                            int logical_height);

// The rubber band from anchor to current zooms w: when the two corners differ in x and in y
// and a viewport is known, the zoom limits become the band's data values (lower corner
// first) and zoomed is set; true then. Otherwise nothing changes (the caller just repaints).
bool zoom_to_band(GraphWindow& w, const ShownGraph& g, PixelPoint anchor, PixelPoint current,
                  ClientSize size, int logical_height);

// What the Axis Limits dialog's OK did with its fields.
enum class AxisLimitsOutcome {
    Refused,   // a field was empty or no number: its box names it, the dialog stays open
    Invalid,   // "Invalid Parameters": the dialog stays open
    Accepted,  // the limits are in force
};

struct AxisLimitsResult {
    AxisLimitsOutcome outcome;
    int field = -1;       // the field refused (0 x low ... 3 y high)
    std::string refusal;  // its box text, naming the field
};

// The fields' names as the dialog labels them, in reading order.
extern const char* const kAxisLimitFields[4];

// Reads the fields x low, x high, y low, y high (in that order, numbers as the command language
// reads them: "100u", "1k") into w's zoom limits, as the dialog's OK does: zoomed is cleared
// first, the fields read before a refused one are kept, and zoomed is set again only for
// limits in increasing order that a logarithmic axis can show (above 0).
AxisLimitsResult zoom_axis_limits(Session& s, GraphWindow& w, GridType grid,
                                  const std::array<std::string, 4>& fields);
// A field's text as a real number: leading blanks and a number, the rest ignored; 0 when no
// number starts it. Locale-independent.
double zoom_read_real(std::string_view text);

// The coordinate read-out: the last point pressed and the first-click flag (set when the
// Command or Plot dialog opens: the next press starts afresh).
struct ReadoutState {
    double last_x = 0, last_y = 0;
    bool first_click = false;
};

// The fields of the coordinate box; a field left empty keeps what it shows.
struct ReadoutFields {
    std::string x, y, dx, dy, slope, freq;
};

// How the read-out writes its values: "%.6e" (the classic style), or in SI form with the
// units of the axes ("11.10 kHz", "-13.73 dB": the modern style).
struct ReadoutUnits {
    bool si = false;
    std::string x, y;  // the axes' units; "" for none
};

// A value as the read-out writes it ("%.6e", in any locale).
std::string zoom_format(double value);
// The read-out of a mouse move: X and Y only.
ReadoutFields readout_move(DataPoint p, const ReadoutUnits& units = {});
// The read-out of a right or middle press: X and Y, and unless this is the first click, the
// differences to the last point pressed when they have a dX (the slope in y units per x unit,
// the frequency in Hz over seconds); the point becomes the last one.
ReadoutFields readout_press(ReadoutState& state, DataPoint p, const ReadoutUnits& units = {});
