// Session files (*.mvks): what the window program shows, kept as a small text of one keyword
// per line: the databases loaded (by path), the graph style, and per window its geometry,
// analysis choice, plot line (its panes with it), zoom limits of every pane, cursors and the
// plot it is drawn from. The reader
// keeps every good line and says which lines it refused; a window's line is only ever a line of
// plot commands, so opening a session runs nothing else. No Qt types.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/records/cursors.h"
#include "frontend/records/window_record.h"

// A session file larger than this is refused unread.
constexpr std::size_t kMaxSessionBytes = 1024 * 1024;
// At most this many windows and databases are read.
constexpr std::size_t kMaxSessionWindows = 64;
constexpr std::size_t kMaxSessionFiles = 64;

struct SessionGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const SessionGeometry&, const SessionGeometry&) = default;
};

struct SessionZoom {
    double xlow = 0, xhigh = 0, ylow = 0, yhigh = 0;
    friend bool operator==(const SessionZoom&, const SessionZoom&) = default;
};

// The zoom of a pane below the first (pane 1 is the second from the top).
struct SessionPaneZoom {
    int pane = 1;
    SessionZoom zoom;
    friend bool operator==(const SessionPaneZoom&, const SessionPaneZoom&) = default;
};

struct SessionWindow {
    bool main = false;  // the main window (the first); else a plot window
    std::optional<SessionGeometry> geometry;
    AnalysisChoice analysis = AnalysisChoice::Transient;
    std::string line;  // the window's plot line; empty for none
    std::optional<SessionZoom> zoom;
    std::vector<SessionPaneZoom> pane_zooms;  // the panes below the first that are zoomed
    CursorPair cursors;
    std::string bound_file;  // the file of the plot drawn from; empty: not bound
    int bound_index = -1;    // its place among the file's plots
};

struct SessionFile {
    std::vector<std::string> files;  // databases in the order they were loaded
    std::optional<bool> modern;      // the graph style; unset: left as it is
    std::vector<SessionWindow> windows;
};

// The file's text: a first line naming the format, then one keyword line per item. Paths and
// lines are written in double quotes with \" and \\ escaped, numbers with 17 digits in the C
// locale, so reading gives back exactly what was written.
std::string session_write(const SessionFile& session);

struct SessionRead {
    SessionFile session;
    // One message per refused line ("line 4: unknown keyword 'frobnicate'"), in order.
    std::vector<std::string> errors;
};
// Reads what session_write writes; a bad line is left out with a message, the rest is kept.
SessionRead session_read(std::string_view text);
