// Graphs: the record of one picture (data window, viewport, grid, curves, texts), the table
// that keeps every graph by id, and the graph set-up that gr_init runs before curves are drawn.
// The table owns every Graph; a Graph owns its curve copies, texts and command line.
#pragma once

#include <climits>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/graph_window.h"
#include "util/output.h"
#include "vectors/vectors.h"

struct Session;
struct GraphState;

// The longest axis caption kept (the caption field holds 15 characters and a terminator).
constexpr std::size_t kMaxUnitsText = 15;
// Device coordinate given for a point that has no place on the axis (the logarithm of a value
// at or below 0, or a value that is not finite): far below and left of any viewport.
constexpr double kDeviceFar = static_cast<double>(INT_MIN);

// A linear axis, filled by gr_lin_limits. Label values are integers from low_limit to
// high_limit; they are wide so that narrow ranges far from 0 cannot overflow them.
struct LinearAxis {
    std::string units;  // caption: prefix or exponent, then the unit abbreviation
    int spacing = 0;    // device units between labelled lines
    int num_spaces = 0;
    long long distance = 0;  // the axis span in label steps
    long long low_limit = 0;
    long long high_limit = 0;
    int mult = 0;         // 1 or 10: factor applied to label values
    int one_decimal = 0;  // labels printed as tenths
    int spread = 0;       // a too-small range has been widened once
    // With a delta the lines stand at its multiples between the limits (in data units), each
    // labelled with its value divided by ten to the caption's exponent.
    double delta = 0.0;  // 0: automatic spacing
    double low = 0.0;
    double high = 0.0;
    int exponent = 0;
};

// A logarithmic axis, filled by gr_log_limits.
struct LogAxis {
    int high_decade = 0;
    int low_decade = 0;
    int decade_spacing = 0;
    int sub_ticks = 0;
    int decades_per_label = 0;
    // An axis of one decade labels its lines at 2 and 5 times the decade as well.
    bool label_2_5 = false;
};

// The chart of a polar or Smith grid. xaxis: radius, center (x), mrad (smallest distance),
// ring_low; yaxis: center (y), mrad (largest distance), ring_kind.
struct CircularAxis {
    int radius = 0;
    int center = 0;
    double mrad = 0.0;
    int ring_low = 0;
    int ring_kind = 0;
    // yaxis: the rings stand at multiples of ten to this power (set up with the limits).
    int ring_exponent = 0;
};

// One axis; which variant is in use follows from the grid type.
struct Axis {
    LinearAxis lin;
    LogAxis log;
    CircularAxis circular;
};

// An axis of the modern style: its lines and labels in data units, and its caption.
struct ModernAxis {
    bool log = false;
    std::vector<double> major;  // labelled lines
    std::vector<std::string> labels;
    std::vector<double> minor;  // unlabelled lines (log axes: 2 to 9 in each decade)
    std::string caption;        // the axis name with its unit, e.g. "time (s)"
};

// One run of a modern curve in device coordinates: a polyline, separate segments (comb
// teeth) or point marks, in the pen of curve `curve`.
struct ModernPiece {
    enum class Kind { Polyline, Segments, Marks };
    Kind kind = Kind::Polyline;
    int curve = 0;
    std::vector<double> xy;  // x0, y0, x1, y1, ...
};

// What a graph drawn in the modern style keeps besides the classic record. Curves are
// collected as pieces while they are drawn and go onto the surface with the grid and the
// legend when the graph is finished, once the legend's place is known.
// The modern style's pen widths, text sizes and gaps in logical y units for one graph: the
// nominal ones (a picture 787 pixels high at 96 dpi) times the surface's size scale.
struct ModernSizes {
    // The nominal sizes times scale (defined with the style, modern.cpp).
    ModernSizes() : ModernSizes(1.0) {}
    // Text sizes are further times text (the user's font size over the nominal one).
    explicit ModernSizes(double scale, double text = 1.0);
    double scale;  // the surface's size scale they were made with
    double curve_width;
    double grid_width;
    double axis_width;
    double tick;     // tick mark length
    double mark;     // point mark size
    double label;    // tick labels
    double caption;  // axis captions and legend entries
    double title;
    double edge;           // picture edge to the nearest text
    double label_gap;      // tick mark to its label
    double legend_pad;     // legend box edge to its contents
    double legend_sample;  // length of a legend's line sample
    double legend_inset;   // legend box to the frame
};

struct ModernGraph {
    bool on = false;  // "graphstyle" was "modern" when the graph was laid out
    ModernSizes sz;   // set by the layout from the surface
    ModernAxis x;
    ModernAxis y;
    std::string title;
    // The units of the axes as the layout captions them ("s", "Hz", "dB"; "" for none or for
    // curves of several units): the read-out writes its values with them.
    std::string x_unit;
    std::string y_unit;
    // Curves of a second unit are drawn against a y axis of their own on the right: a value
    // r of theirs stands where the left axis has (r - y2_offset) / y2_scale.
    bool two_axes = false;
    ModernAxis y2;
    double y2_scale = 1.0;
    double y2_offset = 0.0;
    double y2_room = 0.0;       // logical x units right of the frame for the right axis
    double legend_width = 0.0;  // logical x units, box included
    double legend_height = 0.0;
    std::vector<ModernPiece> pieces;
    const Vector* drawing = nullptr;  // the vector the last piece belongs to
};

