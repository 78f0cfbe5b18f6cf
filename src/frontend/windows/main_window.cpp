#include "frontend/windows/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "frontend/actions/dialog_actions.h"
#include "frontend/actions/export_csv.h"
#include "frontend/actions/export_picture.h"
#include "frontend/dialogs/axis_limits_dialog.h"
#include "frontend/records/lock_to_plot.h"
#include "frontend/routing/interaction.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/help_window.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/tool_bar.h"
#include "graphics/graph.h"
#include "graphics/modern.h"
#include "interp/startup.h"
#include "session.h"
#include "vectors/vectors.h"

namespace {

// The menu "MARVIK32": identifier, menu, text (with its mnemonic and shortcut), initially enabled.
struct MenuItem {
    int id;
    const char* menu;
    const char* text;
    bool enabled;
};
// clang-format off
constexpr MenuItem kMenu[] = {
    {103, "&File",     "&Load Database...",           true},
    {159, "&File",     "&Reload && Re-execute",       false},
    {133, "&File",     "Create &Last && Re-execute",  false},
    {129, "&File",     "&Create Korva Database",      true},
    {132, "&File",     "&Save As...",                 false},
    {111, "&File",     "&Print...",                   false},
    {131, "&File",     "E&xit",                       true},
    {155, "&Edit",     "Cu&t\tShift+Del",             false},
    {156, "&Edit",     "&Copy\tCtrl+Ins",             false},
    {157, "&Edit",     "&Paste\tShift+Ins",           false},
    {158, "&Edit",     "&Delete\tDel",                false},
    {118, "&Plot",     "&Plot Command...",            false},
    {108, "&Plot",     "&Command line...",            true},
    {119, "&Analysis", "&Analysis...",                false},
    {122, "&Analysis", "&Fourier...",                 false},
    {121, "&Analysis", "&Display vectors",            false},
    {125, "&Options",  "Choose &Font...",             true},
    {160, "&Options",  "&Toggle Toolbar",             true},
    {124, "&Options",  "&Choose Color...",            false},
    {113, "A&xis",     "&Show Coordinates...",        true},
    {115, "A&xis",     "A&xis Limits...",             false},
    {120, "&Window",   "New Plot &Window",            true},
    {100, "&Help",     "&Index",                      true},
    {102, "&Help",     "&About Marvik...",            true},
};
// clang-format on

// The items a successful load enables (4003, 4004: Export Picture and Export CSV, beside the
// menu's own).
constexpr int kEnabledByLoad[] = {159, 132, 111, 119, 118, 122, 121, 156, 115, 4003, 4004};

// The standard shortcuts of a desktop program, beside the menu's own (F1 is the main window's).
struct ExtraShortcut {
    int id;
    const char* keys;
};
// clang-format off
constexpr ExtraShortcut kExtraShortcuts[] = {
    {103, "Ctrl+O"},
    {159, "F5"},
    {111, "Ctrl+P"},
    {156, "Ctrl+C"},
    {131, "Ctrl+Q"},
};
// clang-format on

// Help contexts of the items that have one.
int help_context(int id) {
    // clang-format off
    switch (id) {
        case 103: return 207;
        case 117: return 205;
        case 131: return 200;
    }
    // clang-format on
    return -1;
}

}  // namespace

MainWindow::MainWindow(Session& session, Interaction& interaction)
    : session_(session), interaction_(interaction), sink_(interaction, this) {
    Q_INIT_RESOURCE(marvik32);
    setObjectName(QStringLiteral("MARVIK32"));
    setWindowTitle(QString::fromLatin1(kProgramName));
    setWindowIcon(QIcon(QStringLiteral(":/images/marvik32.svg")));
    session_.out.sink = &sink_;
    // quit and exit close the program once the command has ended, asking first when plot
    // windows would go with it; help opens the help window.
    sink_.on_quit = [this] {
        QTimer::singleShot(0, this, [this] {
            if (!plot_windows().empty() &&
                !interaction_.question(this, QStringLiteral("MARVIK32"),
                                       QStringLiteral("Close the plot windows and quit?")))
                return;
            close();
        });
        return true;
    };
    sink_.on_help = [this](std::string_view) {
        show_help(0);
        return true;
    };
    session_.gr.current_window = &main_record_.graph;
    session_.out.flags = &main_record_.graph.flags;
    main_record_.window = this;
    view_ = new GraphView(*this, main_record_, this);
    setCentralWidget(view_);
    build_menus();
    build_extra_items();
    build_style_item();
    fit_client_size();
}

