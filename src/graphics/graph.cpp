/*
 * Keeps every graph in a table of owning chains and turns data limits into a device layout that
 * curves can be drawn on. gr_init registers a graph, opens its viewport, applies the window's
 * zoom, then lays out, draws the axes and publishes the limits, with later steps reading what
 * earlier ones stored. data_to_device works from the viewport, limits and aspect ratios that
 * gr_layout leaves in the graph, so a change to the limits needs a new layout first.
 */
#include "graphics/graph.h"

#include <cmath>
#include <new>

#include "graphics/device.h"
#include "graphics/grid.h"
#include "graphics/modern.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"

namespace {
void publish_limits_to(Session& s, const Graph& g, GraphWindow& w);
}  // namespace

namespace {

constexpr const char* kDefaultPointChars = "oxabcdefhgijklmnpqrstuvwyz";

// The remainder keeps the sign of the id in C++, so id -3 gives -3 and is lifted to bucket 13. The
// owning pointer is returned by reference so that callers can relink the head of the chain.
std::unique_ptr<Graph>& bucket(GraphState& gr, int id) {
    int index = id % kGraphBuckets;
    if (index < 0) index += kGraphBuckets;
    return gr.graph_table[static_cast<std::size_t>(index)];
}

// "ticmarks" as a number; set to anything else it means every 10th point; unset, none.
int read_ticmarks(Session& s) {
    int n = 0;
    if (cp_getvar(s, "ticmarks", VAR_NUM, &n)) return n;
    int flag = 0;
    std::string text;
    const std::vector<Variable>* list = nullptr;
    if (cp_getvar(s, "ticmarks", VAR_BOOL, &flag) || cp_getvar(s, "ticmarks", VAR_STRING, &text) ||
        cp_getvar(s, "ticmarks", VAR_LIST, &list))
        return 10;
    return 0;
}

void set_captions(Graph& g, const char* xname, const char* xlabel, const char* ylabel) {
    if (g.one_value) {
        g.x_label = xlabel ? xlabel : "real";
        g.y_label = ylabel ? ylabel : "imag";
        return;
    }
    if (xlabel)
        g.x_label = xlabel;
    else if (xname)
        g.x_label = xname;
    if (ylabel) g.y_label = ylabel;
}

// The window's zoom limits replace the data window while zoomed, else they receive it; a pane
// that follows the first one's x takes its x limits whatever else holds.
void apply_zoom(GraphWindow& w, DataWindow& dw) {
    // Limits no grid can reach (a window's own arithmetic gone wrong) leave the graph unzoomed.
    bool usable = std::isfinite(w.zoom_xlow) && std::isfinite(w.zoom_xhigh) &&
                  std::isfinite(w.zoom_ylow) && std::isfinite(w.zoom_yhigh);
    if (w.zoomed && !usable) w.zoomed = false;
    // Recorded before the zoom branch, which may overwrite dw.
    w.data_xlow = dw.xmin;
    w.data_xhigh = dw.xmax;
    w.data_ylow = dw.ymin;
    w.data_yhigh = dw.ymax;
    if (w.zoomed) {
        dw.xmin = w.zoom_xlow;
        dw.xmax = w.zoom_xhigh;
        dw.ymin = w.zoom_ylow;
        dw.ymax = w.zoom_yhigh;
    } else {
        w.zoom_xlow = dw.xmin;
        w.zoom_xhigh = dw.xmax;
        w.zoom_ylow = dw.ymin;
        w.zoom_yhigh = dw.ymax;
    }
    // Comes last so that it overrides both branches above; the zoom record is written too, so it
    // matches the x limits drawn, while y keeps what the branches chose.
    if (w.pane.x_follows && std::isfinite(w.pane.x_low) && std::isfinite(w.pane.x_high)) {
        dw.xmin = w.zoom_xlow = w.pane.x_low;
        dw.xmax = w.zoom_xhigh = w.pane.x_high;
    }
}

}  // namespace

void gr_publish_limits(Session& s, const Graph& g) { publish_limits_to(s, g, gr_window(s)); }

