// The record of a window that can show a graph: the main window has one, each plot window one.
// Holds the window's command line, the graph part the graph code reads and writes (zoom and
// shown limits, viewport, grid type, paint flags) and the dialogs' last choices. No Qt types.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/records/cursors.h"
#include "frontend/records/plot_binding.h"
#include "frontend/records/zoom_history.h"
#include "graphics/graph.h"
#include "winlist/winlist.h"

// The Analysis dialog's radio buttons; the record keeps the one last chosen.
enum class AnalysisChoice : int {
    Transient = 205,
    Ac = 233,
    Dc = 236,
    PoleZero = 243,
    Noise = 106,
    Distortion = 244,
};

// The Plot dialog's radio buttons. Bode: dB and phase of the text in two panes on log x.
enum class PlotStyleChoice : int { Linear = 270, XLog = 271, YLog = 272, Polar = 273, Bode = 274 };

// The longest command line a window stores: the lexer's line limit.
constexpr std::size_t kMaxCommandLine = 511;

// The window list (window handle, link) is the base; the main record heads it.
struct WindowRecord : WinListNode {
    std::string command;  // the window's current command line; empty: nothing runs
    GraphWindow graph;    // zoom, shown limits, viewport, grid type, paint flags
    AnalysisChoice analysis_choice = AnalysisChoice::Transient;
    PlotStyleChoice plot_style_choice = PlotStyleChoice::Linear;
    // The views the window has shown for its line, for stepping back and forward.
    ZoomHistory zoom_history;
    // Cursors A and B over the window's graph, in data units.
    CursorPair cursors;
    // The plot the line was last drawn on: later paints draw on it, whatever else is loaded.
    PlotBinding binding;
    // 1 for the main window; plot windows are numbered from 2 in the order they were opened.
    int number = 1;
    // A line of several plot commands draws one pane each (see panes.h): the graph records of
    // the panes below the first, whose record is graph.
    std::vector<GraphWindow> extra_panes;
    // The window draws the previous run of the file it shows as ghosts under its curves.
    bool compare_previous = false;
    // The plot the line drew at its last run, while a later paint may draw it again for another
    // view without running the line: the line is one plot command that said nothing.
    std::shared_ptr<const PlotReplay> kept_plot;
    std::string kept_line;  // the line it was drawn by
    long line_runs = 0;     // pictures made by running the line
    long view_redraws = 0;  // pictures made from kept_plot
};

// How the Window menu and the dialogs name a window: "main window", "plot window 2".
std::string window_name(const WindowRecord& record);
// The title of a dialog that works on record's window: base itself for the main window, else
// base and the window's name ("Plot: plot window 2").
std::string dialog_title(const std::string& base, const WindowRecord& record);
// A plot window's caption: its name, then its command line when it has one
// ("plot window 2: plot v(out)").
std::string plot_window_caption(const WindowRecord& record);

// The short-name prefix of the plots an analysis choice selects ("tran", "ac", ...).
const char* analysis_plot_name(AnalysisChoice choice);
// The choice that follows a plot's short name (tran1 -> Transient); Transient when unknown.
AnalysisChoice analysis_choice_for_plot(const std::string& plot_name);
// True when line calls db or log (any case, optional blanks, then "("): the db check refuses
// such a line outside AC analysis.
bool line_calls_db_or_log(const std::string& line);
// The commands of a line separated by ';' outside quotes, blanks around them trimmed, empty
// ones left out.
std::vector<std::string> line_commands(const std::string& line);
// True when the command begins with the word "plot".
bool line_is_plot_command(const std::string& cmd);
// True when every command of the line is a plot command: only such lines run again at paint.
bool line_is_plot_only(const std::string& line);
// The plot line with its grid keywords (lingrid, loglog, xlog, ylog, polar, smith, nogrid)
// replaced by grid, for every plot command of the line.
std::string line_with_grid(const std::string& line, const std::string& grid);
