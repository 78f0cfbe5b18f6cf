// Fourier analysis: the fourier command, the direct transform at the harmonics of a
// fundamental and the table of harmonics it writes to the paged output. Owns nothing between
// calls; every array lives for one run of the command.
#pragma once

#include <string>
#include <vector>

#include "util/wordlist.h"

struct Session;
struct Vector;

// The five columns of the table, each holding at least `harmonics` values.
struct FourierColumns {
    double* frequency;
    double* magnitude;
    double* phase;           // degrees
    double* norm_magnitude;  // relative to harmonic 1
    double* norm_phase;      // relative to harmonic 1, degrees
};

// Transforms n values, taken to span one period of fund_freq, at harmonics 0 .. harmonics - 1
// into the columns (harmonic 0 is the mean); yields the total harmonic distortion in percent.
// Each harmonic's sums run over the values in order, so the result does not depend on how
// the work is arranged.
double ft_fourier_transform(int n, int harmonics, const double* values, double fund_freq,
                            const FourierColumns& out);

// A table number: "%.*lg" with digits, one digit fewer when the value is negative.
std::string ft_fourier_number(double value, int digits);

// The width of a table column for the digit count: digits + 5 plus the exponent digits the
// C library prints beyond two.
int ft_fourier_width(int digits);

// The handler: fundamental frequency, then vector expressions; one table per vector.
void cmd_fourier(Session& s, const WordList& args);

// What became of one vector's analysis: done, skipped with a message (the next vector may go
// on), or stopped with a message (nothing more is analysed).
enum class FourierOutcome { Done, Skipped, Stop };

// The frequencies and magnitudes (harmonic 0: the mean's size) of v's harmonics as the fourier
// command finds them, with its options, checks and messages; the current plot holds v's scale
// when v has none.
FourierOutcome ft_fourier_harmonics(Session& s, const Vector& v, double fund_freq,
                                    std::vector<double>& frequency, std::vector<double>& magnitude);
