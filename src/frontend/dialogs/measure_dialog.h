// The measurement panel ("MeasureBox"): a modeless dialog over the meas command. The user picks
// a kind, the curve (and for a delay the second one) among the window's curves, the levels of
// a rise or fall, and where to measure; Measure hands the meas lines the window-record code
// makes (measure_panel.h) to the window, which runs them so the results reach the message pane
// and the plot as a typed meas does.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "frontend/records/measure_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Session;

class MeasureDialog : public QDialog {
    Q_OBJECT
  public:
    struct Callbacks {
        // The current window's curves, cursors and view, asked for at each Measure and refresh.
        std::function<MeasureSources()> sources;
        // Runs the lines on the current window's plot.
        std::function<void(const std::vector<std::string>&)> run;
    };
    MeasureDialog(QWidget* parent, Session& session, Callbacks callbacks);

    // Fills the curve lists from the current window again, keeping the choices still there.
    void refresh();
    // What Measure would run now; empty, with the reason shown under the fields, when it
    // cannot be made.
    std::vector<std::string> lines();
    // Measure: the lines run, or the reason shown.
    void measure();

    QComboBox* kind() const { return kind_; }
    QComboBox* curve() const { return curve_; }
    QComboBox* target() const { return target_; }
    QComboBox* span() const { return span_; }
    QLineEdit* low() const { return low_; }
    QLineEdit* high() const { return high_; }
    QLineEdit* name() const { return name_; }
    QLabel* status() const { return status_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void kind_changed();

    Session& session_;
    Callbacks callbacks_;
    QComboBox* kind_;
    QComboBox* curve_;
    QComboBox* target_;
    QComboBox* span_;
    QLineEdit* low_;
    QLineEdit* high_;
    QLineEdit* name_;
    QLabel* status_;
    QPushButton* measure_;
};
