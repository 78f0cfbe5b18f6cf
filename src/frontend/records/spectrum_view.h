// The spectrum tools of the window program as command lines: a Fourier run's harmonics kept
// for a comb plot, the FFT of a curve over the x range a window shows, and the plot lines that
// draw what the spectrum command kept. No Qt types.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Graph;
struct Plot;
struct Session;

// What a "fourier F V ..." line analyses: the fundamental's word and the vector list.
struct FourierRun {
    std::string fundamental;
    std::string vectors;
};
// The run a line stands for; nothing for a line that is no fourier command.
std::optional<FourierRun> fourier_run_of(const std::string& line);
// The title of the window the run's tables are shown in: "Fourier: v(out)".
std::string fourier_title(const FourierRun& run);
// The line that keeps the run's harmonics, in dB or linear: "spectrum fund=20k db v(out)".
std::string fourier_harmonics_line(const FourierRun& run, bool db);

// The window functions the spectrum command knows, as the FFT dialog offers them.
enum class FftWindow { Rectangular, Hann, BlackmanHarris };

// The FFT dialog's choice.
struct FftRequest {
    std::string curve;  // an expression, as the graph names the curve
    FftWindow window = FftWindow::Hann;
    double from = 0.0, to = 0.0;  // the time range
};
// The FFT dialog's fields checked: the request, or the refusal naming the field it is about.
enum class FftField { None, Curve, From, To };
struct FftCheck {
    std::optional<FftRequest> request;
    std::string refusal;
    FftField field = FftField::None;
};
// The time fields are read as the command language reads numbers ("100u"); From must be less
// than To.
FftCheck fft_check(Session& s, const std::string& curve, FftWindow window, const std::string& from,
                   const std::string& to);
// "spectrum hann from=... to=... v(out)", numbers written exactly and in the C locale.
std::string fft_line(const FftRequest& request);
// The names of the graph's curves, in the legend's order, each once; none for a graph drawn
// against something else than a real scale of its own (a curve against its index included).
std::vector<std::string> fft_curves(const Graph& graph);

// "plot harm1.v(out) harm1.s2": every vector of plot but its scale, named through the plot.
std::string spectrum_plot_line(const Plot& plot);
// The newest plot whose short name is kind and a number ("harm3") with a serial above after;
// null when there is none.
Plot* spectrum_plot_after(Session& s, const std::string& kind, std::uint64_t after);
// The largest plot serial given so far: what spectrum_plot_after compares with.
std::uint64_t spectrum_serial_now(const Session& s);
