// The fourier command: checks the plot and the fundamental, resamples the last period of each
// vector on an even grid, transforms it at the harmonics and pages one table per vector.
#include "analysis/fourier.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "interp/numparse.h"
#include "session.h"
#include "util/memory.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/interpolate.h"
#include "vectors/parse.h"
#include "vectors/vec_range.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

constexpr int kDefaultHarmonics = 10;
constexpr int kDefaultDegree = 1;
constexpr int kDefaultGridSize = 200;
constexpr int kDefaultDigits = 6;
// No double needs more significant digits than this to be written exactly, so a larger
// "numdgt" would only widen the padding (and overflow the width arithmetic).
constexpr int kMaxDigits = 1000;

// One sample of the unit circle: cos and sin of 2*pi*k/n side by side, so the inner loop
// reads one cache line for both.
struct Twiddle {
    double c;
    double s;
};

// True when count doubles fit in the memory available. Asking for more would succeed lazily on
// systems that overcommit and end the program at the first touch.
bool fits_in_memory(double count) {
    return count >= 0 && count < 1e18 && mem_fits(static_cast<std::size_t>(count), sizeof(double));
}

// Sizes each array to n zero values; false when memory cannot hold them all.
bool allocate(std::initializer_list<std::vector<double>*> arrays, int n) {
    if (!fits_in_memory(static_cast<double>(arrays.size()) * n)) return false;
    try {
        for (std::vector<double>* a : arrays) a->assign(static_cast<std::size_t>(n), 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The table of cos and sin at 2*pi*k/n, or an empty table when memory cannot hold it.
std::vector<Twiddle> twiddle_table(int n) {
    std::vector<Twiddle> table;
    if (!fits_in_memory(2.0 * n)) return table;
    try {
        table.resize(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return table;
    } catch (const std::length_error&) {
        return table;
    }
    for (int k = 0; k < n; k++) {
        const double a = kTwoPi * k / n;
        table[static_cast<std::size_t>(k)] = {std::cos(a), std::sin(a)};
    }
    return table;
}

// The sums of x_i sin(2 pi i j / n) and x_i cos(2 pi i j / n) over i = 0 .. n - 1 in order.
// Angle i*j is reduced modulo n exactly, so a harmonic walks the table with stride j mod n.
void harmonic_sums(const std::vector<Twiddle>& table, int n, const double* x, int j,
                   double* sin_sum, double* cos_sum) {
    double ss = 0.0, cs = 0.0;
    if (!table.empty()) {
        const std::size_t size = table.size(), step = static_cast<std::size_t>(j) % size;
        std::size_t k = 0;
        for (int i = 0; i < n; i++) {
            ss += x[i] * table[k].s;
            cs += x[i] * table[k].c;
            k += step;
            if (k >= size) k -= size;
        }
    } else {
        for (int i = 0; i < n; i++) {
            const double a = kTwoPi * (static_cast<double>(i) * j) / n;
            ss += x[i] * std::sin(a);
            cs += x[i] * std::cos(a);
        }
    }
    *sin_sum = ss;
    *cos_sum = cs;
}

// The settings of one run, read from the options when the command starts.
struct Run {
    double fund_freq = 0.0;
    int harmonics = kDefaultHarmonics;
    int degree = kDefaultDegree;
    int grid_size = kDefaultGridSize;
    int digits = kDefaultDigits;
    int width = 0;
    std::vector<double> frequency, magnitude, phase, norm_magnitude, norm_phase;
    std::vector<double> grid, resampled;  // per vector, when resampling
};

int option_number(Session& s, std::string_view name, int fallback, int lowest) {
    int n = 0;
    if (!cp_getvar(s, name, VAR_NUM, &n) || n < lowest) return fallback;
    return n;
}

void read_options(Session& s, Run& run) {
    run.harmonics = option_number(s, "nfreqs", kDefaultHarmonics, 1);
    run.degree = option_number(s, "polydegree", kDefaultDegree, 0);
    run.grid_size = option_number(s, "fourgridsize", kDefaultGridSize, 1);
    run.digits = s.var.numdgt < 1 ? kDefaultDigits : std::min(s.var.numdgt, kMaxDigits);
    run.width = ft_fourier_width(run.digits);
}

void report_no_memory(Session& s, const char* option, int value) {
    out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s %d\n", option, value);
}

// Puts the last period of the vector onto the even grid of run.grid_size points in
// run.resampled. False after a message when the whole command has to stop.
bool resample(Session& s, Run& run, const Vector& v, const Vector& scale) {
    const MinMax range = vec_minmax(scale, true);
    double lo = range.low;
    const double hi = range.high, period = 1.0 / run.fund_freq;
    if (!(hi - lo >= period)) {
        out_errorf(s, s.cp.err_stream, "Error: wavelength longer than time span\n");
        return false;
    }
    if (hi - lo > period) lo = hi - period;
    const int n = run.grid_size;
    if (!allocate({&run.grid, &run.resampled}, n)) {
        report_no_memory(s, "fourgridsize", n);
        return false;
    }
    for (int k = 0; k < n; k++) run.grid[static_cast<std::size_t>(k)] = lo + k * (hi - lo) / n;
    if (!ft_interpolate(s, v.real_data.data(), run.resampled.data(), scale.real_data.data(),
                        scale.length(), run.grid.data(), n, run.degree)) {
        out_errorf(s, s.cp.err_stream, "Error: can't interpolate\n");
        return false;
    }
    return true;
}

void page_table(Session& s, const Run& run, const Vector& v, int n, double thd) {
    const int w = run.width;
    out_page(s, string_printf("Fourier analysis for %s:\r\n", v.name.c_str()), false);
    out_page(s,
             string_printf("  No. Harmonics: %d, THD: %g %%, Gridsize: %d, Interpolation "
                           "Degree: %d\r\n\r\n",
                           run.harmonics, thd, n, run.degree),
             false);
    out_page(s,
             string_printf("Harmonic %-*s %-*s %-*s %-*s %-*s\r\n", w, "Frequency", w, "Magnitude",
                           w, "Phase", w, "Norm. Mag", w, "Norm. Phase"),
             false);
    out_page(s,
             string_printf("-------- %-*s %-*s %-*s %-*s %-*s\r\n", w, "---------", w, "---------",
                           w, "-----", w, "---------", w, "-----------"),
             false);
    std::string rows;
    for (int i = 0; i < run.harmonics; i++) {
        const auto cell = [&](const std::vector<double>& column) {
            return ft_fourier_number(column[static_cast<std::size_t>(i)], run.digits);
        };
        rows += string_printf(" %-4d    %-*s %-*s %-*s %-*s %-*s\r\n", i, w,
                              cell(run.frequency).c_str(), w, cell(run.magnitude).c_str(), w,
                              cell(run.phase).c_str(), w, cell(run.norm_magnitude).c_str(), w,
                              cell(run.norm_phase).c_str());
    }
    out_page(s, rows, false);
    out_page(s, "\r\n", true);
}

enum class Outcome { Done, Skipped, Stop };

// Checks the vector, resamples it when the degree asks, and fills the run's columns; n gets
// the number of values transformed.
Outcome transform_vector(Session& s, Run& run, const Vector& v, int* n_out, double* thd) {
    // A vector of a plot without a scale (the constants) is taken against the current plot's.
    const Vector* scale = ft_effective_scale(&v);
    if (!scale) scale = s.vec.current_plot->scale;
    if (!scale->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: fourier needs real time scale\n");
        return Outcome::Stop;
    }
    if (v.length() != scale->length()) {
        out_errorf(s, s.cp.err_stream, "Error: lengths don't match: %d, %d\n", v.length(),
                   scale->length());
        return Outcome::Skipped;
    }
    if (!v.is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: %s isn't real!\n", v.name.c_str());
        return Outcome::Skipped;
    }
    const double* values = v.real_data.data();
    int n = v.length();
    if (run.degree != 0) {
        if (!resample(s, run, v, *scale)) return Outcome::Stop;
        values = run.resampled.data();
        n = run.grid_size;
    }
    const FourierColumns columns{run.frequency.data(), run.magnitude.data(), run.phase.data(),
                                 run.norm_magnitude.data(), run.norm_phase.data()};
    *thd = ft_fourier_transform(n, run.harmonics, values, run.fund_freq, columns);
    *n_out = n;
    return Outcome::Done;
}

bool allocate_columns(Session& s, Run& run) {
    if (allocate({&run.frequency, &run.magnitude, &run.phase, &run.norm_magnitude, &run.norm_phase},
                 run.harmonics))
        return true;
    report_no_memory(s, "nfreqs", run.harmonics);
    return false;
}

Outcome analyse_vector(Session& s, Run& run, const Vector& v) {
    int n = 0;
    double thd = 0.0;
    const Outcome outcome = transform_vector(s, run, v, &n, &thd);
    if (outcome == Outcome::Done) page_table(s, run, v, n, thd);
    return outcome;
}

}  // namespace

double ft_fourier_transform(int n, int harmonics, const double* values, double fund_freq,
                            const FourierColumns& out) {
    const std::vector<Twiddle> table = n > 0 ? twiddle_table(n) : std::vector<Twiddle>();
    double sum = 0.0;
    for (int j = 0; j < harmonics; j++) {
        double sin_sum = 0.0, cos_sum = 0.0;
        harmonic_sums(table, n, values, j, &sin_sum, &cos_sum);
        if (j == 0) {
            out.frequency[0] = 0.0;
            out.magnitude[0] = cos_sum / n;
            out.phase[0] = out.norm_magnitude[0] = out.norm_phase[0] = 0.0;
            continue;
        }
        const double a = 2.0 * cos_sum / n, b = 2.0 * sin_sum / n;
        out.frequency[j] = j * fund_freq;
        out.magnitude[j] = std::sqrt(a * a + b * b);
        out.phase[j] = std::atan2(a, b) * 180.0 / kPi;
        out.norm_magnitude[j] = out.magnitude[j] / out.magnitude[1];
        out.norm_phase[j] = out.phase[j] - out.phase[1];
        if (j >= 2) sum += out.norm_magnitude[j] * out.norm_magnitude[j];
    }
    return std::sqrt(sum) * 100.0;
}

std::string ft_fourier_number(double value, int digits) {
    return string_printf("%.*lg", value < 0 ? digits - 1 : digits, value);
}

int ft_fourier_width(int digits) {
    // The extra exponent digits of this C library: "0.0e+00" is 7 characters where the
    // exponent has two digits.
    const int e = static_cast<int>(string_printf("%1.1e", 0.0).size()) - 7;
    return digits + 5 + e;
}

void cmd_fourier(Session& s, const WordList& args) {
    if (!s.vec.current_plot || !s.vec.current_plot->scale) {
        out_errorf(s, s.cp.err_stream, "Error: no vectors loaded.\n");
        return;
    }
    Run run;
    read_options(s, run);
    if (!s.vec.current_plot->scale->is_real()) {
        out_errorf(s, s.cp.err_stream, "Error: fourier needs real time scale\n");
        return;
    }
    if (args.empty()) return;  // the command table asks for the frequency word
    std::string_view cursor = args[0].text;
    const std::optional<double> freq = numparse(s, &cursor, false);
    if (!freq || !(*freq > 0.0)) {
        out_errorf(s, s.cp.err_stream, "Error: bad fund freq %s\n", args[0].text.c_str());
        return;
    }
    run.fund_freq = *freq;
    if (!allocate_columns(s, run)) return;
    const WordList expressions(args.begin() + 1, args.end());
    const ParseNodePtr roots = parse_expressions(s, expressions, true);
    for (const ParseNode* root = roots.get(); root; root = root->next.get()) {
        for (Vector* v = ft_evaluate(s, root); v; v = v->list_next) {
            if (analyse_vector(s, run, *v) == Outcome::Stop) return;
        }
    }
}

FourierOutcome ft_fourier_harmonics(Session& s, const Vector& v, double fund_freq,
                                    std::vector<double>& frequency,
                                    std::vector<double>& magnitude) {
    Run run;
    read_options(s, run);
    run.fund_freq = fund_freq;
    if (!allocate_columns(s, run)) return FourierOutcome::Stop;
    int n = 0;
    double thd = 0.0;
    switch (transform_vector(s, run, v, &n, &thd)) {
        case Outcome::Done:
            frequency = std::move(run.frequency);
            magnitude = std::move(run.magnitude);
            // Harmonic 0 is the mean with its sign; its size is what a comb shows.
            magnitude[0] = std::fabs(magnitude[0]);
            return FourierOutcome::Done;
        case Outcome::Skipped:
            return FourierOutcome::Skipped;
        case Outcome::Stop:
            break;
    }
    return FourierOutcome::Stop;
}
