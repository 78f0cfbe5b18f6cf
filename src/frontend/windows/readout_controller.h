// The read-out of a graph: the Show Coordinates box (one at a time), the values under the
// mouse and at each press, "Lock to plot" onto the nearest curve, and the marks of the locked
// presses on the view.
#pragma once

#include <QPoint>
#include <QPointer>
#include <functional>

#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/records/panes.h"
#include "frontend/records/zoom_math.h"

class GraphView;
class Interaction;
class QWidget;
struct Session;

class ReadoutController {
  public:
    // logical_height: the height of the logical picture the views show.
    ReadoutController(Session& session, Interaction& interaction, QWidget* parent,
                      std::function<int()> logical_height);

    // Opens the box, or brings the open one forward.
    void show_box();
    bool box_open() const { return box_ != nullptr; }
    CoordinatesDialog* box() const { return box_; }
    void close_box();
    // Differences to a point nobody pressed mean nothing: the next press only starts.
    void set_first_click() { state_.first_click = true; }
    // The mouse at pixel of view: moved, or pressed (with_differences).
    void read_out(GraphView& view, QPoint pixel, bool with_differences);
    // A view that goes away.
    void forget(const GraphView* view);

  private:
    void mark_locked_press(GraphView& view, const PaneHit& hit, DataPoint p);

    Session& session_;
    Interaction& interaction_;
    QWidget* parent_;
    std::function<int()> logical_height_;
    QPointer<CoordinatesDialog> box_;
    ReadoutState state_{0, 0, true};
    // The view and data point of the last locked press, for the cursor marks.
    const GraphView* marked_view_ = nullptr;
    DataPoint marked_point_;
};