namespace {

void publish_limits_to(Session& s, const Graph& g, GraphWindow& w) {
    const Viewport& vp = g.viewport;
    s.gr.viewport_bounds = {vp.x_offset, vp.y_offset, vp.x_offset + vp.width,
                            vp.y_offset + vp.height};
    w.viewport = s.gr.viewport_bounds;
    w.grid_type = g.grid.grid_type;
    const DataWindow& dw = g.data_window;
    w.xmin = dw.xmin;
    w.ymin = dw.ymin;
    w.xmax = dw.xmax;
    w.ymax = dw.ymax;
    // Only a ratio with a logarithm changes the decade count (not 0, not an overflow).
    double ratio = dw.xmin != 0.0 ? std::fabs(dw.xmax / dw.xmin) : 0.0;
    // Limits 10 and 10000 give 3 decades; with xmin 0 the window keeps its previous count.
    if (ratio > 0.0 && std::isfinite(ratio)) w.x_decades = std::log10(ratio);
}

void set_counters(Session& s, const Graph& g) {
    const DisplayDevice* d = s.gr.current_device;
    int styles = d ? d->num_linestyles : 0;
    int colors = d ? d->num_colors : 0;
    s.gr.linestyle_counter = styles == 1 ? 0 : 1;
    s.gr.color_counter = (colors > 2 && g.grid.grid_type == GridType::Smith) ? 3 : 1;
}

// Position along a logarithmic axis, as a fraction of the span.
double log_fraction(double v, double lo, double hi) {
    // A v at or below 0 becomes minus infinity, so the fraction is not finite and finite_or_far
    // catches it. For 100 between 10 and 1000 the result is (2 - 1) / (3 - 1) = 0.5.
    auto L = [](double a) { return a > 0.0 ? std::log10(a) : -HUGE_VAL; };
    return (L(v) - L(lo)) / (L(hi) - L(lo));
}

double finite_or_far(double v) { return std::isfinite(v) ? v : kDeviceFar; }

}  // namespace

Graph* graph_new(Session& s) {
    std::unique_ptr<Graph> g(new (std::nothrow) Graph());
    if (!g) {
        internal_error(s, "can't allocate a listgraph");
        return nullptr;
    }
    // Ids count up from 1, which leaves 0 free to mean no graph in a window's last_graph_id.
    g->graph_id = s.gr.next_graph_id++;
    g->degree = 1;
    g->current_linestyle = -1;
    std::unique_ptr<Graph>& head = bucket(s.gr, g->graph_id);
    // The old chain moves into the new graph first; assigning head before that would free every
    // graph in the bucket.
    g->hash_next = std::move(head);
    head = std::move(g);
    return head.get();
}

Graph* graph_find(Session& s, int id) {
    for (Graph* g = bucket(s.gr, id).get(); g; g = g->hash_next.get())
        if (g->graph_id == id) return g;
    return nullptr;
}

void graph_set_current(Session& s, int id) { s.gr.current_graph = graph_find(s, id); }

int graph_destroy(Session& s, int id) {
    // Walks the owning links rather than the graphs, so the first and later graphs of a chain are
    // unlinked the same way.
    for (std::unique_ptr<Graph>* link = &bucket(s.gr, id); *link; link = &(*link)->hash_next) {
        if ((*link)->graph_id != id) continue;
        if (s.gr.current_graph == link->get()) s.gr.current_graph = nullptr;
        // Holds the graph while the rest of its chain is moved into the link; it is freed on
        // return, with no followers left to take along.
        std::unique_ptr<Graph> doomed = std::move(*link);
        *link = std::move(doomed->hash_next);
        return 1;
    }
    internal_error(s, "tried to destroy non-existent graph");
    return 0;
}

void graph_table_clear(GraphState& gr) {
    // Chains are unlinked one graph at a time so that long chains do not recurse.
    for (std::unique_ptr<Graph>& head : gr.graph_table) {
        while (head) {
            std::unique_ptr<Graph> next = std::move(head->hash_next);
            head = std::move(next);
        }
    }
    gr.current_graph = nullptr;
}

void graph_destroy_all(Session& s) { graph_table_clear(s.gr); }

void graph_save_text(Graph& graph, std::string_view text, int x, int y) {
    graph.texts.push_front({std::string(text), x, y, graph.current_color});
}

