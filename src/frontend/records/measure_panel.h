// The measurement panel's lines: each measurement it offers as meas command lines over a curve
// of the window and the span between the cursors (or the view), with the let and print lines
// that derive a value from measured ones. The panel runs them through the interpreter, so the
// values land in the message pane and the plot as any meas does. No Qt.
#pragma once

#include <optional>
#include <string>
#include <vector>

enum class MeasureKind {
    RiseTime,
    FallTime,
    Delay,
    Overshoot,
    Undershoot,
    Period,
    Frequency,
    PulseWidth,
    Bandwidth,  // -3 dB from the largest gain
    UnityGain,  // where the gain falls through 0 dB: the frequency of the phase margin
    Min,
    Max,
    PeakToPeak,
    Average,
    Rms,
};

struct MeasureRequest {
    MeasureKind kind = MeasureKind::RiseTime;
    std::string name;         // the result's name; "" takes the kind's own (measure_default_name)
    std::string analysis;     // "tran", "ac", "dc", or "" for none
    std::string expr;         // the curve measured
    std::string target;       // Delay: the curve whose edge ends the delay
    double low_percent = 10;  // rise and fall time: the levels between the curve's extremes
    double high_percent = 90;
    std::optional<double> from, to;  // the span; empty: the whole curve
};

// The kind's result name: "rise_time", "bandwidth", ...
const char* measure_default_name(MeasureKind kind);
// The panel's text for the kind: "Rise time", "-3 dB bandwidth", ...
const char* measure_label(MeasureKind kind);

// What a window offers the panel: its curves' expressions (legend order), its cursors and the
// x range its graph shows.
struct MeasureSources {
    std::vector<std::string> curves;
    std::optional<double> cursor_a, cursor_b;
    std::optional<double> view_low, view_high;
};

// Where the panel measures: between the cursors, over the x range shown, over the whole curve.
enum class MeasureSpan { Cursors, View, Whole };

// Completes r for span over the window's sources: from and to (the cursors in order, or the
// view's limits), the curve as the kind wants it (the gain kinds take the complex curve that a
// db(...) curve shows), and the analysis word "ac" for them, so a transient window says so.
// False, with the reason in *error, when the span cannot be had (a cursor not placed).
bool measure_complete(MeasureRequest& r, MeasureSpan span, const MeasureSources& src,
                      std::string* error);

// The lines of a request, in order. Empty, with the reason in *error, when it cannot be made:
// no curve, a delay without its target, levels not within 0 < low < high < 100, an overshoot
// without a span, a name that is no plain word.
std::vector<std::string> measure_lines(const MeasureRequest& r, std::string* error);
