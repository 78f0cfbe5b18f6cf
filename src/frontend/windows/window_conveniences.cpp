// The main window's conveniences beside the menu: wheel zoom, arrow keys and the zoom history
// of each window, files dropped on a window and the settings kept between runs.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "frontend/actions/file_actions.h"
#include "frontend/actions/recent_files.h"
#include "frontend/actions/reload_watcher.h"
#include "frontend/records/zoom_history.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/console_line.h"
#include "frontend/windows/database_controller.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/runs_dock.h"
#include "frontend/windows/tool_bar.h"
#include "interp/variables.h"
#include "session.h"

namespace {

// The common gate for zooming by wheel, keys and menu, asked before the ranges or the history are
// touched. The window needs a line to draw, must draw by running it, must have met no error and
// must have no drag under way.
bool zoom_allowed(const GraphView& view, WindowRecord& r) {
    return r.graph.flags.run_on_paint && !r.graph.flags.error_seen && !view.dragging() &&
           !r.command.empty();
}

ShownGraph shown_of(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

void MainWindow::wheel_zoom(GraphView& view, QPoint pixel, double notches, bool x, bool y,
                            long long ms) {
    WindowRecord& r = view.record();
    if (!zoom_allowed(view, r)) return;
    // Finds the pane under the pointer. The point is then taken with y and height from that pane's
    // band, but with x and width from the whole view.
    const PaneHit hit = view.pane_at(pixel);
    const LogicalPoint at =
        zoom_logical_point({pixel.x(), hit.y}, {view.width(), hit.band.height}, logical_height());
    // Taken before zoom_wheel changes the ranges, because the history entry below needs the view
    // from both before and after.
    const ZoomView before = zoom_view_of(r.graph);
    if (pane_count(r) == 1) {
        if (!zoom_wheel(r.graph, shown_of(r.graph), at, notches, x, y)) return;
    } else {
        // With several panes the zoom works on a copy of the pane's graph, and pane_apply_zoom
        // brings the result into the record. A zoom that is refused leaves the record, the history
        // and the picture alone.
        GraphWindow band = pane_graph(r, hit.pane);
        if (!zoom_wheel(band, shown_of(band), at, notches, x, y)) return;
        pane_apply_zoom(r, hit.pane, band);
    }
    // The history takes the burst here, whatever makes the picture.
    r.zoom_history.note_wheel(before, zoom_view_of(r.graph), ms);
    render(view);
}

// Returns true when the key is one of the view's own, even if nothing moved, and false when the
// caller should handle it. Plain arrows pan, Alt+Left and plain Backspace go back in the history,
// and Alt+Right goes forward.
bool MainWindow::view_key(GraphView& view, int key, Qt::KeyboardModifiers modifiers) {
    WindowRecord& r = view.record();
    const bool alt = modifiers & Qt::AltModifier;
    // Tests just these three modifiers, because Qt may also set KeypadModifier on arrow keys and
    // those must still count as plain.
    const bool plain = !(modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier));
    const bool back = (key == Qt::Key_Backspace && plain) || (key == Qt::Key_Left && alt);
    const bool forward = key == Qt::Key_Right && alt;
    const bool pan_x = (key == Qt::Key_Left || key == Qt::Key_Right) && plain;
    const bool pan_y = (key == Qt::Key_Up || key == Qt::Key_Down) && plain;
    if (!back && !forward && !pan_x && !pan_y) return false;
    // The key is used up although zooming is not allowed now, so it does not take on another
    // meaning for the time being.
    if (!zoom_allowed(view, r)) return true;
    if (pan_x || pan_y) {
        // Right and Up share the positive sign, Left and Down the negative one; pan_y picks the
        // axis.
        const bool towards_more = key == Qt::Key_Right || key == Qt::Key_Up;
        const double share = towards_more ? kPanShare : -kPanShare;
        if (zoom_pan(r.graph, shown_of(r.graph), share, pan_y)) render(view);
        return true;
    }
    // Null at the end of the history, where the picture stays as it is.
    const ZoomView* v = back ? r.zoom_history.back() : r.zoom_history.forward();
    if (v) {
        zoom_apply_view(r.graph, *v);
        render(view);
    }
    return true;
}

// Works on the current window, whichever it is. A record without a view, or one that may not zoom
// now, is left alone.
void MainWindow::zoom_step(MenuId step) {
    WindowRecord& r = current_record();
    GraphView* view = view_of(r);
    if (!view || !zoom_allowed(*view, r)) return;
    const ShownGraph g = shown_of(r.graph);
    bool changed = false;
    switch (step) {
        case MenuId::ZoomFit:
            // Read before pane_unzoom takes the zoom away. One zoomed pane is enough to need a
            // redraw, and with none the picture is not made again.
            changed = r.graph.zoomed;
            // This g is a pane and hides the shown graph g declared above the switch.
            for (const GraphWindow& g : r.extra_panes) changed = changed || g.zoomed;
            pane_unzoom(r);
            break;
        case MenuId::ZoomBack:
        case MenuId::ZoomForward: {
            const ZoomView* v =
                step == MenuId::ZoomBack ? r.zoom_history.back() : r.zoom_history.forward();
            if (v) zoom_apply_view(r.graph, *v);
            changed = v != nullptr;
            break;
        }
        case MenuId::ZoomIn:
        case MenuId::ZoomOut: {
            // The menu has no pointer position, so it zooms about the middle of the viewport:
            // edges at 100 and 900 give 500. It counts as one wheel notch on both axes.
            const LogicalPoint centre{(g.viewport.left + g.viewport.right) / 2,
                                      (g.viewport.bottom + g.viewport.top) / 2};
            changed = zoom_wheel(r.graph, g, centre, step == MenuId::ZoomIn ? 1 : -1, true, true);
            break;
        }
        default:
            break;
    }
    if (changed) render(*view);
}

// Every address must be a local file: two files and one web address refuse the whole drop. Data
// without addresses, such as dragged text, is refused too.
bool MainWindow::drop_acceptable(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return false;
    for (const QUrl& url : data->urls())
        if (!url.isLocalFile()) return false;
    return true;
}

// A null onto leaves the current window as it is. The files load in the order of the list.
void MainWindow::drop_files(const QList<QUrl>& urls, WindowRecord* onto) {
    // Each file as Load Database loads it, for the window it was dropped on; the last one
    // loaded is the database Reload uses.
    if (onto) set_current(*onto);
    for (const QUrl& url : urls) load_chosen_database(*this, url.toLocalFile());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers the drop only if the enter event was accepted, so other data is turned away
    // here.
    if (drop_acceptable(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!drop_acceptable(event->mimeData())) return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: load after it.
    const QList<QUrl> urls = event->mimeData()->urls();
    // The list is captured by value because the event and its data do not outlive the handler.
    // With this as the timer's context, the call is dropped if the main window is destroyed first.
    QTimer::singleShot(0, this, [this, urls] { drop_files(urls, &main_record()); });
}

void MainWindow::remember_settings() {
    // Until this is set, settings_changed writes nothing.
    remember_ = true;
    std::unique_ptr<QSettings> s = program_settings();
    database_->set_recent_files(
        RecentFiles(s->value(QStringLiteral("recentDatabases")).toStringList()));
    // Empty on a first run, and the window then keeps the geometry it has.
    const QByteArray geometry = s->value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    // toggle_toolbar switches to the other state, so it is called only when the stored state
    // differs from the present one; toolbar_ is null while there is no toolbar.
    if (s->value(QStringLiteral("toolbar"), false).toBool() != (toolbar_ != nullptr))
        toggle_toolbar();
    const QString font = s->value(QStringLiteral("font")).toString();
    // A missing or unreadable font leaves the line runner's own font in place.
    QFont f;
    if (!font.isEmpty() && f.fromString(font)) lines_->set_font(f);
    action(MenuId::ReloadAutomatically)
        ->setChecked(s->value(QStringLiteral("reloadAutomatically"), false).toBool());
    // Before start-up: a korva.rc that sets or unsets graphstyle has the last word. The
    // window program starts in the modern style until the user unchecks it.
    if (s->value(QStringLiteral("modernGraphStyle"), true).toBool())
        cp_vset(session_, "graphstyle", Variable::make_string("modern"));
    // The check mark follows the style in force, not the stored value.
    action(MenuId::ModernGraphStyle)->setChecked(modern_style());
    set_report_in_boxes(s->value(QStringLiteral("reportInMessageBoxes"), false).toBool());
    // Not through set_runs_kept: that writes every setting back, before the rest is read.
    runs_->set_cap(s->value(QStringLiteral("runsKeptPerFile"), 5).toInt());
    std::vector<std::string> typed;
    for (const QString& line : s->value(QStringLiteral("consoleHistory")).toStringList())
        typed.push_back(line.toStdString());
    messages_->console()->set_history(std::move(typed));
}

// Call after changing anything that save_settings stores. It writes the whole set, not just the
// changed value.
void MainWindow::settings_changed() {
    if (remember_) save_settings();
}

// The keys must match those read in remember_settings, which also holds the defaults for keys not
// yet written.
void MainWindow::save_settings() {
    std::unique_ptr<QSettings> s = program_settings();
    s->setValue(QStringLiteral("recentDatabases"), database_->recent_files().paths());
    s->setValue(QStringLiteral("geometry"), saveGeometry());
    s->setValue(QStringLiteral("toolbar"), toolbar_ != nullptr);
    // The font is stored only if one was chosen. Otherwise its key is removed, so that an older
    // choice does not come back at the next start.
    if (lines_->font_chosen())
        s->setValue(QStringLiteral("font"), lines_->font().toString());
    else
        s->remove(QStringLiteral("font"));
    s->setValue(QStringLiteral("reloadAutomatically"),
                action(MenuId::ReloadAutomatically)->isChecked());
    s->setValue(QStringLiteral("modernGraphStyle"), modern_style());
    s->setValue(QStringLiteral("reportInMessageBoxes"), report_in_boxes());
    s->setValue(QStringLiteral("runsKeptPerFile"), runs_kept());
    QStringList typed;
    for (const std::string& line : messages_->console()->history().lines())
        typed << QString::fromStdString(line);
    s->setValue(QStringLiteral("consoleHistory"), typed);
}

// From here on the calls just pass to database_, which keeps the recent files, the watcher and the
// reload bar.
void MainWindow::database_changed() { database_->changed(); }

void MainWindow::reload_changed_database() { database_->reload_changed(); }

ReloadWatcher* MainWindow::reload_watcher() const { return database_->watcher(); }

ReloadBar* MainWindow::reload_bar() const { return database_->reload_bar(); }

const RecentFiles& MainWindow::recent_files() const { return database_->recent_files(); }

QMenu* MainWindow::recent_menu() const { return database_->recent_menu(); }

void MainWindow::open_recent(const QString& path) { database_->open_recent(path); }
