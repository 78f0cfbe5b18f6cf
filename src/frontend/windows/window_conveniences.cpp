// The main window's conveniences beside the menu: wheel zoom, arrow keys and the zoom history
// of each window, the reload when the database is rewritten on disk, files dropped on a window,
// the recent databases and the settings kept between runs.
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
#include "frontend/actions/reload_watcher.h"
#include "frontend/records/zoom_history.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/main_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/tool_bar.h"
#include "interp/variables.h"
#include "session.h"

namespace {

bool zoom_allowed(const GraphView& view, WindowRecord& r) {
    return r.graph.flags.run_on_paint && !r.graph.flags.error_seen && !view.dragging() &&
           !r.command.empty();
}

ShownGraph shown_of(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

void MainWindow::wheel_zoom(GraphView& view, QPoint pixel, double notches, bool x, bool y) {
    WindowRecord& r = view.record();
    if (!zoom_allowed(view, r)) return;
    const LogicalPoint at =
        zoom_logical_point({pixel.x(), pixel.y()}, {view.width(), view.height()}, logical_height());
    if (zoom_wheel(r.graph, shown_of(r.graph), at, notches, x, y)) render(view);
}

bool MainWindow::view_key(GraphView& view, int key, Qt::KeyboardModifiers modifiers) {
    WindowRecord& r = view.record();
    const bool alt = modifiers & Qt::AltModifier;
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
    const ZoomView* v = back ? r.zoom_history.back() : r.zoom_history.forward();
    if (v) {
        zoom_apply_view(r.graph, *v);
        render(view);
    }
    return true;
}

namespace {

// Identifiers of the items beside the menu's own table.
constexpr int kRecentDatabases = 4001;
constexpr int kReloadAutomatically = 4002;
constexpr int kExportPicture = 4003;
constexpr int kExportCsv = 4004;

QMenu* menu_titled(QMenuBar* bar, const char* title) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->text() == QLatin1String(title)) return a->menu();
    return nullptr;
}

}  // namespace

void MainWindow::build_extra_items() {
    watcher_ = new ReloadWatcher(this);
    connect(watcher_, &ReloadWatcher::changed, this, &MainWindow::database_changed);
    QMenu* options = menu_titled(menuBar(), "&Options");
    QAction* automatic = options->addAction(QStringLiteral("Reload &automatically"));
    automatic->setData(kReloadAutomatically);
    automatic->setObjectName(QStringLiteral("action-%1").arg(kReloadAutomatically));
    automatic->setCheckable(true);
    actions_[kReloadAutomatically] = automatic;

    QMenu* file = menu_titled(menuBar(), "&File");
    QAction* exporting = new QAction(QStringLiteral("&Export Picture..."), file);
    file->insertAction(action(131), exporting);
    exporting->setData(kExportPicture);
    exporting->setObjectName(QStringLiteral("action-%1").arg(kExportPicture));
    exporting->setEnabled(false);
    connect(exporting, &QAction::triggered, this, [this] { command(kExportPicture); });
    actions_[kExportPicture] = exporting;
    QAction* csv = new QAction(QStringLiteral("Export CS&V..."), file);
    file->insertAction(action(131), csv);
    csv->setData(kExportCsv);
    csv->setObjectName(QStringLiteral("action-%1").arg(kExportCsv));
    csv->setEnabled(false);
    connect(csv, &QAction::triggered, this, [this] { command(kExportCsv); });
    actions_[kExportCsv] = csv;
    recent_menu_ = new QMenu(QStringLiteral("Recent &Databases"), file);
    recent_menu_->setObjectName(QStringLiteral("RecentDatabases"));
    QAction* recent = file->insertMenu(action(131), recent_menu_);
    recent->setData(kRecentDatabases);
    recent->setObjectName(QStringLiteral("action-%1").arg(kRecentDatabases));
    actions_[kRecentDatabases] = recent;
    connect(recent_menu_, &QMenu::aboutToShow, this, &MainWindow::fill_recent_menu);
    fill_recent_menu();
    setAcceptDrops(true);
}

