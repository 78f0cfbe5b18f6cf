// The main window's conveniences beside the menu: wheel zoom, arrow keys and the zoom history
// of each window, and the reload when the database is rewritten on disk.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "frontend/file_actions.h"
#include "frontend/reload_watcher.h"
#include "session.h"

#include "frontend/graph_view.h"
#include "frontend/main_window.h"
#include "frontend/plot_window.h"
#include "frontend/zoom_history.h"

namespace {

// A zoom needs a picture it can act on: a command line that runs on paint and has not failed, and
// no drag under way, since a drag would go on from limits that had just moved.
bool zoom_allowed(const GraphView& view, WindowRecord& r) {
    return r.graph.flags.run_on_paint && !r.graph.flags.error_seen && !view.dragging() &&
           !r.command.empty();
}

ShownGraph shown_of(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

// The pixel is first turned into the logical coordinates zoom_wheel works in, using the size of
// the view as it is now. The picture is drawn again only when zoom_wheel reports a change.
void MainWindow::wheel_zoom(GraphView& view, QPoint pixel, double notches, bool x, bool y) {
    WindowRecord& r = view.record();
    if (!zoom_allowed(view, r)) return;
    const LogicalPoint at = zoom_logical_point({pixel.x(), pixel.y()},
                                               {view.width(), view.height()}, logical_height());
    if (zoom_wheel(r.graph, shown_of(r.graph), at, notches, x, y)) render(view);
}

// True means the key is one of these, even if zooming is barred or there is nowhere to go; false
// leaves any other key to the caller.
bool MainWindow::view_key(GraphView& view, int key, Qt::KeyboardModifiers modifiers) {
    WindowRecord& r = view.record();
    const bool alt = modifiers & Qt::AltModifier;
    // Only these three modifiers are looked at, so an arrow that Qt marks with KeypadModifier
    // still counts as plain.
    const bool plain = !(modifiers & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier));
    const bool back = (key == Qt::Key_Backspace && plain) || (key == Qt::Key_Left && alt);
    const bool forward = key == Qt::Key_Right && alt;
    const bool pan = (key == Qt::Key_Left || key == Qt::Key_Right) && plain;
    if (!back && !forward && !pan) return false;
    if (!zoom_allowed(view, r)) return true;
    if (pan) {
        const double share = key == Qt::Key_Right ? kPanShare : -kPanShare;
        if (zoom_pan_x(r.graph, shown_of(r.graph), share)) render(view);
        return true;
    }
    // Either call may give null, and then the view stays as it is and nothing is drawn.
    const ZoomView* v = back ? r.zoom_history.back() : r.zoom_history.forward();
    if (v) {
        zoom_apply_view(r.graph, *v);
        render(view);
    }
    return true;
}

namespace {

// Identifiers of the items beside the menu's own table.
constexpr int kReloadAutomatically = 4002;

// The title is compared with its mnemonic, so "Options" without the ampersand finds nothing.
QMenu* menu_titled(QMenuBar* bar, const char* title) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->text() == QLatin1String(title)) return a->menu();
    return nullptr;
}

}  // namespace

// The Options menu must already be in the menu bar when this runs. The new item gets no slot: its
// check mark is read when a change arrives.
void MainWindow::build_extra_items() {
    watcher_ = new ReloadWatcher(this);
    connect(watcher_, &ReloadWatcher::changed, this, &MainWindow::database_changed);
    QMenu* options = menu_titled(menuBar(), "&Options");
    QAction* automatic = options->addAction(QStringLiteral("Reload &automatically"));
    automatic->setData(kReloadAutomatically);
    automatic->setObjectName(QStringLiteral("action-%1").arg(kReloadAutomatically));
    automatic->setCheckable(true);
    actions_[kReloadAutomatically] = automatic;
}

void MainWindow::database_changed() {
    if (action(kReloadAutomatically)->isChecked()) {
        reload_changed_database();
        return;
    }
    // The bar is made and connected once, at the first change that needs it, then reused; a second
    // connection would reload twice per click.
    if (!reload_bar_) {
        reload_bar_ = new ReloadBar(view_);
        connect(reload_bar_, &ReloadBar::reloadClicked, this,
                &MainWindow::reload_changed_database);
    }
    reload_bar_->show();
    reload_bar_->raise();
}

// Reached from the automatic path, from the bar's button and from its own timer, so each run tests
// all the conditions afresh.
void MainWindow::reload_changed_database() {
    if (database_path_.isEmpty()) return;
    // Not in the middle of a line, a drag or a box: try again shortly.
    bool dragging = view_->dragging();
    for (PlotWindow* w : plot_windows()) dragging = dragging || w->view()->dragging();
    if (session_line_running(session_) || QApplication::activeModalWidget() || dragging) {
        // With this as context, the pending call is dropped if the window is destroyed first.
        QTimer::singleShot(ReloadWatcher::kSettleMs, this, &MainWindow::reload_changed_database);
        return;
    }
    if (reload_bar_) reload_bar_->hide();
    reload_database(*this, database_path_);
    // The watcher is told only after a load was made, not when one is put off.
    watcher_->loaded();
}
