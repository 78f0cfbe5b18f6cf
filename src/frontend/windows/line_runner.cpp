/*
 * Runs lines against the session and turns windows' plot lines into pictures. A run is bracketed
 * by the sink's begin_line and end_line, which tie its output and first error to a window or to
 * none. A paint goes through render: it makes the record's plot current, then draw_line either
 * runs the line or redraws the plot that keep_plot saved from an earlier run. Views that ask for a
 * paint while a line is in hand collect in deferred_, and flush_deferred renders them afterwards.
 */
#include "frontend/windows/line_runner.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <utility>

#include "frontend/records/background_load.h"
#include "frontend/records/panes.h"
#include "frontend/records/window_record.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/window_registry.h"
#include "graphics/plot_command.h"
#include "interp/startup.h"
#include "session.h"
#include "vectors/vectors.h"

LineRunner::LineRunner(Session& session, Interaction& interaction, WindowRegistry& windows,
                       QWidget* owner, std::function<int()> logical_height)
    : session_(session),
      interaction_(interaction),
      windows_(windows),
      owner_(owner),
      logical_height_(std::move(logical_height)),
      sink_(interaction, owner) {
    session_.out.sink = &sink_;
}

LineRunner::~LineRunner() {
    // A sink that someone else has put in since stays in place.
    if (session_.out.sink == &sink_) session_.out.sink = nullptr;
}

void LineRunner::start_interpreter() {
    // Start-up lines belong to no window.
    session_.gr.line_runs++;
    // With no flags to write to, the start-up lines cannot change those of the window that
    // session_.out.flags points at; the pointer comes back once they are done.
    PaintFlags* flags = session_.out.flags;
    session_.out.flags = nullptr;
    sink_.begin_line(nullptr, LineKind::Command, "");
    cp_startup(session_);
    session_.out.flags = flags;
    session_.gr.line_runs--;
    sink_.end_line();
}

void LineRunner::load_file(const std::string& path) {
    session_.gr.line_runs++;
    PaintFlags* flags = session_.out.flags;
    session_.out.flags = nullptr;
    sink_.begin_line(nullptr, LineKind::Command, "");
    {
        // The inner block ends the load's life before the flags come back and the sink's line
        // ends. The waiter is optional, but finish is called either way. The paints held back
        // meanwhile are not run here: MainWindow::database_loaded flushes them.
        BackgroundLoad load(session_, path);
        if (load_waiter) load_waiter(load);
        load.finish();
    }
    session_.out.flags = flags;
    session_.gr.line_runs--;
    sink_.end_line();
}

void LineRunner::make_analysis_current(WindowRecord& record) {
    // With no plot of the chosen kind the current plot stays, without a word.
    const char* name = analysis_plot_name(record.analysis_choice);
    // The loop only finds out whether there is a matching plot. The name passed on is that of the
    // analysis, not this plot's short name, so choosing among several matches is left to
    // plot_make_current.
    for (const std::unique_ptr<Plot>& p : session_.vec.plot_list) {
        if (plot_name_match(name, p->short_name)) {
            plot_make_current(session_, name);
            return;
        }
    }
}

void LineRunner::make_plot_current(WindowRecord& record) {
    // The binding holds while the window shows the analysis it was drawn with.
    Plot* bound = binding_plot(session_, record.binding);
    if (bound && plot_name_match(analysis_plot_name(record.analysis_choice), bound->short_name)) {
        plot_make_current(session_, bound->short_name);
        return;
    }
    // A window drawn on another kind of plot and then switched to AC fails the name test and comes
    // here. Its binding is dropped, so switching back later does not lead to the old plot through
    // it.
    record.binding = PlotBinding();
    make_analysis_current(record);
}

