#include "frontend/windows/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

#include "frontend/actions/dialog_actions.h"
#include "frontend/dialogs/axis_limits_dialog.h"
#include "frontend/dialogs/measure_dialog.h"
#include "frontend/routing/interaction.h"
#include "frontend/routing/message_pane.h"
#include "frontend/windows/console_line.h"
#include "frontend/windows/cursor_controller.h"
#include "frontend/windows/cursor_dock.h"
#include "frontend/windows/database_controller.h"
#include "frontend/windows/graph_view.h"
#include "frontend/windows/help_window.h"
#include "frontend/windows/line_interrupter.h"
#include "frontend/windows/line_runner.h"
#include "frontend/windows/load_bar.h"
#include "frontend/windows/message_dock.h"
#include "frontend/windows/plot_window.h"
#include "frontend/windows/readout_controller.h"
#include "frontend/windows/runs_dock.h"
#include "frontend/windows/signal_dock.h"
#include "frontend/windows/spectrum_windows.h"
#include "frontend/windows/tool_bar.h"
#include "frontend/windows/window_registry.h"
#include "graphics/graph.h"
#include "graphics/modern.h"
#include "interp/completion.h"
#include "session.h"
#include "vectors/vectors.h"

MainWindow::MainWindow(Session& session, Interaction& interaction)
    : session_(session),
      interaction_(interaction),
      windows_(std::make_unique<WindowRegistry>(this)),
      lines_(std::make_unique<LineRunner>(session, interaction, *windows_, this,
                                          [this] { return logical_height(); })),
      readout_(std::make_unique<ReadoutController>(session, interaction, this,
                                                   [this] { return logical_height(); })) {
    Q_INIT_RESOURCE(marvik32);
    setObjectName(QStringLiteral("MARVIK32"));
    setWindowTitle(QString::fromLatin1(kProgramName));
    setWindowIcon(QIcon(QStringLiteral(":/images/marvik32.svg")));
    // quit and exit close the program once the command has ended, asking first when plot
    // windows would go with it; help opens the help window.
    // A timer, not a queued call: it waits for the line to end even when the line takes in
    // events for its Stop button.
    auto* quit = new QTimer(this);
    quit->setSingleShot(true);
    quit->setInterval(0);
    connect(quit, &QTimer::timeout, this, [this] {
        if (!plot_windows().empty() &&
            !interaction_.question(this, QStringLiteral("MARVIK32"),
                                   QStringLiteral("Close the plot windows and quit?")))
            return;
        close();
    });
    lines_->sink().on_quit = [quit] {
        quit->start();
        return true;
    };
    lines_->sink().on_help = [this](std::string_view) {
        show_help(0);
        return true;
    };
    WindowRecord& main = windows_->main_record();
    session_.gr.current_window = &main.graph;
    session_.out.flags = &main.graph.flags;
    view_ = new GraphView(*this, main, this);
    windows_->set_main_view(view_);
    setCentralWidget(view_);
    build_menus();
    // Escape or Stop ends a line that runs long; the button sits at the menu bar's end, so the
    // picture keeps its size.
    auto* stop = new QToolButton(this);
    stop->setObjectName(QStringLiteral("StopButton"));
    stop->setText(QStringLiteral("Stop"));
    stop->setToolTip(QStringLiteral("Stop the line that runs (Escape)"));
    stop->setAutoRaise(true);
    menuBar()->setCornerWidget(stop, Qt::TopRightCorner);
    interrupter_ = new LineInterrupter(session_, stop, this);
    lines_->sink().on_poll = [this] { interrupter_->poll(); };
    // A long load shows its progress, with Cancel, in the status bar while it runs.
    load_bar_ = new LoadBar(*this);
    lines_->load_waiter = [this](BackgroundLoad& load) { load_bar_->wait(load); };
    build_message_dock();
    build_signal_dock();
    build_runs_dock();
    cursors_ =
        std::make_unique<CursorController>(session_, this, [this] { return logical_height(); });
    // The cursor table goes under the browser: the two share one column beside the graph, which
    // keeps its width when the cursors come.
    splitDockWidget(signals_, cursors_->dock(), Qt::Vertical);
    spectrum_ = new SpectrumWindows(*this);
    setAcceptDrops(true);
    fit_client_size();
    // The keys a and b go to the graph from the start, not to the first dock that asks.
    view_->setFocus();
}

