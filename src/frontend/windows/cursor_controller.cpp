/*
 * Turns mouse pixels into cursor abscissas and back, and keeps the dock's table in step. The
 * positions live in each view's WindowRecord, so no cursor state is held here: place() and
 * toggle() change the record, then ask for a repaint and refill the table. pixel_x() runs the
 * mapping the other way. Both directions must use the top pane's band and the same logical height,
 * or a line would not stand where it was put.
 */
#include "frontend/windows/cursor_controller.h"

#include <QMainWindow>
#include <algorithm>
#include <cmath>
#include <optional>

#include "frontend/records/cursors.h"
#include "frontend/records/panes.h"
#include "frontend/records/window_record.h"
#include "frontend/windows/cursor_dock.h"
#include "frontend/windows/graph_view.h"
#include "graphics/graph.h"

namespace {

ShownGraph shown(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

CursorController::CursorController(Session& session, QMainWindow* parent,
                                   std::function<int()> logical_height)
    : session_(session), parent_(parent), logical_height_(std::move(logical_height)) {
    dock_ = new CursorDock(parent);
    parent->addDockWidget(Qt::RightDockWidgetArea, dock_);
    dock_->hide();
}

void CursorController::show_dock() {
    // A dock already on screen keeps the height the user gave it.
    if (dock_->isVisible()) return;
    dock_->show();
    // Room for the header and a few curves' rows, taken from the dock it shares a column with.
    parent_->resizeDocks({dock_}, {std::max(dock_->sizeHint().height(), 220)}, Qt::Vertical);
}

void CursorController::place(GraphView& view, QPoint pixel, char which) {
    WindowRecord& r = view.record();
    if (r.graph.grid_type == GridType::Polar || r.graph.grid_type == GridType::Smith) return;
    // Panes share x: the first pane's mapping places the cursor wherever the mouse is.
    const PaneHit first = pane_hit(r, view.height(), 0);
    // Only x comes from the mouse; y is the middle of the top band (100 for a band 200 high), so a
    // pixel over a lower pane still maps.
    const LogicalPoint l = zoom_logical_point({pixel.x(), first.band.height / 2},
                                              {view.width(), first.band.height}, logical_height_());
    const std::optional<DataPoint> p = zoom_data_point(shown(r.graph), l);
    // With no finite abscissa the cursor stays where it was.
    if (!p || !std::isfinite(p->x)) return;
    (which == 'b' ? r.cursors.b : r.cursors.a) = p->x;
    view.update();
    refresh(view);
    show_dock();
}

bool CursorController::toggle(GraphView& view) {
    WindowRecord& r = view.record();
    if (r.cursors.a || r.cursors.b) {
        r.cursors = CursorPair{};
        view.update();
        dock_->hide();
        return false;
    }
    const GraphWindow& g = r.graph;
    // Written negated so that a NaN limit is refused along with an empty range.
    if (!(g.xmax > g.xmin)) return false;
    const bool log = zoom_x_is_log(g.grid_type) && g.xmin > 0;
    auto at = [&](double f) {
        // Thirds of the visible distance: 1 to 1000 gives 10 and 100 on a log axis, 0 to 9 gives 3
        // and 6 on a linear one.
        return log ? g.xmin * std::pow(g.xmax / g.xmin, f) : g.xmin + (g.xmax - g.xmin) * f;
    };
    r.cursors = CursorPair{at(1.0 / 3), at(2.0 / 3)};
    view.update();
    refresh(view);
    show_dock();
    return true;
}

std::optional<double> CursorController::pixel_x(const GraphView& view, double x) const {
    const GraphWindow& g = const_cast<GraphView&>(view).record().graph;
    // A chart has no abscissa for a vertical cursor to stand on.
    if (g.grid_type == GridType::Polar || g.grid_type == GridType::Smith) return std::nullopt;
    // Any y that can be drawn will do, as only x is returned. On a log axis the midpoint could be
    // zero or negative when ymin is, so ymax is taken.
    const double y = zoom_y_is_log(g.grid_type) ? g.ymax : (g.ymin + g.ymax) / 2;
    const PaneHit first = view.pane_at(QPoint(0, 0));
    std::optional<PixelPointF> p = zoom_pixel_point(
        shown(g), DataPoint{x, y}, {view.width(), first.band.height}, logical_height_());
    if (!p) return std::nullopt;
    return p->x;
}

void CursorController::refresh(GraphView& view) {
    const WindowRecord& r = view.record();
    // Every pane's curves, top pane first: the cursors stand on the x the panes share.
    std::optional<CursorTable> table;
    auto add = [&](const GraphWindow& g) {
        const Graph* graph = g.last_graph_id ? graph_find(session_, g.last_graph_id) : nullptr;
        if (!graph) return;
        CursorTable t = cursor_table(session_, *graph, r.cursors);
        if (!table) {
            table = std::move(t);
            return;
        }
        // The first graph found supplies the header; later panes add only their rows.
        for (CursorRow& row : t.rows) table->rows.push_back(std::move(row));
    };
    add(r.graph);
    for (const GraphWindow& g : r.extra_panes) add(g);
    if (table) dock_->show_text(cursor_text(*table));
}