struct Grid {
    GridType grid_type = GridType::None;
    int is_circular = 0;
    Axis xaxis;
    Axis yaxis;
    // False when the limits could not be gridded (out of order, not finite, a polar chart of
    // radius 0); the axes are then not drawn.
    bool valid = false;
};

struct CurveNode {
    std::unique_ptr<Vector> vector;  // the graph's own copy of the drawn vector
    // A copy of the scale it was drawn against (shared by curves on one scale), for exporting
    // the graph's data; null for a curve drawn against its point index.
    std::shared_ptr<const Vector> scale;
    // For a curve drawn against itself: the scale its values were made over (the frequency of
    // a sweep on a polar or Smith chart), for read-outs only; else null.
    std::shared_ptr<const Vector> sweep = {};
    std::string label = {};  // the user's own legend text (plot ... as LABEL), or ""
    int y_axis = 0;          // 0: the left y axis; 1: the right one (modern style, two units)
};

struct KeyedText {
    std::string text;
    int x = 0;  // device coordinates of the lower left corner
    int y = 0;
    int color = 0;
};

struct Viewport {
    int height = 0;
    int width = 0;
    int x_offset = 0;
    int y_offset = 0;
};

struct AbsoluteArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct DataWindow {
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    double width = 0.0;
    double height = 0.0;
};

struct Graph {
    int graph_id = 0;
    std::deque<CurveNode> curves;  // newest first
    std::string plot_name;
    int one_value = 0;
    int degree = 1;
    int current_color = 0;
    int current_linestyle = -1;
    Viewport viewport;
    AbsoluteArea absolute;
    DataWindow data_window;
    double aspect_x = 0.0;
    double aspect_y = 0.0;
    int ticmarks = 0;
    int font_width = 0;
    int font_height = 0;
    PlotType plot_type = PlotType::Lines;
    Grid grid;
    int x_units = 0;
    int y_units = 0;
    double x_delta = 0.0;
    double y_delta = 0.0;
    std::optional<std::string> x_label;
    std::optional<std::string> y_label;
    std::deque<KeyedText> texts;  // newest first
    std::string command_line;
    std::optional<std::string> hardcopy_file;
    ModernGraph modern;
    // The first curves drawn are this many ghosts: ghost k in a lighter pen of curve k's.
    int ghost_curves = 0;
    std::unique_ptr<Graph> hash_next;
};

// A new empty graph with the next id, entered at the head of its bucket; null after an
// internal error.
Graph* graph_new(Session& s);
Graph* graph_find(Session& s, int id);
void graph_set_current(Session& s, int id);
// Unlinks and frees the graph; 0 (and an internal error) for an unknown id.
int graph_destroy(Session& s, int id);
void graph_destroy_all(Session& s);
// Frees every graph of the table without a word (the state's destructor).
void graph_table_clear(GraphState& gr);
void graph_save_text(Graph& graph, std::string_view text, int x, int y);

// Creates the current graph, lays it out on the current device and draws its grid; 1 on
// success. Texts given as null take their defaults. Reads and writes the current window's
// zoom and shown limits.
int gr_init(Session& s, const double* xlims, const double* ylims, const char* xname,
            const char* title, const char* hardcopy, int nplots, double xdelta, double ydelta,
            GridType grid_type, PlotType plot_type, const char* xlabel, const char* ylabel,
            int xtype, int ytype, const char* plot_type_name, const char* command_line);
// Viewport, grid limits and aspect ratios of the graph.
void gr_layout(Session& s, Graph& graph);
// Axis captions and the grid.
void gr_draw_axes(Session& s, Graph& graph);
// Device coordinates of a data point, in double precision and not yet clipped; a point with no
// place on a logarithmic axis (or not finite) gets kDeviceFar.
void data_to_device(const Graph& graph, double x, double y, double* dev_x, double* dev_y);
// The device coordinate of a value on a linear axis that starts at low in data units and at
// offset on the device, aspect data units to a device unit (not yet checked for finiteness).
inline double gr_linear_device(double v, double low, double aspect, int offset) {
    return (v - low) / aspect + offset + 0.5;
}
// A device coordinate as an integer: truncated toward zero, kept within int, kDeviceFar for a
// value that is not finite. Convert only after clipping.
int gr_device_int(double v);
// Any other double as an integer within [low, high]: truncated toward zero, clamped, and low for
// a value that is not a number. Every conversion of a computed double to an integer in the
// graphics code goes through this or gr_device_int.
int gr_clamp_int(double v, int low, int high);
// The colour number classic ghosts are drawn in (a light pen, whatever their partner's).
constexpr int kGhostColor = 12;
// One legend entry (index counts from 0) for vector v.
void gr_legend_entry(Session& s, Graph& graph, int index, const Vector& v);
// The window record gr_init works with: the front end's current one, else the session's own.
GraphWindow& gr_window(Session& s);
// Publishes the graph's viewport edges and limits to the current window (cursor read-out, zoom).
void gr_publish_limits(Session& s, const Graph& g);
// A window is going away: its last graph is destroyed.
void gr_window_closed(Session& s, GraphWindow& window);