void MainWindow::fill_recent_menu() {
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

void MainWindow::open_recent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        recent_.remove(path);
        if (remember_) save_settings();
        fill_recent_menu();
        interaction_.message(this, BoxIcon::Warning, QString::fromLatin1(kProgramName),
                             QStringLiteral("%1 no longer exists; it is taken off the list of "
                                            "recent databases.")
                                 .arg(path));
        return;
    }
    load_chosen_database(*this, path);
}

bool MainWindow::drop_acceptable(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return false;
    for (const QUrl& url : data->urls())
        if (!url.isLocalFile()) return false;
    return true;
}

void MainWindow::drop_files(const QList<QUrl>& urls) {
    // Each file as Load Database loads it; the last one loaded is the database Reload uses.
    for (const QUrl& url : urls) load_chosen_database(*this, url.toLocalFile());
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (drop_acceptable(event->mimeData())) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    if (!drop_acceptable(event->mimeData())) return;
    event->acceptProposedAction();
    // The drag's source waits for the drop to end: load after it.
    const QList<QUrl> urls = event->mimeData()->urls();
    QTimer::singleShot(0, this, [this, urls] { drop_files(urls); });
}

void MainWindow::remember_settings() {
    remember_ = true;
    std::unique_ptr<QSettings> s = program_settings();
    recent_ = RecentFiles(s->value(QStringLiteral("recentDatabases")).toStringList());
    fill_recent_menu();
    const QByteArray geometry = s->value(QStringLiteral("geometry")).toByteArray();
    if (!geometry.isEmpty()) restoreGeometry(geometry);
    if (s->value(QStringLiteral("toolbar"), false).toBool() != (toolbar_ != nullptr))
        toggle_toolbar();
    const QString font = s->value(QStringLiteral("font")).toString();
    QFont f;
    if (!font.isEmpty() && f.fromString(font)) {
        font_ = f;
        font_chosen_ = true;
    }
    action(kReloadAutomatically)
        ->setChecked(s->value(QStringLiteral("reloadAutomatically"), false).toBool());
    // Before start-up: a korva.rc that sets or unsets graphstyle has the last word.
    if (s->value(QStringLiteral("modernGraphStyle"), false).toBool())
        cp_vset(session_, "graphstyle", Variable::make_string("modern"));
    action(kModernGraphStyle)->setChecked(modern_style());
}

void MainWindow::save_settings() {
    std::unique_ptr<QSettings> s = program_settings();
    s->setValue(QStringLiteral("recentDatabases"), recent_.paths());
    s->setValue(QStringLiteral("geometry"), saveGeometry());
    s->setValue(QStringLiteral("toolbar"), toolbar_ != nullptr);
    if (font_chosen_)
        s->setValue(QStringLiteral("font"), font_.toString());
    else
        s->remove(QStringLiteral("font"));
    s->setValue(QStringLiteral("reloadAutomatically"), action(kReloadAutomatically)->isChecked());
    s->setValue(QStringLiteral("modernGraphStyle"), modern_style());
}

void MainWindow::database_changed() {
    if (action(kReloadAutomatically)->isChecked()) {
        reload_changed_database();
        return;
    }
    if (!reload_bar_) {
        reload_bar_ = new ReloadBar(view_);
        connect(reload_bar_, &ReloadBar::reloadClicked, this, &MainWindow::reload_changed_database);
    }
    reload_bar_->show();
    reload_bar_->raise();
}

void MainWindow::reload_changed_database() {
    // A reload of its own (Create Last, Reload & Re-execute) may have come first.
    if (database_path_.isEmpty() || !watcher_->pending()) {
        if (reload_bar_) reload_bar_->hide();
        return;
    }
    // Not in the middle of a line, a drag or a box: try again shortly.
    bool dragging = view_->dragging();
    for (PlotWindow* w : plot_windows()) dragging = dragging || w->view()->dragging();
    if (session_line_running(session_) || QApplication::activeModalWidget() || dragging) {
        QTimer::singleShot(ReloadWatcher::kSettleMs, this, &MainWindow::reload_changed_database);
        return;
    }
    if (reload_bar_) reload_bar_->hide();
    reload_database(*this, database_path_);
    watcher_->loaded();
}
