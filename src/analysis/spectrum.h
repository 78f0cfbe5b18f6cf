// Spectra of transient vectors: the windowed FFT of a time range resampled on an even grid,
// and the harmonics of a fundamental as the fourier command finds them, each kept as a new
// plot (spectN, harmN) with a frequency scale that the plot command draws like any other.
#pragma once

#include <string>
#include <vector>

#include "util/wordlist.h"

struct Session;

enum class SpectrumWindow { Rectangular, Hann, BlackmanHarris };

// The window's weight at sample i of n. The periodic form: the grid leaves out its end
// point, so the window's period is n samples.
double ft_window_weight(SpectrumWindow window, int i, int n);
// The mean weight over n samples: the factor a windowed sine's bin amplitude is reduced by.
double ft_window_gain(SpectrumWindow window, int n);

// Amplitudes of bins 0 .. n/2 of n values (n a power of two, at least 2) under the window,
// scaled so that a sine of amplitude A whose period divides the span reads A at its bin (and a
// constant C reads C at bin 0). False when n is not such a power of two.
bool ft_amplitude_spectrum(const double* values, int n, SpectrumWindow window,
                           std::vector<double>& amplitude);

// The handler of "spectrum [rect|hann|bh] [db|linear] [from=T] [to=T] [points=N] [fund=F]
// expr ...": a new plot holding, against frequency, one vector per analysed vector; the
// current plot stays current.
void cmd_spectrum(Session& s, const WordList& args);
