// The modern style's graph: layout (margins from the labels' sizes), grid and axes, curves
// collected as pieces, and the legend placed where it covers least of them.
#include <algorithm>
#include <cmath>
#include <utility>

#include "graphics/clip.h"
#include "graphics/curve.h"
#include "graphics/graph.h"
#include "graphics/grid.h"
#include "graphics/modern.h"
#include "graphics/modern_ticks.h"
#include "session.h"

namespace {

// Logical units: on charts consecutive curve points closer than this are merged.
constexpr double kChartThinning = 0.25;

}  // namespace

namespace {

constexpr double kCell = 8.0;  // occupancy cells for placing the legend

bool is_log_x(GridType t) { return t == GridType::LogLog || t == GridType::XLog; }
bool is_log_y(GridType t) { return t == GridType::LogLog || t == GridType::YLog; }

void fill_axis(ModernAxis& a, const TickChoice& t, bool log) {
    a.log = log;
    a.major = t.major;
    a.labels = t.labels;
    a.minor = t.minor;
}

// The user's step is used for linear axes only; a log axis takes its ticks from the limits alone.
TickChoice ticks_for(double low, double high, bool log, bool typed, double delta) {
    return log ? gr_log_ticks(low, high, typed) : gr_linear_ticks(low, high, typed, delta);
}

// Returns 0 for an empty list, so an axis without labels reserves no width for them.
double widest(const ModernCanvas& c, const std::vector<std::string>& texts, const TextStyle& t) {
    double w = 0;
    for (const std::string& text : texts) w = std::max(w, c.text_width(text, t));
    return w;
}

// True when the curve shows only the real part of its values: a complex vector drawn against
// a scale on a rectangular grid (polar, Smith and scale-less plots draw both parts).
bool shows_real_part(const Graph& g, const CurveNode& c) {
    return c.vector && !c.vector->is_real() && !g.one_value && !g.grid.is_circular;
}

}  // namespace

