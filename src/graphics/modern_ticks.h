// Tick choices of the modern graph style, kept apart from drawing: where the labelled and the
// minor lines of an axis stand and how their labels read (SI prefixes), and the unit an axis
// caption names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Session;
struct Vector;

struct TickChoice {
    double low = 0.0;  // the axis limits
    double high = 0.0;
    double step = 0.0;  // between labelled lines (linear axes)
    std::vector<double> major;
    std::vector<std::string> labels;  // one per major line
    std::vector<double> minor;
};

// The share of the data span added on each side of automatic linear limits.
constexpr double kModernHeadroom = 0.04;

// A linear axis over [low, high]: a 1-2-5 step giving 4 to 10 divisions, or the step the
// user gave (xdelta, ydelta) when it gives 1 to kModernMaxDivisions of them. Typed limits are
// kept exactly; automatic ones get kModernHeadroom on each side.
constexpr int kModernMaxDivisions = 100;
TickChoice gr_linear_ticks(double low, double high, bool typed, double delta = 0.0);
// A logarithmic axis (limits > 0): labelled decades, minor lines at 2 to 9 times each decade;
// an axis of less than a decade and a half labels its lines at 2 and 5 times a decade as well.
// Typed limits are kept; automatic ones go out to whole decades.
TickChoice gr_log_ticks(double low, double high, bool typed);
// A value in SI form with the prefix given as a power of a thousand (-5 "f" to 4 "T") and as
// many decimals as needed, trailing zeros dropped: 0.5 with -1 -> "500m", 2500 with 1 -> "2.5k".
std::string gr_si_label(double value, int prefix_power, int decimals);
// A read-out value with digits significant digits and its unit, SI-prefixed: 11100 "Hz" ->
// "11.10 kHz", 0.5 "V" -> "500.0 mV". Units of a logarithm or an angle ("dB", "deg", "rad")
// take no prefix ("-13.73 dB"); a value beyond the prefixes, or without a unit, keeps its
// exponent ("1.000e-18 s"); not finite: "nan", "inf" with the unit.
std::string gr_si_value(double value, std::string_view unit, int digits = 4);
// A decade's label: "1", "10", "100", "1k", ... within the prefixes, else "10⁻¹⁸"-style.
std::string gr_decade_label(int decade, bool powers);

// The unit of a curve for a caption: "dB" for a db() result, "deg" or "rad" for a phase (by
// the "units" option), else its type's unit ("s", "Hz", "V", "A", ...); "" when it has none.
std::string gr_curve_unit(Session& s, const Vector& v);
// What a caption calls a type's values when the user gave no label: "voltage", "time", ...;
// "magnitude" for db(), "phase" for phases.
std::string gr_curve_quantity(Session& s, const Vector& v);
// "name (unit)", or the name alone without a unit.
std::string gr_caption(std::string_view name, std::string_view unit);
