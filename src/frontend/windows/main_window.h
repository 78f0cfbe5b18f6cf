// The main window: its menu, toolbar and help mode, and the AppContext the dialogs work
// through. What it does is done by its parts: the line runner runs every command line and
// draws every picture, the window registry keeps the plot windows and their records, the
// read-out controller the Show Coordinates box, the database controller the loaded file, its
// watcher and the recent databases. The menu items come from the action table.
#pragma once

#include <QAction>
#include <QFont>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <map>
#include <memory>
#include <vector>

#include "frontend/actions/recent_files.h"
#include "frontend/actions/reload_watcher.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/records/measure_panel.h"
#include "frontend/records/window_record.h"
#include "frontend/records/zoom_math.h"
#include "frontend/routing/listing_window.h"
#include "frontend/routing/window_sink.h"
#include "frontend/windows/action_table.h"
#include "frontend/windows/app_context.h"
#include "frontend/windows/help_window.h"
#include "pictures/painter_surface.h"

class CursorController;
class SignalDock;
class SpectrumWindows;
class RunsDock;
class DatabaseController;
class GraphView;
class LineInterrupter;
class LoadBar;
class MeasureDialog;
class LineRunner;
class MessageDock;
class PlotWindow;
class QMenu;
class QMimeData;
class ReadoutController;
class ToolBar;
class WindowRegistry;
struct Plot;

// The main window's client size: the logical picture one-to-one (1049 by 787, by 889 with the
// toolbar), within room when room is not empty.
QSize main_client_size(bool toolbar, QSize room);

class MainWindow : public QMainWindow, public AppContext {
    Q_OBJECT
  public:
    // The program's name, shown as the caption and as the title of plain boxes.
    static constexpr const char* kProgramName = "MARVIK32";

    MainWindow(Session& session, Interaction& interaction);
    ~MainWindow() override;

    // AppContext
    Session& session() override { return session_; }
    Interaction& interaction() override { return interaction_; }
    QWidget* main_widget() override { return this; }
    WindowRecord& main_record() override;
    WindowRecord& current_record() override;
    void run_line_now(const std::string& line) override;
    void run_command_now(void (*handler)(Session&, const WordList&),
                         const WordList& words) override;
    bool store_command(WindowRecord& record, const std::string& line) override;
    void repaint(WindowRecord& record) override;
    bool db_check(WindowRecord& record, const std::string& line) override;
    void set_first_click() override;
    bool load_database(const QString& path) override;
    QString database_path() const override;
    void set_create_last_enabled(bool enabled) override;
    void pane_message(MessageKind kind, const std::string& text) override;
    void run_fourier(const std::vector<std::string>& lines) override;
    PlotHistory& plot_history() override { return history_; }
    QFont graph_font() const override;
    void set_graph_font(const QFont& font) override;
    bool draw_record(WindowRecord& record, QPaintDevice& target, bool print) override;

    // The parts.
    LineRunner& lines() { return *lines_; }
    WindowRegistry& windows() { return *windows_; }
    ReadoutController& readout() { return *readout_; }
    DatabaseController& database() { return *database_; }
    LineInterrupter& interrupter() { return *interrupter_; }
    LoadBar& load_bar() { return *load_bar_; }
    CursorController& cursors() { return *cursors_; }
    SpectrumWindows& spectrum() { return *spectrum_; }

    // The interpreter's start-up sequence (streams, environment, korva.rc, the display device).
    void start_interpreter();
    // The menu action of an item, or null.
    QAction* action(MenuId id) const;
    // Runs what a menu item stands for, help mode included.
    void command(MenuId id);
    // Runs what a toolbar button stands for, help mode included.
    void toolbar_pressed(int button);
    GraphView* main_view() const { return view_; }
    // The view of a record (main or plot window), or null.
    GraphView* view_of(WindowRecord& record) const;
    void set_current(WindowRecord& record);
    std::vector<PlotWindow*> plot_windows() const;
    ToolBar* tool_bar() const { return toolbar_; }
    int logical_height() const { return toolbar_ ? 868 : 768; }
    bool help_mode() const { return help_mode_; }
    HelpWindow* help_window() const { return help_; }
    // The help file: beside the program, else in the installed tree's share/marvik32.
    QString help_path() const;
    // The same for a program in the folder dir.
    static QString help_path_in(const QString& dir);
    // True when graphs are drawn in the modern style (the variable graphstyle is "modern").
    bool modern_style() const;
    // Sets or unsets graphstyle through a command line and draws every window again.
    void set_modern_style(bool on);
    // Lines run onto a picture so far (the benchmarks count them).
    long picture_runs() const;

    // Called by the views.
    void render(GraphView& view);
    void zoom(GraphView& view, QPoint a, QPoint b);
    void read_out(GraphView& view, QPoint pixel, bool with_differences);
    bool coordinate_box_open() const;
    CoordinatesDialog* coordinate_box() const;
    // The wheel turned by notches over view (x, y: the axes it zooms) at ms, the event's time
    // in milliseconds: notches close together make one step of the zoom history.
    void wheel_zoom(GraphView& view, QPoint pixel, double notches, bool x, bool y, long long ms);
    // Left/Right pan x, Up/Down pan y, Backspace or Alt+Left back, Alt+Right forward; false for
    // other keys.
    bool view_key(GraphView& view, int key, Qt::KeyboardModifiers modifiers);

