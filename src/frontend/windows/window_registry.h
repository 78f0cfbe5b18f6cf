// The window program's windows and their records: the main window's record heads the window
// list, each plot window has a record behind it, and one record is current (the one the
// dialogs and menu items act on). Plot windows are kept by type here; the list itself knows
// windows only as handles.
#pragma once

#include <functional>
#include <vector>

#include "frontend/records/window_record.h"

class GraphView;
class MainWindow;
class PlotWindow;

class WindowRegistry {
  public:
    // main: the window the head record belongs to.
    explicit WindowRegistry(const MainWindow* main);
    WindowRegistry(const WindowRegistry&) = delete;
    WindowRegistry& operator=(const WindowRegistry&) = delete;

    WindowRecord& main_record() { return main_record_; }
    WindowRecord& current() { return *current_; }
    void set_current(WindowRecord& record) { current_ = &record; }
    // The main window's view, the one the head record is drawn in.
    GraphView* main_view() const { return main_view_; }
    void set_main_view(GraphView* view) { main_view_ = view; }
    // The plot windows in the order they were opened (a copy: closing one while going through
    // them is safe).
    std::vector<PlotWindow*> plot_windows() const { return plot_windows_; }
    // The view of a record (main or plot window), or null.
    GraphView* view_of(WindowRecord& record) const;

    // A record for a new plot window, made by make(record), entered behind the last one; it
    // takes the analysis choice, plot style and x range of the record it follows and the next
    // window number, and becomes current.
    PlotWindow& add_plot_window(const std::function<PlotWindow*(WindowRecord&)>& make);
    // The window activated: its record becomes current.
    void activated(PlotWindow& window);
    // The window closed: its record goes, the one before it becomes current when it was.
    void remove(PlotWindow& window);

  private:
    WindowRecord main_record_;
    WindowRecord* current_ = &main_record_;
    GraphView* main_view_ = nullptr;
    std::vector<PlotWindow*> plot_windows_;
    int next_number_ = 2;  // the number the next plot window takes
};