QSize main_client_size(bool toolbar, QSize room) {
    // One-to-one with the logical picture: its extent is 1049 by 787, or 1049 by 889.
    const QSize logical(PainterSurface::kLogicalWidth, toolbar ? 868 + 868 / 40 : 768 + 768 / 40);
    if (room.width() <= 0 || room.height() <= 0) return logical;
    return logical.boundedTo(room);
}

QSize MainWindow::client_room() const {
    QScreen* s = screen();
    if (!s) return {};
    // The window manager's frame and the menu bar take some of the screen.
    return s->availableGeometry().size() - QSize(16, 48 + menuBar()->sizeHint().height());
}

void MainWindow::fit_client_size() {
    const QSize client = main_client_size(toolbar_ != nullptr, client_room());
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

MainWindow::~MainWindow() {
    // The plot windows go with the main window; their records go with the list.
    for (PlotWindow* w : plot_windows()) delete w;
    if (session_.out.sink == &sink_) session_.out.sink = nullptr;
    if (session_.gr.current_window == &main_record_.graph) session_.gr.current_window = nullptr;
    session_.out.flags = &session_.gr.own_window.flags;
    gr_window_closed(session_, main_record_.graph);
}

void MainWindow::start_interpreter() {
    // Start-up lines belong to no window.
    session_.gr.line_runs++;
    PaintFlags* flags = session_.out.flags;
    session_.out.flags = nullptr;
    sink_.begin_line(nullptr, LineKind::Command, "");
    cp_startup(session_);
    session_.out.flags = flags;
    session_.gr.line_runs--;
    sink_.end_line();
}

QAction* MainWindow::add_item(QMenu* menu, int id, const char* text, bool enabled) {
    QString label = QString::fromLatin1(text);
    QString shortcut;
    if (int tab = label.indexOf('\t'); tab >= 0) {
        shortcut = label.mid(tab + 1);
        label = label.left(tab);
    }
    QAction* a = menu->addAction(label);
    a->setData(id);
    a->setObjectName(QStringLiteral("action-%1").arg(id));
    a->setEnabled(enabled);
    QList<QKeySequence> keys;
    if (!shortcut.isEmpty())
        keys << QKeySequence(shortcut.replace(QStringLiteral("Ins"), QStringLiteral("Insert")));
    // The keys every desktop program answers to, after the menu's own.
    for (const ExtraShortcut& extra : kExtraShortcuts)
        if (extra.id == id) keys << QKeySequence(QString::fromLatin1(extra.keys));
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (id == 160) a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this, id] { command(id); });
    actions_[id] = a;
    return a;
}

void MainWindow::build_menus() {
    menuBar()->setObjectName(QStringLiteral("MARVIK32"));
    QMenu* menu = nullptr;
    const char* title = nullptr;
    for (const MenuItem& item : kMenu) {
        if (!title || std::string(title) != item.menu) {
            title = item.menu;
            menu = menuBar()->addMenu(QString::fromLatin1(item.menu));
            menu->installEventFilter(this);
            menus_.push_back(menu);
        }
        add_item(menu, item.id, item.text, item.enabled);
    }
}

