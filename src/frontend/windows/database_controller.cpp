#include "frontend/windows/database_controller.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <utility>
#include <vector>

#include "frontend/actions/file_actions.h"
#include "frontend/routing/interaction.h"
#include "frontend/routing/window_sink.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "session.h"
#include "vectors/vectors.h"

DatabaseController::DatabaseController(MainWindow& window, QMenu* recent_menu)
    : QObject(&window),
      window_(window),
      watcher_(new ReloadWatcher(this)),
      recent_menu_(recent_menu) {
    connect(watcher_, &ReloadWatcher::changed, this, &DatabaseController::changed);
    connect(recent_menu_, &QMenu::aboutToShow, this, &DatabaseController::fill_recent_menu);
    fill_recent_menu();
}

bool DatabaseController::load(const QString& path) {
    window_.set_create_last_enabled(true);
    Session& session = window_.session();
    if (session_line_running(session)) return false;
    // Reload, Create Last, the watcher and the caption keep naming this file after a cd.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const WatchedStamp stamp = watched_stamp(absolute);
    const bool quiet = automatic_;
    WindowSink& sink = window_.lines().sink();
    if (quiet) sink.begin_batch();
    Plot* before = session.vec.current_plot;
    const std::uint64_t serial_before = session.vec.plot_serials;
    window_.lines().load_file(path.toStdString());
    Plot* loaded = session.vec.current_plot;
    bool overtaken = false;
    if (quiet) {
        std::vector<WindowSink::Gathered> boxes = sink.end_batch();
        // The file changed while it was read: what the load said (data ending early) is about
        // a file half-written, and the load is done again once it has settled.
        overtaken = !(watched_stamp(absolute) == stamp);
        overtaken_ = overtaken;
        if (!overtaken) sink.show(boxes);
    }
    if (loaded == before) {
        if (overtaken) watcher_->loaded_as_of(stamp);
        return false;
    }
    path_ = absolute;
    watcher_->watch(absolute);
    if (overtaken) watcher_->loaded_as_of(stamp);
    recent_.add(absolute);
    fill_recent_menu();
    if (reload_bar_) reload_bar_->hide();
    window_.settings_changed();
    // A run of the file before the windows draw on it (so they can compare it with the run
    // before); the oldest runs beyond the cap are freed.
    window_.runs_loaded(absolute, serial_before);
    window_.database_loaded(absolute, *loaded);
    return true;
}

void DatabaseController::set_recent_files(RecentFiles recent) {
    recent_ = std::move(recent);
    fill_recent_menu();
}

void DatabaseController::fill_recent_menu() {
    recent_menu_->clear();
    int n = 0;
    for (const QString& path : recent_.paths()) {
        // "&1 /home/u/run.raw": the number picks it from the keyboard; a "&" in a name stays.
        QString label = QStringLiteral("&%1 %2").arg(++n).arg(QString(path).replace('&', "&&"));
        QAction* a = recent_menu_->addAction(label);
        a->setData(path);
        connect(a, &QAction::triggered, this, [this, path] { open_recent(path); });
    }
    recent_menu_->menuAction()->setEnabled(n > 0);
}

void DatabaseController::open_recent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        recent_.remove(path);
        window_.settings_changed();
        fill_recent_menu();
        window_.interaction().message(&window_, BoxIcon::Warning,
                                      QString::fromLatin1(MainWindow::kProgramName),
                                      QStringLiteral("%1 no longer exists; it is taken off the "
                                                     "list of recent databases.")
                                          .arg(path));
        return;
    }
    load_chosen_database(window_, path);
}

void DatabaseController::changed() {
    if (window_.action(MenuId::ReloadAutomatically)->isChecked()) {
        reload_changed();
        return;
    }
    if (!reload_bar_) {
        reload_bar_ = new ReloadBar(window_.main_view());
        connect(reload_bar_, &ReloadBar::reloadClicked, this, &DatabaseController::reload_changed);
    }
    reload_bar_->show();
    reload_bar_->raise();
}

void DatabaseController::reload_changed() {
    // A reload of its own (Create Last, Reload & Re-execute) may have come first.
    if (path_.isEmpty() || !watcher_->pending()) {
        if (reload_bar_) reload_bar_->hide();
        return;
    }
    // Not in the middle of a line, a drag or a box: try again shortly.
    bool dragging = window_.main_view()->dragging();
    for (PlotWindow* w : window_.plot_windows()) dragging = dragging || w->view()->dragging();
    if (session_line_running(window_.session()) || QApplication::activeModalWidget() || dragging) {
        QTimer::singleShot(kBusyRetryMs, this, &DatabaseController::reload_changed);
        return;
    }
    if (reload_bar_) reload_bar_->hide();
    automatic_ = true;
    overtaken_ = false;
    reload_database(window_, path_);
    automatic_ = false;
    if (!overtaken_) watcher_->loaded();
}