    // The database file was rewritten: the bar, or a reload when "Reload automatically" is on.
    void database_changed();
    // Loads the database again as Reload & Re-execute does, every window keeping its line, zoom
    // and analysis choice; waits while a line runs or a modal box is up.
    void reload_changed_database();
    ReloadWatcher* reload_watcher() const;
    ReloadBar* reload_bar() const;
    const RecentFiles& recent_files() const;
    QMenu* recent_menu() const;
    // Loads a database of the Recent Databases list; a file that is gone leaves the list with
    // a box.
    void open_recent(const QString& path);
    // The database controller's report of a new load: caption, items, the analysis painted.
    void database_loaded(const QString& path, const Plot& loaded);

    // From now on the settings are kept between runs: restores geometry, toolbar, font, Reload
    // automatically and the recent databases, and writes them back on close (tests leave it
    // off unless they move the settings file).
    void remember_settings();
    void save_settings();
    // Something kept in the settings changed: written at once when they are kept.
    void settings_changed();

    // Files dragged onto a window: true when every one is a local file; dropping loads each.
    static bool drop_acceptable(const QMimeData* data);
    void drop_files(const QList<QUrl>& urls, WindowRecord* onto = nullptr);
    void plot_window_activated(PlotWindow& window);
    void plot_window_closed(PlotWindow& window);

    // The Window menu's list of windows, filled again as they are now: one checkable item per
    // window (the main window first), checked for the dialogs' target; choosing one raises and
    // activates that window and makes it the target.
    QList<QAction*> window_list();
    // Raises and activates the window of record, which becomes the dialogs' target.
    void activate_window(WindowRecord& record);
    // Window > Tile: the main window and every plot window side by side over the screen.
    void tile_all_windows();
    // Window > Close All: every plot window closed.
    void close_plot_windows();
    // The main window became the active window with the mouse at cursor: a press on its title
    // bar or frame makes it the dialogs' target (one on its menu bar does not: a plot window's
    // commands come from that menu).
    void main_activated(QPoint cursor);

    // The message pane and the console under it.
    MessageDock* messages() const { return messages_; }
    // Window > Messages: shows or hides the pane.
    void toggle_messages();
    // Axis > Zoom Fit, Back, Forward, In, Out on the current window's graph.
    void zoom_step(MenuId step);
    // Ctrl+L: the console takes the keyboard (the pane shown).
    void focus_console();
    // Axis > Cursors: cursors A and B on the current window, or none.
    void toggle_cursors();
    // Analysis > Measure...: the measurement panel (one, modeless) opened or brought forward.
    void show_measure_panel();
    MeasureDialog* measure_panel() const;
    // What the panel measures on: the current window's curves, cursors and view.
    MeasureSources measure_sources();
    // Window > Signals: the signal browser shown or hidden.
    void toggle_signals();
    SignalDock* signal_dock() const { return signals_; }
    // Window > Runs: the stepped runs and the runs of each file, shown or hidden.
    void toggle_runs();
    RunsDock* runs_dock() const { return runs_; }
    // A load of path made the plots linked after serial_before: a run of that file.
    void runs_loaded(const QString& path, std::uint64_t serial_before);
    // Plot > Compare with Previous Run: the current window draws the previous run as ghosts.
    void toggle_compare();
    // Options > Runs Kept per File: the cap asked for through the prompt box.
    void choose_runs_kept();
    int runs_kept() const;
    void set_runs_kept(int cap);
    // Expressions from the browser (a double click, a drop on record's graph) added to record's
    // line (to the plot command of pane `pane`), as a plot line of its own when it has none.
    void add_expressions(WindowRecord& record, const std::string& expressions, int pane = 0);
    // A line typed in the console: run as typed input, its output to the pane; a line of plot
    // commands goes to the current window as the Command dialog gives it.
    void run_console_line(const std::string& line);
    // Options > Report in Message Boxes: information opens its box as well as the pane.
    bool report_in_boxes() const;
    void set_report_in_boxes(bool on);

  public slots:
    void new_plot_window();
    void toggle_toolbar();
    void show_help(int context = 0);
    void show_coordinates();
    void axis_limits();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // The menus and their items, from the action table.
    void build_menus();
    // The check marks that follow a state rather than the click.
    void sync_checks();
    // Gives the window its default client size, as far as the screen allows.
    void fit_client_size();
    QSize client_room() const;
    void set_help_mode(bool on);
    void build_message_dock();
    void build_signal_dock();
    void build_runs_dock();
    // The first load shows the browser; the window grows by its width when it has the default
    // size, so the graph keeps its one-to-one size where the screen has room.
    void offer_signals();
    void repaint_all();
    // A new plot window's place: beside or under the main window, else every window tiled.
    void place_plot_window(PlotWindow& window);

    Session& session_;
    Interaction& interaction_;
    std::unique_ptr<WindowRegistry> windows_;
    std::unique_ptr<LineRunner> lines_;
    std::unique_ptr<ReadoutController> readout_;
    std::unique_ptr<CursorController> cursors_;
    DatabaseController* database_ = nullptr;  // a child of the window
    LineInterrupter* interrupter_ = nullptr;  // a child of the window
    LoadBar* load_bar_ = nullptr;             // a child of the window
    PlotHistory history_;
    GraphView* view_ = nullptr;
    ToolBar* toolbar_ = nullptr;
    MessageDock* messages_ = nullptr;
    SignalDock* signals_ = nullptr;
    SpectrumWindows* spectrum_ = nullptr;  // a child of the window
    RunsDock* runs_ = nullptr;
    QPointer<HelpWindow> help_;
    QPointer<MeasureDialog> measure_;
    std::map<MenuId, QAction*> actions_;
    QMenu* window_menu_ = nullptr;
    std::vector<QAction*> window_items_;  // the Window menu's list of windows
    bool help_mode_ = false;
    bool remember_ = false;
    bool signals_offered_ = false;
};