std::string gr_modern_elided(const ModernCanvas& c, const std::string& text, const TextStyle& style,
                             double width) {
    if (c.text_width(text, style) <= width) return text;
    static const std::string kEllipsis = "\u2026";
    // Where each character begins: a UTF-8 sequence is never split.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); i++)
        if ((static_cast<unsigned char>(text[i]) & 0xc0) != 0x80) starts.push_back(i);
    auto cut = [&](std::size_t n) {
        std::string t = text.substr(0, n < starts.size() ? starts[n] : text.size());
        while (!t.empty() && t.back() == ' ') t.pop_back();  // no blank before the ellipsis
        return t + kEllipsis;
    };
    // The most characters that fit with the ellipsis, found by halving.
    std::size_t lo = 0, hi = starts.size();
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (c.text_width(cut(mid), style) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return cut(lo);
}

std::vector<std::string> gr_modern_legend_texts(const Graph& g) {
    std::vector<std::string> out;
    for (auto it = g.curves.rbegin(); it != g.curves.rend(); ++it) {
        const bool named = it->label.empty();
        std::string text = named ? (it->vector ? it->vector->name : "") : it->label;
        // An expression's name keeps the blanks typed around it.
        text.erase(0, text.find_first_not_of(" \t"));
        text.erase(text.find_last_not_of(" \t") + 1);
        if (named && shows_real_part(g, *it)) text += " (real part)";
        out.push_back(text);
    }
    // With two y axes each entry says which axis its curve is read on.
    if (g.modern.two_axes) {
        std::size_t k = 0;
        for (auto it = g.curves.rbegin(); it != g.curves.rend(); ++it, ++k)
            out[k] += it->y_axis ? " (right axis)" : " (left axis)";
    }
    return out;
}

namespace {

// The curve whose pen curve k draws with: a ghost its partner's, the others as if there were
// no ghosts.
int partner(const Graph& g, int k) { return k < g.ghost_curves ? k : k - g.ghost_curves; }

// All four arguments are margins from the picture's edges, not coordinates. With a picture 1000
// wide, a left margin of 80 and a right one of 20 give an offset of 80 and a width of 900. Width
// and height never fall below 1, because later code divides by them.
void set_viewport(Graph& g, double left, double bottom, double right, double top) {
    Viewport& vp = g.viewport;
    vp.x_offset = gr_clamp_int(left, 0, g.absolute.width);
    vp.y_offset = gr_clamp_int(bottom, 0, g.absolute.height);
    vp.width =
        std::max(1, gr_clamp_int(g.absolute.width - right - vp.x_offset, 1, g.absolute.width));
    vp.height =
        std::max(1, gr_clamp_int(g.absolute.height - top - vp.y_offset, 1, g.absolute.height));
}

double title_band(const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    return g.modern.title.empty() ? sz.edge : sz.edge + sz.title * 1.6;
}

// ---- Placing the legend

class Occupancy {
  public:
    // The extra column and row hold the partly filled cells at the far edges: a width of 100 is
    // 12.5 cells and gets 13 columns. cells_ is sized from cols_ and rows_, so it must stay
    // declared after them.
    Occupancy(const Viewport& vp)
        : left_(vp.x_offset),
          bottom_(vp.y_offset),
          cols_(static_cast<int>(vp.width / kCell) + 1),
          rows_(static_cast<int>(vp.height / kCell) + 1),
          cells_(static_cast<std::size_t>(cols_) * rows_, 0) {}

    // Marks sample points along the line at most half a cell apart on either axis, so a line
    // cannot jump over a cell it crosses at length. A run of 40 units gives 11 steps of about 3.6
    // units. The limit of 4096 bounds the work for extremely long lines, whose samples lie further
    // apart.
    void segment(double x1, double y1, double x2, double y2) {
        double len = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
        int steps = gr_clamp_int(len / (kCell / 2), 0, 4096) + 1;
        for (int k = 0; k <= steps; k++) {
            double f = static_cast<double>(k) / steps;
            mark(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
        }
    }
    void mark(double x, double y) {
        // The limits reach one past the grid on both sides, so a far-off point stays within int
        // range and is still recognised and dropped by the test below.
        int c = gr_clamp_int((x - left_) / kCell, -1, cols_);
        int r = gr_clamp_int((y - bottom_) / kCell, -1, rows_);
        if (c < 0 || r < 0 || c >= cols_ || r >= rows_) return;
        // A cell is set, not counted up, so a dense curve weighs no more in a cell than a single
        // line through it.
        cells_[static_cast<std::size_t>(r) * cols_ + c] = 1;
    }
    // Counts the occupied cells under a box, including those it only touches at its edges. The
    // corners are limited to the grid, so a box reaching past it reads no cell outside the array.
    int covered(double x, double y, double w, double h) const {
        int c0 = gr_clamp_int((x - left_) / kCell, 0, cols_ - 1);
        int c1 = gr_clamp_int((x + w - left_) / kCell, 0, cols_ - 1);
        int r0 = gr_clamp_int((y - bottom_) / kCell, 0, rows_ - 1);
        int r1 = gr_clamp_int((y + h - bottom_) / kCell, 0, rows_ - 1);
        int n = 0;
        for (int r = r0; r <= r1; r++)
            for (int c = c0; c <= c1; c++) n += cells_[static_cast<std::size_t>(r) * cols_ + c];
        return n;
    }

  private:
    double left_, bottom_;
    int cols_, rows_;
    std::vector<unsigned char> cells_;
};

// Uses the viewport as it is now and the pieces already in device units, so the result no longer
// fits once make_room_right has changed both.
Occupancy occupancy_of(const Graph& g) {
    Occupancy o(g.viewport);
    for (const ModernPiece& p : g.modern.pieces) {
        std::size_t n = p.xy.size() / 2;
        if (p.kind == ModernPiece::Kind::Polyline) {
            for (std::size_t i = 1; i < n; i++)
                o.segment(p.xy[2 * i - 2], p.xy[2 * i - 1], p.xy[2 * i], p.xy[2 * i + 1]);
            // A polyline of one point has no segment for the loop above, so the point is marked by
            // itself.
            if (n == 1) o.mark(p.xy[0], p.xy[1]);
        } else if (p.kind == ModernPiece::Kind::Segments) {
            // Segments hold independent pairs of points, hence the step of 2; joining neighbours
            // as for a polyline would mark lines between the teeth that are not drawn.
            for (std::size_t i = 1; i < n; i += 2)
                o.segment(p.xy[2 * i - 2], p.xy[2 * i - 1], p.xy[2 * i], p.xy[2 * i + 1]);
        } else {
            for (std::size_t i = 0; i < n; i++) o.mark(p.xy[2 * i], p.xy[2 * i + 1]);
        }
    }
    return o;
}

// When outside is set, x and y carry no position; gr_modern_finish works them out after the grid
// has been narrowed.
struct LegendPlace {
    double x = 0;  // lower left corner of the box
    double y = 0;
    bool outside = false;
};

// Places in the grid area in the order tried, corners first; the first one that covers
// nothing wins, else the box goes outside on the right when the grid keeps most of its width,
// else into the least-covering place (always inside when it may not go outside).
LegendPlace place_legend(const Graph& g, const Occupancy& o, bool may_go_outside) {
    const ModernSizes& sz = g.modern.sz;
    const Viewport& vp = g.viewport;
    const double w = g.modern.legend_width, h = g.modern.legend_height;
    const double l = vp.x_offset + sz.legend_inset,
                 r = vp.x_offset + vp.width - sz.legend_inset - w;
    const double b = vp.y_offset + sz.legend_inset,
                 t = vp.y_offset + vp.height - sz.legend_inset - h;
    const double mid = vp.x_offset + (vp.width - w) / 2;
    // The corners first, then the middles of the edges, then places between them.
    std::vector<LegendPlace> places = {{r, t}, {l, t}, {r, b}, {l, b}, {mid, t}, {mid, b}};
    for (double fy : {0.75, 0.5, 0.25})
        for (double x : {r, l, mid}) places.push_back({x, b + (t - b) * fy});
    LegendPlace best = places[0];
    int least = -1;
    for (const LegendPlace& p : places) {
        if (p.x < vp.x_offset || p.y < vp.y_offset) continue;
        int n = o.covered(p.x, p.y, w, h);
        if (n == 0) return p;
        if (least < 0 || n < least) {
            least = n;
            best = p;
        }
    }
    if (may_go_outside && w + sz.edge * 2 < vp.width * 0.35) return {0, 0, true};
    return best;
}

// Narrows the grid area to make room for the legend on its right; the pieces drawn so far
// move with it.
void make_room_right(Session& s, Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    Viewport& vp = g.viewport;
    const double old_left = vp.x_offset + 0.5, old_width = vp.width;
    int room = gr_clamp_int(g.modern.legend_width + 2 * sz.edge, 0, vp.width / 2);
    vp.width -= room;
    const double f = static_cast<double>(vp.width) / old_width;
    for (ModernPiece& p : g.modern.pieces)
        for (std::size_t i = 0; i < p.xy.size(); i += 2)
            p.xy[i] = old_left + (p.xy[i] - old_left) * f;
    g.aspect_x = g.data_window.width / vp.width;
    gr_publish_limits(s, g);
}

// ---- Drawing

double dev_x(const Graph& g, double v) {
    double x = 0, y = 0;
    data_to_device(g, v, is_log_y(g.grid.grid_type) ? g.data_window.ymin : 0.0, &x, &y);
    return x;
}

double dev_y(const Graph& g, double v) {
    double x = 0, y = 0;
    data_to_device(g, is_log_x(g.grid.grid_type) ? g.data_window.xmin : 0.0, v, &x, &y);
    return y;
}

// The slack of 0.01 keeps a tick that belongs on the frame's edge from being lost to rounding.
bool inside(double v, double low, double high) { return v >= low - 0.01 && v <= high + 0.01; }

void draw_grid_lines(ModernCanvas& c, const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    const Viewport& vp = g.viewport;
    const double l = vp.x_offset + 0.5, r = l + vp.width, b = vp.y_offset + 0.5, t = b + vp.height;
    if (g.grid.grid_type == GridType::None) return;
    c.pen(kModernMinorRgb, sz.grid_width);
    for (double v : g.modern.x.minor)
        if (double x = dev_x(g, v); inside(x, l, r)) c.line(x, b, x, t);
    for (double v : g.modern.y.minor)
        if (double y = dev_y(g, v); inside(y, b, t)) c.line(l, y, r, y);
    c.pen(kModernGridRgb, sz.grid_width);
    for (double v : g.modern.x.major)
        if (double x = dev_x(g, v); inside(x, l, r)) c.line(x, b, x, t);
    for (double v : g.modern.y.major)
        if (double y = dev_y(g, v); inside(y, b, t)) c.line(l, y, r, y);
    // The zero lines, where 0 lies inside a linear range.
    c.pen(kModernZeroRgb, sz.grid_width);
    const DataWindow& dw = g.data_window;
    if (!g.modern.x.log && dw.xmin < 0 && dw.xmax > 0) c.line(dev_x(g, 0), b, dev_x(g, 0), t);
    if (!g.modern.y.log && dw.ymin < 0 && dw.ymax > 0) c.line(l, dev_y(g, 0), r, dev_y(g, 0));
}

// The pen colour of the first curve drawn against axis (0 left, 1 right).
std::uint32_t axis_colour(const Graph& g, int axis) {
    int k = 0;
    for (auto it = g.curves.rbegin(); it != g.curves.rend(); ++it, ++k)
        if (it->y_axis == axis) return gr_modern_ghost_pen(g, k).rgb;
    return kModernTextRgb;
}

// The right axis of a graph with two: its tick marks and labels outside the frame's right
// edge, its caption along the picture's right edge; both axes' captions take the colour of
// their first curve.
void draw_right_axis(ModernCanvas& c, const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    const Viewport& vp = g.viewport;
    const double l = vp.x_offset + 0.5, r = l + vp.width, b = vp.y_offset + 0.5, t = b + vp.height;
    const double a = c.unit_aspect();
    const double tick_x = sz.tick / a;
    const TextStyle yl = gr_text_style(sz.label, TextAlignH::Left, TextAlignV::Middle);
    c.pen(kModernAxisRgb, sz.axis_width);
    for (std::size_t i = 0; i < g.modern.y2.major.size(); i++) {
        double y = dev_y(g, (g.modern.y2.major[i] - g.modern.y2_offset) / g.modern.y2_scale);
        if (!inside(y, b, t)) continue;
        c.line(r, y, r + tick_x, y);
        c.text(g.modern.y2.labels[i], r + tick_x + sz.label_gap / a, y, yl);
    }
    TextStyle cap =
        gr_text_style(sz.caption, TextAlignH::Center, TextAlignV::Bottom, axis_colour(g, 1));
    cap.vertical = true;
    c.text(g.modern.y2.caption, r + g.modern.y2_room - sz.edge / a, (b + t) / 2, cap);
}

void draw_frame_and_labels(ModernCanvas& c, const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    const Viewport& vp = g.viewport;
    const double l = vp.x_offset + 0.5, r = l + vp.width, b = vp.y_offset + 0.5, t = b + vp.height;
    const double a = c.unit_aspect();
    c.pen(kModernAxisRgb, sz.axis_width);
    c.frame(l, b, r - l, t - b);
    const TextStyle xl = gr_text_style(sz.label, TextAlignH::Center, TextAlignV::Top);
    const TextStyle yl = gr_text_style(sz.label, TextAlignH::Right, TextAlignV::Middle);
    const double tick_x = sz.tick / a;  // tick marks are as long on both axes
    for (std::size_t i = 0; i < g.modern.x.major.size(); i++) {
        double x = dev_x(g, g.modern.x.major[i]);
        if (!inside(x, l, r)) continue;
        c.line(x, b, x, b - sz.tick);
        c.text(g.modern.x.labels[i], x, b - sz.tick - sz.label_gap, xl);
    }
    for (std::size_t i = 0; i < g.modern.y.major.size(); i++) {
        double y = dev_y(g, g.modern.y.major[i]);
        if (!inside(y, b, t)) continue;
        c.line(l, y, l - tick_x, y);
        c.text(g.modern.y.labels[i], l - tick_x - sz.label_gap / a, y, yl);
    }
    TextStyle cap = gr_text_style(sz.caption, TextAlignH::Center, TextAlignV::Bottom);
    c.text(g.modern.x.caption, (l + r) / 2, sz.edge, cap);
    cap.vertical = true;
    cap.v = TextAlignV::Top;
    if (g.modern.two_axes) cap.rgb = axis_colour(g, 0);
    c.text(g.modern.y.caption, sz.edge / a, (b + t) / 2, cap);
    if (g.modern.two_axes) draw_right_axis(c, g);
}

void draw_title(ModernCanvas& c, const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    if (g.modern.title.empty()) return;
    TextStyle t = gr_text_style(sz.title, TextAlignH::Center, TextAlignV::Top);
    t.bold = true;
    const Viewport& vp = g.viewport;
    const double centre = vp.x_offset + vp.width / 2.0;
    // Centred over the grid, it stays inside the picture's edges on both sides.
    const double room = 2 * std::min(centre - sz.edge, g.absolute.width - sz.edge - centre);
    c.text(gr_modern_elided(c, g.modern.title, t, room), centre, g.absolute.height - sz.edge, t);
}

void draw_pieces(ModernCanvas& c, const Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    int pen_of = -2;
    for (const ModernPiece& p : g.modern.pieces) {
        if (p.curve != pen_of) {
            c.pen(gr_modern_ghost_pen(g, p.curve, sz.scale));
            pen_of = p.curve;
        }
        std::size_t n = p.xy.size() / 2;
        switch (p.kind) {
            case ModernPiece::Kind::Polyline:
                c.polyline(p.xy.data(), n);
                break;
            case ModernPiece::Kind::Segments:
                for (std::size_t i = 1; i < n; i += 2) c.polyline(&p.xy[2 * i - 2], 2);
                break;
            case ModernPiece::Kind::Marks:
                for (std::size_t i = 0; i < n; i++)
                    c.mark(p.xy[2 * i], p.xy[2 * i + 1], gr_modern_curve_mark(partner(g, p.curve)),
                           sz.mark);
                break;
        }
    }
}

void draw_legend(ModernCanvas& c, const Graph& g, const LegendPlace& at) {
    const ModernSizes& sz = g.modern.sz;
    std::vector<std::string> texts = gr_modern_legend_texts(g);
    if (texts.empty()) return;
    const double a = c.unit_aspect();
    const double w = g.modern.legend_width, h = g.modern.legend_height;
    c.fill(at.x, at.y, w, h, kModernBackground);
    c.pen(kModernLegendEdgeRgb, sz.grid_width);
    c.frame(at.x, at.y, w, h);
    const double line_h = sz.caption * 1.4;
    const TextStyle t = gr_text_style(sz.caption, TextAlignH::Left, TextAlignV::Middle);
    const bool marks = g.plot_type == PlotType::Points;
    for (std::size_t k = 0; k < texts.size(); k++) {
        double y = at.y + h - sz.legend_pad - line_h * (k + 0.5);
        double x = at.x + sz.legend_pad / a;
        c.pen(gr_modern_ghost_pen(g, static_cast<int>(k), sz.scale));
        if (marks)
            c.mark(x + sz.legend_sample / a / 2, y,
                   gr_modern_curve_mark(partner(g, static_cast<int>(k))), sz.mark);
        else
            c.line(x, y, x + sz.legend_sample / a, y);
        c.text(texts[k], x + (sz.legend_sample + sz.legend_pad) / a, y, t);
    }
}

void size_legend(ModernCanvas& c, Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    std::vector<std::string> texts = gr_modern_legend_texts(g);
    const double a = c.unit_aspect();
    const TextStyle t = gr_text_style(sz.caption, TextAlignH::Left, TextAlignV::Middle);
    g.modern.legend_width = widest(c, texts, t) + (sz.legend_sample + 3 * sz.legend_pad) / a;
    g.modern.legend_height = sz.caption * 1.4 * texts.size() + 2 * sz.legend_pad;
}

}  // namespace

StylePen gr_modern_ghost_pen(const Graph& g, int k, double scale) {
    StylePen pen = gr_modern_curve_pen(partner(g, k), scale);
    if (k >= g.ghost_curves) return pen;
    // Two thirds of the way to white.
    auto lighter = [](std::uint32_t c, int shift) {
        const std::uint32_t v = (c >> shift) & 0xff;
        return (v + (0xff - v) * 2 / 3) << shift;
    };
    pen.rgb = lighter(pen.rgb, 16) | lighter(pen.rgb, 8) | lighter(pen.rgb, 0);
    return pen;
}

void gr_modern_layout(Session& s, Graph& g) {
    const ModernRequest& req = s.gr.modern_request;
    struct {
        bool x, y;
    } typed = {req.x_typed || gr_window(s).zoomed || gr_window(s).pane.x_follows,
               req.y_typed || gr_window(s).zoomed};
    ModernCanvas c(s);
    g.modern.sz = gr_modern_sizes(c.size_scale(), c.text_scale());
    const ModernSizes& sz = g.modern.sz;
    const double a = c.unit_aspect();
    DataWindow& dw = g.data_window;
    GridType t = g.grid.grid_type;
    g.grid.valid = false;
    g.modern.x_unit = g.one_value ? "" : req.x_unit;
    g.modern.y_unit = req.two_axes ? "" : req.y_unit;
    g.modern.x.caption = gr_caption(g.x_label.value_or(""), g.one_value ? "" : req.x_unit);
    g.modern.y.caption =
        gr_caption(g.y_label.value_or(req.y_quantity), g.one_value ? "" : req.y_unit);
    bool finite = std::isfinite(dw.xmin) && std::isfinite(dw.xmax) && std::isfinite(dw.ymin) &&
                  std::isfinite(dw.ymax);
    const double top = title_band(g);
    if (t == GridType::Polar || t == GridType::Smith) {
        g.grid.is_circular = 1;
        set_viewport(g, sz.edge * 2 + sz.caption / a, sz.edge * 2 + sz.caption, sz.edge * 2, top);
        if (!finite || dw.xmax < dw.xmin || dw.ymax < dw.ymin) return;
        if (t == GridType::Polar)
            gr_modern_polar_setup(s, g);
        else
            gr_modern_smith_setup(s, g);
        return;
    }
    g.grid.is_circular = 0;
    if (!finite || dw.xmax < dw.xmin || dw.ymax < dw.ymin) {
        set_viewport(g, 60, 50, 20, top);
        return;
    }
    for (auto [delta, name] : {std::pair{g.x_delta, 'x'}, std::pair{g.y_delta, 'y'}})
        if (delta < 0)
            out_errorf(s, s.cp.err_stream, "Warning: %cdelta is negative -- ignored\n", name);
    TickChoice x = ticks_for(dw.xmin, dw.xmax, is_log_x(t), typed.x, g.x_delta);
    TickChoice y = ticks_for(dw.ymin, dw.ymax, is_log_y(t), typed.y, g.y_delta);
    if (!(x.high > x.low) || !(y.high > y.low)) {
        set_viewport(g, 60, 50, 20, top);
        return;
    }
    fill_axis(g.modern.x, x, is_log_x(t));
    fill_axis(g.modern.y, y, is_log_y(t));
    dw.xmin = x.low;
    dw.xmax = x.high;
    dw.ymin = y.low;
    dw.ymax = y.high;
    const TextStyle label = gr_text_style(sz.label, TextAlignH::Right, TextAlignV::Middle);
    double left = sz.edge / a + (g.modern.y.caption.empty() ? 0 : sz.caption * 1.5 / a) +
                  widest(c, y.labels, label) + (sz.tick + 2 * sz.label_gap) / a;
    double bottom = sz.edge + (g.modern.x.caption.empty() ? 0 : sz.caption * 1.5) + sz.label * 1.3 +
                    sz.tick + sz.label_gap;
    // The last x label may reach past the frame's right end by half its width.
    double right = std::max(
        sz.edge * 2, (x.labels.empty() ? 0 : c.text_width(x.labels.back(), label) / 2) + sz.edge);
    g.modern.two_axes = req.two_axes;
    if (req.two_axes) {
        // The right axis shows the left one's window mapped: its limits are exact.
        g.modern.y2_scale = req.y2_scale;
        g.modern.y2_offset = req.y2_offset;
        TickChoice y2 = gr_linear_ticks(req.y2_offset + req.y2_scale * y.low,
                                        req.y2_offset + req.y2_scale * y.high, true);
        fill_axis(g.modern.y2, y2, false);
        g.modern.y2.caption = gr_caption(req.y2_quantity, req.y2_unit);
        g.modern.y2_room = sz.edge / a + sz.caption * 1.5 / a + widest(c, y2.labels, label) +
                           (sz.tick + 2 * sz.label_gap) / a;
        right = std::max(right, g.modern.y2_room);
    }
    PaneLink& pane = gr_window(s).pane;
    pane.want_left = left;
    pane.want_right = right;
    if (pane.in_panes) {
        left = std::max(left, pane.min_left);
        right = std::max(right, pane.min_right);
    }
    set_viewport(g, left, bottom, right, top + sz.label / 2);
    g.grid.valid = true;
}

void gr_modern_segment(Session& s, Graph& g, const Vector& v, double x, double y, double px,
                       double py, int index) {
    const PlotType style = segment_style(s, g);
    // The first point of a curve has no predecessor, so a line has nothing to join; combs and
    // marks need only the new point and go on.
    if (style == PlotType::Lines && index == 0) return;
    double x1 = px, y1 = py, x2 = x, y2 = y;
    int outside;
    if (g.grid.is_circular) {
        // The chart is round on the target: in logical units an ellipse whose x radius is
        // the y radius over the aspect. Clipped as a circle with x stretched by the aspect.
        const Grid& grid = g.grid;
        // Its centre lies half a unit in, where data_to_device puts the window's centre.
        const double a = ModernCanvas(s).unit_aspect(), cx = grid.xaxis.circular.center + 0.5;
        // With an aspect of 2, a point 50 x units from the centre is clipped as if it were 100
        // away, which compares correctly with a radius in y units. The same factor is taken out
        // again afterwards.
        x1 = cx + (x1 - cx) * a;
        x2 = cx + (x2 - cx) * a;
        outside = clip_to_circle(x1, y1, x2, y2, cx, grid.yaxis.circular.center + 0.5,
                                 grid.xaxis.circular.radius);
        x1 = cx + (x1 - cx) / a;
        x2 = cx + (x2 - cx) / a;
    } else {
        const Viewport& vp = g.viewport;
        outside = clip_to_rect(x1, y1, x2, y2, vp.x_offset, vp.y_offset, vp.x_offset + vp.width + 1,
                               vp.y_offset + vp.height + 1);
    }
    if (outside) return;
    // This number selects the pen, dash and mark, and has to match the curve's position in the
    // legend.
    const int curve = std::max(0, s.gr.curve_counter - 1);
    ModernPiece::Kind kind = style == PlotType::Lines  ? ModernPiece::Kind::Polyline
                             : style == PlotType::Comb ? ModernPiece::Kind::Segments
                                                       : ModernPiece::Kind::Marks;
    std::vector<ModernPiece>& pieces = g.modern.pieces;
    // A piece is continued only for the same curve, the same kind and the same vector; vectors are
    // compared by address.
    bool same = !pieces.empty() && pieces.back().curve == curve && pieces.back().kind == kind &&
                g.modern.drawing == &v;
    if (kind == ModernPiece::Kind::Polyline) {
        if (same) {
            const std::vector<double>& xy = pieces.back().xy;
            // A line must also start exactly where the last one ended. Where a curve leaves the
            // grid and comes back, clipping has moved the ends apart, so a new piece begins and no
            // line is drawn across the gap.
            same = xy[xy.size() - 2] == x1 && xy[xy.size() - 1] == y1;
        }
        if (!same) pieces.push_back({kind, curve, {x1, y1}});
        std::vector<double>& xy = pieces.back().xy;
        const std::size_t n = xy.size();
        // On a chart no per-column reduction applies (x runs back and forth): a point that
        // lies closer than kChartThinning to the one before it gives way to the next one,
        // which moves the line by less than that; dense sweeps keep a few thousand segments.
        if (same && g.grid.is_circular && n >= 4 &&
            std::hypot(xy[n - 2] - xy[n - 4], xy[n - 1] - xy[n - 3]) < kChartThinning) {
            xy[n - 2] = x2;
            xy[n - 1] = y2;
        } else {
            xy.insert(xy.end(), {x2, y2});
        }
    } else if (kind == ModernPiece::Kind::Segments) {
        // Teeth stand on the zero line where it is in view, else on the bottom of the grid.
        const DataWindow& dw = g.data_window;
        // A window from -2 to 5 gives 0, one from 3 to 8 gives 3, and one from -9 to -4 gives -4.
        // A log axis cannot show 0 and uses its lower limit.
        double base = is_log_y(g.grid.grid_type) ? dw.ymin : std::clamp(0.0, dw.ymin, dw.ymax);
        double bx = 0, by = 0;
        data_to_device(g, is_log_x(g.grid.grid_type) ? dw.xmin : 0.0, base, &bx, &by);
        if (!same) pieces.push_back({kind, curve, {}});
        pieces.back().xy.insert(pieces.back().xy.end(),
                                {x2, std::max(by, double(g.viewport.y_offset)), x2, y2});
    } else {
        // Clipping works on the line from the previous point, which may cross the grid although
        // the new point lies outside. An end that has been moved is not a data point and gets no
        // mark.
        if (x2 != x || y2 != y) return;
        if (!same) pieces.push_back({kind, curve, {}});
        pieces.back().xy.insert(pieces.back().xy.end(), {x2, y2});
    }
    // Set only once something has been stored, so segments clipped away entirely do not change
    // which vector the last piece belongs to.
    g.modern.drawing = &v;
}

void gr_modern_finish(Session& s, Graph& g) {
    const ModernSizes& sz = g.modern.sz;
    ModernCanvas c(s);
    size_legend(c, g);
    LegendPlace at;
    bool legend = !g.curves.empty() && g.grid.valid;
    const Viewport& chart = g.viewport;
    const double room_right = g.absolute.width - (chart.x_offset + chart.width);
    if (legend && g.grid.is_circular && room_right >= g.modern.legend_width + 2 * sz.edge) {
        // A chart leaves room beside it, where the legend covers nothing of it.
        at.x = chart.x_offset + chart.width + sz.edge;
        at.y = chart.y_offset + chart.height - g.modern.legend_height;
    } else if (legend) {
        // A pane keeps its frame as wide as the others'.
        at = place_legend(g, occupancy_of(g), !gr_window(s).pane.in_panes);
        if (at.outside) {
            make_room_right(s, g);
            const Viewport& vp = g.viewport;
            at.x = vp.x_offset + vp.width + sz.edge;
            at.y = vp.y_offset + vp.height - g.modern.legend_height;
        }
    }
    draw_title(c, g);
    if (g.grid.valid) {
        if (g.grid.grid_type == GridType::Polar)
            gr_modern_polar_grid(s, g);
        else if (g.grid.grid_type == GridType::Smith)
            gr_modern_smith_grid(s, g);
        else
            draw_grid_lines(c, g);
    }
    const Viewport& vp = g.viewport;
    if (!g.grid.is_circular)
        c.clip_rect(vp.x_offset, vp.y_offset, vp.x_offset + vp.width + 1,
                    vp.y_offset + vp.height + 1);
    draw_pieces(c, g);
    c.no_clip();
    if (g.grid.valid && !g.grid.is_circular) draw_frame_and_labels(c, g);
    if (legend) draw_legend(c, g, at);
    g.modern.pieces.clear();
    g.modern.pieces.shrink_to_fit();
    g.modern.drawing = nullptr;
}