void MainWindow::build_message_dock() {
    messages_ = new MessageDock(this);
    addDockWidget(Qt::BottomDockWidgetArea, messages_);
    messages_->hide();
    // The loads report the plots by the short names the commands use.
    session_.vec.name_loaded_plots = true;
    MessagePane* pane = messages_->pane();
    lines_->sink().on_message = [this, pane](MessageKind kind, std::string_view text) {
        pane->add(kind, text);
        // Errors and warnings open the pane; information waits in it without taking room
        // from the graph at every load.
        const bool notable =
            kind != MessageKind::Output || message_kind_of(text) != MessageKind::Output;
        if (notable && !messages_->isVisible()) messages_->show();
    };
    connect(messages_, &QDockWidget::visibilityChanged, this,
            [this](bool visible) { action(MenuId::Messages)->setChecked(visible); });
    ConsoleLine* console = messages_->console();
    console->complete = [this](const std::string& before) { return cp_complete(session_, before); };
    console->show_candidates = [pane](const std::vector<std::string>& words) {
        std::string text;
        for (const std::string& w : words) text += (text.empty() ? "" : "  ") + w;
        pane->add(MessageKind::Output, text + "\n");
    };
    connect(console, &ConsoleLine::lineEntered, this,
            [this](const QString& line) { run_console_line(line.toStdString()); });
}

void MainWindow::toggle_messages() {
    const bool show = !messages_->isVisible();
    messages_->setVisible(show);
    action(MenuId::Messages)->setChecked(show);
}

void MainWindow::focus_console() {
    // From a plot window too: the keys typed next go to the console, in this window.
    activateWindow();
    raise();
    messages_->focus_console();
}

void MainWindow::build_signal_dock() {
    signals_ = new SignalDock(this, [this](const SignalDock::Request& r) {
        if (r.display) {
            // A few lines: the pane, not a listing window.
            lines_->sink().listings_to_pane = true;
            run_line_now("display " + r.expression);
            lines_->sink().listings_to_pane = false;
            return;
        }
        if (r.new_window) {
            new_plot_window();
            if (!plot_windows().empty())
                store_command(plot_windows().back()->record(), "plot " + r.expression);
            return;
        }
        WindowRecord& record = current_record();
        if (!r.remove) {
            add_expressions(record, r.expression);
            return;
        }
        const std::string line = signal_remove_from_line(record.command, r.expression);
        if (!line.empty()) store_command(record, line);
    });
    addDockWidget(Qt::LeftDockWidgetArea, signals_);
    signals_->hide();
    connect(signals_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        action(MenuId::Signals)->setChecked(visible);
        if (visible) signals_->follow(session_);
    });
}

void MainWindow::add_expressions(WindowRecord& record, const std::string& expressions, int pane) {
    if (expressions.find_first_not_of(" \t") == std::string::npos) return;
    const std::string line = signal_add_to_line(record.command, expressions, pane);
    if (!line.empty()) store_command(record, line);
}

void MainWindow::offer_signals() {
    if (signals_offered_) return;
    signals_offered_ = true;
    if (signals_->isVisible()) return;
    const bool default_size = !isMaximized() && !isFullScreen() &&
                              view_->size() == main_client_size(toolbar_ != nullptr, client_room());
    constexpr int kDockWidth = 280;
    signals_->show();
    resizeDocks({signals_}, {kDockWidth}, Qt::Horizontal);
    if (!default_size) return;
    const int separator = style()->pixelMetric(QStyle::PM_DockWidgetSeparatorExtent, nullptr, this);
    const QSize room = client_room();
    int wide = width() + kDockWidth + separator;
    if (room.width() > 0) wide = std::min(wide, room.width());
    if (wide > width()) resize(wide, height());
}