QAction* MainWindow::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWindow::set_help_mode(bool on) {
    help_mode_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    else
        while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void MainWindow::command(int id) {
    if (help_mode_) {
        int context = help_context(id);
        if (context < 0) {
            interaction_.message(this, BoxIcon::None, QString::fromLatin1(kProgramName),
                                 QStringLiteral("Help not available for Help Menu item"));
            return;
        }
        set_help_mode(false);
        show_help(context);
        return;
    }
    // clang-format off
    switch (id) {
        case 103: action_load_database(*this); break;
        case 159: action_reload_and_reexecute(*this); break;
        case 133: case 1015: action_create_last_and_reexecute(*this); break;
        case 129: action_create_korva_database(*this); break;
        case 132: action_save_as(*this); break;
        case 111: action_print(*this); break;
        case 131: close(); break;
        case 156: action_copy(*this); break;
        case 118: case 1014: action_plot_dialog(*this); break;
        case 108: action_command_dialog(*this); break;
        case 119: action_analysis_dialog(*this); break;
        case 122: action_fourier_dialog(*this); break;
        case 121: run_line_now("display"); break;
        case 125: action_choose_font(*this); break;
        case 160: toggle_toolbar(); break;
        case 113: show_coordinates(); break;
        case 115: axis_limits(); break;
        case 120: new_plot_window(); break;
        case 100: case 3009: show_help(0); break;
        case 102: action_about_box(*this); break;
        case 4003: action_export_picture(*this); break;
        case 4004: action_export_csv(*this); break;
        case kModernGraphStyle: set_modern_style(!modern_style()); break;
        default: break;  // items and buttons without an action
    }
    // clang-format on
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F1) {
        if (e->modifiers() & Qt::ShiftModifier)
            set_help_mode(true);
        else
            show_help(0);
        return;
    }
    if (e->key() == Qt::Key_Escape && help_mode_) {
        set_help_mode(false);
        return;
    }
    // Keys that reach the window itself pan and step through the main view's zooms.
    if (view_key(*view_, e->key(), e->modifiers())) return;
    QMainWindow::keyPressEvent(e);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // F1 in an open menu: help mode on, and the highlighted item is chosen.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        if (auto* menu = qobject_cast<QMenu*>(watched)) {
            set_help_mode(true);
            if (QAction* a = menu->activeAction()) {
                menu->close();
                int id = a->data().toInt();
                QTimer::singleShot(0, this, [this, id] { command(id); });
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (help_) help_->close();
    if (coordinate_box_) coordinate_box_->close();
    for (PlotWindow* w : plot_windows()) w->close();
    if (remember_) save_settings();
    e->accept();
}

QString MainWindow::help_path() const {
    return help_path_in(QCoreApplication::applicationDirPath());
}

QString MainWindow::help_path_in(const QString& dir) {
    // Beside the program in a build tree; in an installed tree the help sits in the shared
    // data folder next to bin.
    const QString beside = dir + QStringLiteral("/marvik.html");
    const QString installed = dir + QStringLiteral("/../share/marvik32/marvik.html");
    if (!QFileInfo::exists(beside) && QFileInfo::exists(installed))
        return QFileInfo(installed).canonicalFilePath();
    return beside;
}

void MainWindow::show_help(int context) {
    if (!help_) help_ = new HelpWindow(help_path(), this);
    help_->show_context(context);
}

void MainWindow::build_style_item() {
    QMenu* options = nullptr;
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("&Options")) options = a->menu();
    QAction* a = options->addAction(QStringLiteral("&Modern Graph Style"));
    a->setData(kModernGraphStyle);
    a->setObjectName(QStringLiteral("action-%1").arg(kModernGraphStyle));
    a->setCheckable(true);
    // The mark Qt toggled stays only if the style changed (not in help mode, say).
    connect(a, &QAction::triggered, this, [this, a] {
        command(kModernGraphStyle);
        a->setChecked(modern_style());
    });
    actions_[kModernGraphStyle] = a;
    // The variable may have been set or unset on a command line since: the mark follows it.
    connect(options, &QMenu::aboutToShow, this, [this, a] { a->setChecked(modern_style()); });
}

bool MainWindow::modern_style() const { return gr_modern_wanted(session_); }

void MainWindow::set_modern_style(bool on) {
    if (on != modern_style()) run_line_now(on ? "set graphstyle = modern" : "unset graphstyle");
    action(kModernGraphStyle)->setChecked(modern_style());
    if (remember_) save_settings();
    // A graph is never kept as a picture: every window draws its line again in the new style.
    repaint(main_record_);
    for (PlotWindow* w : plot_windows()) repaint(w->record());
}

