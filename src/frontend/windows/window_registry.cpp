/*
 * Keeps the window records as a linked list starting at main_record_, beside a plain list of the
 * plot windows and a pointer to the current record. AddWindow, FindWin and DeleteWindow work on
 * the linked list by window handle, so adding and removing a window must keep both lists and
 * current_ in step.
 */
#include "frontend/windows/window_registry.h"

#include <algorithm>
#include <memory>

#include "frontend/windows/plot_window.h"

WindowRegistry::WindowRegistry(const MainWindow* main) { main_record_.window = main; }

GraphView* WindowRegistry::view_of(WindowRecord& record) const {
    if (&record == &main_record_) return main_view_;
    for (PlotWindow* w : plot_windows_)
        if (&w->record() == &record) return w->view();
    return nullptr;
}

PlotWindow& WindowRegistry::add_plot_window(const std::function<PlotWindow*(WindowRecord&)>& make) {
    // Every other window keeps its line and flags.
    auto placeholder = std::make_unique<int>();  // a handle that is unique until the window exists
    WindowRecord* record = AddWindow(placeholder.get(), &main_record_);
    // The record exists before its window, because make needs it to build the window.
    PlotWindow* window = make(*record);
    // Re-enter the record under the window itself.
    record->window = window;
    record->command.clear();
    // Numbers are not reused here, so a number held by a menu entry cannot come to mean a later
    // window.
    record->number = next_number_++;
    record->graph.zoomed = false;
    // The new window starts with the choices and x range of the record it is linked to, but with
    // no line and unzoomed.
    if (const auto* from = static_cast<const WindowRecord*>(record->link)) {
        record->analysis_choice = from->analysis_choice;
        record->plot_style_choice = from->plot_style_choice;
        record->graph.xmin = from->graph.xmin;
        record->graph.xmax = from->graph.xmax;
        record->graph.x_decades = from->graph.x_decades;
    }
    plot_windows_.push_back(window);
    current_ = record;
    return *window;
}

void WindowRegistry::activated(PlotWindow& window) { current_ = FindWin(&window, &main_record_); }

void WindowRegistry::remove(PlotWindow& window) {
    WindowRecord& record = window.record();
    plot_windows_.erase(std::remove(plot_windows_.begin(), plot_windows_.end(), &window),
                        plot_windows_.end());
    WindowRecord* next = DeleteWindow(&window, &main_record_);
    // current_ moves only when its own window goes or no next record is left; the main record is
    // the fallback, so it is not set to null here.
    if (current_ == &record || !next) current_ = next ? next : &main_record_;
}
