/*
 * Splits a window's line into plot commands and draws each on its own horizontal band. The first
 * pane uses the record's own graph and the others use extra_panes, so pane i is at extra_panes[i -
 * 1]. The first graph also holds the x zoom and the x limits that lower panes follow, which is why
 * panes are drawn from the top down. Margins are settled by drawing again until no pane wants more
 * room.
 */
#include "frontend/records/panes.h"

#include <algorithm>

#include "frontend/records/window_record.h"
#include "graphics/graph.h"
#include "session.h"

std::vector<std::string> pane_lines(const std::string& line) {
    std::vector<std::string> cmds = line_commands(line);
    // A single command that is no plot command makes the whole line an ordinary one.
    if (cmds.size() < 2 || !std::all_of(cmds.begin(), cmds.end(), line_is_plot_command)) return {};
    return cmds;
}

std::string pane_line_added(const std::string& line, const std::string& plot) {
    if (line.find_first_not_of(" \t") == std::string::npos) return plot;
    return line + " ; " + plot;
}

std::vector<PaneBand> pane_bands(int height, int n) {
    std::vector<PaneBand> out;
    if (n < 1) return out;
    // A height of 100 with 3 panes gives tops 0, 33 and 66 and heights 33, 33 and 34. Bands are at
    // least one pixel high, so with fewer rows than panes the last ones lie below the area.
    const int each = std::max(1, height / n);
    for (int i = 0; i < n; i++) {
        const int top = i * each;
        out.push_back({top, i + 1 < n ? each : std::max(1, height - top)});
    }
    return out;
}

int pane_count(const WindowRecord& r) {
    const std::size_t n = pane_lines(r.command).size();
    return n < 2 ? 1 : static_cast<int>(n);
}

PaneHit pane_hit(const WindowRecord& r, int height, int y) {
    const std::vector<PaneBand> bands = pane_bands(height, pane_count(r));
    PaneHit hit;
    hit.band = bands.front();
    for (std::size_t i = 0; i < bands.size(); i++) {
        // The last band starting at or above y wins, so a row below the area belongs to the last
        // pane. The test for i == 0 gives a negative row to the first pane, and hit.y is then
        // negative.
        if (y >= bands[i].top || i == 0) {
            hit.pane = static_cast<int>(i);
            hit.band = bands[i];
        }
    }
    hit.y = y - hit.band.top;
    return hit;
}

GraphWindow& pane_graph(WindowRecord& r, int pane) {
    if (pane <= 0) return r.graph;
    if (r.extra_panes.size() < static_cast<std::size_t>(pane)) r.extra_panes.resize(pane);
    return r.extra_panes[pane - 1];
}

void pane_apply_zoom(WindowRecord& r, int pane, const GraphWindow& band) {
    GraphWindow& first = r.graph;
    // An already zoomed first graph has its y limits stored. An unzoomed one needs them filled in
    // before its zoomed flag is set below for the sake of x.
    if (pane > 0 && !first.zoomed) {
        // The first pane keeps the y it shows.
        first.zoom_ylow = first.ymin;
        first.zoom_yhigh = first.ymax;
    }
    first.zoom_xlow = band.zoom_xlow;
    first.zoom_xhigh = band.zoom_xhigh;
    if (pane == 0) {
        first.zoom_ylow = band.zoom_ylow;
        first.zoom_yhigh = band.zoom_yhigh;
    }
    first.zoomed = true;
    if (pane == 0) return;
    GraphWindow& g = pane_graph(r, pane);
    g.zoom_ylow = band.zoom_ylow;
    g.zoom_yhigh = band.zoom_yhigh;
    g.zoomed = true;
}

void pane_unzoom(WindowRecord& r) {
    r.graph.zoomed = false;
    for (GraphWindow& g : r.extra_panes) g.zoomed = false;
}

void pane_single(Session& s, WindowRecord& r) {
    for (GraphWindow& g : r.extra_panes) gr_window_closed(s, g);
    r.extra_panes.clear();
    r.graph.pane = PaneLink{};
}

namespace {

void draw_pass(Session& s, WindowRecord& r, const std::vector<std::string>& lines,
               const std::vector<PaneBand>& bands, PaneTarget& target, bool keep_flags, double left,
               double right) {
    for (std::size_t i = 0; i < lines.size(); i++) {
        const int pane = static_cast<int>(i);
        GraphWindow& g = pane_graph(r, pane);
        // Kept so that a lower pane, or the first one under keep_flags, gets its flags back after
        // drawing.
        const PaintFlags flags = g.flags;
        // A pane below the first has no state of its own for the user to see: it draws anew.
        if (pane > 0) g.flags = PaintFlags{true, false};
        g.pane.in_panes = true;
        g.pane.min_left = left;
        g.pane.min_right = right;
        g.pane.x_follows = pane > 0;
        // For lower panes these are the limits the first pane has after its own drawing in this
        // pass.
        g.pane.x_low = r.graph.xmin;
        g.pane.x_high = r.graph.xmax;
        FrameBuffer* surface = target.begin_pane(pane, bands[i]);
        session_run_line(s, {&g, surface, true, true}, lines[i]);
        target.end_pane(pane);
        if (keep_flags || pane > 0) g.flags = flags;
    }
}

}  // namespace

void pane_draw(Session& s, WindowRecord& r, const std::vector<std::string>& lines, int height,
               PaneTarget& target, bool keep_flags) {
    // With no lines the loop below would go on popping from an empty list.
    if (lines.empty()) return;
    // Panes the line no longer has: their graphs go.
    while (r.extra_panes.size() + 1 > lines.size()) {
        gr_window_closed(s, r.extra_panes.back());
        r.extra_panes.pop_back();
    }
    // Asking for the last pane creates all the missing ones.
    pane_graph(r, static_cast<int>(lines.size()) - 1);
    const std::vector<PaneBand> bands = pane_bands(height, static_cast<int>(lines.size()));
    // Start from the margins the panes wanted last time; draw again (at most twice more)
    // while one of them wants more than it was given.
    auto wanted = [&](bool left_side) {
        double m = 0;
        for (std::size_t i = 0; i < lines.size(); i++) {
            const PaneLink& p = pane_graph(r, static_cast<int>(i)).pane;
            m = std::max(m, left_side ? p.want_left : p.want_right);
        }
        return m;
    };
    double left = wanted(true), right = wanted(false);
    for (int pass = 0; pass < 3; pass++) {
        draw_pass(s, r, lines, bands, target, keep_flags, left, right);
        const double l = wanted(true), rt = wanted(false);
        // Margins only grow within a call: given 50 on the left and a pane wanting 60, the next
        // pass gives 60 to all panes. The third pass is the last even if a pane still wants more.
        if (l <= left && rt <= right) break;
        left = std::max(left, l);
        right = std::max(right, rt);
    }
}
