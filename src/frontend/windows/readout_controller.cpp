#include "frontend/windows/readout_controller.h"

#include <optional>
#include <utility>
#include <vector>

#include "frontend/records/cursors.h"
#include "frontend/records/lock_to_plot.h"
#include "frontend/records/window_record.h"
#include "frontend/windows/graph_view.h"
#include "graphics/graph.h"
#include "session.h"

namespace {

ShownGraph shown(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

ReadoutController::ReadoutController(Session& session, Interaction& interaction, QWidget* parent,
                                     std::function<int()> logical_height)
    : session_(session),
      interaction_(interaction),
      parent_(parent),
      logical_height_(std::move(logical_height)) {}

void ReadoutController::show_box() { open_coordinates_box(parent_, interaction_, box_); }

void ReadoutController::close_box() {
    if (box_) box_->close();
}

void ReadoutController::forget(const GraphView* view) {
    if (marked_view_ == view) marked_view_ = nullptr;
}

void ReadoutController::read_out(GraphView& view, QPoint pixel, bool with_differences) {
    if (!box_) return;
    // In a window of panes the pane under the mouse reads out, as if it were the whole view.
    const PaneHit hit = view.pane_at(pixel);
    const GraphWindow& g = pane_graph(view.record(), hit.pane);
    LogicalPoint l =
        zoom_logical_point({pixel.x(), hit.y}, {view.width(), hit.band.height}, logical_height_());
    std::optional<DataPoint> p = zoom_data_point(shown(g), l);
    if (!p) return;
    const Graph* graph = g.last_graph_id ? graph_find(session_, g.last_graph_id) : nullptr;
    // The modern style reads out in SI form with the axes' units, the classic one in "%.6e".
    ReadoutUnits units;
    if (graph && graph->modern.on) units = {true, graph->modern.x_unit, graph->modern.y_unit};
    const bool chart = g.grid_type == GridType::Polar || g.grid_type == GridType::Smith;
    std::optional<ChartReadout> c;
    if (chart && graph) {
        const bool degrees = session_.var.units_degrees;
        c = cursor_chart_readout(session_, *graph, shown(g), *p, box_->locked(), degrees);
        box_->show_chart(c ? cursor_chart_lines(*c, degrees) : std::vector<std::string>{});
    } else {
        box_->show_chart({});
    }
    if (c) {
        // X and Y are the point of the chart read: the mouse's, or the nearest curve point; the
        // chart's lines name the curve.
        box_->show_curve(QString());
        p = c->point;
        if (!c->curve.empty() && with_differences) mark_locked_press(view, hit, *p);
    } else if (box_->locked()) {
        // With nothing to lock to (no graph) the bare position shows.
        std::optional<LockedPoint> locked =
            graph ? lock_to_plot(*graph, shown(g), *p) : std::nullopt;
        box_->show_curve(locked ? QString::fromStdString(locked->curve) : QString());
        if (locked) p = locked->point;
        if (locked && with_differences) mark_locked_press(view, hit, *p);
    }
    if (with_differences)
        box_->show_press(state_, *p, units);
    else
        box_->show_move(*p, units);
}

void ReadoutController::mark_locked_press(GraphView& view, const PaneHit& hit, DataPoint p) {
    // The clicked data points as marks, the last two joined and labelled with dX and dY.
    const GraphWindow& g = pane_graph(view.record(), hit.pane);
    std::optional<PixelPointF> at =
        zoom_pixel_point(shown(g), p, {view.width(), hit.band.height}, logical_height_());
    if (!at) return;
    at->y += hit.band.top;
    std::vector<QPointF> marks;
    if (marked_view_ == &view && !view.cursor_marks().empty())
        marks.push_back(view.cursor_marks().back());
    marks.push_back(QPointF(at->x, at->y));
    QString label;
    if (marks.size() == 2)
        label = QStringLiteral("dX %1  dY %2")
                    .arg(QString::fromStdString(zoom_format(p.x - marked_point_.x)),
                         QString::fromStdString(zoom_format(p.y - marked_point_.y)));
    marked_view_ = &view;
    marked_point_ = p;
    view.set_cursor_marks(std::move(marks), label);
}