void MainWindow::toggle_toolbar() {
    if (toolbar_) {
        delete toolbar_;
        toolbar_ = nullptr;
    } else {
        toolbar_ = new ToolBar([this](int id) { command(id); }, view_);
        toolbar_->setGeometry(0, 0, view_->width(), ToolBar::kHeight);
        toolbar_->show();
    }
    action(160)->setChecked(toolbar_ != nullptr);
    // A window at its size for the old height takes the size for the new one.
    if (!isMaximized() && !isFullScreen() &&
        view_->size() == main_client_size(toolbar_ == nullptr, client_room()))
        fit_client_size();
    // The logical height changed: every window's mapping with it.
    repaint(main_record_);
    for (PlotWindow* w : plot_windows()) repaint(w->record());
}

std::vector<PlotWindow*> MainWindow::plot_windows() const {
    std::vector<PlotWindow*> out;
    for (const auto& node : main_record_.added)
        if (node->window && node->window != this)
            out.push_back(static_cast<PlotWindow*>(const_cast<void*>(node->window)));
    return out;
}

GraphView* MainWindow::view_of(WindowRecord& record) const {
    if (&record == &main_record_) return view_;
    for (PlotWindow* w : plot_windows())
        if (&w->record() == &record) return w->view();
    return nullptr;
}

void MainWindow::new_plot_window() {
    // Every other window keeps its line and flags.
    auto* placeholder = new int;  // a handle that is unique until the window exists
    WindowRecord* record = AddWindow(placeholder, &main_record_);
    auto* window = new PlotWindow(*this, *record);
    // Re-enter the record under the window itself.
    record->window = window;
    delete placeholder;
    record->command.clear();
    record->graph.zoomed = false;
    const auto* from = static_cast<const WindowRecord*>(record->link);
    if (from) {
        record->analysis_choice = from->analysis_choice;
        record->plot_style_choice = from->plot_style_choice;
        record->graph.xmin = from->graph.xmin;
        record->graph.xmax = from->graph.xmax;
        record->graph.x_decades = from->graph.x_decades;
    }
    current_ = record;
    window->setWindowTitle(QString());
    window->show();
}

void MainWindow::plot_window_activated(PlotWindow& window) {
    current_ = FindWin(&window, &main_record_);
}

void MainWindow::plot_window_closed(PlotWindow& window) {
    WindowRecord& record = window.record();
    deferred_.erase(window.view());
    sink_.forget(&record);
    gr_window_closed(session_, record.graph);
    WindowRecord* next = DeleteWindow(&window, &main_record_);
    if (current_ == &record || !next) current_ = next ? next : &main_record_;
}

void MainWindow::set_create_last_enabled(bool enabled) { action(133)->setEnabled(enabled); }

void MainWindow::load_enables() {
    for (int id : kEnabledByLoad) action(id)->setEnabled(true);
}

bool MainWindow::load_database(const QString& path) {
    set_create_last_enabled(true);
    if (session_line_running(session_)) return false;
    Plot* before = session_.vec.current_plot;
    // The "Command:" lines of the file belong to no window.
    session_.gr.line_runs++;
    PaintFlags* flags = session_.out.flags;
    session_.out.flags = nullptr;
    sink_.begin_line(nullptr, LineKind::Command, "");
    db_load_file(session_, path.toStdString());
    session_.out.flags = flags;
    session_.gr.line_runs--;
    sink_.end_line();
    Plot* loaded = session_.vec.current_plot;
    if (loaded == before) return false;
    database_path_ = path;
    watcher_->watch(path);
    recent_.add(path);
    fill_recent_menu();
    if (reload_bar_) reload_bar_->hide();
    if (remember_) save_settings();
    load_enables();
    menuBar()->update();
    setWindowTitle(QString::fromLatin1(kProgramName) + ' ' + path);
    // Painting selects plots of the analysis just loaded.
    main_record_.analysis_choice = analysis_choice_for_plot(loaded->short_name);
    main_record_.graph.zoomed = false;
    main_record_.graph.flags.run_on_paint = false;
    flush_deferred();
    return true;
}

void MainWindow::make_analysis_current(WindowRecord& record) {
    // With no plot of the chosen kind the current plot stays, without a word.
    const char* name = analysis_plot_name(record.analysis_choice);
    for (const std::unique_ptr<Plot>& p : session_.vec.plot_list) {
        if (plot_name_match(name, p->short_name)) {
            plot_make_current(session_, name);
            return;
        }
    }
}

