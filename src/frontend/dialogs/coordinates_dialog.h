// The coordinate box ("ShowCoordinatesBox"): a modeless dialog showing the data point under
// the mouse (X, Y) and the differences between the last two presses (dX, dY, Slope, Freq).
// One at a time: open_coordinates_box keeps the one open. With "Lock to plot" ticked the
// read-out shows data points of the curve nearest the mouse, and that curve's name. Over a
// polar or Smith chart it also shows what the point means there.
#pragma once

#include <QDialog>
#include <QPointer>
#include <string>
#include <vector>

#include "frontend/records/zoom_math.h"

class Interaction;
class QCheckBox;
class QLabel;
class QLineEdit;

class CoordinatesDialog : public QDialog {
    Q_OBJECT
  public:
    explicit CoordinatesDialog(QWidget* parent);

    // Writes the fields that are not empty; the others keep what they show.
    void show_fields(const ReadoutFields& fields);
    // The read-out of a mouse move over a graph, and of a right or middle press.
    void show_move(DataPoint p, const ReadoutUnits& units = {});
    void show_press(ReadoutState& state, DataPoint p, const ReadoutUnits& units = {});
    // Whether "Lock to plot" is ticked.
    bool locked() const;
    // The name of the curve the read-out is locked to; empty for none.
    void show_curve(const QString& name);
    // The lines of a polar or Smith chart's read-out (r + jx, |Γ|, angle, the scale's value),
    // shown under the fields; none hides them.
    void show_chart(const std::vector<std::string>& lines);
    QString chart_text() const;

  private:
    QLineEdit* x_;
    QLineEdit* y_;
    QLineEdit* dx_;
    QLineEdit* dy_;
    QLineEdit* slope_;
    QLineEdit* freq_;
    QCheckBox* lock_;
    QLabel* curve_;
    QLabel* chart_;
};

// Opens a coordinate box owned by parent into box and returns it; when box already holds an
// open one, says "The X/Y Cursor Dialog Box Exists." in a warning box and returns that one.
CoordinatesDialog* open_coordinates_box(QWidget* parent, Interaction& interaction,
                                        QPointer<CoordinatesDialog>& box);