namespace {

// A picture that says why the window's line drew nothing, instead of an old graph.
void draw_empty_state(QImage& image, const std::string& error) {
    // The fill also wipes whatever the line had drawn before it failed.
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QColor(0x80, 0x80, 0x80));
    QFont f = p.font();
    f.setPointSizeF(f.pointSizeF() * 1.2);
    p.setFont(f);
    p.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap,
               QStringLiteral("not drawn: %1").arg(QString::fromStdString(error)));
}

// The panes of a window, each drawn through the surface onto its band of the target.
class BandTarget : public PaneTarget {
  public:
    BandTarget(QPainter& painter, PainterSurface& surface, int width,
               std::function<void(PainterSurface&)> prepare)
        : painter_(painter), surface_(surface), width_(width), prepare_(std::move(prepare)) {}
    FrameBuffer* begin_pane(int, const PaneBand& band) override {
        painter_.save();
        // The clip and the fill come after the shift, so they are in the pane's own coordinates.
        // With top 300 and height 200, the pane's y = 0 lands on row 300 of the target and nothing
        // is drawn below row 499.
        painter_.translate(0, band.top);
        painter_.setClipRect(0, 0, width_, band.height);
        painter_.fillRect(0, 0, width_, band.height, Qt::white);
        prepare_(surface_);
        surface_.begin(&painter_, width_, band.height);
        return &surface_;
    }
    void end_pane(int) override {
        // The surface ends first, while the pane's shift and clip still hold; restore then gives
        // the next pane an unshifted painter.
        surface_.end();
        painter_.restore();
    }

  private:
    QPainter& painter_;
    PainterSurface& surface_;
    int width_;
    std::function<void(PainterSurface&)> prepare_;
};

}  // namespace

// The text comparison matters because store_command replaces r.command without touching kept_plot.
// Lines with panes are refused, so draw_line needs kept only in its single-graph branch.
const PlotReplay* LineRunner::redrawable(const WindowRecord& r) const {
    const PlotReplay* kept = r.kept_plot.get();
    const bool same = kept && r.kept_line == r.command && plot_replay_current(session_, *kept);
    return same && pane_lines(r.command).empty() ? kept : nullptr;
}

void LineRunner::keep_plot(WindowRecord& r, std::uint64_t changes, long long shown) {
    // Backquotes run a shell command each time: such a line always runs.
    const bool plain = r.command.find('`') == std::string::npos && pane_lines(r.command).empty();
    const std::shared_ptr<const PlotReplay>& drawn = r.graph.replay;
    // Exactly one change to the vectors and no output. With changes at 7 before the run, the
    // counter must now be 8 and the drawn replay must carry 8 too; at 9 the line did something
    // besides the plot, which a redraw would leave out.
    const bool one = session_.vec.changes == changes + 1 && session_.out.shown == shown;
    // A run that does not qualify sets this to null, so a plot kept from an earlier run cannot
    // stand in for it.
    r.kept_plot = plain && one && drawn && drawn->changes == session_.vec.changes ? drawn : nullptr;
    r.kept_line = r.command;
}

void LineRunner::draw_line(WindowRecord& r, QPaintDevice& target, PainterSurface& surface,
                           bool print, const PlotReplay* kept) {
    // The ghosts hold for this line only.
    struct GhostScope {
        // Clearing in the destructor covers the early return of the single graph as well as the
        // end of the pane branch, so the next line starts without ghosts.
        GraphState& gr;
        ~GhostScope() {
            gr.ghost_plot.clear();
            gr.ghost_label.clear();
        }
    } ghost_scope{session_.gr};
    if (std::optional<GhostChoice> g = ghost_of ? ghost_of(r) : std::nullopt) {
        session_.gr.ghost_plot = g->plot;
        session_.gr.ghost_label = g->label;
    }
    QPainter painter(&target);
    const std::vector<std::string> panes = pane_lines(r.command);
    if (panes.empty()) {
        pane_single(session_, r);
        // The height, print mode and font are set before begin, in the same order as BandTarget
        // does for each pane.
        prepare(surface, print);
        surface.begin(&painter, target.width(), target.height());
        if (kept)
            session_redraw(session_, {&r.graph, &surface, true, true}, *kept);
        else
            session_run_line(session_, {&r.graph, &surface, true, true}, r.command);
        surface.end();
        return;
    }
    BandTarget bands(painter, surface, target.width(),
                     [this, print](PainterSurface& s) { prepare(s, print); });
    pane_draw(session_, r, panes, target.height(), bands, print);
}