void MainWindow::toggle_signals() {
    signals_->setVisible(!signals_->isVisible());
    if (signals_ && signals_->isVisible()) signals_->follow(session_);
}

void MainWindow::show_measure_panel() {
    if (!measure_) {
        MeasureDialog::Callbacks callbacks;
        callbacks.sources = [this] { return measure_sources(); };
        callbacks.run = [this](const std::vector<std::string>& lines) {
            // On the plot the window shows; results to the pane, vectors to that plot.
            // Each line is said first, as the console says what is typed, so the user sees
            // the meas to repeat in a script.
            WindowRecord& record = current_record();
            for (const std::string& line : lines) {
                pane_message(MessageKind::Output, "> " + line + "\n");
                lines_->run_line_on(record, line);
            }
            if (signals_->isVisible()) signals_->follow(session_);
        };
        measure_ = new MeasureDialog(this, session_, std::move(callbacks));
        measure_->setAttribute(Qt::WA_DeleteOnClose);
    }
    measure_->refresh();
    measure_->show();
    measure_->raise();
    measure_->activateWindow();
}

MeasureDialog* MainWindow::measure_panel() const { return measure_; }

MeasureSources MainWindow::measure_sources() {
    const WindowRecord& r = current_record();
    MeasureSources src;
    src.cursor_a = r.cursors.a;
    src.cursor_b = r.cursors.b;
    if (r.graph.xmax > r.graph.xmin) {
        src.view_low = r.graph.xmin;
        src.view_high = r.graph.xmax;
    }
    const Graph* g = r.graph.last_graph_id ? graph_find(session_, r.graph.last_graph_id) : nullptr;
    if (!g) return src;
    // In the legend's order: the first curve drawn first.
    for (auto it = g->curves.rbegin(); it != g->curves.rend(); ++it) {
        if (!it->vector) continue;
        const QString name = QString::fromStdString(it->vector->name).trimmed();
        if (!name.isEmpty()) src.curves.push_back(name.toStdString());
    }
    return src;
}

void MainWindow::toggle_cursors() {
    GraphView* view = view_of(current_record());
    const bool on = view && cursors_->toggle(*view);
    action(MenuId::Cursors)->setChecked(on);
}

void MainWindow::run_console_line(const std::string& line) {
    if (line.find_first_not_of(" \t") == std::string::npos) return;
    // The line typed is said first, as at a terminal's prompt.
    messages_->pane()->add(MessageKind::Output, "> " + line + "\n");
    if (line_is_plot_only(line)) {
        store_command(current_record(), line);
        return;
    }
    lines_->run_line_now(line);
}

void MainWindow::pane_message(MessageKind kind, const std::string& text) {
    if (lines_->sink().on_message) lines_->sink().on_message(kind, text);
}

bool MainWindow::report_in_boxes() const { return lines_->sink().information_boxes; }

void MainWindow::set_report_in_boxes(bool on) {
    lines_->sink().information_boxes = on;
    action(MenuId::ReportInBoxes)->setChecked(on);
    settings_changed();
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
    // The dock reports its hiding to the menu, which goes first.
    lines_->sink().on_message = nullptr;
    delete messages_;
    messages_ = nullptr;
    delete signals_;
    signals_ = nullptr;
    delete runs_;
    runs_ = nullptr;
    // The plot windows go with the main window; their records go with the list.
    for (PlotWindow* w : plot_windows()) delete w;
    WindowRecord& main = windows_->main_record();
    if (session_.gr.current_window == &main.graph) session_.gr.current_window = nullptr;
    session_.out.flags = &session_.gr.own_window.flags;
    pane_single(session_, main);
    gr_window_closed(session_, main.graph);
}

WindowRecord& MainWindow::main_record() { return windows_->main_record(); }

