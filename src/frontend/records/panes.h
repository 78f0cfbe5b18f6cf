// Panes: a window whose line holds two or more plot commands shows one graph per command,
// stacked from the top over one x axis. This module splits the window's height into bands,
// finds the pane under a point, shares zoom in x between the panes (y stays each pane's) and
// draws every pane with frames of one width. No Qt.
#pragma once

#include <string>
#include <vector>

#include "graphics/device.h"

struct Session;
struct GraphWindow;
struct WindowRecord;

// The plot commands of a line of two or more plot commands separated by ';' (outside quotes),
// each one pane from the top; empty for any other line, which draws one graph as it always has.
std::vector<std::string> pane_lines(const std::string& line);
// The line with a pane added under the others: its plot command joined with " ; ".
std::string pane_line_added(const std::string& line, const std::string& plot);

// A pane's place in the window's area, in pixels from its top.
struct PaneBand {
    int top = 0;
    int height = 0;
};
// The bands of n panes over height: equal, the rows left over to the last one.
std::vector<PaneBand> pane_bands(int height, int n);

// The pane under a pixel row of a window's area of width x height, and where the row lies in
// that pane's band. A window of one graph is one pane over the whole area.
struct PaneHit {
    int pane = 0;
    int y = 0;  // the row within the band
    PaneBand band;
};
PaneHit pane_hit(const WindowRecord& r, int height, int y);
// How many panes the record's line draws (1 for a line of one graph).
int pane_count(const WindowRecord& r);
// The graph record of pane i: the window's own for the first, its extra panes' for the others.
GraphWindow& pane_graph(WindowRecord& r, int pane);

// After a zoom band drawn in pane `pane` has given `band` its limits: every pane's x follows
// the band, the pane's y takes the band's, the other panes keep the y they show.
void pane_apply_zoom(WindowRecord& r, int pane, const GraphWindow& band);
// Every pane back to its full extent.
void pane_unzoom(WindowRecord& r);
// The record draws one graph again: the panes below the first go with their graphs.
void pane_single(Session& s, WindowRecord& r);

// What draws the panes of a window: the surface pane i draws on (cleared, over its band),
// and the end of that pane's drawing.
class PaneTarget {
  public:
    virtual ~PaneTarget() = default;
    virtual FrameBuffer* begin_pane(int pane, const PaneBand& band) = 0;
    virtual void end_pane(int pane) = 0;
};
// Draws the pane lines of the record, each pane on its band of a window area of `height`
// pixels, the first pane's x limits given to the others and the frames' margins evened out
// (a second pass when a pane asked for more room than the others had). keep_flags: the panes'
// paint flags are left as they were (printing, copying). The first pane's flags tell the
// window's state, as a window of one graph's do.
void pane_draw(Session& s, WindowRecord& r, const std::vector<std::string>& lines, int height,
               PaneTarget& target, bool keep_flags);
