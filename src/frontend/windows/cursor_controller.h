// The graph cursors of the windows: placing cursor A or B at a pixel of a view (keys a and b,
// drags, Axis > Cursors), where a cursor stands on a view's picture, and the cursor dock that
// lists the current window's values. The arithmetic is the window records' (cursors.h).
#pragma once

#include <QPoint>
#include <functional>
#include <optional>

class CursorDock;
class GraphView;
class QMainWindow;
struct Session;

class CursorController {
  public:
    CursorController(Session& session, QMainWindow* parent, std::function<int()> logical_height);

    // Puts cursor which ('a' or 'b') of view's record at the abscissa under pixel.
    void place(GraphView& view, QPoint pixel, char which);
    // Places both cursors at a third and two thirds of the view when it has none, else takes
    // them away; true when the view has cursors afterwards.
    bool toggle(GraphView& view);
    // The x pixel of abscissa x on view's picture, or nothing when it has no place there.
    std::optional<double> pixel_x(const GraphView& view, double x) const;
    // Shows view's values in the dock (after a cursor moved or the graph was drawn again).
    void refresh(GraphView& view);
    CursorDock* dock() const { return dock_; }

  private:
    void show_dock();

    Session& session_;
    QMainWindow* parent_;
    std::function<int()> logical_height_;
    CursorDock* dock_;
};
