// The one place where the window program runs command lines: lines typed or chosen in a menu,
// the lines a window draws its graph with (onto its picture, a printer or the clipboard), the
// lines of a database being loaded and the start-up sequence. Owns the output sink that routes
// what the lines write, the surface the graphs are drawn on, and the paints that wait for the
// line in hand to end.
#pragma once

#include <QFont>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "frontend/records/run_sets.h"
#include "frontend/routing/window_sink.h"
#include "pictures/painter_surface.h"
#include "util/wordlist.h"

class BackgroundLoad;
class GraphView;
class Interaction;
class QPaintDevice;
class QWidget;
class WindowRegistry;
struct GraphWindow;
struct PlotReplay;
struct Session;
struct WindowRecord;

class LineRunner {
  public:
    // owner: the parent of the sink's windows and of the boxes a paint shows; logical_height:
    // the height of the logical picture the graphs are drawn on (it follows the toolbar).
    LineRunner(Session& session, Interaction& interaction, WindowRegistry& windows, QWidget* owner,
               std::function<int()> logical_height);
    ~LineRunner();
    LineRunner(const LineRunner&) = delete;
    LineRunner& operator=(const LineRunner&) = delete;

    WindowSink& sink() { return sink_; }

    // The interpreter's start-up sequence (streams, environment, korva.rc, the display device).
    void start_interpreter();
    // A line of no window, run now; the paints it held back run after it.
    void run_line_now(const std::string& line);
    void run_command_now(void (*handler)(Session&, const WordList&), const WordList& words);
    // A line given to a window that draws nothing (meas, print, set): run now on the plot the
    // window draws on, with the window current; no window's line, flags or picture change.
    void run_line_on(WindowRecord& record, const std::string& line);
    // Loads a database; the "Command:" lines of the file belong to no window. The file is read
    // on a thread of its own, which load_waiter waits for (without it the load is waited for
    // in one piece); the plots are entered on this thread once the read is over.
    void load_file(const std::string& path);
    std::function<void(BackgroundLoad&)> load_waiter;

    // Draws the view's line onto its picture, or later when a line is running.
    void render(GraphView& view);
    // Draws the record's line onto target (a printer, the clipboard's image); false while a
    // line runs or when the record has none.
    bool draw_record(WindowRecord& record, QPaintDevice& target, bool print);
    // Runs the paints held back while a line ran.
    void flush_deferred();
    // A view or record that goes away: nothing of it stays queued.
    void forget(GraphView* view, const WindowRecord* record);
    // Makes the plots of the record's analysis choice current, when there are any.
    void make_analysis_current(WindowRecord& record);
    // Makes the plot the record is bound to current; for a record bound to nothing (never
    // drawn, or its plot destroyed) the most recent plot of its analysis choice.
    void make_plot_current(WindowRecord& record);

    // What a window's line draws as ghosts on the plot made current for it (run_sets.h);
    // unset or nothing: no ghosts.
    std::function<std::optional<GhostChoice>(WindowRecord&)> ghost_of;

    QFont font() const { return font_; }
    bool font_chosen() const { return font_chosen_; }
    void set_font(const QFont& font);
    // Lines run onto a picture so far (the benchmarks count them).
    long picture_runs() const { return picture_runs_; }

  private:
    // With MARVIK32_SHOWN_LIMITS set, appends the limits the graph was drawn with to that file.
    void trace_shown_limits(const GraphWindow& g, const QWidget& view);
    void prepare(PainterSurface& surface, bool print) const;
    // Runs the record's line onto target: one graph, or its panes each on its band; with kept,
    // draws that plot of the line's last run instead of running the line.
    void draw_line(WindowRecord& r, QPaintDevice& target, PainterSurface& surface, bool print,
                   const PlotReplay* kept = nullptr);
    // The record's kept plot, when it can stand for a run of its line now.
    const PlotReplay* redrawable(const WindowRecord& r) const;
    // After a run of the record's line: its plot is kept when the line was that one plot
    // command alone and said nothing (changes and shown: the counters before the run).
    void keep_plot(WindowRecord& r, std::uint64_t changes, long long shown);

    Session& session_;
    Interaction& interaction_;
    WindowRegistry& windows_;
    QPointer<QWidget> owner_;
    std::function<int()> logical_height_;
    WindowSink sink_;
    PainterSurface surface_;
    std::set<GraphView*> deferred_;
    QFont font_;
    bool font_chosen_ = false;
    long picture_runs_ = 0;
};
