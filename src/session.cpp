#include "session.h"

#include "graphics/device.h"
#include "graphics/plot_command.h"
#include "interp/control.h"
#include "interp/interp.h"
#include "vectors/vectors.h"

Session::Session() {
    vec_state_init(*this);
    // The terminal program's one window record is the one whose line runs.
    out.flags = &gr.own_window.flags;
    cp.device_start = DevStart;
    cp.device_close = [](Session& s) { DevClose(s); };
}

Session::~Session() = default;

namespace {

// The record, flags and surface a line runs with, put back when it has run; one at a time.
class LineScope {
  public:
    LineScope(Session& s, const LineRun& run)
        : s_(s), window_(s.gr.current_window), flags_(s.out.flags), surface_(s.gr.vxg.surface) {
        s.gr.line_runs++;
        s.gr.current_window = run.window;
        s.out.flags = run.window ? &run.window->flags : nullptr;
        if (surface_ != run.surface) vxg_set_surface(s, run.surface);
    }
    ~LineScope() {
        if (s_.gr.vxg.surface != surface_) vxg_set_surface(s_, surface_);
        s_.gr.current_window = window_;
        s_.out.flags = flags_;
        s_.gr.line_runs--;
    }
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;

  private:
    Session& s_;
    GraphWindow* const window_;
    PaintFlags* const flags_;
    FrameBuffer* const surface_;
};

}  // namespace

bool session_run_line(Session& s, const LineRun& run, std::string_view line) {
    if (s.gr.line_runs > 0) return false;
    LineScope scope(s, run);
    s.cp.interactive = run.interactive;
    cp_evloop(s, line);
    if (run.drop_open_blocks) cp_drop_open_blocks(s);
    return true;
}

bool session_run_command(Session& s, const LineRun& run, void (*handler)(Session&, const WordList&),
                         const WordList& words) {
    if (s.gr.line_runs > 0) return false;
    LineScope scope(s, run);
    // As the dispatcher does before each command: the previous command's temporaries go.
    vec_gc(s);
    handler(s, words);
    return true;
}

bool session_redraw(Session& s, const LineRun& run, const PlotReplay& kept) {
    if (s.gr.line_runs > 0) return false;
    LineScope scope(s, run);
    vec_gc(s);
    return plot_replay(s, kept) == 1;
}

bool session_line_running(const Session& s) { return s.gr.line_runs > 0; }
