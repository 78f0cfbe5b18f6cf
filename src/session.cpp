#include "session.h"

#include "interp/control.h"
#include "interp/interp.h"
#include "vectors/vectors.h"

Session::Session() {
    vec_state_init(*this);
    // The terminal program's one window record is the one whose line runs.
    out.flags = &gr.own_window.flags;
}

Session::~Session() = default;

bool session_run_line(Session& s, const LineRun& run, std::string_view line) {
    if (s.gr.line_runs > 0) return false;
    s.gr.line_runs++;
    GraphWindow* const window = s.gr.current_window;
    PaintFlags* const flags = s.out.flags;
    FrameBuffer* const surface = s.gr.vxg.surface;
    s.gr.current_window = run.window;
    s.out.flags = run.window ? &run.window->flags : nullptr;
    if (surface != run.surface) vxg_set_surface(s, run.surface);
    s.cp.interactive = run.interactive;
    cp_evloop(s, line);
    if (run.drop_open_blocks) cp_drop_open_blocks(s);
    if (s.gr.vxg.surface != surface) vxg_set_surface(s, surface);
    s.gr.current_window = window;
    s.out.flags = flags;
    s.gr.line_runs--;
    return true;
}

bool session_run_command(Session& s, const LineRun& run, void (*handler)(Session&, const WordList&),
                         const WordList& words) {
    if (s.gr.line_runs > 0) return false;
    s.gr.line_runs++;
    GraphWindow* const window = s.gr.current_window;
    PaintFlags* const flags = s.out.flags;
    FrameBuffer* const surface = s.gr.vxg.surface;
    s.gr.current_window = run.window;
    s.out.flags = run.window ? &run.window->flags : nullptr;
    if (surface != run.surface) vxg_set_surface(s, run.surface);
    // As the dispatcher does before each command: the previous command's temporaries go.
    vec_gc(s);
    handler(s, words);
    if (s.gr.vxg.surface != surface) vxg_set_surface(s, surface);
    s.gr.current_window = window;
    s.out.flags = flags;
    s.gr.line_runs--;
    return true;
}

bool session_line_running(const Session& s) { return s.gr.line_runs > 0; }
