// Measurements: the function kernels that reduce or integrate a vector against its scale (max,
// min, pp, avg, rms, integ, deriv), the search for level crossings and windowed statistics
// they share, and the meas command, which stores one measured value as a vector.
#pragma once

#include <cstddef>
#include <optional>

#include "util/wordlist.h"
#include "vectors/functions.h"

struct Session;

// Kernels of function_table (see functions.h for the contract). max, min and pp take real data
// only; avg, rms, integ and deriv weigh the values by the steps of the operand's scale (the
// real part of a complex scale; the index when there is none), as a signal over time.
bool ft_max(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_min(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_pp(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_avg(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_rms(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_integ(Session& s, const UnaryInput& in, UnaryOutput& out);
bool ft_deriv(Session& s, const UnaryInput& in, UnaryOutput& out);

// A real signal y over the abscissa x, both n values long, read as straight lines between
// the samples.
struct MeasSeries {
    const double* x = nullptr;
    const double* y = nullptr;
    std::size_t n = 0;
};

enum class MeasEdge { Rise, Fall, Cross };

// The abscissa where y passes level for the count-th time (1 the first; 0 the last) in the
// direction edge says, interpolated linearly between the samples on either side; a run of
// samples exactly at the level crosses at its first sample. Touching the level and turning
// back is no crossing. Nothing when there are not that many crossings.
std::optional<double> meas_crossing(const MeasSeries& series, double level, MeasEdge edge,
                                    long count);
// The value at abscissa at, interpolated between the samples around it; nothing outside the
// abscissa's range.
std::optional<double> meas_value_at(const MeasSeries& series, double at);

enum class MeasStat { Max, Min, Pp, Avg, Rms, Integ };

// The statistic of the signal between lo and hi (the segments clipped to the window, their
// ends interpolated); nothing when no part of the signal lies in the window, or for avg and rms
// when the window has no width.
std::optional<double> meas_window(const MeasSeries& series, MeasStat stat, double lo, double hi);

// meas NAME KIND ...: see the usage text of the command table.
void cmd_meas(Session& s, const WordList& args);