WindowRecord& MainWindow::current_record() { return windows_->current(); }

void MainWindow::set_current(WindowRecord& record) { windows_->set_current(record); }

std::vector<PlotWindow*> MainWindow::plot_windows() const { return windows_->plot_windows(); }

GraphView* MainWindow::view_of(WindowRecord& record) const { return windows_->view_of(record); }

void MainWindow::start_interpreter() { lines_->start_interpreter(); }

void MainWindow::build_menus() {
    menuBar()->setObjectName(QStringLiteral("MARVIK32"));
    QMenu* menu = nullptr;
    std::optional<Menu> current;
    for (const ActionEntry& e : action_table()) {
        if (current != e.menu) {
            current = e.menu;
            menu = menuBar()->addMenu(QString::fromLatin1(menu_title(e.menu)));
            menu->installEventFilter(this);
            // Marks set or unset on a command line since are shown as they are now.
            if (e.menu == Menu::Options || e.menu == Menu::Plot)
                connect(menu, &QMenu::aboutToShow, this, &MainWindow::sync_checks);
            // The Window menu ends in the list of windows as they are when it opens.
            if (e.menu == Menu::Window) {
                window_menu_ = menu;
                connect(menu, &QMenu::aboutToShow, this, [this] { window_list(); });
            }
        }
        const MenuId id = e.id;
        QAction* a = nullptr;
        if (e.kind == ItemKind::Submenu) {
            auto* sub = new QMenu(QString::fromLatin1(e.text), menu);
            sub->setObjectName(QStringLiteral("RecentDatabases"));
            a = menu->addMenu(sub);
        } else {
            a = menu->addAction(QString::fromLatin1(e.text));
        }
        a->setData(static_cast<int>(id));
        a->setObjectName(QStringLiteral("action-%1").arg(static_cast<int>(id)));
        a->setEnabled(e.enabling == Enabling::Always);
        a->setCheckable(e.kind == ItemKind::Checkable);
        QList<QKeySequence> keys;
        for (const char* k : e.keys) {
            if (!k) continue;
            keys << QKeySequence(
                QString::fromLatin1(k).replace(QStringLiteral("Ins"), QStringLiteral("Insert")));
        }
        if (!keys.isEmpty()) {
            a->setShortcuts(keys);
            a->setShortcutContext(Qt::ApplicationShortcut);
        }
        // An item with nothing to run that Qt checks by itself needs no answer.
        if (e.run || e.kind == ItemKind::Plain)
            connect(a, &QAction::triggered, this, [this, id] {
                command(id);
                sync_checks();
            });
        actions_[id] = a;
    }
    database_ = new DatabaseController(*this, action(MenuId::RecentDatabases)->menu());
}

void MainWindow::sync_checks() {
    action(MenuId::ToggleToolbar)->setChecked(toolbar_ != nullptr);
    action(MenuId::ReportInBoxes)->setChecked(report_in_boxes());
    if (messages_) action(MenuId::Messages)->setChecked(messages_->isVisible());
    action(MenuId::ModernGraphStyle)->setChecked(modern_style());
    action(MenuId::ComparePrevious)->setChecked(current_record().compare_previous);
}