void LineRunner::prepare(PainterSurface& surface, bool print) const {
    surface.set_logical_height(logical_height_());
    surface.set_printing(print);
    // Until a font is chosen the surface keeps its own. draw_record uses a fresh surface for each
    // call, so the chosen font has to be handed over each time.
    if (font_chosen_) surface.set_font(font_);
}

void LineRunner::render(GraphView& view) {
    WindowRecord& r = view.record();
    if (view.paint_suppressed()) return;
    if (session_line_running(session_)) {
        // A set, so a view that asks several times during one line is painted once.
        deferred_.insert(&view);  // runs when the line in hand has ended
        return;
    }
    // At least one pixel each way: a QImage without area is null and cannot be painted on.
    QImage image(view.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::string line = r.command;
    const bool is_main = &r == &windows_.main_record();
    if (!is_main) view.window()->setWindowTitle(QString::fromStdString(plot_window_caption(r)));
    if (r.graph.flags.run_on_paint && !line.empty()) {
        WindowRecord& previous = windows_.current();
        windows_.set_current(r);
        sink_.begin_line(&r, LineKind::Paint, line);
        bool pass = true;
        std::string error;
        // The db check holds for every window alike.
        if (r.analysis_choice != AnalysisChoice::Ac && line_calls_db_or_log(line)) {
            // Cleared so that later paints do not bring up the box again; store_command sets it
            // when the window is given a plot line.
            r.graph.flags.run_on_paint = false;
            pass = false;
            error = "db allowed only in AC analysis";
            // Not from inside the paint: the box comes once the paint has ended.
            QTimer::singleShot(0, owner_, [this] {
                interaction_.message(owner_, BoxIcon::Error, QStringLiteral("Error"),
                                     QStringLiteral("db allowed only in AC analysis"));
            });
        }
        if (pass) {
            r.zoom_history.note(zoom_view_of(r.graph));
            make_plot_current(r);
            // Only the view changed (zoom, pan, size): the plot the line drew last is drawn
            // again, without running the line.
            const PlotReplay* kept = redrawable(r);
            // Both counters are read before draw_line, since keep_plot compares them with their
            // values after it.
            const std::uint64_t changes = session_.vec.changes;
            const long long shown = session_.out.shown;
            draw_line(r, image, surface_, false, kept);
            if (kept) {
                r.view_redraws++;
            } else {
                r.line_runs++;
                keep_plot(r, changes, shown);
            }
            // Counts redraws of a kept plot too, unlike r.line_runs.
            picture_runs_++;
            if (is_main) trace_shown_limits(r.graph, view);
            // A line drawn stays with the plot it was drawn on; one refused shows why.
            if (r.graph.flags.run_on_paint && session_.vec.current_plot)
                r.binding = binding_to(*session_.vec.current_plot);
            else
                error = sink_.first_error();
        }
        sink_.end_line();
        if (!error.empty()) draw_empty_state(image, error);
        // The view painted need not be the current window's, so the one that was current before is
        // put back.
        windows_.set_current(previous);
    }
    // Reached without a run as well: a record with no line, or with run_on_paint off, gets a plain
    // white picture.
    view.set_picture(std::move(image));
}

void LineRunner::trace_shown_limits(const GraphWindow& g, const QWidget& view) {
    // For end-to-end tests under a real X server: what the axes of the main window were drawn
    // with, one line per picture: zoomed flag, shown limits, viewport, grid type, decades, zoom
    // limits, and where the view lies in its window (x, y, width, height), for the scripts'
    // mouse positions.
    const QString path = qEnvironmentVariable("MARVIK32_SHOWN_LIMITS");
    if (path.isEmpty()) return;
    QFile file(path);
    // Opened and closed for each picture, so the line is in the file when this returns and earlier
    // ones stay.
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    const QPoint at = view.mapTo(view.window(), QPoint(0, 0));
    // The longest line takes 346 bytes: nine %.17g of 24 characters, ten %d of 11, 18 spaces, the
    // newline and the closing zero.
    char line[600];
    std::snprintf(
        line, sizeof line,
        "%d %.17g %.17g %.17g %.17g %d %d %d %d %d %.17g %.17g %.17g %.17g %.17g %d %d %d "
        "%d\n",
        g.zoomed ? 1 : 0, g.xmin, g.xmax, g.ymin, g.ymax, g.viewport.left, g.viewport.bottom,
        g.viewport.right, g.viewport.top, static_cast<int>(g.grid_type), g.x_decades, g.zoom_xlow,
        g.zoom_xhigh, g.zoom_ylow, g.zoom_yhigh, at.x(), at.y(), view.width(), view.height());
    file.write(line);
}

void LineRunner::flush_deferred() {
    std::set<GraphView*> views;
    // Swapped out first because render inserts into deferred_ when a line is running; a view put
    // back that way waits for the next flush instead of changing the set being walked.
    views.swap(deferred_);
    for (GraphView* v : views) render(*v);
}

void LineRunner::forget(GraphView* view, const WindowRecord* record) {
    // deferred_ holds plain pointers, so a view must be taken out before it is destroyed or the
    // next flush would use it.
    deferred_.erase(view);
    sink_.forget(record);
}

void LineRunner::run_line_now(const std::string& line) {
    sink_.begin_line(nullptr, LineKind::Command, line);
    const bool ran = session_run_line(session_, {nullptr, nullptr, true, true}, line);
    sink_.end_line();
    if (ran) flush_deferred();
}

void LineRunner::run_line_on(WindowRecord& record, const std::string& line) {
    // Checked before anything is touched: the steps below change the current window and plot,
    // which the running line may be using.
    if (session_line_running(session_)) return;
    WindowRecord& previous = windows_.current();
    windows_.set_current(record);
    make_plot_current(record);
    run_line_now(line);
    // Only the window is put back; the plot made current for the line is not.
    windows_.set_current(previous);
}

void LineRunner::run_command_now(void (*handler)(Session&, const WordList&),
                                 const WordList& words) {
    std::string line;
    // This text is for the sink alone, e.g. "print v(1)" from two words; the handler gets the
    // words themselves.
    for (const Word& w : words) line += (line.empty() ? "" : " ") + w.text;
    sink_.begin_line(nullptr, LineKind::Command, line);
    const bool ran = session_run_command(session_, {nullptr, nullptr, false}, handler, words);
    sink_.end_line();
    if (ran) flush_deferred();
}

bool LineRunner::draw_record(WindowRecord& record, QPaintDevice& target, bool print) {
    if (session_line_running(session_) || record.command.empty()) return false;
    // A surface of its own keeps the print mode and target size away from surface_, which the
    // window pictures use.
    PainterSurface surface;
    sink_.begin_line(&record, LineKind::Paint, record.command);
    make_plot_current(record);
    // Printing and copying keep the window's flags as they are.
    PaintFlags flags = record.graph.flags;
    // No kept plot is passed, so the line really runs here, and its plot is not kept for the
    // window afterwards.
    draw_line(record, target, surface, print);
    record.graph.flags = flags;
    sink_.end_line();
    // True says that the line was run, not that it drew without an error.
    return true;
}

void LineRunner::set_font(const QFont& font) {
    // Nothing is redrawn here; MainWindow::set_graph_font repaints the windows after this call.
    font_ = font;
    font_chosen_ = true;
}