bool MainWindow::db_check(WindowRecord& record, const std::string& line) {
    if (record.analysis_choice == AnalysisChoice::Ac || !line_calls_db_or_log(line)) return true;
    record.graph.flags.run_on_paint = false;
    interaction_.message(this, BoxIcon::Error, QStringLiteral("Error"),
                         QStringLiteral("db allowed only in AC analysis"));
    return false;
}

void MainWindow::render(GraphView& view) {
    WindowRecord& r = view.record();
    if (view.paint_suppressed()) return;
    if (session_line_running(session_)) {
        deferred_.insert(&view);  // runs when the line in hand has ended
        return;
    }
    QImage image(view.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    std::string line = r.run_once.empty() ? r.command : r.run_once;
    r.run_once.clear();
    const bool is_main = &r == &main_record_;
    if (!is_main) view.window()->setWindowTitle(QString::fromStdString(r.command));
    if (r.graph.flags.run_on_paint && !line.empty()) {
        WindowRecord* previous = current_;
        current_ = &r;
        sink_.begin_line(&r, LineKind::Paint, line);
        bool pass = true;
        if (is_main && r.analysis_choice != AnalysisChoice::Ac && line_calls_db_or_log(line)) {
            r.graph.flags.run_on_paint = false;
            pass = false;
            QTimer::singleShot(0, this, [this] {
                interaction_.message(this, BoxIcon::Error, QStringLiteral("Error"),
                                     QStringLiteral("db allowed only in AC analysis"));
            });
        }
        if (pass) {
            r.zoom_history.note(zoom_view_of(r.graph));
            make_analysis_current(r);
            QPainter painter(&image);
            surface_.set_logical_height(logical_height());
            surface_.set_printing(false);
            if (font_chosen_) surface_.set_font(font_);
            surface_.begin(&painter, image.width(), image.height());
            session_run_line(session_, {&r.graph, &surface_, true, true}, line);
            surface_.end();
            picture_runs_++;
            if (is_main) trace_shown_limits(r.graph);
        }
        sink_.end_line();
        current_ = previous;
    }
    view.set_picture(std::move(image));
}

void MainWindow::trace_shown_limits(const GraphWindow& g) {
    // For end-to-end tests under a real X server: what the axes of the main window were drawn
    // with, one line per picture: zoomed flag, shown limits, viewport, grid type, decades, zoom
    // limits.
    const QString path = qEnvironmentVariable("MARVIK32_SHOWN_LIMITS");
    if (path.isEmpty()) return;
    QFile file(path);
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    char line[512];
    std::snprintf(line, sizeof line,
                  "%d %.17g %.17g %.17g %.17g %d %d %d %d %d %.17g %.17g %.17g %.17g %.17g\n",
                  g.zoomed ? 1 : 0, g.xmin, g.xmax, g.ymin, g.ymax, g.viewport.left,
                  g.viewport.bottom, g.viewport.right, g.viewport.top,
                  static_cast<int>(g.grid_type), g.x_decades, g.zoom_xlow, g.zoom_xhigh,
                  g.zoom_ylow, g.zoom_yhigh);
    file.write(line);
}

void MainWindow::repaint(WindowRecord& record) {
    if (GraphView* v = view_of(record)) render(*v);
}

void MainWindow::flush_deferred() {
    std::set<GraphView*> views;
    views.swap(deferred_);
    for (GraphView* v : views) render(*v);
}

void MainWindow::run_line_now(const std::string& line) {
    sink_.begin_line(nullptr, LineKind::Command, line);
    const bool ran = session_run_line(session_, {nullptr, nullptr, true, true}, line);
    sink_.end_line();
    if (ran) flush_deferred();
}

void MainWindow::run_command_now(void (*handler)(Session&, const WordList&),
                                 const WordList& words) {
    std::string line;
    for (const Word& w : words) line += (line.empty() ? "" : " ") + w.text;
    sink_.begin_line(nullptr, LineKind::Command, line);
    const bool ran = session_run_command(session_, {nullptr, nullptr, false}, handler, words);
    sink_.end_line();
    if (ran) flush_deferred();
}

bool MainWindow::store_command(WindowRecord& record, const std::string& line) {
    if (line.size() > kMaxCommandLine) {
        interaction_.message(
            this, BoxIcon::Warning, QString::fromLatin1(kProgramName),
            QStringLiteral("Command line too long: at most %1 characters").arg(kMaxCommandLine));
        return false;
    }
    if (line_is_plot_only(line)) {
        if (line != record.command) {
            record.graph.zoomed = false;
            record.zoom_history.clear();
        }
        record.command = line;
        record.run_once.clear();
    } else {
        record.run_once = line;
    }
    record.graph.flags = PaintFlags{true, false};
    sink_.forget(&record);
    repaint(record);
    return true;
}

void MainWindow::set_graph_font(const QFont& font) {
    font_ = font;
    font_chosen_ = true;
    repaint(main_record_);
}

bool MainWindow::draw_record(WindowRecord& record, QPaintDevice& target, bool print) {
    if (session_line_running(session_) || record.command.empty()) return false;
    QPainter painter(&target);
    PainterSurface surface;
    surface.set_logical_height(logical_height());
    surface.set_printing(print);
    if (font_chosen_) surface.set_font(font_);
    surface.begin(&painter, target.width(), target.height());
    sink_.begin_line(&record, LineKind::Paint, record.command);
    make_analysis_current(record);
    // Printing and copying keep the window's flags as they are.
    PaintFlags flags = record.graph.flags;
    session_run_line(session_, {&record.graph, &surface, true, true}, record.command);
    record.graph.flags = flags;
    surface.end();
    sink_.end_line();
    return true;
}

namespace {

ClientSize client_size(const QWidget& w) { return {w.width(), w.height()}; }

ShownGraph shown(const GraphWindow& g) { return shown_graph(g, g.viewport, g.grid_type); }

}  // namespace

void MainWindow::zoom(GraphView& view, QPoint a, QPoint b) {
    GraphWindow& g = view.record().graph;
    zoom_to_band(g, shown(g), {a.x(), a.y()}, {b.x(), b.y()}, client_size(view), logical_height());
    render(view);
}

bool MainWindow::coordinate_box_open() const { return coordinate_box_ != nullptr; }

CoordinatesDialog* MainWindow::coordinate_box() const { return coordinate_box_; }

void MainWindow::read_out(GraphView& view, QPoint pixel, bool with_differences) {
    if (!coordinate_box_) return;
    const GraphWindow& g = view.record().graph;
    LogicalPoint l =
        zoom_logical_point({pixel.x(), pixel.y()}, client_size(view), logical_height());
    std::optional<DataPoint> p = zoom_data_point(shown(g), l);
    if (!p) return;
    if (coordinate_box_->locked()) {
        // With nothing to lock to (a polar or Smith grid, no graph) the bare position shows.
        const Graph* graph = g.last_graph_id ? graph_find(session_, g.last_graph_id) : nullptr;
        std::optional<LockedPoint> locked =
            graph ? lock_to_plot(*graph, shown(g), *p) : std::nullopt;
        coordinate_box_->show_curve(locked ? QString::fromStdString(locked->curve) : QString());
        if (locked) p = locked->point;
        if (locked && with_differences) mark_locked_press(view, *p);
    }
    if (with_differences)
        coordinate_box_->show_press(readout_, *p);
    else
        coordinate_box_->show_move(*p);
}

void MainWindow::mark_locked_press(GraphView& view, DataPoint p) {
    // The clicked data points as marks, the last two joined and labelled with dX and dY.
    const GraphWindow& g = view.record().graph;
    std::optional<PixelPointF> at =
        zoom_pixel_point(shown(g), p, client_size(view), logical_height());
    if (!at) return;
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

void MainWindow::show_coordinates() { open_coordinates_box(this, interaction_, coordinate_box_); }

void MainWindow::axis_limits() {
    WindowRecord& record = *current_;
    AxisLimitsDialog dialog(this, interaction_, record.graph, record.graph.grid_type);
    connect(&dialog, &AxisLimitsDialog::zoomChanged, this, [this, &record] { repaint(record); });
    interaction_.exec(dialog);
}
