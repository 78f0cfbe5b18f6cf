// The Axis Limits dialog ("AxisLimitsBox"): the zoom limits of one window's graph as four
// fields, OK putting them in force when they make sense, Normal Zoom back to the full graph.
#pragma once

#include <QDialog>

#include "graphics/graph.h"

class Interaction;
class QLineEdit;
struct Session;

class AxisLimitsDialog : public QDialog {
    Q_OBJECT
  public:
    // Result of Normal Zoom (OK gives Accepted, Cancel Rejected).
    static constexpr int kNormalZoom = 231;
    // The longest text a field takes.
    static constexpr int kMaxField = 31;

    // Works on graph, the zoom part of the current record, whose last graph had grid.
    AxisLimitsDialog(QWidget* parent, Session& session, Interaction& interaction,
                     GraphWindow& graph, GridType grid);

    // Cancel (and Escape, and closing the box) leave the zoom as it was when the box opened,
    // also after an OK that was refused.
    void reject() override;

  signals:
    // The record's zoom changed (OK accepted, or Normal Zoom): its window wants repainting.
    void zoomChanged();

  private:
    void ok();
    void normal_zoom();

    Session& session_;
    Interaction& interaction_;
    GraphWindow& graph_;
    GridType grid_;
    QLineEdit* fields_[4];  // x low, x high, y low, y high
    double opened_limits_[4];
    bool opened_zoomed_;
};
