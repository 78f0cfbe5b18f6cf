// The modern graph style: chosen with "set graphstyle = modern" when a graph is laid out; the
// canvas its grids, curves and legend draw on, its colours, pens and text sizes, and the
// entry points gr_init and the curve code call instead of the classic ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/device.h"

struct Session;
struct Graph;
struct Vector;
struct ModernSizes;

// ---- Look

// Curve colours in order: Petroff's ten-colour sequence (chosen to stay apart for readers with
// any common colour-vision deficiency); after ten curves the dash patterns change.
constexpr std::uint32_t kModernPalette[10] = {0x3f90da, 0xffa90e, 0xbd1f01, 0x94a4a2, 0x832db6,
                                              0xa96b59, 0xe76300, 0xb9ac70, 0x717581, 0x92dadd};
constexpr DashPattern kModernDashes[] = {DashPattern::Solid,    DashPattern::Dash,
                                         DashPattern::Dot,      DashPattern::DashDot,
                                         DashPattern::LongDash, DashPattern::DashDotDot};
constexpr MarkShape kModernMarks[] = {MarkShape::Circle,  MarkShape::Square, MarkShape::Triangle,
                                      MarkShape::Diamond, MarkShape::Cross,  MarkShape::Plus};
constexpr std::uint32_t kModernBackground = 0xffffff;
constexpr std::uint32_t kModernGridRgb = 0xd9d9d9;   // major grid lines
constexpr std::uint32_t kModernMinorRgb = 0xededed;  // minor (log) grid lines
constexpr std::uint32_t kModernZeroRgb = 0x808080;   // the zero line
constexpr std::uint32_t kModernAxisRgb = 0x000000;   // frame and tick marks
constexpr std::uint32_t kModernTextRgb = 0x000000;
constexpr std::uint32_t kModernLegendEdgeRgb = 0xb0b0b0;
// Pen widths and text sizes in logical y units (a 768-pixel-high picture: pixels).
constexpr double kModernCurveWidth = 1.6;
constexpr double kModernGridWidth = 0.8;
constexpr double kModernAxisWidth = 1.0;
constexpr double kModernTickLength = 5.0;
constexpr double kModernMarkSize = 6.0;
constexpr double kModernLabelSize = 13.0;    // tick labels
constexpr double kModernCaptionSize = 14.0;  // axis captions and legend entries
constexpr double kModernTitleSize = 16.0;
// The caption size in points (14 pixels at 96 dpi): a font chosen at this size leaves the text
// sizes as they are, one twice as large doubles them.
constexpr double kModernNominalPoints = kModernCaptionSize * 72.0 / 96.0;
constexpr double kModernEdge = 10.0;          // picture edge to the nearest text
constexpr double kModernLabelGap = 4.0;       // tick mark (or chart circle) to its label
constexpr double kModernLegendPad = 6.0;      // legend box edge to its contents
constexpr double kModernLegendSample = 28.0;  // length of a legend's line sample
constexpr double kModernLegendInset = 8.0;    // legend box to the frame

// The sizes above times a surface's size scale (see FrameBuffer::size_scale), the text sizes
// also times its text scale (FrameBuffer::text_scale).
ModernSizes gr_modern_sizes(double scale, double text = 1.0);

// The pen, dash and mark of the n-th curve of a graph (from 0); the pen's width is the nominal
// one times scale.
StylePen gr_modern_curve_pen(int n, double scale = 1.0);
MarkShape gr_modern_curve_mark(int n);
// The pen of curve k of graph g: a ghost's is its partner's pen lightened.
StylePen gr_modern_ghost_pen(const Graph& g, int k, double scale = 1.0);

// True when "graphstyle" is set to "modern".
bool gr_modern_wanted(Session& s);

// ---- The canvas: styled drawing on the VXG layer's surface, or nowhere when none is open
// (text is then measured as a surface without styled drawing measures it).
class ModernCanvas {
  public:
    explicit ModernCanvas(Session& s);
    bool drawing() const { return fb_ != nullptr; }
    double unit_aspect() const;
    double size_scale() const;
    double text_scale() const;
    void pen(const StylePen& pen);
    void pen(std::uint32_t rgb, double width, DashPattern dash = DashPattern::Solid);
    void line(double x1, double y1, double x2, double y2);
    void polyline(const double* xy, std::size_t n);
    void fill(double x, double y, double w, double h, std::uint32_t rgb);
    // An outlined rectangle in the current pen.
    void frame(double x, double y, double w, double h);
    void mark(double x, double y, MarkShape shape, double size);
    void text(std::string_view text, double x, double y, const TextStyle& style);
    double text_width(std::string_view text, const TextStyle& style) const;
    // A circle round on the target: radius r in logical y units.
    void circle_arc(double x, double y, double r, double start, double end);
    void ellipse_arc(double x, double y, double rx, double ry, double start, double end);
    void clip_rect(double left, double bottom, double right, double top);
    void clip_circle(double x, double y, double r);
    void no_clip();

  private:
    FrameBuffer* fb_;
};

// A text style of the given size, alignment and colour.
TextStyle gr_text_style(double size, TextAlignH h, TextAlignV v,
                        std::uint32_t rgb = kModernTextRgb);

// ---- Entry points (graph.cpp, curve.cpp and plot_command.cpp call them when graph.modern.on
// is set)

// Lays out the viewport (title band, tick labels, captions) and settles the grid and data
// window of a modern graph. Nothing is drawn until gr_modern_finish.
void gr_modern_layout(Session& s, Graph& graph);
// One piece of curve in device coordinates (not yet clipped): clipped and kept with the
// graph's pieces, joined to the piece before it where it continues it.
void gr_modern_segment(Session& s, Graph& graph, const Vector& v, double x, double y, double px,
                       double py, int index);
// text as it fits in width logical units in style: itself, or cut at a character and ended
// with an ellipsis ("…" alone when not even one character fits).
std::string gr_modern_elided(const ModernCanvas& c, const std::string& text, const TextStyle& style,
                             double width);
// The legend's entries in command order: the user's label, else the curve's name, which says
// " (real part)" when only the real part of a complex curve is drawn; with two y axes each
// entry names its axis.
std::vector<std::string> gr_modern_legend_texts(const Graph& graph);
// After the last curve: places the legend where it covers least of the curves, then draws
// title, grid, curves, axes and legend, and lets the pieces go.
void gr_modern_finish(Session& s, Graph& graph);

// The polar and Smith charts of the modern style (modern_polar.cpp, modern_smith.cpp): setup
// sets the square viewport, the chart's centre and radius and the data window; grid draws it.
void gr_modern_polar_setup(Session& s, Graph& graph);
void gr_modern_polar_grid(Session& s, Graph& graph);
void gr_modern_smith_setup(Session& s, Graph& graph);
void gr_modern_smith_grid(Session& s, Graph& graph);