GraphWindow& gr_window(Session& s) {
    return s.gr.current_window ? *s.gr.current_window : s.gr.own_window;
}

void gr_window_closed(Session& s, GraphWindow& window) {
    // The graph may already have been destroyed through another call; looking it up first avoids
    // graph_destroy's internal error.
    if (window.last_graph_id != 0 && graph_find(s, window.last_graph_id))
        graph_destroy(s, window.last_graph_id);
    window.last_graph_id = 0;
}

int gr_init(Session& s, const double* xlims, const double* ylims, const char* xname,
            const char* title, const char* hardcopy, int /*nplots*/, double xdelta, double ydelta,
            GridType grid_type, PlotType plot_type, const char* xlabel, const char* ylabel,
            int xtype, int ytype, const char* plot_type_name, const char* command_line) {
    const DisplayDevice* d = s.gr.current_device;
    // A hardcopy draws on the device already current; otherwise DevStart runs when none is set or
    // when its name is VXG or error.
    if (!hardcopy && (!d || d->name == "VXG" || d->name == "error")) DevStart(s);

    Graph* g = graph_new(s);
    if (!g) return 0;
    GraphWindow& w = gr_window(s);
    // The window's former graph goes only once the new one exists, so a failed allocation leaves
    // it in place. Recording the new id at once means that a graph left by an early return below
    // is destroyed at the window's next set-up or close.
    gr_window_closed(s, w);
    w.last_graph_id = g->graph_id;
    s.gr.current_graph = g;

    g->one_value = xname ? 0 : 1;
    if (hardcopy) g->hardcopy_file = hardcopy;
    s.gr.curve_counter = 0;
    s.gr.curve_marks = false;
    if (!cp_getvar(s, "pointchars", VAR_STRING, &s.gr.point_chars))
        s.gr.point_chars = kDefaultPointChars;
    g->ticmarks = read_ticmarks(s);

    if (!xlims || !ylims) {
        internal_error(s, "gr_init:  no range specified");
        return 0;
    }
    g->data_window.xmin = xlims[0];
    g->data_window.xmax = xlims[1];
    g->data_window.ymin = ylims[0];
    g->data_window.ymax = ylims[1];

    if (DevOpenViewport(s, *g) != 0) {
        out_errorf(s, s.cp.err_stream, "Can't open viewport for graphics.\n");
        return 0;
    }
    // The margins use font sizes that are 0 in a new graph, so they are computed after the device
    // call that receives the graph. A font of 10 by 16 gives offsets of 80 and 64.
    g->viewport.x_offset = 8 * g->font_width;
    g->viewport.y_offset = 4 * g->font_height;
    DevClearPage(s);

    g->grid.grid_type = grid_type;
    g->plot_type = plot_type;
    g->x_units = xtype;
    g->y_units = ytype;
    g->x_delta = xdelta;
    g->y_delta = ydelta;
    set_captions(*g, xname, xlabel, ylabel);
    g->plot_name = std::string(plot_type_name ? plot_type_name : "(unknown)") + ": " +
                   (title ? title : "(unknown)");
    g->modern.on = gr_modern_wanted(s);
    if (g->modern.on && title) g->modern.title = title;

    // The zoom must settle the limits before the layout derives aspect ratios from them, and
    // publishing waits until the layout has set the viewport size.
    apply_zoom(w, g->data_window);
    gr_layout(s, *g);
    gr_draw_axes(s, *g);
    publish_limits_to(s, *g, w);
    set_counters(s, *g);
    if (command_line) g->command_line = command_line;
    return 1;
}

void gr_layout(Session& s, Graph& graph) {
    Viewport& vp = graph.viewport;
    if (graph.modern.on) {
        gr_modern_layout(s, graph);
    } else {
        vp.width = graph.absolute.width - 2 * vp.x_offset;
        vp.height = graph.absolute.height - 2 * vp.y_offset;
        gr_fixgrid(s, graph, graph.x_delta, graph.y_delta, graph.x_units, graph.y_units);
    }
    DataWindow& dw = graph.data_window;
    // Taken after the grid step so that the spans reflect the limits as that step leaves them. A
    // span of 10 over 640 device units gives an aspect of 0.015625.
    dw.width = dw.xmax - dw.xmin;
    dw.height = dw.ymax - dw.ymin;
    graph.aspect_x = dw.width / vp.width;
    graph.aspect_y = dw.height / vp.height;
}

