// Wheel zoom, panning and the zoom history of one window: the arithmetic that turns a wheel
// turn or an arrow key into new zoom limits, and the list of views a window has shown so that
// the user can step back and forward through them. No Qt here.
#pragma once

#include <cstddef>
#include <vector>

#include "frontend/records/zoom_math.h"
#include "graphics/graph.h"

// What a window shows as far as zoom goes: the whole graph, or the zoom limits.
struct ZoomView {
    bool zoomed = false;
    double xlow = 0, xhigh = 0, ylow = 0, yhigh = 0;
    // Two whole-graph views are the same view whatever limits they last held.
    bool operator==(const ZoomView& o) const;
};

ZoomView zoom_view_of(const GraphWindow& w);
// Puts view in force in w's zoom limits (the limits are left alone for a whole-graph view).
void zoom_apply_view(GraphWindow& w, const ZoomView& view);

// The share of the span one wheel notch keeps when zooming in (out: its inverse).
constexpr double kWheelNotchFactor = 0.8;
// The share of the span an arrow key moves the view by.
constexpr double kPanShare = 0.1;
// The wheel zooms out no further than this many times the data's extent (on a log axis: this
// ratio beyond the data's decades) and in no further than this share of it.
constexpr double kWheelMostOut = 1000.0;
constexpr double kWheelMostIn = 1e-9;
// Wheel notches less than this many milliseconds apart make one step of the zoom history.
constexpr long long kWheelBurstMs = 500;

// The wheel turned by notches (positive: away from the user, zooming in) with the mouse at
// logical point at: the axes chosen (x, y or both) shrink or grow by kWheelNotchFactor per
// notch about the data value under the mouse (held to the viewport), a log axis by the same
// share of its decades. The limits scaled are w's zoom limits when zoomed (the graph shows
// them rounded out to its ticks), else the shown ones; the other axis keeps them. Sets w's
// zoom limits and zoomed. A span stops at kWheelMostOut times the data's extent (w's data
// window; the shown span when that is empty) and at kWheelMostIn of it. False (nothing
// changed) when no viewport is known, a log axis holds no positive span, or every axis chosen
// already stands at its bound.
bool zoom_wheel(GraphWindow& w, const ShownGraph& g, LogicalPoint at, double notches, bool x_axis,
                bool y_axis);
// Moves the limits of one axis (the zoom limits when zoomed, else the shown ones) by share of
// their span (positive: towards larger values; a log axis by that share of its decades); the
// other axis keeps its limits. False when nothing can move.
bool zoom_pan(GraphWindow& w, const ShownGraph& g, double share, bool y_axis);

// The views a window went through, oldest first, and where in them the window stands.
class ZoomHistory {
  public:
    // The window now shows view: when it is not the view the history stands at, every view
    // ahead of that is dropped and view becomes the newest.
    void note(const ZoomView& view);
    // A wheel notch at ms (milliseconds, any fixed origin) changed the view from before to
    // after: within kWheelBurstMs of the notch before it, and with the history still at the
    // view that notch made, the newest view is replaced, so that a burst of notches is one
    // step back; otherwise before and after are noted as note() does.
    void note_wheel(const ZoomView& before, const ZoomView& after, long long ms);
    // The view before (after) the one the history stands at, which it then stands at; null when
    // there is none.
    const ZoomView* back();
    const ZoomView* forward();
    bool can_go_back() const { return at_ > 0; }
    bool can_go_forward() const { return at_ + 1 < views_.size(); }
    // A new line: the old views mean nothing for it.
    void clear();
    std::size_t size() const { return views_.size(); }

  private:
    std::vector<ZoomView> views_;
    std::size_t at_ = 0;
    bool wheel_newest_ = false;  // the newest view was made by the wheel, at wheel_ms_
    long long wheel_ms_ = 0;
};
