// The session: all mutable state of one running program, one record per subsystem.
// Every operation takes the session (or its subsystem's record) first; a fresh Session is a
// freshly started program, without the start-up sequence (see cp_startup).
#pragma once

#include <string_view>

#include "graphics/graph_state.h"
#include "interp/cp_state.h"
#include "interp/hist_state.h"
#include "interp/var_state.h"
#include "util/output.h"
#include "util/wordlist.h"
#include "vectors/expr_state.h"
#include "vectors/vec_state.h"

class FrameBuffer;
struct GraphWindow;
struct PlotReplay;

struct Session {
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    OutState out;    // output routing and the paint flags
    CpState cp;      // lexer, dispatcher, control structures, streams, start-up
    VarState var;    // shell variables and option flags
    HistState hist;  // history, aliases, keyword sets
    VecState vec;    // plots, vectors, type tables
    ExprState expr;  // user-defined functions and expression options
    GraphState gr;   // graphs, display device, plot window records
};

// How session_run_line runs a line.
struct LineRun {
    // The record the line belongs to: its zoom and shown limits are the ones the graph code
    // uses, and reports change its flags only. Null for a line of no record (a menu item's own
    // line): no record's flags change.
    GraphWindow* window = nullptr;
    // Where the display device draws while the line runs; null draws nowhere.
    FrameBuffer* surface = nullptr;
    // A control structure the line leaves open is dropped after it (lines from windows and
    // dialogs, whose next line is not its continuation).
    bool drop_open_blocks = false;
    // The line was typed by the user (a window's dialogs): the interpreter's interactive flag
    // is set for it; otherwise it reads as a script line ("#" starts a comment).
    bool interactive = false;
};

// Runs one stored line through cp_evloop as run says, then puts back the surface, record and
// flags that were in use. False, running nothing, while another line is running: the
// interpreter is never re-entered (the caller runs it again when that line has ended).
bool session_run_line(Session& s, const LineRun& run, std::string_view line);
// Calls a command handler with words given whole (no lexing, substitution or patterns), as
// session_run_line runs a line; false, calling nothing, while another line is running.
bool session_run_command(Session& s, const LineRun& run, void (*handler)(Session&, const WordList&),
                         const WordList& words);
// Draws a plot kept by the window's last line again (plot_replay), with the record and surface
// of run as session_run_line would have them; runs no command. False, drawing nothing, while a
// line is running or when the kept plot drew no graph.
bool session_redraw(Session& s, const LineRun& run, const PlotReplay& kept);
// True while a line runs through session_run_line.
bool session_line_running(const Session& s);