void data_to_device(const Graph& graph, double x, double y, double* dev_x, double* dev_y) {
    const DataWindow& dw = graph.data_window;
    const Viewport& vp = graph.viewport;
    GridType t = graph.grid.grid_type;
    double dx, dy;
    // The axes are chosen separately, so XLog has a linear y. With xmin 0, aspect 0.015625 and
    // offset 80, a linear x of 5 maps to 320 + 80 + 0.5 = 400.5; the added half makes later
    // truncation round to the nearest unit.
    if (t == GridType::LogLog || t == GridType::XLog)
        dx = log_fraction(x, dw.xmin, dw.xmax) * vp.width + vp.x_offset + 0.5;
    else
        dx = gr_linear_device(x, dw.xmin, graph.aspect_x, vp.x_offset);
    if (t == GridType::LogLog || t == GridType::YLog)
        dy = log_fraction(y, dw.ymin, dw.ymax) * vp.height + vp.y_offset + 0.5;
    else
        dy = gr_linear_device(y, dw.ymin, graph.aspect_y, vp.y_offset);
    *dev_x = finite_or_far(dx);
    *dev_y = finite_or_far(dy);
}

void gr_draw_axes(Session& s, Graph& graph) {
    // The modern style draws its grid with the curves, once the legend's place is known.
    if (graph.modern.on) return;
    DevSelectColor(s, 1);
    DevSelectLinestyle(s, 1);
    GridType t = graph.grid.grid_type;
    bool circular = t == GridType::Polar || t == GridType::Smith;
    if (graph.x_label) {
        int len = static_cast<int>(graph.x_label->size());
        DevDrawText(s, *graph.x_label, graph.absolute.width - (len + 3) * graph.font_width,
                    graph.font_height);
    }
    if (graph.y_label) {
        int y = circular ? graph.absolute.height * 3 / 4 : graph.absolute.height / 2;
        DevDrawText(s, *graph.y_label, graph.font_width, y);
    }
    // The captions are already drawn here, so a graph without a usable grid still shows them.
    if (!graph.grid.valid) return;
    if (t == GridType::LogLog || t == GridType::XLog)
        gr_log_axis(s, graph, kAxisX);
    else if (t == GridType::Polar)
        gr_polar_grid(s, graph);
    else if (t == GridType::Smith)
        smithgrid(s, graph);
    else
        gr_lin_axis(s, graph, kAxisX);
    if (t == GridType::LogLog || t == GridType::YLog)
        gr_log_axis(s, graph, kAxisY);
    else if (!circular)
        gr_lin_axis(s, graph, kAxisY);
}

void gr_legend_entry(Session& s, Graph& graph, int index, const Vector& v) {
    if (graph.modern.on) return;  // the modern legend is drawn after the last curve
    const Viewport& vp = graph.viewport;
    int fw = graph.font_width, fh = graph.font_height;
    // Even entries start at half the viewport width and odd ones at the left margin, two to a row.
    // With a height of 600 and fh 16, indexes 0 and 1 both get y 568, and index 2 gets 552.
    int x = index % 2 == 0 ? vp.width / 2 : vp.x_offset;
    int y = graph.absolute.height - fh - ((index + 2) / 2) * fh;
    int sample_y = y + fh / 2 + 1;
    int sample = vp.width / 20;
    DevSelectColor(s, v.color_index);
    if (graph.plot_type == PlotType::Points) {
        // A point plot keeps its mark character in the low byte of line_style.
        char mark = static_cast<char>(v.line_style & 0xff);
        DevDrawText(s, string_printf("%c : ", mark), x + sample - 3 * fw, y);
    } else {
        DevSelectLinestyle(s, v.line_style);
        DevDrawLine(s, x, sample_y, x + sample, sample_y);
    }
    DevSelectColor(s, 1);
    DevDrawText(s, v.name, x + sample + fw, y);
}