QAction* MainWindow::action(MenuId id) const {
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

void MainWindow::command(MenuId id) {
    const ActionEntry* e = action_entry(id);
    if (help_mode_) {
        // Help mode ends after one answer, whether the item has help or not.
        set_help_mode(false);
        if (!e || e->help_context < 0) {
            interaction_.message(this, BoxIcon::None, QString::fromLatin1(kProgramName),
                                 QStringLiteral("Help not available for Help Menu item"));
            return;
        }
        show_help(e->help_context);
        return;
    }
    if (e && e->run) e->run(*this);
}

void MainWindow::toolbar_pressed(int button) {
    if (std::optional<MenuId> item = toolbar_item(button)) {
        command(*item);
    } else if (const char* grid = toolbar_grid(button); grid && !help_mode_) {
        // The window's plot line again, with that grid.
        WindowRecord& r = current_record();
        if (line_is_plot_only(r.command)) store_command(r, line_with_grid(r.command, grid));
    } else if (help_mode_)
        command(static_cast<MenuId>(button));  // no help for it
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
                const auto id = static_cast<MenuId>(a->data().toInt());
                QTimer::singleShot(0, this, [this, id] { command(id); });
            }
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* e) {
    if (help_) help_->close();
    readout_->close_box();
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

bool MainWindow::modern_style() const { return gr_modern_wanted(session_); }

void MainWindow::set_modern_style(bool on) {
    if (on != modern_style()) run_line_now(on ? "set graphstyle = modern" : "unset graphstyle");
    action(MenuId::ModernGraphStyle)->setChecked(modern_style());
    settings_changed();
    // A graph is never kept as a picture: every window draws its line again in the new style.
    repaint_all();
}

void MainWindow::repaint_all() {
    repaint(main_record());
    for (PlotWindow* w : plot_windows()) repaint(w->record());
}

void MainWindow::toggle_toolbar() {
    if (toolbar_) {
        delete toolbar_;
        toolbar_ = nullptr;
    } else {
        toolbar_ = new ToolBar([this](int button) { toolbar_pressed(button); }, view_);
        toolbar_->setGeometry(0, 0, view_->width(), ToolBar::kHeight);
        toolbar_->show();
    }
    action(MenuId::ToggleToolbar)->setChecked(toolbar_ != nullptr);
    // A window at its size for the old height takes the size for the new one.
    if (!isMaximized() && !isFullScreen() &&
        view_->size() == main_client_size(toolbar_ == nullptr, client_room()))
        fit_client_size();
    // The logical height changed: every window's mapping with it.
    repaint_all();
}

void MainWindow::new_plot_window() {
    PlotWindow& window = windows_->add_plot_window(
        [this](WindowRecord& record) { return new PlotWindow(*this, record); });
    window.setWindowTitle(QString::fromStdString(plot_window_caption(window.record())));
    place_plot_window(window);
    window.show();
}

void MainWindow::run_fourier(const std::vector<std::string>& lines) {
    spectrum_->run_fourier(lines);
}

void MainWindow::plot_window_activated(PlotWindow& window) { windows_->activated(window); }

void MainWindow::plot_window_closed(PlotWindow& window) {
    WindowRecord& record = window.record();
    lines_->forget(window.view(), &record);
    readout_->forget(window.view());
    pane_single(session_, record);
    gr_window_closed(session_, record.graph);
    windows_->remove(window);
}

void MainWindow::set_create_last_enabled(bool enabled) {
    action(MenuId::CreateLast)->setEnabled(enabled);
}

bool MainWindow::load_database(const QString& path) { return database_->load(path); }

QString MainWindow::database_path() const { return database_->path(); }

void MainWindow::database_loaded(const QString& path, const Plot& loaded) {
    for (const ActionEntry& e : action_table())
        if (e.enabling == Enabling::AfterLoad) action(e.id)->setEnabled(true);
    menuBar()->update();
    setWindowTitle(QString::fromLatin1(kProgramName) + ' ' + path);
    lines_->flush_deferred();
    // The browser follows every load; the first one shows it (Window > Signals hides it).
    offer_signals();
    if (signals_->isVisible()) signals_->follow(session_);
    // A reload moves the windows that show the file itself (reload_database).
    if (session_.vec.reloading) return;
    // The window the file was loaded for draws its line again at once on the file's last plot,
    // whose analysis it now shows. No other window changes.
    WindowRecord& target = current_record();
    target.analysis_choice = analysis_choice_for_plot(loaded.short_name);
    target.binding = binding_to(loaded);
    target.graph.zoomed = false;
    target.zoom_history.clear();
    target.graph.flags = PaintFlags{!target.command.empty(), false};
    lines_->sink().forget(&target);
    repaint(target);
}

bool MainWindow::db_check(WindowRecord& record, const std::string& line) {
    if (record.analysis_choice == AnalysisChoice::Ac || !line_calls_db_or_log(line)) return true;
    record.graph.flags.run_on_paint = false;
    interaction_.message(this, BoxIcon::Error, QStringLiteral("Error"),
                         QStringLiteral("db allowed only in AC analysis"));
    return false;
}

void MainWindow::render(GraphView& view) { lines_->render(view); }

void MainWindow::repaint(WindowRecord& record) {
    if (GraphView* v = view_of(record)) render(*v);
}

void MainWindow::run_line_now(const std::string& line) {
    lines_->run_line_now(line);
    // A line may have made or destroyed plots.
    if (signals_ && signals_->isVisible()) signals_->follow(session_);
}

void MainWindow::run_command_now(void (*handler)(Session&, const WordList&),
                                 const WordList& words) {
    lines_->run_command_now(handler, words);
}

bool MainWindow::store_command(WindowRecord& record, const std::string& line) {
    if (line.size() > kMaxCommandLine) {
        interaction_.message(
            this, BoxIcon::Warning, QString::fromLatin1(kProgramName),
            QStringLiteral("Command line too long: at most %1 characters").arg(kMaxCommandLine));
        return false;
    }
    if (!line_is_plot_only(line)) {
        // A line without plot commands runs once, on the data the window shows, and leaves
        // the window's line, zoom and picture as they were.
        lines_->run_line_on(record, line);
        return true;
    }
    if (line != record.command) {
        record.graph.zoomed = false;
        record.zoom_history.clear();
    }
    record.command = line;
    record.graph.flags = PaintFlags{true, false};
    lines_->sink().forget(&record);
    repaint(record);
    return true;
}

QFont MainWindow::graph_font() const { return lines_->font(); }

void MainWindow::set_graph_font(const QFont& font) {
    lines_->set_font(font);
    // Every window draws its graph with it, not only the one the dialog was opened from.
    repaint_all();
}

bool MainWindow::draw_record(WindowRecord& record, QPaintDevice& target, bool print) {
    return lines_->draw_record(record, target, print);
}

long MainWindow::picture_runs() const { return lines_->picture_runs(); }

void MainWindow::zoom(GraphView& view, QPoint a, QPoint b) {
    WindowRecord& r = view.record();
    if (pane_count(r) == 1) {
        GraphWindow& g = r.graph;
        zoom_to_band(g, shown_graph(g, g.viewport, g.grid_type), {a.x(), a.y()}, {b.x(), b.y()},
                     {view.width(), view.height()}, logical_height());
        render(view);
        return;
    }
    // A band in a pane: read in that pane, its end kept within it; x goes to every pane.
    const PaneHit hit = view.pane_at(a);
    GraphWindow band = pane_graph(r, hit.pane);
    const int end_y = std::clamp(b.y() - hit.band.top, 0, hit.band.height - 1);
    if (zoom_to_band(band, shown_graph(band, band.viewport, band.grid_type), {a.x(), hit.y},
                     {b.x(), end_y}, {view.width(), hit.band.height}, logical_height()))
        pane_apply_zoom(r, hit.pane, band);
    render(view);
}

void MainWindow::set_first_click() { readout_->set_first_click(); }

bool MainWindow::coordinate_box_open() const { return readout_->box_open(); }

CoordinatesDialog* MainWindow::coordinate_box() const { return readout_->box(); }

void MainWindow::read_out(GraphView& view, QPoint pixel, bool with_differences) {
    readout_->read_out(view, pixel, with_differences);
}

void MainWindow::show_coordinates() { readout_->show_box(); }

void MainWindow::axis_limits() {
    WindowRecord& record = current_record();
    AxisLimitsDialog dialog(this, session_, interaction_, record.graph, record.graph.grid_type);
    name_target(dialog, record);
    connect(&dialog, &AxisLimitsDialog::zoomChanged, this, [this, &record] { repaint(record); });
    interaction_.exec(dialog);
}
